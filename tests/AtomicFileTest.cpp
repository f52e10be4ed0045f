// Replacing files without ever leaving them truncated.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "AtomicFile.h"
#include "Exceptions.h"
#include "TestFiles.h"

namespace bowmend::test {
namespace {

std::size_t FilesIn(const std::string& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
}

TEST(AtomicFile, CommitReplacesAndKeepsPermissions) {
    TTempDir dir;
    const std::string file = dir.File("out.bin");
    WriteFileBytes(file, std::vector<std::uint8_t>(10, 1));
    ::chmod(file.c_str(), 0640);
    const std::vector<std::uint8_t> big(3 << 20, 7);  // more than one buffer
    {
        TAtomicFileWriter writer(file);
        writer.Write(big.data(), big.size());
        EXPECT_EQ(ReadFileBytes(file).size(), 10u);  // old content until committed
        writer.Commit();
    }
    EXPECT_EQ(ReadFileBytes(file), big);
    struct stat info {};
    ::stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(AtomicFile, AbandonedWriteKeepsTheOldFile) {
    TTempDir dir;
    const std::string file = dir.File("out.bin");
    WriteFileBytes(file, std::vector<std::uint8_t>(10, 1));
    {
        TAtomicFileWriter writer(file);
        writer.Write("xyz", 3);
    }
    EXPECT_EQ(ReadFileBytes(file), std::vector<std::uint8_t>(10, 1));
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(AtomicFile, MissingFolderRaises) {
    TTempDir dir;
    EXPECT_THROW(TAtomicFileWriter(dir.File("no/such/file")), EFCreateError);
}

}  // namespace
}  // namespace bowmend::test
