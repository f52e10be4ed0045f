// Replacing files on Windows without ever leaving them truncated, nor leaving anything
// behind when the writer is killed: the Windows counterpart of AtomicFileTest.cpp, whose
// cases need fork, signals and POSIX permissions. Run under Wine by the cross build.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "TestFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/InputFile.h"

namespace bowmend::test {
namespace {

std::wstring Wide(const std::string& text) { return NativePath(text).wstring(); }

std::set<std::string> FilesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(dir))) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace(name.begin(), name.end());
    }
    return names;
}

// The child side of AKilledWriterLeavesTheFolderAsItWas: this same program, started
// with the variables below, writes into the file until it is killed (a minute at most)
// and says when it is well under way by making the ready file.
constexpr const char* EndlessWriteVariable = "BOWMEND_TEST_ENDLESS_WRITE";
constexpr const char* ReadyVariable = "BOWMEND_TEST_WRITE_READY";

[[maybe_unused]] const bool EndlessWriter = [] {
    const char* file = std::getenv(EndlessWriteVariable);
    const char* ready = std::getenv(ReadyVariable);
    if (file == nullptr || ready == nullptr) return false;
    const std::vector<std::uint8_t> block(1 << 20, 5);
    TAtomicFileWriter writer(file);
    for (int i = 0; i < 4; ++i) writer.Write(block.data(), block.size());
    WriteFileBytes(ready, std::vector<std::uint8_t>{1});
    for (int i = 0; i < 6000; ++i) {
        writer.Write(block.data(), 4096);
        Sleep(10);
    }
    ExitProcess(3);  // never reached while the parent is there
}();

TEST(AtomicFileWin32, CommitReplacesTheOldFileOnlyAtTheEnd) {
    TTempDir dir;
    const std::string file = dir.File("out.bin");
    WriteFileBytes(file, std::vector<std::uint8_t>(10, 1));
    const std::vector<std::uint8_t> big(3 << 20, 7);  // more than one buffer
    {
        TAtomicFileWriter writer(file);
        EXPECT_FALSE(writer.Hidden());
        writer.Write(big.data(), big.size());
        EXPECT_EQ(ReadFileBytes(file).size(), 10u);  // old content until committed
        writer.Commit();
    }
    EXPECT_EQ(ReadFileBytes(file), big);
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"out.bin"});
}

TEST(AtomicFileWin32, PartsWrittenAtTheirOwnPlaces) {
    TTempDir dir;
    const std::string file = dir.File("parts.bin");
    {
        TAtomicFileWriter writer(file);
        writer.WriteAt(4, "efgh", 4);
        writer.WriteAt(0, "abcd", 4);
        writer.Commit();
    }
    EXPECT_EQ(ReadFileBytes(file),
              (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
}

TEST(AtomicFileWin32, AbandonedWriteKeepsTheOldFile) {
    TTempDir dir;
    const std::string file = dir.File("out.bin");
    WriteFileBytes(file, std::vector<std::uint8_t>(10, 1));
    {
        TAtomicFileWriter writer(file);
        writer.Write("xyz", 3);
    }
    EXPECT_EQ(ReadFileBytes(file), std::vector<std::uint8_t>(10, 1));
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"out.bin"});
}

TEST(AtomicFileWin32, NamesOutsideTheAnsiCodePage) {
    TTempDir dir;
    const std::string folder = dir.File("Ünïcødé 雪");
    std::filesystem::create_directory(NativePath(folder));
    const std::string file = folder + "\\swath é 東京 🛰.bmp";
    WriteFileBytes(file, std::vector<std::uint8_t>(5, 1));
    {
        TAtomicFileWriter writer(file);
        writer.Write("new", 3);
        writer.Commit();
    }
    EXPECT_EQ(ReadFileBytes(file), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(FilesIn(folder), std::set<std::string>{"swath é 東京 🛰.bmp"});
}

TEST(AtomicFileWin32, NoTargetRaisesBeforeAnythingIsWritten) {
    TTempDir dir;
    std::filesystem::create_directory(NativePath(dir.File("folder.bmp")));
    const struct {
        const char* Name;
        std::string File;
        const char* Reason;  // or nothing where only the system's words say it
    } cases[] = {
        {"missing folder", dir.File("no\\such\\file"), nullptr},
        {"a folder in its place", dir.File("folder.bmp"), "Is a directory"},
        {"a name ending in a slash", dir.File("folder.bmp\\"), "Is a directory"},
        {"one character too long", dir.File(std::string(256, 'n')), nullptr},
    };
    for (const auto& c : cases) {
        try {
            TAtomicFileWriter writer(c.File);
            ADD_FAILURE() << c.Name;
        } catch (const EFCreateError& error) {
            const std::string what = error.what();
            EXPECT_EQ(what.rfind("Cannot create file \"" + c.File + "\". ", 0), 0u) << what;
            if (c.Reason != nullptr) {
                EXPECT_NE(what.find(c.Reason), std::string::npos) << what;
            }
        }
        EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"folder.bmp"}) << c.Name;
    }
}

TEST(AtomicFileWin32, EveryNameTheFileSystemTakesCanBeWritten) {
    for (std::size_t length : {1u, 8u, 200u, 254u, 255u}) {
        TTempDir dir;
        const std::string name(length, 'n');
        const std::string file = dir.File(name);
        WriteFileBytes(file, std::vector<std::uint8_t>(3, 1));
        {
            TAtomicFileWriter writer(file);
            writer.Write("new", 3);
            writer.Commit();
        }
        EXPECT_EQ(ReadFileBytes(file), (std::vector<std::uint8_t>{'n', 'e', 'w'})) << length;
        EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{name}) << length;
    }
}

// A read-only file is one the user asked Windows to keep: it is refused at the start,
// as a matter of permission, and stays as it was.
TEST(AtomicFileWin32, AReadOnlyTargetIsRefusedAndKept) {
    TTempDir dir;
    const std::string file = dir.File("kept.bmp");
    WriteFileBytes(file, std::vector<std::uint8_t>(4, 9));
    ASSERT_TRUE(SetFileAttributesW(Wide(file).c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        TAtomicFileWriter writer(file);
        ADD_FAILURE() << "a read-only file was opened for replacing";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Kind(), TErrorKind::Permission) << error.what();
    }
    EXPECT_EQ(ReadFileBytes(file), std::vector<std::uint8_t>(4, 9));
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"kept.bmp"});
    SetFileAttributesW(Wide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The system deletes the temporary file with the last handle, so even TerminateProcess
// (what the Task Manager's End task does) leaves nothing behind.
TEST(AtomicFileWin32, AKilledWriterLeavesTheFolderAsItWas) {
    TTempDir dir, signals;
    const std::string file = dir.File("out.bin");
    const std::string ready = signals.File("ready");
    WriteFileBytes(file, std::vector<std::uint8_t>(10, 1));
    WriteFileBytes(dir.File("other.txt"), std::vector<std::uint8_t>(3, 2));
    const auto before = FilesIn(dir.Path());

    wchar_t self[MAX_PATH * 4] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH * 4), 0u);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
    SetEnvironmentVariableW(Wide(EndlessWriteVariable).c_str(), Wide(file).c_str());
    SetEnvironmentVariableW(Wide(ReadyVariable).c_str(), Wide(ready).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableW(Wide(EndlessWriteVariable).c_str(), nullptr);
    SetEnvironmentVariableW(Wide(ReadyVariable).c_str(), nullptr);
    ASSERT_TRUE(started) << GetLastError();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(NativePath(ready)) &&
           std::chrono::steady_clock::now() < deadline &&
           WaitForSingleObject(child.hProcess, 0) == WAIT_TIMEOUT)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool underWay = std::filesystem::exists(NativePath(ready));
    // Under way, the temporary file is there beside the old one.
    if (underWay) {
        EXPECT_EQ(FilesIn(dir.Path()).size(), before.size() + 1);
    }
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, 30000);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    EXPECT_TRUE(underWay);
    EXPECT_EQ(status, 9u);
    // The system may take a moment to close the dead process's handles.
    for (int i = 0; i < 100 && FilesIn(dir.Path()) != before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(FilesIn(dir.Path()), before);
    EXPECT_EQ(ReadFileBytes(file), std::vector<std::uint8_t>(10, 1));
}

}  // namespace
}  // namespace bowmend::test
