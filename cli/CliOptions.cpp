/*
 * Turns the arguments of bowmend-cli into one TCliOptions, or throws a TUsageError with a message
 * for the user. ParseCommandLine walks the list once from left to right, sorts each argument into
 * file, flag or option with a value, and hands the last two to TakeFlag and TakeValue, which write
 * into the same options object. Job settings go through the shared parsers, whose exceptions are
 * reworded as usage errors. Rules that span several options wait until the walk is over, so they
 * hold whatever the order of the arguments.
 */
#include "CliOptions.h"

#include <charconv>
#include <fstream>
#include <iostream>

#include "engine/Jobs.h"
#include "platform/CommandLine.h"
#include "platform/InputFile.h"

namespace bowmend {

// Neighbouring literals join at compile time and the + signs join at run time, so each + needs a
// std::string on one side. Two bare literals with a + between them would not compile, which
// matters when a line moves past phases, results or formats.
std::string UsageText() {
    const std::string phases = std::to_string(MinPhase) + " to " + std::to_string(MaxPhase);
    // A build without GDAL (the Windows one) says that it reads pictures only.
    const bool science = GdalAvailable();
    const std::string results =
        science ? "input: BMP as NAME.bowfix.bmp, JPEG as NAME.bowfix.jpg, and science rasters\n"
                  "(GeoTIFF, PNG, HDF4, HDF5, netCDF, or a GDAL subdataset name) as\n"
                  "NAME.bowfix.tif, or NAME.bowfix.png for PNG, with their samples and metadata.\n"
                : "input: BMP as NAME.bowfix.bmp, JPEG as NAME.bowfix.jpg. This build reads and\n"
                  "writes BMP and JPEG files only: science rasters (GeoTIFF, PNG, HDF, netCDF)\n"
                  "need GDAL, which it was built without.\n";
    const std::string formats =
        science ? "               .bmp or .jpg for pictures, .tif or .png for science rasters\n"
                : "               .bmp or .jpg\n";
    return "Usage: bowmend-cli [--class 250m|500m|1km|2km|4km|auto|detect] [--phase N|detect]\n"
           "                   [--geometry] [--preview] [--nearest] [-o OUT] [-of FORMAT]\n"
           "                   [-co KEY=VALUE]... [-b N]... [-j JOBS] [-q|-v]\n"
           "                   [--files-from LIST] FILE...\n"
           "       bowmend-cli --detect [-j JOBS] FILE...\n"
           "Removes the bow-tie effect from swath images and writes each result next to its\n" +
           results +
           "Each file's line says the class and phase used and where each came from.\n"
           "\n"
           "  --class C    resolution class, in any case; auto (the default) takes it from\n"
           "               a tag in the name (.1km.), the swath width (5416, 2708, 1354,\n"
           "               677) or the pixels, else 250m; detect finds it and the phase\n"
           "               in the pixels, and falls back to auto when it cannot\n"
           "  --phase N    rows the first scan starts above the image, " +
           phases +
           ":\n"
           "               scans starting at row r have phase (rows per scan - r) mod\n"
           "               rows per scan; detect finds it in the pixels for the class,\n"
           "               as a run without --phase does where the file names none,\n"
           "               and falls back to " +
           std::to_string(DefaultPhase) +
           " when it cannot\n"
           "  --detect     write nothing; print the class, phase and confidence the pixels\n"
           "               show, one line per file: FILE: 1km phase 7 confidence 0.93,\n"
           "               first whole scan at row 3, or FILE: none confidence 0.12\n"
           "  --geometry   also stretch rows so equal ground distances take equal pixels\n"
           "  --preview    correct only the middle scans, as the window's Preview does\n"
           "  --nearest    copy each sample from the nearer source sample, never blend\n"
           "               (for classification layers and other categorical data)\n"
           "  -o OUT       output file (one input only); its extension chooses the format:\n" +
           formats +
           "  -of FORMAT   the result's format whatever its name: GTiff, PNG, COG or\n"
           "               netCDF for science rasters (BMP or JPEG for pictures);\n"
           "               netCDF keeps the geolocation, corrected with the data, and\n"
           "               is the default for netCDF and HDF inputs that have it\n"
           "  -co KEY=VALUE\n"
           "               a GDAL creation option of the format, repeatable; any given\n"
           "               replace the default tiles, DEFLATE and predictor\n"
           "  -b N         correct and write band N only (from 1), repeatable, in order\n"
           "  -j JOBS      files processed at once (default 1)\n"
           "  --files-from LIST\n"
           "               also the files named in LIST, one per line (- for stdin)\n"
           "  -q           no progress and no messages but errors\n"
           "  -v           the time each file took, too\n"
           "  --help       this text\n"
           "  --version    the program's version\n"
           "Options take their values as --class 1km or --class=1km. Of several inputs,\n"
           "those named NAME.bowfix.* are results already and are skipped.\n"
           "\n"
           "Exit status: 0 when every file was written, 1 when any failed, 2 for usage errors.\n";
}

namespace {

// from_chars skips no blanks, takes no plus sign and stops at the first character that cannot
// belong to the number, so the test of end is what refuses "4x". Empty text and numbers too large
// for an int come back as an error code. With the -j limits of 1 and 256, "256" passes while "0"
// and "257" throw.
int ParseNumber(const std::string& text, int low, int high, const std::string& what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw TUsageError{what + " must be a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not \"" + text + "\""};
    return value;
}

// The shared parser's words, as a usage error of the option.
template <class Parse>
void Parsed(const std::string& option, const Parse& parse) {
    // main catches only TUsageError around the parsing, so an Exception let through here would
    // escape it instead of ending in exit status 2.
    try {
        parse();
    } catch (const Exception& e) {
        throw TUsageError{option + ": " + e.what()};
    }
}

// One path per line; "-" reads them from standard input.
void ReadFileList(const std::string& from, std::vector<std::string>& files) {
    std::ifstream file;
    if (from != "-") {
        file.open(NativePath(from));
        if (!file) throw TUsageError{"--files-from " + from + ": cannot be read"};
    }
    // The reference binds to the chosen stream itself, since streams cannot be copied; for "-" the
    // ifstream above stays unopened.
    std::istream& in = from == "-" ? std::cin : file;
    for (std::string line; std::getline(in, line);) {
        // getline removes only the line feed, so a list with CRLF endings would leave a carriage
        // return on each name. It goes before the test for emptiness, so that a blank CRLF line is
        // skipped too. Names are then added as they stand, without pattern expansion, even when
        // they start with a dash.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) files.push_back(line);
    }
}

// The options that take a value, given as "--class 1km" or "--class=1km".
bool TakesValue(const std::string& name) {
    return name == "--class" || name == "--phase" || name == "-o" || name == "--output" ||
           name == "-j" || name == "--jobs" || name == "--files-from" || name == "-of" ||
           name == "--format" || name == "-co" || name == "--creation-option" || name == "-b" ||
           name == "--band";
}

// The last branch names no option: it stands for --files-from, the one name left from TakesValue.
// A new option with a value therefore needs its own branch here as well as its name there, or its
// value would be opened as a list of files. Repeating -o or -j keeps the last value, while lists
// add to the files already collected.
void TakeValue(const std::string& name, const std::string& value, TCliOptions& options) {
    if (name == "--class")
        Parsed(name, [&] { ParseClassText(value, options.Job); });
    else if (name == "--phase")
        Parsed(name, [&] { ParsePhaseText(value, options.Job); });
    else if (name == "-o" || name == "--output")
        options.Job.Output = value;
    else if (name == "-j" || name == "--jobs")
        options.Jobs = ParseNumber(value, 1, 256, "-j");
    else if (name == "-of" || name == "--format")
        Parsed(name, [&] { ParseFormatText(value, options.Job); });
    else if (name == "-co" || name == "--creation-option")
        Parsed(name, [&] { ParseCreationOption(value, options.Job); });
    else if (name == "-b" || name == "--band")
        Parsed(name, [&] { ParseBandText(value, options.Job); });
    else
        ReadFileList(value, options.Files);
}

void TakeFlag(const std::string& name, TCliOptions& options) {
    if (name == "--detect")
        options.Detect = true;
    else if (name == "--geometry")
        options.Job.Geometry = true;
    else if (name == "--preview")
        options.Job.Preview = true;
    else if (name == "--nearest")
        options.Job.Nearest = true;
    else if (name == "-q" || name == "--quiet")
        options.Quiet = true;
    else if (name == "-v" || name == "--verbose")
        options.Verbose = true;
    else if (name == "--help" || name == "-h")
        options.Help = true;
    else if (name == "--version")
        options.Version = true;
    else
        throw TUsageError{"unknown option " + name};
}

void CheckCombination(const TCliOptions& options) {
    if (options.Files.empty()) throw TUsageError{"no input file"};
    // Tested before the count of files, so --detect with -o gets this message however many inputs
    // there are.
    if (options.Detect && !options.Job.Output.empty())
        throw TUsageError{"--detect writes nothing; -o has no file to name"};
    // The count includes names from patterns and lists, which is why it can be checked only after
    // the whole walk. With two inputs, both results would go to the same path.
    if (!options.Job.Output.empty() && options.Files.size() != 1)
        throw TUsageError{"-o needs exactly one input file"};
}

}  // namespace

TCliOptions ParseCommandLine(const std::vector<std::string>& arguments) {
    TCliOptions options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // A lone "-" and an empty argument count as file names here, and after "--" so does
        // everything else, such as a file called "-q".
        if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
            for (std::string& file : ExpandFilePattern(a)) options.Files.push_back(std::move(file));
            continue;
        }
        if (a == "--") {
            onlyFiles = true;
            continue;
        }
        // Only long options are split at an equals sign. "-o=x" and "-j4" are looked up whole and
        // end as unknown options. Without an equals sign the position is npos, and substr then
        // returns the whole argument.
        const auto equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, equals);
        if (!TakesValue(name)) {
            if (equals != std::string::npos) throw TUsageError{name + " takes no value"};
            TakeFlag(name, options);
        } else if (equals != std::string::npos) {
            // The split is at the first equals sign, so --creation-option=TILED=YES passes on
            // "TILED=YES".
            TakeValue(name, a.substr(equals + 1), options);
        } else {
            if (i + 1 >= arguments.size()) throw TUsageError{name + " needs a value"};
            // The next argument is taken whatever it looks like, so "-o --detect" names an output
            // file "--detect". Advancing i keeps the loop from reading it again.
            TakeValue(name, arguments[++i], options);
        }
    }
    // --help and --version need no input file, but a bad option beside them has already thrown
    // during the walk.
    if (!options.Help && !options.Version) CheckCombination(options);
    return options;
}

}  // namespace bowmend
