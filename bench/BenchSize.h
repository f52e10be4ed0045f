#pragma once
// The benchmarks work at the size of a 250 m granule. BOWMEND_BENCH_ROWS makes every
// image that many rows high instead, and every case short: the test run's smoke run.

#include <cstdlib>

namespace bowmend::bench {

inline bool SmokeRun() { return std::getenv("BOWMEND_BENCH_ROWS") != nullptr; }

inline int BenchRows() {
    const char* rows = std::getenv("BOWMEND_BENCH_ROWS");
    const int n = rows ? std::atoi(rows) : 0;
    return n > 0 ? n : 8120;
}

inline double MinSeconds(double seconds) { return SmokeRun() ? 0.001 : seconds; }
inline int Repeats(int iterations) { return SmokeRun() ? 1 : iterations; }

}  // namespace bowmend::bench
