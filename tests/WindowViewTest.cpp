// The views at one zoom (steps, the wheel, fit to window), the source shown in place of
// the result, the status line, and the menus and keys that reach every command.

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "WindowFixture.h"
#include "app/ViewZoom.h"
#include "controls/qvrImage.h"
#include "platform/Version.h"
#include "settings/qvrCheckBox.h"
#include "settings/qvrUpDown.h"

namespace bowmend::test {
namespace {

// Tests get a window from Open or OpenWith, drive it through its actions, controls and sent
// events, and then read the two scroll boxes, the two image views and the status line. Cursor,
// Messages and Errors are not declared here: a test sets the first to place the pointer and reads
// the others to learn what the window reported.
class WindowView : public TWindowFixture {
protected:
    // A picture larger than the boxes, loaded and corrected as a plain copy, so that both
    // views hold a picture of the same size.
    std::unique_ptr<TFormBowmend> OpenWith(int width, int height,
                                           TPixelFormat format = TPixelFormat::pf24bit) {
        auto form = Open();
        form->DropFileTargetDrop(
            {QString::fromStdString(WriteBmp("view.bmp", width, height, format))});
        // Entry 4 of the list is the one the status line test reads back as 4km, and entry 2 reads
        // 1km there. The geometry box is left alone, because ticking it makes the result wider
        // than the source.
        form->ComboBoxResolution->setCurrentIndex(4);
        form->ButtonBowfixClick();
        // Drops what loading and processing reported, so that a test can count its own messages
        // from zero.
        Messages.clear();
        return form;
    }
    // With a picture larger than its box, these offsets are the point of the zoomed image at the
    // view's top left corner. Adding a viewport point gives a position in the zoomed image.
    static QPoint Positions(const QScrollArea* box) {
        return {box->horizontalScrollBar()->value(), box->verticalScrollBar()->value()};
    }
    // The image point at the middle of the result box's view.
    static QPointF Centre(const TFormBowmend& form) {
        const QWidget* view = form.ScrollBoxDest->viewport();
        // The sum becomes a QPointF before the division, because dividing a QPoint would round to
        // whole pixels. Scrolled to 300 in a view 400 wide at zoom 2, the middle is (300 + 200) /
        // 2 = 250.
        return QPointF(Positions(form.ScrollBoxDest) +
                       QPoint(view->width() / 2, view->height() / 2)) /
               form.Zoom();
    }
    static void Wheel(QScrollArea* box, QPoint at, int turn, Qt::KeyboardModifiers keys) {
        // The point is in viewport coordinates and a turn of 120 is one notch. The event is sent,
        // not posted, so its effect is complete when this returns.
        QWheelEvent wheel(at, box->viewport()->mapToGlobal(at), QPoint(), QPoint(0, turn),
                          Qt::NoButton, keys, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box->viewport(), &wheel);
    }
};

TEST_F(WindowView, AtEveryZoomBothViewsHaveOneSizeAndScrollTogether) {
    const auto form = OpenWith(900, 700);
    // Moves off the top left corner, so that keeping the middle in place differs from merely
    // staying at offset 0.
    form->ScrollBoxDest->horizontalScrollBar()->setValue(300);
    form->ScrollBoxDest->verticalScrollBar()->setValue(250);
    const QPointF centre = Centre(*form);
    for (const double zoom : {8.0, 3.0, 2.0, 1.0, 2.0 / 3, 1.0 / 2, 1.0 / 3, 1.0 / 4}) {
        SCOPED_TRACE(zoom);
        form->SetZoom(zoom);
        // 700 at 1/3 is not a whole number, so the expected size takes its rounding from
        // ZoomedExtent instead of repeating the rule here.
        const QSize shown(ZoomedExtent(900, zoom), ZoomedExtent(700, zoom));
        EXPECT_EQ(form->ImageSource->size(), shown);
        EXPECT_EQ(form->ImageDest->size(), shown);
        EXPECT_EQ(form->ImageDest->Zoom(), zoom);
        EXPECT_EQ(Positions(form->ScrollBoxSource), Positions(form->ScrollBoxDest));
        // Where the picture is larger than the box, the middle of the view stays put.
        if (shown.width() > 2 * form->ScrollBoxDest->width()) {
            // The bars hold whole screen pixels, and one of those is 1 / zoom image pixels. With
            // half an image pixel added, the slack is 0.625 at zoom 8 and 1.5 at zoom 1.
            EXPECT_NEAR(Centre(*form).x(), centre.x(), 1 / zoom + 0.5);
        }
        // The pointer test of the next tick finds the boxes in step.
        Cursor = Over(form->ScrollBoxSource->viewport(), {5, 5});
        // The tick is called directly instead of waiting for the timer. The offsets agreed before
        // it, so it must leave them agreeing.
        form->TimerSyncScrollTimer();
        EXPECT_EQ(Positions(form->ScrollBoxSource), Positions(form->ScrollBoxDest));
        // Takes the pointer off the views again, so that the next zoom in the loop starts without
        // it over a box.
        Cursor = {-10000, -10000};
    }
}

TEST_F(WindowView, TheMenuAndTheWheelStepTheZoomAndTheWheelZoomsAroundThePointer) {
    const auto form = OpenWith(900, 700);
    form->ActionZoomIn->trigger();
    EXPECT_EQ(form->Zoom(), 2);
    form->ActionZoomOut->trigger();
    form->ActionZoomOut->trigger();
    // Two steps out from 200 % pass 100 % and land on 2/3.
    EXPECT_DOUBLE_EQ(form->Zoom(), 2.0 / 3);
    form->ActionActualSize->trigger();
    EXPECT_EQ(form->Zoom(), 1);

    QScrollArea* source = form->ScrollBoxSource;
    source->horizontalScrollBar()->setValue(100);
    source->verticalScrollBar()->setValue(100);
    const QPoint at(40, 30);  // image pixel (140, 130) at 100 %
    Wheel(source, at, 120, Qt::ControlModifier);
    EXPECT_EQ(form->Zoom(), 2);
    // Image pixel (140, 130) lies at (280, 260) at 200 %. With the pointer still at (40, 30), the
    // bars have to move from 100 and 100 to 240 and 230.
    EXPECT_EQ(Positions(source) + at, QPoint(280, 260));
    EXPECT_EQ(Positions(form->ScrollBoxDest), Positions(source));
    // Half notches add up; the wheel alone scrolls and leaves the zoom.
    Wheel(source, at, -60, Qt::ControlModifier);
    EXPECT_EQ(form->Zoom(), 2);
    Wheel(source, at, -60, Qt::ControlModifier);
    EXPECT_EQ(form->Zoom(), 1);
    const QPoint before = Positions(source);
    Wheel(source, at, -120, Qt::NoModifier);
    EXPECT_EQ(form->Zoom(), 1);
    // A negative turn scrolls towards the end, so the bar's value grows.
    EXPECT_GT(Positions(source).y(), before.y());
}

TEST_F(WindowView, FitShowsBothPicturesWholeAndFollowsTheWindowUntilTheZoomChanges) {
    const auto form = OpenWith(1354, 1000);
    form->ActionFitToWindow->trigger();
    ASSERT_TRUE(form->FitsToWindow());
    // A fit is the largest picture that stays inside the room: neither side is over and at least
    // one side touches. maximumViewportSize gives the room as it is without scroll bars, so bars
    // that are showing do not make it smaller.
    const auto fits = [&] {
        const QSize room = form->ScrollBoxDest->maximumViewportSize();
        const QSize shown = form->ImageDest->size();
        return shown.width() <= room.width() && shown.height() <= room.height() &&
               (shown.width() == room.width() || shown.height() == room.height());
    };
    EXPECT_TRUE(fits());
    EXPECT_EQ(form->ImageSource->size(), form->ImageDest->size());
    EXPECT_EQ(Positions(form->ScrollBoxDest), QPoint(0, 0));
    const double small = form->Zoom();
    ResizeClient(*form, 780, 480);
    EXPECT_TRUE(fits());
    EXPECT_GT(form->Zoom(), small);
    form->ActionZoomIn->trigger();
    EXPECT_FALSE(form->FitsToWindow());
    EXPECT_FALSE(form->ActionFitToWindow->isChecked());
    // The expected step is worked out from the zoom before the window grew, although the step was
    // taken from the larger fitted zoom. This holds because both have the same next step; other
    // picture or window sizes could put a step between them.
    EXPECT_EQ(form->Zoom(), ZoomedIn(small));
    // Fitting ended with the zoom step, so this resize must leave the zoom alone.
    ResizeClient(*form, 705, 334);
    EXPECT_EQ(form->Zoom(), ZoomedIn(small));
}

TEST_F(WindowView, TheZoomIsKeptWhenANewResultArrives) {
    const auto form = OpenWith(400, 300);
    form->SetZoom(0.5);
    form->ComboBoxResolution->setCurrentIndex(2);
    form->ButtonPreviewClick();
    EXPECT_EQ(form->Zoom(), 0.5);
    // Without the geometry correction the result keeps the 400 x 300 of the source, which is 200 x
    // 150 at one half.
    EXPECT_EQ(form->ImageDest->size(), QSize(200, 150));
    form->CheckBoxCorrectGeometry->setChecked(true);
    form->ButtonBowfixClick();
    EXPECT_EQ(form->ImageDest->Zoom(), 0.5);
    // The geometry correction makes the result wider than 400, so the next check fails if the view
    // kept the size of the earlier result.
    EXPECT_GT(Probe::Dest(*form).Width(), 400);
    EXPECT_EQ(form->ImageDest->width(), ZoomedExtent(Probe::Dest(*form).Width(), 0.5));
}

TEST_F(WindowView, CompareShowsTheSourcePixelsInTheResultViewAtTheSamePlaceAndZoom) {
    const auto form = Open();
    form->DropFileTargetDrop({QString::fromStdString(WriteBmp("pair.bmp", 300, 200))});
    // A new file's result view holds black until it is corrected.
    form->SetZoom(2);
    form->ScrollBoxDest->horizontalScrollBar()->setValue(120);
    form->ScrollBoxSource->horizontalScrollBar()->setValue(120);
    // In view coordinates: at zoom 2 this covers image columns 120 to 169 and rows 10 to 49.
    const QRect part(240, 20, 100, 80);
    const QImage source = form->ImageSource->grab(part).toImage();
    const QImage result = form->ImageDest->grab(part).toImage();
    // If both views looked alike already, the comparisons below would pass without any switch
    // taking place.
    ASSERT_NE(source, result);
    form->ActionCompare->trigger();
    EXPECT_TRUE(form->Comparing());
    EXPECT_EQ(form->ImageDest->grab(part).toImage(), source);
    EXPECT_TRUE(form->LabelStatus->text().contains("showing the source"));
    form->ActionCompare->trigger();
    EXPECT_EQ(form->ImageDest->grab(part).toImage(), result);

    // Holding Space where the result view has the keys does the same while it is held.
    QTest::keyPress(form->ScrollBoxDest, Qt::Key_Space);
    EXPECT_EQ(form->ImageDest->grab(part).toImage(), source);
    // The last argument marks the release as an auto-repeat. A held key can deliver such releases
    // while it is still down, and they must not end the comparison.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
    QCoreApplication::sendEvent(form->ScrollBoxDest, &repeat);
    EXPECT_TRUE(form->Comparing());
    QTest::keyRelease(form->ScrollBoxDest, Qt::Key_Space);
    EXPECT_FALSE(form->Comparing());
    EXPECT_EQ(form->ImageDest->grab(part).toImage(), result);
    // A button with the keys keeps Space for itself.
    QTest::keyPress(form->ButtonPreview, Qt::Key_Space);
    EXPECT_FALSE(form->Comparing());
    QTest::keyRelease(form->ButtonPreview, Qt::Key_Space);
}

TEST_F(WindowView, TheStatusLineNamesTheSizeThePixelUnderThePointerTheClassAndThePhase) {
    const auto form = OpenWith(40, 30, TPixelFormat::pf8bit);
    form->UpDownPhasing->SetPosition(7);
    form->SetZoom(2);
    // Both are references to the window's bitmaps, so result.Width() at the end of the test gives
    // the width after the second correction.
    const TExtBitmap& source = Probe::Source(*form);
    const TExtBitmap& result = Probe::Dest(*form);
    ASSERT_EQ(source.PixelFormat(), TPixelFormat::pf8bit);
    // An 8-bit row has one byte per pixel, so byte 2 of row 3 is the pixel at x 2, y 3.
    const int grey = source.ScanLine(3)[2];
    const TColor colour = result.Pixel(2, 3);
    // At zoom 2 the point (5, 7.5) is 2.5 and 3.75 in the image, which names pixel 2, 3. The point
    // (79, 59) falls in the last pixel, 39, 29. An 8-bit source shows one number, the result its
    // red, green and blue.
    const struct {
        QWidget* View;
        QPointF At;
        QString Expected;
    } cases[] = {
        {form->ImageSource,
         {5, 7.5},
         QString("40 x 30 \u00B7 x 2, y 3: source %1, result %2, %3, %4 \u00B7 4km, phase 7 \u00B7 "
                 "200 %")
             .arg(grey)
             .arg(GetRValue(colour))
             .arg(GetGValue(colour))
             .arg(GetBValue(colour))},
        {form->ImageDest, {79, 59}, "40 x 30 \u00B7 x 39, y 29: source "},
    };
    for (const auto& c : cases) {
        QMouseEvent move(QEvent::MouseMove, c.At, c.View->mapToGlobal(c.At), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c.View, &move);
        EXPECT_TRUE(form->LabelStatus->WholeText().startsWith(c.Expected))
            << form->LabelStatus->WholeText().toStdString();
    }
    // A pointer that stays while the zoom changes is over another pixel then.
    Cursor = Over(form->ImageSource, {5, 7});
    // No mouse event is sent here, so the window has to look up the pointer itself. The resting
    // point (5, 7) was over pixel 2, 3 at zoom 2 and is over pixel 5, 7 at zoom 1.
    form->SetZoom(1, QPoint(0, 0));
    EXPECT_TRUE(form->LabelStatus->WholeText().contains("x 5, y 7: source "))
        << form->LabelStatus->WholeText().toStdString();
    form->SetZoom(2, QPoint(0, 0));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(form->ImageDest, &leave);
    // Once the pointer has left, the pixel part is gone and the class follows the size directly.
    EXPECT_TRUE(form->LabelStatus->WholeText().startsWith(
        "40 x 30 \u00B7 4km, phase 7 \u00B7 200 % \u00B7 "))
        << form->LabelStatus->WholeText().toStdString();
    form->CheckBoxCorrectGeometry->setChecked(true);
    form->ComboBoxResolution->setCurrentIndex(2);
    form->ButtonBowfixClick();
    // The result now differs in width from the source, so the line names both sizes.
    EXPECT_TRUE(form->LabelStatus->WholeText().startsWith(
        QString("40 x 30, result %1 x 30 \u00B7 1km, phase 7").arg(result.Width())))
        << form->LabelStatus->WholeText().toStdString();
}

TEST_F(WindowView, MenusShortcutsAndTooltipsReachEveryCommand) {
    const auto form = Open();
    QStringList menus;
    for (const QAction* menu : form->MenuBarMain->actions()) menus.append(menu->text());
    EXPECT_EQ(menus, (QStringList{"&File", "&View", "&Correction", "&Help"}));
    for (QAction* action :
         {form->ActionOpen, form->ActionPreview, form->ActionProcess, form->ActionSaveAs,
          form->ActionClose, form->ActionFitToWindow, form->ActionActualSize, form->ActionZoomIn,
          form->ActionZoomOut, form->ActionCompare}) {
        EXPECT_FALSE(action->shortcut().isEmpty()) << action->objectName().toStdString();
        EXPECT_FALSE(action->toolTip().isEmpty()) << action->objectName().toStdString();
    }
    // The list type is spelled out because the controls are of different classes, and a plain
    // braced list could not deduce a common pointer type.
    for (QWidget* control : std::initializer_list<QWidget*>{
             form->ButtonClose, form->ButtonPreview, form->ButtonBowfix, form->ComboBoxResolution,
             form->EditPhasing, form->UpDownPhasing, form->CheckBoxCorrectGeometry,
             form->ProgressBar, form->LabelPhasing})
        EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
    EXPECT_EQ(form->ButtonBowfix->toolTip(), "Process the whole image");
    EXPECT_EQ(form->CheckBoxCorrectGeometry->toolTip(),
              "Correct horizontal geometry - stretches image edges");
    form->ActionAbout->trigger();
    // An assertion, because front on an empty list is undefined.
    ASSERT_EQ(Messages.size(), 1);
    // The message is recorded as its title, a colon and its text, hence the name twice.
    EXPECT_TRUE(
        Messages.front().startsWith("About Bowmend: Bowmend " + QString::fromUtf8(FileVersion)))
        << Messages.front().toStdString();
    EXPECT_TRUE(Messages.front().contains("Qt "));
}

// The keys as a user types them, with the window active and the result view holding
// the keyboard.
TEST_F(WindowView, TheKeyboardZoomsPreviewsAndProcesses) {
    const auto form = OpenWith(600, 400);
    form->activateWindow();
    // Shortcuts reach only an active window, and some platforms do not let a test activate one, so
    // the test is skipped there instead of failing.
    if (!QTest::qWaitForWindowActive(form.get())) GTEST_SKIP() << "the window cannot be activated";
    form->ScrollBoxDest->setFocus();
    QTest::keyClick(form->ScrollBoxDest, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(form->Zoom(), 2);
    QTest::keyClick(form->ScrollBoxDest, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(form->Zoom(), 1);
    QTest::keyClick(form->ScrollBoxDest, Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(form->FitsToWindow());
    QTest::keyClick(form->ScrollBoxDest, Qt::Key_F9);
    // Comparing the whole list also shows that processing reported nothing else.
    EXPECT_EQ(Messages, QStringList{"File saved to: " +
                                    QString::fromStdString(Files.File("view.bowfix.bmp"))});
    // Preview centres the fitted picture, which is lower than its box.
    QTest::keyClick(form->EditPhasing, Qt::Key_F5);
    // Half the difference of the heights: a picture 200 high in a box 300 high would give -50,
    // blank space above it.
    EXPECT_EQ(Probe::ScrollTop(*form),
              (form->ImageDest->height() - form->ScrollBoxDest->height()) / 2);
    EXPECT_LT(Probe::ScrollTop(*form), 0);
    // Still the one message from F9, so the preview added none.
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Errors.isEmpty());
}

}  // namespace
}  // namespace bowmend::test
