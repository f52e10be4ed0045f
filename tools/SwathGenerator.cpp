// bowmend-swathgen: makes a deterministic MODIS-like swath by scanning a procedural
// ground scene with a bow-tie scanner, so samples and benchmarks need no real granule.

#include <cstdlib>
#include <iostream>
#include <string>

#include "Swath.h"
#include "SwathNetCDF.h"
#include "engine/job/FileRules.h"
#include "engine/job/ImageFiles.h"
#include "raster/image/ExtBitmap.h"

namespace {

using namespace bowmend;
using namespace bowmend::tools;

struct TOptions {
    TSwathOptions Swath;
    // Empty until the first argument that is neither an option nor an option's value; a second
    // such argument ends in Usage.
    std::string Output;
};

constexpr const char* UsageText =
    "Usage: bowmend-swathgen [--resolution 250m|500m|1km|2km] [--rows N]\n"
    "                        [--supersample N] [--phase N] [--seed N]\n"
    "                        [--scene ground|sea|overcast] [--noise SIGMA]\n"
    "                        [--striping GAIN] [--night SHARE]\n"
    "                        [--crop-left N] [--width N] [--flip] [--mirror]\n"
    "                        [--grey] [--ellipsoid] [--antimeridian]\n"
    "                        OUTPUT.bmp|OUTPUT.jpg|OUTPUT.nc\n"
    "Scans a procedural ground scene with a model of a MODIS-type scanner and writes the\n"
    "swath, bow-tie and all: the same options always give the same picture.\n"
    "  --ellipsoid     scan from a 705 km orbit over the WGS84 ellipsoid instead of over\n"
    "                  flat ground along the track\n"
    "  --antimeridian  the same, on a pass whose swath crosses longitude 180\n"
    "  OUTPUT.nc       a CF netCDF file of the pixels with every pixel's latitude and\n"
    "                  longitude (lat, lon), always scanned over the ellipsoid\n";

// The size test demands a character before the ending and keeps the subtraction from wrapping. The
// comparison is case-sensitive, so "a.NC" does not count as netCDF.
bool IsNetCDFName(const std::string& path) {
    return path.size() > 3 && path.compare(path.size() - 3, 3, ".nc") == 0;
}

// Exits with 2 for a bad command line, while main returns 1 for a failure in making or writing the
// swath. Being noreturn, it lets SceneKind end without a return value.
[[noreturn]] void Usage() {
    std::cerr << UsageText;
    std::exit(2);
}

TSceneKind SceneKind(const std::string& name) {
    if (name == "ground") return TSceneKind::Ground;
    if (name == "sea") return TSceneKind::Sea;
    if (name == "overcast") return TSceneKind::Overcast;
    Usage();
}

// Collects the options first and checks their ranges once at the end, so they may come in any
// order; a repeated option keeps its last value.
TOptions Parse(int argc, char** argv) {
    TOptions o;
    TSwathOptions& s = o.Swath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances the loop's own index, so the value is not read again as an option. A value may
        // start with a dash: "--phase -1" is taken here and refused by the range check below. The
        // empty string only gives the conditional its type.
        auto next = [&]() -> std::string { return ++i < argc ? argv[i] : (Usage(), ""); };
        auto number = [&] { return std::atof(next().c_str()); };
        if (a == "--help" || a == "-h") {
            std::cout << UsageText;
            std::exit(0);
        } else if (a == "--resolution") {
            // Replaces the whole scanner model. The other options live outside it, so --resolution
            // may come before or after them.
            if (!SetResolution(s.Model, next())) Usage();
        } else if (a == "--rows")
            s.Rows = std::atoi(next().c_str());
        else if (a == "--supersample")
            s.Supersample = std::atoi(next().c_str());
        else if (a == "--phase")
            s.Phase = std::atoi(next().c_str());
        else if (a == "--seed")
            s.Seed = static_cast<std::uint32_t>(std::atoll(next().c_str()));
        else if (a == "--scene")
            s.Scene = SceneKind(next());
        else if (a == "--noise")
            s.Noise = number();
        else if (a == "--striping")
            s.Striping = number();
        else if (a == "--night")
            s.Night = number();
        else if (a == "--crop-left")
            s.CropLeft = std::atoi(next().c_str());
        else if (a == "--width")
            s.Width = std::atoi(next().c_str());
        else if (a == "--flip")
            s.Flip = true;
        else if (a == "--mirror")
            s.Mirror = true;
        else if (a == "--grey")
            s.Grey = true;
        else if (a == "--ellipsoid")
            s.Ellipsoid = true;
        else if (a == "--antimeridian")
            s.Ellipsoid = s.Antimeridian = true;
        else if (!a.empty() && a[0] != '-' && o.Output.empty())
            o.Output = a;
        else
            Usage();
    }
    // Done after the loop because the output name can stand anywhere among the options. It must
    // precede MakeSwath: LocateSwath throws without the ellipsoid, and pixels and coordinates have
    // to come from the same geometry.
    if (IsNetCDFName(o.Output)) s.Ellipsoid = true;
    // Only limits that need no knowledge of the swath are tested here. Whether the crop fits the
    // model's columns is left to MakeSwath, whose exception main reports. A width of 0 is valid
    // and keeps everything up to the right edge.
    if (o.Output.empty() || s.Rows < 1 || s.Supersample < 1 || s.Phase < 0 || s.Noise < 0 ||
        s.Night < 0 || s.Night > 1 || s.CropLeft < 0 || s.Width < 0)
        Usage();
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    // Stands outside the try block, since Parse ends the process itself on bad options and on
    // --help.
    const TOptions o = Parse(argc, argv);
    TExtBitmap image;
    try {
        // The picture is complete in memory before an output is written, so a refused crop leaves
        // an existing file alone.
        MakeSwath(o.Swath, image);
        // LocateSwath gets the same options as MakeSwath, crop, flip and mirror included, so its
        // entries line up with the image's pixels. A name that is neither netCDF nor accepted by
        // IsBmpFile is written as JPEG, whatever its ending.
        if (IsNetCDFName(o.Output))
            WriteSwathNetCDF(o.Output, image, LocateSwath(o.Swath));
        else
            WriteResultImage(image, o.Output,
                             IsBmpFile(o.Output) ? TImageKind::Bmp : TImageKind::Jpeg);
    } catch (const std::exception& e) {
        std::cerr << "bowmend-swathgen: " << o.Output << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
