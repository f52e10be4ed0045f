// The phase a run takes where neither the options nor the file name it: the one the
// pixels show for the class in use, else 3, and the file's line says which. Pictures
// and science samples are streamed: both kinds must take it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "TestFiles.h"
#include "engine/Jobs.h"
#include "tools/Swath.h"

namespace bowmend {
namespace {

using tools::TSceneKind;

constexpr int SwathPhase = 7;

void MakeSwath(TSceneKind scene, TExtBitmap& image) {
    tools::TSwathOptions options;
    tools::SetResolution(options.Model, "1km");
    options.Rows = 200;
    options.Supersample = 1;
    options.Phase = SwathPhase;
    options.Grey = true;
    options.Scene = scene;
    options.Noise = scene == TSceneKind::Sea ? 2 : 0;
    tools::MakeSwath(options, image);
}

// One band of 8 bits without special values shows as the picture does.
TSampleImage SamplesOf(const TExtBitmap& picture) {
    TSampleImage samples;
    samples.Allocate(picture.Width(), picture.Height(), 1, TSampleType::UInt8);
    for (int y = 0; y < picture.Height(); ++y)
        std::memcpy(samples.Row(0, y), picture.ScanLine(y), picture.Width());
    return samples;
}

void WriteInput(const std::string& path, TSceneKind scene) {
    TExtBitmap picture;
    MakeSwath(scene, picture);
    if (path.ends_with(".tif"))
        WriteResultImage(SamplesOf(picture), path, TImageKind::GeoTIFF);
    else
        WriteResultImage(picture, path,
                         path.ends_with(".bmp") ? TImageKind::Bmp : TImageKind::Jpeg);
}

struct TCase {
    const char* Name;
    const char* File;  // its extension says how it is read
    TSceneKind Scene;
    const char* Class;
    std::optional<int> Phase;  // given
    int Taken;
    const char* Line;
};

const TCase Cases[] = {
    {"a BMP file, streamed",
     "swath.bmp",
     TSceneKind::Ground,
     "1km",
     {},
     SwathPhase,
     "1km (given) phase 7 (pixels)"},
    {"a JPEG file, streamed",
     "swath.jpg",
     TSceneKind::Ground,
     "1km",
     {},
     SwathPhase,
     "1km (given) phase 7 (pixels)"},
    {"science samples, streamed",
     "swath.tif",
     TSceneKind::Ground,
     "1km",
     {},
     SwathPhase,
     "1km (given) phase 7 (pixels)"},
    {"the class from the width, the phase from the pixels",
     "swath.bmp",
     TSceneKind::Ground,
     "auto",
     {},
     SwathPhase,
     "1km (width) phase 7 (pixels)"},
    {"a phase given is taken as it is, 3 too", "swath.bmp", TSceneKind::Ground, "1km", 3, 3,
     "1km (given) phase 3 (given)"},
    {"a featureless sea shows none: 3, and the line says why",
     "sea.bmp",
     TSceneKind::Sea,
     "1km",
     {},
     DefaultPhase,
     "1km (given) phase 3 (default: the pixels show none)"},
    {"a class without scans has no phase to ask",
     "swath.bmp",
     TSceneKind::Ground,
     "4km",
     {},
     DefaultPhase,
     "4km (given) phase 3 (default)"},
};

TEST(DefaultPhase, TheFilesOwnUnlessGiven) {
    test::TTempDir dir;
    for (const TCase& c : Cases) {
        if (std::string(c.File).ends_with(".tif") && !GdalAvailable()) continue;
        const std::string input = dir.File(c.File);
        if (!std::filesystem::exists(input)) WriteInput(input, c.Scene);
        TJobOptions options;
        ParseClassText(c.Class, options);
        options.Phase = c.Phase;
        options.Output = dir.File(std::string("default.") + c.File);
        const TJobResult job = RunCorrectionJob(input, options, BatchHooks());
        ASSERT_TRUE(job.Written) << c.Name << ": " << job.Error;
        EXPECT_EQ(job.Chosen.Settings.Phase, c.Taken) << c.Name;
        EXPECT_EQ(ChoiceText(job.Chosen), c.Line) << c.Name;
        EXPECT_EQ(job.Warning, "") << c.Name;
        // The phase taken is the one the result was made with.
        options.Phase = c.Taken;
        options.Output = dir.File(std::string("given.") + c.File);
        ASSERT_TRUE(RunCorrectionJob(input, options, BatchHooks()).Written) << c.Name;
        EXPECT_EQ(test::ReadFileBytes(dir.File(std::string("default.") + c.File)),
                  test::ReadFileBytes(options.Output))
            << c.Name;
    }
}

}  // namespace
}  // namespace bowmend
