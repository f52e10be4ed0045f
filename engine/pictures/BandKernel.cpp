/*
 * Blends two rows of bytes into one with a plain loop and, where the build has wide kernels, with
 * AVX2 and AVX-512 versions of the same arithmetic. Available lists at start-up what the processor
 * can run, and BlendPixels calls the last entry through a stored pointer. The wide kernels widen
 * bytes to 32-bit lanes, pair each with its pixel's weight, blend and narrow back. Blend sets the
 * rounding: a change to it has to be made in Blend8 and Blend16 too, or the bytes would depend on
 * the processor.
 */
#include "BandKernel.h"

#include "engine/core/ExactWeights.h"
#include "engine/core/PixelOfByte.h"
#include "engine/core/VectorTargets.h"

namespace bowmend {

namespace {

// The weight has to lie in 0..2^23. Then x is at most 255 * 2^23 = 2139095040, and even with a
// rounding term of 2^22 the sum stays below 2^31.
inline std::uint8_t Blend(std::int32_t p0, std::int32_t p1, std::int32_t scaled) {
    const std::int32_t x = (p0 << WeightBits) + scaled * (p1 - p0);
    // Adds half less one, and one more if the whole part is odd, so that parity decides ties
    // alone. Halfway between 10 and 11 the sum falls just short of 11 and gives 10; halfway
    // between 11 and 12 it reaches 12.
    return static_cast<std::uint8_t>((x + (1 << (WeightBits - 1)) - 1 + ((x >> WeightBits) & 1)) >>
                                     WeightBits);
}

void BlendPlain(const std::uint8_t* p0, const std::uint8_t* p1, const std::int32_t* scaled,
                std::uint8_t* out, int pixels, int bytesPerPixel) {
    for (int x = 0; x < pixels; ++x)
        for (int k = 0; k < bytesPerPixel; ++k) {
            const int at = x * bytesPerPixel + k;
            out[at] = Blend(p0[at], p1[at], scaled[x]);
        }
}

// Whole chunks of Pixels pixels, then the last Pixels again when the run has as many
// (the overlap gets the same bytes), else the plain loop: nothing past the run's end
// is read or written. A macro, so that the chunk is compiled inline for the kernel's
// own target with its constants kept in registers.
#define BOWMEND_IN_CHUNKS(Pixels, Bytes, Chunk)                                         \
    do {                                                                                \
        if (pixels < (Pixels)) return BlendPlain(p0, p1, scaled, out, pixels, (Bytes)); \
        for (int x = 0;; x += (Pixels)) {                                               \
            if (x + (Pixels) > pixels) x = pixels - (Pixels);                           \
            Chunk(p0 + (Bytes)*x, p1 + (Bytes)*x, scaled + x, out + (Bytes)*x);         \
            if (x + (Pixels) == pixels) return;                                         \
        }                                                                               \
    } while (false)

#ifdef BOWMEND_WIDE_KERNELS

// x never goes negative, since the blend lies between p0 and p1.
BOWMEND_AVX2 inline __m256i Blend8(__m256i p0, __m256i p1, __m256i w) {
    const __m256i x = _mm256_add_epi32(_mm256_slli_epi32(p0, WeightBits),
                                       _mm256_mullo_epi32(w, _mm256_sub_epi32(p1, p0)));
    const __m256i odd = _mm256_and_si256(_mm256_srli_epi32(x, WeightBits), _mm256_set1_epi32(1));
    const __m256i half = _mm256_set1_epi32((1 << (WeightBits - 1)) - 1);
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, half), odd), WeightBits);
}

template <int Bytes>
BOWMEND_AVX2 inline void Chunk8(const std::uint8_t* p0, const std::uint8_t* p1,
                                const std::int32_t* scaled, std::uint8_t* out) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scaled));
    for (int part = 0; part < Bytes; ++part) {
        const __m256i a =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0 + 8 * part)));
        const __m256i b =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1 + 8 * part)));
        // Each byte needs the weight of its own pixel: bytes 8 to 15 of 24-bit pixels belong to
        // pixels 2, 3, 3, 3, 4, 4, 4 and 5. The load is an aligned one, so the table has to start
        // on a 32-byte boundary.
        const __m256i wp = Bytes == 1 ? w
                                      : _mm256_permutevar8x32_epi32(
                                            w, _mm256_load_si256(reinterpret_cast<const __m256i*>(
                                                   PixelOfByte + 8 * part)));
        const __m256i r = Blend8(a, b, wp);
        // A 256-bit pack works within each 128-bit half and would leave the bytes out of order, so
        // the halves are packed as two operands. The values already lie in 0..255, so saturation
        // changes nothing.
        const __m128i words =
            _mm_packus_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8 * part),
                         _mm_packus_epi16(words, words));
    }
}

template <int Bytes>
BOWMEND_AVX2 void BlendAvx2(const std::uint8_t* p0, const std::uint8_t* p1,
                            const std::int32_t* scaled, std::uint8_t* out, int pixels) {
    // A run of 20 pixels goes as chunks at 0, 8 and 12. Pixels 12 to 15 are blended twice, so out
    // must not overlap p0 or p1.
    BOWMEND_IN_CHUNKS(8, Bytes, Chunk8<Bytes>);
}

BOWMEND_AVX512 inline __m512i Blend16(__m512i p0, __m512i p1, __m512i w) {
    const __m512i x = _mm512_add_epi32(_mm512_slli_epi32(p0, WeightBits),
                                       _mm512_mullo_epi32(w, _mm512_sub_epi32(p1, p0)));
    // Tests the parity bit of the whole part in place; the mask then adds the extra one to the odd
    // lanes alone.
    const __mmask16 odd = _mm512_test_epi32_mask(x, _mm512_set1_epi32(1 << WeightBits));
    const __m512i half = _mm512_add_epi32(x, _mm512_set1_epi32((1 << (WeightBits - 1)) - 1));
    return _mm512_srli_epi32(_mm512_mask_add_epi32(half, odd, half, _mm512_set1_epi32(1)),
                             WeightBits);
}

template <int Bytes>
BOWMEND_AVX512 inline void Chunk16(const std::uint8_t* p0, const std::uint8_t* p1,
                                   const std::int32_t* scaled, std::uint8_t* out) {
    const __m512i w = _mm512_loadu_si512(scaled);
    for (int part = 0; part < Bytes; ++part) {
        const __m512i a =
            _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + 16 * part)));
        const __m512i b =
            _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + 16 * part)));
        // The permute reads the low four bits of each index, enough for 16 weights. This aligned
        // load asks for a 64-byte boundary.
        const __m512i wp =
            Bytes == 1 ? w
                       : _mm512_permutexvar_epi32(_mm512_load_si512(PixelOfByte + 16 * part), w);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * part),
                         _mm512_cvtepi32_epi8(Blend16(a, b, wp)));
    }
}

template <int Bytes>
BOWMEND_AVX512 void BlendAvx512(const std::uint8_t* p0, const std::uint8_t* p1,
                                const std::int32_t* scaled, std::uint8_t* out, int pixels) {
    BOWMEND_IN_CHUNKS(16, Bytes, Chunk16<Bytes>);
}

// Turns a pair of fixed-size kernels into one function of the TBlendPixels shape. As template
// arguments they are called directly, and a pixel size other than 1 or 3 still works through the
// plain loop.
template <void (*One)(const std::uint8_t*, const std::uint8_t*, const std::int32_t*, std::uint8_t*,
                      int),
          void (*Three)(const std::uint8_t*, const std::uint8_t*, const std::int32_t*,
                        std::uint8_t*, int)>
void ByPixelSize(const std::uint8_t* p0, const std::uint8_t* p1, const std::int32_t* scaled,
                 std::uint8_t* out, int pixels, int bytesPerPixel) {
    if (bytesPerPixel == 3) return Three(p0, p1, scaled, out, pixels);
    if (bytesPerPixel == 1) return One(p0, p1, scaled, out, pixels);
    BlendPlain(p0, p1, scaled, out, pixels, bytesPerPixel);
}

// The order matters: Fastest takes the last entry, so a faster kernel has to be added after the
// slower ones, behind a test for its instructions.
std::vector<TBlendPixels> Available() {
    std::vector<TBlendPixels> kernels{BlendPlain};
    if (__builtin_cpu_supports("avx2")) kernels.push_back(ByPixelSize<BlendAvx2<1>, BlendAvx2<3>>);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        kernels.push_back(ByPixelSize<BlendAvx512<1>, BlendAvx512<3>>);
    return kernels;
}

#else

std::vector<TBlendPixels> Available() { return {BlendPlain}; }

#endif

const std::vector<TBlendPixels> Kernels = Available();
// Has to stay below Kernels, since statics of one file are initialised in the order of their
// definitions. Until then the pointer is null, so BlendPixels must not be called from another
// file's static initialiser.
const TBlendPixels Fastest = Kernels.back();

}  // namespace

const std::vector<TBlendPixels>& BandKernels() { return Kernels; }

void BlendPixels(const std::uint8_t* p0, const std::uint8_t* p1, const std::int32_t* scaled,
                 std::uint8_t* out, int pixels, int bytesPerPixel) {
    Fastest(p0, p1, scaled, out, pixels, bytesPerPixel);
}

}  // namespace bowmend
