#include "ProcessingNote.h"

#include "platform/Version.h"

namespace bowmend {

// What the result says of how it was made, so a later reader can tell.
std::vector<TMetadataItem> ProcessingNote(const TCorrectionSettings& settings) {
    const std::string_view name =
        settings.Resolution ? ResolutionName(*settings.Resolution) : "none";
    return {{"", "CLASS", std::string(name)},
            {"", "PHASE", std::to_string(settings.Phase)},
            {"", "GEOMETRY", settings.CorrectGeometry ? "on" : "off"},
            {"", "NEAREST", settings.Nearest ? "on" : "off"},
            {"", "VERSION", std::string("Bowmend ") + FileVersion}};
}

}  // namespace bowmend
