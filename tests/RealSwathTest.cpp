// A real Terra MODIS 1 km granule (tests/data/README.md names its source): its scan
// pattern is found, and the correction removes the repeat at both swath edges.
//
// The measure: near a swath edge the first row of each scan repeats a row a few rows
// up in the scan before, where the two scans saw the same ground. For every scan
// boundary, the lag at which the scan's first row best matches a row above it (1 to
// 9 rows up) is found over the outer eighth of the columns; the median lag over the
// scans with data is 4 or 5 rows in the raw swath, and 1 once the scans are pulled
// together, where rows follow one another as the ground does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "TestFiles.h"
#include "engine/Jobs.h"

namespace bowmend::test {
namespace {

const std::string Granule = std::string(BOWMEND_SOURCE_DIR) + "/tests/data/terra_20110821_1115.png";
constexpr int ScanRows = 10;
constexpr int DataRows = 930;  // below, the granule holds no data

double RowDistance(const TSampleImage& image, int a, int b, int first, int last) {
    double sum = 0;
    for (int band = 0; band < image.Bands(); ++band) {
        const auto* p = image.RowAs<std::uint8_t>(band, a);
        const auto* q = image.RowAs<std::uint8_t>(band, b);
        for (int c = first; c < last; ++c) sum += std::abs(int(p[c]) - int(q[c]));
    }
    return sum;
}

// The lag whose row above best matches row r, the first of a scan.
int RepeatLag(const TSampleImage& image, int r, int first, int last) {
    int best = 1;
    for (int lag = 2; lag < ScanRows; ++lag)
        if (RowDistance(image, r, r - lag, first, last) <
            RowDistance(image, r, r - best, first, last))
            best = lag;
    return best;
}

// The median over the scans of the lag whose row above best matches the scan's first.
int MedianRepeatLag(const TSampleImage& image, int first, int last) {
    std::vector<int> lags;
    for (int r = 2 * ScanRows; r < DataRows; r += ScanRows)
        lags.push_back(RepeatLag(image, r, first, last));
    std::nth_element(lags.begin(), lags.begin() + lags.size() / 2, lags.end());
    return lags[lags.size() / 2];
}

// Of the scan boundaries at the outer tenth of the columns, either edge, the share where
// a row of the scan repeats ground of the scan before: a row 2 or more rows up matches
// it best. A result corrected at a wrong phase holds its cuts at other rows than the
// scans' first, so every row of the scan is looked at.
double RepeatShare(const TSampleImage& image) {
    const int edge = image.Width() / 10;
    int boundaries = 0, repeats = 0;
    for (int scan = 2 * ScanRows; scan + ScanRows <= DataRows; scan += ScanRows)
        for (const int first : {0, image.Width() - edge}) {
            ++boundaries;
            for (int r = scan; r < scan + ScanRows; ++r)
                if (RepeatLag(image, r, first, first + edge) > 1) {
                    ++repeats;
                    break;
                }
        }
    return double(repeats) / boundaries;
}

struct TEdgeLags {
    int Left, Right;
};

TEdgeLags EdgeLags(const TSampleImage& image) {
    const int edge = image.Width() / 8;
    return {MedianRepeatLag(image, 0, edge),
            MedianRepeatLag(image, image.Width() - edge, image.Width())};
}

TEST(RealSwath, IsFoundAs1kmPhase0) {
    const TDetectionResult found = RunDetectionJob(Granule);
    ASSERT_TRUE(found.Error.empty()) << found.Error;
    ASSERT_TRUE(found.Found.Class.has_value());
    EXPECT_EQ(*found.Found.Class, TResolution::Class1km);
    EXPECT_EQ(found.Found.Phase, 0);
}

TEST(RealSwath, CorrectionRemovesTheRepeatAtBothEdges) {
    TInputImage raw;
    OpenInputImage(Granule, raw);
    const TEdgeLags before = EdgeLags(raw.Samples);
    EXPECT_GE(before.Left, 4);
    EXPECT_GE(before.Right, 4);
    TTempDir dir;
    TJobOptions options;
    options.Output = dir.File("fixed.png");
    const TJobResult job = RunCorrectionJob(Granule, options, BatchHooks());
    ASSERT_TRUE(job.Written) << job.Error;
    // Found by the width and the pixels alike: a 1354-wide swath is a 1 km one.
    EXPECT_EQ(job.Chosen.Settings.Resolution, TResolution::Class1km);
    TInputImage fixed;
    OpenInputImage(options.Output, fixed);
    const TEdgeLags after = EdgeLags(fixed.Samples);
    std::printf("median repeat lag: left %d -> %d, right %d -> %d rows\n", before.Left, after.Left,
                before.Right, after.Right);
    EXPECT_EQ(after.Left, 1);
    EXPECT_EQ(after.Right, 1);
}

// Given no phase, the run takes the one the pixels show, 0, where the default 3 left the
// edges cut every scan; the file's line says where it came from.
TEST(RealSwath, TheDefaultRunTakesThePhaseThePixelsShow) {
    TTempDir dir;
    const struct {
        std::optional<int> Phase;
        const char* Line;
        double MaxShare;
    } cases[] = {
        {std::nullopt, "1km (width) phase 0 (pixels)", 0.1},
        {3, "1km (width) phase 3 (given)", 1},  // the default before
    };
    TInputImage raw;
    OpenInputImage(Granule, raw);
    std::printf("scan boundaries repeating the scan before: raw %.2f\n", RepeatShare(raw.Samples));
    double given3 = 0, found = 1;
    for (const auto& c : cases) {
        TJobOptions options;
        options.Phase = c.Phase;
        options.Output = dir.File("fixed.png");
        const TJobResult job = RunCorrectionJob(Granule, options, BatchHooks());
        ASSERT_TRUE(job.Written) << c.Line << ": " << job.Error;
        EXPECT_EQ(ChoiceText(job.Chosen), c.Line);
        TInputImage fixed;
        OpenInputImage(options.Output, fixed);
        const double share = RepeatShare(fixed.Samples);
        std::printf("scan boundaries repeating the scan before: %s %.2f\n", c.Line, share);
        EXPECT_LE(share, c.MaxShare) << c.Line;
        (c.Phase ? given3 : found) = share;
    }
    EXPECT_LT(found, given3);
}

}  // namespace
}  // namespace bowmend::test
