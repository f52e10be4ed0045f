// The main window: its start state and caption, its layout, file intake, and the
// Process and Preview commands.

#include <sys/stat.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "BMPBuilder.h"
#include "WindowFixture.h"
#include "app/BowmendApplication.h"
#include "controls/qvrImage.h"
#include "platform/Exceptions.h"
#include "platform/Version.h"
#include "raster/image/ExtBitmap.h"
#include "raster/jpeg/JPEG_IO.h"
#include "settings/qvrCheckBox.h"
#include "settings/qvrUpDown.h"

namespace bowmend::test {
namespace {

namespace fs = std::filesystem;

// Drives whole windows made by Open(): a test writes its input pictures through the fixture, loads
// them with DropFileTargetDrop or a Qt drop event, runs Process or Preview, and reads the outcome
// from the widgets, the output files and, for inner state, Probe. Loading comes first because both
// commands work on the picture last loaded. What the program would show or ask is collected in
// Messages, Errors and Asked; these belong to the fixture, not to a window, so they outlast a
// window opened inside a loop.
class Window : public TWindowFixture {};

TEST_F(Window, StartsWith250mTheStoredPhaseEmptyViewsAndJpegOutput) {
    // The key must be written before Open(), since the window takes its phase from the stored
    // settings as it starts. The dword is hexadecimal: 0000000c is 12, which both the edit box and
    // its up-down must show.
    WriteText(ConfigFile(WindowKeyFile), KeyText(WindowSection, "\"Phasing\"=dword:0000000c\n"));
    const auto form = Open();
    EXPECT_EQ(form->ComboBoxResolution->currentText(), "250m");
    EXPECT_EQ(form->ComboBoxResolution->count(), 5);
    EXPECT_EQ(form->EditPhasing->text(), "12");
    EXPECT_EQ(form->UpDownPhasing->Position(), 12);
    EXPECT_FALSE(form->CheckBoxCorrectGeometry->isChecked());
    EXPECT_TRUE(Probe::Source(*form).Empty());
    EXPECT_TRUE(Probe::Dest(*form).Empty());
    EXPECT_EQ(Probe::Dest(*form).PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Probe::Dest(*form).BrushColor(), clBlack);
    EXPECT_EQ(form->ImageSource->size(), QSize(0, 0));
    EXPECT_FALSE(Probe::SaveAsBitmap(*form));
    EXPECT_TRUE(Probe::SourceFileName(*form).empty());
    EXPECT_EQ(form->TimerLoad->interval(), 100);
    EXPECT_EQ(form->TimerSyncScroll->interval(), 60);
}

TEST_F(Window, CaptionIsTheStoredOneThenTheVersion) {
    const auto form = Open();
    const QString title = form->windowTitle();
    EXPECT_TRUE(title.startsWith("MODIS bow-tie remover - from Ardenvale, "))
        << title.toStdString();
    // The prefix check alone would pass on a caption cut short, so the whole title is compared
    // too: the stored caption, then " - V" and the version.
    EXPECT_EQ(title, StoredCaption() + " - V" + QString::fromUtf8(FileVersion));
    EXPECT_GT(StoredCaption().size(), QString("MODIS bow-tie remover - from Ardenvale, ").size());
}

TEST_F(Window, ControlsStandWhereTheyWereDesigned) {
    const auto form = Open();
    // The places below hold only for this client size, so a different one ends the test here and
    // does not fail once for each control.
    ASSERT_EQ(form->PanelClient->size(), QSize(705, 334));
    const struct {
        QWidget* Control;
        QRect Place;
    } controls[] = {
        {form->ComboBoxResolution, {8, 302, 73, 21}}, {form->EditPhasing, {135, 302, 33, 21}},
        {form->UpDownPhasing, {168, 302, 16, 21}},    {form->ButtonPreview, {296, 300, 81, 25}},
        {form->ButtonBowfix, {392, 300, 81, 25}},     {form->ProgressBar, {479, 304, 114, 18}},
        {form->ButtonClose, {624, 300, 65, 25}},      {form->ButtonDetect, {186, 302, 21, 21}},
    };
    for (const auto& c : controls)
        EXPECT_EQ(c.Control->geometry(), c.Place) << c.Control->objectName().toStdString();
    // Labels fit their text in the desktop's font: from their left edge, or for the
    // right-aligned one, up to its right edge.
    EXPECT_EQ(form->LabelHelpSource->pos(), QPoint(8, 8));
    EXPECT_EQ(form->LabelHelpSource->size(), form->LabelHelpSource->sizeHint());
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge
    // itself. The left edge is not tested, because it moves with the width of the text.
    EXPECT_EQ(form->LabelPhasing->geometry().right() + 1, 129);
    EXPECT_EQ(form->LabelPhasing->y(), 305);
    EXPECT_EQ(form->LabelPhasing->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(form->CheckBoxCorrectGeometry->pos(), QPoint(208, 303));
    // Only a lower bound, as the box may grow with the desktop's font.
    EXPECT_GE(form->CheckBoxCorrectGeometry->width(), 73);
    EXPECT_EQ(form->ButtonBowfix->text(), "Process");
    EXPECT_EQ(form->ButtonPreview->toolTip(), "Quick look - bowfix middle lines only");
    EXPECT_EQ(form->CheckBoxCorrectGeometry->NamedAs(), "CorrectGeometry");
    EXPECT_EQ(form->UpDownPhasing->NamedAs(), "Phasing");
    EXPECT_EQ(form->UpDownPhasing->Max(), 39);
    // The place beside the phase box is the Detect button's alone.
    for (const QWidget* control :
         form->PanelClient->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (control != form->ButtonDetect)
            EXPECT_FALSE(control->geometry().intersects(TFormBowmend::PhaseButtonPlace))
                << control->objectName().toStdString();
}

TEST_F(Window, ResizeSplitsTheWidthBetweenTheBoxes) {
    const auto form = Open();
    // Each box is half the width, rounded down, less 8, and 66 less than the height; the right box
    // starts 12 past the left one's width. For 1001 x 500 that is 500 - 8 = 492, 500 - 66 = 434
    // and 492 + 12 = 504.
    const struct {
        int W, H;
        int BoxWidth, BoxHeight, DestLeft;
    } cases[] = {
        {705, 334, 344, 268, 356},  // the designed size; odd, so a right margin of 5
        {806, 434, 395, 368, 407},
        {1001, 500, 492, 434, 504},
        {600, 300, 344, 268, 356},  // below the minimum: held at the designed size
    };
    for (const auto& c : cases) {
        ResizeClient(*form, c.W, c.H);
        // Read back from the panel, not taken from the case: when 600 x 300 is asked for, the
        // window stays at 705 x 334, and the checks below must use the size it really has.
        const int w = form->PanelClient->width();
        const int h = form->PanelClient->height();
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        EXPECT_EQ(form->ScrollBoxSource->geometry(), QRect(4, 24, c.BoxWidth, c.BoxHeight));
        EXPECT_EQ(form->ScrollBoxDest->geometry(), QRect(c.DestLeft, 24, c.BoxWidth, c.BoxHeight));
        EXPECT_EQ(form->LabelDestHelp->x(), c.DestLeft + 4);
        // The margin takes up the pixel lost in halving an odd width: 705 - 356 - 344 = 5, but 806
        // - 407 - 395 = 4.
        EXPECT_EQ(w - form->ScrollBoxDest->geometry().right() - 1, 4 + w % 2);
        // Close follows the bottom right corner, while Process keeps its left edge and follows
        // only the bottom. bottomRight() is the last pixel inside, so at the designed size it is
        // (688, 324), from 624 + 65 - 1 and 300 + 25 - 1.
        EXPECT_EQ(form->ButtonClose->geometry().bottomRight(), QPoint(w - 17, h - 10));
        EXPECT_EQ(form->ButtonBowfix->pos(), QPoint(392, h - 34));
        EXPECT_EQ(form->LabelPhasing->y(), h - 29);
    }
}

TEST_F(Window, DropsTakeExactlyOneBmpOrJpegFile) {
    const std::string bmp = WriteBmp("scene.Bmp", 16, 8);
    const std::string jpeg = WriteJpeg("scene.jpeg", 24, 8);
    // The copies hold a good BMP, so only their names can be the reason they are refused.
    for (const char* name : {"scene.jpe", "scene.tif", "scene.bmp.txt", "scene"})
        fs::copy_file(bmp, Files.File(name));
    // The odd capitals of "scene.Bmp" show that case does not matter in the ending. Two files that
    // would each load alone are refused together, and missing.bmp has a good ending but no file
    // behind it.
    const struct {
        QStringList Dropped;
        std::string Loaded;  // empty: nothing changes
        bool Bmp;
    } cases[] = {
        {{QString::fromStdString(bmp)}, bmp, true},
        {{QString::fromStdString(jpeg)}, jpeg, false},
        {{QString::fromStdString(bmp), QString::fromStdString(jpeg)}, "", false},
        {{QString::fromStdString(Files.File("scene.jpe"))}, "", false},
        {{QString::fromStdString(Files.File("scene.tif"))}, "", false},
        {{QString::fromStdString(Files.File("scene.bmp.txt"))}, "", false},
        {{QString::fromStdString(Files.File("scene"))}, "", false},
        {{QString::fromStdString(Files.File("missing.bmp"))}, "", false},
        {{}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dropped.join(", ").toStdString());
        const auto form = Open();
        form->DropFileTargetDrop(c.Dropped);
        EXPECT_EQ(Probe::SourceFileName(*form), c.Loaded);
        EXPECT_EQ(Probe::SaveAsBitmap(*form), c.Bmp);
        // The widths tell the pictures apart: 16 is the BMP, 24 the JPEG, and 0 a window that
        // still holds nothing.
        EXPECT_EQ(Probe::Source(*form).Width(), c.Loaded.empty() ? 0 : c.Loaded == bmp ? 16 : 24);
        EXPECT_EQ(form->ImageSource->width(), Probe::Source(*form).Width());
        EXPECT_EQ(Probe::Dest(*form).Width(), Probe::Source(*form).Width());
        // Loading already gives the result the size of the source, before any correction has run.
        EXPECT_EQ(Probe::Dest(*form).Height(), Probe::Source(*form).Height());
    }
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(Window, DroppedFileUrlsReachTheWindowAndNoChildTakesThem) {
    const std::string bmp = WriteBmp("pass.bmp", 10, 6);
    const auto form = Open();
    EXPECT_TRUE(form->acceptDrops());
    // Qt hands a drag to the widget under the pointer that accepts drops, so a child that did
    // would take the file away from the window.
    for (const QWidget* child : form->findChildren<QWidget*>())
        EXPECT_FALSE(child->acceptDrops()) << child->metaObject()->className();

    // The events keep only a pointer to this object, so it must outlive them, and a later setUrls
    // changes what the next events carry.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(bmp))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The source offers a move as well. The window must settle on a copy, because a move could let
    // the source delete the file it handed over.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(Probe::SourceFileName(*form), bmp);

    // A second, remote item spoils the drop.
    const std::string other = WriteBmp("other.bmp", 12, 6);
    // The first item is a good local file, so keeping pass.bmp shows that the drop is refused as a
    // whole and not cut down to its usable part.
    mime.setUrls(
        {QUrl::fromLocalFile(QString::fromStdString(other)), QUrl("https://example.org/a.bmp")});
    QDragEnterEvent enterTwo(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enterTwo);
    QDropEvent two(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &two);
    EXPECT_EQ(Probe::SourceFileName(*form), bmp);
}

// A file the decoders refuse leaves everything as the file before it left it, and a
// drop says nothing about it.
TEST_F(Window, UnreadableFilesChangeNothing) {
    // The good file sets resolution 3 by its "2km" and JPEG output by its ending. The bad ones are
    // named "1km", and two of them end in .bmp, so a window that took over either setting before
    // decoding succeeded would be caught below.
    const std::string good = WriteJpeg("good.2km.jpg", 24, 10);
    const std::string badBmp = Files.File("broken.1km.bmp");
    const std::string badJpeg = Files.File("broken.1km.jpg");
    // Opening a pipe would wait for a writer forever.
    const std::string pipe = Files.File("pipe.1km.bmp");
    const std::vector<std::uint8_t> junk = Pattern(300);
    WriteFileBytes(badBmp, junk);
    WriteFileBytes(badJpeg, junk);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto form = Open();
    form->DropFileTargetDrop({QString::fromStdString(good)});
    ASSERT_EQ(Probe::SourceFileName(*form), good);
    for (const std::string& bad : {badBmp, badJpeg, pipe}) {
        form->DropFileTargetDrop({QString::fromStdString(bad)});
        EXPECT_EQ(Probe::SourceFileName(*form), good) << bad;
        EXPECT_FALSE(Probe::SaveAsBitmap(*form)) << bad;
        EXPECT_EQ(Probe::Source(*form).Width(), 24) << bad;
        EXPECT_EQ(Probe::Dest(*form).Width(), 24) << bad;
        EXPECT_EQ(form->ComboBoxResolution->currentIndex(), 3) << bad;
        // No override cursor may be left behind when a load fails, or the whole program would go
        // on showing it.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << bad;
    }
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(Window, ResolutionIsGuessedFromTheFileNameAndWidth) {
    // The folder's own name contains ".1km.jpg", so the case that loads plain.jpg from it shows
    // that only the file name counts.
    fs::create_directories(Files.File("pass.1km.jpgs"));
    // A width of 5416 or more gives class 0 whatever the name says, while 5415 leaves the choice
    // to the name. A name that settles nothing keeps the choice made by hand, as plain.jpg does;
    // in a.250m.jpg.4km.jpg the 4km at the end decides.
    const struct {
        std::string Name;
        int Width;
        int Class;  // the hand-made choice before the load is 1, "500m"
    } cases[] = {
        {"terra.2km.jpg", 16, 3},           {"TERRA.1KM.JPG", 16, 2},
        {"terra.250m.bmp", 16, 1},          {"a.250m.jpg.4km.jpg", 16, 4},
        {"pass.1km.jpgs/plain.jpg", 16, 1}, {"wide.2km.jpg", 5416, 0},
        {"wider.4km.jpg", 8192, 0},         {"plain.jpg", 5415, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The writer follows the ending, so that the content always matches the name and the load
        // itself cannot fail for that reason.
        const std::string path = fs::path(c.Name).extension() == ".bmp"
                                     ? WriteBmp(c.Name, c.Width, 2)
                                     : WriteJpeg(c.Name, c.Width, 2);
        const auto form = Open();
        // A new window starts at 0, which is also the answer for wide pictures. Starting from 1
        // keeps "set to 0" and "left alone" apart.
        form->ComboBoxResolution->setCurrentIndex(1);
        form->DropFileTargetDrop({QString::fromStdString(path)});
        EXPECT_EQ(Probe::SourceFileName(*form), path);
        EXPECT_EQ(form->ComboBoxResolution->currentIndex(), c.Class);
    }
}

TEST_F(Window, ANewLoadCropsOrExtendsTheEarlierResultWithBlack) {
    const auto form = Open();
    form->DropFileTargetDrop(
        {QString::fromStdString(WriteBmp("first.bmp", 40, 30, TPixelFormat::pf24bit, 1))});
    form->ComboBoxResolution->setCurrentIndex(4);  // a plain copy, so the result is known
    form->ButtonBowfixClick();
    // A copy of the pixels is needed, because the next load replaces the source they are compared
    // with.
    TExtBitmap first;
    first.Assign(Probe::Source(*form));

    form->DropFileTargetDrop(
        {QString::fromStdString(WriteBmp("smaller.bmp", 20, 10, TPixelFormat::pf24bit, 2))});
    // This refers to the window's own result and is not a copy, so after the next load the same
    // name shows the enlarged picture.
    const TExtBitmap& dest = Probe::Dest(*form);
    ASSERT_EQ(QSize(dest.Width(), dest.Height()), QSize(20, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(dest.Pixel(x, y), first.Pixel(x, y)) << x << "," << y;

    form->DropFileTargetDrop(
        {QString::fromStdString(WriteBmp("larger.bmp", 60, 50, TPixelFormat::pf24bit, 3))});
    ASSERT_EQ(QSize(dest.Width(), dest.Height()), QSize(60, 50));
    EXPECT_EQ(form->ImageDest->size(), QSize(60, 50));
    EXPECT_EQ(dest.PixelFormat(), TPixelFormat::pf24bit);
    // What the smaller load cut off must not come back. Pixel (25, 5) lay inside the first 40 x 30
    // result but outside the 20 x 10 one, so it is black now.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(dest.Pixel(x, y), x < 20 && y < 10 ? first.Pixel(x, y) : clBlack)
                << x << "," << y;
}

TEST_F(Window, ProcessWritesBesideTheInputAndSaysWhere) {
    // Only the last ending is replaced, and it is written in lower case: pass.BMP gives
    // pass.bowfix.bmp, while the "250m" in scan.250m.jpg stays.
    const struct {
        std::string Input, Output;
        bool Bmp;
    } cases[] = {
        {"pass.BMP", "pass.bowfix.bmp", true},
        {"scan.250m.jpg", "scan.250m.bowfix.jpg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        // The list is shared by both cases, and the check below expects exactly one message.
        Messages.clear();
        const std::string input =
            c.Bmp ? WriteBmp(c.Input, 64, 90, TPixelFormat::pf8bit) : WriteJpeg(c.Input, 64, 90);
        const auto form = Open();
        form->DropFileTargetDrop({QString::fromStdString(input)});
        // A real click also tests that the button is connected to its handler, which a direct call
        // to ButtonBowfixClick would not.
        QTest::mouseClick(form->ButtonBowfix, Qt::LeftButton);
        const std::string output = Files.File(c.Output);
        EXPECT_EQ(Messages, QStringList{"File saved to: " + QString::fromStdString(output)});
        TExtBitmap written;
        if (c.Bmp) {
            written.LoadFromFile(output);
            // The input had 8 bits per pixel; the result is written with 24.
            EXPECT_EQ(written.PixelFormat(), TPixelFormat::pf24bit);
        } else {
            ASSERT_TRUE(ReadJpegIntoBitmap(&written, output, true, 0));
        }
        EXPECT_EQ(QSize(written.Width(), written.Height()), QSize(64, 90));
        EXPECT_EQ(form->ProgressBar->value(), 0);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(Errors.isEmpty());
}

// Nothing loaded is nothing to do; a folder that cannot be written (here: gone) is said
// so, and Save As is offered in its place.
TEST_F(Window, ProcessWithNothingLoadedDoesNothingAndNowhereToWriteOffersSaveAs) {
    const auto form = Open();
    const fs::path before = fs::current_path();
    // An output name built from an empty input name would be relative and land in the current
    // folder. Moving into the empty test folder makes such a file visible. The current folder
    // belongs to the whole process, so it is put back before any check.
    fs::current_path(Files.Path());
    form->ButtonBowfixClick();
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(Files.Path()));

    fs::create_directories(Files.File("gone"));
    const std::string input = WriteBmp("gone/pass.bmp", 30, 50);
    form->DropFileTargetDrop({QString::fromStdString(input)});
    ASSERT_EQ(Probe::SourceFileName(*form), input);
    // The folder goes only after the load, so the picture is in memory and writing is the one step
    // that can fail.
    fs::remove_all(Files.File("gone"));
    form->ButtonBowfixClick();
    // Process must not create the missing folder again to get its file written.
    EXPECT_FALSE(fs::exists(Files.File("gone")));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("its folder cannot be written")) << Messages[0].toStdString();
    EXPECT_EQ(Asked,
              QStringList{"save as " + QString::fromStdString(Files.File("gone/pass.bowfix.bmp"))});
    EXPECT_TRUE(Errors.isEmpty());

    // A write that fails for another reason shows that reason.
    const std::string other = WriteBmp("other.bmp", 30, 50);
    form->DropFileTargetDrop({QString::fromStdString(other)});
    // A folder now holds the output's name. Its parent can be written, so this takes the path to
    // Errors and not the offer of Save As.
    fs::create_directory(Files.File("other.bowfix.bmp"));
    form->ActionProcess->trigger();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains("other.bowfix.bmp")) << Errors[0].toStdString();
}

// An output name that a FIFO holds is refused before anything is corrected, in the
// plan's words, and the FIFO stays.
TEST_F(Window, ProcessRefusesAnOutputThatIsNoFileBeforeCorrecting) {
    const auto form = Open();
    const std::string input = WriteBmp("pass.bmp", 30, 50);
    form->DropFileTargetDrop({QString::fromStdString(input)});
    // Made after the load, so the clash can first be met when Process runs.
    ASSERT_EQ(::mkfifo(Files.File("pass.bowfix.bmp").c_str(), 0600), 0);
    form->ActionProcess->trigger();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains("pass.bowfix.bmp is a FIFO, not a file"))
        << Errors[0].toStdString();
    // Having no result shows that the refusal came before the correction, not when the file was
    // about to be written.
    EXPECT_FALSE(Probe::HasResult(*form));
    EXPECT_TRUE(fs::is_fifo(Files.File("pass.bowfix.bmp")));
}

TEST_F(Window, DisplayOnlyPicturesAreCorrectedAsTheirColours) {
    TBmpRecipe spec;
    spec.Width = 8;
    spec.Height = 60;
    spec.Bits = 32;
    // Eight pixels of 4 bytes in 60 rows. A row is 32 bytes, already a multiple of four, so it
    // needs no padding.
    spec.Pixels = Pattern(8 * 4 * 60);
    const std::string input = Files.File("deep.bmp");
    WriteFileBytes(input, BuildBmp(spec));
    const auto form = Open();
    form->DropFileTargetDrop({QString::fromStdString(input)});
    ASSERT_EQ(Probe::SourceFileName(*form), input);
    // Without this the test could pass on a picture that had been turned into another format while
    // loading.
    ASSERT_EQ(Probe::Source(*form).PixelFormat(), TPixelFormat::pf32bit);
    QTest::mouseClick(form->ButtonBowfix, Qt::LeftButton);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
    EXPECT_TRUE(fs::exists(Files.File("deep.bowfix.bmp")));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Window, ErrorsEscapingAnyHandlerAreShownAndTheProgramGoesOn) {
    // sendEvent delivers through the application object's notify, so the exception must be caught
    // there. If it came out of sendEvent, this test would fail at that call.
    struct TFaulty : QObject {
        bool event(QEvent*) override { throw Exception("Faulty handler"); }
    } faulty;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&faulty, &event);
    EXPECT_EQ(Errors, QStringList{"Faulty handler"});
}

TEST_F(Window, PreviewCentresBothViewsVertically) {
    // A Top of -1 stands for "the centre", which depends on the height of the box; 0 is meant
    // literally.
    const struct {
        int Height;
        int Top;  // where both boxes end up
    } cases[] = {{2000, -1}, {100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Height);
        const auto form = Open();
        form->DropFileTargetDrop(
            {QString::fromStdString(WriteBmp("tall.bmp", 500, c.Height, TPixelFormat::pf8bit))});
        form->ButtonPreviewClick();
        const int centre = (c.Height - form->ScrollBoxDest->height()) / 2;
        // The shared position is kept unclamped, while the scroll bars stop at their own range.
        // With a box 268 high, a picture of 2000 gives 866 for both, but one of 100 gives -84 here
        // and 0 on the bars.
        EXPECT_EQ(Probe::ScrollTop(*form), centre);
        const int expected = c.Top < 0 ? centre : c.Top;
        EXPECT_EQ(form->ScrollBoxSource->verticalScrollBar()->value(), expected);
        EXPECT_EQ(form->ScrollBoxDest->verticalScrollBar()->value(), expected);
        EXPECT_TRUE(Messages.isEmpty());
        // Preview only shows its result: it writes no file and reports none.
        EXPECT_FALSE(fs::exists(Files.File("tall.bowfix.bmp")));
    }
}

TEST_F(Window, TheStartupTimerTriesItsFileOnce) {
    const auto form = Open();
    form->TimerLoad->start();
    // The handler is called directly so the test need not wait for the interval. It must stop the
    // timer itself, or the file would be loaded again at each tick.
    form->TimerLoadTimer();
    EXPECT_FALSE(form->TimerLoad->isActive());
    const std::string startup = StartupFileName();
    EXPECT_TRUE(fs::path(startup).is_absolute()) << startup;
    // The sample may not be installed where the tests run. Then the window stays empty, and its
    // absence is not reported as an error.
    EXPECT_EQ(Probe::SourceFileName(*form), fs::exists(startup) ? startup : "");
    EXPECT_TRUE(Errors.isEmpty());
    // The sample is a 1 km swath, and opens as one on the first start.
    if (fs::exists(startup)) {
        EXPECT_EQ(form->ComboBoxResolution->currentText(), "1km");
        EXPECT_EQ(form->UpDownPhasing->Position(), 3);
    }
}

TEST_F(Window, SettingsAndPlacementSurviveANewWindow) {
    {
        // The block destroys this window before the next one opens, so the values can reach the
        // second only through what was stored.
        const auto form = Open();
        form->UpDownPhasing->SetPosition(17);
        form->CheckBoxCorrectGeometry->setChecked(true);
        form->resize(760, 410);  // within the offscreen platform's 800 x 600 screen
        QCoreApplication::processEvents();
        form->ButtonCloseClick();
    }
    const auto form = Open();
    EXPECT_EQ(form->EditPhasing->text(), "17");
    EXPECT_TRUE(form->CheckBoxCorrectGeometry->isChecked());
    EXPECT_EQ(form->size(), QSize(760, 410));
    // The boxes must be laid out for the restored size, not the designed one: 760 / 2 - 8 is 372,
    // against 344.
    EXPECT_EQ(form->ScrollBoxSource->width(), 760 / 2 - 8);
}

}  // namespace
}  // namespace bowmend::test
