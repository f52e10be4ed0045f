#include "CliOptions.h"

#include <charconv>

#include "engine/Jobs.h"

namespace bowmend {

std::string UsageText() {
    const std::string phases = std::to_string(MinPhase) + " to " + std::to_string(MaxPhase) +
                               " (default " + std::to_string(DefaultPhase) + ")";
    return "Usage: bowmend-cli [--class 250m|500m|1km|2km|4km|auto|detect] [--phase N|detect]\n"
           "                   [--geometry] [--preview] [--nearest] [-o OUT] [-j JOBS] [-q]\n"
           "                   FILE...\n"
           "       bowmend-cli --detect [-j JOBS] FILE...\n"
           "Removes the bow-tie effect from swath images and writes each result next to its\n"
           "input: BMP as NAME.bowfix.bmp, JPEG as NAME.bowfix.jpg, and science rasters\n"
           "(GeoTIFF, PNG, HDF4, HDF5, netCDF, or a GDAL subdataset name) as\n"
           "NAME.bowfix.tif, or NAME.bowfix.png for PNG, with their samples and metadata.\n"
           "\n"
           "  --class C    resolution class; auto (the default) guesses it from the file name\n"
           "               and the image width, starting from 250m; detect finds it and\n"
           "               the phase in the pixels, and falls back to auto when it cannot\n"
           "  --phase N    rows the scans are shifted up, " +
           phases +
           ";\n"
           "               detect finds the phase of the class in the pixels, and falls\n"
           "               back to the default when it cannot\n"
           "  --detect     write nothing; print the class, phase and confidence the pixels\n"
           "               show, one line per file: FILE: 1km phase 7 confidence 0.93, or\n"
           "               FILE: none confidence 0.12\n"
           "  --geometry   also stretch rows so equal ground distances take equal pixels\n"
           "  --preview    correct only the middle scans, as the window's Preview does\n"
           "  --nearest    copy each sample from the nearer source sample, never blend\n"
           "               (for classification layers and other categorical data)\n"
           "  -o OUT       output file (one input only); its extension chooses the format:\n"
           "               .bmp or .jpg for pictures, .tif or .png for science rasters\n"
           "  -j JOBS      files processed at once (default 1)\n"
           "  -q           no progress and no messages but errors\n"
           "  --help       this text\n"
           "  --version    the program's version\n"
           "\n"
           "Exit status: 0 when every file was written, 1 when any failed, 2 for usage errors.\n";
}

namespace {

int ParseNumber(const std::string& text, int low, int high, const std::string& what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw TUsageError{what + " must be a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not \"" + text + "\""};
    return value;
}

// The shared parser's words, as a usage error of the command line.
template <class Parse>
void Parsed(const Parse& parse) {
    try {
        parse();
    } catch (const Exception& e) {
        throw TUsageError{e.what()};
    }
}

}  // namespace

TCliOptions ParseCommandLine(const std::vector<std::string>& arguments) {
    TCliOptions options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw TUsageError{a + " needs a value"};
            return arguments[++i];
        };
        if (onlyFiles || a.empty() || a[0] != '-' || a == "-")
            options.Files.push_back(a);
        else if (a == "--")
            onlyFiles = true;
        else if (a == "--class")
            Parsed([&] { ParseClassText(value(), options.Job); });
        else if (a == "--phase")
            Parsed([&] { ParsePhaseText(value(), options.Job); });
        else if (a == "--detect")
            options.Detect = true;
        else if (a == "--geometry")
            options.Job.Geometry = true;
        else if (a == "--preview")
            options.Job.Preview = true;
        else if (a == "--nearest")
            options.Job.Nearest = true;
        else if (a == "-o")
            options.Job.Output = value();
        else if (a == "-j")
            options.Jobs = ParseNumber(value(), 1, 256, "-j");
        else if (a == "-q")
            options.Quiet = true;
        else if (a == "--help" || a == "-h")
            options.Help = true;
        else if (a == "--version")
            options.Version = true;
        else
            throw TUsageError{"unknown option " + a};
    }
    if (options.Help || options.Version) return options;
    if (options.Files.empty()) throw TUsageError{"no input file"};
    if (options.Detect && !options.Job.Output.empty())
        throw TUsageError{"--detect writes nothing; -o has no file to name"};
    if (!options.Job.Output.empty() && options.Files.size() != 1)
        throw TUsageError{"-o needs exactly one input file"};
    return options;
}

}  // namespace bowmend
