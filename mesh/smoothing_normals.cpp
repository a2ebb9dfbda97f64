#include "smoothing_normals.h"

#include <cmath>
#include <cstddef>
#include <new>

namespace {

Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The face's area-weighted normal as the import sums it: (p0 - p2) x (p2 - p1), which points
// to the clockwise side; unitBack turns it round.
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
    return {-sum.x / length, -sum.y / length, -sum.z / length};
}

// One distinct non-zero mask among a vertex's faces: the sum of the normals of the faces
// with exactly this mask, then the draw vertex of the corners with it.
struct MaskEntry {
    uint32_t mask;
    Vec3 partial;
    uint32_t drawVertex;
};

// The working arrays: face normals and, per vertex, the faces that use it.
struct VertexFaces {
    std::unique_ptr<Vec3[]> faceNormals;
    std::unique_ptr<uint32_t[]> start;  // vertexCount + 1 offsets into faces
    std::unique_ptr<uint32_t[]> faces;  // face numbers, ascending per vertex

    bool build(const MeshObject& object) {
        const auto vertexCount = static_cast<size_t>(object.vertexCount);
        const auto faceCount = static_cast<size_t>(object.faceCount);
        faceNormals.reset(new (std::nothrow) Vec3[faceCount]);
        start.reset(new (std::nothrow) uint32_t[vertexCount + 1]());
        faces.reset(new (std::nothrow) uint32_t[3 * faceCount]);
        if (!faceNormals || !start || !faces) return false;
        uint32_t* const at = start.get();
        uint32_t* const list = faces.get();
        for (size_t f = 0; f < faceCount; ++f) {
            const int32_t* v = object.faces[f].vertex;
            faceNormals[f] = faceNormal(object, object.faces[f]);
            ++at[v[0] + 1];
            if (v[1] != v[0]) ++at[v[1] + 1];
            if (v[2] != v[0] && v[2] != v[1]) ++at[v[2] + 1];
        }
        for (size_t v = 0; v < vertexCount; ++v) start[v + 1] += start[v];
        // Filled through a moving cursor per vertex; start[v] is restored afterwards.
        for (size_t f = 0; f < faceCount; ++f) {
            const int32_t* v = object.faces[f].vertex;
            list[at[v[0]]++] = static_cast<uint32_t>(f);
            if (v[1] != v[0]) list[at[v[1]]++] = static_cast<uint32_t>(f);
            if (v[2] != v[0] && v[2] != v[1]) list[at[v[2]]++] = static_cast<uint32_t>(f);
        }
        for (size_t v = vertexCount; v > 0; --v) start[v] = start[v - 1];
        start[0] = 0;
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
        int32_t entries = 0;
        for (const uint32_t* g = first; g != last; ++g) {
            const uint32_t mask = masks_[*g];
            if (mask == 0) {
                assign(*g, v, newDrawVertex(v, unitBack(around_.faceNormals[*g])));
                continue;
            }
            const int32_t j = find(entries, mask);
            if (j >= 0) {
                entries_[j].partial = add(entries_[j].partial, around_.faceNormals[*g]);
            } else if (entries < SMOOTHING_EXACT_MASKS) {
                entries_[entries++] = {mask, around_.faceNormals[*g], 0};
            } else {
                perBit(v, first, g, last);
                return;
            }
        }
        if (entries == 0) return;
        if (entries == 1) {
            // One mask around the vertex: every smoothed corner shares one normal.
            const uint32_t drawVertex = newDrawVertex(v, unitBack(entries_[0].partial));
            for (const uint32_t* g = first; g != last; ++g)
                if (masks_[*g] != 0) assign(*g, v, drawVertex);
            return;
        }
        for (int32_t j = 0; j < entries; ++j) {
            Vec3 sum{0, 0, 0};
            for (int32_t i = 0; i < entries; ++i)
                if (entries_[i].mask & entries_[j].mask) sum = add(sum, entries_[i].partial);
            entries_[j].drawVertex = drawVertexFor(v, unitBack(sum), j);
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

    // Masks that reach the same faces sum them in the same order, so equal normals are
    // equal to the bit; such entries share one draw vertex.
    uint32_t drawVertexFor(int32_t v, Vec3 normal, int32_t entry) {
        for (int32_t i = 0; i < entry; ++i) {
            const Vec3 other = out_.normals[entries_[i].drawVertex];
            if (other.x == normal.x && other.y == normal.y && other.z == normal.z) return entries_[i].drawVertex;
        }
        return newDrawVertex(v, normal);
    }

    uint32_t newDrawVertex(int32_t v, Vec3 normal) {
        const uint32_t at = out_.vertexCount++;
        out_.sourceVertex[at] = v;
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
        for (const uint32_t* g = first; g != last; ++g)
            for (uint32_t b = 0; b < 32; ++b)
                if (masks_[*g] >> b & 1u) bit[b] = add(bit[b], around_.faceNormals[*g]);
        for (const uint32_t* g = first; g != last; ++g) {
            const uint32_t mask = masks_[*g];
            if (mask == 0) {
                if (g >= stop) assign(*g, v, newDrawVertex(v, unitBack(around_.faceNormals[*g])));
                continue;
            }
            Vec3 sum{0, 0, 0};
            for (uint32_t b = 0; b < 32; ++b)
                if (mask >> b & 1u) sum = add(sum, bit[b]);
            assign(*g, v, newDrawVertex(v, unitBack(sum)));
        }
    }

    const MeshObject& object_;
    const uint32_t* masks_;
    const VertexFaces& around_;
    SmoothedCorners& out_;
    MaskEntry entries_[SMOOTHING_EXACT_MASKS];
};

}  // namespace

bool smoothingGroupNormals(const MeshObject& object, const uint32_t* masks, SmoothedCorners& out) {
    out = SmoothedCorners();
    const auto corners = 3 * static_cast<size_t>(object.faceCount > 0 ? object.faceCount : 0);
    if (corners == 0 || object.vertexCount <= 0) return true;
    VertexFaces around;
    SmoothedCorners built;
    built.sourceVertex.reset(new (std::nothrow) int32_t[corners]);
    built.normals.reset(new (std::nothrow) Vec3[corners]);
    built.cornerVertex.reset(new (std::nothrow) uint32_t[corners]);
    if (!built.sourceVertex || !built.normals || !built.cornerVertex || !around.build(object)) return false;
    CornerSplitter splitter(object, masks, around, built);
    for (int32_t v = 0; v < object.vertexCount; ++v) splitter.vertex(v);
    out = std::move(built);
    return true;
}
