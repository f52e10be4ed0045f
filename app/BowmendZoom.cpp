// Both views at one zoom, kept in step with their scrolling, and the source shown in
// the result view for comparison.

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BowmendApplication.h"
#include "BowmendForm.h"
#include "ViewZoom.h"
#include "controls/qvrImage.h"
#include "settings/qvrCheckBox.h"
#include "settings/qvrUpDown.h"

namespace bowmend {

namespace {

// One notch of a mouse wheel; touchpads send a notch in many small turns.
constexpr int WheelNotch = 120;

QSize PictureSize(const TqvrImage* view) {
    const TExtBitmap* picture = view->Graphic();
    return picture ? QSize(picture->Width(), picture->Height()) : QSize();
}

}  // namespace

void TFormBowmend::ConnectViews() {
    for (QScrollArea* box : {ScrollBoxSource, ScrollBoxDest}) {
        box->viewport()->installEventFilter(this);
        // Scrolling moves the picture under a pointer that stays where it is.
        for (QScrollBar* bar : {box->horizontalScrollBar(), box->verticalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, [this] { RefreshPointer(); });
    }
    const auto pointer = [this](TqvrImage*, std::optional<QPoint> pixel) { PointerMoved(pixel); };
    ImageSource->OnPointerMove = pointer;
    ImageDest->OnPointerMove = pointer;
}

void TFormBowmend::SetZoom(double zoom, std::optional<QPoint> anchor) {
    if (FFitToWindow) SetFitToWindow(false);
    const QWidget* view = ScrollBoxDest->viewport();
    ZoomAt(zoom, ScrollBoxDest, anchor.value_or(QPoint(view->width() / 2, view->height() / 2)));
}

void TFormBowmend::SetFitToWindow(bool fit) {
    FFitToWindow = fit;
    ActionFitToWindow->setChecked(fit);
    if (fit) ApplyFit();
}

// Zooms both views and scrolls both so that the image point under anchor, a point of
// box's view, stays under it.
void TFormBowmend::ZoomAt(double zoom, QScrollArea* box, QPoint anchor) {
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    const double x = (box->horizontalScrollBar()->value() + anchor.x()) / FZoom;
    const double y = (box->verticalScrollBar()->value() + anchor.y()) / FZoom;
    FZoom = zoom;
    ImageSource->SetZoom(zoom);
    ImageDest->SetZoom(zoom);
    FScrollLeft = static_cast<std::int32_t>(std::lround(x * zoom - anchor.x()));
    FScrollTop = static_cast<std::int32_t>(std::lround(y * zoom - anchor.y()));
    for (QScrollArea* each : {ScrollBoxSource, ScrollBoxDest}) {
        each->horizontalScrollBar()->setValue(FScrollLeft);
        each->verticalScrollBar()->setValue(FScrollTop);
    }
    UpdateCommands();
    RefreshPointer();
}

// Both pictures whole in a box of either view (the boxes are alike).
void TFormBowmend::ApplyFit() {
    const QSize picture = PictureSize(ImageSource).expandedTo(PictureSize(ImageDest));
    ZoomAt(FitZoom(picture, ScrollBoxDest->maximumViewportSize()), ScrollBoxDest, QPoint());
}

void TFormBowmend::PicturesChanged() {
    if (FFitToWindow) ApplyFit();
    UpdateCommands();
    UpdateStatus();
}

bool TFormBowmend::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel)
        for (QScrollArea* box : {ScrollBoxSource, ScrollBoxDest})
            if (watched == box->viewport()) return WheelZoom(box, static_cast<QWheelEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// Ctrl with the wheel zooms around the pointer; the wheel alone scrolls as ever.
bool TFormBowmend::WheelZoom(QScrollArea* box, QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return false;
    event->accept();
    FWheelTurn += event->angleDelta().y();
    const int notches = FWheelTurn / WheelNotch;
    FWheelTurn %= WheelNotch;
    if (notches == 0) return true;
    double zoom = FZoom;
    for (int i = 0; i < std::abs(notches); ++i)
        zoom = notches > 0 ? ZoomedIn(zoom) : ZoomedOut(zoom);
    if (FFitToWindow) SetFitToWindow(false);
    Guarded([&] { ZoomAt(zoom, box, event->position().toPoint()); });
    return true;
}

bool TFormBowmend::Comparing() const { return FCompareHeld || ActionCompare->isChecked(); }

// Space reaches the window when the focus is on a view or nowhere; buttons and the edit
// box keep it for themselves.
void TFormBowmend::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    if (!event->isAutoRepeat()) SetCompareHeld(true);
    event->accept();
}

void TFormBowmend::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) return QWidget::keyReleaseEvent(event);
    if (!event->isAutoRepeat()) SetCompareHeld(false);
    event->accept();
}

// A release the window never sees, because it lost the keyboard first, ends the hold.
void TFormBowmend::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) SetCompareHeld(false);
    QWidget::changeEvent(event);
}

void TFormBowmend::SetCompareHeld(bool held) {
    if (held == FCompareHeld) return;
    FCompareHeld = held;
    ShowComparison();
}

void TFormBowmend::ShowComparison() {
    ImageDest->SetStandIn(Comparing() ? ImageSource : nullptr);
    UpdateStatus();
}

void TFormBowmend::PointerMoved(std::optional<QPoint> pixel) {
    FPointer = pixel;
    UpdateStatus();
}

void TFormBowmend::RefreshPointer() {
    std::optional<QPoint> pixel;
    const QPoint pointer = CursorPos();
    for (const QScrollArea* box : {ScrollBoxSource, ScrollBoxDest}) {
        const auto* view = static_cast<const TqvrImage*>(box->widget());
        const QPoint at = view->mapFromGlobal(pointer);
        if (box->viewport()->rect().contains(box->viewport()->mapFromGlobal(pointer)) &&
            view->rect().contains(at))
            pixel = view->PixelAt(at);
    }
    PointerMoved(pixel);
}

void TFormBowmend::UpdateCommands() {
    ActionSaveAs->setEnabled(FHasResult);
    ActionZoomIn->setEnabled(FZoom < MaxZoom);
    ActionZoomOut->setEnabled(FZoom > MinZoom);
}

}  // namespace bowmend
