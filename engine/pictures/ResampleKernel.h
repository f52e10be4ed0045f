#pragma once
// Vector kernels for the 24-bit geometry resample: groups of output pixels taken by
// byte shuffles from one window of the source row, 4 pixels from 16 bytes (AVX2) or 16
// pixels from 64 bytes (AVX-512 with byte permutes). They give the same bytes as the
// scalar blend; groups a kernel cannot take are left to the caller.

#include <cstdint>
#include <vector>

namespace bowmend {

class TResampleKernel {
public:
    // Pixels per group of each kernel this processor runs, the widest last; empty when
    // it runs none.
    static const std::vector<int>& GroupSizes();

    // offsets: byte of each column's left source pixel; scaled: weights in 2^-23 units,
    // or -1 where the scalar path must decide. The row sizes keep every access inside.
    // groupPixels picks the kernel: one of GroupSizes().
    TResampleKernel(const std::vector<std::uint32_t>& offsets,
                    const std::vector<std::int32_t>& scaled, std::size_t sourceRowBytes,
                    std::size_t outRowBytes, int groupPixels);
    void Run(const std::uint8_t* source, std::uint8_t* out) const;
    // Columns of groups the kernel leaves out.
    const std::vector<std::size_t>& LeftOut() const { return FLeftOut; }

private:
    struct alignas(16) TGroup {
        std::uint8_t Low[16], High[16];  // shuffles for the left and the right pixels
        std::int32_t Weight[16];
        std::uint32_t Base;     // first source byte of the window
        std::uint32_t OutByte;  // first output byte
    };
    struct alignas(64) TWideGroup {
        std::int32_t Weight[16];  // one per pixel
        // Window byte of each output byte's left pixel. Read as 64 bytes, the fields
        // after it fill the lanes whose results are never stored.
        std::uint8_t Low[48];
        std::uint32_t Base;
        std::uint32_t OutByte;
    };
    template <typename Group>
    void Build(const std::vector<std::uint32_t>& offsets, const std::vector<std::int32_t>& scaled,
               std::size_t sourceRowBytes, std::size_t outRowBytes, std::vector<Group>& groups);
    static void Fill(TGroup& g, const std::vector<std::uint32_t>& offsets,
                     const std::vector<std::int32_t>& scaled, std::size_t k0);
    static void Fill(TWideGroup& g, const std::vector<std::uint32_t>& offsets,
                     const std::vector<std::int32_t>& scaled, std::size_t k0);

    std::vector<TGroup> FGroups;
    std::vector<TWideGroup> FWideGroups;
    std::vector<std::size_t> FLeftOut;
};

}  // namespace bowmend
