// bowmend-l1bgen: writes a small HDF4 file laid out like a MODIS Level 1B granule, made
// by scanning the generated ground scene, so the science path can be tried without a
// real granule. Kept apart from every program that links GDAL, which brings HDF4 too.

#include <cstdlib>
#include <iostream>
#include <string>

#include "L1BScene.h"
#include "L1BWriter.h"
#include "platform/Exceptions.h"

namespace {

using namespace bowmend::tools;

struct TOptions {
    TL1BSceneOptions Scene;
    TL1BLayout Layout = TL1BLayout::Swath;
    std::string Field;  // only this one, without geolocation
    std::string Output;
};

[[noreturn]] void Usage(int status) {
    (status ? std::cerr : std::cout)
        << "Usage: bowmend-l1bgen [--scans N] [--frames N] [--seed N] [--plain]\n"
           "                      [--field NAME] [--geolocation 5km|250m|500m|1km]\n"
           "                      OUTPUT.hdf\n"
           "  --scans N   scans along the track (10 rows each at 1 km; default 10)\n"
           "  --frames N  1 km samples across the track (default 1354, a full swath)\n"
           "  --seed N    the generated ground scene (default 1)\n"
           "  --plain     plain HDF4 scientific datasets instead of an HDF-EOS swath\n"
           "  --field NAME  only EV_250_RefSB, EV_500_RefSB or EV_1KM_RefSB, without\n"
           "                geolocation unless --geolocation names its resolution: a file\n"
           "                of one dataset\n"
           "  --geolocation  Latitude and Longitude every 5 km (the default, as in real\n"
           "                granules), or at every sample of the field of that resolution\n";
    std::exit(status);
}

int Positive(const std::string& text) {
    const int value = std::atoi(text.c_str());
    if (value < 1) Usage(2);
    return value;
}

// The field whose every sample gets a latitude and longitude; -1 for every 5 km.
int GeoField(const std::string& resolution) {
    const char* names[] = {"250m", "500m", "1km"};
    for (int f = 0; f < 3; ++f)
        if (resolution == names[f]) return f;
    if (resolution != "5km") Usage(2);
    return -1;
}

TOptions Parse(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return ++i < argc ? argv[i] : (Usage(2), ""); };
        if (a == "--help")
            Usage(0);
        else if (a == "--scans")
            o.Scene.Scans = Positive(next());
        else if (a == "--frames")
            o.Scene.Frames = Positive(next());
        else if (a == "--seed")
            o.Scene.Seed = static_cast<std::uint32_t>(std::atoll(next().c_str()));
        else if (a == "--plain")
            o.Layout = TL1BLayout::ScientificDatasets;
        else if (a == "--field")
            o.Field = next();
        else if (a == "--geolocation")
            o.Scene.GeoField = GeoField(next());
        else if (!a.empty() && a[0] != '-' && o.Output.empty())
            o.Output = a;
        else
            Usage(2);
    }
    if (o.Output.empty()) Usage(2);
    return o;
}

// Raises Exception for a name that is no field's. The geolocation stays only where it
// lies on the kept field's samples.
void KeepOnly(TL1BGranule& granule, const std::string& field) {
    int kept = -1;
    for (std::size_t f = 0; f < L1BFields.size(); ++f)
        if (L1BFields[f].Name == field)
            kept = int(f);
        else
            granule.Samples[f].clear();
    if (kept < 0) throw bowmend::Exception("No field is called " + field);
    if (granule.GeoField == kept) return;
    granule.Latitude.clear();
    granule.Longitude.clear();
}

}  // namespace

int main(int argc, char** argv) {
    const TOptions o = Parse(argc, argv);
    try {
        TL1BGranule granule = MakeL1BGranule(o.Scene);
        if (!o.Field.empty()) KeepOnly(granule, o.Field);
        WriteL1BFile(o.Output, granule, o.Layout);
    } catch (const std::exception& e) {
        std::cerr << "bowmend-l1bgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
