/*
 * Blends two rows of bytes into a third using fixed-point weights, with a plain loop and an
 * AVX-512 version that give the same bytes. The build decides whether the wide version exists, and
 * a processor check at start-up decides whether BlendPixels takes it. Both form the blend in
 * 32-bit lanes or integers, round halves to even and shift the fraction away.
 */
#include "BandKernel.h"

#include "ExactWeights.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Needs GCC or Clang because the kernel relies on their target attribute and processor check.
#define BOWMEND_AVX512_KERNEL 1
#endif

namespace bowmend {

namespace {

inline std::uint8_t Blend(std::int32_t p0, std::int32_t p1, std::int32_t scaled) {
    // With weights from 0 to 1, x stays between p0 and p1 in fixed point, so even 255 plus the
    // rounding term fits in 31 bits.
    const std::int32_t x = (p0 << WeightBits) + scaled * (p1 - p0);
    // Adds just under a half, plus one unit when the whole part is odd, so only exact ties depend
    // on parity. Bytes 10 and 11 at weight one half give 10.5, which stays 10; 10 and 13 give
    // 11.5, which becomes 12.
    return static_cast<std::uint8_t>((x + (1 << (WeightBits - 1)) - 1 + ((x >> WeightBits) & 1)) >>
                                     WeightBits);
}

}  // namespace

void BlendPixelsPlain(const std::uint8_t* p0, const std::uint8_t* p1, const std::int32_t* scaled,
                      std::uint8_t* out, int pixels, int bytesPerPixel) {
    for (int x = 0; x < pixels; ++x)
        for (int k = 0; k < bytesPerPixel; ++k) {
            const int at = x * bytesPerPixel + k;
            out[at] = Blend(p0[at], p1[at], scaled[x]);
        }
}

#ifdef BOWMEND_AVX512_KERNEL

// The compiler's own intrinsics start some vectors from themselves, which it then warns of.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// Enables these instructions for the marked functions alone, so the rest of the file still runs on
// processors without them. Marked functions may run only once HasWideKernel is known to be true.
#define BOWMEND_WIDE __attribute__((target("avx512f,avx512bw,avx512vl")))

// Sixteen 32-bit lanes; x never goes negative, since the blend lies between p0 and p1.
BOWMEND_WIDE inline __m512i Blend16(__m512i p0, __m512i p1, __m512i w) {
    const __m512i x = _mm512_add_epi32(_mm512_slli_epi32(p0, WeightBits),
                                       _mm512_mullo_epi32(w, _mm512_sub_epi32(p1, p0)));
    // Picks the lanes whose whole part is odd; only these get the extra unit that sends a tie up
    // to the even value.
    const __mmask16 odd = _mm512_test_epi32_mask(x, _mm512_set1_epi32(1 << WeightBits));
    const __m512i half = _mm512_add_epi32(x, _mm512_set1_epi32((1 << (WeightBits - 1)) - 1));
    return _mm512_srli_epi32(_mm512_mask_add_epi32(half, odd, half, _mm512_set1_epi32(1)),
                             WeightBits);
}

// The weight of each of the 16 bytes in part `part` of 16 three-byte pixels.
BOWMEND_WIDE inline __m512i SpreadOverBytes(__m512i w, int part) {
    // Lane n of a part is byte 16 * part + n of the 48, and a third of that, rounded down, is its
    // pixel: part 1 starts at byte 16, in pixel 5. The aligned load below depends on the alignas.
    alignas(64) static constexpr std::int32_t Pixel[3][16] = {
        {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
        {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
        {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15}};
    return _mm512_permutexvar_epi32(_mm512_load_si512(Pixel[part]), w);
}

// Sixteen pixels at a time; the last few through masks, which never touch bytes past the end.
template <int Bytes>
BOWMEND_WIDE void BlendWide(const std::uint8_t* p0, const std::uint8_t* p1,
                            const std::int32_t* scaled, std::uint8_t* out, int pixels) {
    for (int x = 0; x < pixels; x += 16) {
        const int left = pixels - x < 16 ? pixels - x : 16;
        const __m512i w =
            _mm512_maskz_loadu_epi32(static_cast<__mmask16>((1u << left) - 1), scaled + x);
        for (int part = 0; part < Bytes; ++part) {
            const int at = Bytes * x + 16 * part;
            // Bytes still to do from this part on. With 7 three-byte pixels left there are 21:
            // part 0 takes 16, part 1 takes 5 with mask 0x1F, and part 2 gets -11 and ends the
            // loop.
            const int bytes = Bytes * left - 16 * part;
            if (bytes <= 0) break;
            const auto mask = static_cast<__mmask16>(bytes >= 16 ? 0xFFFF : (1u << bytes) - 1);
            const __m512i a = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(mask, p0 + at));
            const __m512i b = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(mask, p1 + at));
            const __m512i wp = Bytes == 1 ? w : SpreadOverBytes(w, part);
            // The narrowing keeps the low byte of each lane, which loses nothing as the blend
            // never exceeds 255.
            _mm_mask_storeu_epi8(out + at, mask, _mm512_cvtepi32_epi8(Blend16(a, b, wp)));
        }
    }
}

// All three features are required because BOWMEND_WIDE lets the compiler use any of them.
const bool HasWideKernel = __builtin_cpu_supports("avx512f") &&
                           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");

}  // namespace

bool WideBandKernel() { return HasWideKernel; }

void BlendPixels(const std::uint8_t* p0, const std::uint8_t* p1, const std::int32_t* scaled,
                 std::uint8_t* out, int pixels, int bytesPerPixel) {
    if (!HasWideKernel) return BlendPixelsPlain(p0, p1, scaled, out, pixels, bytesPerPixel);
    if (bytesPerPixel == 3) return BlendWide<3>(p0, p1, scaled, out, pixels);
    // Any count other than 3 lands here and is treated as one byte per pixel, so callers must pass
    // 1 or 3.
    BlendWide<1>(p0, p1, scaled, out, pixels);
}

#else

bool WideBandKernel() { return false; }

void BlendPixels(const std::uint8_t* p0, const std::uint8_t* p1, const std::int32_t* scaled,
                 std::uint8_t* out, int pixels, int bytesPerPixel) {
    BlendPixelsPlain(p0, p1, scaled, out, pixels, bytesPerPixel);
}

#endif

}  // namespace bowmend
