/*
 * Opens a dataset through a reader client and fetches its rows by request and answer. The
 * constructor sends the name and keeps the description that comes back. Ask then sends a request
 * and queues it in FAsked, and Take uses the oldest entry to know how large the next answer is, so
 * the queue must stay in step with the requests sent.
 */
#include "GDALRowSource.h"

#include "GDALNames.h"
#include "GDALReaderProtocol.h"
#include "platform/Exceptions.h"

namespace bowmend {

namespace p = gdal::protocol;

namespace {

std::vector<std::uint8_t> NameMessage(const std::string& name) {
    p::TWriter out;
    out.Text(name);
    return out.Bytes();
}

}  // namespace

TGdalRowSource::TGdalRowSource(const std::string& name, const TGdalReaderOptions& options) {
    // Names that would leave the machine never reach even the reader.
    gdal::CheckGdalName(name);
    FReader = std::make_unique<gdal::TReaderClient>(options);
    FReader->Ask(p::TKind::Open, NameMessage(name));
    const auto payload = FReader->Answer(p::TKind::Description, p::MaxDescriptionBytes);
    try {
        p::TReader in(payload);
        FDescription = p::GetDescription(in);
    } catch (const p::EGarbled& e) {
        FReader->Garbled(e.what());
    }
}

TGdalRowSource::~TGdalRowSource() = default;

std::size_t TGdalRowSource::RowBytes() const {
    // Widened before multiplying, so the product is not computed in int.
    return std::size_t(FDescription.Width) * std::size_t(SampleBytes(FDescription.Type));
}

void TGdalRowSource::Ask(int band, int y, int rows) {
    // Height - y is used instead of y + rows, which could overflow. For a height of 100 and y of
    // 90, 10 rows pass and 11 raise.
    if (band < 0 || band >= FDescription.Bands || y < 0 || rows < 1 ||
        rows > FDescription.Height - y || FAsked.size() >= MaxAsked)
        throw Exception("Rows outside the image, or too many at once, were asked for");
    p::TWriter out;
    p::Put(out, p::TReadRequest{band, y, rows});
    FReader->Ask(p::TKind::Read, out.Bytes());
    // Queued only once the request has gone out, so an Ask that throws leaves no entry behind.
    FAsked.push_back({band, y, rows});
}

void TGdalRowSource::Take(std::uint8_t* out) {
    if (FAsked.empty()) throw Exception("Rows were taken that were never asked for");
    const TAsk ask = FAsked.front();
    FAsked.pop_front();
    FReader->AnswerRows({out, RowBytes() * std::size_t(ask.Rows)});
}

std::vector<TGdalDataset> ReadSubdatasets(const std::string& name,
                                          const TGdalReaderOptions& options) {
    gdal::CheckGdalName(name);
    gdal::TReaderClient reader(options);
    reader.Ask(p::TKind::List, NameMessage(name));
    const auto payload = reader.Answer(p::TKind::Names, p::MaxNamesBytes);
    try {
        p::TReader in(payload);
        return p::GetDatasets(in);
    } catch (const p::EGarbled& e) {
        reader.Garbled(e.what());
    }
}

}  // namespace bowmend
