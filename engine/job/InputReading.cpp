/*
 * Opens a planned input by its kind: BMP and JPEG through their own decoders, everything else
 * through GDAL. Each route comes in two forms, a whole decoded image or a reader that yields rows.
 * Both GDAL routes for samples run inside one wrapper, which words the errors and refuses outright
 * in a build without GDAL. Dataset listings go to GDAL directly and come back empty in such a
 * build.
 */
#include "InputReading.h"

#include "platform/PathRules.h"
#include "raster/bmp/BMPRows.h"
#include "raster/jpeg/JPEGRows.h"
#include "raster/jpeg/JPEG_IO.h"
#ifdef BOWMEND_HAVE_GDAL
#include "raster/gdal/GDALFiles.h"
#endif

namespace bowmend {

namespace {

// A file named as a JPEG that is none keeps the JPEG reader's words before GDAL's.
template <class Read>
void ReadingSamples(const std::string& path, const Read& read) {
#ifdef BOWMEND_HAVE_GDAL
    try {
        read();
    } catch (const EInvalidGraphic& error) {
        const std::string ext = LowerCaseAscii(ExtractFileExt(path));
        // Other names pass the original exception on untouched. The reworded one keeps its error
        // kind, so callers that sort failures by kind see no difference.
        if (ext != ".jpg" && ext != ".jpeg") throw;
        throw EInvalidGraphic(
            "Cannot read \"" + path +
                "\": not a JPEG file that can be read, nor another image: " + error.what(),
            error.Kind());
    }
#else
    (void)path;
    (void)read;
    throw EInvalidGraphic("this build reads no science rasters (built without GDAL)",
                          TErrorKind::Unsupported);
#endif
}

void ReadSamples(const std::string& path, const std::vector<int>& bands, TSampleImage& samples) {
    ReadingSamples(path, [&] {
#ifdef BOWMEND_HAVE_GDAL
        ReadGdalImage(path, samples, bands);
#else
        (void)bands;
        (void)samples;
#endif
    });
}

}  // namespace

void ReadInput(TPlan& plan, TInputImage& input) {
    // Decoding goes into a local image and moves to input only at the end, so a read that raises
    // leaves the caller's previous image as it was.
    TInputImage read;
    if (plan.InputKind == TImageKind::Bmp)
        LoadBmpFile(read.Image, OpenedInput(plan));
    else if (plan.InputKind == TImageKind::Jpeg)
        LoadJpegFile(read.Image, OpenedInput(plan));
    else
        ReadSamples(plan.Input, plan.Options.Bands, read.Samples);
    input.Image.Swap(read.Image);
    input.Image.Modified();
    input.Samples = std::move(read.Samples);
    input.Path = plan.Input;
    input.Kind = plan.InputKind;
}

std::string InputWarning(const TInputImage& input) {
    // Missing rows and damage are recorded on the picture, which stays empty for science samples,
    // so there is nothing to report for them.
    if (input.IsSamples()) return {};
    return ReadingWarning(input.Image.MissingRows, input.Height(), input.Image.Damage);
}

void OpenInputImage(const std::string& path, TInputImage& input) {
    TPlan plan = PlanInput(path);
    ReadInput(plan, input);
}

std::vector<std::string> DatasetNamesIn(const std::string& path) {
    std::vector<std::string> names;
    for (TGdalDataset& dataset : DescribedDatasetsIn(path))
        names.push_back(std::move(dataset.Name));
    return names;
}

std::vector<TGdalDataset> DescribedDatasetsIn(const std::string& path) {
#ifdef BOWMEND_HAVE_GDAL
    return GdalSubdatasets(path);
#else
    (void)path;
    return {};
#endif
}

std::unique_ptr<TPictureRowReader> OpenPictureRows(TPlan& plan) {
    if (plan.InputKind == TImageKind::Bmp) return OpenBmpRows(OpenedInput(plan));
    if (plan.InputKind == TImageKind::Jpeg) return OpenJpegRows(OpenedInput(plan));
    // Null is no failure: it tells the caller that this input has no picture rows to stream.
    return nullptr;
}

}  // namespace bowmend

namespace bowmend {

std::unique_ptr<TSampleRowReader> OpenSampleRows(const TPlan& plan) {
    std::unique_ptr<TSampleRowReader> rows;
    // The reader is handed out through the captured variable. Without GDAL the wrapper raises
    // before this could return null.
    ReadingSamples(plan.Input, [&] {
#ifdef BOWMEND_HAVE_GDAL
        rows = OpenGdalRows(plan.Input, plan.Options.Bands);
#endif
    });
    return rows;
}

}  // namespace bowmend
