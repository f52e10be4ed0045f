/*
 * Reads and writes JPEG files some rows at a time behind the picture row interfaces. Both classes
 * do their opening, checking and starting in the constructor, so an object that exists is ready
 * for rows. A reading ends with MissingRows, which also fills the text Damage returns; a writing
 * ends with Commit. Each object keeps one codec record for its whole life and turns a failed
 * status into an exception that names the file.
 */
#include "JPEGRows.h"

#include "IJLRows.h"
#include "JPEGRecord.h"
#include "platform/Exceptions.h"
#include "platform/InputFile.h"

namespace bowmend {

namespace {

class TJpegFileRows : public TPictureRowReader {
public:
    explicit TJpegFileRows(const std::string& fileName, const TInputFile* file = nullptr)
        : FFileName(fileName), FFile(file) {
        std::string reason;
        if (!Open(reason)) throw EInvalidGraphic(UnreadableJpeg(FFileName, reason));
    }

    void ReadRows(std::uint8_t* const* rows, int count) override {
        // Only a negative status stops the reading; damaged data still delivers its rows.
        if (FRows.ReadRows(FRecord.Props, rows, count) < 0) Fail();
    }

    // Not a plain getter: it finishes the decoding, so it belongs after the last ReadRows. Before
    // it, Damage is empty even for a faulty file.
    int MissingRows() override {
        const TJpegStatus status = FRows.Finish(FRecord.Props);
        if (status < 0) Fail();
        if (status == JpegDamagedData) FDamage = FRecord.Props.Reason;
        return FRecord.Props.MissingRows;
    }

    std::string Damage() const override { return FDamage; }

private:
    [[noreturn]] void Fail() {
        throw EInvalidGraphic(UnreadableJpeg(FFileName, FRecord.Props.Reason));
    }

    // Four channels come as the colours they show, without the alpha of the whole
    // reading: its pixels are opaque, so the colours are the same.
    bool Open(std::string& reason) {
        if (!FRecord.Initialised()) {
            reason = "the codec could not start";
            return false;
        }
        TJpegProperties& props = FRecord.Props;
        // Passing FRows makes ReadParameters open the file through this same decoder, which Start
        // below then carries on with.
        if (!ReadParameters(props, {FFile ? nullptr : &FFileName, {}, FFile}, reason, &FRows))
            return false;
        const int channels = props.FileChannels;
        // Four channels are checked at 32 bits a pixel although the rows come at 24, so the limit
        // is the one the whole reading applies.
        if (!CheckImageSize(props.FileWidth, props.FileHeight, FormatFor(channels), reason))
            return false;
        FWidth = props.FileWidth;
        FHeight = props.FileHeight;
        FFormat = channels == 1 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
        if (channels == 1) FPalette = GreyRamp();
        props.MemWidth = FWidth;
        props.MemHeight = FHeight;
        props.MemChannels = channels == 1 ? 1 : 3;
        props.MemColour = channels == 1 ? TJpegColour::Grey : TJpegColour::BGR;
        // Rows are bare pixels without filling: a colour row 5 pixels wide takes 15 bytes.
        props.MemPadBytes = 0;
        if (FRows.Start(props, JpegReadImage) >= 0) return true;
        reason = props.Reason;
        return false;
    }

    std::string FFileName;
    // Borrowed, and null when reading by name. The caller keeps it open until the last row is
    // read, as the codec reads from its handle.
    const TInputFile* FFile;
    // Declared before FRows and so destroyed after it: the decoder goes while the record still
    // stands.
    TJpegRecord FRecord;
    TJpegRowReader FRows;
    std::string FDamage;
};

class TJpegFileWriter : public TPictureRowWriter {
public:
    TJpegFileWriter(const std::string& fileName, int width, int height, std::int32_t quality,
                    const std::string& comment)
        : FFileName(fileName), FComment(comment) {
        if (!FRecord.Initialised()) Fail("the codec could not start");
        TJpegProperties& props = FRecord.Props;
        std::string reason;
        // The members are passed, not the constructor's parameters, because the record points into
        // both strings until Commit. The fixed 3 and false make this a YCbCr file, whatever the
        // picture shows.
        if (!DescribeJpegFile(props, FFileName, width, height, 3, quality, FComment, false, reason))
            Fail(reason);
        props.MemWidth = width;
        props.MemHeight = height;
        props.MemChannels = 3;
        props.MemColour = TJpegColour::BGR;
        props.MemPadBytes = 0;
        // Writing knows no partial success, so any status but JpegOk raises.
        if (FRows.Start(props) != JpegOk) Fail(props.Reason);
    }

    void WriteRows(const std::uint8_t* const* rows, int count) override {
        if (FRows.WriteRows(FRecord.Props, rows, count) != JpegOk) Fail(FRecord.Props.Reason);
    }

    void Commit() override {
        if (FRows.Finish(FRecord.Props) != JpegOk) Fail(FRecord.Props.Reason);
    }

private:
    [[noreturn]] void Fail(const std::string& reason) {
        throw EWriteError(JpegWriteFailure(FFileName, reason));
    }

    std::string FFileName;
    std::string FComment;  // the record points into it
    TJpegRecord FRecord;
    TJpegRowWriter FRows;
};

}  // namespace

std::unique_ptr<TPictureRowReader> OpenJpegRows(const std::string& fileName) {
    return std::make_unique<TJpegFileRows>(fileName);
}

std::unique_ptr<TPictureRowReader> OpenJpegRows(const TInputFile& file) {
    return std::make_unique<TJpegFileRows>(file.Path(), &file);
}

std::unique_ptr<TPictureRowWriter> CreateJpegRows(const std::string& fileName, int width,
                                                  int height, std::int32_t quality,
                                                  const std::string& comment) {
    return std::make_unique<TJpegFileWriter>(fileName, width, height, quality, comment);
}

}  // namespace bowmend
