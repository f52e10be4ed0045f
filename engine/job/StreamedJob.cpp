#include "StreamedJob.h"

#include "DetectionJob.h"
#include "engine/detect/GatheredRows.h"
#include "engine/stream/StreamedRun.h"
#include "platform/InputFile.h"
#include "raster/bmp/BMPRows.h"
#include "raster/jpeg/JPEGRows.h"

namespace bowmend {

namespace {

std::unique_ptr<TPictureRowWriter> CreateRows(const std::string& output, TImageKind kind, int width,
                                              int height) {
    if (kind == TImageKind::Bmp) return CreateBmpRows(output, width, height);
    return CreateJpegRows(output, width, height, JpegQuality, std::string(JpegCreditLine));
}

// The detection reads the file once, keeping only the rows it judges, before the run
// reads it again.
TScanGuess StreamedGuess(const std::string& path, const TJobOptions& options, TScanGuess guess) {
    if (!options.DetectClass && !options.DetectPhase) return guess;
    return DetectedGuess(TGatheredRows(*OpenPictureRows(path)), options, guess);
}

}  // namespace

std::unique_ptr<TPictureRowReader> OpenPictureRows(const std::string& path) {
    const TImageKind kind = InputKindOf(path);
    if (kind != TImageKind::Bmp && kind != TImageKind::Jpeg) return nullptr;
    CheckInputFile(path);
    return kind == TImageKind::Bmp ? OpenBmpRows(path) : OpenJpegRows(path);
}

// In the order the whole-image job meets them, once the file is read.
bool RunStreamedJob(const std::string& path, const TJobOptions& options,
                    const TCorrectionHooks& hooks, TJobResult& job) {
    const TImageKind kind = InputKindOf(path);
    const auto reader = OpenPictureRows(path);
    if (!reader) return false;
    const int width = reader->Width(), height = reader->Height();
    TJobResult chosen;
    const TCorrectionSettings settings =
        JobSettings(options, StreamedGuess(path, options, GuessScanPattern(path, width)), chosen);
    TStreamedRun run(*reader, settings, hooks);
    std::string output;
    int missing = 0;
    try {
        output = options.Output.empty() ? ResultFileName(path, kind) : options.Output;
        CheckOutputIsNotInput(path, output);
        job.Resolution = chosen.Resolution;
        job.Phase = chosen.Phase;
        CheckResultSizes(settings, width, height);
        const auto writer = CreateRows(output, kind, run.ResultWidth(), height);
        missing = run.Run(*writer);
        writer->Commit();
    } catch (...) {
        run.DrainAfterFailure();
        throw;
    }
    job.Written = true;
    job.OutputPath = output;
    job.Warning = JoinedWarnings(MissingRowsWarning(missing, height), chosen.Warning);
    return true;
}

}  // namespace bowmend
