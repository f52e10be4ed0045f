#include "WindowDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace bowmend {

namespace {

QString Patterns(const TImageFormat& format) {
    QStringList patterns;
    for (const QString& ext :
         QString::fromLatin1(format.Extensions.data(), qsizetype(format.Extensions.size()))
             .split(' ', Qt::SkipEmptyParts))
        patterns.append('*' + ext);
    return patterns.join(' ');
}

QString Filter(const TImageFormat& format) {
    return QString::fromLatin1(format.Name.data(), qsizetype(format.Name.size())) + " (" +
           Patterns(format) + ')';
}

// The filter of the format the suggested name already has, so the dialog opens on it.
QString FilterOfName(const QString& path) {
    const TImageFormat* format = ImageFormatOfName(QFile::encodeName(path).toStdString());
    return format && format->Writable ? Filter(*format) : QString();
}

}  // namespace

QStringList OpenFilters() {
    QStringList all, each;
    for (const TImageFormat& format : ImageFormats) {
        if (HoldsSamples(format.Kind) && !GdalAvailable()) continue;
        all.append(Patterns(format));
        each.append(Filter(format));
    }
    return QStringList{"Images (" + all.join(' ') + ')'} + each + QStringList{"All files (*)"};
}

std::vector<const TImageFormat*> WritableFormats(bool samples) {
    std::vector<const TImageFormat*> formats;
    for (const TImageFormat& format : ImageFormats)
        if (format.Writable && HoldsSamples(format.Kind) == samples) formats.push_back(&format);
    return formats;
}

QStringList SaveFilters(bool samples) {
    QStringList filters;
    for (const TImageFormat* format : WritableFormats(samples)) filters.append(Filter(*format));
    return filters;
}

TWindowDialogs ToolkitDialogs(QWidget* parent) {
    TWindowDialogs dialogs;
    dialogs.OpenFileName = [parent](const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Open Image"), folder,
                                            OpenFilters().join(";;"));
    };
    dialogs.SaveFileName = [parent](const QString& suggested, bool samples) {
        const QStringList filters = SaveFilters(samples);
        QString picked = FilterOfName(suggested);
        const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save Result As"),
                                                          suggested, filters.join(";;"), &picked);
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
