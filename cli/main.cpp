// bowmend-cli: the batch front end. It runs exactly what the window's Process runs.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <vector>

#include "CliOptions.h"
#include "engine/core/Parallel.h"
#include "engine/job/CorrectionJob.h"
#include "engine/job/DetectionJob.h"
#include "engine/job/LibraryVersions.h"
#include "engine/job/OutputClaims.h"
#include "platform/Version.h"

namespace {

using namespace bowmend;

std::mutex OutputLock;

void ReportFailure(const std::string& path, const std::string& why) {
    std::lock_guard guard(OutputLock);
    std::cerr << "bowmend-cli: " << path << ": " << why << "\n";
}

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
    TCorrectionHooks hooks = BatchHooks(threads);
    hooks.Progress = ProgressFor(path, options);
    const TJobResult result = RunCorrectionJob(path, options.Job, hooks);
    if (hooks.Progress) {
        std::lock_guard guard(OutputLock);
        std::fprintf(stderr, "\r\033[K");
    }
    if (!result.Written) {
        ReportFailure(path, result.Error);
        return false;
    }
    if (!result.Warning.empty()) ReportFailure(path, result.Warning);
    std::lock_guard guard(OutputLock);
    if (!options.Quiet) std::cout << "File saved to: " << result.OutputPath << std::endl;
    return true;
}

bool DetectOne(const std::string& path) {
    const TDetectionResult result = RunDetectionJob(path);
    if (!result.Error.empty()) {
        ReportFailure(path, result.Error);
        return false;
    }
    std::lock_guard guard(OutputLock);
    std::cout << path << ": " << DetectionText(result.Found) << std::endl;
    return true;
}

// Files whose result would overwrite an earlier file's fail before anything runs.
std::vector<std::string> ClaimOutputs(const TCliOptions& options, int& failed) {
    TOutputClaims claims;
    std::vector<std::string> runnable;
    for (const std::string& path : options.Files) {
        const std::string output = ResultPath(path, options.Job.Output);
        if (const auto earlier = claims.Claim(path, output)) {
            ReportFailure(path, "its result " + output + " would replace the result of " +
                                    *earlier + "; rename one of them");
            ++failed;
        } else {
            runnable.push_back(path);
        }
    }
    return runnable;
}

int RunAll(const TCliOptions& options) {
    int claimFailures = 0;
    const std::vector<std::string> files =
        options.Detect ? options.Files : ClaimOutputs(options, claimFailures);
    const int count = static_cast<int>(files.size());
    const int jobs = std::max(1, std::min(options.Jobs, count));
    // A picture given two threads or more is read on one while it is corrected and
    // written on another; given one, it is read, corrected and written in turn. Either
    // way the files running at once keep to their share of the cores.
    const int threadsPerFile = std::max(1, EffectiveThreads(0) / jobs);
    std::atomic<int> next{0}, failed{claimFailures};
    auto worker = [&](int, int) {
        for (int i = next++; i < count; i = next++)
            if (!(options.Detect ? DetectOne(files[i]) : RunOne(files[i], options, threadsPerFile)))
                ++failed;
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
        std::cerr << "bowmend-cli: " << error.Message << "\n" << UsageText();
        return 2;
    }
    if (options.Help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.Version) {
        std::cout << "bowmend-cli " << FileVersion << "\n" << LibraryVersions();
        return 0;
    }
    return RunAll(options);
}
