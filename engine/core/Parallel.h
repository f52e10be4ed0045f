#pragma once
// Splits [begin, end) into one part per thread; the calling thread takes the first part
// and every thread is joined before this returns.

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace bowmend {

// 0 asks for one thread per core.
inline int EffectiveThreads(int threads) {
    if (threads > 0) return threads;
    return std::max(1u, std::thread::hardware_concurrency());
}

template <typename Work>
void ParallelFor(int begin, int end, int threads, const Work& work) {
    const int count = end - begin;
    const int parts = std::max(1, std::min(EffectiveThreads(threads), count));
    if (parts <= 1) {
        if (count > 0) work(begin, end);
        return;
    }
    std::vector<std::exception_ptr> errors(parts);
    auto run = [&](int part) {
        const int lo = begin + static_cast<int>(static_cast<long long>(count) * part / parts);
        const int hi = begin + static_cast<int>(static_cast<long long>(count) * (part + 1) / parts);
        try {
            work(lo, hi);
        } catch (...) {
            errors[part] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (int part = 1; part < parts; ++part) helpers.emplace_back(run, part);
        run(0);
    }
    for (const auto& error : errors)
        if (error) std::rethrow_exception(error);
}

}  // namespace bowmend
