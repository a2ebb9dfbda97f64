// SPDX-License-Identifier: MIT
// The normal kernel of the import's vertex normals and of the draw mesh's smoothing-group
// and crease-angle normals: a triangle's area-weighted normal, adding it to a running sum
// that counts its faces, and turning sums into unit normals. Header-only and internal: the
// importer and the mesh library compile it into their own objects; nothing of it is
// installed or exported.
//
// The arithmetic is the import's, and every path gives the same bits: a face's normal is
// (p0 - p2) x (p2 - p1), which points to the clockwise side; a sum starts at +0 and adds
// its faces one by one; a unit normal is (sum / -count) / |sum / -count|, the length taken
// in double precision and rounded to float. The packed paths use the same correctly
// rounded operations lane by lane, in the same order, as the scalar one.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define NORMAL_KERNEL_AVX 1
#endif

#include "import3ds/model.h"

namespace normal_kernel {

using import3ds::Vec3;

// A running sum of face normals with the number of faces in it, side by side, so that
// adding a face is one 16-byte load, add and store. The count is a float: exact far beyond
// the 65535 faces an object can have.
struct alignas(16) NormalSum {
    float x, y, z, count;
};

// What to give for a sum whose length is 0, infinite or not a number.
enum class Undefined {
    AsComputed,  // whatever the divisions give (0/0 for a vertex no face uses): the import's
    Zero,        // (0, 0, 0), which the draw mesh gives such corners
};

#if defined(__SSE2__)
// One face's term of a sum: its normal in lanes 0 to 2 and 1.0 in lane 3.
struct FaceTerm {
    __m128 lanes;
};

namespace detail {

// p as (x, y, z, 0), reading the 12 bytes of the Vec3 only.
inline __m128 loadVec3(const Vec3& p) {
    return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&p.x)), _mm_load_ss(&p.z));
}

}  // namespace detail

// (p0 - p2) x (p2 - p1), the same products and differences lane by lane as the scalar
// cross product. Lane 3 of both edges is +0, so its cross product lane is +0 and or-ing in
// the bits of 1.0 gives exactly 1.0.
inline FaceTerm faceTerm(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    const __m128 a = detail::loadVec3(p0), b = detail::loadVec3(p1), c = detail::loadVec3(p2);
    const __m128 e1 = _mm_sub_ps(a, c), e2 = _mm_sub_ps(c, b);
    const __m128 e1yzx = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 e1zxy = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 e2yzx = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 e2zxy = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 n = _mm_sub_ps(_mm_mul_ps(e1yzx, e2zxy), _mm_mul_ps(e1zxy, e2yzx));
    return {_mm_or_ps(n, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f))};
}

inline void addFace(NormalSum& sum, FaceTerm term) {
    float* lanes = &sum.x;
    _mm_store_ps(lanes, _mm_add_ps(_mm_load_ps(lanes), term.lanes));
}

// Another sum's faces added, normal and count.
inline void addSum(NormalSum& sum, const NormalSum& more) {
    float* lanes = &sum.x;
    _mm_store_ps(lanes, _mm_add_ps(_mm_load_ps(lanes), _mm_load_ps(&more.x)));
}
#else
struct FaceTerm {
    NormalSum lanes;
};

inline FaceTerm faceTerm(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    const Vec3 a{p0.x - p2.x, p0.y - p2.y, p0.z - p2.z}, b{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    return {{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1.0f}};
}

inline void addSum(NormalSum& sum, const NormalSum& more) {
    sum = {sum.x + more.x, sum.y + more.y, sum.z + more.z, sum.count + more.count};
}

inline void addFace(NormalSum& sum, FaceTerm term) { addSum(sum, term.lanes); }
#endif

// The sum of one face alone.
inline NormalSum sumOf(FaceTerm term) {
    NormalSum sum{0, 0, 0, 0};
    addFace(sum, term);
    return sum;
}

// Dividing by the negated count turns the sum back to the counter-clockwise side.
template <Undefined rule>
inline Vec3 unitNormal(const NormalSum& sum) {
    const Vec3 mean{sum.x / -sum.count, sum.y / -sum.count, sum.z / -sum.count};
    const double x = mean.x, y = mean.y, z = mean.z;
    const auto length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    if (rule == Undefined::Zero && !(length > 0 && length < std::numeric_limits<float>::infinity())) return {0, 0, 0};
    return {mean.x / length, mean.y / length, mean.z / length};
}

namespace detail {

#if defined(__SSE2__)
// v / lengths lane by lane; under Undefined::Zero, 0 where the length is 0, infinite or not
// a number.
template <Undefined rule>
inline __m128 divideByLength(__m128 v, __m128 lengths) {
    const __m128 quotient = _mm_div_ps(v, lengths);
    if (rule == Undefined::AsComputed) return quotient;
    const __m128 defined = _mm_and_ps(_mm_cmpgt_ps(lengths, _mm_setzero_ps()),
                                      _mm_cmplt_ps(lengths, _mm_set1_ps(std::numeric_limits<float>::infinity())));
    return _mm_and_ps(quotient, defined);
}

// unitNormal for four sums at once: packed float division, float-to-double conversion,
// packed double products, sums and square root, and the rounding back to float.
template <Undefined rule>
inline void fourUnitNormals(const NormalSum* sums, Vec3* normals) {
    __m128 x = _mm_load_ps(&sums[0].x), y = _mm_load_ps(&sums[1].x), z = _mm_load_ps(&sums[2].x),
           count = _mm_load_ps(&sums[3].x);
    _MM_TRANSPOSE4_PS(x, y, z, count);
    const __m128 negatedCount = _mm_xor_ps(count, _mm_set1_ps(-0.0f));
    x = _mm_div_ps(x, negatedCount);
    y = _mm_div_ps(y, negatedCount);
    z = _mm_div_ps(z, negatedCount);
    // The length of the two low lanes, in double precision, rounded to float.
    auto length = [](__m128 a, __m128 b, __m128 c) {
        const __m128d da = _mm_cvtps_pd(a), db = _mm_cvtps_pd(b), dc = _mm_cvtps_pd(c);
        const __m128d squares = _mm_add_pd(_mm_add_pd(_mm_mul_pd(da, da), _mm_mul_pd(db, db)), _mm_mul_pd(dc, dc));
        return _mm_cvtpd_ps(_mm_sqrt_pd(squares));
    };
    const __m128 lengths =
        _mm_movelh_ps(length(x, y, z), length(_mm_movehl_ps(x, x), _mm_movehl_ps(y, y), _mm_movehl_ps(z, z)));
    x = divideByLength<rule>(x, lengths);
    y = divideByLength<rule>(y, lengths);
    z = divideByLength<rule>(z, lengths);
    __m128 w = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(x, y, z, w);
    // Each normal's 16 bytes: the next store overwrites the fourth lane; the last normal
    // is stored in 12 bytes, so nothing lands past normals[3].
    float* out = &normals[0].x;
    _mm_storeu_ps(out, x);
    _mm_storeu_ps(out + 3, y);
    _mm_storeu_ps(out + 6, z);
    _mm_storel_pi(reinterpret_cast<__m64*>(out + 9), w);
    _mm_store_ss(out + 11, _mm_movehl_ps(w, w));
}
#endif

#if defined(NORMAL_KERNEL_AVX)
// Slot a in the low half, slot a + 4 in the high half.
__attribute__((target("avx"))) inline __m256 slotPair(const NormalSum* s, int a) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(&s[a].x)), _mm_load_ps(&s[a + 4].x), 1);
}

// The lengths of four vectors, in double precision, rounded to float.
__attribute__((target("avx"))) inline __m128 fourLengths(__m128 a, __m128 b, __m128 c) {
    const __m256d da = _mm256_cvtps_pd(a), db = _mm256_cvtps_pd(b), dc = _mm256_cvtps_pd(c);
    const __m256d squares =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(da, da), _mm256_mul_pd(db, db)), _mm256_mul_pd(dc, dc));
    return _mm256_cvtpd_ps(_mm256_sqrt_pd(squares));
}

template <Undefined rule>
__attribute__((target("avx"))) inline __m256 divideByLength8(__m256 v, __m256 lengths) {
    const __m256 quotient = _mm256_div_ps(v, lengths);
    if (rule == Undefined::AsComputed) return quotient;
    const __m256 defined =
        _mm256_and_ps(_mm256_cmp_ps(lengths, _mm256_setzero_ps(), _CMP_GT_OQ),
                      _mm256_cmp_ps(lengths, _mm256_set1_ps(std::numeric_limits<float>::infinity()), _CMP_LT_OQ));
    return _mm256_and_ps(quotient, defined);
}

// fourUnitNormals for eight sums at once in 256-bit registers, on processors with AVX: the
// same correctly rounded divisions, conversions, products, sums and roots, in the same
// order, so the same bits, at half the divider steps. Returns the sums done (a multiple of
// eight); the rest is left to the four-lane pass.
template <Undefined rule>
__attribute__((target("avx"))) inline uint32_t eightsOfUnitNormals(const NormalSum* sums, Vec3* normals,
                                                                   uint32_t count) {
    uint32_t v = 0;
    for (; v + 8 <= count; v += 8) {
        const NormalSum* s = sums + v;
        const __m256 r0 = slotPair(s, 0), r1 = slotPair(s, 1), r2 = slotPair(s, 2), r3 = slotPair(s, 3);
        const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1);
        const __m256 t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3);
        __m256 x = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        __m256 y = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        __m256 z = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 count4 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 negatedCount = _mm256_xor_ps(count4, _mm256_set1_ps(-0.0f));
        x = _mm256_div_ps(x, negatedCount);
        y = _mm256_div_ps(y, negatedCount);
        z = _mm256_div_ps(z, negatedCount);
        const __m128 lowLengths =
            fourLengths(_mm256_castps256_ps128(x), _mm256_castps256_ps128(y), _mm256_castps256_ps128(z));
        const __m128 highLengths =
            fourLengths(_mm256_extractf128_ps(x, 1), _mm256_extractf128_ps(y, 1), _mm256_extractf128_ps(z, 1));
        const __m256 lengths = _mm256_insertf128_ps(_mm256_castps128_ps256(lowLengths), highLengths, 1);
        x = divideByLength8<rule>(x, lengths);
        y = divideByLength8<rule>(y, lengths);
        z = divideByLength8<rule>(z, lengths);
        // Back to one (x, y, z, 0) per normal, normal a in the low half and a + 4 in the high.
        const __m256 zero = _mm256_setzero_ps();
        const __m256 u0 = _mm256_unpacklo_ps(x, y), u1 = _mm256_unpackhi_ps(x, y);
        const __m256 u2 = _mm256_unpacklo_ps(z, zero), u3 = _mm256_unpackhi_ps(z, zero);
        const __m256 n0 = _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 n1 = _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 n2 = _mm256_shuffle_ps(u1, u3, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 n3 = _mm256_shuffle_ps(u1, u3, _MM_SHUFFLE(3, 2, 3, 2));
        // In ascending order, each 16-byte store's fourth lane overwritten by the next; the
        // eighth normal in 12 bytes.
        float* out = &normals[v].x;
        _mm_storeu_ps(out, _mm256_castps256_ps128(n0));
        _mm_storeu_ps(out + 3, _mm256_castps256_ps128(n1));
        _mm_storeu_ps(out + 6, _mm256_castps256_ps128(n2));
        _mm_storeu_ps(out + 9, _mm256_castps256_ps128(n3));
        _mm_storeu_ps(out + 12, _mm256_extractf128_ps(n0, 1));
        _mm_storeu_ps(out + 15, _mm256_extractf128_ps(n1, 1));
        _mm_storeu_ps(out + 18, _mm256_extractf128_ps(n2, 1));
        const __m128 last = _mm256_extractf128_ps(n3, 1);
        _mm_storel_pi(reinterpret_cast<__m64*>(out + 21), last);
        _mm_store_ss(out + 23, _mm_movehl_ps(last, last));
    }
    return v;
}

inline bool processorHasAvx() {
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}
#endif

}  // namespace detail

// unitNormal of sums[0] to sums[count - 1] into normals, eight or four at a time where the
// processor allows; the vertex pass is bound by these divisions and roots.
template <Undefined rule>
inline void unitNormals(const NormalSum* sums, Vec3* normals, uint32_t count) {
    uint32_t v = 0;
#if defined(NORMAL_KERNEL_AVX)
    if (detail::processorHasAvx()) v = detail::eightsOfUnitNormals<rule>(sums, normals, count);
#endif
#if defined(__SSE2__)
    for (; v + 4 <= count; v += 4) detail::fourUnitNormals<rule>(sums + v, normals + v);
#endif
    for (; v < count; ++v) normals[v] = unitNormal<rule>(sums[v]);
}

}  // namespace normal_kernel
