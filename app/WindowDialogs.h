#pragma once
// The questions the window asks in dialogs of their own, as functions that tests
// replace, and the file-type filters of those dialogs as the toolkit writes them.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Jobs.h"
#include "window/FileFilters.h"

class QWidget;

namespace bowmend {

struct TSaveAnswer {
    QString Path;     // empty: cancelled
    int Format = -1;  // the filter picked, an index into WritableFormats(samples)
};

struct TWindowDialogs {
    // A file to open, starting in folder; empty when cancelled.
    std::function<QString(const QString& folder)> OpenFileName;
    // Where and as what to save, starting from the suggested path; science samples
    // and pictures are offered their own formats.
    std::function<TSaveAnswer(const QString& suggested, bool samples)> SaveFileName;
    // Which of the datasets a file holds to open, offering the one at current first;
    // empty when cancelled.
    std::function<QString(const QString& file, const QStringList& datasets, int current)>
        DatasetName;
    // A JPEG quality from 1 to 100; none when cancelled.
    std::function<std::optional<int>(int suggested)> JpegQuality;
    std::function<void(const QString& title, const QString& text)> About;
};

// The toolkit's dialogs, owned by parent.
TWindowDialogs ToolkitDialogs(QWidget* parent);

// "Name (*.a *.b)", one per filter.
QStringList FilterTexts(const std::vector<TFileFilter>& filters);
// Every format this build reads together, then each one, then every file.
QStringList OpenFilters();
// One per format of WritableFormats(samples), in its order.
QStringList SaveFilters(bool samples);

}  // namespace bowmend
