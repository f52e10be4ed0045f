/*
 * Turns each payload into bytes and back. The Put functions append fields to a TWriter and the Get
 * functions take them from a TReader in the same order; the bytes carry no field names or tags, so
 * a field added, dropped or moved on one side must change likewise on the other. Variable parts go
 * behind a 32-bit length or count, which the reader holds against the bytes left before it
 * allocates. The Get functions for whole payloads finish with End, while the helpers for parts
 * leave the reader at the next field.
 */
#include "GDALReaderProtocol.h"

#include <array>
#include <cstring>

namespace bowmend::gdal::protocol {

namespace {

// The fewest bytes each item takes on the wire, for the counts before them.
constexpr std::size_t TextBytes = 4;
constexpr std::size_t ItemBytes = 3 * TextBytes;
constexpr std::size_t ControlPointBytes = 2 * TextBytes + 5 * 8;
constexpr std::size_t OptionalBytes = 4 + 8;
// Five optionals, two empty texts and the count before the metadata items: 60 + 8 + 4 = 72 bytes.
// A field added to PutBand belongs in this sum too. The sum must never exceed what an empty band
// really takes, or Count would refuse valid messages.
constexpr std::size_t BandBytes = 5 * OptionalBytes + 2 * TextBytes + 4;

void PutItems(TWriter& out, const std::vector<TMetadataItem>& items) {
    out.U32(static_cast<std::uint32_t>(items.size()));
    for (const TMetadataItem& item : items) {
        out.Text(item.Domain);
        out.Text(item.Key);
        out.Text(item.Value);
    }
}

std::vector<TMetadataItem> GetItems(TReader& in) {
    // Count runs before the vector is made, so the allocation stays in proportion to the message:
    // with 120 bytes left, at most 120 / 12 = 10 items.
    std::vector<TMetadataItem> items(in.Count(ItemBytes));
    for (TMetadataItem& item : items) {
        item.Domain = in.Text();
        item.Key = in.Text();
        item.Value = in.Text();
    }
    return items;
}

void PutBand(TWriter& out, const TBandInfo& band) {
    out.Optional(band.Special.Fill);
    out.Optional(band.Special.ValidMin);
    out.Optional(band.Special.ValidMax);
    out.Optional(band.Scale);
    out.Optional(band.Offset);
    out.Text(band.Description);
    out.Text(band.Unit);
    PutItems(out, band.Metadata);
}

TBandInfo GetBand(TReader& in) {
    TBandInfo band;
    band.Special.Fill = in.Optional();
    band.Special.ValidMin = in.Optional();
    band.Special.ValidMax = in.Optional();
    band.Scale = in.Optional();
    band.Offset = in.Optional();
    band.Description = in.Text();
    band.Unit = in.Text();
    band.Metadata = GetItems(in);
    return band;
}

void PutGeoreference(TWriter& out, const TGeoreference& georeference) {
    // Unlike Optional, a missing transform writes nothing after its flag: 4 bytes without one, 4 +
    // 6 * 8 = 52 with one.
    out.U32(georeference.Transform ? 1 : 0);
    if (georeference.Transform)
        for (double value : *georeference.Transform) out.F64(value);
    out.Text(georeference.Projection);
    out.U32(static_cast<std::uint32_t>(georeference.ControlPoints.size()));
    for (const TGroundControlPoint& p : georeference.ControlPoints) {
        out.Text(p.Id);
        out.Text(p.Info);
        for (double value : {p.Pixel, p.Line, p.X, p.Y, p.Z}) out.F64(value);
    }
    out.Text(georeference.ControlPointProjection);
}

TGeoreference GetGeoreference(TReader& in) {
    TGeoreference georeference;
    const std::uint32_t hasTransform = in.U32();
    if (hasTransform > 1) throw EGarbled("a transform flag of " + std::to_string(hasTransform));
    if (hasTransform) {
        std::array<double, 6> transform{};
        for (double& value : transform) value = in.F64();
        georeference.Transform = transform;
    }
    georeference.Projection = in.Text();
    georeference.ControlPoints.resize(in.Count(ControlPointBytes));
    for (TGroundControlPoint& p : georeference.ControlPoints) {
        p.Id = in.Text();
        p.Info = in.Text();
        // Pointers, because a list of the doubles themselves would hold copies and leave the point
        // unfilled. The order is that of PutGeoreference.
        for (double* value : {&p.Pixel, &p.Line, &p.X, &p.Y, &p.Z}) *value = in.F64();
    }
    georeference.ControlPointProjection = in.Text();
    return georeference;
}

}  // namespace

void TWriter::Raw(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    FBytes.insert(FBytes.end(), p, p + bytes);
}

void TWriter::U32(std::uint32_t value) { Raw(&value, sizeof value); }
void TWriter::I32(std::int32_t value) { Raw(&value, sizeof value); }
void TWriter::F64(double value) { Raw(&value, sizeof value); }

void TWriter::Text(const std::string& text) {
    // The length counts bytes and no terminator follows, so zero bytes inside a text survive. An
    // empty text is just its length, 4 bytes, and "abc" takes 7.
    U32(static_cast<std::uint32_t>(text.size()));
    Raw(text.data(), text.size());
}

void TWriter::Optional(const std::optional<double>& value) {
    U32(value ? 1 : 0);
    // An absent value still writes eight bytes of zero, so that an optional takes 12 bytes either
    // way, which OptionalBytes and TReader::Optional both count on.
    F64(value.value_or(0));
}

void TReader::Raw(void* data, std::size_t bytes) {
    // FAt never passes the end, so the subtraction cannot wrap, as a sum of FAt and a huge length
    // might. A refused read leaves FAt where it was.
    if (bytes > FBytes.size() - FAt) throw EGarbled("a message shorter than its fields");
    // Copied rather than read through a cast pointer, since a text of any length may come before a
    // number and leave it unaligned.
    std::memcpy(data, FBytes.data() + FAt, bytes);
    FAt += bytes;
}

std::uint32_t TReader::U32() {
    std::uint32_t value = 0;
    Raw(&value, sizeof value);
    return value;
}

std::int32_t TReader::I32() {
    std::int32_t value = 0;
    Raw(&value, sizeof value);
    return value;
}

double TReader::F64() {
    double value = 0;
    Raw(&value, sizeof value);
    return value;
}

std::string TReader::Text() {
    const std::uint32_t size = U32();
    // Checked before the string is built, so a false length costs no allocation.
    if (size > FBytes.size() - FAt) throw EGarbled("a text longer than its message");
    std::string text(reinterpret_cast<const char*>(FBytes.data() + FAt), size);
    FAt += size;
    return text;
}

std::optional<double> TReader::Optional() {
    const std::uint32_t present = U32();
    const double value = F64();
    // The value is read before the flag is judged, because its eight bytes are there even when the
    // flag is 0.
    if (present > 1) throw EGarbled("a presence flag of " + std::to_string(present));
    return present ? std::optional<double>(value) : std::nullopt;
}

std::size_t TReader::Count(std::size_t itemBytes) {
    const std::uint32_t count = U32();
    // Dividing what is left avoids a product that could overflow. With 100 bytes left and items of
    // 48, a count of 2 passes and 3 raises. itemBytes must not be zero.
    if (count > (FBytes.size() - FAt) / itemBytes)
        throw EGarbled("a count of " + std::to_string(count) + " items its message cannot hold");
    return count;
}

void TReader::End() const {
    if (FAt != FBytes.size()) throw EGarbled("a message longer than its fields");
}

void Put(TWriter& out, const TGdalDescription& d) {
    out.I32(d.Width);
    out.I32(d.Height);
    out.I32(d.Bands);
    out.U32(static_cast<std::uint32_t>(d.Type));
    out.I32(d.BlockRows);
    out.U32(d.Interleaved ? 1 : 0);
    PutItems(out, d.Metadata);
    PutGeoreference(out, d.Georeference);
    out.U32(static_cast<std::uint32_t>(d.BandInfo.size()));
    for (const TBandInfo& band : d.BandInfo) PutBand(out, band);
}

TGdalDescription GetDescription(TReader& in) {
    TGdalDescription d;
    d.Width = in.I32();
    d.Height = in.I32();
    d.Bands = in.I32();
    const std::uint32_t type = in.U32();
    d.BlockRows = in.I32();
    const std::uint32_t interleaved = in.U32();
    // A width or height of 0 passes here, but at least one band is required. Judged before the
    // metadata is read, so a bad header fails early.
    if (d.Width < 0 || d.Height < 0 || d.Bands < 1 || d.Bands > MaxBands)
        throw EGarbled("a size of " + std::to_string(d.Width) + " x " + std::to_string(d.Height) +
                       " in " + std::to_string(d.Bands) + " bands");
    // Compared as a number first; the cast to TSampleType below happens only for values up to
    // Float64's.
    if (type > static_cast<std::uint32_t>(TSampleType::Float64) || interleaved > 1 ||
        d.BlockRows < 1)
        throw EGarbled("a sample type, block height or layout out of range");
    d.Type = static_cast<TSampleType>(type);
    d.Interleaved = interleaved == 1;
    d.Metadata = GetItems(in);
    d.Georeference = GetGeoreference(in);
    const std::size_t bands = in.Count(BandBytes);
    // Bands is at least 1 by now, so the cast cannot turn a negative number into a huge one.
    // Callers index BandInfo by band number and need one entry for each.
    if (bands != std::size_t(d.Bands))
        throw EGarbled("information on " + std::to_string(bands) + " bands for " +
                       std::to_string(d.Bands));
    d.BandInfo.resize(bands);
    for (TBandInfo& band : d.BandInfo) band = GetBand(in);
    in.End();
    return d;
}

void Put(TWriter& out, const std::vector<TGdalDataset>& datasets) {
    out.U32(static_cast<std::uint32_t>(datasets.size()));
    for (const TGdalDataset& dataset : datasets) {
        out.Text(dataset.Name);
        out.Text(dataset.Description);
    }
}

std::vector<TGdalDataset> GetDatasets(TReader& in) {
    // A count of 0 is valid and gives an empty list.
    std::vector<TGdalDataset> datasets(in.Count(2 * TextBytes));
    for (TGdalDataset& dataset : datasets) {
        dataset.Name = in.Text();
        dataset.Description = in.Text();
    }
    in.End();
    return datasets;
}

void Put(TWriter& out, const TReadRequest& request) {
    out.I32(request.Band);
    out.I32(request.Y);
    out.I32(request.Rows);
}

TReadRequest GetReadRequest(TReader& in) {
    TReadRequest request;
    request.Band = in.I32();
    request.Y = in.I32();
    request.Rows = in.I32();
    // Three 32-bit fields, so the payload must be exactly 12 bytes.
    in.End();
    return request;
}

}  // namespace bowmend::gdal::protocol
