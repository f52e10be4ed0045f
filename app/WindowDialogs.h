#pragma once
// The questions the window asks in dialogs of their own, as functions that tests
// replace, and the file-type filters of those dialogs, made from the one table of
// formats in ImageFiles.h.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "ImageFiles.h"

class QWidget;

namespace bowmend {

struct TSaveAnswer {
    QString Path;     // empty: cancelled
    int Format = -1;  // the filter picked, an index into WritableFormats()
};

struct TWindowDialogs {
    // A file to open, starting in folder; empty when cancelled.
    std::function<QString(const QString& folder)> OpenFileName;
    // Where and as what to save, starting from the suggested path.
    std::function<TSaveAnswer(const QString& suggested)> SaveFileName;
    // A JPEG quality from 1 to 100; none when cancelled.
    std::function<std::optional<int>(int suggested)> JpegQuality;
    std::function<void(const QString& title, const QString& text)> About;
};

// The toolkit's dialogs, owned by parent.
TWindowDialogs ToolkitDialogs(QWidget* parent);

// Every readable format together, then each one, then every file.
QStringList OpenFilters();
// One per writable format, in the order of WritableFormats().
QStringList SaveFilters();
std::vector<const TImageFormat*> WritableFormats();

}  // namespace bowmend
