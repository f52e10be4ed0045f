/*
 * Takes one image from its path to a written result: read, size the result, choose the class,
 * correct, write. Each step needs the one before it, and failures come back as a TFileResult with
 * the reason in Error, so a caller sees no std::exception from the steps inside the try.
 */
#include "ProcessFile.h"

#include "CorrectionRun.h"
#include "Exceptions.h"
#include "FileExists.h"
#include "FileRules.h"
#include "ImageFiles.h"

namespace bowmend {

namespace {

TFileResult Failed(std::string why) { return {false, "", std::move(why)}; }

}  // namespace

TFileResult ProcessFile(const std::string& path, const TCliOptions& options, int threads,
                        const TProgress& progress) {
    if (!FileExists(path)) return Failed("no such file");
    try {
        TExtBitmap source;
        if (!ReadInputImage(source, path)) return Failed("not a JPEG file that can be read");
        if (source.Empty()) return Failed("the image is empty");
        TExtBitmap result;
        SizeResultImage(result, source);
        // A class set in the options wins over the guess. The guess needs the width, so it can
        // come only after the image is read.
        const int resolution =
            options.ResolutionIndex.value_or(GuessResolutionClass(path, source.Width(), 0));
        TCorrectionHooks hooks;
        hooks.Progress = progress;
        hooks.IdlePriority = false;
        hooks.Threads = threads;
        RemoveBowTie(source, result,
                     {resolution, options.Phase, options.Geometry, !options.Preview}, hooks);
        const bool bmp = IsBmpFile(path);
        const std::string output =
            options.Output.empty() ? OutputFileName(path, bmp) : options.Output;
        if (!WriteResultImage(result, output, bmp)) return Failed("nothing to write");
        return {true, output, ""};
    } catch (const std::exception& e) {
        return Failed(e.what());
    }
}

}  // namespace bowmend
