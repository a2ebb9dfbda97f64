// SPDX-License-Identifier: MIT
#include "mesh3ds/smoothing_normals.h"

#include <cstddef>
#include <new>

#include "normal_kernel/normal_kernel.h"

using namespace import3ds;
using normal_kernel::NormalSum;

namespace {

// The face's term as the import sums it: its area-weighted normal points to the clockwise
// side and the unit pass turns it round. Draw vertices hold their sums until that one pass
// at the end turns them into unit normals.
normal_kernel::FaceTerm faceTerm(const MeshObject& object, const Triangle& face) {
    return normal_kernel::faceTerm(object.positions[face.vertex[0]], object.positions[face.vertex[1]],
                                   object.positions[face.vertex[2]]);
}

// One distinct non-zero mask among a vertex's faces: the sum of the normals of the faces
// with exactly this mask, then the draw vertex of the corners with it.
struct MaskEntry {
    uint32_t mask;
    NormalSum partial;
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
    CornerSplitter(const MeshObject& object, const uint32_t* masks, const VertexFaces& around, SmoothedCorners& out,
                   NormalSum* sums)
        : object_(object), masks_(masks), around_(around), out_(out), sums_(sums) {}

    void vertex(int32_t v) {
        const uint32_t* first = around_.faces.get() + around_.start.get()[v];
        const uint32_t* last = around_.faces.get() + around_.start.get()[v + 1];
        ownSlotTaken_ = false;
        int32_t entries = 0;
        for (const uint32_t* g = first; g != last; ++g) {
            const uint32_t mask = masks_[*g];
            if (mask == 0) {
                assign(*g, v, newDrawVertex(v, normal_kernel::sumOf(faceTerm(object_, object_.faces[*g]))));
                continue;
            }
            const int32_t j = find(entries, mask);
            if (j >= 0) {
                normal_kernel::addFace(entries_[j].partial, faceTerm(object_, object_.faces[*g]));
            } else if (entries < SMOOTHING_EXACT_MASKS) {
                entries_[entries++] = {mask, normal_kernel::sumOf(faceTerm(object_, object_.faces[*g])), 0};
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
            NormalSum sum{0, 0, 0, 0};
            for (int32_t i = 0; i < entries; ++i)
                if (entries_[i].mask & entries_[j].mask) normal_kernel::addSum(sum, entries_[i].partial);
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
    // to the bit, counts too; such entries share one draw vertex.
    static bool sameNormal(const NormalSum& a, const NormalSum& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    uint32_t drawVertexFor(int32_t v, const NormalSum& sum, int32_t entry) {
        for (int32_t i = 0; i < entry; ++i)
            if (sameNormal(sums_[entries_[i].drawVertex], sum)) return entries_[i].drawVertex;
        return newDrawVertex(v, sum);
    }

    // The vertex's first draw vertex is the vertex's own slot; further ones follow the
    // object's vertices.
    uint32_t newDrawVertex(int32_t v, const NormalSum& sum) {
        if (!ownSlotTaken_) {
            ownSlotTaken_ = true;
            sums_[static_cast<size_t>(v)] = sum;
            return static_cast<uint32_t>(v);
        }
        const uint32_t at = out_.vertexCount++;
        out_.splitSource[at - out_.firstSplit] = v;
        sums_[at] = sum;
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
        NormalSum bit[32] = {};
        for (const uint32_t* g = first; g != last; ++g) {
            const normal_kernel::FaceTerm n = faceTerm(object_, object_.faces[*g]);
            for (uint32_t b = 0; b < 32; ++b)
                if (masks_[*g] >> b & 1u) normal_kernel::addFace(bit[b], n);
        }
        for (const uint32_t* g = first; g != last; ++g) {
            const uint32_t mask = masks_[*g];
            if (mask == 0) {
                if (g >= stop)
                    assign(*g, v, newDrawVertex(v, normal_kernel::sumOf(faceTerm(object_, object_.faces[*g]))));
                continue;
            }
            NormalSum sum{0, 0, 0, 0};
            for (uint32_t b = 0; b < 32; ++b)
                if (mask >> b & 1u) normal_kernel::addSum(sum, bit[b]);
            assign(*g, v, newDrawVertex(v, sum));
        }
    }

    const MeshObject& object_;
    const uint32_t* masks_;
    const VertexFaces& around_;
    SmoothedCorners& out_;
    NormalSum* sums_;  // per draw vertex
    MaskEntry entries_[SMOOTHING_EXACT_MASKS];
    bool ownSlotTaken_ = false;
};

// The walk over the faces: each face's normal goes to the sum of each distinct vertex it
// names, in the vertex's own draw vertex, while that vertex has seen one mask only; a
// second mask or a flat face marks the vertex mixed.
void sumUniformVertices(const MeshObject& object, const uint32_t* masks, NormalSum* sums, uint32_t* maskOf,
                        uint8_t* mixed) {
    for (int32_t f = 0; f < object.faceCount; ++f) {
        const int32_t* v = object.faces[f].vertex;
        const uint32_t mask = masks[f];
        const normal_kernel::FaceTerm n = faceTerm(object, object.faces[f]);
        auto addTo = [&](int32_t vertex) {
            if (mask != 0 && (maskOf[vertex] == mask || maskOf[vertex] == 0)) {
                maskOf[vertex] = mask;
                normal_kernel::addFace(sums[vertex], n);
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
    // One sum per draw vertex, at most one per vertex and one per corner beyond it. Only the
    // vertices' own slots start at zero; split-off ones are written before use.
    std::unique_ptr<NormalSum[]> sums(new (std::nothrow) NormalSum[vertexCount + corners]);
    std::unique_ptr<uint32_t[]> maskArray(new (std::nothrow) uint32_t[vertexCount]());
    std::unique_ptr<uint8_t[]> mixedFlags(new (std::nothrow) uint8_t[vertexCount]());
    if (!sums || !maskArray || !mixedFlags) return false;
    uint8_t* const mixed = mixedFlags.get();
    for (size_t v = 0; v < vertexCount; ++v) sums[v] = {0, 0, 0, 0};
    sumUniformVertices(object, masks, sums.get(), maskArray.get(), mixed);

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
        CornerSplitter splitter(object, masks, around, built, sums.get());
        for (int32_t v = 0; v < object.vertexCount; ++v)
            if (mixed[v]) splitter.vertex(v);
    }
    built.normals.reset(new (std::nothrow) Vec3[built.vertexCount]);
    if (!built.normals) return false;
    normal_kernel::unitNormals<normal_kernel::Undefined::Zero>(sums.get(), built.normals.get(), built.vertexCount);
    out = std::move(built);
    return true;
}
