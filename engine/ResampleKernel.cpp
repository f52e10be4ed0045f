/*
 * Blends neighbouring source pixels into output pixels, four columns per step with AVX2. The
 * constructor sorts the columns once into vector groups and left-out columns, and Run then replays
 * the groups on each row. The caller must fill the left-out columns after Run, because each
 * group's 16-byte store also puts zeros in the 4 bytes behind its 12.
 */
#include "ResampleKernel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ExactWeights.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BOWMEND_AVX2_KERNEL 1
#endif

namespace bowmend {

namespace {
constexpr std::size_t GroupPixels = 4, Window = 16;
}  // namespace

TResampleKernel::TResampleKernel(const std::vector<std::uint32_t>& offsets,
                                 const std::vector<std::int32_t>& scaled,
                                 std::size_t sourceRowBytes, std::size_t outRowBytes) {
    const std::size_t count = offsets.size();
    for (std::size_t k0 = 0; k0 < count; k0 += GroupPixels) {
        // The load and the store both touch a full 16 bytes, so both must end inside their rows.
        // With 10 columns, 8 and 9 form no full group and are left out.
        bool fits = k0 + GroupPixels <= count && 3 * k0 + Window <= outRowBytes &&
                    offsets[k0] + Window <= sourceRowBytes;
        // Both pixels of a column take 6 bytes, so its offset may lie at most 10 bytes past the
        // group's base.
        for (std::size_t k = k0; fits && k < k0 + GroupPixels; ++k)
            fits = scaled[k] >= 0 && offsets[k] >= offsets[k0] && offsets[k] - offsets[k0] + 6 <= Window;
        if (!fits || !Available()) {
            for (std::size_t k = k0; k < std::min(count, k0 + GroupPixels); ++k) FLeftOut.push_back(k);
            continue;
        }
        TGroup g{};
        g.Base = offsets[k0];
        g.OutByte = static_cast<std::uint32_t>(3 * k0);
        // A shuffle index with its top bit set yields zero, which keeps the unused bytes 12 to 15
        // at zero.
        std::memset(g.Low, 0x80, Window);
        std::memset(g.High, 0x80, Window);
        for (std::size_t j = 0; j < 3 * GroupPixels; ++j) {
            const std::size_t k = k0 + j / 3;
            // With base 30 and a second column at offset 33, Low[3..5] is 3, 4, 5 and High[3..5]
            // is 6, 7, 8.
            g.Low[j] = static_cast<std::uint8_t>(offsets[k] - g.Base + j % 3);
            g.High[j] = static_cast<std::uint8_t>(g.Low[j] + 3);
            g.Weight[j] = scaled[k];
        }
        FGroups.push_back(g);
    }
}

#ifdef BOWMEND_AVX2_KERNEL

bool TResampleKernel::Available() { return __builtin_cpu_supports("avx2"); }

namespace {

// Computes p0 + w * (p1 - p0) in fixed point, rounding down: 10 and 20 at half weight give 15.
// With 23 weight bits, 255 shifted up still fits a signed 32-bit lane.
__attribute__((target("avx2"))) inline __m256i Blend(__m256i p0, __m256i p1, __m256i w) {
    const __m256i x = _mm256_add_epi32(_mm256_slli_epi32(p0, WeightBits),
                                       _mm256_mullo_epi32(w, _mm256_sub_epi32(p1, p0)));
    return _mm256_srai_epi32(x, WeightBits);
}

// Needs AVX2 at run time. The constructor makes no groups without it, so Run never gets here on
// other processors.
__attribute__((target("avx2"))) void RunGroups(const void* groups, std::size_t count,
                                               std::size_t stride, const std::uint8_t* source,
                                               std::uint8_t* out) {
    const auto* g = static_cast<const std::uint8_t*>(groups);
    for (std::size_t i = 0; i < count; ++i, g += stride) {
        const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(g));
        const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(g + 16));
        // TGroup is aligned to 16 bytes only, so these 32-byte weights need unaligned loads.
        const auto* weight = reinterpret_cast<const __m256i*>(g + 32);
        std::uint32_t base, outByte;
        std::memcpy(&base, g + 96, 4);
        std::memcpy(&outByte, g + 100, 4);
        const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + base));
        const __m128i b0 = _mm_shuffle_epi8(window, low), b1 = _mm_shuffle_epi8(window, high);
        const __m256i ta = Blend(_mm256_cvtepu8_epi32(b0), _mm256_cvtepu8_epi32(b1),
                                 _mm256_loadu_si256(weight));
        const __m256i tb = Blend(_mm256_cvtepu8_epi32(_mm_srli_si128(b0, 8)),
                                 _mm256_cvtepu8_epi32(_mm_srli_si128(b1, 8)),
                                 _mm256_loadu_si256(weight + 1));
        // The pack works within each 128-bit half and interleaves ta and tb; 0xD8 puts the
        // quarters back in pixel order.
        const __m256i t16 = _mm256_permute4x64_epi64(_mm256_packus_epi32(ta, tb), 0xD8);
        const __m128i t8 = _mm_packus_epi16(_mm256_castsi256_si128(t16),
                                            _mm256_extracti128_si256(t16, 1));
        // 16 bytes go out, 12 of them this group's; the next group overwrites the rest.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + outByte), t8);
    }
}

}  // namespace

void TResampleKernel::Run(const std::uint8_t* source, std::uint8_t* out) const {
    // RunGroups reads the fields at these fixed byte offsets, so a change to TGroup's layout must
    // be made there too.
    static_assert(offsetof(TGroup, Weight) == 32 && offsetof(TGroup, Base) == 96 &&
                  offsetof(TGroup, OutByte) == 100);
    if (!FGroups.empty()) RunGroups(FGroups.data(), FGroups.size(), sizeof(TGroup), source, out);
}

#else

// Without the kernel the constructor leaves out every column, and the caller blends the whole row.
bool TResampleKernel::Available() { return false; }
void TResampleKernel::Run(const std::uint8_t*, std::uint8_t*) const {}

#endif

}  // namespace bowmend
