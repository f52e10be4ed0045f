#pragma once
// What the vector kernels build on: on x86-64 with GCC or Clang, AVX2 and AVX-512 code
// compiled for its own target beside the plain code, chosen at run time.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BOWMEND_WIDE_KERNELS 1

// The compiler's own intrinsics start some vectors from themselves, which it then warns of.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#define BOWMEND_AVX2 __attribute__((target("avx2")))
#define BOWMEND_AVX512 __attribute__((target("avx512f,avx512bw")))
#endif
