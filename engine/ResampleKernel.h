#pragma once
// A vector kernel for the 24-bit geometry resample: four output pixels at a time, taken
// by byte shuffles from one 16-byte window of the source row. It gives the same bytes
// as the scalar blend; groups it cannot take are left to the caller.

#include <cstdint>
#include <vector>

namespace bowmend {

class TResampleKernel {
public:
    // offsets: byte of each column's left source pixel; scaled: weights in 2^-23 units,
    // or -1 where the scalar path must decide. The row sizes keep every access inside.
    TResampleKernel(const std::vector<std::uint32_t>& offsets, const std::vector<std::int32_t>& scaled,
                    std::size_t sourceRowBytes, std::size_t outRowBytes);
    static bool Available();
    void Run(const std::uint8_t* source, std::uint8_t* out) const;
    // Columns of groups the kernel leaves out.
    const std::vector<std::size_t>& LeftOut() const { return FLeftOut; }

private:
    struct alignas(16) TGroup {
        std::uint8_t Low[16], High[16];  // shuffles for the left and the right pixels
        std::int32_t Weight[16];
        std::uint32_t Base;       // first source byte of the window
        std::uint32_t OutByte;    // first output byte
    };
    std::vector<TGroup> FGroups;
    std::vector<std::size_t> FLeftOut;
};

}  // namespace bowmend
