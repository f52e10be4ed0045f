// Bringing one image into the window: dropped, opened by the user (the dialog, the
// recent list, the command line), or the built-in sample at start-up. What is taken
// and how is the model's; the window hands it the names.

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "BowmendApplication.h"
#include "BowmendForm.h"

namespace bowmend {

namespace {

bool OffersFileCopy(const QDropEvent& event) {
    return event.mimeData()->hasUrls() && (event.possibleActions() & Qt::CopyAction);
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString ShownPath(const std::string& path) { return QFile::decodeName(path.c_str()); }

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
    std::vector<std::string> names;
    for (const QString& file : files) names.push_back(LocalPath(file));
    FModel->Drop(names);
}

void TFormBowmend::TimerLoadTimer() {
    TimerLoad->stop();
    FModel->Start(FStartupFile, FStartupFile.empty() ? StartupFileName() : std::string());
}

void TFormBowmend::OpenImageFile(const std::string& fileName) { FModel->Open(fileName); }

void TFormBowmend::FileOpenClick() { FModel->OpenDialog(); }

void TFormBowmend::FillRecentMenu() {
    // The entry being triggered may be one of these, so none is deleted at once.
    for (QAction* old : MenuRecent->actions()) {
        MenuRecent->removeAction(old);
        old->deleteLater();
    }
    int number = 0;
    for (const std::string& path : FModel->RecentFiles()) {
        const QString shown = ShownPath(path);
        // An ampersand in a name is shown, not taken for the entry's accelerator.
        QAction* entry = MenuRecent->addAction(
            QStringLiteral("&%1 %2").arg(++number).arg(QString(shown).replace('&', "&&")));
        entry->setToolTip(shown);
        connect(entry, &QAction::triggered, this,
                [this, path] { Guarded([&] { OpenImageFile(path); }); });
    }
    MenuRecent->setEnabled(number > 0);
    FRecentShown = FModel->RecentFiles();
}

void TFormBowmend::UpdateTitle() {
    setWindowTitle(QString::fromStdString(FModel->Captions().Title));
}

}  // namespace bowmend
