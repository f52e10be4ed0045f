// The remap table and the bow-tie model, to the last bit of the stored floats.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/core/BowTieModel.h"
#include "engine/pictures/RemapArray.h"

namespace bowmend {
namespace {

TEST(BowTieModel, KnownRowsAtTheEdgesAndTheCentre) {
    struct Case {
        int width, s, row, column;
        float y;
    } cases[] = {
        {5416, 40, 0, 0, 9.9449997f},    {5416, 40, 39, 0, 29.0550003f},
        {5416, 40, 0, 5415, 9.9449997f}, {5416, 40, 39, 5415, 29.0550003f},
        {5416, 40, 0, 1354, 2.4853318f}, {5416, 40, 39, 2707, 39.0f},
        {5416, 40, 39, 2708, 39.0f},     {677, 5, 0, 0, 1.02f},
        {677, 5, 4, 0, 2.98f},           {677, 5, 3, 338, 3.0f},  // odd width: exact centre
    };
    for (const Case& c : cases)
        EXPECT_EQ(BowTieRow(c.width, c.s, c.row, c.column), c.y)
            << c.width << " wide, s " << c.s << ", row " << c.row << ", column " << c.column;
    // An even width has its centre between columns 2707 and 2708, so row 0 keeps a tiny offset
    // there. Row 39 shows exactly 39 because floats of that size lie about 3.8e-6 apart and the
    // offset rounds away.
    for (int column : {2707, 2708}) {
        const float y = BowTieRow(5416, 40, 0, column);
        EXPECT_GT(y, 3.38e-7f);
        EXPECT_LT(y, 3.40e-7f);
    }
}

TEST(BowTieModel, TableHoldsIdentityColumnsAndRowsInsideTheBand) {
    TRemapArray table(677, 5);
    FillBowTieTable(table);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 677; ++c) {
            // The correction moves pixels only up or down, so each column maps to itself.
            ASSERT_EQ(table.X(c, r), static_cast<float>(c));
            ASSERT_EQ(table.Y(c, r), BowTieRow(677, 5, r, c));
            ASSERT_GE(table.Y(c, r), 0.0f);
            // The last row of a 5-row band is 4; a larger value would reach into the next band.
            ASSERT_LE(table.Y(c, r), 4.0f);
        }
}

TEST(RemapArray, NewTablesHoldTheSentinelAndIgnoreOutsideEntries) {
    // The bit pattern is pinned as well as the value; 1e10 is 9765625 x 1024, so a float holds it
    // exactly.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(RemapSentinel), 0xD01502F9u);
    EXPECT_EQ(RemapSentinel, -1.0e10f);
    TRemapArray table(7, 3);
    // The stride counts bytes: 7 floats of 4 bytes need at least 28.
    EXPECT_GE(table.FStride, 28);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(table.X(c, r)), 0xD01502F9u);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(table.Y(c, r)), 0xD01502F9u);
        }
    // One step outside each edge of the 7 x 3 table; these writes must do nothing.
    for (auto [c, r] : {std::pair{-1, 0}, {7, 0}, {0, -1}, {0, 3}})
        SetRemapEntry(table, c, r, 1, 1);
    SetRemapEntry(table, 6, 2, 1.5f, 2.5f);
    EXPECT_EQ(table.X(6, 2), 1.5f);
    EXPECT_EQ(table.Y(6, 2), 2.5f);
    EXPECT_EQ(table.X(5, 2), RemapSentinel);
    table.SetTableSize(7, 3);  // same size: kept
    EXPECT_EQ(table.X(6, 2), 1.5f);
    table.SetTableSize(4, 2);
    EXPECT_EQ(table.Width(), 4);
    EXPECT_EQ(table.X(3, 1), RemapSentinel);
}

}  // namespace
}  // namespace bowmend
