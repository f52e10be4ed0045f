// The status line: the image size, the pixel under the pointer in both images, the
// class, the phase, the zoom, and what the views show.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <algorithm>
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

// How long each part of the status line holds out where the line is too narrow: what
// is shown nowhere else before what the controls and the result's label show as well.
enum TStatusWeight : int {
    ClassAndPhaseWeight,  // the controls below show them
    ShownWeight,          // the source in the result's place, a stale result: so does the label
    ZoomWeight,
    SizeWeight,
    OfferWeight,
    ChoiceWeight,
    WarningWeight,
    PointerWeight,
};

QString MarkedResult(const QString& name) {
    return QStringLiteral("Processed image (out of date, from %1)").arg(name);
}

}  // namespace

void TFormBowmend::UpdateStatus() {
    const TExtBitmap& source = *FSourceImage;
    const TExtBitmap& result = *FDestImage;
    std::vector<TStatusPart> parts;
    QString size;
    if (source.Empty()) {
        size = QStringLiteral("No image");
    } else if (result.Width() != source.Width() || result.Height() != source.Height()) {
        size = SizeText(source) + QStringLiteral(", result ") + SizeText(result);
    } else {
        size = SizeText(source);
    }
    if (ShowsSamples()) size += BandsText(FSourceSamples);
    parts.push_back({size, SizeWeight});
    if (FPointer && (Contains(source, *FPointer) || Contains(result, *FPointer)))
        parts.push_back({QStringLiteral("x %1, y %2: source %3, result %4")
                             .arg(FPointer->x())
                             .arg(FPointer->y())
                             .arg(PointedSource(*FPointer), PointedResult(*FPointer)),
                         PointerWeight});
    const QString resolution = ComboBoxResolution->currentIndex() < 0
                                   ? QStringLiteral("no class")
                                   : ComboBoxResolution->currentText();
    parts.push_back(
        {resolution + QStringLiteral(", phase ") + QString::number(UpDownPhasing->Position()) +
             (ActionNearest->isChecked() ? QStringLiteral(", nearest samples") : QString()),
         ClassAndPhaseWeight});
    if (!FDetection.isEmpty()) parts.push_back({FDetection, OfferWeight});
    parts.push_back({QString::fromStdString(ZoomText(FZoom)), ZoomWeight});
    if (Comparing()) parts.push_back({QStringLiteral("showing the source"), ShownWeight});
    if (!FEarlierResultOf.empty())
        parts.push_back({QStringLiteral("result out of date, from %1: Preview or Process")
                             .arg(ShownFileName(FEarlierResultOf)),
                         ShownWeight});
    else if (ResultIsStale())
        parts.push_back({QStringLiteral("result out of date: Preview or Process"), ShownWeight});
    if (!FChoice.isEmpty() && !source.Empty())
        parts.push_back({QStringLiteral("loaded as ") + FChoice, ChoiceWeight});
    if (!FReadWarning.isEmpty() && !source.Empty()) parts.push_back({FReadWarning, WarningWeight});
    LabelStatus->SetParts(std::move(parts));
    UpdateDestLabel();
}

bool TFormBowmend::ResultIsStale() const {
    if (!FEarlierResultOf.empty()) return true;
    if (!FHasResult || !FResultSettings) return false;
    const TCorrectionSettings shown = ShownSettings(FResultSettings->Full);
    const TCorrectionSettings& made = *FResultSettings;
    return shown.Resolution != made.Resolution || shown.Phase != made.Phase ||
           shown.CorrectGeometry != made.CorrectGeometry || shown.Nearest != made.Nearest;
}

// The right view's label says what it shows: the source while comparing, a result that
// no longer matches the settings as such, and one of another file by that file's name,
// shortened to the view's width.
void TFormBowmend::UpdateDestLabel() {
    QString text = Comparing()       ? QStringLiteral("Source")
                   : ResultIsStale() ? QStringLiteral("Processed image (out of date)")
                                     : QStringLiteral("Processed image");
    QString whole = text;
    if (!Comparing() && !FEarlierResultOf.empty()) {
        const QString name = ShownFileName(FEarlierResultOf);
        const QFontMetrics metrics = LabelDestHelp->fontMetrics();
        const int room = ScrollBoxDest->width() - metrics.horizontalAdvance(MarkedResult({}));
        whole = MarkedResult(name);
        text = MarkedResult(metrics.elidedText(name, Qt::ElideMiddle, std::max(room, 0)));
    }
    LabelDestHelp->setToolTip(whole == text ? QString() : whole);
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
