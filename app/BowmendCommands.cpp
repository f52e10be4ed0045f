// Preview and Process, and the correction run behind them.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QScrollArea>
#include <algorithm>

#include "BowmendApplication.h"
#include "BowmendForm.h"
#include "controls/qvrImage.h"
#include "engine/job/CorrectionJob.h"
#include "engine/job/FileRules.h"
#include "engine/job/ImageFiles.h"
#include "engine/pictures/DarkLines.h"
#include "engine/pictures/Geometry.h"
#include "engine/samples/SampleCorrection.h"
#include "platform/Exceptions.h"
#include "platform/Version.h"
#include "settings/qvrCheckBox.h"
#include "settings/qvrUpDown.h"

namespace bowmend {

void TFormBowmend::ButtonBowfixClick() {
    RemoveBowTie(true);
    // Write failures end the command quietly; only a file written is reported.
    try {
        const std::string output = ResultFileName(FSourceFileName, OutputKind());
        WriteResult(output, OutputKind(), JpegQuality);
        ShowMessage(QStringLiteral("File saved to: ") + QFile::decodeName(output.c_str()));
    } catch (const Exception&) {
    }
}

// Pictures are written as the input's kind; science samples as GeoTIFF, or PNG when
// they came from a PNG.
TImageKind TFormBowmend::OutputKind() const {
    if (ShowsSamples()) return FSourceKind;
    return FSaveAsBitmap ? TImageKind::Bmp : TImageKind::Jpeg;
}

// Science samples are written whole, never the picture that shows them.
void TFormBowmend::WriteResult(const std::string& path, TImageKind kind, int jpegQuality) {
    if (ShowsSamples())
        WriteResultImage(FResultSamples, path, kind);
    else
        WriteResultImage(*FDestImage, path, kind, jpegQuality);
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
        .Full = full,
        .Nearest = ActionNearest->isChecked()};
    TCorrectionHooks hooks;
    hooks.Progress = [this](int position, int maximum) { ReportProgress(position, maximum); };
    hooks.Busy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    if (ShowsSamples()) {
        CorrectSamples(settings, hooks);
    } else {
        CorrectImage(*FSourceImage, *FDestImage, settings, hooks);
        FHasResult = !FDestImage->Empty();
    }
    PicturesChanged();
}

// The result view shows the corrected samples through the source's stretch.
void TFormBowmend::CorrectSamples(const TCorrectionSettings& settings,
                                  const TCorrectionHooks& hooks) {
    // The result before is not kept beside the new one: both may be large.
    FResultSamples = TSampleImage();
    FHasResult = false;
    TSampleImage result;
    CorrectSampleImage(FSourceSamples, result, settings, hooks);
    FResultSamples = std::move(result);
    TBusyCursor cursor;
    FDisplay.Draw(FResultSamples, *FDestImage);
    FDestImage->Modified();
    FHasResult = true;
}

// Writes the result as it stands, where and as what the user says, with the writers of
// Process; unlike Process, a failure is reported.
void TFormBowmend::FileSaveAsClick() {
    if (!FHasResult) return;
    const bool samples = ShowsSamples();
    const std::string suggested = ResultFileName(FSourceFileName, OutputKind());
    const TSaveAnswer answer = Dialogs.SaveFileName(QFile::decodeName(suggested.c_str()), samples);
    if (answer.Path.isEmpty()) return;
    std::string path = QFile::encodeName(answer.Path).toStdString();
    const auto formats = WritableFormats(samples);
    const TImageFormat* format = ImageFormatOfName(path);
    if (!format || !format->Writable) {
        // A name without a known extension takes the one of the format picked.
        format = formats.at(static_cast<std::size_t>(std::max(answer.Format, 0)));
        path = NameInFormat(path, *format);
    }
    if (HoldsSamples(format->Kind) != samples)
        throw EInvalidGraphicOperation(
            "Cannot write " + path + ": " +
            (samples ? "science samples are written as GeoTIFF (.tif) or PNG (.png)"
                     : "a picture is written as BMP (.bmp) or JPEG (.jpg)"));
    int quality = JpegQuality;
    if (format->HasQuality) {
        const auto picked = Dialogs.JpegQuality(JpegQuality);
        if (!picked) return;
        quality = *picked;
    }
    CheckOutputIsNotInput(FSourceFileName, path);
    WriteResult(path, format->Kind, quality);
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
