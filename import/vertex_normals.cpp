// Smooth vertex normals: per vertex, the normalised sum of the area-weighted normals of
// the faces that use it.
#include <cmath>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model_importer.h"
#include "vec3.h"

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

#if defined(__SSE2__)
// vecNormalize(vecDiv(sum, -count)) for four vertices at once. Packed float division,
// float-to-double conversion, packed double products, sums and square root, and the
// rounding back to float are the same correctly rounded operations as the scalar ones, in
// the same order, so every result has the same bits; the vertex pass is bound by these
// divisions and roots, and this runs them four (two for doubles) at a time.
void normalizeFour(Vec3* sums, const uint32_t* faceCounts) {
    // Built from registers: four scalar stores read back as one vector would stall.
    const __m128 sumX = _mm_set_ps(sums[3].x, sums[2].x, sums[1].x, sums[0].x);
    const __m128 sumY = _mm_set_ps(sums[3].y, sums[2].y, sums[1].y, sums[0].y);
    const __m128 sumZ = _mm_set_ps(sums[3].z, sums[2].z, sums[1].z, sums[0].z);
    // Counts are at most 65535, so they convert as signed integers; negated as floats, so
    // a count of 0 gives -0 exactly as the scalar path does.
    const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(faceCounts));
    const __m128 negatedCount = _mm_xor_ps(_mm_cvtepi32_ps(counts), _mm_set1_ps(-0.0f));
    const __m128 dx = _mm_div_ps(sumX, negatedCount);
    const __m128 dy = _mm_div_ps(sumY, negatedCount);
    const __m128 dz = _mm_div_ps(sumZ, negatedCount);
    auto length = [](__m128d px, __m128d py, __m128d pz) {
        const __m128d squares = _mm_add_pd(_mm_add_pd(_mm_mul_pd(px, px), _mm_mul_pd(py, py)), _mm_mul_pd(pz, pz));
        return _mm_cvtpd_ps(_mm_sqrt_pd(squares));
    };
    const __m128 low = length(_mm_cvtps_pd(dx), _mm_cvtps_pd(dy), _mm_cvtps_pd(dz));
    const __m128 high = length(_mm_cvtps_pd(_mm_movehl_ps(dx, dx)), _mm_cvtps_pd(_mm_movehl_ps(dy, dy)),
                               _mm_cvtps_pd(_mm_movehl_ps(dz, dz)));
    const __m128 lengths = _mm_movelh_ps(low, high);
    alignas(16) float x[4], y[4], z[4];
    _mm_store_ps(x, _mm_div_ps(dx, lengths));
    _mm_store_ps(y, _mm_div_ps(dy, lengths));
    _mm_store_ps(z, _mm_div_ps(dz, lengths));
    for (int i = 0; i < 4; ++i) sums[i] = {x[i], y[i], z[i]};
}
#endif

// Gives one object its normals. Faces are visited once, in ascending order, and each
// face's normal is added to the running sum of each distinct vertex it names; so every
// vertex sums its faces in ascending face order from zero, each face once, exactly as a
// per-vertex search over all faces would, in time linear in the faces and vertices.
void objectNormals(MeshObject& object, uint32_t* faceCounts) {
    const auto vertexCount = static_cast<uint32_t>(object.vertexCount > 0 ? object.vertexCount : 0);
    Vec3* const sums = object.normals;
    for (uint32_t v = 0; v < vertexCount; ++v) faceCounts[v] = 0;

    for (int32_t f = 0; f < object.faceCount; ++f) {
        const int32_t* corner = object.faces[f].vertex;
        const int32_t a = corner[0], b = corner[1], c = corner[2];
        if (a < 0 || b < 0 || c < 0 || a >= object.vertexCount || b >= object.vertexCount ||
            c >= object.vertexCount)
            continue;  // never met in a model made safe to draw
        const Vec3 p0 = object.positions[a], p1 = object.positions[b], p2 = object.positions[c];
        // (p0 - p2) x (p2 - p1): twice the face's area, opposite to (p1 - p0) x (p2 - p0).
        const Vec3 n = vecCross(vecSub(p0, p2), vecSub(p2, p1));
        sums[a] = vecAdd(sums[a], n);
        ++faceCounts[a];
        if (b != a) {
            sums[b] = vecAdd(sums[b], n);
            ++faceCounts[b];
        }
        if (c != a && c != b) {
            sums[c] = vecAdd(sums[c], n);
            ++faceCounts[c];
        }
    }
    // Dividing by the negated count turns the sums back to the counter-clockwise side. A
    // vertex no face uses gets 0/0, which no drawing ever reads.
    uint32_t v = 0;
#if defined(__SSE2__)
    for (; v + 4 <= vertexCount; v += 4) normalizeFour(sums + v, faceCounts + v);
#endif
    for (; v < vertexCount; ++v) {
        const float negatedCount = -static_cast<float>(faceCounts[v]);
        sums[v] = vecNormalize(vecDiv(sums[v], negatedCount));
    }
}

}  // namespace

void ModelImporter::buildVertexNormals(Model& model) {
    say("Computing face normals...\n");
    if (model.objectCount < 1) return;

    int32_t mostVertices = 0;
    for (const MeshObject& object : model.objects)
        if (object.vertexCount > mostVertices) mostVertices = object.vertexCount;
    // One count array serves every object of the model.
    uint32_t* faceCounts = new (std::nothrow) uint32_t[static_cast<size_t>(mostVertices)];

    for (int32_t i = 0; i < model.objectCount && static_cast<size_t>(i) < model.objects.size(); ++i) {
        say("\tSub object %d...\n", i);
        MeshObject& object = model.objects[static_cast<size_t>(i)];
        delete[] object.normals;
        const auto vertexCount = static_cast<size_t>(object.vertexCount > 0 ? object.vertexCount : 0);
        object.normals = new (std::nothrow) Vec3[vertexCount]();
        if (!object.normals || !faceCounts) {
            // Out of memory: the object keeps no vertices, so drawing reads nothing of it.
            delete[] object.normals;
            object.normals = new (std::nothrow) Vec3[0];
            object.vertexCount = 0;
            object.faceCount = 0;
            continue;
        }
        objectNormals(object, faceCounts);
    }
    delete[] faceCounts;
    say("Done with face normals...\n");
}
