// Preview and Process, and the correction run behind them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QScrollArea>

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
