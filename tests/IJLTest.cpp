// The codec layer on its own: row order in memory and the status rules.

#include <gtest/gtest.h>

#include "JPEGFixtures.h"
#include "TestFiles.h"
#include "raster/jpeg/IJL.h"

namespace bowmend::test {
namespace {

// The stride of 24 is 21 bytes of pixels plus 3 of padding. TBuffer and Record spell out the 24
// and the 3 by hand, so they must change together with W.
constexpr int W = 7, H = 5;  // 21-byte rows, 3 pad bytes

struct TBuffer {
    // The 0xEE filling lets a test tell bytes the codec wrote from bytes it left alone.
    std::vector<std::uint8_t> Bytes = std::vector<std::uint8_t>(24 * H, 0xEE);
    // Counts rows in memory order, so for a bottom-up image stored row 0 is the bottom of the
    // picture.
    std::uint8_t* Row(int stored) { return Bytes.data() + 24 * stored; }
};

// The record keeps bare pointers into the file name and the buffer, so both must outlive it; a
// temporary string as the name would leave FileName dangling. A negative MemHeight is what marks
// the rows as bottom-up.
TJpegProperties Record(const std::string& file, TBuffer& buffer, bool bottomUp) {
    TJpegProperties props{};
    EXPECT_EQ(ijlInit(&props), JpegOk);
    props.FileName = file.c_str();
    props.MemPixels = buffer.Bytes.data();
    props.MemWidth = W;
    props.MemHeight = bottomUp ? -H : H;
    props.MemPadBytes = 3;
    props.MemChannels = 3;
    props.MemColour = TJpegColour::RGB;
    return props;
}

std::string GradientFile(const TTempDir& dir) {
    TJpegFixture f;
    f.Width = W;
    f.Height = H;
    f.Pixels = CornerGradient(W, H, 3);
    const std::string file = dir.File("in.jpg");
    WriteFileBytes(file, EncodeFixture(f));
    return file;
}

TEST(Ijl, RowsBottomUpOrTopDownAsTheHeightSays) {
    TTempDir dir;
    const std::string in = GradientFile(dir);
    const TDecodedJpeg reference = DecodeReference(ReadFileBytes(in), 3);
    for (bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        TBuffer buffer;
        TJpegProperties props = Record(in, buffer, bottomUp);
        ASSERT_EQ(ijlRead(&props, JpegReadImage), JpegOk);
        for (int y = 0; y < H; ++y) {
            // With H = 5, picture row 0 of a bottom-up image is looked up at stored row 4, and row
            // 4 at stored row 0.
            const std::uint8_t* row = buffer.Row(bottomUp ? H - 1 - y : y);
            EXPECT_TRUE(std::equal(row, row + 3 * W, reference.Pixels.begin() + 3 * W * y));
            EXPECT_EQ(row[3 * W], 0xEE);  // padding untouched
        }
        // Written back the same way, the file is upright again: the very file libjpeg
        // makes of the decoded pixels.
        const std::string out = dir.File("out.jpg");
        // The record is used again for writing: its memory fields still describe the buffer just
        // filled, so the file fields and quality are all that need setting.
        props.FileName = out.c_str();
        props.FileWidth = W;
        props.FileHeight = H;
        props.Quality = 90;
        ASSERT_EQ(ijlWrite(&props, JpegWriteImage), JpegOk);
        TJpegFixture again;
        again.Width = W;
        again.Height = H;
        again.Pixels = reference.Pixels;
        again.Quality = 90;
        // A byte-for-byte match needs the same quality on both sides, hence the 90 given twice.
        EXPECT_EQ(ReadFileBytes(out), EncodeFixture(again));
        EXPECT_EQ(ijlFree(&props), JpegOk);
    }
}

TEST(Ijl, StatusRules) {
    TTempDir dir;
    const std::string in = GradientFile(dir);
    TBuffer buffer;
    // Zeroed but not passed through ijlInit, which is the state all three calls must report.
    TJpegProperties unready{};
    EXPECT_EQ(ijlRead(&unready, JpegReadParams), JpegNotInitialised);
    EXPECT_EQ(ijlWrite(&unready, JpegWriteImage), JpegNotInitialised);
    EXPECT_EQ(ijlFree(&unready), JpegNotInitialised);

    TJpegProperties props = Record(in, buffer, false);
    EXPECT_EQ(ijlRead(&props, JpegReadParams), JpegOk);
    EXPECT_EQ(props.FileWidth, W);
    EXPECT_EQ(props.FileHeight, H);
    EXPECT_EQ(props.FileChannels, 3);
    EXPECT_EQ(props.FileColour, TJpegColour::YCbCr);
    EXPECT_LT(ijlRead(&props, 1), 0);               // no such mode
    EXPECT_LT(ijlRead(&props, JpegWriteImage), 0);  // a write mode
    EXPECT_LT(ijlRead(&props, JpegReadHalf), 0);    // memory image is full size
    props.MemChannels = 1;                          // disagrees with RGB
    EXPECT_LT(ijlRead(&props, JpegReadImage), 0);
    // Put back so that the next failure can come from the missing file alone.
    props.MemChannels = 3;
    const std::string missing = dir.File("missing.jpg");
    props.FileName = missing.c_str();
    EXPECT_EQ(ijlRead(&props, JpegReadParams), JpegCannotOpen);
    // Neither the header read nor the refused reads may have touched the pixels.
    EXPECT_EQ(buffer.Bytes, std::vector<std::uint8_t>(24 * H, 0xEE));
    EXPECT_EQ(ijlFree(&props), JpegOk);
    // The first free ended the record's life, so a second one gets the same answer as a record
    // that was not initialised.
    EXPECT_EQ(ijlFree(&props), JpegNotInitialised);
}

}  // namespace
}  // namespace bowmend::test
