#pragma once
// TRemapArray: for one scan band, where every corrected pixel comes from, as a
// column map and a row map of 32-bit floats in two library images.

#include <bit>
#include <cstdint>

#include "platform/IPL.h"

namespace bowmend {

// -1.0e10, far outside any image: what an entry holds until it is set.
inline const float RemapSentinel = std::bit_cast<float>(std::uint32_t{0xD01502F9});

class TRemapArray {
public:
    TRemapArray(std::int32_t width, std::int32_t height);
    virtual ~TRemapArray();
    TRemapArray(const TRemapArray&) = delete;
    TRemapArray& operator=(const TRemapArray&) = delete;

    virtual void SetTableSize(std::int32_t width, std::int32_t height);

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    std::int32_t Stride() const { return FStride; }
    float X(int column, int row) const;
    float Y(int column, int row) const;

    std::int32_t FStride = 0;
    std::int32_t FHeight = 0;
    std::int32_t FWidth = 0;
    std::uint8_t* FXData = nullptr;
    TIplImage* FXMap = nullptr;
    std::uint8_t* FYData = nullptr;
    TIplImage* FYMap = nullptr;

private:
    void Build(std::int32_t width, std::int32_t height);
    void Release() noexcept;
};

// Ignores positions outside the table.
void SetRemapEntry(TRemapArray& table, std::int32_t column, std::int32_t row, float x, float y);
void FillWithSentinel(TIplImage& map);

}  // namespace bowmend
