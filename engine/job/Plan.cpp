#include "Plan.h"

#include "FileRules.h"
#include "platform/FileExists.h"
#include "platform/PathRules.h"

namespace bowmend {

namespace {

std::string_view Extension(TImageKind kind) {
    return kind == TImageKind::Png      ? ".bowfix.png"
           : kind == TImageKind::NetCDF ? ".bowfix.nc"
                                        : ".bowfix.tif";
}

// A name that parses as a dataset inside a container is one only where no file of
// that name exists: an existing file is that file.
std::optional<TDatasetName> DatasetNamed(const std::string& path) {
    if (!GdalAvailable() || FileExists(path)) return std::nullopt;
    return ParseDatasetName(path);
}

TImageKind KindOf(const std::string& path, const TInputFile* file) {
    if (IsBmpFile(path)) return TImageKind::Bmp;
    if (!GdalAvailable()) return TImageKind::Jpeg;
    if (!file) return TImageKind::GeoTIFF;
    std::array<unsigned char, 8> bytes{};
    file->ReadAt(0, bytes.data(), bytes.size());
    return KindOfFirstBytes(bytes);
}

std::string WrittenAs(bool samples) {
    return samples ? "science samples are written as GeoTIFF (.tif) or PNG (.png), as netCDF "
                     "(.nc), or as COG where that format is named"
                   : "a picture is written as BMP (.bmp) or JPEG (.jpg)";
}

// What a result of an input of kind input is written as: the format the options name,
// else the one the output's name (empty: none) names.
TImageKind OutputKindFor(TImageKind input, const TJobOptions& options) {
    const bool samples = HoldsSamples(input);
    if (options.Format) {
        if (HoldsSamples(*options.Format) == samples) return *options.Format;
        throw Exception("the format " + std::string(KindName(*options.Format)) +
                            " was named, but " + WrittenAs(samples),
                        TErrorKind::Usage);
    }
    const std::string& output = options.Output;
    const TImageFormat* format = output.empty() ? nullptr : ImageFormatOfName(output);
    if (!format || !format->Writable) return input;
    if (HoldsSamples(format->Kind) == samples) return format->Kind;
    throw Exception("the output " + output + " names " + std::string(KindName(format->Kind)) +
                        ", but " + WrittenAs(samples),
                    TErrorKind::Usage);
}

// GDAL's creation options and bands are for science results, and the options must be
// ones the format takes; GDAL is asked only where something was given.
void CheckGdalOptions(TImageKind input, TImageKind output, const TJobOptions& options) {
    if (!HoldsSamples(input) && (!options.CreationOptions.empty() || !options.Bands.empty()))
        throw Exception(
            "creation options and bands are for science rasters; this input is a "
            "picture",
            TErrorKind::Usage);
    if (!options.CreationOptions.empty() || output == TImageKind::Cog)
        CheckResultOptions(output, options.CreationOptions);
}

// The name of the result next to the input: ".bowfix" and the kind's extension in
// place of the input's extension; for a dataset inside a container, the container's
// name with the dataset's own name added.
std::string ResultFileName(const std::string& inputPath, TImageKind kind) {
    if (!HoldsSamples(kind)) return OutputFileName(inputPath, kind == TImageKind::Bmp);
    if (const auto dataset = DatasetNamed(inputPath))
        return StripFileExt(dataset->Container) + "." + dataset->Dataset +
               std::string(Extension(kind));
    return StripFileExt(inputPath) + std::string(Extension(kind));
}

// The result's path: beside the input, or in the folder the options name.
std::string ResultPath(const std::string& inputPath, TImageKind kind, const std::string& folder) {
    const std::string beside = ResultFileName(inputPath, kind);
    if (folder.empty()) return beside;
    const bool separated = folder.back() == '/' || ExtractFileName(folder).empty();
    return folder + (separated ? "" : "/") + ExtractFileName(beside);
}

// A result replaces only a regular file (or a link to one): a folder, a FIFO, a socket
// or a device at the output's name stays as it is. Where the system keeps names for its
// devices in every folder, those names are devices whatever the folder holds.
void CheckOutputIsAFile(const std::string& outputPath) {
    const std::string what = DeviceNamesReserved() && IsReservedDeviceName(outputPath)
                                 ? "a device"
                                 : NonFileAt(outputPath);
    if (!what.empty())
        throw EFCreateError("the output " + outputPath + " is " + what +
                            ", not a file; a result replaces only a regular file");
}

void CheckOutput(const std::string& inputPath, const std::string& outputPath) {
    CheckOutputIsAFile(outputPath);
    if (inputPath.empty()) return;
    const auto dataset = DatasetNamed(inputPath);
    if (SameFile(dataset ? dataset->Container : inputPath, outputPath))
        throw EFCreateError("the output " + outputPath +
                            " is the input file itself; it would be replaced");
}

}  // namespace

TPlan PlanInput(const std::string& path) {
    TPlan plan;
    plan.Input = path;
    plan.Dataset = DatasetNamed(path);
    if (!plan.Dataset) plan.File = std::make_shared<const TInputFile>(path);
    plan.InputKind = KindOf(path, plan.File.get());
    plan.OutputKind = plan.InputKind;
    return plan;
}

TPlan PlanFile(const std::string& path, const TJobOptions& options) {
    // An output named by the user is refused before the input is even opened.
    if (!options.Output.empty()) CheckOutputIsAFile(options.Output);
    TPlan plan = PlanInput(path);
    plan.Options = options;
    plan.OutputKind = OutputKindFor(plan.InputKind, options);
    CheckGdalOptions(plan.InputKind, plan.OutputKind, options);
    plan.Output = options.Output.empty() ? ResultPath(path, plan.OutputKind, options.OutputFolder)
                                         : options.Output;
    CheckOutput(path, plan.Output);
    return plan;
}

TPlan PlanImage(const std::string& name, TImageKind kind, const TJobOptions& options) {
    TPlan plan;
    plan.Input = name;
    plan.Options = options;
    plan.InputKind = kind;
    plan.OutputKind = OutputKindFor(kind, options);
    CheckGdalOptions(plan.InputKind, plan.OutputKind, options);
    plan.Output = !options.Output.empty() ? options.Output
                  : name.empty()          ? std::string()
                                          : ResultPath(name, plan.OutputKind, options.OutputFolder);
    if (!plan.Output.empty()) CheckOutput(name, plan.Output);
    return plan;
}

void AdoptOutputKind(TPlan& plan, TImageKind kind) {
    plan.OutputKind = kind;
    if (!plan.Options.Output.empty()) return;
    plan.Output = ResultPath(plan.Input, kind, plan.Options.OutputFolder);
    CheckOutput(plan.Input, plan.Output);
}

bool IsResultName(const std::string& path) {
    return LowerCaseAscii(ExtractFileName(path)).find(".bowfix.") != std::string::npos;
}

const TInputFile& OpenedInput(TPlan& plan) {
    if (!plan.File) {
        plan.File = std::make_shared<const TInputFile>(plan.Input);
        if (KindOf(plan.Input, plan.File.get()) != plan.InputKind)
            throw EInvalidGraphic("the file changed while the run was being prepared");
    }
    return *plan.File;
}

}  // namespace bowmend
