// Bringing one image into the window: dropped, opened by the user (the dialog, the
// recent list, the command line), or the built-in sample at start-up.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "BowmendApplication.h"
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
QString ShownPath(const std::string& path) { return QFile::decodeName(path.c_str()); }

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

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
        if (LoadImageFile(fileName)) Remember(fileName);
    } catch (const Exception&) {
    }
}

void TFormBowmend::TimerLoadTimer() {
    TimerLoad->stop();
    if (FStartupFile.empty())
        LoadImageFile(StartupFileName());
    else
        OpenImageFile(FStartupFile);
}

void TFormBowmend::OpenImageFile(const std::string& fileName) {
    const std::string path = AbsolutePath(fileName);
    try {
        CheckInputFile(path);
        if (!LoadImageFile(path)) throw EFileNotFound("no such file");
    } catch (const Exception& error) {
        // Named as the command line names it: the file, then why.
        throw Exception(path + ": " + error.what());
    }
    Remember(path);
}

void TFormBowmend::FileOpenClick() {
    std::string folder;
    if (!FSourceFileName.empty())
        folder = std::filesystem::path(FSourceFileName).parent_path().string();
    else if (!FRecentFiles->Files().empty())
        folder = std::filesystem::path(FRecentFiles->Files().front()).parent_path().string();
    const QString chosen = Dialogs.OpenFileName(ShownPath(folder));
    if (!chosen.isEmpty()) OpenImageFile(LocalPath(chosen));
}

void TFormBowmend::Remember(const std::string& fileName) {
    FRecentFiles->Add(AbsolutePath(fileName));
    FillRecentMenu();
}

void TFormBowmend::FillRecentMenu() {
    // The entry being triggered may be one of these, so none is deleted at once.
    for (QAction* old : MenuRecent->actions()) {
        MenuRecent->removeAction(old);
        old->deleteLater();
    }
    int number = 0;
    for (const std::string& path : FRecentFiles->Files()) {
        const QString shown = ShownPath(path);
        // An ampersand in a name is shown, not taken for the entry's accelerator.
        QAction* entry = MenuRecent->addAction(
            QStringLiteral("&%1 %2").arg(++number).arg(QString(shown).replace('&', "&&")));
        entry->setToolTip(shown);
        connect(entry, &QAction::triggered, this,
                [this, path] { Guarded([&] { OpenImageFile(path); }); });
    }
    MenuRecent->setEnabled(number > 0);
}

// A file that cannot be decoded changes nothing: the image, the result's size, the
// name, the output kind and the class all stay with the file loaded before, so a
// following Process never writes the old picture under the new file's name or kind.
bool TFormBowmend::LoadImageFile(const std::string& fileName) {
    TInputImage input;
    try {
        TBusyCursor cursor;
        TIdlePriorityScope priority(true);
        OpenInputImage(fileName, input);
    } catch (const EFileNotFound&) {
        return false;
    }
    if (input.IsSamples())
        throw EInvalidGraphic("Cannot show \"" + fileName + "\": the window shows BMP and JPEG " +
                              "pictures; correct " + std::string(KindName(input.Kind)) +
                              " and other science files with bowmend-cli");
    FSourceImage->Swap(input.Image);
    FSourceImage->Modified();
    FSaveAsBitmap = input.Kind == TImageKind::Bmp;
    FDestImage->SetWidth(FSourceImage->Width());
    FDestImage->SetHeight(FSourceImage->Height());
    FSourceFileName = fileName;
    const auto guess = GuessResolutionClass(FSourceFileName, FSourceImage->Width(),
                                            ResolutionAt(ComboBoxResolution->currentIndex()));
    ComboBoxResolution->setCurrentIndex(IndexOf(guess));
    // What the result view holds now belongs to the file before.
    FHasResult = false;
    PicturesChanged();
    return true;
}

}  // namespace bowmend
