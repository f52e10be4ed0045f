// Preview and Process, and the correction run behind them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QScrollArea>

#include "BowmendForm.h"
#include "CorrectionRun.h"
#include "DarkLines.h"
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
        if (WriteResultImage(*FDestImage, output, FSaveAsBitmap))
            ShowMessage(QStringLiteral("File saved to: ") + QFile::decodeName(output.c_str()));
    } catch (...) {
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
    const TCorrectionSettings settings{ComboBoxResolution->currentIndex(),
                                       UpDownPhasing->Position(),
                                       CheckBoxCorrectGeometry->isChecked(), full};
    TCorrectionHooks hooks;
    hooks.Progress = [this](int position, int maximum) { ReportProgress(position, maximum); };
    hooks.Busy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    bowmend::RemoveBowTie(*FSourceImage, *FDestImage, settings, hooks);
}

void TFormBowmend::FillDarkBottomLines(TExtBitmap& image) { bowmend::FillDarkBottomLines(image); }

void TFormBowmend::CorrectGeometry(TExtBitmap& image) {
    bowmend::CorrectGeometry(
        image, ComboBoxResolution->currentIndex(),
        [this](int position, int maximum) { ReportProgress(position, maximum); }, 0);
}

}  // namespace bowmend
