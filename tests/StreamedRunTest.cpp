// The streamed run between a reader and a writer: which failure is reported, how far
// the reading runs ahead of the writing, and what a failed run leaves behind.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "TestFiles.h"
#include "engine/stream/StreamedRun.h"
#include "engine/stream/WriteBehind.h"
#include "platform/Exceptions.h"
#include "raster/bmp/BMPRows.h"
#include "raster/jpeg/JPEGRows.h"

namespace bowmend::test {
namespace {

// Made-up 24-bit rows; the row at FailAt cannot be read.
class TFakeReader : public TPictureRowReader {
public:
    // With the default of -1 no row fails, because Read starts at 0 and counts up.
    TFakeReader(int width, int height, int failAt = -1) : FFailAt(failAt) {
        FWidth = width;
        FHeight = height;
    }
    void ReadRows(std::uint8_t* const* rows, int count) override {
        // Read runs on across calls, so FailAt is a row of the whole picture and not of one band.
        // A throw leaves Read on the bad row, so asking again fails at the same place.
        for (int k = 0; k < count; ++k, ++Read) {
            if (Read == FFailAt) throw EInvalidGraphic("row " + std::to_string(Read) + " is bad");
            for (int i = 0; i < 3 * FWidth; ++i) rows[k][i] = static_cast<std::uint8_t>(i + Read);
        }
    }
    int MissingRows() override { return 0; }

    // Atomic, because TFakeWriter looks at it from WriteRows, which may run on another thread
    // while rows are still being read.
    std::atomic<int> Read{0};

private:
    int FFailAt;
};

// Keeps nothing; the row at FailAt cannot be written.
class TFakeWriter : public TPictureRowWriter {
public:
    explicit TFakeWriter(int failAt = -1, const TFakeReader* reader = nullptr)
        : FFailAt(failAt), FReader(reader) {}
    void WriteRows(const std::uint8_t* const*, int count) override {
        for (int k = 0; k < count; ++k, ++Written) {
            if (Written == FFailAt) throw EWriteError("the disk is full");
            // Read counts finished rows and Written is the row in hand: with 200 rows read while
            // row 40 is written, the lead is 160.
            if (FReader) MostAhead = std::max(MostAhead, FReader->Read - Written);
        }
    }
    void Commit() override { Committed = true; }

    int Written = 0;
    int MostAhead = 0;  // rows read beyond the row being written
    bool Committed = false;

private:
    int FFailAt;
    const TFakeReader* FReader;
};

const TCorrectionSettings Geometry250m{
    .Resolution = TResolution::Class250m, .Phase = 3, .CorrectGeometry = true};

// What the job reports: the reader's error whenever the file has one.
std::string Failure(TPictureRowReader& reader, TPictureRowWriter& writer, int threads) {
    // Built outside both try blocks, so an exception from the constructor would escape to the test
    // instead of being returned as a reported failure.
    TStreamedRun run(reader, Geometry250m, BatchHooks(threads));
    try {
        try {
            run.Run(writer);
            writer.Commit();
        } catch (...) {
            // Two errors compete here. If draining throws the reader's error, that one leaves the
            // handler in place of the writer's; if it returns, the bare throw below passes on the
            // first failure. Commit sits in the inner try too, so a failing Commit takes the same
            // path.
            run.DrainAfterFailure();
            throw;
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    // An empty string means that both the run and the commit went through.
    return "";
}

TEST(StreamedRun, AnUnreadableFileIsReportedBeforeAFailedWrite) {
    struct Case {
        // Both are row numbers counted from 0, and -1 stands for no failure. Where both are set
        // the reader's text is expected, even though the write fails hundreds of rows earlier.
        int readFailsAt, writeFailsAt;
        const char* reported;
    } cases[] = {
        {-1, -1, ""},
        {150, -1, "row 150 is bad"},
        {0, -1, "row 0 is bad"},
        {-1, 10, "the disk is full"},
        {700, 10, "row 700 is bad"},  // long after the writing stopped
        {899, 0, "row 899 is bad"},   // the last row
    };
    for (const Case& c : cases)
        for (int threads : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "read fails at " << c.readFailsAt << ", write at "
                                            << c.writeFailsAt << ", " << threads << " threads");
            TFakeReader reader(120, 900, c.readFailsAt);
            TFakeWriter writer(c.writeFailsAt);
            EXPECT_EQ(Failure(reader, writer, threads), c.reported);
            // One failure on either side is enough to keep Commit from being reached; of the six
            // cases the first alone commits.
            EXPECT_EQ(writer.Committed, c.readFailsAt < 0 && c.writeFailsAt < 0);
        }
}

TEST(StreamedRun, ReadsOnlyAFewBandsAhead) {
    for (int threads : {1, 2}) {
        TFakeReader reader(300, 4000);
        TFakeWriter writer(-1, &reader);
        TStreamedRun run(reader, Geometry250m, BatchHooks(threads));
        // The result is far wider than the 300-pixel source, so a writer has to be sized from
        // ResultWidth and not from the reader.
        EXPECT_EQ(run.ResultWidth(), 9320);
        run.Run(writer);
        EXPECT_EQ(writer.Written, 4000);
        EXPECT_EQ(reader.Read, 4000);
        // A batch of four 40-row bands, its next row, and a few chunks read ahead.
        EXPECT_LE(writer.MostAhead, 600) << threads << " threads";
    }
}

TEST(StreamedRun, AFailedRunLeavesTheEarlierFile) {
    TTempDir dir;
    for (const char* name : {"out.bmp", "out.jpg"}) {
        SCOPED_TRACE(name);
        const std::string output = dir.File(name);
        const std::vector<std::uint8_t> earlier{1, 2, 3};
        WriteFileBytes(output, earlier);
        // Row 500 of 900 is bad, so the run fails after the output has been started and Commit is
        // not called.
        TFakeReader reader(120, 900, 500);
        TStreamedRun run(reader, Geometry250m, BatchHooks(2));
        // The writer lives for one pass of the loop. Its destructor has run by the time the folder
        // is counted below, so any clean-up it does is part of what is tested.
        const auto writer = std::string(name).ends_with(".bmp")
                                ? CreateBmpRows(output, run.ResultWidth(), 900)
                                : CreateJpegRows(output, run.ResultWidth(), 900, 88, "comment");
        EXPECT_THROW(run.Run(*writer), EInvalidGraphic);
    }
    // Nothing left behind: no temporary file, and the earlier files as they were.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
    for (const char* name : {"out.bmp", "out.jpg"})
        EXPECT_EQ(ReadFileBytes(dir.File(name)), (std::vector<std::uint8_t>{1, 2, 3}));
}

// Keeps the first byte of every row it is given.
class TKeepingWriter : public TPictureRowWriter {
public:
    explicit TKeepingWriter(int failAt) : FFailAt(failAt) {}
    void WriteRows(const std::uint8_t* const* rows, int count) override {
        for (int k = 0; k < count; ++k) {
            // The number of kept bytes is the index of the next row, so failing at 500 leaves
            // exactly rows 0 to 499 in Firsts.
            if (static_cast<int>(Firsts.size()) == FFailAt) throw EWriteError("the disk is full");
            Firsts.push_back(rows[k][0]);
        }
    }
    void Commit() override { Committed = true; }

    std::vector<std::uint8_t> Firsts;
    bool Committed = false;

private:
    int FFailAt;
};

TEST(WriteBehind, HandsOnEveryRowInOrderAndRaisesTheWritersFailure) {
    struct Case {
        // The last failing cases, 999 of 1000 and 2 of 3, hit the final row, where no further
        // WriteRows call follows that could raise the error and Commit has to.
        int rows, failAt;
    } cases[] = {{0, -1},    {1, -1},   {15, -1},    {16, -1},    {17, -1},
                 {1000, -1}, {1000, 0}, {1000, 500}, {1000, 999}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, failing at " << c.failAt);
        TKeepingWriter writer(c.failAt);
        std::string failure;
        try {
            // Declared inside the try so that it is destroyed before the checks below read the
            // writer, whether the pass ended normally or by an exception.
            TWriteBehind behind(writer, 5);
            for (int r = 0; r < c.rows; ++r) {
                // The row dies with each turn of the loop, so its bytes must have been taken over
                // before WriteRows returns. The first byte is the row number modulo 256: row 257
                // carries 1.
                const std::uint8_t row[5] = {static_cast<std::uint8_t>(r), 1, 2, 3, 4};
                const std::uint8_t* rows[1] = {row};
                behind.WriteRows(rows, 1);
            }
            behind.Commit();
        } catch (const EWriteError& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure, c.failAt < 0 ? "" : "the disk is full");
        EXPECT_EQ(writer.Committed, c.failAt < 0);
        const int written = c.failAt < 0 ? c.rows : c.failAt;
        // An ASSERT, since the loop below indexes Firsts up to this count.
        ASSERT_EQ(static_cast<int>(writer.Firsts.size()), written);
        for (int r = 0; r < written; ++r) ASSERT_EQ(writer.Firsts[r], static_cast<std::uint8_t>(r));
    }
}

// A run that fails elsewhere stops the writing thread, whatever it holds.
TEST(WriteBehind, StopsWhenLeftUnfinished) {
    TKeepingWriter writer(-1);
    {
        // The block ends without Commit, so the destructor has to finish on its own; if it waited
        // for a commit, the test would hang here.
        TWriteBehind behind(writer, 5);
        const std::uint8_t row[5] = {};
        const std::uint8_t* rows[1] = {row};
        for (int r = 0; r < 100; ++r) behind.WriteRows(rows, 1);
    }
    // Just an upper bound: how many of the 100 rows reached the writer before the stop depends on
    // timing.
    EXPECT_LE(writer.Firsts.size(), 100u);
    EXPECT_FALSE(writer.Committed);
}

}  // namespace
}  // namespace bowmend::test
