// SPDX-License-Identifier: MIT
// Smooth vertex normals: per vertex, the normalised sum of the area-weighted normals of
// the faces that use it.
#include <cmath>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define V3DS_AVX_VERTEX_PASS 1
#endif

#include "import3ds/face_groups.h"
#include "fresh_array.h"
#include "importer_core.h"
#include "vec3.h"

namespace import3ds {

Vec3 vecSub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 vecAdd(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vec3 vecDiv(Vec3 v, float s) { return {v.x / s, v.y / s, v.z / s}; }

Vec3 vecCross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 vecNormalize(Vec3 v) {
    const double x = v.x, y = v.y, z = v.z;
    const auto length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    return {v.x / length, v.y / length, v.z / length};
}

namespace {

// One vertex's running sum of face normals and its face count side by side, so that adding
// a face to a corner is one 16-byte load, add and store. The count is held as a float: exact
// far beyond the 65535 faces an object can have.
struct alignas(16) NormalSum {
    float x, y, z, count;
};

#if !defined(__SSE2__)
// vecAdd(sum, n) and one more face: the same float additions as the packed add below.
void addFace(NormalSum& sum, Vec3 n) {
    const Vec3 total = vecAdd({sum.x, sum.y, sum.z}, n);
    sum = {total.x, total.y, total.z, sum.count + 1.0f};
}
#endif

// Dividing by the negated count turns the sum back to the counter-clockwise side. A vertex
// no face uses gets 0/0, which no drawing ever reads.
Vec3 vertexNormal(const NormalSum& sum) { return vecNormalize(vecDiv({sum.x, sum.y, sum.z}, -sum.count)); }

#if defined(__SSE2__)
// p as (x, y, z, 0), reading the 12 bytes of the Vec3 only.
__m128 loadVec3(const Vec3& p) {
    return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&p.x)), _mm_load_ss(&p.z));
}

// vecCross(vecSub(p0, p2), vecSub(p2, p1)) in lanes 0 to 2, the same products and
// differences lane by lane, and 1.0 in lane 3 for the face count. Lane 3 of both edges is
// +0, so its cross product lane is +0 and or-ing in the bits of 1.0 gives exactly 1.0.
__m128 faceNormalAndOne(__m128 p0, __m128 p1, __m128 p2) {
    const __m128 e1 = _mm_sub_ps(p0, p2), e2 = _mm_sub_ps(p2, p1);
    const __m128 e1yzx = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 e1zxy = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 e2yzx = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 e2zxy = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 n = _mm_sub_ps(_mm_mul_ps(e1yzx, e2zxy), _mm_mul_ps(e1zxy, e2yzx));
    return _mm_or_ps(n, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
}

void addFace(NormalSum& sum, __m128 normalAndOne) {
    float* lanes = &sum.x;
    _mm_store_ps(lanes, _mm_add_ps(_mm_load_ps(lanes), normalAndOne));
}

// vertexNormal for four vertices at once. Packed float division, float-to-double
// conversion, packed double products, sums and square root, and the rounding back to float
// are the same correctly rounded operations as the scalar ones, in the same order, so every
// result has the same bits. The vertex pass is bound by these divisions and roots.
void fourVertexNormals(const NormalSum* sums, Vec3* normals) {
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
    const __m128 lengths = _mm_movelh_ps(length(x, y, z), length(_mm_movehl_ps(x, x), _mm_movehl_ps(y, y),
                                                                 _mm_movehl_ps(z, z)));
    x = _mm_div_ps(x, lengths);
    y = _mm_div_ps(y, lengths);
    z = _mm_div_ps(z, lengths);
    __m128 w = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(x, y, z, w);
    // Each vertex's 16 bytes: the next store overwrites the fourth lane; the last vertex
    // is stored in 12 bytes, so nothing lands past normals[3].
    float* out = &normals[0].x;
    _mm_storeu_ps(out, x);
    _mm_storeu_ps(out + 3, y);
    _mm_storeu_ps(out + 6, z);
    _mm_storel_pi(reinterpret_cast<__m64*>(out + 9), w);
    _mm_store_ss(out + 11, _mm_movehl_ps(w, w));
}
#endif

#if defined(V3DS_AVX_VERTEX_PASS)
// fourVertexNormals for eight vertices at once in 256-bit registers, on processors with AVX:
// the same correctly rounded divisions, conversions, products, sums and roots, in the same
// order, so the same bits, at half the divider steps. Returns the vertices done (a multiple
// of eight); the rest is left to the four-lane pass.
// Slot a in the low half, slot a + 4 in the high half.
__attribute__((target("avx"))) __m256 slotPair(const NormalSum* s, int a) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(&s[a].x)), _mm_load_ps(&s[a + 4].x), 1);
}

// The lengths of four vectors, in double precision, rounded to float.
__attribute__((target("avx"))) __m128 fourLengths(__m128 a, __m128 b, __m128 c) {
    const __m256d da = _mm256_cvtps_pd(a), db = _mm256_cvtps_pd(b), dc = _mm256_cvtps_pd(c);
    const __m256d squares =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(da, da), _mm256_mul_pd(db, db)), _mm256_mul_pd(dc, dc));
    return _mm256_cvtpd_ps(_mm256_sqrt_pd(squares));
}

__attribute__((target("avx"))) uint32_t eightsOfVertexNormals(const NormalSum* sums, Vec3* normals,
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
        x = _mm256_div_ps(x, lengths);
        y = _mm256_div_ps(y, lengths);
        z = _mm256_div_ps(z, lengths);
        // Back to one (x, y, z, 0) per vertex, vertex a in the low half and a + 4 in the high.
        const __m256 zero = _mm256_setzero_ps();
        const __m256 u0 = _mm256_unpacklo_ps(x, y), u1 = _mm256_unpackhi_ps(x, y);
        const __m256 u2 = _mm256_unpacklo_ps(z, zero), u3 = _mm256_unpackhi_ps(z, zero);
        const __m256 n0 = _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 n1 = _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 n2 = _mm256_shuffle_ps(u1, u3, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 n3 = _mm256_shuffle_ps(u1, u3, _MM_SHUFFLE(3, 2, 3, 2));
        // In ascending order, each 16-byte store's fourth lane overwritten by the next; the
        // eighth vertex in 12 bytes.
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

bool processorHasAvx() {
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}
#endif

// Gives one object its normals. Faces are visited once, in ascending order, and each
// face's normal is added to the running sum of each distinct vertex it names; so every
// vertex sums its faces in ascending face order from zero, each face once, exactly as a
// per-vertex search over all faces would, in time linear in the faces and vertices.
void objectNormals(MeshObject& object, NormalSum* sums) {
    const auto vertexCount = static_cast<uint32_t>(object.vertexCount > 0 ? object.vertexCount : 0);
    for (uint32_t v = 0; v < vertexCount; ++v) sums[v] = {0, 0, 0, 0};

    for (int32_t f = 0; f < object.faceCount; ++f) {
        const int32_t* corner = object.faces[f].vertex;
        const int32_t a = corner[0], b = corner[1], c = corner[2];
        if (a < 0 || b < 0 || c < 0 || a >= object.vertexCount || b >= object.vertexCount ||
            c >= object.vertexCount)
            continue;  // never met in a model made safe to draw
        // (p0 - p2) x (p2 - p1): twice the face's area, opposite to (p1 - p0) x (p2 - p0).
#if defined(__SSE2__)
        const __m128 n = faceNormalAndOne(loadVec3(object.positions[a]), loadVec3(object.positions[b]),
                                          loadVec3(object.positions[c]));
#else
        const Vec3 p0 = object.positions[a], p1 = object.positions[b], p2 = object.positions[c];
        const Vec3 n = vecCross(vecSub(p0, p2), vecSub(p2, p1));
#endif
        addFace(sums[a], n);
        if (b != a) addFace(sums[b], n);
        if (c != a && c != b) addFace(sums[c], n);
    }
    uint32_t v = 0;
#if defined(V3DS_AVX_VERTEX_PASS)
    if (processorHasAvx()) v = eightsOfVertexNormals(sums, object.normals, vertexCount);
#endif
#if defined(__SSE2__)
    for (; v + 4 <= vertexCount; v += 4) fourVertexNormals(sums + v, object.normals + v);
#endif
    for (; v < vertexCount; ++v) object.normals[v] = vertexNormal(sums[v]);
}

}  // namespace

void ImporterCore::buildVertexNormals(Model& model) {
    say("Computing face normals...\n");
    if (model.objectCount < 1) return;

    int32_t mostVertices = 0;
    for (const MeshObject& object : model.objects)
        if (object.vertexCount > mostVertices) mostVertices = object.vertexCount;
    // One working array serves every object of the model.
    NormalSum* sums = newUnzeroedArray<NormalSum>(static_cast<size_t>(mostVertices));
    if (!sums) refused();

    for (int32_t i = 0; i < model.objectCount && static_cast<size_t>(i) < model.objects.size(); ++i) {
        say("\tSub object %d...\n", i);
        MeshObject& object = model.objects[static_cast<size_t>(i)];
        delete[] object.normals;
        const auto vertexCount = static_cast<size_t>(object.vertexCount > 0 ? object.vertexCount : 0);
        // objectNormals writes every entry. The import counted these bytes with the positions.
        object.normals = sums ? newUnzeroedArray<Vec3>(vertexCount) : nullptr;
        if (!object.normals) refused();
        if (!object.normals || !sums) {
            // Out of memory: the object keeps no vertices, so drawing reads nothing of it.
            delete[] object.normals;
            object.normals = nullptr;
            object.vertexCount = 0;
            object.faceCount = 0;
            freeFaceGroups(object);  // they numbered the faces just dropped
            continue;
        }
        objectNormals(object, sums);
    }
    delete[] sums;
    say("Done with face normals...\n");
}

}  // namespace import3ds
