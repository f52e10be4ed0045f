// Save As: the current result, under the name and in the format the user picks, with
// the writers Process uses; Process still writes next to the input.

#include <QAction>
#include <QComboBox>
#include <filesystem>

#include "WindowFixture.h"
#include "app/WindowDialogs.h"
#include "raster/jpeg/JPEG_IO.h"

namespace bowmend::test {
namespace {

namespace fs = std::filesystem;

// Drives the window's Save As action with scripted dialog answers and checks the files it writes
// against those Process wrote and against the result in memory. Processed writes an input, drops
// it on the window and processes it, which gives Save As something to write. SaveAs sets the
// answer before it triggers the action, since the action takes the answer while it runs. The tests
// then read Messages, Errors and Asked, which gather entries as a test goes on, so they are
// cleared where an exact count matters.
class WindowSaveAs : public TWindowFixture {
protected:
    // The input loaded and processed, its own output written beside it.
    std::unique_ptr<TFormBowmend> Processed(const std::string& input) {
        auto form = Open();
        const std::string path = fs::path(input).extension() == ".bmp"
                                     ? WriteBmp(input, 64, 90, TPixelFormat::pf8bit)
                                     : WriteJpeg(input, 64, 90);
        form->DropFileTargetDrop({QString::fromStdString(path)});
        form->ComboBoxResolution->setCurrentIndex(2);
        form->ButtonBowfixClick();
        // Processing reports the file it saved in the same list; once cleared, what a test finds
        // there comes from Save As.
        Messages.clear();
        return form;
    }
    void SaveAs(TFormBowmend& form, const std::string& name, int format) {
        // An empty name is passed on empty and stands for a cancelled dialog; joined to the test
        // folder it would look like an answer.
        SaveAnswer = {QString::fromStdString(name.empty() ? name : Files.File(name)), format};
        form.ActionSaveAs->trigger();
    }
    std::vector<std::uint8_t> Bytes(const std::string& name) const {
        return ReadFileBytes(Files.File(name));
    }
};

// Positions in the filter list offered for a picture, so they must follow the order of
// WritableFormats(false).
constexpr int Bmp = 0;
constexpr int Jpeg = 1;

TEST_F(WindowSaveAs, TheFormatsOfferedAreTheWritableOnesOfTheResult) {
    EXPECT_EQ(SaveFilters(false), (QStringList{"BMP image (*.bmp)", "JPEG image (*.jpg *.jpeg)"}));
    ASSERT_EQ(WritableFormats(false).size(), 2u);
    EXPECT_EQ(WritableFormats(false)[Jpeg]->Kind, TImageKind::Jpeg);
    EXPECT_EQ(SaveFilters(true), (QStringList{"GeoTIFF image (*.tif *.tiff)", "PNG image (*.png)",
                                              "netCDF file (*.nc *.nc4)"}));
    EXPECT_EQ(WritableFormats(true).back()->Kind, TImageKind::NetCDF);
}

// At the quality Process uses, Save As writes the very bytes Process wrote.
TEST_F(WindowSaveAs, WritesWhatProcessWritesInTheFormatPicked) {
    const struct {
        std::string Input, ProcessOutput, SavedAs;
        int Format;
    } cases[] = {
        {"pass.bmp", "pass.bowfix.bmp", "copy.bmp", Bmp},
        {"scan.1km.jpg", "scan.1km.bowfix.jpg", "copy.jpg", Jpeg},
        {"scan.1km.jpg", "scan.1km.bowfix.jpg", "copy.JPEG", Bmp},  // the name decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SavedAs);
        Asked.clear();
        const auto form = Processed(c.Input);
        ASSERT_TRUE(fs::exists(Files.File(c.ProcessOutput)));
        SaveAs(*form, c.SavedAs, c.Format);
        EXPECT_EQ(Bytes(c.SavedAs), Bytes(c.ProcessOutput));
        EXPECT_EQ(Messages,
                  QStringList{"File saved to: " + QString::fromStdString(Files.File(c.SavedAs))});
        EXPECT_EQ(Asked.front(), "save as " + QString::fromStdString(Files.File(c.ProcessOutput)));
        // A JPEG asks twice, for the name and then for the quality, and a BMP asks once. The third
        // case picks the BMP filter but is named .JPEG, so it counts 2.
        EXPECT_EQ(Asked.size(), c.Format == Jpeg || c.SavedAs.ends_with("JPEG") ? 2 : 1);
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
}

TEST_F(WindowSaveAs, AnotherFormatOrQualityIsWrittenAsAsked) {
    const auto form = Processed("pass.bmp");
    const TExtBitmap& result = Probe::Dest(*form);

    SaveAs(*form, "as-jpeg", Jpeg);  // no extension: the format's is added
    TExtBitmap jpeg;
    ASSERT_TRUE(ReadJpegIntoBitmap(&jpeg, Files.File("as-jpeg.jpg"), true, 0));
    EXPECT_EQ(QSize(jpeg.Width(), jpeg.Height()), QSize(result.Width(), result.Height()));
    QualityAnswer = 30;
    SaveAs(*form, "rough.jpg", Jpeg);
    EXPECT_LT(Bytes("rough.jpg").size(), Bytes("as-jpeg.jpg").size());

    const auto processJpeg = Processed("scan.1km.jpg");
    SaveAs(*processJpeg, "as-bmp.bmp", Bmp);
    TExtBitmap bmp;
    bmp.LoadFromFile(Files.File("as-bmp.bmp"));
    EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf24bit);
    // Compared with the result in memory and not with the JPEG file Process wrote, because JPEG
    // coding changes pixel values. Every 7th row and 5th column is enough to find swapped channels
    // or shifted rows.
    for (int y = 0; y < bmp.Height(); y += 7)
        for (int x = 0; x < bmp.Width(); x += 5)
            ASSERT_EQ(bmp.Pixel(x, y), Probe::Dest(*processJpeg).Pixel(x, y)) << x << "," << y;
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
}

TEST_F(WindowSaveAs, NothingIsWrittenWithoutAResultOrAnAnswerAndFailuresAreReported) {
    const auto form = Open();
    EXPECT_FALSE(form->ActionSaveAs->isEnabled());
    const std::string input = WriteBmp("pass.bmp", 30, 40);
    form->DropFileTargetDrop({QString::fromStdString(input)});
    EXPECT_FALSE(form->ActionSaveAs->isEnabled());  // the result still belongs to no file
    // A preview alone gives a result to save; Process need not have run.
    form->ButtonPreviewClick();
    EXPECT_TRUE(form->ActionSaveAs->isEnabled());

    SaveAs(*form, "", Bmp);  // cancelled
    // Without a quality answer the second question counts as cancelled, and the JPEG named in the
    // first must not appear.
    QualityAnswer.reset();
    SaveAs(*form, "unasked.jpg", Jpeg);
    EXPECT_FALSE(fs::exists(Files.File("unasked.jpg")));
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_TRUE(Errors.isEmpty());

    const auto before = ReadFileBytes(input);
    SaveAs(*form, "pass.bmp", Bmp);
    // The folder does not exist, so the write itself fails; this is the second of the two errors
    // counted below.
    SaveAs(*form, "no/such/folder/x.bmp", Bmp);
    ASSERT_EQ(Errors.size(), 2);
    EXPECT_TRUE(Errors[0].contains("is the input file itself")) << Errors[0].toStdString();
    EXPECT_EQ(ReadFileBytes(input), before);
    EXPECT_TRUE(Messages.isEmpty());

    // A new file makes the result stale again.
    form->DropFileTargetDrop({QString::fromStdString(WriteBmp("next.bmp", 30, 40))});
    EXPECT_FALSE(form->ActionSaveAs->isEnabled());
}

}  // namespace
}  // namespace bowmend::test
