#include "BowmendApplication.h"

#include <QMessageBox>

#include "platform/Busy.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace bowmend {

namespace {

TMessageSink& ExceptionSink() {
    static TMessageSink sink;
    return sink;
}

}  // namespace

TBowmendApplication::TBowmendApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Not the display name: the toolkit would append that to every window caption.
    setApplicationName(QStringLiteral("bowmend"));
#ifdef _WIN32
    // A long run looks at the queue now and then so that the system does not take the
    // window for hung; nothing is removed or dispatched. Other platforms need no look.
    SetMessagePeekHook([] {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    });
#endif
}

bool TBowmendApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void ShowException(const std::exception& error) { ShowException(QString::fromUtf8(error.what())); }

void ShowException(const QString& message) {
    const QString caption = QString::fromUtf8(ApplicationTitle);
    if (const auto& sink = ExceptionSink()) {
        sink(caption, message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok);
    box.exec();
}

void SetExceptionSink(TMessageSink sink) { ExceptionSink() = std::move(sink); }

}  // namespace bowmend
