// The status line: what the model says of the images, the class, the phase and the
// result, with the pixel under the pointer, the zoom and what the views show.

#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <algorithm>

#include "BowmendForm.h"
#include "ViewZoom.h"

namespace bowmend {

namespace {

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
    const TWindowStatus status = FModel->Status();
    std::vector<TStatusPart> parts;
    const auto add = [&parts](const std::string& text, int weight) {
        if (!text.empty()) parts.push_back({QString::fromStdString(text), weight});
    };
    add(status.Size, SizeWeight);
    if (FPointer) add(FModel->PointerText(FPointer->x(), FPointer->y()), PointerWeight);
    add(status.ClassAndPhase, ClassAndPhaseWeight);
    add(status.Offer, OfferWeight);
    parts.push_back({QString::fromStdString(ZoomText(FZoom)), ZoomWeight});
    if (Comparing()) parts.push_back({QStringLiteral("showing the source"), ShownWeight});
    add(status.Stale, ShownWeight);
    add(status.Choice, ChoiceWeight);
    add(status.Warning, WarningWeight);
    LabelStatus->SetParts(std::move(parts));
    UpdateDestLabel();
}

// The right view's label says what it shows: the source while comparing, a result that
// no longer matches the settings as such, and one of another file by that file's name,
// shortened to the view's width.
void TFormBowmend::UpdateDestLabel() {
    const TWindowCaptions captions = FModel->Captions();
    QString text = Comparing()            ? QStringLiteral("Source")
                   : captions.ResultStale ? QStringLiteral("Processed image (out of date)")
                                          : QStringLiteral("Processed image");
    QString whole = text;
    if (!Comparing() && !captions.EarlierResultName.empty()) {
        const QString name = QFile::decodeName(captions.EarlierResultName.c_str());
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

}  // namespace bowmend
