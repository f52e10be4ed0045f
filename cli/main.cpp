// bowmend-cli: the batch front end. It runs exactly what the window's Process runs.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "CliOptions.h"
#include "Parallel.h"
#include "ProcessFile.h"
#include "Version.h"

namespace {

using namespace bowmend;

std::mutex OutputLock;

// A line on stderr that rewrites itself, only when a person is watching.
TProgress ProgressFor(const std::string& path, const TCliOptions& options) {
    if (options.Quiet || options.Jobs > 1 || !isatty(STDERR_FILENO)) return {};
    return [path](int position, int maximum) {
        const int percent = maximum > 0 ? 100 * position / maximum : 0;
        std::lock_guard guard(OutputLock);
        std::fprintf(stderr, "\r%s: %3d%%", path.c_str(), percent);
        std::fflush(stderr);
    };
}

bool RunOne(const std::string& path, const TCliOptions& options, int threads) {
    const TProgress progress = ProgressFor(path, options);
    const TFileResult result = ProcessFile(path, options, threads, progress);
    std::lock_guard guard(OutputLock);
    if (progress) std::fprintf(stderr, "\r\033[K");
    if (!result.Written) {
        std::cerr << "bowmend-cli: " << path << ": " << result.Error << "\n";
        return false;
    }
    if (!options.Quiet) std::cout << "File saved to: " << result.OutputPath << std::endl;
    return true;
}

int RunAll(const TCliOptions& options) {
    const int files = static_cast<int>(options.Files.size());
    const int jobs = std::min(options.Jobs, files);
    const int threadsPerFile = std::max(1, EffectiveThreads(0) / jobs);
    std::atomic<int> next{0}, failed{0};
    auto worker = [&](int, int) {
        for (int i = next++; i < files; i = next++)
            if (!RunOne(options.Files[i], options, threadsPerFile)) ++failed;
    };
    ParallelFor(0, jobs, jobs, worker);
    return failed > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    TCliOptions options;
    try {
        options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const TUsageError& error) {
        std::cerr << "bowmend-cli: " << error.Message << "\n" << UsageText;
        return 2;
    }
    if (options.Help) {
        std::cout << UsageText;
        return 0;
    }
    if (options.Version) {
        std::cout << "bowmend-cli " << FileVersion << "\n";
        return 0;
    }
    return RunAll(options);
}
