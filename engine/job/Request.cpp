/*
 * Turns the words a front end was given into fields of one TJobOptions, and turns what a job found
 * into the words a user reads. The parsers work on the same options object, one text per call; a
 * text they refuse raises an Exception of kind Usage that quotes it as typed. Class, phase and
 * format replace what an earlier call set, while creation options and bands pile up in the order
 * given. The warning builders return an empty string when there is nothing to tell, which lets
 * JoinedWarnings chain them without checks.
 */
#include "Request.h"

#include <charconv>

#include "platform/PathRules.h"
#include "raster/image/SampleImage.h"

namespace bowmend {

void ParseClassText(std::string_view given, TJobOptions& options) {
    const std::string text = LowerCaseAscii(std::string(given));
    // Both fields are set on every call, so a later "auto" or "250m" also undoes an earlier
    // "detect". After "auto" and "detect" alike Resolution stays empty, and only DetectClass tells
    // them apart.
    options.Resolution = std::nullopt;
    options.DetectClass = text == "detect";
    if (text == "auto" || text == "detect") return;
    options.Resolution = ResolutionNamed(text);
    if (!options.Resolution)
        throw Exception("unknown class \"" + std::string(given) +
                            "\" (use 250m, 500m, 1km, 2km, 4km, auto or detect)",
                        TErrorKind::Usage);
}

void ParsePhaseText(std::string_view text, TJobOptions& options) {
    options.Phase = std::nullopt;
    options.DetectPhase = text == "detect";
    if (options.DetectPhase) return;
    int value = 0;
    // Parsing stops at the first character that is not part of the number, so "3x" and "3.5" leave
    // end short of the text's end and are refused. Empty text and a number too large for int come
    // back as an error with value still 0, which is why the error is tested and not the range
    // alone.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < MinPhase ||
        value > MaxPhase)
        throw Exception("the phase must be a whole number from " + std::to_string(MinPhase) +
                            " to " + std::to_string(MaxPhase) + " or detect, not \"" +
                            std::string(text) + "\"",
                        TErrorKind::Usage);
    options.Phase = value;
}

void ParseFormatText(std::string_view given, TJobOptions& options) {
    // These names must stay in lower case, since the given text is lowered before it is compared.
    static const std::pair<std::string_view, TImageKind> names[] = {
        {"gtiff", TImageKind::GeoTIFF}, {"png", TImageKind::Png}, {"cog", TImageKind::Cog},
        {"netcdf", TImageKind::NetCDF}, {"bmp", TImageKind::Bmp}, {"jpeg", TImageKind::Jpeg}};
    const std::string text = LowerCaseAscii(std::string(given));
    for (const auto& [name, kind] : names)
        if (text == name) {
            options.Format = kind;
            return;
        }
    throw Exception("unknown format \"" + std::string(given) +
                        "\" (use GTiff, COG, PNG or netCDF for science rasters, BMP or JPEG for "
                        "pictures)",
                    TErrorKind::Usage);
}

void ParseCreationOption(std::string_view text, TJobOptions& options) {
    const auto equals = text.find('=');
    // A key is required but a value is not: "=9" is refused, "A=" passes, and in "A=B=C" only the
    // first sign counts. The text is stored whole, not split.
    if (equals == 0 || equals == std::string_view::npos)
        throw Exception("a creation option is KEY=VALUE, not \"" + std::string(text) + "\"",
                        TErrorKind::Usage);
    options.CreationOptions.emplace_back(text);
}

void ParseBandText(std::string_view text, TJobOptions& options) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > MaxBands)
        throw Exception("a band is a whole number from 1 to " + std::to_string(MaxBands) +
                            ", not \"" + std::string(text) + "\"",
                        TErrorKind::Usage);
    // Order and repeats are kept: 3, 1, 3 stays three entries.
    options.Bands.push_back(value);
}

std::string_view SourceName(TSettingSource source) {
    switch (source) {
        case TSettingSource::Given:
            return "given";
        case TSettingSource::Name:
            return "name";
        case TSettingSource::Width:
            return "width";
        case TSettingSource::Level1BField:
            return "field";
        case TSettingSource::Pixels:
            return "pixels";
        case TSettingSource::Kept:
            return "kept";
        case TSettingSource::Default:
            return "default";
        case TSettingSource::PixelsShowNone:
            return "default: the pixels show none";
    }
    return "";
}

std::string JoinedWarnings(const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + "; " + b;
}

std::string ReadingWarning(int missing, int height, const std::string& damage) {
    // Missing rows come first: when there are any, the damage text is not reported.
    if (missing > 0)
        return "the file ends early: " + std::to_string(missing) + " of " + std::to_string(height) +
               " rows were missing and are black";
    if (!damage.empty()) return "the file is damaged: " + damage;
    return {};
}

}  // namespace bowmend

namespace bowmend {

std::string DroppedGeoreferenceWarning(bool transform, std::size_t controlPoints) {
    // A transform takes precedence over control points in the wording; with no transform and 1
    // point the text reads "1 ground control point no longer fits its pixels", with 4 "4 ground
    // control points no longer fit its pixels".
    if (!transform && controlPoints == 0) return {};
    const std::string what = transform
                                 ? "geotransform no longer fits"
                                 : std::to_string(controlPoints) + " ground control point" +
                                       (controlPoints == 1 ? " no longer fits" : "s no longer fit");
    return "Geometry widened the rows, so the result carries no georeferencing (the source's " +
           what + " its pixels)";
}

}  // namespace bowmend
