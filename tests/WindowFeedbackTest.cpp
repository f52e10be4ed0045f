// The window says what it shows and did: the file in the title, how the class and phase
// were chosen, a result that no longer matches the settings, the source while comparing.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "WindowFixture.h"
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

}  // namespace
}  // namespace bowmend::test
