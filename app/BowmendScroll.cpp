// The two views split the window's width and scroll together; the one under the
// pointer leads.

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "BowmendForm.h"

namespace bowmend {

void TFormBowmend::SetBoxBounds(QScrollArea* box, const QRect& bounds) {
    if (box->geometry() == bounds) return;
    // The positions are taken before the new size can clamp them.
    ScrollBoxImageCanResize(box);
    box->setGeometry(bounds);
}

void TFormBowmend::FormResize() {
    const int w = width();
    const auto moveLeft = [this](QScrollArea* box, int left) {
        SetBoxBounds(box, QRect(left, box->y(), box->width(), box->height()));
    };
    const auto setWidth = [this](QScrollArea* box, int width) {
        SetBoxBounds(box, QRect(box->x(), box->y(), width, box->height()));
    };
    const auto setHeight = [this](QScrollArea* box, int height) {
        SetBoxBounds(box, QRect(box->x(), box->y(), box->width(), height));
    };
    moveLeft(ScrollBoxSource, 4);
    moveLeft(ScrollBoxDest, w / 2 + 4);
    LabelDestHelp->move(ScrollBoxDest->x() + 4, LabelDestHelp->y());
    setWidth(ScrollBoxSource, w / 2 - 8);
    setWidth(ScrollBoxDest, ScrollBoxSource->width());
    setHeight(ScrollBoxSource, ButtonClose->y() - ScrollBoxSource->y() - 8);
    setHeight(ScrollBoxDest, ScrollBoxSource->height());
}

void TFormBowmend::ScrollBoxImageCanResize(QWidget* sender) {
    if (auto* box = qobject_cast<QScrollArea*>(sender)) {
        FScrollLeft = box->horizontalScrollBar()->value();
        FScrollTop = box->verticalScrollBar()->value();
    }
}

void TFormBowmend::TakeScrollIfMouseOver(QScrollArea* box) {
    // The client area grown by a scroll bar's breadth each way, so that the box's own
    // scroll bars count as part of it.
    const QWidget* client = box->viewport();
    const int extent = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
    const QRect region(0, 0, client->width() + extent, client->height() + extent);
    if (region.contains(client->mapFromGlobal(CursorPos()))) {
        FScrollLeft = box->horizontalScrollBar()->value();
        FScrollTop = box->verticalScrollBar()->value();
    }
}

void TFormBowmend::TimerSyncScrollTimer() {
    TakeScrollIfMouseOver(ScrollBoxSource);
    TakeScrollIfMouseOver(ScrollBoxDest);
    for (QScrollArea* box : {ScrollBoxSource, ScrollBoxDest})
        if (box->horizontalScrollBar()->value() != FScrollLeft)
            box->horizontalScrollBar()->setValue(FScrollLeft);
    for (QScrollArea* box : {ScrollBoxSource, ScrollBoxDest})
        if (box->verticalScrollBar()->value() != FScrollTop)
            box->verticalScrollBar()->setValue(FScrollTop);
}

}  // namespace bowmend
