/*
 * Checks the sizes of a granule's arrays, then writes it as HDF4 through WriteAndRename. The check
 * comes first, so a mismatched granule raises before a temporary file exists. One TL1BFile serves
 * either layout's writer; it lives inside the callback and is gone before the rename.
 */
#include "L1BWriter.h"

#include "L1BHdf.h"
#include "RenamedFile.h"
#include "platform/Exceptions.h"

namespace bowmend::tools {

namespace {

void CheckSize(std::size_t size, std::size_t expected, const std::string& what) {
    if (size != expected)
        throw Exception(what + " holds " + std::to_string(size) + " values instead of " +
                        std::to_string(expected));
}

void CheckGranule(const TL1BGranule& g) {
    if (g.Scans < 1 || g.Frames < 1)
        throw Exception("An L1B granule needs at least one scan and one frame");
    if (g.Fields().empty()) throw Exception("An L1B granule needs at least one field");
    // Samples and Scaling are indexed by the field number f itself, not by its position in
    // Fields(). A field of 2 bands, 40 rows and 1354 columns must hold 108320 samples, but only 2
    // values in each scaling list.
    for (int f : g.Fields()) {
        const TL1BFieldLayout& l = L1BFields[std::size_t(f)];
        const std::string name(l.Name);
        CheckSize(g.Samples[std::size_t(f)].size(),
                  std::size_t(l.Bands) * std::size_t(g.Rows(f)) * std::size_t(g.Columns(f)), name);
        const TL1BScaling& s = g.Scaling[std::size_t(f)];
        for (const auto* values :
             {&s.ReflectanceScales, &s.ReflectanceOffsets, &s.RadianceScales, &s.RadianceOffsets})
            CheckSize(values->size(), std::size_t(l.Bands), "The scaling of " + name);
    }
    // Geolocation is optional; when present, both arrays must cover its own grid of GeoRows by
    // GeoColumns.
    if (!g.HasGeolocation()) return;
    const std::size_t geo = std::size_t(g.GeoRows()) * std::size_t(g.GeoColumns());
    CheckSize(g.Latitude.size(), geo, "Latitude");
    CheckSize(g.Longitude.size(), geo, "Longitude");
}

}  // namespace

void WriteL1BFile(const std::string& path, const TL1BGranule& granule, TL1BLayout layout) {
    CheckGranule(granule);
    WriteAndRename(path, [&](const std::string& temporary) {
        const hdf::TL1BFile file(path, temporary, granule);
        if (layout == TL1BLayout::Swath)
            hdf::WriteSwath(file);
        else
            hdf::WriteScientificDatasets(file);
    });
}

}  // namespace bowmend::tools
