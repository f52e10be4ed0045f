// The program block: the application with its title, the main window, the event loop.

#include <QtGlobal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "BowmendApplication.h"
#include "BowmendForm.h"
#include "engine/Jobs.h"
#include "platform/Version.h"

namespace {

constexpr const char* UsageText =
    "Usage: bowmend [FILE]\n"
    "       bowmend --help | --version\n"
    "Opens the window on FILE, or on the built-in sample swath. FILE is a BMP or JPEG\n"
    "image, a GeoTIFF, PNG, HDF or netCDF raster, or a dataset inside one by GDAL's\n"
    "name for it. Drop a file on the window or use File > Open to correct another;\n"
    "bowmend-cli corrects files from the command line.\n";

int Usage(const std::string& problem) {
    std::cerr << "bowmend: " << problem << "\n" << UsageText;
    return 2;
}

// --help and --version are answered before any display is opened; -1 when the window
// is to open.
int AnswerCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "bowmend " << bowmend::FileVersion << "\n"
                      << bowmend::LibraryVersions() << "Qt " << qVersion() << " (window)\n";
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << UsageText;
            return 0;
        }
    }
    return -1;
}

// What is left once the toolkit has taken its own options (-platform, -style, ...):
// at most one file; "--" ends the options.
int FileArgument(int argc, char** argv, std::string& file) {
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (options && argument == "--")
            options = false;
        else if (options && argument.size() > 1 && argument[0] == '-')
            return Usage("unknown option " + argument);
        else
            files.push_back(argument);
    }
    if (files.size() > 1) return Usage("one file at a time");
    if (!files.empty()) file = files.front();
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = AnswerCommandLine(argc, argv); status >= 0) return status;
    bowmend::TBowmendApplication application(argc, argv);
    std::string file;
    if (const int status = FileArgument(argc, argv, file); status >= 0) return status;
    bowmend::TFormBowmend FormBowmend;
    if (!file.empty()) FormBowmend.SetStartupFile(file);
    FormBowmend.show();
    return bowmend::TBowmendApplication::exec();
}
