// The window says what it shows and did: the file in the title, how the class and phase
// were chosen, a result that no longer matches the settings, the source while comparing.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

#include "WindowFixture.h"
#include "controls/qvrImage.h"
#include "engine/job/ImageFiles.h"
#include "settings/qvrCheckBox.h"
#include "settings/qvrUpDown.h"
#include "tools/Swath.h"

namespace bowmend::test {
namespace {

using WindowFeedback = TWindowFixture;

TEST_F(WindowFeedback, TheTitleNamesTheFileAndTheStatusHowItsClassWasChosen) {
    const auto form = Open();
    const QString caption = form->windowTitle();
    form->UpDownPhasing->SetPosition(5);
    form->OpenImageFile(WriteBmp("pass.1km.jpg.bmp", 60, 40));
    EXPECT_EQ(form->windowTitle(), "pass.1km.jpg.bmp - " + caption);
    EXPECT_TRUE(form->LabelStatus->text().endsWith("loaded as 1km (name) phase 5 (kept)"))
        << form->LabelStatus->text().toStdString();
    form->OpenImageFile(WriteBmp("wide.bmp", 5416, 12));
    EXPECT_TRUE(form->LabelStatus->text().endsWith("loaded as 250m (width) phase 5 (kept)"))
        << form->LabelStatus->text().toStdString();
}

TEST_F(WindowFeedback, AResultOfOtherSettingsIsMarkedUntilTheNextRun) {
    const auto form = Open();
    form->OpenImageFile(WriteBmp("pass.bmp", 60, 90));
    form->ComboBoxResolution->setCurrentText("1km");
    form->ButtonPreviewClick();
    const auto stale = [&] {
        return form->LabelDestHelp->text() == "Processed image (out of date)" &&
               form->LabelStatus->text().contains("result out of date");
    };
    EXPECT_EQ(form->LabelDestHelp->text(), "Processed image");
    EXPECT_FALSE(stale());
    const struct {
        const char* Change;
        std::function<void()> Make, Undo;
    } changes[] = {
        {"class", [&] { form->ComboBoxResolution->setCurrentText("2km"); },
         [&] { form->ComboBoxResolution->setCurrentText("1km"); }},
        {"phase", [&] { form->UpDownPhasing->SetPosition(9); },
         [&] { form->UpDownPhasing->SetPosition(3); }},
        {"Geometry", [&] { form->CheckBoxCorrectGeometry->setChecked(true); },
         [&] { form->CheckBoxCorrectGeometry->setChecked(false); }},
        {"nearest", [&] { form->ActionNearest->setChecked(true); },
         [&] { form->ActionNearest->setChecked(false); }},
    };
    form->UpDownPhasing->SetPosition(3);
    form->ButtonPreviewClick();
    for (const auto& c : changes) {
        c.Make();
        EXPECT_TRUE(stale()) << c.Change;
        c.Undo();
        EXPECT_FALSE(stale()) << c.Change;
    }
    form->ComboBoxResolution->setCurrentText("2km");
    form->ActionProcess->trigger();
    EXPECT_FALSE(stale());
    // Comparing shows the source where the result was, and the label says so.
    form->ActionCompare->setChecked(true);
    EXPECT_EQ(form->LabelDestHelp->text(), "Source");
    form->ActionCompare->setChecked(false);
    EXPECT_EQ(form->LabelDestHelp->text(), "Processed image");
}

// A file read all the same although its data is cut short or damaged says so in the
// status line, in the words every front end uses, until another file is loaded.
TEST_F(WindowFeedback, AFileReadDespiteDamageSaysSo) {
    const auto form = Open();
    const std::string cut = WriteBmp("cut.bmp", 60, 40);
    auto bytes = ReadFileBytes(cut);
    bytes.resize(bytes.size() - 60 * 3 * 10 - 5);
    WriteFileBytes(cut, bytes);
    form->OpenImageFile(cut);
    EXPECT_TRUE(form->LabelStatus->text().contains(
        "the file ends early: 11 of 40 rows were missing and are black"))
        << form->LabelStatus->text().toStdString();

    const std::string damaged = WriteJpeg("damaged.jpg", 160, 120);
    bytes = ReadFileBytes(damaged);
    // 48 one bits in a row near the end of the coded data: no Huffman code is that long.
    const std::size_t at = bytes.size() - 200;
    for (std::size_t i = at; i < at + 12; i += 2) bytes[i] = 0xFF, bytes[i + 1] = 0;
    WriteFileBytes(damaged, bytes);
    form->OpenImageFile(damaged);
    EXPECT_TRUE(form->LabelStatus->text().contains(
        "the file is damaged: Corrupt JPEG data: bad Huffman code"))
        << form->LabelStatus->text().toStdString();

    form->OpenImageFile(WriteBmp("whole.bmp", 60, 40));
    EXPECT_FALSE(form->LabelStatus->text().contains("the file"))
        << form->LabelStatus->text().toStdString();
}

// Neither the name nor the width classifies this swath: the pixels' answer is offered,
// and only Ctrl+D takes it.
TEST_F(WindowFeedback, AnUnclassifiedFileIsOfferedWhatThePixelsShow) {
    tools::TSwathOptions options;
    tools::SetResolution(options.Model, "500m");
    options.Rows = 240;
    options.Phase = 13;
    options.Supersample = 1;
    TExtBitmap image;
    tools::MakeSwath(options, image);
    const std::string path = Files.File("scanned.bmp");
    WriteResultImage(image, path, TImageKind::Bmp);
    const auto form = Open();
    form->ComboBoxResolution->setCurrentText("2km");
    form->OpenImageFile(path);
    EXPECT_EQ(form->ComboBoxResolution->currentText(), "2km");
    EXPECT_TRUE(form->LabelStatus->text().contains("the pixels show 500m phase 13 confidence 0."))
        << form->LabelStatus->text().toStdString();
    form->ActionDetect->trigger();
    EXPECT_EQ(form->ComboBoxResolution->currentText(), "500m");
    EXPECT_EQ(form->UpDownPhasing->Position(), 13);
}

// What is left of the result of the file before stays in view until the next run, and
// the view's label and the status line say whose result it is.
TEST_F(WindowFeedback, AResultOfTheFileBeforeNamesThatFile) {
    const auto form = Open();
    form->OpenImageFile(WriteBmp("fresh.bmp", 60, 90));
    EXPECT_EQ(form->LabelDestHelp->text(), "Processed image");
    form->ButtonPreviewClick();
    TExtBitmap earlier;
    earlier.Assign(Probe::Dest(*form));
    const struct {
        const char* Name;
        int Width, Height;
    } next[] = {{"second.bmp", 50, 80}, {"third.bmp", 70, 40}};
    for (const auto& n : next) {
        SCOPED_TRACE(n.Name);
        form->OpenImageFile(WriteBmp(n.Name, n.Width, n.Height, TPixelFormat::pf24bit, 2));
        EXPECT_EQ(form->LabelDestHelp->text(), "Processed image (out of date, from fresh.bmp)");
        EXPECT_TRUE(form->LabelStatus->WholeText().contains(
            "result out of date, from fresh.bmp: Preview or Process"))
            << form->LabelStatus->WholeText().toStdString();
        const TExtBitmap& shown = Probe::Dest(*form);
        ASSERT_EQ(shown.Width(), n.Width);
        EXPECT_EQ(shown.Pixel(9, 39), earlier.Pixel(9, 39));
    }
    form->ActionCompare->setChecked(true);
    EXPECT_EQ(form->LabelDestHelp->text(), "Source");
    form->ActionCompare->setChecked(false);
    form->ButtonPreviewClick();
    EXPECT_EQ(form->LabelDestHelp->text(), "Processed image");
    EXPECT_FALSE(form->LabelStatus->WholeText().contains("out of date"));

    // A name too long for the view is shortened in the label, and whole in its tooltip.
    const std::string longName = std::string(120, 'n') + ".bmp";
    form->OpenImageFile(WriteBmp(longName, 20, 20));
    form->ButtonPreviewClick();
    form->OpenImageFile(WriteBmp("short.bmp", 20, 20));
    EXPECT_EQ(form->LabelDestHelp->toolTip(),
              "Processed image (out of date, from " + QString::fromStdString(longName) + ")");
    EXPECT_TRUE(form->LabelDestHelp->text().contains("\u2026"));
    EXPECT_LE(form->LabelDestHelp->width(), form->ScrollBoxDest->width());
    form->ActionProcess->trigger();
    EXPECT_EQ(form->LabelDestHelp->text(), "Processed image");
    EXPECT_TRUE(form->LabelDestHelp->toolTip().isEmpty());
}

// A line too long for its room loses its lightest parts first, each cut after a whole
// word or left out; one character counts one here.
TEST(StatusLine, LosesTheLightestPartsFirstAndCutsAfterWholeWords) {
    const std::vector<TStatusPart> parts = {{"100 x 101", 2},
                                            {"x 3, y 4: source 7, result 8", 7},
                                            {"250m, phase 3", 0},
                                            {"100 %", 1},
                                            {"loaded as 250m (kept) phase 3 (kept)", 4}};
    const auto length = [](const QString& text) { return int(text.size()); };
    const struct {
        int Width;
        QString Shown;
    } cases[] = {
        {103,
         "100 x 101 \u00B7 x 3, y 4: source 7, result 8 \u00B7 250m, phase 3 \u00B7 100 % "
         "\u00B7 loaded as 250m (kept) phase 3 (kept)"},
        {102,
         "100 x 101 \u00B7 x 3, y 4: source 7, result 8 \u00B7 250m, phase\u2026 \u00B7 100 "
         "% \u00B7 loaded as 250m (kept) phase 3 (kept)"},
        {90,
         "100 x 101 \u00B7 x 3, y 4: source 7, result 8 \u00B7 100 % \u00B7 loaded as 250m "
         "(kept) phase 3 (kept)"},
        {60, "x 3, y 4: source 7, result 8 \u00B7 loaded as 250m (kept) phase\u2026"},
        {20, "x 3, y 4: source 7\u2026"},
        {1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FittedStatus(parts, c.Width, length), c.Shown) << c.Width;
}

// At the designed size a long line shows the pointer's values whole, and the rest in
// whole words as far as it goes, what is shown nowhere else first; the tooltip has all
// of it.
TEST_F(WindowFeedback, AStatusLineTooLongForTheWindowKeepsWholeWords) {
    const auto form = Open();
    ResizeClient(*form, TFormBowmend::DesignClientWidth, TFormBowmend::DesignClientHeight);
    form->OpenImageFile(WriteBmp("a-first-pass-over-the-sea-with-a-long-name.bmp", 60, 90));
    form->ButtonPreviewClick();
    form->OpenImageFile(WriteBmp("the-second-pass-over-land-with-a-long-name.bmp", 50, 80));
    const QPointF at(10.5, 10.5);
    QMouseEvent move(QEvent::MouseMove, at, form->ImageSource->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->ImageSource, &move);

    const TStatusLine& line = *form->LabelStatus;
    const QString whole = line.WholeText(), shown = line.text();
    ASSERT_NE(shown, whole) << "the line fits: make it longer";
    EXPECT_EQ(line.toolTip(), whole);
    EXPECT_LE(line.fontMetrics().horizontalAdvance(shown), line.contentsRect().width());
    const QString separator = " \u00B7 ";
    const QStringList wholeParts = whole.split(separator);
    qsizetype next = 0;
    for (const QString& part : shown.split(separator)) {
        SCOPED_TRACE(part.toStdString());
        const bool cut = part.endsWith("\u2026");
        const QString head = cut ? part.chopped(1) : part;
        while (next < wholeParts.size() && !wholeParts[next].startsWith(head)) ++next;
        ASSERT_LT(next, wholeParts.size()) << "not a part of " << whole.toStdString();
        const QString& from = wholeParts[next++];
        if (!cut) {
            EXPECT_EQ(part, from);
        } else {
            ASSERT_LT(head.size(), from.size());
            EXPECT_TRUE(QString(" ,;:").contains(from[head.size()])) << "cut inside a word";
        }
    }
    EXPECT_TRUE(shown.contains("x 10, y 10: source "));
    // What the controls and the result's label show as well goes first.
    EXPECT_TRUE(shown.contains("loaded as ")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("250m, phase 3")) << shown.toStdString();
}

}  // namespace
}  // namespace bowmend::test
