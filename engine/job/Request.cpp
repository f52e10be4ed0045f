#include "Request.h"

#include <charconv>

#include "platform/PathRules.h"

namespace bowmend {

void ParseClassText(std::string_view given, TJobOptions& options) {
    const std::string text = LowerCaseAscii(std::string(given));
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
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < MinPhase ||
        value > MaxPhase)
        throw Exception("the phase must be a whole number from " + std::to_string(MinPhase) +
                            " to " + std::to_string(MaxPhase) + " or detect, not \"" +
                            std::string(text) + "\"",
                        TErrorKind::Usage);
    options.Phase = value;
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
    }
    return "";
}

std::string JoinedWarnings(const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + "; " + b;
}

std::string ReadingWarning(int missing, int height, const std::string& damage) {
    if (missing > 0)
        return "the file ends early: " + std::to_string(missing) + " of " + std::to_string(height) +
               " rows were missing and are black";
    if (!damage.empty()) return "the file is damaged: " + damage;
    return {};
}

}  // namespace bowmend
