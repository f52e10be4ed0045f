/*
 * Splits the bow-tie position of every row and column of a band into a whole source row and a
 * fraction. Rows are planned in parallel; each iteration writes only its own row's runs and
 * stretch of weights, so no locking is needed.
 */
#include "BandPlan.h"

#include "BowTieModel.h"
#include "ExactWeights.h"
#include "Parallel.h"

namespace bowmend {

TBandPlan::TBandPlan(int width, int scanHeight, bool nearest, int threads)
    : FWidth(width),
      FRows(scanHeight),
      FWeights(
          std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(width) * scanHeight)) {
    const TBowTieRows model(width, scanHeight);
    ParallelFor(0, scanHeight, threads, [&](int lo, int hi) {
        for (int i = lo; i < hi; ++i) {
            TBandRow& row = FRows[i];
            float* weights = FWeights.get() + static_cast<std::size_t>(i) * FWidth;
            for (int c = 0; c < FWidth; ++c) {
                const float y = nearest ? NearerRow(model(i, c)) : model(i, c);
                const int yt = static_cast<int>(y);
                weights[c] = y - static_cast<float>(yt);
                if (ScaledWeight(weights[c]) < 0) row.Inexact.push_back({c, yt});
                // Columns come in ascending order, so a run grows until yt changes and a row's
                // runs cover it without gaps.
                if (row.Runs.empty() || row.Runs.back().SourceRow != yt)
                    row.Runs.push_back({c, c + 1, yt});
                else
                    row.Runs.back().Last = c + 1;
            }
        }
    });
}

}  // namespace bowmend
