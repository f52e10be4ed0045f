#pragma once
// The brightness (blue + green + red, or three times the grey level) of a few bins of
// columns across the width, each read as one run of neighbouring columns, which keeps
// the memory read small; and how little two rows of a bin look alike.

#include <array>
#include <cstdint>
#include <vector>

#include "ScanRows.h"

namespace bowmend {

// Enough columns per bin for a steady answer; more only cost time.
int DetectionBins(int width);

class TBinBrightness {
public:
    TBinBrightness(const TScanRows& image, int bins);

    int Bins() const { return static_cast<int>(FRuns.size()); }
    int Run(int bin) const { return FRuns[bin].Count; }
    int Values() const { return FValues; }  // of a row, all bins

    // Asking for a row's runs a few rows ahead keeps the reading from waiting on each.
    void PrefetchRow(int y) const;
    // Writes Run(0) values of bin 0, then those of bin 1, and so on.
    void Row(int y, std::int16_t* out) const;

private:
    struct TRun {
        int First, Count;
    };
    const TScanRows& FImage;
    std::vector<TRun> FRuns;
    int FValues = 0;
    int FBytes = 3;
    std::array<std::int16_t, 256> FGrey{};
};

// One bin of two rows a and b of n values: 1 - their correlation (0 alike, 1 unrelated,
// 2 opposite), so neither a detector's gain nor its offset changes it; and the smaller
// of their variances.
void CompareRows(const std::int16_t* a, const std::int16_t* b, int n, float& jump, float& texture);

// The same for a row compared with many: the sums of each row's values and squares once.
struct TRunSums {
    std::int32_t Sum = 0, Squares = 0;
};
TRunSums SumRun(const std::int16_t* a, int n);
void CompareRows(const std::int16_t* a, const TRunSums& sa, const std::int16_t* b,
                 const TRunSums& sb, int n, float& jump, float& texture);

}  // namespace bowmend
