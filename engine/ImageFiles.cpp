#include "ImageFiles.h"

#include "Exceptions.h"
#include "FileRules.h"
#include "InputFile.h"
#include "JPEG_IO.h"

namespace bowmend {

TImageKind ImageKindOf(const std::string& path) {
    return IsBmpFile(path) ? TImageKind::Bmp : TImageKind::Jpeg;
}

void OpenInputImage(const std::string& path, TInputImage& input) {
    CheckInputFile(path);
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

void WriteResultImage(TExtBitmap& result, const std::string& outputPath, TImageKind kind) {
    if (result.Empty()) throw EWriteError("Cannot write " + outputPath + ": the image is empty");
    if (kind == TImageKind::Bmp)
        result.SaveToFile(outputPath);
    else
        WriteBitmapAsJpeg(result, outputPath, JpegQuality, std::string(JpegCreditLine), false);
}

}  // namespace bowmend
