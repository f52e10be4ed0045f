// The program block: the application with its title, the main window, the event loop.

#include <QtGlobal>
#include <cstring>
#include <iostream>

#include "BowmendApplication.h"
#include "BowmendForm.h"
#include "LibraryVersions.h"
#include "Version.h"

namespace {

constexpr const char* UsageText =
    "Usage: bowmend [--help | --version]\n"
    "Opens the window, which loads its built-in sample swath. Drop a BMP or JPEG file on\n"
    "it to correct that file instead; bowmend-cli corrects files from the command line.\n";

// Options answered without a display; -1 when the window is to open.
int AnswerCommandLine(int argc, char** argv) {
    if (argc < 2) return -1;
    const char* option = argv[1];
    if (std::strcmp(option, "--version") == 0) {
        std::cout << "bowmend " << bowmend::FileVersion << "\n"
                  << bowmend::LibraryVersions() << "Qt " << qVersion() << " (window)\n";
        return 0;
    }
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
        std::cout << UsageText;
        return 0;
    }
    // Toolkit options such as -platform are the toolkit's.
    if (option[0] == '-') return -1;
    std::cerr << "bowmend: unexpected argument " << option << "\n" << UsageText;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = AnswerCommandLine(argc, argv); status >= 0) return status;
    bowmend::TBowmendApplication application(argc, argv);
    bowmend::TFormBowmend FormBowmend;
    FormBowmend.show();
    return bowmend::TBowmendApplication::exec();
}
