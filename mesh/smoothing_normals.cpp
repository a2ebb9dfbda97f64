// SPDX-License-Identifier: MIT
#include "mesh3ds/smoothing_normals.h"

#include <cmath>
#include <cstddef>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace import3ds;

namespace {

Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The face's area-weighted normal as the import sums it: (p0 - p2) x (p2 - p1), which points
// to the clockwise side; unitBack turns it round. Draw vertices hold their sums until one
// pass at the end turns them into unit normals.
Vec3 faceNormal(const MeshObject& object, const Triangle& face) {
    const Vec3 p0 = object.positions[face.vertex[0]], p1 = object.positions[face.vertex[1]],
               p2 = object.positions[face.vertex[2]];
    const Vec3 a{p0.x - p2.x, p0.y - p2.y, p0.z - p2.z}, b{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// -sum / |sum|, the length taken in double precision; (0, 0, 0) for a zero sum.
Vec3 unitBack(Vec3 sum) {
    const double x = sum.x, y = sum.y, z = sum.z;
    const auto length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    if (!(length > 0)) return {0, 0, 0};
    const float scale = -1.0f / length;
    return {sum.x * scale, sum.y * scale, sum.z * scale};
}

// unitBack over a whole array, four at a time where SSE is there: packed float sums of
// squares, square roots and divisions, so a result may differ from unitBack's in the last bit.
void unitNormals(Vec3* normals, uint32_t count) {
    uint32_t d = 0;
#if defined(__SSE2__)
    for (; d + 4 <= count; d += 4) {
        Vec3* n = normals + d;
        __m128 x = _mm_setr_ps(n[0].x, n[1].x, n[2].x, n[3].x);
        __m128 y = _mm_setr_ps(n[0].y, n[1].y, n[2].y, n[3].y);
        __m128 z = _mm_setr_ps(n[0].z, n[1].z, n[2].z, n[3].z);
        const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
        const __m128 nonZero = _mm_cmpgt_ps(length, _mm_setzero_ps());
        const __m128 scale = _mm_and_ps(nonZero, _mm_div_ps(_mm_set1_ps(-1.0f), length));
        alignas(16) float ox[4], oy[4], oz[4];
        _mm_store_ps(ox, _mm_mul_ps(x, scale));
        _mm_store_ps(oy, _mm_mul_ps(y, scale));
        _mm_store_ps(oz, _mm_mul_ps(z, scale));
        for (int i = 0; i < 4; ++i) n[i] = {ox[i], oy[i], oz[i]};
    }
#endif
    for (; d < count; ++d) normals[d] = unitBack(normals[d]);
}

// One distinct non-zero mask among a vertex's faces: the sum of the normals of the faces
// with exactly this mask, then the draw vertex of the corners with it.
struct MaskEntry {
    uint32_t mask;
    Vec3 partial;
    uint32_t drawVertex;
};

// The faces around each mixed vertex, in ascending order; other vertices get none.
struct VertexFaces {
    std::unique_ptr<uint32_t[]> start;  // vertexCount + 1 offsets into faces
    std::unique_ptr<uint32_t[]> faces;  // face numbers

    bool build(const MeshObject& object, const uint8_t* mixed) {
        const auto vertexCount = static_cast<size_t>(object.vertexCount);
        const auto faceCount = static_cast<size_t>(object.faceCount);
        start.reset(new (std::nothrow) uint32_t[vertexCount + 1]());
        if (!start) return false;
        uint32_t* const at = start.get();
        auto eachMixedVertex = [&](size_t f, auto&& use) {
            const int32_t* v = object.faces[f].vertex;
            if (mixed[v[0]]) use(v[0]);
            if (v[1] != v[0] && mixed[v[1]]) use(v[1]);
            if (v[2] != v[0] && v[2] != v[1] && mixed[v[2]]) use(v[2]);
        };
        for (size_t f = 0; f < faceCount; ++f) eachMixedVertex(f, [&](int32_t v) { ++at[v + 1]; });
        for (size_t v = 0; v < vertexCount; ++v) at[v + 1] += at[v];
        faces.reset(new (std::nothrow) uint32_t[at[vertexCount] > 0 ? at[vertexCount] : 1]);
        if (!faces) return false;
        uint32_t* const list = faces.get();
        // Filled through a moving cursor per vertex; start[v] is restored afterwards.
        for (size_t f = 0; f < faceCount; ++f)
            eachMixedVertex(f, [&](int32_t v) { list[at[v]++] = static_cast<uint32_t>(f); });
        for (size_t v = vertexCount; v > 0; --v) at[v] = at[v - 1];
        at[0] = 0;
        return true;
    }
};

class CornerSplitter {
public:
    CornerSplitter(const MeshObject& object, const uint32_t* masks, const VertexFaces& around, SmoothedCorners& out)
        : object_(object), masks_(masks), around_(around), out_(out) {}

    void vertex(int32_t v) {
        const uint32_t* first = around_.faces.get() + around_.start.get()[v];
        const uint32_t* last = around_.faces.get() + around_.start.get()[v + 1];
        ownSlotTaken_ = false;
        int32_t entries = 0;
        for (const uint32_t* g = first; g != last; ++g) {
            const uint32_t mask = masks_[*g];
            if (mask == 0) {
                assign(*g, v, newDrawVertex(v, faceNormal(object_, object_.faces[*g])));
                continue;
            }
            const int32_t j = find(entries, mask);
            if (j >= 0) {
                entries_[j].partial = add(entries_[j].partial, faceNormal(object_, object_.faces[*g]));
            } else if (entries < SMOOTHING_EXACT_MASKS) {
                entries_[entries++] = {mask, faceNormal(object_, object_.faces[*g]), 0};
            } else {
                perBit(v, first, g, last);
                return;
            }
        }
        if (entries == 0) return;
        if (entries == 1) {
            // One mask around the vertex: every smoothed corner shares one normal.
            const uint32_t drawVertex = newDrawVertex(v, entries_[0].partial);
            for (const uint32_t* g = first; g != last; ++g)
                if (masks_[*g] != 0) assign(*g, v, drawVertex);
            return;
        }
        for (int32_t j = 0; j < entries; ++j) {
            Vec3 sum{0, 0, 0};
            for (int32_t i = 0; i < entries; ++i)
                if (entries_[i].mask & entries_[j].mask) sum = add(sum, entries_[i].partial);
            entries_[j].drawVertex = drawVertexFor(v, sum, j);
        }
        for (const uint32_t* g = first; g != last; ++g)
            if (masks_[*g] != 0) assign(*g, v, entries_[find(entries, masks_[*g])].drawVertex);
    }

private:
    int32_t find(int32_t entries, uint32_t mask) const {
        for (int32_t j = 0; j < entries; ++j)
            if (entries_[j].mask == mask) return j;
        return -1;
    }

    // Masks that reach the same faces sum them in the same order, so equal sums are equal
    // to the bit; such entries share one draw vertex.
    uint32_t drawVertexFor(int32_t v, Vec3 normal, int32_t entry) {
        for (int32_t i = 0; i < entry; ++i) {
            const Vec3 other = out_.normals[entries_[i].drawVertex];
            if (other.x == normal.x && other.y == normal.y && other.z == normal.z) return entries_[i].drawVertex;
        }
        return newDrawVertex(v, normal);
    }

    // The vertex's first draw vertex is the vertex's own slot; further ones follow the
    // object's vertices.
    uint32_t newDrawVertex(int32_t v, Vec3 normal) {
        if (!ownSlotTaken_) {
            ownSlotTaken_ = true;
            out_.normals[static_cast<size_t>(v)] = normal;
            return static_cast<uint32_t>(v);
        }
        const uint32_t at = out_.vertexCount++;
        out_.splitSource[at - out_.firstSplit] = v;
        out_.normals[at] = normal;
        return at;
    }

    // Every corner of face g that names vertex v (a face may name it more than once).
    void assign(uint32_t g, int32_t v, uint32_t drawVertex) {
        const int32_t* corner = object_.faces[g].vertex;
        for (uint32_t k = 0; k < 3; ++k)
            if (corner[k] == v) out_.cornerVertex[3 * g + k] = drawVertex;
    }

    // The bounded fallback for a vertex with too many distinct masks: sums per bit, each
    // smoothed face its own draw vertex. The flat faces before `stop` have theirs already.
    void perBit(int32_t v, const uint32_t* first, const uint32_t* stop, const uint32_t* last) {
        Vec3 bit[32] = {};
        for (const uint32_t* g = first; g != last; ++g) {
            const Vec3 n = faceNormal(object_, object_.faces[*g]);
            for (uint32_t b = 0; b < 32; ++b)
                if (masks_[*g] >> b & 1u) bit[b] = add(bit[b], n);
        }
        for (const uint32_t* g = first; g != last; ++g) {
            const uint32_t mask = masks_[*g];
            if (mask == 0) {
                if (g >= stop) assign(*g, v, newDrawVertex(v, faceNormal(object_, object_.faces[*g])));
                continue;
            }
            Vec3 sum{0, 0, 0};
            for (uint32_t b = 0; b < 32; ++b)
                if (mask >> b & 1u) sum = add(sum, bit[b]);
            assign(*g, v, newDrawVertex(v, sum));
        }
    }

    const MeshObject& object_;
    const uint32_t* masks_;
    const VertexFaces& around_;
    SmoothedCorners& out_;
    MaskEntry entries_[SMOOTHING_EXACT_MASKS];
    bool ownSlotTaken_ = false;
};

// The walk over the faces: each face's normal goes to the sum of each distinct vertex it
// names, in the vertex's own draw vertex, while that vertex has seen one mask only; a
// second mask or a flat face marks the vertex mixed.
void sumUniformVertices(const MeshObject& object, const uint32_t* masks, Vec3* sums, uint32_t* maskOf,
                        uint8_t* mixed) {
    for (int32_t f = 0; f < object.faceCount; ++f) {
        const int32_t* v = object.faces[f].vertex;
        const uint32_t mask = masks[f];
        const Vec3 n = faceNormal(object, object.faces[f]);
        auto addTo = [&](int32_t vertex) {
            if (mask != 0 && (maskOf[vertex] == mask || maskOf[vertex] == 0)) {
                maskOf[vertex] = mask;
                sums[vertex] = add(sums[vertex], n);
            } else {
                mixed[vertex] = 1;
            }
        };
        addTo(v[0]);
        if (v[1] != v[0]) addTo(v[1]);
        if (v[2] != v[0] && v[2] != v[1]) addTo(v[2]);
    }
}

}  // namespace

bool smoothingGroupNormals(const MeshObject& object, const uint32_t* masks, SmoothedCorners& out) {
    out = SmoothedCorners();
    const auto corners = 3 * static_cast<size_t>(object.faceCount > 0 ? object.faceCount : 0);
    const auto vertexCount = static_cast<size_t>(object.vertexCount > 0 ? object.vertexCount : 0);
    if (corners == 0 || vertexCount == 0) return true;
    SmoothedCorners built;
    built.firstSplit = built.vertexCount = static_cast<uint32_t>(vertexCount);
    // Only the vertices' own slots start as sums; split-off ones are written before use.
    built.normals.reset(new (std::nothrow) Vec3[vertexCount + corners]);
    std::unique_ptr<uint32_t[]> maskArray(new (std::nothrow) uint32_t[vertexCount]());
    std::unique_ptr<uint8_t[]> mixedFlags(new (std::nothrow) uint8_t[vertexCount]());
    if (!built.normals || !maskArray || !mixedFlags) return false;
    uint8_t* const mixed = mixedFlags.get();
    for (size_t v = 0; v < vertexCount; ++v) built.normals[v] = {0, 0, 0};
    sumUniformVertices(object, masks, built.normals.get(), maskArray.get(), mixed);

    size_t mixedCount = 0;
    for (size_t v = 0; v < vertexCount; ++v) mixedCount += mixed[v];
    // Mixed vertices split their corners by the masks around them; the other corners keep
    // their vertex's own draw vertex.
    if (mixedCount > 0) {
        built.splitSource.reset(new (std::nothrow) int32_t[corners]);
        built.cornerVertex.reset(new (std::nothrow) uint32_t[corners]);
        VertexFaces around;
        if (!built.splitSource || !built.cornerVertex || !around.build(object, mixed)) return false;
        uint32_t* const cornerVertex = built.cornerVertex.get();
        for (int32_t f = 0; f < object.faceCount; ++f)
            for (int k = 0; k < 3; ++k) cornerVertex[3 * f + k] = static_cast<uint32_t>(object.faces[f].vertex[k]);
        CornerSplitter splitter(object, masks, around, built);
        for (int32_t v = 0; v < object.vertexCount; ++v)
            if (mixed[v]) splitter.vertex(v);
    }
    unitNormals(built.normals.get(), built.vertexCount);
    out = std::move(built);
    return true;
}
