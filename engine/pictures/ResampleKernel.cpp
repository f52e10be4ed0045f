/*
 * Blends two neighbouring 24-bit source pixels into each output pixel, a group of 4 or 16 pixels
 * at a time. The constructor sorts the columns once: full groups whose reads and writes stay
 * inside the rows become precomputed shuffles and weights, and the columns of the others go to
 * FLeftOut. Run then replays the groups on any row of the same layout. The caller has to compute
 * the left-out columns after Run, not before, since a 4-pixel group also writes over the 4 bytes
 * that follow it.
 */
#include "ResampleKernel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/core/ExactWeights.h"
#include "engine/core/PixelOfByte.h"
#include "engine/core/VectorTargets.h"

namespace bowmend {

template <typename Group>
void TResampleKernel::Build(const std::vector<std::uint32_t>& offsets,
                            const std::vector<std::int32_t>& scaled, std::size_t sourceRowBytes,
                            std::size_t outRowBytes, std::vector<Group>& groups) {
    // Source bytes the window holds, and output bytes the store writes: the narrow kernel
    // writes 4 past its 12, which the next group or the caller overwrites.
    constexpr bool wide = std::is_same_v<Group, TWideGroup>;
    constexpr std::size_t pixels = wide ? 16 : 4, window = wide ? 64 : 16, stored = wide ? 48 : 16;
    const std::size_t count = offsets.size();
    for (std::size_t k0 = 0; k0 < count; k0 += pixels) {
        // The last groups of a row can fail on the store alone: 8 pixels in a 24-byte row leave
        // the narrow group at k0 = 4 out, because 12 + 16 = 28 bytes would pass the end.
        bool fits = k0 + pixels <= count && 3 * k0 + stored <= outRowBytes &&
                    offsets[k0] + window <= sourceRowBytes;
        // A column needs 6 bytes of the window, its left and its right pixel. With a 16-byte
        // window starting at 30, offset 40 still fits (10 + 6 = 16) and 41 does not. A negative
        // weight anywhere sends the whole group to the scalar path.
        for (std::size_t k = k0; fits && k < k0 + pixels; ++k)
            fits = scaled[k] >= 0 && offsets[k] >= offsets[k0] &&
                   offsets[k] - offsets[k0] + 6 <= window;
        if (!fits) {
            // The group at the end may be short: of 10 columns taken by fours, just 8 and 9 are
            // listed here.
            for (std::size_t k = k0; k < std::min(count, k0 + pixels); ++k) FLeftOut.push_back(k);
            continue;
        }
        // The new element is zero-initialised, so the narrow group's weights 12 to 15, which Fill
        // does not set, are 0.
        Group& g = groups.emplace_back();
        g.Base = offsets[k0];
        g.OutByte = static_cast<std::uint32_t>(3 * k0);
        Fill(g, offsets, scaled, k0);
    }
}

void TResampleKernel::Fill(TGroup& g, const std::vector<std::uint32_t>& offsets,
                           const std::vector<std::int32_t>& scaled, std::size_t k0) {
    // A shuffle index with its top bit set yields a zero byte, which keeps lanes 12 to 15 empty.
    std::memset(g.Low, 0x80, sizeof g.Low);
    std::memset(g.High, 0x80, sizeof g.High);
    // Output byte j is channel j % 3 of pixel j / 3. For j = 4 and a second pixel 3 bytes into the
    // window, Low is 3 + 1 = 4 and High is 7. The weight is repeated for all three channels.
    for (std::size_t j = 0; j < 12; ++j) {
        const std::size_t k = k0 + j / 3;
        g.Low[j] = static_cast<std::uint8_t>(offsets[k] - g.Base + j % 3);
        g.High[j] = static_cast<std::uint8_t>(g.Low[j] + 3);
        g.Weight[j] = scaled[k];
    }
}

void TResampleKernel::Fill(TWideGroup& g, const std::vector<std::uint32_t>& offsets,
                           const std::vector<std::int32_t>& scaled, std::size_t k0) {
    for (std::size_t j = 0; j < 48; ++j)
        g.Low[j] = static_cast<std::uint8_t>(offsets[k0 + j / 3] - g.Base + j % 3);
    // Weights stay one per pixel here; BlendPart spreads them over the channels while running.
    for (std::size_t k = 0; k < 16; ++k) g.Weight[k] = scaled[k0 + k];
}

TResampleKernel::TResampleKernel(const std::vector<std::uint32_t>& offsets,
                                 const std::vector<std::int32_t>& scaled,
                                 std::size_t sourceRowBytes, std::size_t outRowBytes,
                                 int groupPixels) {
    if (groupPixels == 16)
        Build(offsets, scaled, sourceRowBytes, outRowBytes, FWideGroups);
    else
        Build(offsets, scaled, sourceRowBytes, outRowBytes, FGroups);
}

#ifdef BOWMEND_WIDE_KERNELS

namespace {

// Computes (p0 * 2^WeightBits + w * (p1 - p0)) / 2^WeightBits, rounded down. With 23 bits, 100 and
// 200 at a quarter (w = 2^21) give 125. For weights from 0 to 2^23 the sum stays between the two
// shifted pixels, and 255 * 2^23 still fits a signed 32-bit lane.
BOWMEND_AVX2 inline __m256i Blend(__m256i p0, __m256i p1, __m256i w) {
    const __m256i x = _mm256_add_epi32(_mm256_slli_epi32(p0, WeightBits),
                                       _mm256_mullo_epi32(w, _mm256_sub_epi32(p1, p0)));
    return _mm256_srai_epi32(x, WeightBits);
}

// Takes the groups as raw bytes because TGroup is private to the class. The offsets 16, 32, 96 and
// 100 below are tied to its layout by the assertions in Run.
BOWMEND_AVX2 void RunGroups(const void* groups, std::size_t count, std::size_t stride,
                            const std::uint8_t* source, std::uint8_t* out) {
    const auto* g = static_cast<const std::uint8_t*>(groups);
    for (std::size_t i = 0; i < count; ++i, g += stride) {
        const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(g));
        const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(g + 16));
        const auto* weight = reinterpret_cast<const __m256i*>(g + 32);
        std::uint32_t base, outByte;
        std::memcpy(&base, g + 96, 4);
        std::memcpy(&outByte, g + 100, 4);
        const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + base));
        const __m128i b0 = _mm_shuffle_epi8(window, low), b1 = _mm_shuffle_epi8(window, high);
        const __m256i ta =
            Blend(_mm256_cvtepu8_epi32(b0), _mm256_cvtepu8_epi32(b1), _mm256_loadu_si256(weight));
        // The second half blends bytes 8 to 11; the shifted-in lanes above them are zero.
        const __m256i tb =
            Blend(_mm256_cvtepu8_epi32(_mm_srli_si128(b0, 8)),
                  _mm256_cvtepu8_epi32(_mm_srli_si128(b1, 8)), _mm256_loadu_si256(weight + 1));
        // The pack works within 128-bit halves and leaves the quarters as ta, tb, ta, tb; 0xD8
        // swaps the middle two back into output order.
        const __m256i t16 = _mm256_permute4x64_epi64(_mm256_packus_epi32(ta, tb), 0xD8);
        const __m128i t8 =
            _mm_packus_epi16(_mm256_castsi256_si128(t16), _mm256_extracti128_si256(t16, 1));
        // 16 bytes go out, 12 of them this group's; the next group overwrites the rest.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + outByte), t8);
    }
}

#define BOWMEND_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi")))

BOWMEND_WIDE inline __m512i Blend16(__m512i p0, __m512i p1, __m512i w) {
    const __m512i x = _mm512_add_epi32(_mm512_slli_epi32(p0, WeightBits),
                                       _mm512_mullo_epi32(w, _mm512_sub_epi32(p1, p0)));
    return _mm512_srai_epi32(x, WeightBits);
}

// Blends 16 of the 48 output bytes. The permutation through PixelOfByte has to bring each byte the
// weight of its own pixel: byte 16, the first of Part 1, belongs to pixel 5.
template <int Part>
BOWMEND_WIDE inline __m128i BlendPart(__m512i b0, __m512i b1, __m512i w) {
    const __m512i p0 = _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(b0, Part));
    const __m512i p1 = _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(b1, Part));
    const __m512i wp = _mm512_permutexvar_epi32(_mm512_load_si512(PixelOfByte + 16 * Part), w);
    return _mm512_cvtepi32_epi8(Blend16(p0, p1, wp));
}

template <typename Group>
BOWMEND_WIDE void RunWideGroups(const Group* g, std::size_t count, const std::uint8_t* source,
                                std::uint8_t* out) {
    const __m512i three = _mm512_set1_epi8(3);
    for (std::size_t i = 0; i < count; ++i, ++g) {
        const __m512i window = _mm512_loadu_si512(source + g->Base);
        const __m512i low = _mm512_load_si512(g->Low);
        const __m512i b0 = _mm512_permutexvar_epi8(low, window);
        // The right pixel lies 3 bytes further on, so its indices are derived instead of stored.
        // The permutation uses the low 6 bits of an index, so the unused top lanes cannot read
        // outside the window.
        const __m512i b1 = _mm512_permutexvar_epi8(_mm512_add_epi8(low, three), window);
        const __m512i w = _mm512_load_si512(g->Weight);
        auto* o = reinterpret_cast<__m128i*>(out + g->OutByte);
        // Three stores write exactly the group's 48 bytes, so unlike the narrow kernel nothing
        // spills into the next pixels.
        _mm_storeu_si128(o, BlendPart<0>(b0, b1, w));
        _mm_storeu_si128(o + 1, BlendPart<1>(b0, b1, w));
        _mm_storeu_si128(o + 2, BlendPart<2>(b0, b1, w));
    }
}

std::vector<int> Available() {
    std::vector<int> sizes;
    // These functions are built for instruction sets the rest of the program may not assume, hence
    // the test at run time before a size is offered.
    if (__builtin_cpu_supports("avx2")) sizes.push_back(4);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        sizes.push_back(16);
    return sizes;
}

}  // namespace

void TResampleKernel::Run(const std::uint8_t* source, std::uint8_t* out) const {
    static_assert(offsetof(TGroup, Weight) == 32 && offsetof(TGroup, Base) == 96 &&
                  offsetof(TGroup, OutByte) == 100);
    static_assert(offsetof(TWideGroup, Low) + 64 <= sizeof(TWideGroup) &&
                  sizeof(TWideGroup) == 128);
    if (!FGroups.empty()) RunGroups(FGroups.data(), FGroups.size(), sizeof(TGroup), source, out);
    if (!FWideGroups.empty()) RunWideGroups(FWideGroups.data(), FWideGroups.size(), source, out);
}

#else

namespace {
std::vector<int> Available() { return {}; }
}  // namespace

// GroupSizes is empty in this build, so there is no kernel size to ask for and nothing to run.
void TResampleKernel::Run(const std::uint8_t*, std::uint8_t*) const {}

#endif

const std::vector<int>& TResampleKernel::GroupSizes() {
    static const std::vector<int> sizes = Available();
    return sizes;
}

}  // namespace bowmend
