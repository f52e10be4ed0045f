/*
 * Gives a command-line program its arguments and file names as UTF-8 and readies its terminal,
 * with a Windows half and a far shorter POSIX half chosen at compile time. On Windows, text
 * crosses between the UTF-16 system calls and UTF-8 strings through Narrow and Wide. The one
 * shared state is SavedOutputCodePage, which PrepareConsole fills and an exit handler reads to put
 * the console back. Elsewhere arguments and names pass through as they are.
 */
#include "CommandLine.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#else
#include <unistd.h>
#endif

namespace bowmend {

#ifdef _WIN32

namespace {

std::string Narrow(const wchar_t* wide) {
    // The length leaves out the terminator, so the string comes out exactly as long as the text.
    // An empty argument has length 0, for which the conversion returns 0, and stays an empty
    // string.
    const int length = static_cast<int>(std::wcslen(wide));
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), size, nullptr, nullptr);
    return text;
}

std::wstring Wide(const std::string& text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// 0 stands for a code page that was not changed, so there is nothing to put back.
UINT SavedOutputCodePage = 0;

void RestoreCodePage() {
    if (SavedOutputCodePage != 0) SetConsoleOutputCP(SavedOutputCodePage);
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr || count != argc) {
        // Not the command line main was given (it never happens): take argv as it is.
        if (wide != nullptr) LocalFree(wide);
        // With argc 0 both ends of the range are argv, which gives an empty list.
        return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

std::vector<std::string> ExpandFilePattern(const std::string& name) {
    const auto cut = name.find_last_of("\\/:");
    const std::string folder = cut == std::string::npos ? "" : name.substr(0, cut + 1);
    if (name.find_first_of("*?", folder.size()) == std::string::npos) return {name};
    const std::wstring pattern = Wide(name);
    if (GetFileAttributesW(pattern.c_str()) != INVALID_FILE_ATTRIBUTES) return {name};
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {name};
    std::vector<std::string> names;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        names.push_back(folder + Narrow(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    if (names.empty()) return {name};
    // The search returns names in the file system's order; sorting, by UTF-8 bytes, makes the
    // result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

bool IsConsole(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

void PrepareConsole() {
    if (!IsConsole(STD_OUTPUT_HANDLE) && !IsConsole(STD_ERROR_HANDLE)) return;
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(error, &mode))
        SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    // A second call finds the page already saved, so the first one is kept and the handler is
    // registered once.
    if (SavedOutputCodePage == 0 && GetConsoleOutputCP() != CP_UTF8) {
        SavedOutputCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
        std::atexit(RestoreCodePage);
    }
}

bool ErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

#else

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::vector<std::string> ExpandFilePattern(const std::string& name) { return {name}; }

void PrepareConsole() {}

bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

#endif

}  // namespace bowmend
