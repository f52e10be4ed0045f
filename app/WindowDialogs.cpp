/*
 * Puts Qt's file, choice and message dialogs behind the functions of TWindowDialogs, and turns
 * filter lists into the text those dialogs take. The order of SaveFilters ties saving together:
 * FilterOfName picks the text to open on, the dialog overwrites it with the user's choice, and its
 * position in the list goes back as the format. A cancelled question comes back as an empty string
 * or as nullopt.
 */
#include "WindowDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace bowmend {

namespace {

// The filter of the format the suggested name already has, so the dialog opens on it.
QString FilterOfName(const QString& path, bool samples) {
    // A negative index means that no filter fits the name; the empty string leaves the
    // preselection to the dialog.
    const int index = SaveFilterOfName(QFile::encodeName(path).toStdString(), samples);
    return index < 0 ? QString() : SaveFilters(samples).at(index);
}

}  // namespace

QStringList FilterTexts(const std::vector<TFileFilter>& filters) {
    QStringList texts;
    for (const TFileFilter& filter : filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.Patterns)
            patterns.append(QString::fromStdString(pattern));
        texts.append(QString::fromStdString(filter.Name) + " (" + patterns.join(' ') + ')');
    }
    return texts;
}

QStringList OpenFilters() { return FilterTexts(OpenFileFilters()); }

QStringList SaveFilters(bool samples) { return FilterTexts(SaveFileFilters(samples)); }

// The lambdas keep parent as a bare pointer, so they must not be called once it is destroyed.
TWindowDialogs ToolkitDialogs(QWidget* parent) {
    TWindowDialogs dialogs;
    dialogs.OpenFileName = [parent](const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Open Image"), folder,
                                            OpenFilters().join(";;"));
    };
    dialogs.SaveFileName = [parent](const QString& suggested, bool samples) {
        const QStringList filters = SaveFilters(samples);
        QString picked = FilterOfName(suggested, samples);
        const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save Result As"),
                                                          suggested, filters.join(";;"), &picked);
        // The choice is found again by its text, so filters must be the very list the dialog
        // showed.
        return TSaveAnswer{path, static_cast<int>(filters.indexOf(picked))};
    };
    dialogs.DatasetName = [parent](const QString& file, const QStringList& datasets, int current) {
        bool ok = false;
        const QString picked = QInputDialog::getItem(
            parent, QStringLiteral("Open Dataset"),
            QFileInfo(file).fileName() + QStringLiteral(" holds several datasets. Open:"), datasets,
            current, false, &ok);
        return ok ? picked : QString();
    };
    // The return type is spelled out because nullopt and int would deduce different ones.
    dialogs.JpegQuality = [parent](int suggested) -> std::optional<int> {
        bool ok = false;
        const int quality =
            QInputDialog::getInt(parent, QStringLiteral("JPEG Quality"),
                                 QStringLiteral("Quality, 1 to 100:"), suggested, 1, 100, 1, &ok);
        if (!ok) return std::nullopt;
        return quality;
    };
    dialogs.About = [parent](const QString& title, const QString& text) {
        QMessageBox::about(parent, title, text);
    };
    return dialogs;
}

}  // namespace bowmend
