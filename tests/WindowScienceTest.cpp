// Science files in the window: shown through a display stretch of the bands picked,
// corrected and written whole, exactly as the command line writes them.

#include <gdal_priv.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "BMPBuilder.h"
#include "GDALFixtures.h"
#include "WindowFixture.h"
#include "controls/qvrImage.h"
#include "engine/job/CorrectionJob.h"
#include "engine/samples/SampleDisplay.h"
#include "raster/gdal/GDALFiles.h"
#include "settings/qvrCheckBox.h"
#include "settings/qvrUpDown.h"
#include "tools/Swath.h"

#ifndef BOWMEND_SOURCE_DIR
// Opens sample files in the window and checks what it shows, says and writes against the samples
// themselves and against RunCorrectionJob, the job behind the command line. A test builds a
// TSampleImage, Write stores it through GDAL, and OpenFile answers the open dialog with its path.
// The window then holds the source samples and a display picture made from them, and a preview or
// Process adds the same pair for the result. Byte comparisons hold only while the job gets the
// settings the form had when it processed. The scripted answers and the logs belong to the fixture
// and outlive a single action, so tests clear or replace them between steps.
#define BOWMEND_SOURCE_DIR "."
#endif
#ifndef BOWMEND_L1BGEN
#define BOWMEND_L1BGEN ""
#endif

namespace bowmend::test {
namespace {

namespace fs = std::filesystem;

// The largest 16-bit value, well above the ramp's highest of 30997, so that a stretch which
// counted it would be seen to move.
constexpr std::uint16_t Fill16 = 65535;

class WindowScience : public TWindowFixture {
protected:
    // The format comes from the argument and not from the name's extension, so a name such as
    // bytes.png needs TGdalFormat::PNG beside it.
    std::string Write(const std::string& name, const TSampleImage& image,
                      TGdalFormat format = TGdalFormat::GeoTIFF) {
        const std::string path = Files.File(name);
        WriteGdalImage(image, path, format);
        return path;
    }
    // Goes through the Open action and its dialog answer, not a drop, so the question is logged in
    // Asked too. A failed open still returns the form; the caller has to look at Errors.
    std::unique_ptr<TFormBowmend> OpenFile(const std::string& path) {
        auto form = Open();
        OpenAnswer = QString::fromStdString(path);
        form->ActionOpen->trigger();
        return form;
    }
    // What bowmend-cli writes for the file with the window's settings.
    std::vector<std::uint8_t> CliBytes(const std::string& input, const TFormBowmend& form,
                                       bool geometry, bool nearest) {
        // The counter gives each run a file of its own, so a second comparison in one test cannot
        // read the output of the first.
        const std::string output = Files.File("cli-" + std::to_string(++FCliRuns) + ".tif");
        const TJobResult job =
            RunCorrectionJob(input,
                             {.Resolution = ResolutionAt(form.ComboBoxResolution->currentIndex()),
                              .Phase = form.UpDownPhasing->Position(),
                              .Geometry = geometry,
                              .Nearest = nearest,
                              .Output = output},
                             {});
        EXPECT_TRUE(job.Written) << job.Error;
        return ReadFileBytes(output);
    }
    static void MovePointer(QWidget* view, QPoint pixel, double zoom) {
        // Aims at the middle of the zoomed pixel, so that rounding cannot land on a neighbour:
        // pixel 7, 4 at zoom 2 gives the point 15, 9. The zoom must be the one the form shows at.
        const QPointF at((pixel.x() + 0.5) * zoom, (pixel.y() + 0.5) * zoom);
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }

private:
    int FCliRuns = 0;
};

// 100 x 101 samples: the values 1000, 1003, ... 30997 in a scrambled order, and a last
// row of fill. Their 2 % point is 1600 and their 98 % point 30397; counted in, the fill
// would move the upper one.
TSampleImage Ramp16() {
    TSampleImage image;
    image.Allocate(100, 101, 1, TSampleType::UInt16);
    image.BandInfo[0].Special.Fill = Fill16;
    for (int y = 0; y < 101; ++y) {
        auto* row = image.RowAs<std::uint16_t>(0, y);
        // 7919 has no factor in common with 10000, so the product modulo 10000 takes each of 0 to
        // 9999 once over the 100 full rows. The largest product, 9999 x 7919, is about 79 million
        // and fits an int. Sample 1 becomes 1000 + 3 x 7919 = 24757.
        for (int x = 0; x < 100; ++x)
            row[x] = y == 100 ? Fill16 : std::uint16_t(1000 + 3 * ((y * 100 + x) * 7919 % 10000));
    }
    return image;
}

// The grey level each source value shows as.
std::map<double, int> LevelsOf(const TSampleImage& samples, const TExtBitmap& shown) {
    // Indexes the shown row by x alone, so the picture must be 8-bit grey and at least as large as
    // the samples. Where a value occurs more than once its last pixel wins. NaN must not come in
    // here, as it has no place in the order of a map.
    std::map<double, int> levels;
    for (int y = 0; y < samples.Height(); ++y)
        for (int x = 0; x < samples.Width(); ++x)
            levels[samples.Sample(0, x, y)] = shown.ScanLine(y)[x];
    return levels;
}

TEST_F(WindowScience, SixteenBitSamplesShowStretchedAndProcessWritesEveryValue) {
    const std::string input = Write("ramp.tif", Ramp16());
    const auto form = OpenFile(input);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
    ASSERT_EQ(Probe::SourceFileName(*form), input);
    const TSampleImage& samples = Probe::SourceSamples(*form);
    const TExtBitmap& shown = Probe::Source(*form);
    ASSERT_EQ(samples.Type(), TSampleType::UInt16);
    // One band shows as an 8-bit grey picture, whatever its samples take.
    ASSERT_EQ(shown.PixelFormat(), TPixelFormat::pf8bit);
    ASSERT_EQ(QSize(shown.Width(), shown.Height()), QSize(100, 101));
    // The ramp has 10000 valid samples in steps of 3: the 200th step gives 1000 + 3 x 200 = 1600
    // and the 9799th gives 1000 + 3 x 9799 = 30397.
    EXPECT_EQ(PercentileStretch(samples, 0), (TBandStretch{1600, 30397}));
    std::map<double, int> levels = LevelsOf(samples, shown);
    // Fill shows black although it is the largest value in the file; stretched like a sample it
    // would be white.
    EXPECT_EQ(levels[Fill16], 0);
    EXPECT_EQ(levels[1000], 0);
    EXPECT_EQ(levels[1600], 0);
    EXPECT_EQ(levels[16000], 128);  // (16000 - 1600) x 255 / (30397 - 1600) = 127.5 and a bit
    EXPECT_EQ(levels[30397], 255);
    EXPECT_EQ(levels[30997], 255);
    // Fill is the highest key but shows as 0, so it would break the rising order checked next.
    levels.erase(Fill16);
    // Levels may repeat, since 10000 values share 256 levels; what must not happen is that a
    // higher value shows darker.
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; }));

    form->ComboBoxResolution->setCurrentIndex(2);
    form->ButtonBowfixClick();
    const std::string output = Files.File("ramp.bowfix.tif");
    EXPECT_EQ(Messages, QStringList{"File saved to: " + QString::fromStdString(output)});
    EXPECT_EQ(ReadFileBytes(output), CliBytes(input, *form, false, false));
    TSampleImage written;
    ReadGdalImage(output, written);
    ExpectSamePixels(Probe::ResultSamples(*form), written);
    // The result shows through the source's stretch: a value shows as it does there.
    const TSampleImage& result = Probe::ResultSamples(*form);
    const TExtBitmap& resultShown = Probe::Dest(*form);
    const std::map<double, int> sourceLevels = LevelsOf(samples, shown);
    int compared = 0;
    // The correction blends samples and so makes values the source does not have. Those have no
    // level to compare with and are passed over.
    for (const auto& [value, level] : LevelsOf(result, resultShown))
        if (const auto found = sourceLevels.find(value); found != sourceLevels.end()) {
            EXPECT_EQ(level, found->second) << value;
            ++compared;
        }
    // Guards the loop above, which would also pass if hardly a value were found in both maps.
    EXPECT_GT(compared, 1000);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
}

TEST_F(WindowScience, TheStatusLineNamesTheSamplesUnderThePointer) {
    TSampleImage image = Ramp16();
    // The ramp ends at 30997 and stays valid under this limit. The 65533 set on the next line
    // exceeds it without being the fill value, so the status line has to tell the two apart.
    image.BandInfo[0].Special.ValidMax = 32767;
    image.RowAs<std::uint16_t>(0, 4)[7] = 65533;
    const auto form = OpenFile(Write("status.tif", image));
    // MovePointer below is given the same 2; with another zoom the event would point at another
    // pixel.
    form->SetZoom(2);
    const struct {
        QPoint Pixel;
        QString Source;
    } cases[] = {
        {{3, 0}, QString("source %1, result none").arg(image.Sample(0, 3, 0))},
        {{7, 4}, "source 65533 (invalid), result none"},
        {{5, 100}, "source 65535 (fill), result none"},
    };
    for (const auto& c : cases) {
        MovePointer(form->ImageSource, c.Pixel, 2);
        EXPECT_TRUE(form->LabelStatus->WholeText().startsWith(
            QString("100 x 101, 1 band of uint16 \u00B7 x %1, y %2: %3 \u00B7 ")
                .arg(c.Pixel.x())
                .arg(c.Pixel.y())
                .arg(c.Source)))
            << form->LabelStatus->WholeText().toStdString();
    }
    // Toggling the option must refresh the status line at once, without a further pointer move.
    form->ActionNearest->setChecked(true);
    EXPECT_TRUE(form->LabelStatus->WholeText().contains(", nearest samples \u00B7"))
        << form->LabelStatus->WholeText().toStdString();

    // Of more than four bands, the shown ones are named.
    TSampleImage six;
    six.Allocate(5, 4, 6, TSampleType::Int8);
    // Row gives the raw bytes, so a negative value is stored as its unsigned pattern: for the
    // sixth band -50 is stored as 206 and read back as int8 -50.
    for (int b = 0; b < 6; ++b) six.Row(b, 2)[1] = std::uint8_t(-10 * b);
    OpenAnswer = QString::fromStdString(Write("six.tif", six));
    form->ActionOpen->trigger();
    // Only blue changes, to the sixth band; red and green keep bands 1 and 2. The status line
    // therefore names b1, b2 and b6.
    form->MenuBlueBand->actions()[5]->trigger();
    // The zoom set for the first file still holds: the point is 3, 5, which at zoom 1 would lie
    // outside a picture of 5 x 4.
    MovePointer(form->ImageSource, {1, 2}, 2);
    EXPECT_TRUE(form->LabelStatus->WholeText().startsWith(
        "5 x 4, 6 bands of int8 \u00B7 x 1, y 2: source b1 0, b2 -10, b6 -50, result none"))
        << form->LabelStatus->WholeText().toStdString();
}

// Three bands whose values grow along x, along y, and nowhere (a constant).
TSampleImage ThreeBands() {
    // Each band changes in its own direction, so a shown channel can be traced to its band
    // whatever the stretch does to the levels. The ranges, 500 to 4400, 40000 to 40203 and 1234
    // alone, also differ enough to need a stretch per band.
    TSampleImage image;
    image.Allocate(40, 30, 3, TSampleType::UInt16);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            image.RowAs<std::uint16_t>(0, y)[x] = std::uint16_t(500 + 100 * x);
            image.RowAs<std::uint16_t>(1, y)[x] = std::uint16_t(40000 + 7 * y);
            image.RowAs<std::uint16_t>(2, y)[x] = 1234;
        }
    // Only the second band is named, so the menu has entries both with and without a description.
    image.BandInfo[1].Description = "near infrared";
    return image;
}

enum class TFollows { X, Y, Nothing };

// Whether the byte at offset of every pixel grows along x only, along y only, or is
// constant.
TFollows Follows(const TExtBitmap& picture, int offset) {
    // Compares corner pixels at fixed places, so the picture must be at least 40 x 30. In a 24-bit
    // picture offset 0 is blue, 1 green and 2 red; an 8-bit one takes offset 0 only. A channel
    // that grows both ways matches neither return and fails the check of the far corner.
    const int step = picture.PixelFormat() == TPixelFormat::pf8bit ? 1 : 3;
    const auto at = [&](int x, int y) { return picture.ScanLine(y)[x * step + offset]; };
    if (at(0, 0) < at(39, 0) && at(0, 0) == at(0, 29)) return TFollows::X;
    if (at(0, 0) < at(0, 29) && at(0, 0) == at(39, 0)) return TFollows::Y;
    EXPECT_EQ(at(0, 0), at(39, 29));
    return TFollows::Nothing;
}

// Gives the texts with their & shortcut marks, as the menu holds them. An empty list means that no
// band of this menu is in use.
QStringList Checked(const QMenu* menu) {
    QStringList checked;
    for (const QAction* entry : menu->actions())
        if (entry->isChecked()) checked.append(entry->text());
    return checked;
}

TEST_F(WindowScience, TheBandsMenuPicksTheBandsBothViewsShow) {
    const auto form = OpenFile(Write("three.tif", ThreeBands()));
    ASSERT_TRUE(form->MenuBands->isEnabled());
    ASSERT_EQ(form->MenuGreyBand->actions().size(), 3);
    EXPECT_EQ(form->MenuGreyBand->actions()[1]->text(), "Band &2: near infrared");
    // A reference to the form's own picture, read again after each menu choice below; a copy would
    // keep showing the first choice.
    const TExtBitmap& shown = Probe::Source(*form);
    // Bands 1, 2, 3 as red, green and blue, the first as the third byte of a pixel.
    ASSERT_EQ(shown.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Follows(shown, 2), TFollows::X);
    EXPECT_EQ(Follows(shown, 1), TFollows::Y);
    EXPECT_EQ(Follows(shown, 0), TFollows::Nothing);
    EXPECT_EQ(Checked(form->MenuRedBand), QStringList{"Band &1"});
    EXPECT_TRUE(Checked(form->MenuGreyBand).isEmpty());

    form->ComboBoxResolution->setCurrentIndex(4);
    // Makes a result before the bands change, so that the picks below have to redraw both views
    // and not the source alone.
    form->ButtonPreviewClick();
    form->MenuGreyBand->actions()[1]->trigger();
    ASSERT_EQ(shown.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(Follows(shown, 0), TFollows::Y);
    EXPECT_EQ(Follows(Probe::Dest(*form), 0), TFollows::Y);
    EXPECT_EQ(Checked(form->MenuGreyBand), QStringList{"Band &2: near infrared"});
    EXPECT_TRUE(Checked(form->MenuRedBand).isEmpty());

    // A colour band picked from grey starts from bands 1, 2, 3.
    form->MenuBlueBand->actions()[1]->trigger();
    form->MenuGreenBand->actions()[0]->trigger();
    ASSERT_EQ(shown.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Follows(shown, 2), TFollows::X);
    EXPECT_EQ(Follows(shown, 1), TFollows::X);
    EXPECT_EQ(Follows(shown, 0), TFollows::Y);
    EXPECT_EQ(Follows(Probe::Dest(*form), 0), TFollows::Y);
    EXPECT_EQ(Checked(form->MenuGreenBand), QStringList{"Band &1"});
    EXPECT_EQ(Checked(form->MenuBlueBand), QStringList{"Band &2: near infrared"});
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();

    // One band has no colours to mix; a picture has no bands to pick.
    TSampleImage one;
    one.Allocate(8, 6, 1, TSampleType::Int16);
    OpenAnswer = QString::fromStdString(Write("one.tif", one));
    form->ActionOpen->trigger();
    EXPECT_TRUE(form->MenuGreyBand->isEnabled());
    EXPECT_FALSE(form->MenuRedBand->isEnabled());
    EXPECT_EQ(Checked(form->MenuGreyBand), QStringList{"Band &1"});
    form->DropFileTargetDrop({QString::fromStdString(WriteBmp("pass.bmp", 8, 6))});
    EXPECT_FALSE(form->MenuBands->isEnabled());
    EXPECT_TRUE(form->MenuGreyBand->actions().isEmpty());
}

// 8-bit grey or colour samples without special values show as they are; with a fill
// value, or with another band count, they are stretched.
TEST_F(WindowScience, EightBitGreyAndColourShowAsTheyAre) {
    // Two bands are neither grey nor colour, so they are stretched even without a fill value.
    const struct {
        int Bands;
        bool Fill;
        bool AsTheyAre;
    } cases[] = {{1, false, true}, {3, false, true}, {1, true, false}, {2, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Bands) + (c.Fill ? " bands with fill" : " bands"));
        TSampleImage image;
        image.Allocate(30, 20, c.Bands, TSampleType::UInt8);
        for (int b = 0; b < c.Bands; ++b) {
            // No sample takes the value 0, as the lowest is 100. It is the declared fill alone,
            // not a filled pixel, that brings on the stretch.
            if (c.Fill) image.BandInfo[std::size_t(b)].Special.Fill = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 30; ++x)
                    image.Row(b, y)[x] = std::uint8_t(100 + x + y + 20 * b);
        }
        const auto form = OpenFile(Write("bytes.png", image, TGdalFormat::PNG));
        const TExtBitmap& shown = Probe::Source(*form);
        const int step = shown.PixelFormat() == TPixelFormat::pf8bit ? 1 : 3;
        bool same = true;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                same &= shown.ScanLine(y)[x * step + step - 1] == 100 + x + y;
        EXPECT_EQ(same, c.AsTheyAre);
        form->ButtonBowfixClick();
        EXPECT_TRUE(fs::exists(Files.File("bytes.bowfix.png")));
        // The cases share one file name; left in place, this output would satisfy the next case's
        // check even if nothing were written.
        fs::remove(Files.File("bytes.bowfix.png"));
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
}

// 2000 floats 0, 0.5, ... 999.5 scrambled, with rows of NaN and an infinity; the 2 %
// point is 20 and the 98 % point 979.5.
TEST_F(WindowScience, FloatSamplesWithNaNShow) {
    TSampleImage image;
    image.Allocate(50, 44, 1, TSampleType::Float32);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 7919 and 2000 share no factor, so the 40 rows of 50 hold each of the 2000 values once. The
    // sample at x 1, y 0 is 0.5 x (7919 modulo 2000) = 959.5. The four rows from 40 on are NaN.
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 50; ++x)
            image.RowAs<float>(0, y)[x] = y >= 40 ? nan : 0.5f * float((y * 50 + x) * 7919 % 2000);
    // Overwrites one NaN. An infinity has to show as the brightest level without pulling the upper
    // end of the stretch away from 979.5.
    image.RowAs<float>(0, 43)[0] = std::numeric_limits<float>::infinity();
    const std::string input = Write("radiance.tif", image);
    const auto form = OpenFile(input);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
    std::map<double, int> levels;
    const TExtBitmap& shown = Probe::Source(*form);
    // NaN compares false with everything and so cannot be a map key; its level is kept apart. The
    // -1 stays, and fails the check, if no NaN is met.
    int nanLevel = -1;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 50; ++x) {
            const float v = image.RowAs<float>(0, y)[x];
            (std::isnan(v) ? nanLevel : levels[v]) = shown.ScanLine(y)[x];
        }
    EXPECT_EQ(nanLevel, 0);
    EXPECT_EQ(PercentileStretch(Probe::SourceSamples(*form), 0), (TBandStretch{20, 979.5}));
    EXPECT_EQ(levels[20], 0);
    // Levels are rounded, not cut off: (22 - 20) x 255 / 959.5 is 0.53 and gives 1, while (977 -
    // 20) x 255 / 959.5 is 254.3 and gives 254.
    EXPECT_EQ(levels[22], 1);
    EXPECT_EQ(levels[977], 254);
    EXPECT_EQ(levels[979.5], 255);
    EXPECT_EQ(levels[std::numeric_limits<float>::infinity()], 255);

    form->SetZoom(1);
    MovePointer(form->ImageSource, {3, 41}, 1);
    EXPECT_TRUE(form->LabelStatus->text().contains("x 3, y 41: source NaN, result none"))
        << form->LabelStatus->text().toStdString();
    MovePointer(form->ImageSource, {1, 0}, 1);
    EXPECT_TRUE(form->LabelStatus->text().contains(
        QString("source %1, result none").arg(image.Sample(0, 1, 0))))
        << form->LabelStatus->text().toStdString();
    form->ComboBoxResolution->setCurrentIndex(3);
    form->CheckBoxCorrectGeometry->setChecked(true);
    form->ButtonBowfixClick();
    // The file has to match a run with geometry on, so a check box that did not reach the written
    // result would show here.
    EXPECT_EQ(ReadFileBytes(Files.File("radiance.bowfix.tif")),
              CliBytes(input, *form, true, false));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
}

// Four values in blocks, so that a blend of two neighbours makes a value none of them is;
// 100 rows, so that the picture path repairs the bottom rows no band reaches.
TEST_F(WindowScience, NearestSamplesGiveAResultOfNoNewValue) {
    // A set iterates in rising order, so position k picks the same class on every run, and the
    // same sets serve below as the list of allowed values.
    const std::set<double> classes16{3, 100, 2000, 40000};
    const std::set<double> classes8{3, 60, 130, 250};
    TSampleImage mask;
    mask.Allocate(300, 100, 1, TSampleType::UInt16);
    TExtBitmap grey;
    grey.SetPixelFormat(TPixelFormat::pf8bit);
    grey.SetSize(300, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) {
            // Blocks 7 wide and 3 high that step through the four classes along both axes: pixel
            // 14, 6 gives (2 + 2) % 4 = 0, the first class.
            const int k = (x / 7 + y / 3) % 4;
            mask.RowAs<std::uint16_t>(0, y)[x] = std::uint16_t(*std::next(classes16.begin(), k));
            grey.ScanLine(y)[x] = std::uint8_t(*std::next(classes8.begin(), k));
        }
    const std::string tiff = Write("mask.tif", mask);
    const std::string bmp = Files.File("mask.bmp");
    grey.SaveToFile(bmp);
    // Counts the distinct result values that are not among the classes. A result from a BMP has no
    // samples, so the red channel of the picture is read instead, which for grey equals the other
    // two.
    const auto newValues = [](const TFormBowmend& form, const std::set<double>& classes) {
        std::set<double> found;
        const TSampleImage& samples = Probe::ResultSamples(form);
        const TExtBitmap& picture = Probe::Dest(form);
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                found.insert(samples.Empty() ? GetRValue(picture.Pixel(x, y))
                                             : samples.Sample(0, x, y));
        std::erase_if(found, [&](double v) { return classes.contains(v); });
        return found.size();
    };
    for (const bool science : {true, false}) {
        SCOPED_TRACE(science ? "16-bit" : "BMP");
        const auto form = OpenFile(science ? tiff : bmp);
        form->ComboBoxResolution->setCurrentIndex(3);
        form->UpDownPhasing->SetPosition(0);
        form->CheckBoxCorrectGeometry->setChecked(true);
        const std::set<double>& classes = science ? classes16 : classes8;
        form->ButtonBowfixClick();
        // Ordinary processing must make blended values; without this the zero expected after
        // switching to nearest would prove nothing.
        EXPECT_GT(newValues(*form, classes), 0u);
        form->ActionNearest->trigger();
        ASSERT_TRUE(form->ActionNearest->isChecked());
        // Processes the same file again and writes to the same output name, so the file read below
        // is the one made with nearest samples.
        form->ButtonBowfixClick();
        EXPECT_EQ(newValues(*form, classes), 0u);
        if (science) {
            const std::string output = Files.File("mask.bowfix.tif");
            EXPECT_EQ(ReadFileBytes(output), CliBytes(tiff, *form, true, true));
            TSampleImage written;
            ReadGdalImage(output, written);
            // The written file records how it was made, so that it can be told from a blended one
            // later.
            EXPECT_EQ(*FindMetadataItem(written.Metadata, "BOWMEND_NEAREST"), "on");
        }
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
    // Categorical data is the reason to use it, and the tooltip says so.
    const auto form = Open();
    EXPECT_FALSE(form->ActionNearest->isChecked());  // not kept between windows
    EXPECT_TRUE(form->ActionNearest->toolTip().contains("categorical"));
}

// Save As offers GeoTIFF and PNG for samples and writes them whole; a picture's formats
// are refused for them.
TEST_F(WindowScience, SaveAsWritesTheSamplesAsGeoTiffOrPng) {
    const std::string input = Write("ramp.tif", Ramp16());
    const auto form = OpenFile(input);
    form->ComboBoxResolution->setCurrentIndex(2);
    form->ButtonBowfixClick();
    const std::string processed = Files.File("ramp.bowfix.tif");
    // Opening and processing have logged entries of their own, which would be mistaken for those
    // of Save As.
    Messages.clear();
    Asked.clear();
    // Positions in the filter list offered for samples, where GeoTIFF comes first and PNG second.
    constexpr int Tiff = 0, Png = 1;
    const struct {
        std::string Name;
        int Format;
        std::string Written;  // empty: refused
    } cases[] = {
        {"copy.tif", Png, "copy.tif"},  // the name decides
        {"copy", Png, "copy.png"},
        {"other.TIFF", Tiff, "other.TIFF"},
        {"wrong.jpg", Tiff, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptied for each case, so that the refusal of wrong.jpg counts as exactly one error.
        Errors.clear();
        SaveAnswer = {QString::fromStdString(Files.File(c.Name)), c.Format};
        form->ActionSaveAs->trigger();
        // The dialog proposes the path Process wrote in every round, also after the result has
        // been saved under another name.
        EXPECT_EQ(Asked.takeLast(), "save samples as " + QString::fromStdString(processed));
        if (c.Written.empty()) {
            ASSERT_EQ(Errors.size(), 1);
            EXPECT_TRUE(Errors[0].contains("written as GeoTIFF (.tif) or PNG (.png)"))
                << Errors[0].toStdString();
            EXPECT_FALSE(fs::exists(Files.File(c.Name)));
            continue;
        }
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
        const std::string path = Files.File(c.Written);
        EXPECT_EQ(Messages.takeLast(), "File saved to: " + QString::fromStdString(path));
        if (c.Written.ends_with(".png")) {
            TSampleImage written;
            // Process wrote a GeoTIFF, so there is no PNG to compare bytes with; the file is read
            // back and its samples compared. The GeoTIFF cases can match byte for byte.
            ReadGdalImage(path, written);
            ExpectSamePixels(Probe::ResultSamples(*form), written);
        } else {
            EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(processed));
        }
    }
}

// Reading fails, or the user cancels the choice of a dataset: the window stays as it was.
TEST_F(WindowScience, AScienceFileThatCannotBeOpenedChangesNothing) {
    // The good name carries 2km and the failing ones 1km. A window that took the class from a name
    // before the read had succeeded would give itself away in the combo box.
    const std::string good = Write("good.2km.tif", ThreeBands());
    const std::string junk = Files.File("junk.1km.tif");
    WriteFileBytes(junk, Pattern(300));
    const std::string complex = Files.File("complex.1km.tif");
    WriteGdalTiff(complex, GDT_CFloat32, 1, 20, 10);
    const std::string folder = Files.File("folder.1km.tif");
    fs::create_directories(folder);
    const std::string wide = Files.File("wide.1km.tif");
    // 70000 x 70000 samples of two bytes come to 9.8 billion bytes, far over the 2 GiB named in
    // the expected error.
    WriteGdalTiff(wide, GDT_UInt16, 1, 70000, 70000);
    const struct {
        std::string Path;
        const char* Reason;
    } cases[] = {
        {junk, "not recognized as a supported file format"},
        {complex, "CFloat32"},
        {folder, "is a folder"},
        {wide, "2 GiB"},
        {"NETCDF:\"" + Files.File("missing.nc") + "\":EV_1KM_RefSB", "No such file"},
    };
    const auto form = Open();
    OpenAnswer = QString::fromStdString(good);
    form->ActionOpen->trigger();
    form->ComboBoxResolution->setCurrentIndex(3);
    form->UpDownPhasing->SetPosition(9);
    // A choice that differs from the three-band start, so that a reset of the bands would show as
    // a 24-bit picture.
    form->MenuGreyBand->actions()[1]->trigger();
    // The address is kept, not the values: the same samples must still be in place, and reading
    // the file again into a new buffer would not do.
    const std::uint8_t* plane = Probe::SourceSamples(*form).Plane(0);
    // Copies the bytes of the last of the 30 rows. A kept pointer would follow any redraw and
    // compare the row with itself.
    const auto shownRow = [&] {
        const TExtBitmap& shown = Probe::Source(*form);
        return std::vector<std::uint8_t>(shown.ScanLine(29), shown.ScanLine(29) + shown.Stride());
    };
    const auto row = shownRow();
    const auto unchanged = [&] {
        EXPECT_EQ(Probe::SourceFileName(*form), good);
        EXPECT_EQ(Probe::SourceSamples(*form).Plane(0), plane);
        EXPECT_EQ(Probe::Source(*form).PixelFormat(), TPixelFormat::pf8bit);
        EXPECT_EQ(shownRow(), row);
        EXPECT_EQ(form->ComboBoxResolution->currentText(), "2km");
        EXPECT_EQ(form->UpDownPhasing->Position(), 9);
        EXPECT_EQ(form->MenuGreyBand->actions().size(), 3);
        EXPECT_EQ(form->MenuRecent->actions().size(), 1);
        // A failed read must also take back a wait cursor, or the whole application would go on
        // looking busy.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        Errors.clear();
        OpenAnswer = QString::fromStdString(c.Path);
        form->ActionOpen->trigger();
        ASSERT_EQ(Errors.size(), 1);
        // The message starts with the path as it was given, which for a dataset is the full NETCDF
        // name and not just its file.
        EXPECT_TRUE(Errors[0].startsWith(QString::fromStdString(c.Path) + ": "))
            << Errors[0].toStdString();
        EXPECT_TRUE(Errors[0].contains(c.Reason)) << Errors[0].toStdString();
        unchanged();
    }
}

// A netCDF file of two variables, as GDAL's own test data makes them.
void WriteTwoVariables(const std::string& path) {
    // Builds the bands in memory first and copies them out, because the copy turns each band into
    // a variable, Band1 and Band2. A failed ASSERT in here leaves this function only, and the
    // calling test goes on.
    GDALAllRegister();
    GDALDatasetUniquePtr memory(
        GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 12, 8, 2, GDT_Int16, nullptr));
    for (int v = 1; v <= 2; ++v) {
        std::vector<std::int16_t> samples(12 * 8, std::int16_t(100 * v));
        // Marks x 5, y 0 with -7 in the first variable and -14 in the second, so that one sample
        // tells which was opened and that its sign survived.
        samples[5] = std::int16_t(-7 * v);
        ASSERT_EQ(memory->GetRasterBand(v)->RasterIO(GF_Write, 0, 0, 12, 8, samples.data(), 12, 8,
                                                     GDT_Int16, 0, 0, nullptr),
                  CE_None);
    }
    char format[] = "FORMAT=NC4";
    // GDAL finds the end of the option list by the null pointer.
    char* options[] = {format, nullptr};
    // The file is complete on disk only once this dataset is closed, which happens when the
    // pointer goes out of scope at the end of the function.
    GDALDatasetUniquePtr file(GetGDALDriverManager()->GetDriverByName("netCDF")->CreateCopy(
        path.c_str(), memory.get(), FALSE, options, nullptr, nullptr));
    ASSERT_TRUE(file) << CPLGetLastErrorMsg();
}

TEST_F(WindowScience, AFileOfSeveralDatasetsOpensTheOneTheUserPicks) {
    const std::string file = Files.File("two.nc");
    WriteTwoVariables(file);
    const QString first = QString("NETCDF:\"%1\":Band1").arg(QString::fromStdString(file));
    const QString second = QString("NETCDF:\"%1\":Band2").arg(QString::fromStdString(file));
    const auto form = Open();
    // A class other than the 250m expected after loading, so that keeping the old selection would
    // be noticed.
    form->ComboBoxResolution->setCurrentIndex(1);
    OpenAnswer = QString::fromStdString(file);
    form->ActionOpen->trigger();  // cancelled
    EXPECT_TRUE(Probe::SourceFileName(*form).empty());
    // The open dialog still gives the same file; only the choice of the dataset is answered now.
    // Both rounds ask the same two questions, which makes the four entries checked below.
    DatasetAnswer = second;
    form->ActionOpen->trigger();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
    // What each holds (field, size, sample type) first, GDAL's name after it.
    const QString asked = "dataset of " + QString::fromStdString(file) + ": [8x12] Band1 " +
                          "(16-bit integer)  —  " + first + ", [8x12] Band2 (16-bit integer)  —  " +
                          second;
    EXPECT_EQ(Asked, (QStringList{"open in ", asked, "open in ", asked}));
    EXPECT_EQ(Probe::SourceFileName(*form), second.toStdString());
    // The mark of the second variable, -7 x 2, where the first would give -7.
    EXPECT_EQ(Probe::SourceSamples(*form).Sample(0, 5, 0), -14);
    // Neither the width nor the pixels of the field say a class: the command line's
    // default, not the one selected before.
    EXPECT_EQ(form->ComboBoxResolution->currentText(), "250m");
    // The dataset is what the recent list keeps, and the next dialog opens by its file.
    ASSERT_EQ(form->MenuRecent->actions().size(), 1);
    EXPECT_EQ(form->MenuRecent->actions()[0]->text(), "&1 " + second);
    form->ButtonBowfixClick();
    // The output lies beside the file and takes the variable's name into its own, so that two
    // fields of one file do not overwrite each other's result.
    EXPECT_EQ(Messages, QStringList{"File saved to: " +
                                    QString::fromStdString(Files.File("two.Band2.bowfix.tif"))});
    // Cancels the dialog; what counts is the folder it starts in, which has to be worked out from
    // the file inside the dataset name.
    OpenAnswer.clear();
    form->ActionOpen->trigger();
    EXPECT_EQ(Asked.last(), "open in " + QString::fromStdString(Files.Path()));
}

// A MODIS Level 1B field names its class and begins a scan on its first row; Process
// then writes what bowmend-cli writes for the field, special values and all.
TEST_F(WindowScience, ALevel1BFieldSetsItsClassAndPhase) {
    if (!*BOWMEND_L1BGEN) GTEST_SKIP() << "bowmend-l1bgen was not built";
    const std::string granule = Files.File("MOD02QKM.A2026349.0450.061.hdf");
    const std::string command =
        std::string(BOWMEND_L1BGEN) + " --scans 3 --frames 40 --seed 5 " + granule;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string field =
        "HDF4_EOS:EOS_SWATH:\"" + granule + "\":MODIS_SWATH_Type_L1B:EV_500_RefSB";
    const auto form = Open();
    // A phase the field does not give, so that the 0 expected after loading cannot be left over
    // from before.
    form->UpDownPhasing->SetPosition(7);
    OpenAnswer = QString::fromStdString(granule);
    DatasetAnswer = QString::fromStdString(field);
    form->ActionOpen->trigger();
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
    EXPECT_TRUE(Asked.last().contains(DatasetAnswer)) << Asked.last().toStdString();
    EXPECT_EQ(Probe::SourceFileName(*form), field);
    EXPECT_EQ(form->ComboBoxResolution->currentText(), "500m");
    EXPECT_EQ(form->UpDownPhasing->Position(), 0);
    EXPECT_TRUE(form->LabelStatus->text().contains("loaded as 500m (field) phase 0 (field)"))
        << form->LabelStatus->text().toStdString();
    // The field's own band numbers name its bands.
    ASSERT_EQ(form->MenuGreyBand->actions().size(), 5);
    EXPECT_EQ(form->MenuGreyBand->actions()[0]->text(), "Band &1: band 3");
    form->ButtonBowfixClick();
    const std::string output = Files.File("MOD02QKM.A2026349.0450.061.EV_500_RefSB.bowfix.tif");
    EXPECT_EQ(Messages, QStringList{"File saved to: " + QString::fromStdString(output)});
    const std::string cli = Files.File("cli.tif");
    // Only the output is set, so the job chooses class and phase for itself. Equal bytes then mean
    // that the window chose the same and treated the special values alike.
    TJobOptions options;
    options.Output = cli;
    ASSERT_TRUE(RunCorrectionJob(field, options, {}).Written);
    EXPECT_EQ(ReadFileBytes(output), ReadFileBytes(cli));
}

// A grey 500 m swath of a width no class has: only its pixels tell its class and phase.
TSampleImage UnclassifiedSwath() {
    tools::TSwathOptions options;
    tools::SetResolution(options.Model, "500m");
    options.Rows = 240;
    options.Phase = 13;
    options.Supersample = 1;
    // Set over the width that goes with the 500m model, since a known width would settle the class
    // before the pixels were looked at.
    options.Width = 1000;
    options.Grey = true;
    TExtBitmap picture;
    tools::MakeSwath(options, picture);
    TSampleImage samples;
    samples.Allocate(picture.Width(), picture.Height(), 1, TSampleType::UInt8);
    for (int y = 0; y < picture.Height(); ++y)
        std::copy_n(picture.ScanLine(y), picture.Width(), samples.Row(0, y));
    return samples;
}

// Every file but a BMP or JPEG picture opens with the class and phase the command line
// chooses for it, from the width or the pixels, whatever was selected before; the
// status line says where each came from, in the command line's words.
TEST_F(WindowScience, AScienceFileOpensAsTheCommandLineClassesIt) {
    const struct {
        std::string Path;
        const char* Class;
        TSettingSource ClassFrom;
    } cases[] = {
        // The real Terra granule: 1354 columns, a 1 km swath's width.
        {std::string(BOWMEND_SOURCE_DIR) + "/tests/data/terra_20110821_1115.png", "1km",
         TSettingSource::Width},
        {Write("unclassified.tif", UnclassifiedSwath()), "500m", TSettingSource::Pixels},
    };
    // One window serves both cases, so the second also shows that nothing from the first file's
    // choice stays behind.
    const auto form = Open();
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        // Neither case expects 2km, so a class left as it was fails. The reset is needed in each
        // round because loading changes both controls.
        form->ComboBoxResolution->setCurrentText("2km");
        form->UpDownPhasing->SetPosition(7);
        OpenAnswer = QString::fromStdString(c.Path);
        form->ActionOpen->trigger();
        ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
        // Everything but the output is left at its default, so the job reports in Chosen what it
        // picked itself, and the window is measured against that.
        TJobOptions options;
        options.Output = Files.File("cli-choice-" + std::to_string(++run) + ".tif");
        const TJobResult cli = RunCorrectionJob(c.Path, options, {});
        ASSERT_TRUE(cli.Written) << cli.Error;
        // Checks the premise of the case: the right class found by another route would leave the
        // intended one untested.
        EXPECT_EQ(cli.Chosen.ClassFrom, c.ClassFrom);
        EXPECT_EQ(form->ComboBoxResolution->currentText(), c.Class);
        EXPECT_EQ(form->ComboBoxResolution->currentIndex(),
                  IndexOf(cli.Chosen.Settings.Resolution));
        EXPECT_EQ(form->UpDownPhasing->Position(), cli.Chosen.Settings.Phase);
        EXPECT_TRUE(form->LabelStatus->WholeText().contains(
            QString::fromStdString("loaded as " + ChoiceText(cli.Chosen))))
            << form->LabelStatus->WholeText().toStdString() << "\n"
            << ChoiceText(cli.Chosen);
        // The choice is made; nothing is offered on top of it.
        EXPECT_FALSE(form->LabelStatus->WholeText().contains("Ctrl+D"));
    }
}

// Variables of the names given, 8 x 12 samples of 16 bits each, in that order.
void WriteVariables(const std::string& path, const std::vector<std::string>& names) {
    GDALAllRegister();
    // The multidimensional interface lets each variable have a name of its own, which the
    // coordinate test depends on; the band copy used above gives Band1, Band2 and so on.
    GDALDatasetUniquePtr file(
        GetGDALDriverManager()->GetDriverByName("netCDF")->CreateMultiDimensional(
            path.c_str(), nullptr, nullptr));
    ASSERT_TRUE(file) << CPLGetLastErrorMsg();
    const auto root = file->GetRootGroup();
    // Rows before columns: y is the slow dimension, and the flat sample buffer below is laid out
    // to match.
    const std::vector<std::shared_ptr<GDALDimension>> dimensions = {
        root->CreateDimension("y", "", "", 8), root->CreateDimension("x", "", "", 12)};
    const std::vector<std::int16_t> samples(8 * 12, 42);
    for (const std::string& name : names) {
        const auto variable =
            root->CreateMDArray(name, dimensions, GDALExtendedDataType::Create(GDT_Int16));
        ASSERT_TRUE(variable) << name;
        const GUInt64 start[] = {0, 0};
        const size_t count[] = {8, 12};
        // The two null pointers ask for the default step and stride, so the 96 samples are taken
        // one after another.
        ASSERT_TRUE(variable->Write(start, count, nullptr, nullptr,
                                    GDALExtendedDataType::Create(GDT_Int16), samples.data()));
    }
}

// A swath file lists its coordinates beside its fields; the dialog offers the first
// field that is not one.
TEST_F(WindowScience, TheDatasetDialogOffersTheFirstFieldThatIsNoCoordinate) {
    const std::string file = Files.File("swath.nc");
    // Two coordinates stand before sst, one short and in lower case, the other written out with a
    // capital. Both have to be recognised for the offer to move on to the third entry, and quality
    // shows that it stops at the first match.
    WriteVariables(file, {"lat", "Longitude", "sst", "quality"});
    const auto form = Open();
    OpenAnswer = QString::fromStdString(file);
    // The offer is recorded when the question is put, so the cancelled dialog is enough for this
    // test.
    form->ActionOpen->trigger();  // cancelled
    const std::vector<TGdalDataset> datasets = DescribedDatasetsIn(file);
    ASSERT_EQ(datasets.size(), 4u);
    // The offer is used as an index into the list below, so both bounds are asserted first; a
    // negative value would wrap to a huge one in the cast.
    ASSERT_GE(DatasetOffered, 0);
    ASSERT_LT(DatasetOffered, 4);
    EXPECT_TRUE(datasets[std::size_t(DatasetOffered)].Name.ends_with(":sst"))
        << datasets[std::size_t(DatasetOffered)].Name;
}

}  // namespace
}  // namespace bowmend::test
