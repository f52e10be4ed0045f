// JPEG files from outside: the codec's reason for a refusal, images declared far
// larger than their bytes, the rows a cut-off file lacks, endless scans, and reading
// from memory.

#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo

#include <filesystem>

#include "JPEGCompare.h"
#include "JPEGFixtures.h"
#include "TestFiles.h"
#include "platform/Exceptions.h"
#include "raster/image/ExtBitmap.h"
#include "raster/jpeg/IJL.h"
#include "raster/jpeg/JPEG_IO.h"

namespace bowmend::test {
namespace {

// Takes the bytes by value, so the caller's file stays as it was. The replacement overwrites in
// place and must fit before the end.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset,
                                  std::vector<std::uint8_t> with) {
    std::copy(with.begin(), with.end(), bytes.begin() + offset);
    return bytes;
}

// The frame header's height and width, at 5 bytes past its marker.
std::vector<std::uint8_t> Resized(const std::vector<std::uint8_t>& bytes, int width, int height) {
    // The encoder writes one frame header, whose code depends on the coding: C0 baseline, C2
    // progressive, C9 and CA their arithmetic counterparts. Only the declared size changes, high
    // byte first (5000 is 0x13 0x88); the coded data stays that of the small image.
    std::size_t sof = FindMarker(bytes, 0xC0);
    for (std::uint8_t code : {0xC2, 0xC9, 0xCA})
        if (sof == std::string::npos) sof = FindMarker(bytes, code);
    return Patched(bytes, sof + 5,
                   {std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8),
                    std::uint8_t(width)});
}

// Gives the word "read" on success, so one comparison covers both outcomes.
std::string ReadReason(const std::vector<std::uint8_t>& bytes) {
    TExtBitmap bitmap;
    std::string reason;
    if (ReadJpegBytes(bitmap, bytes, true, 0, reason)) return "read";
    return reason;
}

TEST(JpegReasons, TheCodecSaysWhyAFileCannotBeRead) {
    const auto good = EncodeFixture(Gradient(16, 8, 3));
    const std::size_t sof = FindMarker(good, 0xC0);
    ASSERT_NE(sof, std::string::npos);
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        std::string Reason;
    };
    // Past the marker's two bytes and the two length bytes, offset 4 is the sample precision;
    // offset 1 is the marker code itself, so changing it declares another coding process.
    const Case cases[] = {
        {"12-bit samples", Patched(good, sof + 4, {12}), "Unsupported JPEG data precision 12"},
        {"lossless", Patched(good, sof + 1, {0xC3}), "Unsupported JPEG process: SOF type 0xc3"},
        {"not a JPEG", {'B', 'M', 0, 0, 0, 0}, "Not a JPEG file: starts with 0x42 0x4d"},
        {"no quantisation tables", WithoutSegments(good, 0xDB),
         "Quantization table 0x00 was not defined"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadReason(c.Bytes), c.Reason) << c.Name;
}

TEST(JpegReasons, LoadingAFileRaisesWithItsNameAndTheReason) {
    TTempDir dir;
    const auto good = EncodeFixture(Gradient(16, 8, 1));
    WriteFileBytes(dir.File("deep.jpg"), Patched(good, FindMarker(good, 0xC0) + 4, {12}));
    std::filesystem::create_directory(dir.File("folder.jpg"));
#ifndef _WIN32  // Windows keeps its pipes out of the file system
    // Nothing ever opens the other end, so a plain blocking open would hang the test instead of
    // failing it.
    ASSERT_EQ(mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);
#endif
    const std::pair<const char*, const char*> cases[] = {
        {"deep.jpg", "Unsupported JPEG data precision 12"},
        {"missing.jpg", "No such file or directory"},
        {"folder.jpg", "Is a directory"},
#ifndef _WIN32
        {"pipe.jpg", "Not a regular file"},  // refused without waiting for a writer
#endif
    };
    for (const auto& [name, reason] : cases) {
        TExtBitmap bitmap;
        try {
            LoadJpegFile(bitmap, dir.File(name));
            ADD_FAILURE() << name << " loaded";
        } catch (const EInvalidGraphic& e) {
            // The whole message is compared, so the path, its quotes and the reason all have to
            // stay in this form.
            EXPECT_EQ(e.what(), "Cannot read \"" + dir.File(name) +
                                    "\": not a JPEG file that can be read: " + reason);
        }
    }
}

// The least coded data of 5000 x 4000 grey pixels: 312500 blocks at two bits each
// (sequential) or one bit each (progressive); a sixteenth of it must be in the file.
TEST(JpegDeclaredSize, FarLessDataThanDeclaredIsRefused) {
    // 5000 / 8 x 4000 / 8 is 625 x 500 = 312500 blocks. Two bits each make 78125 bytes, one bit
    // each 39062 after truncation. A sixteenth is then 4882 or 2441 bytes, and each limit is tried
    // exactly and one byte short.
    struct Case {
        const char* Name;
        bool Progressive, Arithmetic;
        std::uint64_t Held;
        TJpegStatus Status;
    };
    const Case cases[] = {
        {"sequential, a sixteenth", false, false, 78125 / 16, JpegOk},
        {"sequential, a byte less", false, false, 78125 / 16 - 1, JpegTooLarge},
        {"progressive, a sixteenth", true, false, 39062 / 16, JpegOk},
        {"progressive, a byte less", true, false, 39062 / 16 - 1, JpegTooLarge},
        // Arithmetic data may stop early by design: nothing to hold it to.
        {"arithmetic, almost nothing", false, true, 200, JpegOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TJpegFixture small = Gradient(16, 16, 1);
        small.Progressive = c.Progressive;
        small.Arithmetic = c.Arithmetic;
        auto bytes = Resized(EncodeFixture(small), 5000, 4000);
        const std::size_t sos = ScanOffsets(bytes).front();
        // The coded data begins after the marker's two bytes and the scan header, whose length
        // counts itself.
        const std::size_t coded = sos + 2 + ((bytes[sos + 2] << 8) | bytes[sos + 3]);
        // The small image's own data has to fit in Held; otherwise the resize below would cut it
        // instead of padding with zeros.
        ASSERT_LE(bytes.size() - coded, c.Held);
        bytes.resize(coded + c.Held, 0);
        TJpegProperties props{};
        ijlInit(&props);
        props.FileData = bytes.data();
        props.FileDataSize = bytes.size();
        // Asking for the parameters alone is enough to get the refusal; no pixel buffer has been
        // supplied.
        EXPECT_EQ(ijlRead(&props, JpegReadParams), c.Status) << props.Reason;
        if (c.Status == JpegTooLarge) {
            // The reason quotes the full minimum, not the sixteenth that decides: 78125 against
            // 4881 held.
            EXPECT_EQ(std::string(props.Reason), "5000 x 4000 pixels need at least " +
                                                     std::to_string(c.Progressive ? 39062 : 78125) +
                                                     " bytes of coded data, but the file holds " +
                                                     std::to_string(c.Held));
        }
        ijlFree(&props);
    }
}

TEST(JpegDeclaredSize, RefusedBeforeTheBitmapIsTouched) {
    TTempDir dir;
    // A 1 KB file declaring 46000 x 46000 grey pixels.
    const auto bytes = Resized(EncodeFixture(Gradient(32, 32, 1)), 46000, 46000);
    WriteFileBytes(dir.File("huge.jpg"), bytes);
    TExtBitmap bitmap;
    // A size unlike the file's, so that any reallocation would show in the width.
    bitmap.Allocate(3, 2, TPixelFormat::pf24bit);
    std::string reason;
    EXPECT_FALSE(ReadJpegWithReason(&bitmap, dir.File("huge.jpg"), true, 0, reason));
    EXPECT_NE(reason.find("46000 x 46000 pixels need at least"), std::string::npos) << reason;
    EXPECT_EQ(bitmap.Width(), 3);
}

TEST(JpegMissingRows, CountsTheRowsBelowWhereTheFirstScanRanOut) {
    const auto whole = EncodeFixture(Gradient(64, 64, 1));  // 8 rows of 8 x 8 blocks
    const TDecodedJpeg reference = DecodeReference(whole, 1);
    const std::size_t sos = ScanOffsets(whole).front();
    TExtBitmap bitmap;
    std::string reason;
    ASSERT_TRUE(ReadJpegBytes(bitmap, whole, true, 0, reason));
    EXPECT_EQ(bitmap.MissingRows, 0);
    // Drops only the two-byte end-of-image marker: all coded data is there, so no row counts as
    // missing.
    const std::vector<std::uint8_t> noEnd(whole.begin(), whole.end() - 2);
    ASSERT_TRUE(ReadJpegBytes(bitmap, noEnd, true, 0, reason));
    EXPECT_EQ(bitmap.MissingRows, 0);

    // Starts at the full height and follows the count down: a longer part may never miss more rows
    // than a shorter one.
    int last = 64;
    // The first cut lies just inside the coded data and the steps are a seventh of the rest.
    // Stopping ten bytes before the end keeps every part short enough to lose rows.
    for (std::size_t cut = sos + 40; cut + 10 < whole.size(); cut += (whole.size() - sos) / 7) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + cut);
        ASSERT_TRUE(ReadJpegBytes(bitmap, part, true, 0, reason));
        const int missing = bitmap.MissingRows;
        EXPECT_GT(missing, 0);
        EXPECT_LE(missing, last);
        // A grey file is coded in rows of 8 x 8 blocks, and a block row that is not complete
        // counts as missing whole.
        EXPECT_EQ(missing % 8, 0);
        last = missing;
        // Rows above the missing ones must equal the undamaged decoding byte for byte, so a count
        // that is too low fails here.
        for (int y = 0; y < 64 - missing; ++y)
            ASSERT_TRUE(std::equal(bitmap.ScanLine(y), bitmap.ScanLine(y) + 64,
                                   reference.Pixels.begin() + 64 * y))
                << "row " << y;
        // Scale 1 halves the image, and the count is in rows of the bitmap: 24 missing at full
        // size become 12.
        ASSERT_TRUE(ReadJpegBytes(bitmap, part, true, 1, reason));
        EXPECT_EQ(bitmap.MissingRows, missing / 2);
    }
    // At least one cut must have kept some rows, or a count stuck at 64 would pass everything
    // above.
    EXPECT_LT(last, 64);
}

TEST(JpegMissingRows, OnlyTheFirstScanCountsInProgressiveFiles) {
    TJpegFixture f = Gradient(64, 64, 3);
    f.Progressive = true;
    const auto whole = EncodeFixture(f);
    const auto scans = ScanOffsets(whole);
    ASSERT_GT(scans.size(), 2u);
    TExtBitmap bitmap;
    std::string reason;
    // The first scan's header takes 14 bytes for three components, so 30 bytes leave only 16 of
    // its data.
    const std::vector<std::uint8_t> inFirst(whole.begin(), whole.begin() + scans[0] + 30);
    ASSERT_TRUE(ReadJpegBytes(bitmap, inFirst, true, 0, reason));
    EXPECT_GT(bitmap.MissingRows, 0);
    // Here the earlier scans are complete and have given every row a first version; the cut costs
    // only refinement.
    const std::vector<std::uint8_t> inLast(whole.begin(), whole.begin() + scans.back() + 30);
    ASSERT_TRUE(ReadJpegBytes(bitmap, inLast, true, 0, reason));
    EXPECT_EQ(bitmap.MissingRows, 0);
}

// A scan repeated over and over makes a few bytes cost a full pass over the image
// each; no valid progression decodes a coefficient more than 14 times.
TEST(JpegScans, EndlessRepeatsOfAScanAreRefused) {
    TJpegFixture f = Gradient(64, 64, 1);
    f.Progressive = true;
    const auto valid = EncodeFixture(f);
    const std::size_t last = ScanOffsets(valid).back();  // AC 1..63, the last refinement
    // From the last start-of-scan up to, but not including, the end-of-image marker, so that
    // copies can follow one another. The Huffman table it uses is defined before it and stays in
    // force for the copies.
    const std::vector<std::uint8_t> scan(valid.begin() + last, valid.end() - 2);
    for (int repeats : {1, 20}) {
        SCOPED_TRACE(repeats);
        std::vector<std::uint8_t> bytes(valid.begin(), valid.end() - 2);
        for (int k = 1; k < repeats; ++k) bytes.insert(bytes.end(), scan.begin(), scan.end());
        bytes.insert(bytes.end(), {0xFF, 0xD9});
        const std::string reason = ReadReason(bytes);
        // One repeat rebuilds the valid file and shows that the cutting and joining do no harm.
        // For twenty, only the start of the reason is compared, leaving open at which scan the
        // reader gives up.
        if (repeats == 1)
            EXPECT_EQ(reason, "read");
        else
            EXPECT_EQ(reason.rfind("too many scans: by scan ", 0), 0u) << reason;
    }
}

TEST(JpegMemory, BytesReadLikeTheFile) {
    TTempDir dir;
    TJpegFixture progressive = Gradient(40, 30, 3);
    progressive.Progressive = true;
    for (const TJpegFixture& f : {Gradient(40, 30, 3), Gradient(17, 9, 1), progressive}) {
        const auto bytes = EncodeFixture(f);
        WriteFileBytes(dir.File("in.jpg"), bytes);
        // Full size and a quarter, where 17 x 9 becomes 5 x 3, so both ways in must also agree on
        // scaling.
        for (std::uint8_t scale : {0, 2}) {
            TExtBitmap fromFile, fromBytes;
            ASSERT_TRUE(ReadJpegIntoBitmap(&fromFile, dir.File("in.jpg"), true, scale));
            std::string reason;
            ASSERT_TRUE(ReadJpegBytes(fromBytes, bytes, true, scale, reason)) << reason;
            ASSERT_EQ(fromBytes.Height(), fromFile.Height());
            for (int y = 0; y < fromFile.Height(); ++y)
                EXPECT_TRUE(std::equal(fromFile.ScanLine(y),
                                       fromFile.ScanLine(y) + fromFile.Stride(),
                                       fromBytes.ScanLine(y)));
        }
    }
}

}  // namespace
}  // namespace bowmend::test
