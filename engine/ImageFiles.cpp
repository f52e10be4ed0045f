/*
 * Picks the codec for a path, decodes inputs into a TInputImage and encodes results. The kind
 * found on opening is kept with the image, so that the caller can write the result in the same
 * kind.
 */
#include "ImageFiles.h"

#include <algorithm>

#include "Exceptions.h"
#include "FileRules.h"
#include "InputFile.h"
#include "JPEG_IO.h"

namespace bowmend {

TImageKind ImageKindOf(const std::string& path) {
    return IsBmpFile(path) ? TImageKind::Bmp : TImageKind::Jpeg;
}

const TImageFormat* ImageFormatOfName(const std::string& path) {
    const std::string ext = LowerCaseAscii(ExtractFileExt(path));
    if (ext.empty()) return nullptr;
    for (const TImageFormat& format : ImageFormats) {
        std::string_view list = format.Extensions;
        while (!list.empty()) {
            // For ".jpg .jpeg" the first pass compares ".jpg" and drops five characters; the
            // second finds no space, so min turns npos into the rest of the list.
            const auto end = std::min(list.find(' '), list.size());
            if (list.substr(0, end) == ext) return &format;
            list.remove_prefix(std::min(end + 1, list.size()));
        }
    }
    return nullptr;
}

std::string NameInFormat(const std::string& path, const TImageFormat& format) {
    // Compares addresses, so format must be an element of ImageFormats itself; a copy would get
    // its extension appended a second time. A JPEG result named "a.png" becomes "a.png.jpg".
    if (ImageFormatOfName(path) == &format) return path;
    const std::string_view first = format.Extensions.substr(0, format.Extensions.find(' '));
    return path + std::string(first);
}

void OpenInputImage(const std::string& path, TInputImage& input) {
    CheckInputFile(path);
    // Decoding goes into a local image, so a read that throws leaves input untouched.
    TExtBitmap image;
    const TImageKind kind = ImageKindOf(path);
    if (kind == TImageKind::Bmp)
        image.LoadFromFile(path);
    else if (!ReadJpegIntoBitmap(&image, path, true, 0))
        throw EInvalidGraphic("Cannot read " + ExtractFileName(path) +
                              ": not a JPEG file that can be read");
    input.Image.Swap(image);
    input.Image.Modified();
    input.Path = path;
    input.Kind = kind;
}

void WriteResultImage(TExtBitmap& result, const std::string& outputPath, TImageKind kind,
                      int jpegQuality) {
    if (result.Empty()) throw EWriteError("Cannot write " + outputPath + ": the image is empty");
    if (kind == TImageKind::Bmp) {
        result.SaveToFile(outputPath);
        return;
    }
    // Checked only for JPEG; a BMP has returned by now whatever the quality.
    if (jpegQuality < 1 || jpegQuality > 100)
        throw EWriteError("Cannot write " + outputPath + ": a JPEG quality of " +
                          std::to_string(jpegQuality) + " is outside 1 to 100");
    WriteBitmapAsJpeg(result, outputPath, jpegQuality, std::string(JpegCreditLine), false);
}

}  // namespace bowmend
