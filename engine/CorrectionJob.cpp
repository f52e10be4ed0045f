/*
 * Takes one image file through reading, correcting and writing, and hands back the outcome as a
 * value. RunCorrectionJob settles the output path and the resolution class from the decoded input,
 * then CorrectImage checks the sizes, prepares the result and passes both images to RemoveBowTie.
 * Each step depends on the one before it, and a standard exception from any of them ends up as the
 * job's error text.
 */
#include "CorrectionJob.h"

#include "BMPFormat.h"
#include "Exceptions.h"
#include "FileRules.h"
#include "Geometry.h"
#include "InputFile.h"

namespace bowmend {

namespace {

void CheckResultSize(std::int64_t width, std::int64_t height) {
    // The height is widened to 64 bits so that the product cannot wrap at 32 bits and slip under
    // the cap.
    if (RowStride(width, TPixelFormat::pf24bit) * static_cast<std::uint64_t>(height) >
        MaxPixelBytes)
        throw EInvalidGraphic("The result would be too large: " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels at 24 bits need more than 2 GiB");
}

void SizeResultImage(TExtBitmap& result, const TExtBitmap& source) {
    result.SetPixelFormat(TPixelFormat::pf24bit);
    result.SetBrushColor(clBlack);
    result.SetSize(source.Width(), source.Height());
}

}  // namespace

void CorrectImage(const TExtBitmap& source, TExtBitmap& result, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks) {
    // The result starts at the source's size even when the stretch follows, so both sizes have to
    // pass.
    CheckResultSize(source.Width(), source.Height());
    if (settings.CorrectGeometry && source.Width() >= 2) {
        // The table's entry count is the stretched width. Checking it here refuses an oversized
        // result before the band work is spent on it.
        const auto widened = ColumnTable(settings.Resolution, source.Width()).size();
        CheckResultSize(static_cast<std::int64_t>(widened), source.Height());
    }
    SizeResultImage(result, source);
    RemoveBowTie(source, result, settings, hooks);
}

// With no output given, "scan.bmp" becomes "scan.bowfix.bmp". A given output is used as it stands,
// extension included.
std::string ResultPath(const std::string& inputPath, const std::string& output) {
    return output.empty() ? OutputFileName(inputPath, ImageKindOf(inputPath) == TImageKind::Bmp)
                          : output;
}

void CheckOutputIsNotInput(const std::string& inputPath, const std::string& outputPath) {
    if (SameFile(inputPath, outputPath))
        throw EFCreateError("the output " + outputPath +
                            " is the input file itself; it would be replaced");
}

TJobResult RunCorrectionJob(const std::string& path, const TJobOptions& options,
                            const TCorrectionHooks& hooks) {
    TJobResult job;
    try {
        TInputImage input;
        OpenInputImage(path, input);
        if (input.Image.Empty()) throw EInvalidGraphic("the image is empty");
        const std::string output = ResultPath(path, options.Output);
        // Must come before the write, since a result written over its own input would destroy the
        // source.
        CheckOutputIsNotInput(path, output);
        // The user's choice wins over the guess. It is stored before correcting, so a job that
        // fails later still reports its class.
        job.Resolution = options.Resolution ? options.Resolution
                                            : GuessResolutionClass(path, input.Image.Width(),
                                                                   TResolution::Class250m);
        TExtBitmap result;
        CorrectImage(input.Image, result,
                     {.Resolution = job.Resolution,
                      .Phase = options.Phase,
                      .CorrectGeometry = options.Geometry,
                      .Full = !options.Preview,
                      .Nearest = options.Nearest},
                     hooks);
        // The format follows the input's kind, not the extension of the output name.
        WriteResultImage(result, output, input.Kind);
        // Reached only when the write did not throw, so a failed job keeps Written false and
        // OutputPath empty.
        job.Written = true;
        job.OutputPath = output;
    } catch (const std::exception& e) {
        // Also running out of memory: one file must not end a batch.
        job.Error = e.what();
    }
    return job;
}

}  // namespace bowmend
