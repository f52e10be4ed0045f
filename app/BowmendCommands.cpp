// Preview and Process, and the correction run behind them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QScrollArea>
#include <algorithm>

#include "BowmendForm.h"
#include "CorrectionJob.h"
#include "DarkLines.h"
#include "Exceptions.h"
#include "FileRules.h"
#include "Geometry.h"
#include "ImageFiles.h"
#include "qvrCheckBox.h"
#include "qvrImage.h"
#include "qvrUpDown.h"

namespace bowmend {

void TFormBowmend::ButtonBowfixClick() {
    RemoveBowTie(true);
    // Write failures end the command quietly; only a file written is reported.
    try {
        const std::string output = OutputFileName(FSourceFileName, FSaveAsBitmap);
        WriteResultImage(*FDestImage, output, FSaveAsBitmap ? TImageKind::Bmp : TImageKind::Jpeg);
        ShowMessage(QStringLiteral("File saved to: ") + QFile::decodeName(output.c_str()));
    } catch (const Exception&) {
    }
}

void TFormBowmend::ButtonPreviewClick() {
    RemoveBowTie(false);
    FScrollTop = (ImageDest->height() - ScrollBoxDest->height()) / 2;
    TimerSyncScrollTimer();
}

void TFormBowmend::ReportProgress(int position, int maximum) {
    if (ProgressBar->maximum() != maximum) ProgressBar->setMaximum(maximum);
    ProgressBar->setValue(position);
}

void TFormBowmend::RemoveBowTie(bool full) {
    const TCorrectionSettings settings{
        .Resolution = ResolutionAt(ComboBoxResolution->currentIndex()),
        .Phase = UpDownPhasing->Position(),
        .CorrectGeometry = CheckBoxCorrectGeometry->isChecked(),
        .Full = full};
    TCorrectionHooks hooks;
    hooks.Progress = [this](int position, int maximum) { ReportProgress(position, maximum); };
    hooks.Busy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    CorrectImage(*FSourceImage, *FDestImage, settings, hooks);
    FHasResult = !FDestImage->Empty();
    PicturesChanged();
}

// Writes the result as it stands, where and as what the user says, with the writers of
// Process; unlike Process, a failure is reported.
void TFormBowmend::FileSaveAsClick() {
    if (!FHasResult) return;
    const std::string suggested = ResultPath(FSourceFileName, "");
    const TSaveAnswer answer = Dialogs.SaveFileName(QFile::decodeName(suggested.c_str()));
    if (answer.Path.isEmpty()) return;
    std::string path = QFile::encodeName(answer.Path).toStdString();
    const auto formats = WritableFormats();
    const TImageFormat* format = ImageFormatOfName(path);
    if (!format || !format->Writable) {
        // A name without a known extension takes the one of the format picked.
        format = formats.at(static_cast<std::size_t>(std::max(answer.Format, 0)));
        path = NameInFormat(path, *format);
    }
    int quality = JpegQuality;
    if (format->HasQuality) {
        const auto picked = Dialogs.JpegQuality(JpegQuality);
        if (!picked) return;
        quality = *picked;
    }
    CheckOutputIsNotInput(FSourceFileName, path);
    WriteResultImage(*FDestImage, path, format->Kind, quality);
    ShowMessage(QStringLiteral("File saved to: ") + QFile::decodeName(path.c_str()));
}

// The window's own correction steps, by their names; a run reaches them through the
// engine, these let a step be run on its own.
void TFormBowmend::FillDarkBottomLines(TExtBitmap& image) { bowmend::FillDarkBottomLines(image); }

void TFormBowmend::CorrectGeometry(TExtBitmap& image) {
    bowmend::CorrectGeometry(
        image, ResolutionAt(ComboBoxResolution->currentIndex()),
        [this](int position, int maximum) { ReportProgress(position, maximum); }, 0);
}

}  // namespace bowmend
