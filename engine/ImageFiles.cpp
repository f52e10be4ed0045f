#include "ImageFiles.h"

#include "FileRules.h"
#include "JPEG_IO.h"

namespace bowmend {

bool ReadInputImage(TExtBitmap& image, const std::string& path) {
    if (IsBmpFile(path)) {
        image.LoadFromFile(path);
        return true;
    }
    return ReadJpegIntoBitmap(&image, path, true, 0);
}

bool WriteResultImage(TExtBitmap& result, const std::string& outputPath, bool saveAsBitmap) {
    if (!saveAsBitmap)
        return WriteBitmapAsJpeg(result, outputPath, JpegQuality, std::string(JpegCreditLine),
                                 false);
    result.SaveToFile(outputPath);
    return true;
}

void SizeResultImage(TExtBitmap& result, const TExtBitmap& source) {
    result.SetPixelFormat(TPixelFormat::pf24bit);
    result.SetBrushColor(clBlack);
    result.SetWidth(source.Width());
    result.SetHeight(source.Height());
}

}  // namespace bowmend
