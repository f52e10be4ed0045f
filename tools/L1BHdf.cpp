/*
 * Holds what both layouts need to write an L1B-like file: one way to report HDF failures, the
 * choice of geolocation fields and dimension names, and the attributes of the file and its fields.
 * The Describe methods go through SetText and SetFloats or call HDF directly, and pass each result
 * to Check, so the first failure ends the write with an exception. They need an id that is open
 * for writing.
 */
#include "L1BHdf.h"

#include "platform/Exceptions.h"

namespace bowmend::tools::hdf {

namespace {

// The inventory metadata of an L1B granule, in the object description language real
// granules use, cut down to the product's name and version.
constexpr std::string_view L1BCoreMetadata = R"(
GROUP                  = INVENTORYMETADATA
  GROUPTYPE            = MASTERGROUP

  GROUP                  = COLLECTIONDESCRIPTIONCLASS

    OBJECT                 = SHORTNAME
      NUM_VAL              = 1
      VALUE                = "MOD02QKM"
    END_OBJECT             = SHORTNAME

    OBJECT                 = VERSIONID
      NUM_VAL              = 1
      VALUE                = 61
    END_OBJECT             = VERSIONID

  END_GROUP              = COLLECTIONDESCRIPTIONCLASS

END_GROUP              = INVENTORYMETADATA

END
)";

}  // namespace

// The text in what completes the sentence "HDF could not ...", so callers pass a verb phrase such
// as "create the file".
void TL1BFile::Check(bool ok, const std::string& what) const {
    if (ok) return;
    std::string reason = "HDF could not " + what;
    // Entry 1 is the latest error on HDF's stack; when none is recorded, the message goes without
    // a reason.
    const int16 code = HEvalue(1);
    if (code != DFE_NONE) reason += ": " + std::string(HEstring(static_cast<hdf_err_code_t>(code)));
    throw EWriteError("Error writing file \"" + Path + "\". " + reason);
}

// An empty span makes the callers' loops write no geolocation. The span refers to a constant
// table, so it may outlive this object.
std::span<const TGeoField> TL1BFile::Geo() const {
    if (!Granule.HasGeolocation()) return {};
    return GeoFields;
}

// Tests GeoField just as the granule's GeoRows does, so that name and size agree: "2*nscans" goes
// with 2 * Scans rows.
const char* TL1BFile::GeoRows() const {
    return Granule.GeoField < 0 ? GeoRowDimension : FullGeoRowDimension;
}

const char* TL1BFile::GeoColumns() const {
    return Granule.GeoField < 0 ? GeoColumnDimension : FullGeoColumnDimension;
}

// The length is passed explicitly, so the text needs no terminator and none is stored. The id may
// be a file's as well as a dataset's.
void TL1BFile::SetText(int32 sds, const char* name, std::string_view text) const {
    Check(SDsetattr(sds, name, DFNT_CHAR8, static_cast<int32>(text.size()), text.data()) != FAIL,
          std::string("set ") + name);
}

void TL1BFile::SetFloats(int32 sds, const char* name, const std::vector<float>& values) const {
    Check(SDsetattr(sds, name, DFNT_FLOAT32, static_cast<int32>(values.size()), values.data()) !=
              FAIL,
          std::string("set ") + name);
}

void TL1BFile::DescribeFile(int32 sd) const { SetText(sd, "CoreMetadata.0", L1BCoreMetadata); }

// Needs the granule's scaling filled in for this field, with one scale and offset per band in band
// order.
void TL1BFile::DescribeField(int32 sds, int field) const {
    const TL1BFieldLayout& l = L1BFields[std::size_t(field)];
    const TL1BScaling& s = Granule.Scaling[std::size_t(field)];
    const std::uint16_t range[2] = {0, L1BValidMax};
    SetText(sds, "long_name", l.LongName);
    SetText(sds, "units", "none");
    Check(SDsetattr(sds, "valid_range", DFNT_UINT16, 2, range) != FAIL, "set valid_range");
    SetText(sds, "band_names", l.BandNames);
    SetFloats(sds, "radiance_scales", s.RadianceScales);
    SetFloats(sds, "radiance_offsets", s.RadianceOffsets);
    SetText(sds, "radiance_units", "Watts/m^2/micrometer/steradian");
    SetFloats(sds, "reflectance_scales", s.ReflectanceScales);
    SetFloats(sds, "reflectance_offsets", s.ReflectanceOffsets);
    SetText(sds, "reflectance_units", "none");
}

void TL1BFile::DescribeGeoField(int32 sds, const TGeoField& geo) const {
    // Must be float to match DFNT_FLOAT32; the fill value -999 lies outside both fields' ranges.
    const float range[2] = {geo.Min, geo.Max};
    SetText(sds, "units", "degrees");
    Check(SDsetattr(sds, "valid_range", DFNT_FLOAT32, 2, range) != FAIL, "set valid_range");
}

}  // namespace bowmend::tools::hdf
