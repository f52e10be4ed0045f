// The row classes over the layer's decoder and encoder steps.

#include "IJLRows.h"

#include "IJLCodec.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"

namespace bowmend {

// Lets a caller read or write a JPEG a few rows at a time, keeping the codec state between calls.
// The reader goes through Open, Start, ReadRows and Finish, the writer through Start, WriteRows
// and Finish, and each call hands its state to the matching layer step. Both begin marked as
// failed because nothing is open yet, and both release libjpeg's state on destruction.
TJpegRowReader::TJpegRowReader() : FDecoder(std::make_unique<TJpegDecoder>()) {
    FDecoder->Handle = -1;
    FDecoder->Failed = true;  // until Open
}

TJpegRowReader::~TJpegRowReader() { CloseDecoder(*FDecoder); }

TJpegStatus TJpegRowReader::Open(TJpegProperties& props) noexcept {
    // Releases what an earlier Open left, so one reader can serve several files in turn.
    CloseDecoder(*FDecoder);
    return OpenDecoder(*FDecoder, props);
}

TJpegStatus TJpegRowReader::Start(TJpegProperties& props, std::int32_t mode) noexcept {
    return StartDecoder(*FDecoder, props, mode);
}

TJpegStatus TJpegRowReader::ReadRows(TJpegProperties& props, std::uint8_t* const* rows,
                                     std::int32_t count) noexcept {
    return ReadDecoderRows(*FDecoder, props, rows, count);
}

TJpegStatus TJpegRowReader::Finish(TJpegProperties& props) noexcept {
    return FinishDecoder(*FDecoder, props);
}

TJpegRowWriter::TJpegRowWriter() : FEncoder(std::make_unique<TJpegEncoder>()) {
    FEncoder->Failed = true;  // until Start
}

TJpegRowWriter::~TJpegRowWriter() { CloseEncoder(*FEncoder); }

TJpegStatus TJpegRowWriter::Start(TJpegProperties& props) noexcept {
    // The encoder goes before the file, since its destination points at the writer. With Created
    // now false, an early return below leaves WriteRows and Finish answering JpegNotInitialised.
    CloseEncoder(*FEncoder);
    FFile.reset();
    props.Reason[0] = '\0';
    if (props.FileName == nullptr) return JpegBadArgument;
    if (const TJpegStatus status = CheckEncodeRequest(props); status != JpegOk) return status;
    try {
        FFile = std::make_unique<TAtomicFileWriter>(props.FileName);
    } catch (const EFCreateError& e) {
        CopyReason(props.Reason, sizeof props.Reason, e.what());
        return JpegCannotOpen;
    } catch (const std::exception& e) {
        CopyReason(props.Reason, sizeof props.Reason, e.what());
        return JpegWriteFailed;
    }
    // The encoder only borrows the writer, which FFile keeps alive until the next Start or
    // destruction. StartEncoder attaches it, so it must be set first.
    FEncoder->File = FFile.get();
    return StartEncoder(*FEncoder, props);
}

TJpegStatus TJpegRowWriter::WriteRows(TJpegProperties& props, const std::uint8_t* const* rows,
                                      std::int32_t count) noexcept {
    return WriteEncoderRows(*FEncoder, props, rows, count);
}

TJpegStatus TJpegRowWriter::Finish(TJpegProperties& props) noexcept {
    return FinishEncoder(*FEncoder, props);
}

}  // namespace bowmend
