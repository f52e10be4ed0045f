// bowmend-cli: the batch front end. It runs exactly what the window's Process runs.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <vector>

#include "CliOptions.h"
#include "engine/Jobs.h"
#include "platform/CommandLine.h"
#include "platform/Version.h"

namespace {

using namespace bowmend;

std::mutex OutputLock;

constexpr const char* TryHelp = "Try 'bowmend-cli --help' for more information.\n";

void ReportFailure(const std::string& path, const std::string& why) {
    std::lock_guard guard(OutputLock);
    std::cerr << "bowmend-cli: " << path << ": " << why << "\n";
}

// A line on stderr that rewrites itself, only when a person is watching.
TProgress ProgressFor(const std::string& path, const TCliOptions& options) {
    if (options.Quiet || options.Jobs > 1 || !ErrorIsTerminal()) return {};
    return [path](int position, int maximum) {
        const int percent = maximum > 0 ? 100 * position / maximum : 0;
        std::lock_guard guard(OutputLock);
        std::fprintf(stderr, "\r%s: %3d%%", path.c_str(), percent);
        std::fflush(stderr);
    };
}

// "pass.bmp: 1km (pixels, confidence 0.98) phase 0 (pixels)", with -v the time taken.
std::string ChoiceLine(const std::string& path, const TJobResult& result, double seconds,
                       const TCliOptions& options) {
    std::string line = path + ": " + ChoiceText(result.Chosen);
    if (!options.Verbose) return line;
    char time[64];
    std::snprintf(time, sizeof time, ", read, corrected and written in %.2f s", seconds);
    return line + time;
}

bool RunOne(TPlan& plan, const TCliOptions& options, int threads) {
    const std::string& path = plan.Input;
    TCorrectionHooks hooks = BatchHooks(threads);
    hooks.Progress = ProgressFor(path, options);
    const auto start = std::chrono::steady_clock::now();
    const TJobResult result = RunPlan(plan, hooks);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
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
    if (!options.Quiet)
        std::cout << ChoiceLine(path, result, took.count(), options) << "\n"
                  << "File saved to: " << result.OutputPath << std::endl;
    return true;
}

bool DetectOne(const std::string& path) {
    const TDetectionResult result = RunDetectionJob(path);
    if (!result.Error.empty()) {
        ReportFailure(path, result.Error);
        return false;
    }
    std::lock_guard guard(OutputLock);
    std::cout << path << ": " << DetectionLine(result.Found) << std::endl;
    return true;
}

// Plans keep their input open from planning to the run, up to this many at once; the
// inputs of longer batches are opened again when their turn comes.
constexpr std::size_t OpenPlans = 32;

struct TBatch {
    std::vector<TPlan> Plans;
    int Failed = 0;
    bool Usage = false;  // a request no file can change: nothing runs
};

// Every file planned before any runs: files that cannot be planned, and files whose
// result would replace another input or an earlier file's result, fail here.
TBatch PlanAll(const TCliOptions& options) {
    TBatch batch;
    std::vector<std::string> files;
    for (const std::string& path : options.Files) {
        // A second run over a glob meets the first run's results among the inputs.
        if (options.Files.size() > 1 && IsResultName(path))
            ReportFailure(path, "skipped: already a result (name it alone to correct it again)");
        else
            files.push_back(path);
    }
    std::vector<TBatchEntry> entries = PlanBatch(files, options.Job, OpenPlans);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Plan) {
            batch.Plans.push_back(std::move(*entries[i].Plan));
            continue;
        }
        ReportFailure(files[i], entries[i].Error);
        ++batch.Failed;
        batch.Usage = batch.Usage || entries[i].ErrorKind == TErrorKind::Usage;
    }
    return batch;
}

// A picture given two threads or more is read on one while it is corrected and
// written on another; given one, it is read, corrected and written in turn. Either
// way the files running at once keep to their share of the cores.
template <class One>
int RunEach(int count, int jobs, const One& one) {
    jobs = std::max(1, std::min(jobs, count));
    const int threadsPerFile = std::max(1, EffectiveThreads(0) / jobs);
    std::atomic<int> next{0}, failed{0};
    auto worker = [&](int, int) {
        for (int i = next++; i < count; i = next++)
            if (!one(i, threadsPerFile)) ++failed;
    };
    ParallelFor(0, jobs, jobs, worker);
    return failed;
}

int RunAll(const TCliOptions& options) {
    if (options.Detect) {
        const int failed = RunEach(static_cast<int>(options.Files.size()), options.Jobs,
                                   [&](int i, int) { return DetectOne(options.Files[i]); });
        return failed > 0 ? 1 : 0;
    }
    TBatch batch = PlanAll(options);
    if (batch.Usage) {
        std::cerr << TryHelp;
        return 2;
    }
    const int failed =
        RunEach(static_cast<int>(batch.Plans.size()), options.Jobs, [&](int i, int threads) {
            const bool written = RunOne(batch.Plans[i], options, threads);
            batch.Plans[i].File.reset();
            return written;
        });
    return failed + batch.Failed > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareConsole();
    TCliOptions options;
    try {
        options = ParseCommandLine(ProgramArguments(argc, argv));
    } catch (const TUsageError& error) {
        std::cerr << "bowmend-cli: " << error.Message << "\n" << TryHelp;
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
