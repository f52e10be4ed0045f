// The two views scroll together: the box under the pointer (or its scroll bars) leads,
// the right box when both claim it, and a resize keeps the positions a box had.

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "WindowFixture.h"
#include "controls/qvrImage.h"

namespace bowmend::test {
namespace {

class WindowScroll : public TWindowFixture {
protected:
    // Both views hold a picture larger than their boxes, so both scroll both ways.
    std::unique_ptr<TFormBowmend> OpenWith(int width, int height) {
        auto form = Open();
        form->DropFileTargetDrop(
            {QString::fromStdString(WriteBmp("big.bmp", width, height, TPixelFormat::pf8bit))});
        return form;
    }
    static QPoint Positions(const QScrollArea* box) {
        return {box->horizontalScrollBar()->value(), box->verticalScrollBar()->value()};
    }
    static void ScrollTo(QScrollArea* box, QPoint p) {
        box->horizontalScrollBar()->setValue(p.x());
        box->verticalScrollBar()->setValue(p.y());
    }
    static int Extent(const QScrollArea* box) {
        return box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
    }
};

TEST_F(WindowScroll, TheBoxUnderThePointerLeads) {
    enum class Where { SourceClient, DestClient, SourceVerticalBar, DestHorizontalBar, Neither };
    const struct {
        Where Pointer;
        QPoint Expected;  // source at (30, 40), result at (70, 90) before the tick
    } cases[] = {
        {Where::SourceClient, {30, 40}},
        {Where::DestClient, {70, 90}},
        {Where::SourceVerticalBar, {30, 40}},
        {Where::DestHorizontalBar, {70, 90}},
        {Where::Neither, {5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Pointer));
        const auto form = OpenWith(900, 700);
        QScrollArea* source = form->ScrollBoxSource;
        QScrollArea* dest = form->ScrollBoxDest;
        // The shared positions start at (5, 6).
        ScrollTo(source, {5, 6});
        form->ScrollBoxImageCanResize(source);
        ScrollTo(source, {30, 40});
        ScrollTo(dest, {70, 90});
        const QWidget* sv = source->viewport();
        const QWidget* dv = dest->viewport();
        switch (c.Pointer) {
            case Where::SourceClient:
                Cursor = Over(sv, {10, 10});
                break;
            case Where::DestClient:
                Cursor = Over(dv, {dv->width() - 1, dv->height() - 1});
                break;
            case Where::SourceVerticalBar:
                Cursor = Over(sv, {sv->width() + Extent(source) / 2, 50});
                break;
            case Where::DestHorizontalBar:
                Cursor = Over(dv, {50, dv->height() + Extent(dest) / 2});
                break;
            case Where::Neither:
                Cursor = Over(form.get(), {2, 2});
                break;
        }
        form->TimerSyncScrollTimer();
        EXPECT_EQ(Positions(source), c.Expected);
        EXPECT_EQ(Positions(dest), c.Expected);
    }
}

// A box without a vertical scroll bar still claims a bar's breadth past its right edge;
// where that reaches into the right box, the right box, tested last, wins.
TEST_F(WindowScroll, WhereBothBoxesClaimThePointerTheRightOneLeads) {
    const auto form = OpenWith(900, 100);
    QScrollArea* source = form->ScrollBoxSource;
    QScrollArea* dest = form->ScrollBoxDest;
    ASSERT_FALSE(source->verticalScrollBar()->isVisible());
    const QWidget* sv = source->viewport();
    const QPoint reach = Over(sv, {sv->width() + Extent(source) - 1, 20});
    const QPoint inDest = dest->viewport()->mapFromGlobal(reach);
    if (inDest.x() < 0) GTEST_SKIP() << "this style's scroll bars do not reach the right box";
    Cursor = reach;
    ScrollTo(source, {30, 0});
    ScrollTo(dest, {70, 0});
    form->TimerSyncScrollTimer();
    EXPECT_EQ(Positions(source), QPoint(70, 0));
    EXPECT_EQ(Positions(dest), QPoint(70, 0));
}

TEST_F(WindowScroll, EachBoxClampsTheSharedPositionOnItsOwn) {
    const auto form = Open();
    form->DropFileTargetDrop(
        {QString::fromStdString(WriteBmp("narrow.bmp", 400, 600, TPixelFormat::pf8bit))});
    // A wider result, as the geometry correction leaves it.
    Probe::Dest(*form).SetWidth(2000);
    QScrollArea* source = form->ScrollBoxSource;
    QScrollArea* dest = form->ScrollBoxDest;
    Cursor = Over(dest->viewport(), {10, 10});
    dest->horizontalScrollBar()->setValue(1500);
    form->TimerSyncScrollTimer();
    EXPECT_EQ(Probe::ScrollLeft(*form), 1500);
    EXPECT_EQ(source->horizontalScrollBar()->value(), source->horizontalScrollBar()->maximum());
    // The pointer moves onto the source: its clamped position becomes the shared one.
    Cursor = Over(source->viewport(), {10, 10});
    form->TimerSyncScrollTimer();
    EXPECT_EQ(dest->horizontalScrollBar()->value(), source->horizontalScrollBar()->maximum());
}

TEST_F(WindowScroll, AResizeKeepsThePositionsOfTheLastBoxToChange) {
    const auto form = OpenWith(2000, 2000);
    ScrollTo(form->ScrollBoxSource, {50, 60});
    ScrollTo(form->ScrollBoxDest, {30, 40});
    form->resize(900, 500);
    QCoreApplication::processEvents();
    form->TimerSyncScrollTimer();
    EXPECT_EQ(Positions(form->ScrollBoxSource), QPoint(30, 40));
    EXPECT_EQ(Positions(form->ScrollBoxDest), QPoint(30, 40));
}

}  // namespace
}  // namespace bowmend::test
