// Preview, Process and Save As, as the model runs them, and the window's own
// correction steps by their names.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QScrollArea>
#include <QStandardPaths>

#include "BowmendForm.h"
#include "controls/qvrImage.h"
#include "engine/Display.h"

namespace bowmend {

void TFormBowmend::ButtonBowfixClick() { FModel->Process(); }

void TFormBowmend::ButtonPreviewClick() {
    FModel->Preview();
    FScrollTop = (ImageDest->height() - ScrollBoxDest->height()) / 2;
    TimerSyncScrollTimer();
}

void TFormBowmend::FileSaveAsClick() { FModel->SaveAs(); }

void TFormBowmend::RemoveBowTie(bool full) { FModel->RemoveBowTie(full); }

// The window's own correction steps, by their names; a run reaches them through the
// engine, these let a step be run on its own.
void TFormBowmend::FillDarkBottomLines(TExtBitmap& image) { bowmend::FillDarkBottomLines(image); }

void TFormBowmend::CorrectGeometry(TExtBitmap& image) {
    bowmend::CorrectGeometry(
        image, ResolutionAt(ComboBoxResolution->currentIndex()),
        [this](int position, int maximum) { SetProgress(position, maximum); }, 0);
}

void TFormBowmend::SetProgress(int position, int maximum) {
    if (ProgressBar->maximum() != maximum) ProgressBar->setMaximum(maximum);
    ProgressBar->setValue(position);
}

std::string TFormBowmend::PicturesFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    QDir().mkpath(folder);
    return QFile::encodeName(folder).toStdString();
}

}  // namespace bowmend
