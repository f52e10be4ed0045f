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
void ReadSamples(const std::string& path, TSampleImage& samples) {
#ifdef BOWMEND_HAVE_GDAL
    try {
        ReadGdalImage(path, samples);
    } catch (const EInvalidGraphic& error) {
        const std::string ext = LowerCaseAscii(ExtractFileExt(path));
        if (ext != ".jpg" && ext != ".jpeg") throw;
        throw EInvalidGraphic(
            "Cannot read \"" + path +
                "\": not a JPEG file that can be read, nor another image: " + error.what(),
            error.Kind());
    }
#else
    (void)path;
    (void)samples;
    throw EInvalidGraphic("this build reads no science rasters (built without GDAL)",
                          TErrorKind::Unsupported);
#endif
}

}  // namespace

void ReadInput(TPlan& plan, TInputImage& input) {
    TInputImage read;
    if (plan.InputKind == TImageKind::Bmp)
        LoadBmpFile(read.Image, OpenedInput(plan));
    else if (plan.InputKind == TImageKind::Jpeg)
        LoadJpegFile(read.Image, OpenedInput(plan));
    else
        ReadSamples(plan.Input, read.Samples);
    input.Image.Swap(read.Image);
    input.Image.Modified();
    input.Samples = std::move(read.Samples);
    input.Path = plan.Input;
    input.Kind = plan.InputKind;
}

void OpenInputImage(const std::string& path, TInputImage& input) {
    TPlan plan = PlanFile(path, {});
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
    return nullptr;
}

}  // namespace bowmend
