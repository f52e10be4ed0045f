// The status line: the image size, the pixel under the pointer in both images, the
// class, the phase and the zoom.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <charconv>
#include <cmath>

#include "BowmendForm.h"
#include "ViewZoom.h"
#include "engine/Display.h"
#include "settings/qvrUpDown.h"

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

// Images of more bands list the shown ones only, each after its number.
constexpr int MaxListedBands = 4;

QString BandsText(const TSampleImage& image) {
    return QStringLiteral(", %1 %2 of %3")
        .arg(image.Bands())
        .arg(image.Bands() == 1 ? QStringLiteral("band") : QStringLiteral("bands"))
        .arg(QString::fromLatin1(SampleTypeName(image.Type()).data(),
                                 qsizetype(SampleTypeName(image.Type()).size())));
}

// Floats as short as they can be written and still read back the same.
QString NumberText(const TSampleImage& image, double v) {
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (!IsFloatSample(image.Type())) return QString::number(static_cast<qint64>(v));
    char text[32];
    const auto end = image.Type() == TSampleType::Float32
                         ? std::to_chars(text, text + sizeof text, static_cast<float>(v)).ptr
                         : std::to_chars(text, text + sizeof text, v).ptr;
    return QString::fromLatin1(text, end - text);
}

QString SampleText(const TSampleImage& image, int band, QPoint p) {
    const double v = image.Sample(band, p.x(), p.y());
    const TSpecialValues& special = SpecialOf(image, band);
    QString text = NumberText(image, v);
    if (special.Fill && v == *special.Fill)
        text += QStringLiteral(" (fill)");
    else if (!std::isnan(v) && special.IsSpecial(v))
        text += QStringLiteral(" (invalid)");
    return text;
}

QString SamplesText(const TSampleImage& image, QPoint p, const std::vector<int>& shown) {
    if (p.x() < 0 || p.y() < 0 || p.x() >= image.Width() || p.y() >= image.Height())
        return QStringLiteral("none");
    QStringList values;
    if (image.Bands() <= MaxListedBands) {
        for (int b = 0; b < image.Bands(); ++b) values.append(SampleText(image, b, p));
    } else {
        for (const int b : shown)
            values.append(QStringLiteral("b%1 %2").arg(b + 1).arg(SampleText(image, b, p)));
    }
    return values.join(QStringLiteral(", "));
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
    if (ShowsSamples()) parts.back() += BandsText(FSourceSamples);
    if (FPointer && (Contains(source, *FPointer) || Contains(result, *FPointer)))
        parts.append(QStringLiteral("x %1, y %2: source %3, result %4")
                         .arg(FPointer->x())
                         .arg(FPointer->y())
                         .arg(PointedSource(*FPointer), PointedResult(*FPointer)));
    const QString resolution = ComboBoxResolution->currentIndex() < 0
                                   ? QStringLiteral("no class")
                                   : ComboBoxResolution->currentText();
    parts.append(resolution + QStringLiteral(", phase ") +
                 QString::number(UpDownPhasing->Position()) +
                 (ActionNearest->isChecked() ? QStringLiteral(", nearest samples") : QString()));
    if (!FDetection.isEmpty()) parts.append(FDetection);
    parts.append(ZoomText(FZoom));
    if (Comparing()) parts.append(QStringLiteral("showing the source"));
    if (ResultIsStale()) parts.append(QStringLiteral("result out of date: Preview or Process"));
    if (!FChoice.isEmpty() && !source.Empty()) parts.append(QStringLiteral("loaded as ") + FChoice);
    if (!FReadWarning.isEmpty() && !source.Empty()) parts.append(FReadWarning);
    LabelStatus->setText(parts.join(QStringLiteral(" \u00B7 ")));
    UpdateDestLabel();
}

bool TFormBowmend::ResultIsStale() const {
    if (!FHasResult || !FResultSettings) return false;
    const TCorrectionSettings shown = ShownSettings(FResultSettings->Full);
    const TCorrectionSettings& made = *FResultSettings;
    return shown.Resolution != made.Resolution || shown.Phase != made.Phase ||
           shown.CorrectGeometry != made.CorrectGeometry || shown.Nearest != made.Nearest;
}

// The right view's label says what it shows: the source while comparing, and a result
// that no longer matches the settings as such.
void TFormBowmend::UpdateDestLabel() {
    const QString text = Comparing()       ? QStringLiteral("Source")
                         : ResultIsStale() ? QStringLiteral("Processed image (out of date)")
                                           : QStringLiteral("Processed image");
    if (LabelDestHelp->text() == text) return;
    LabelDestHelp->setText(text);
    LabelDestHelp->adjustSize();
}

// Science files by their samples, not by the picture that shows them.
QString TFormBowmend::PointedSource(QPoint p) const {
    if (ShowsSamples()) return SamplesText(FSourceSamples, p, FDisplay.Bands());
    return ValueText(*FSourceImage, p);
}

QString TFormBowmend::PointedResult(QPoint p) const {
    if (ShowsSamples()) return SamplesText(FResultSamples, p, FDisplay.Bands());
    return ValueText(*FDestImage, p);
}

}  // namespace bowmend
