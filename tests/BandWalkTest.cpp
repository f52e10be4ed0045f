// Where the scan bands lie, worked out by hand for each case.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/BandWalk.h"

namespace bowmend {
namespace {

struct TWalkCase {
    int Height, S, Phase;
    bool Full;
    TLastBand Last;
    int BandCount;
    std::vector<int> Admitted;   // band starts
    std::vector<int> Corrected;  // band starts
    int Top, Bottom;             // rows covered
};

std::vector<int> Starts(const TBandWalk& walk, bool corrected) {
    std::vector<int> starts;
    // Runs one past the last band on purpose: the walk must answer false for index BandCount()
    // too, or an extra start would show up in the list.
    for (int k = 0; k <= walk.BandCount(); ++k)
        if (corrected ? walk.Corrected(k) : walk.Admitted(k)) starts.push_back(walk.Start(k));
    return starts;
}

TEST(BandWalk, BandsCoverageAndPreview) {
    // Below admits a band only if the row after it exists as well. At s 40 and phase 3 the third
    // band covers rows 77 to 116 and needs row 117, so it is admitted in 120 rows but not in 117.
    // Inside asks only for the band's own rows.
    constexpr auto Below = TLastBand::RowBelowInside, Inside = TLastBand::RowsInside;
    const TWalkCase cases[] = {
        {120, 40, 3, true, Below, 4, {-3, 37, 77}, {-3, 37, 77}, 0, 117},
        {120, 40, 25, true, Below, 4, {15, 55}, {15, 55}, 15, 95},  // -25 starts too high
        {117, 40, 3, true, Below, 4, {-3, 37}, {-3, 37}, 0, 77},
        {20, 5, 2, true, Below, 5, {-2, 3, 8, 13}, {-2, 3, 8, 13}, 0, 18},
        {20, 5, 3, true, Below, 5, {2, 7, 12}, {2, 7, 12}, 2, 17},
        {10, 40, 3, true, Below, 2, {}, {}, 0, 0},
        // A height of whole scans at phase 0: the last scan needs the row below it.
        {120, 40, 0, true, Below, 4, {0, 40}, {0, 40}, 0, 80},
        {120, 40, 0, true, Inside, 4, {0, 40, 80}, {0, 40, 80}, 0, 120},
        {20, 5, 3, true, Inside, 5, {2, 7, 12}, {2, 7, 12}, 2, 17},
        // Previews correct the middle band and four on either side.
        {360,
         40,
         0,
         false,
         Below,
         10,
         {0, 40, 80, 120, 160, 200, 240, 280},
         {40, 80, 120, 160, 200, 240, 280},
         0,
         320},
    };
    for (const TWalkCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Height << " rows, s " << c.S << ", phase " << c.Phase
                     << (c.Full ? "" : ", preview") << (c.Last == Inside ? ", rows inside" : ""));
        const TBandWalk walk(c.Height, c.S, c.Phase, c.Full, c.Last);
        EXPECT_EQ(walk.BandCount(), c.BandCount);
        EXPECT_EQ(Starts(walk, false), c.Admitted);
        EXPECT_EQ(Starts(walk, true), c.Corrected);
        // Coverage follows the admitted bands, not the corrected ones. In the preview case the
        // middle of 10 bands is 5, so bands 1 to 9 are wanted, but 8 and 9 are not admitted;
        // starts 40 to 280 are corrected while coverage still begins at row 0.
        EXPECT_EQ(walk.CoveredTop(), c.Top);
        EXPECT_EQ(walk.CoveredBottom(), c.Bottom);
    }
}

TEST(BandWalk, PreviewOfALongImage) {
    const TBandWalk walk(2000, 40, 3, false);
    std::vector<int> corrected;
    for (int k = 0; k <= walk.BandCount(); ++k)
        if (walk.Corrected(k)) corrected.push_back(k);
    // There are 51 bands, so the middle one is 25 and four on either side give 21 to 29.
    EXPECT_EQ(corrected, (std::vector<int>{21, 22, 23, 24, 25, 26, 27, 28, 29}));
    EXPECT_EQ(walk.FirstAdmitted(), 0);
    // Band 49 starts at 49 x 40 - 3 = 1957 and ends before row 1997, inside the image; band 50
    // would run to 2037.
    EXPECT_EQ(walk.EndAdmitted(), 50);
}

}  // namespace
}  // namespace bowmend
