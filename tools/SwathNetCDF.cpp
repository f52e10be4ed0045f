/*
 * Writes an image and its per-pixel latitude and longitude into one compressed netCDF-4 file.
 * WriteSwathNetCDF opens a TNetCDFFile on the temporary name it gets from WriteAndRename, and
 * Write then defines dimensions, variables and attributes, ends the definitions, puts the values
 * and closes. Check turns a failing netCDF status into an exception that names the final path, not
 * the temporary one.
 */
#include "SwathNetCDF.h"

#include <netcdf.h>

#include <vector>

#include "RenamedFile.h"
#include "platform/Exceptions.h"

namespace bowmend::tools {

namespace {

struct TChannel {
    const char* Name;
    const char* LongName;
    int Byte;  // of a 24-bit pixel, blue first
};
constexpr TChannel Grey{"grey", "grey level of the scene", 0};
constexpr TChannel Colour[3] = {{"red", "red of the scene", 2},
                                {"green", "green of the scene", 1},
                                {"blue", "blue of the scene", 0}};

// Owns the netCDF id. FId is -1 while nothing is open, so the destructor closes a file that an
// exception left open and does nothing after Close.
class TNetCDFFile {
public:
    TNetCDFFile(const std::string& path, const std::string& file) : FPath(path) {
        Check(nc_create(file.c_str(), NC_NETCDF4 | NC_CLOBBER, &FId), "create the file");
    }
    ~TNetCDFFile() {
        // The status is dropped, as a destructor must not throw; this close runs only when Write
        // did not get as far as Close.
        if (FId >= 0) nc_close(FId);
    }
    TNetCDFFile(const TNetCDFFile&) = delete;
    TNetCDFFile& operator=(const TNetCDFFile&) = delete;

    void Check(int status, const std::string& what) const {
        if (status != NC_NOERR)
            throw EWriteError("Error writing file \"" + FPath + "\". netCDF could not " + what +
                              ": " + nc_strerror(status));
    }
    int Variable(const char* name, nc_type type, const int dims[2]) {
        int id = -1;
        Check(nc_def_var(FId, name, type, 2, dims, &id), std::string("define ") + name);
        // The arguments 1, 1, 4 switch on the shuffle filter and deflate, at level 4.
        Check(nc_def_var_deflate(FId, id, 1, 1, 4), std::string("compress ") + name);
        return id;
    }
    void Text(int variable, const char* name, const std::string& text) {
        Check(nc_put_att_text(FId, variable, name, text.size(), text.c_str()),
              std::string("set ") + name);
    }
    int Id() const { return FId; }
    void Close() {
        const int id = FId;
        // Cleared before the check, so that a failing close throws without the destructor closing
        // the same id again.
        FId = -1;
        Check(nc_close(id), "close the file");
    }

private:
    std::string FPath;
    int FId = -1;
};

std::vector<std::uint8_t> ChannelOf(const TExtBitmap& image, int byte) {
    // Grey rows hold one byte a pixel, other rows three. Red of pixel x = 2 in a colour row is
    // row[2 * 3 + 2], the ninth byte.
    const int step = image.PixelFormat() == TPixelFormat::pf8bit ? 1 : 3;
    std::vector<std::uint8_t> values;
    values.reserve(std::size_t(image.Width()) * std::size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* row = image.ScanLine(y);
        for (int x = 0; x < image.Width(); ++x) values.push_back(row[x * step + byte]);
    }
    return values;
}

void Write(TNetCDFFile& f, const TExtBitmap& image, const TGeolocation& g) {
    // The order is y, then x: the last dimension varies fastest, which matches the row by row
    // order of ChannelOf.
    int dims[2] = {-1, -1};
    f.Check(nc_def_dim(f.Id(), "y", std::size_t(image.Height()), &dims[0]), "define y");
    f.Check(nc_def_dim(f.Id(), "x", std::size_t(image.Width()), &dims[1]), "define x");
    f.Text(NC_GLOBAL, "Conventions", "CF-1.8");
    f.Text(NC_GLOBAL, "title", "Generated swath of a MODIS-type scanner, bow-tie and all");
    const int lat = f.Variable("lat", NC_DOUBLE, dims), lon = f.Variable("lon", NC_DOUBLE, dims);
    f.Text(lat, "standard_name", "latitude");
    f.Text(lat, "units", "degrees_north");
    f.Text(lon, "standard_name", "longitude");
    f.Text(lon, "units", "degrees_east");
    const bool grey = image.PixelFormat() == TPixelFormat::pf8bit;
    const std::vector<TChannel> channels =
        grey ? std::vector<TChannel>{Grey} : std::vector<TChannel>(Colour, Colour + 3);
    std::vector<int> ids;
    for (const TChannel& c : channels) {
        ids.push_back(f.Variable(c.Name, NC_UBYTE, dims));
        f.Text(ids.back(), "long_name", c.LongName);
        f.Text(ids.back(), "coordinates", "lon lat");
    }
    f.Check(nc_enddef(f.Id()), "define the variables");
    // The put reads the whole variable through the bare pointer, so Latitude and Longitude must
    // each hold width times height values, row by row.
    f.Check(nc_put_var_double(f.Id(), lat, g.Latitude.data()), "write lat");
    f.Check(nc_put_var_double(f.Id(), lon, g.Longitude.data()), "write lon");
    // One channel is copied out at a time; the temporary vector lives until the whole statement
    // ends, so its pointer holds during the put.
    for (std::size_t c = 0; c < channels.size(); ++c)
        f.Check(nc_put_var_uchar(f.Id(), ids[c], ChannelOf(image, channels[c].Byte).data()),
                std::string("write ") + channels[c].Name);
    // Closed here rather than by the destructor, so that a failure to finish the file raises an
    // exception inside the WriteAndRename callback.
    f.Close();
}

}  // namespace

void WriteSwathNetCDF(const std::string& path, const TExtBitmap& image, const TGeolocation& g) {
    WriteAndRename(path, [&](const std::string& temporary) {
        TNetCDFFile file(path, temporary);
        Write(file, image, g);
    });
}

}  // namespace bowmend::tools
