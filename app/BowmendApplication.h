#pragma once
// The application object: its title, and the standard error handler that shows an
// error escaping any event handler or timer and lets the program go on.

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace bowmend {

inline constexpr const char* ApplicationTitle = "Bowmend - Quorvane Software";

class TBowmendApplication : public QApplication {
public:
    TBowmendApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the message of an error in a message box captioned with the application title.
void ShowException(const std::exception& error);
void ShowException(const QString& message);

// Where ShowException sends its text; tests catch it instead of opening a modal box.
// An empty function restores the message box.
using TMessageSink = std::function<void(const QString& caption, const QString& text)>;
void SetExceptionSink(TMessageSink sink);

// Runs a handler; whatever it raises goes to the standard error handler. Handlers are
// wrapped where they are connected, so no error ever unwinds through the toolkit.
template <class F>
void Guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}

}  // namespace bowmend
