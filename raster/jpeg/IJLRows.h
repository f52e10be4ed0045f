#pragma once
// The JPEG codec layer a few rows at a time, for runs that never hold a whole image.
// The same steps, checks, limits and reasons as ijlRead and ijlWrite, which are built
// on them: each call takes the one properties record of the file and leaves its
// reason in props.Reason. After a failure every later call fails too.

#include <cstdint>
#include <memory>

#include "IJLTypes.h"

namespace bowmend {

struct TJpegDecoder;
struct TJpegEncoder;
class TAtomicFileWriter;

class TJpegRowReader {
public:
    TJpegRowReader();
    ~TJpegRowReader();
    TJpegRowReader(const TJpegRowReader&) = delete;
    TJpegRowReader& operator=(const TJpegRowReader&) = delete;

    // Opens props.FileName (or takes props.FileData) and reads the file's parameters
    // into props, as ijlRead with JpegReadParams does.
    TJpegStatus Open(TJpegProperties& props) noexcept;
    // Begins decoding at the size mode asks for, into rows laid out as props' memory
    // side says (its pixel pointer is not used).
    TJpegStatus Start(TJpegProperties& props, std::int32_t mode) noexcept;
    // The next count rows, top to bottom.
    TJpegStatus ReadRows(TJpegProperties& props, std::uint8_t* const* rows,
                         std::int32_t count) noexcept;
    // After the last row: props.MissingRows, and JpegDamagedData with libjpeg's words for
    // the damage in props.Reason when the data had faults or ended before all of it.
    TJpegStatus Finish(TJpegProperties& props) noexcept;

private:
    std::unique_ptr<TJpegDecoder> FDecoder;
};

class TJpegRowWriter {
public:
    TJpegRowWriter();
    ~TJpegRowWriter();
    TJpegRowWriter(const TJpegRowWriter&) = delete;
    TJpegRowWriter& operator=(const TJpegRowWriter&) = delete;

    // Checks props as ijlWrite does, creates the temporary file beside props.FileName
    // and writes the headers and the comment. Rows come as the memory side describes
    // them (its pixel pointer is not used).
    TJpegStatus Start(TJpegProperties& props) noexcept;
    TJpegStatus WriteRows(TJpegProperties& props, const std::uint8_t* const* rows,
                          std::int32_t count) noexcept;
    // After the last row: the file is completed and put in place. Without it, or after
    // a failure, the file that was there stays as it was.
    TJpegStatus Finish(TJpegProperties& props) noexcept;

private:
    std::unique_ptr<TJpegEncoder> FEncoder;
    std::unique_ptr<TAtomicFileWriter> FFile;
};

}  // namespace bowmend
