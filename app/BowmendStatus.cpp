// The status line: the image size, the pixel under the pointer in both images, the
// class, the phase and the zoom.

#include <QComboBox>
#include <QLabel>
#include <QStringList>

#include "BowmendForm.h"
#include "ViewZoom.h"
#include "qvrUpDown.h"

namespace bowmend {

namespace {

QString SizeText(const TExtBitmap& image) {
    return QStringLiteral("%1 x %2").arg(image.Width()).arg(image.Height());
}

bool Contains(const TExtBitmap& image, QPoint p) {
    return p.x() >= 0 && p.y() >= 0 && p.x() < image.Width() && p.y() < image.Height();
}

// Grey pictures by their one value, every other by red, green and blue.
QString ValueText(const TExtBitmap& image, QPoint p) {
    if (!Contains(image, p)) return QStringLiteral("none");
    if (image.PixelFormat() == TPixelFormat::pf8bit &&
        (image.Palette().empty() || IsGreyRamp(image.Palette())))
        return QString::number(image.ScanLine(p.y())[p.x()]);
    const TColor c = image.Pixel(p.x(), p.y());
    return QStringLiteral("%1, %2, %3").arg(GetRValue(c)).arg(GetGValue(c)).arg(GetBValue(c));
}

}  // namespace

void TFormBowmend::UpdateStatus() {
    const TExtBitmap& source = *FSourceImage;
    const TExtBitmap& result = *FDestImage;
    QStringList parts;
    if (source.Empty()) {
        parts.append(QStringLiteral("No image"));
    } else if (result.Width() != source.Width() || result.Height() != source.Height()) {
        parts.append(SizeText(source) + QStringLiteral(", result ") + SizeText(result));
    } else {
        parts.append(SizeText(source));
    }
    if (FPointer && (Contains(source, *FPointer) || Contains(result, *FPointer)))
        parts.append(QStringLiteral("x %1, y %2: source %3, result %4")
                         .arg(FPointer->x())
                         .arg(FPointer->y())
                         .arg(ValueText(source, *FPointer), ValueText(result, *FPointer)));
    const QString resolution = ComboBoxResolution->currentIndex() < 0
                                   ? QStringLiteral("no class")
                                   : ComboBoxResolution->currentText();
    parts.append(resolution + QStringLiteral(", phase ") +
                 QString::number(UpDownPhasing->Position()));
    parts.append(ZoomText(FZoom));
    if (Comparing()) parts.append(QStringLiteral("showing the source"));
    LabelStatus->setText(parts.join(QStringLiteral(" \u00B7 ")));
}

}  // namespace bowmend
