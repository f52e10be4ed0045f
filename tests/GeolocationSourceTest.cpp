// Where a raster's geolocation is found, from GDAL's GEOLOCATION items and CF
// `coordinates`, and what a hostile file cannot make the run read: any file but the
// input's own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/job/GeolocationSource.h"

namespace bowmend {
namespace {

// A GDAL subdataset name, made of a driver, a quoted file and a variable. The cases below change
// the quoted file part, which decides whether geolocation counts as the input's own.
const std::string Input = "NETCDF:\"granule.nc\":sst";

// Builds the header of a one-band raster. The pairs go into the GEOLOCATION domain at file level,
// and an empty list or an empty string leaves that kind of geolocation out altogether.
TSampleHeader Header(const std::vector<std::pair<std::string, std::string>>& geolocation,
                     const std::string& coordinates = {}) {
    TSampleHeader header;
    header.Width = 8, header.Height = 20, header.Bands = 1;
    header.BandInfo.resize(1);
    for (const auto& [key, value] : geolocation)
        header.Metadata.push_back({"GEOLOCATION", key, value});
    if (!coordinates.empty()) {
        // The coordinates are noted twice, on the band under the plain key and on the file under
        // the variable's name and a #, so dropping them later has to reach both places.
        header.BandInfo[0].Metadata.push_back({"", "coordinates", coordinates});
        header.Metadata.push_back({"", "sst#coordinates", coordinates});
    }
    return header;
}

// One step serves both rows and columns: "1" is a geolocation sample for every pixel, and "5"
// gives the tie points that are refused below.
std::vector<std::pair<std::string, std::string>> Domain(const std::string& x, const std::string& y,
                                                        const std::string& step = "1") {
    return {{"X_DATASET", x},    {"Y_DATASET", y},     {"X_BAND", "1"},      {"Y_BAND", "1"},
            {"LINE_STEP", step}, {"PIXEL_STEP", step}, {"LINE_OFFSET", "0"}, {"PIXEL_OFFSET", "0"}};
}

TEST(GeolocationSource, FoundInTheInputsOwnFileOnly) {
    const std::string lon = "NETCDF:\"granule.nc\":lon", lat = "NETCDF:\"granule.nc\":lat";
    struct TCase {
        std::string Name;
        TSampleHeader Header;
        bool Found;
        std::string Said;  // part of the word to the user, "" for none
    } cases[] = {
        {"GEOLOCATION of the same file", Header(Domain(lon, lat)), true, ""},
        {"CF coordinates", Header({}, "lon lat"), true, ""},
        {"CF coordinates, named otherwise", Header({}, "longitude latitude"), true, ""},
        {"X_DATASET in another file", Header(Domain("NETCDF:\"/etc/other.nc\":lon", lat)), false,
         "another file (NETCDF:\"/etc/other.nc\":lon)"},
        {"Y_DATASET a plain path", Header(Domain(lon, "/etc/passwd")), false, "another file"},
        {"same name in another folder", Header(Domain("NETCDF:\"../granule.nc\":lon", lat)), false,
         "another file"},
        {"tie points", Header(Domain(lon, lat, "5")), false, "every 5 rows and 5 columns"},
        {"nothing", Header({}), false, ""},
    };
    for (const TCase& c : cases) {
        const TGeolocationFound found = FindGeolocation(Input, c.Header);
        EXPECT_EQ(found.Arrays.has_value(), c.Found) << c.Name;
        // An empty Said demands silence, so a raster with no geolocation at all is not found and
        // yet brings no word to the user.
        if (c.Said.empty())
            EXPECT_EQ(found.LeftOut, "") << c.Name;
        else
            EXPECT_NE(found.LeftOut.find(c.Said), std::string::npos)
                << c.Name << ": " << found.LeftOut;
    }
    // X is the longitude and Y the latitude, so a swap of the two shows here.
    const TGeolocationFound fromDomain = FindGeolocation(Input, Header(Domain(lon, lat)));
    EXPECT_EQ(fromDomain.Arrays->Latitude, lat);
    EXPECT_EQ(fromDomain.Arrays->Longitude, lon);
    // CF coordinates name only variables: "lon" has to come back as the full name within the
    // input's file.
    const TGeolocationFound fromCf = FindGeolocation(Input, Header({}, "lon lat"));
    EXPECT_EQ(fromCf.Arrays->Latitude, lat);
    EXPECT_EQ(fromCf.Arrays->Longitude, lon);
}

// What names the input's geolocation is true of no result: it goes, the rest stays.
TEST(GeolocationSource, ResultsLoseTheInputsNotesOfItsGeolocation) {
    TSampleHeader header =
        Header(Domain("NETCDF:\"granule.nc\":lon", "NETCDF:\"granule.nc\":lat"), "lon lat");
    // Shares its "sst#" prefix with the coordinates item, so dropping by prefix alone would lose
    // it.
    header.Metadata.push_back({"", "sst#units", "K"});
    header.BandInfo[0].Metadata.push_back({"", "units", "K"});
    DropGeolocationItems(header.Metadata, header.BandInfo);
    // Ten items went in, eight of the domain, the coordinates and the units. The assertion also
    // guards the index into the list that follows.
    ASSERT_EQ(header.Metadata.size(), 1u);
    EXPECT_EQ(header.Metadata[0].Key, "sst#units");
    ASSERT_EQ(header.BandInfo[0].Metadata.size(), 1u);
    EXPECT_EQ(header.BandInfo[0].Metadata[0].Key, "units");
}

}  // namespace
}  // namespace bowmend
