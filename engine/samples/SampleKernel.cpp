#include "SampleKernel.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "SampleBlend.h"
#include "engine/core/ExactWeights.h"
#include "engine/core/VectorTargets.h"

namespace bowmend {

namespace {

template <class T>
void BlendPlain(const T* p0, const T* p1, const float* w, T* out, int count) {
    // A double holds no 32-bit blend exactly: those take the integer way.
    if constexpr (std::is_integral_v<T> && sizeof(T) == 4) {
        for (int x = 0; x < count; ++x) out[x] = BandBlend(p0[x], p1[x], w[x]);
        return;
    }
    for (int x = 0; x < count; ++x) {
        const double v = FloatBlend(p0[x], p1[x], w[x]);
        if constexpr (std::is_floating_point_v<T>)
            out[x] = static_cast<T>(v);
        else
            out[x] = static_cast<T>(std::nearbyint(v));
    }
}

// The vector kernels work in whole chunks, the last one overlapping the one before;
// runs shorter than a chunk go the plain way. Nothing past the run's end is read or
// written. Each writes the loop out itself, so the chunk is compiled inline for the
// kernel's own target.
inline int ChunkStart(int x, int samples, int count) { return std::min(x, count - samples); }

#ifdef BOWMEND_WIDE_KERNELS

// The 16-bit blend in 32-bit integers, exact: with the weight a / 2^23 and d = p1 - p0,
// a d needs 40 bits, so it is taken as (a >> 12) d 2^12 + (a & 4095) d, each part well
// inside 32 bits; q = floor(a d / 2^23) and the remainder r come out of the two, and
// the blend is p0 + q, plus one where r passes half way or meets it on an odd p0 + q.
// Every blend lies between p0 and p1, so it fits the type as it is. Weights that are no
// whole number of steps give some value here, which the caller replaces.
template <class V>
struct TIntBlend;

template <>
struct TIntBlend<__m256i> {
    BOWMEND_AVX2 static __m256i Scaled(const float* w) {
        return _mm256_cvttps_epi32(
            _mm256_mul_ps(_mm256_loadu_ps(w), _mm256_set1_ps(static_cast<float>(1 << WeightBits))));
    }
    BOWMEND_AVX2 static __m256i Blend(__m256i p0, __m256i d, __m256i a) {
        const __m256i low = _mm256_set1_epi32(0xFFF);
        const __m256i m1 = _mm256_mullo_epi32(_mm256_srli_epi32(a, 12), d);
        const __m256i m2 = _mm256_mullo_epi32(_mm256_and_si256(a, low), d);
        const __m256i x = _mm256_add_epi32(m1, _mm256_srai_epi32(m2, 12));
        const __m256i base = _mm256_add_epi32(p0, _mm256_srai_epi32(x, 11));
        const __m256i r =
            _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(x, _mm256_set1_epi32(0x7FF)), 12),
                            _mm256_and_si256(m2, low));
        const __m256i odd = _mm256_and_si256(base, _mm256_set1_epi32(1));
        const __m256i up = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_add_epi32(r, _mm256_set1_epi32((1 << 22) - 1)), odd), 23);
        return _mm256_add_epi32(base, up);
    }
};

template <>
struct TIntBlend<__m512i> {
    BOWMEND_AVX512 static __m512i Scaled(const float* w) {
        return _mm512_cvttps_epi32(
            _mm512_mul_ps(_mm512_loadu_ps(w), _mm512_set1_ps(static_cast<float>(1 << WeightBits))));
    }
    BOWMEND_AVX512 static __m512i Blend(__m512i p0, __m512i d, __m512i a) {
        const __m512i low = _mm512_set1_epi32(0xFFF);
        const __m512i m1 = _mm512_mullo_epi32(_mm512_srli_epi32(a, 12), d);
        const __m512i m2 = _mm512_mullo_epi32(_mm512_and_si512(a, low), d);
        const __m512i x = _mm512_add_epi32(m1, _mm512_srai_epi32(m2, 12));
        const __m512i base = _mm512_add_epi32(p0, _mm512_srai_epi32(x, 11));
        const __m512i r =
            _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(x, _mm512_set1_epi32(0x7FF)), 12),
                            _mm512_and_si512(m2, low));
        const __m512i odd = _mm512_and_si512(base, _mm512_set1_epi32(1));
        const __m512i up = _mm512_srli_epi32(
            _mm512_add_epi32(_mm512_add_epi32(r, _mm512_set1_epi32((1 << 22) - 1)), odd), 23);
        return _mm512_add_epi32(base, up);
    }
};

template <class T>
BOWMEND_AVX2 inline __m256i Widen8(const T* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (std::is_signed_v<T>)
        return _mm256_cvtepi16_epi32(v);
    else
        return _mm256_cvtepu16_epi32(v);
}

template <class T>
BOWMEND_AVX2 inline void Chunk8(const T* p0, const T* p1, const float* w, T* out) {
    const __m256i a = Widen8(p0);
    const __m256i v = TIntBlend<__m256i>::Blend(a, _mm256_sub_epi32(Widen8(p1), a),
                                                TIntBlend<__m256i>::Scaled(w));
    const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
    const __m128i packed = std::is_signed_v<T> ? _mm_packs_epi32(lo, hi) : _mm_packus_epi32(lo, hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
}

template <class T>
BOWMEND_AVX2 void BlendAvx2(const T* p0, const T* p1, const float* w, T* out, int count) {
    if (count < 8) return BlendPlain(p0, p1, w, out, count);
    for (int x = 0; x < count; x += 8) {
        const int at = ChunkStart(x, 8, count);
        Chunk8(p0 + at, p1 + at, w + at, out + at);
    }
}

template <class T>
BOWMEND_AVX512 inline __m512i Widen16(const T* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if constexpr (std::is_signed_v<T>)
        return _mm512_cvtepi16_epi32(v);
    else
        return _mm512_cvtepu16_epi32(v);
}

template <class T>
BOWMEND_AVX512 inline void Chunk16(const T* p0, const T* p1, const float* w, T* out) {
    const __m512i a = Widen16(p0);
    const __m512i v = TIntBlend<__m512i>::Blend(a, _mm512_sub_epi32(Widen16(p1), a),
                                                TIntBlend<__m512i>::Scaled(w));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi32_epi16(v));
}

template <class T>
BOWMEND_AVX512 void BlendAvx512(const T* p0, const T* p1, const float* w, T* out, int count) {
    if (count < 16) return BlendAvx2(p0, p1, w, out, count);
    for (int x = 0; x < count; x += 16) {
        const int at = ChunkStart(x, 16, count);
        Chunk16(p0 + at, p1 + at, w + at, out + at);
    }
}

template <class T>
std::vector<TBlendSamples<T>> Available() {
    std::vector<TBlendSamples<T>> kernels{BlendPlain<T>};
    if constexpr (sizeof(T) == 2 && std::is_integral_v<T>) {
        if (__builtin_cpu_supports("avx2")) kernels.push_back(BlendAvx2<T>);
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
            kernels.push_back(BlendAvx512<T>);
    }
    return kernels;
}

#else

template <class T>
std::vector<TBlendSamples<T>> Available() {
    return {BlendPlain<T>};
}

#endif

}  // namespace

template <class T>
const std::vector<TBlendSamples<T>>& SampleKernels() {
    static const std::vector<TBlendSamples<T>> kernels = Available<T>();
    return kernels;
}

template const std::vector<TBlendSamples<std::uint8_t>>& SampleKernels();
template const std::vector<TBlendSamples<std::int8_t>>& SampleKernels();
template const std::vector<TBlendSamples<std::uint16_t>>& SampleKernels();
template const std::vector<TBlendSamples<std::int16_t>>& SampleKernels();
template const std::vector<TBlendSamples<float>>& SampleKernels();
template const std::vector<TBlendSamples<std::uint32_t>>& SampleKernels();
template const std::vector<TBlendSamples<std::int32_t>>& SampleKernels();
template const std::vector<TBlendSamples<double>>& SampleKernels();

}  // namespace bowmend
