// Bringing one image into the window: dropped, or the built-in sample at start-up.

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "BowmendForm.h"
#include "Busy.h"
#include "Exceptions.h"
#include "FileRules.h"
#include "ImageFiles.h"
#include "InputFile.h"

namespace bowmend {

namespace {

bool OffersFileCopy(const QDropEvent& event) {
    return event.mimeData()->hasUrls() && (event.possibleActions() & Qt::CopyAction);
}

class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// Files are only ever copied from where they lie; a move would take them away.
void TFormBowmend::dragEnterEvent(QDragEnterEvent* event) {
    if (!OffersFileCopy(*event)) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TFormBowmend::dragMoveEvent(QDragMoveEvent* event) {
    if (!OffersFileCopy(*event)) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TFormBowmend::dropEvent(QDropEvent* event) {
    if (!OffersFileCopy(*event)) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QStringList files;
    // Anything that is not a local file still counts, so that it spoils a one-file drop.
    for (const QUrl& url : event->mimeData()->urls())
        files.append(url.isLocalFile() ? url.toLocalFile() : QString());
    DropFileTargetDrop(files);
}

void TFormBowmend::DropFileTargetDrop(const QStringList& files) {
    if (files.size() != 1) return;
    const std::string fileName = LocalPath(files.front());
    if (!IsAcceptedImageFile(fileName)) return;
    // A drop that fails changes nothing and says nothing.
    try {
        LoadImageFile(fileName);
    } catch (const Exception&) {
    }
}

void TFormBowmend::TimerLoadTimer() {
    TimerLoad->stop();
    LoadImageFile(StartupFileName());
}

// A file that cannot be decoded changes nothing: the image, the result's size, the
// name, the output kind and the class all stay with the file loaded before, so a
// following Process never writes the old picture under the new file's name or kind.
void TFormBowmend::LoadImageFile(const std::string& fileName) {
    TInputImage input;
    try {
        TBusyCursor cursor;
        TIdlePriorityScope priority(true);
        OpenInputImage(fileName, input);
    } catch (const EFileNotFound&) {
        return;
    }
    FSourceImage->Swap(input.Image);
    FSourceImage->Modified();
    FSaveAsBitmap = input.Kind == TImageKind::Bmp;
    FDestImage->SetWidth(FSourceImage->Width());
    FDestImage->SetHeight(FSourceImage->Height());
    FSourceFileName = fileName;
    const auto guess = GuessResolutionClass(FSourceFileName, FSourceImage->Width(),
                                            ResolutionAt(ComboBoxResolution->currentIndex()));
    ComboBoxResolution->setCurrentIndex(IndexOf(guess));
}

}  // namespace bowmend
