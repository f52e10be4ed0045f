// The window's model on a face that draws nothing: what each command does to the form's
// state, what it says and with what kind, and what it asks. Runs without a display, on
// Windows too.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "FakeWindowFace.h"
#include "TestFiles.h"
#include "engine/Jobs.h"
#include "platform/InputFile.h"
#include "platform/Registry.h"
#include "settings/RegistryVariables.h"
#include "window/WindowModel.h"
#ifdef BOWMEND_SWATH
#include "tools/Swath.h"
#endif

namespace bowmend::test {
namespace {

namespace fs = std::filesystem;

constexpr int Class250m = 0, Class500m = 1, Class1km = 2, Class2km = 3;

class WindowModel : public ::testing::Test {
protected:
    // A program name of the test's own, so that its settings are its own on the system
    // registry too.
    WindowModel() : FProgram("bowmend-model-" + std::to_string(std::random_device{}())) {
        SetRegistryStoreFolder(HKeyCurrentUser, FConfig.Path());
        SetRegistryProgramPath("somewhere/" + FProgram);
        InitRegistryVariables();
    }
    ~WindowModel() override {
        TRegistry registry;
        if (registry.OpenKey(KeyPath(), false))
            for (const char* name : {"Phasing", "CorrectGeometry", "RecentFile1", "RecentFile2"})
                registry.DeleteValue(name);
        SetRegistryProgramPath("");
        SetRegistryStoreFolder(HKeyCurrentUser, "");
    }

    // A file of the test's folder as the model names it: absolute and in the system's
    // own separators.
    std::string File(const std::string& name) const { return Normal(Files.File(name)); }
    std::string Folder() const { return Normal(Files.Path()); }
    static std::string Normal(const std::string& path) {
        const std::u8string normal = NativePath(path).lexically_normal().u8string();
        return std::string(normal.begin(), normal.end());
    }

    std::string KeyPath() const { return "\\Software\\" + RegistryCompanyKey + "\\" + FProgram; }

    std::unique_ptr<TWindowModel> Model() {
        auto model = std::make_unique<TWindowModel>(Face);
        model->SetCaption("Caption");
        model->LoadSettings();
        return model;
    }

    // Pictures with a pattern that differs from pixel to pixel.
    std::string Write(const std::string& name, int width, int height) {
        TExtBitmap image;
        image.SetSize(width, height);
        for (int y = 0; y < image.Height(); ++y) {
            std::uint8_t* row = image.ScanLine(y);
            for (std::size_t i = 0; i < image.Stride(); ++i)
                row[i] = static_cast<std::uint8_t>((i * 7 + std::size_t(y) * 13) % 251);
        }
        const std::string path = File(name);
        fs::create_directories(NativePath(path).parent_path());
        WriteResultImage(image, path, ImageFormatOfName(path)->Kind, 90);
        return path;
    }

    // What was said since the last look, each as its kind's initial and its text.
    std::vector<std::string> Said() {
        std::vector<std::string> said;
        for (const auto& [kind, text] : Face.Said)
            said.push_back(std::string(kind == TMessageKind::Information ? "I: "
                                       : kind == TMessageKind::Warning   ? "W: "
                                                                         : "E: ") +
                           text);
        Face.Said.clear();
        return said;
    }

    TFakeWindowFace Face;
    TTempDir Files;

private:
    TTempDir FConfig;
    std::string FProgram;
};

// The window's rule for pictures: the name's tag or a known swath width sets the class;
// what they say nothing of stays as the user left it. BMP is written back as BMP, every
// other picture as JPEG.
TEST_F(WindowModel, IntakeTakesTheClassFromTheNameOrTheWidthAndKeepsTheRest) {
    const struct {
        std::string Name;
        int Width, Height;
        int Class;
        std::string Choice;
        bool Bmp;
    } cases[] = {
        {"pass.1km.jpg.bmp", 60, 40, Class1km, "loaded as 1km (name) phase 5 (kept)", true},
        {"wide.bmp", 5416, 12, Class250m, "loaded as 250m (width) phase 5 (kept)", true},
        {"plain.jpg", 60, 40, Class2km, "loaded as 2km (kept) phase 5 (kept)", false},
        {"scan.500m.jpeg", 60, 40, Class500m, "loaded as 500m (name) phase 5 (kept)", false},
    };
    const auto model = Model();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        model->SetClassIndex(Class2km);
        model->SetPhase(5);
        const std::string path = Write(c.Name, c.Width, c.Height);
        model->Open(path);
        EXPECT_TRUE(Said().empty());
        EXPECT_EQ(model->FileName(), path);
        EXPECT_EQ(model->State().SaveAsBitmap, c.Bmp);
        EXPECT_EQ(Face.Controls.ClassIndex, c.Class);
        EXPECT_EQ(Face.Controls.Phase, 5);
        EXPECT_EQ(Face.Status.Choice, c.Choice);
        EXPECT_EQ(Face.Status.Size, std::to_string(c.Width) + " x " + std::to_string(c.Height));
        EXPECT_EQ(Face.Captions.Title, c.Name + " - Caption");
        EXPECT_EQ(model->Result().Width(), c.Width);
        EXPECT_EQ(model->RecentFiles().front(), path);
        EXPECT_EQ(Face.Busy, 0);
    }
}

// Detect sets the class and phase the pixels show and says how sure it is; pixels that
// show none leave the choice as it was. A picture that neither its name nor its width
// classes is offered what its pixels show, without its choice changing.
TEST_F(WindowModel, DetectSetsWhatThePixelsShowAndAnUnclassedPictureIsOfferedIt) {
    const auto model = Model();
    TExtBitmap flat;
    flat.SetBrushColor(0x808080);
    flat.SetSize(600, 200);
    const std::string flatPath = File("flat.bmp");
    WriteResultImage(flat, flatPath, TImageKind::Bmp);
    model->SetClassIndex(Class2km);
    model->SetPhase(4);
    model->Open(flatPath);
    EXPECT_EQ(Face.Status.Offer, "");
    model->Detect();
    EXPECT_EQ(Face.Controls.ClassIndex, Class2km);
    EXPECT_EQ(Face.Controls.Phase, 4);
    EXPECT_EQ(Face.Status.Offer.rfind("no scan pattern found (confidence 0.", 0), 0u)
        << Face.Status.Offer;
#ifdef BOWMEND_SWATH
    tools::TSwathOptions options;
    tools::SetResolution(options.Model, "500m");
    options.Rows = 240;
    options.Phase = 13;
    options.Supersample = 1;
    TExtBitmap swath;
    tools::MakeSwath(options, swath);
    const std::string swathPath = File("scanned.bmp");
    WriteResultImage(swath, swathPath, TImageKind::Bmp);
    model->Open(swathPath);
    EXPECT_EQ(Face.Controls.ClassIndex, Class2km);
    EXPECT_EQ(Face.Status.Offer.rfind("the pixels show 500m phase 13 confidence 0.", 0), 0u)
        << Face.Status.Offer;
    EXPECT_TRUE(Face.Status.Offer.ends_with("; Ctrl+D applies it")) << Face.Status.Offer;
    model->Detect();
    EXPECT_EQ(Face.Controls.ClassIndex, Class500m);
    EXPECT_EQ(Face.Controls.Phase, 13);
    EXPECT_EQ(Face.Status.Offer.rfind("detected 500m phase 13 (confidence 0.", 0), 0u)
        << Face.Status.Offer;
#endif
    EXPECT_TRUE(Said().empty());
}

// A result made with other settings, or of another file, is marked until the next run.
TEST_F(WindowModel, TheResultIsMarkedStaleUntilTheNextRun) {
    const auto model = Model();
    model->Open(Write("pass.bmp", 60, 90));
    model->SetClassIndex(Class1km);
    model->SetPhase(3);
    EXPECT_FALSE(Face.Captions.ResultStale);  // no result yet
    model->Preview();
    EXPECT_TRUE(Face.Controls.CanSaveAs);
    const auto stale = [&] {
        const bool marked = Face.Captions.ResultStale;
        EXPECT_EQ(marked, model->ResultIsStale());
        EXPECT_EQ(Face.Status.Stale, marked ? "result out of date: Preview or Process" : "");
        return marked;
    };
    EXPECT_FALSE(stale());
    const struct {
        const char* Change;
        std::function<void()> Make, Undo;
    } changes[] = {
        {"class", [&] { model->SetClassIndex(Class2km); }, [&] { model->SetClassIndex(Class1km); }},
        {"phase", [&] { model->SetPhase(9); }, [&] { model->SetPhase(3); }},
        {"Geometry", [&] { model->SetGeometry(true); }, [&] { model->SetGeometry(false); }},
        {"nearest", [&] { model->SetNearest(true); }, [&] { model->SetNearest(false); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.Change);
        c.Make();
        EXPECT_TRUE(stale());
        c.Undo();
        EXPECT_FALSE(stale());
    }
    // Another file: the result stays in view, as the other file's, and Save As goes.
    model->Open(Write("next.bmp", 50, 80));
    EXPECT_TRUE(Face.Captions.ResultStale);
    EXPECT_EQ(Face.Captions.EarlierResultName, "pass.bmp");
    EXPECT_EQ(Face.Status.Stale, "result out of date, from pass.bmp: Preview or Process");
    EXPECT_FALSE(Face.Controls.CanSaveAs);
    model->Preview();
    EXPECT_FALSE(stale());
    EXPECT_EQ(Face.Captions.EarlierResultName, "");
    EXPECT_TRUE(Said().empty());
}

// A file that cannot be opened is said, named as the command line names it, and changes
// nothing; a drop that fails says nothing either.
TEST_F(WindowModel, FailuresAreSaidAndChangeNothing) {
    const std::string good = Write("good.jpg", 24, 16);
    const std::string damaged = File("damaged.bmp");
    WriteFileBytes(damaged, std::vector<std::uint8_t>{'B', 'M', 1, 2, 3});
    fs::create_directories(NativePath(File("folder.bmp")));
    const struct {
        std::string Name;
        std::function<void(TWindowModel&)> Command;
        std::string Said;  // the start of the error; empty: nothing said
    } cases[] = {
        {"missing", [&](TWindowModel& m) { m.Open(File("absent.bmp")); },
         "E: " + File("absent.bmp") + ": no such file"},
        {"damaged", [&](TWindowModel& m) { m.Open(damaged); }, "E: " + damaged + ": "},
        {"folder", [&](TWindowModel& m) { m.Open(File("folder.bmp")); },
         "E: " + File("folder.bmp") + ": "},
        {"dropped damaged", [&](TWindowModel& m) { m.Drop({damaged}); }, ""},
        {"dropped two",
         [&](TWindowModel& m) {
             m.Drop({good, good});
         },
         ""},
        {"dropped missing", [&](TWindowModel& m) { m.Drop({File("absent.bmp")}); }, ""},
        {"dialog cancelled", [&](TWindowModel& m) { m.OpenDialog(); }, ""},
    };
    const auto model = Model();
    model->SetClassIndex(Class2km);
    model->Open(good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Command(*model);
        const std::vector<std::string> said = Said();
        if (c.Said.empty()) {
            EXPECT_TRUE(said.empty()) << said.front();
        } else {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0].rfind(c.Said, 0), 0u) << said[0];
        }
        EXPECT_EQ(model->FileName(), good);
        EXPECT_FALSE(model->State().SaveAsBitmap);
        EXPECT_EQ(model->Source().Width(), 24);
        EXPECT_EQ(model->Result().Width(), 24);
        EXPECT_EQ(Face.Controls.ClassIndex, Class2km);
        EXPECT_EQ(model->RecentFiles(), std::vector<std::string>{good});
        EXPECT_EQ(Face.Busy, 0);
    }
    // The dialog starts in the folder of the file shown.
    EXPECT_EQ(Face.Asked.back(), "open in " + Folder());
    EXPECT_EQ(Face.OpenFilters.front().Name, "Images");
    EXPECT_EQ(Face.OpenFilters.back().Patterns, std::vector<std::string>{"*"});
}

// Process writes beside the file and says where; a folder that cannot be written
// offers Save As; Save As writes where and as what the user says. Each message comes
// with its kind.
TEST_F(WindowModel, EachCommandSaysItsOutcomeWithItsKind) {
    const auto model = Model();
    const std::string pass = Write("pass.bmp", 30, 50);
    const std::string gone = Write("gone/pass.bmp", 30, 50);
    const std::string other = Write("other.bmp", 30, 50);
    const struct {
        const char* Step;
        std::function<void()> Command;
        std::vector<std::string> Said;
        std::vector<std::string> Asked;
        std::string Written;  // a file the step made; empty: none
    } steps[] = {
        {"nothing loaded", [&] { model->Process(); }, {}, {}, ""},
        {"nothing to save", [&] { model->SaveAs(); }, {}, {}, ""},
        {"process",
         [&] { model->Open(pass), model->Process(); },
         {"I: File saved to: " + File("pass.bowfix.bmp")},
         {},
         "pass.bowfix.bmp"},
        {"save as a picked format",
         [&] {
             Face.SaveAnswer = {File("copy"), 1};
             model->SaveAs();
         },
         {"I: File saved to: " + File("copy.jpg")},
         {"save as " + File("pass.bowfix.bmp"), "quality 88"},
         "copy.jpg"},
        {"save as, quality cancelled",
         [&] {
             Face.SaveAnswer = {File("unasked.jpg"), 0};
             Face.QualityAnswer.reset();
             model->SaveAs();
         },
         {},
         {"save as " + File("pass.bowfix.bmp"), "quality 88"},
         ""},
        {"save as over the input",
         [&] {
             Face.SaveAnswer = {pass, 0};
             model->SaveAs();
         },
         {"E: "},
         {"save as " + File("pass.bowfix.bmp")},
         ""},
        {"a folder that cannot be written",
         [&] {
             model->Open(gone);
             fs::remove_all(NativePath(File("gone")));
             Face.SaveAnswer = {};
             model->Process();
         },
         {"W: Cannot write " + File("gone/pass.bowfix.bmp") +
          ": its folder cannot be written. Choose where to save the result."},
         {"save as " + File("gone/pass.bowfix.bmp")},
         ""},
        {"a folder at the output's name",
         [&] {
             model->Open(other);
             fs::create_directory(NativePath(File("other.bowfix.bmp")));
             model->Process();
         },
         {"E: "},
         {},
         ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Step);
        Face.Asked.clear();
        s.Command();
        const std::vector<std::string> said = Said();
        ASSERT_EQ(said.size(), s.Said.size());
        for (std::size_t i = 0; i < said.size(); ++i)
            EXPECT_EQ(said[i].rfind(s.Said[i], 0), 0u) << said[i];
        EXPECT_EQ(Face.Asked, s.Asked);
        if (!s.Written.empty()) EXPECT_TRUE(fs::is_regular_file(NativePath(File(s.Written))));
        EXPECT_FALSE(fs::exists(NativePath(File("unasked.jpg"))));
        EXPECT_EQ(Face.Busy, 0);
    }
}

#ifdef BOWMEND_SWATHGEN
// The window writes its result from memory, without the latitudes and longitudes: each
// result of a geolocated swath says so once, naming the kind written and what keeps
// them. A science file without geolocation (the window's own result) and a picture say
// only where the result went.
TEST_F(WindowModel, AResultOfAGeolocatedSwathSaysItsGeolocationIsNotInIt) {
    const std::string swath = File("swath.nc");
    const std::string make = std::string(BOWMEND_SWATHGEN) +
                             " --supersample 1 --rows 40 --width 64 --grey \"" + swath + "\"";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const auto lost = [](const char* kind) {
        return std::string("; its latitudes and longitudes are not in this ") + kind +
               " result (bowmend-cli -of netCDF keeps them)";
    };
    const auto model = Model();
    const auto process = [&](const std::string& input) {
        model->Open(input);
        model->SetClassIndex(Class1km);
        model->Process();
    };
    const auto saveAs = [&](const std::string& name) {
        Face.SaveAnswer = {File(name), 0};
        model->SaveAs();
    };
    const struct {
        const char* Step;
        std::function<void()> Command;
        std::string Said;
    } steps[] = {
        {"process", [&] { process("NETCDF:\"" + swath + "\":grey"); },
         "W: File saved to: " + File("swath.grey.bowfix.tif") + lost("GeoTIFF")},
        {"save as netCDF", [&] { saveAs("copy.nc"); },
         "W: File saved to: " + File("copy.nc") + lost("netCDF")},
        {"save as GeoTIFF", [&] { saveAs("copy.tif"); },
         "W: File saved to: " + File("copy.tif") + lost("GeoTIFF")},
        {"samples without geolocation", [&] { process(File("copy.tif")); },
         "I: File saved to: " + File("copy.bowfix.tif")},
        {"a picture", [&] { process(Write("pass.bmp", 30, 50)); },
         "I: File saved to: " + File("pass.bowfix.bmp")},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Step);
        s.Command();
        EXPECT_EQ(Said(), std::vector<std::string>{s.Said});
    }
}
#endif

// Save As goes with the result: offered once there is one of the file shown, with the
// formats of pictures, opening on the format of the name it suggests.
TEST_F(WindowModel, SaveAsIsOfferedWithAResultInThePicturesFormats) {
    const auto model = Model();
    EXPECT_FALSE(Face.Controls.CanSaveAs);
    model->Drop({Write("pass.jpg", 30, 40)});
    EXPECT_FALSE(Face.Controls.CanSaveAs);
    model->Preview();
    EXPECT_TRUE(Face.Controls.CanSaveAs);
    model->SaveAs();
    EXPECT_EQ(Face.SaveQuestion.Suggested, File("pass.bowfix.jpg"));
    ASSERT_EQ(Face.SaveQuestion.Filters.size(), 2u);
    EXPECT_EQ(Face.SaveQuestion.Filters[0].Name, "BMP image");
    EXPECT_EQ(Face.SaveQuestion.Filters[1].Patterns, (std::vector<std::string>{"*.jpg", "*.jpeg"}));
    EXPECT_EQ(Face.SaveQuestion.Current, 1);
    EXPECT_FALSE(Face.SaveQuestion.Samples);
    model->Drop({Write("next.bmp", 30, 40)});
    EXPECT_FALSE(Face.Controls.CanSaveAs);
}

// The phase, the Geometry box and the recent files are kept between runs, under the
// names the window has always used; a stored phase counts by its low 16 bits and is
// kept in the range.
TEST_F(WindowModel, SettingsSurviveBetweenRuns) {
    const std::string a = Write("a.bmp", 20, 20);
    const std::string b = Write("b.bmp", 20, 20);
    {
        const auto model = Model();
        EXPECT_EQ(Face.Controls.Phase, DefaultPhase);
        EXPECT_FALSE(Face.Controls.Geometry);
        EXPECT_TRUE(model->RecentFiles().empty());
        model->SetPhase(17);
        model->SetGeometry(true);
        model->Open(a);
        model->Drop({b});
    }
    {
        const auto model = Model();
        EXPECT_EQ(Face.Controls.Phase, 17);
        EXPECT_TRUE(Face.Controls.Geometry);
        EXPECT_EQ(model->RecentFiles(), (std::vector<std::string>{b, a}));
    }
    const struct {
        std::int32_t Stored;
        int Phase;
    } phases[] = {{12, 12}, {0x10000 + 12, 12}, {45, MaxPhase}, {-1, MinPhase}};
    for (const auto& p : phases) {
        SCOPED_TRACE(p.Stored);
        {
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKey(KeyPath(), true));
            registry.WriteInteger("Phasing", p.Stored);
        }
        const auto model = Model();
        EXPECT_EQ(Face.Controls.Phase, p.Phase);
    }
}

// A run holds the caller's thread, as the window's always did: the face hears of its
// progress and is busy for as long as it lasts.
TEST_F(WindowModel, ARunReportsItsProgressAndIsBusyWhileItLasts) {
    const auto model = Model();
    model->Open(Write("long.bmp", 400, 600));
    model->SetClassIndex(Class1km);
    Face.Progress.clear();
    Face.MostBusy = 0;
    const int shown = Face.ImagesShown;
    model->Preview();
    ASSERT_FALSE(Face.Progress.empty());
    for (const auto& [position, maximum] : Face.Progress) {
        EXPECT_GE(position, 0);
        EXPECT_LE(position, maximum);
    }
    EXPECT_GE(Face.MostBusy, 1);
    EXPECT_EQ(Face.Busy, 0);
    EXPECT_GT(Face.ImagesShown, shown);
    EXPECT_TRUE(model->HasResult());
}

}  // namespace
}  // namespace bowmend::test
