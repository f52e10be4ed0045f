#include "SampleKernel.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "SampleBlend.h"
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

constexpr int RoundEven = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

template <class T>
BOWMEND_AVX2 inline __m256i Widen8(const T* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (std::is_signed_v<T>)
        return _mm256_cvtepi16_epi32(v);
    else
        return _mm256_cvtepu16_epi32(v);
}

// Four samples: p0 + w (p1 - p0) in double, exact, rounded halves to even.
BOWMEND_AVX2 inline __m128i Blend4(__m128i a, __m128i d, const float* w) {
    const __m256d v =
        _mm256_add_pd(_mm256_cvtepi32_pd(a),
                      _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(w)), _mm256_cvtepi32_pd(d)));
    return _mm256_cvtpd_epi32(_mm256_round_pd(v, RoundEven));
}

template <class T>
BOWMEND_AVX2 inline void Chunk8(const T* p0, const T* p1, const float* w, T* out) {
    const __m256i a = Widen8(p0);
    const __m256i d = _mm256_sub_epi32(Widen8(p1), a);
    const __m128i lo = Blend4(_mm256_castsi256_si128(a), _mm256_castsi256_si128(d), w);
    const __m128i hi =
        Blend4(_mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(d, 1), w + 4);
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

BOWMEND_AVX512 inline __m256i Blend8(__m256i a, __m256i d, const float* w) {
    const __m512d v =
        _mm512_add_pd(_mm512_cvtepi32_pd(a),
                      _mm512_mul_pd(_mm512_cvtps_pd(_mm256_loadu_ps(w)), _mm512_cvtepi32_pd(d)));
    return _mm512_cvt_roundpd_epi32(v, RoundEven);
}

template <class T>
BOWMEND_AVX512 inline void Chunk16(const T* p0, const T* p1, const float* w, T* out) {
    const __m512i a = Widen16(p0);
    const __m512i d = _mm512_sub_epi32(Widen16(p1), a);
    const __m256i lo = Blend8(_mm512_castsi512_si256(a), _mm512_castsi512_si256(d), w);
    const __m256i hi =
        Blend8(_mm512_extracti64x4_epi64(a, 1), _mm512_extracti64x4_epi64(d, 1), w + 8);
    const __m512i r = _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi32_epi16(r));
}

template <class T>
BOWMEND_AVX512 void BlendAvx512(const T* p0, const T* p1, const float* w, T* out, int count) {
    if (count < 16) return BlendPlain(p0, p1, w, out, count);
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
