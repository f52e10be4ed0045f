#pragma once
// The band blend for a run of samples of one type: Round(p0 + w (p1 - p0)), halves to
// even, for integer samples; the blend in double, stored in the sample's type, for
// floats. The weights must be whole 2^-23 steps (ExactWeights.h): the plain loop then
// blends 8- and 16-bit samples exactly in double, and the 16-bit vector kernels in
// 32-bit integers (the weight split in two parts of 11 and 12 bits); 32-bit integers
// blend in 64-bit integers. Special values are the caller's.

#include <cstdint>
#include <vector>

namespace bowmend {

template <class T>
using TBlendSamples = void (*)(const T* p0, const T* p1, const float* w, T* out, int count);

// Every kernel this processor runs for T, all giving the same samples: the plain loop
// first, the fastest last. Vector kernels exist for the 16-bit types.
template <class T>
const std::vector<TBlendSamples<T>>& SampleKernels();

template <class T>
void BlendSamples(const T* p0, const T* p1, const float* w, T* out, int count) {
    SampleKernels<T>().back()(p0, p1, w, out, count);
}

}  // namespace bowmend
