// SPDX-License-Identifier: MIT
#include "convert3ds/prepared_mesh.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "import3ds/face_groups.h"
#include "mesh3ds/crease_normals.h"
#include "mesh3ds/smoothing_normals.h"

using namespace import3ds;

namespace {

// Builds an object's mesh as one byte block holding positions and unit normals in file axes,
// optional texture coordinates, and the triangle indices of each material run. prepareObject gets
// split corners from the smoothing or crease code, sorts the faces into runs, lays out and
// allocates the block once, then fills it. The layout pass and the index pass walk the same runs
// in the same order and must change together. Index arrays start on multiples of four, and
// PreparedObject::index reads them back at the width chosen for their run.
size_t alignUp(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Gives 0 for an object without faces or without a group record, which leaves run 0 as the only
// run.
int32_t groupCount(const MeshObject& object) {
    return object.faceGroups != nullptr && object.faceCount > 0 ? object.faceGroups->groupCount : 0;
}

// Face numbers in drawing order and the end of each run: run 0 the faces in no group,
// run g + 1 those of group g (a face several groups list goes with the last).
bool orderFaces(const MeshObject& object, std::vector<uint32_t>& order, std::vector<uint32_t>& end) {
    const auto faceCount = static_cast<size_t>(object.faceCount);
    const auto groups = static_cast<size_t>(groupCount(object));
    std::vector<int32_t> groupOf(faceCount, -1);
    for (size_t g = 0; g < groups; ++g) {
        const FaceGroup& group = object.faceGroups->groups[g];
        for (int32_t i = 0; i < group.faceCount; ++i) groupOf[group.faces[i]] = static_cast<int32_t>(g);
    }
    end.assign(groups + 1, 0);
    // A counting sort by run. Five faces in groups -1, 0, -1, 1, 0 give counts 2, 2, 1 and,
    // summed, the ends 2, 4, 5.
    for (size_t f = 0; f < faceCount; ++f) ++end[static_cast<size_t>(groupOf[f] + 1)];
    for (size_t g = 1; g <= groups; ++g) end[g] += end[g - 1];
    order.resize(faceCount);
    // Filling each run from its end while walking the faces backwards keeps them in rising order
    // within the run: the example gives 0, 2, 1, 4, 3.
    for (size_t f = faceCount; f > 0; --f) {
        const auto run = static_cast<size_t>(groupOf[f - 1] + 1);
        order[--end[run]] = static_cast<uint32_t>(f - 1);
    }
    // The fill has moved each entry down to its run's start, which is the end of the run before.
    // Shifting by one restores the ends: 0, 2, 4 becomes 2, 4, 5.
    for (size_t g = 0; g < groups; ++g) end[g] = end[g + 1];
    end[groups] = static_cast<uint32_t>(faceCount);
    return true;
}

float finiteOrZero(float v, uint64_t& count) {
    if (std::isfinite(v)) return v;
    ++count;
    return 0.0f;
}

// The importer stores a file point (x, y, z) as (x, z, -y).
Vec3 fileAxes(const Vec3& stored) { return {stored.x, -stored.z, stored.y}; }

// The comparisons are strict because the top value of each width is the primitive restart value. A
// largest index of 254 fits one byte; 255 needs two.
uint32_t indexBytesFor(uint32_t maxIndex) {
    if (maxIndex < 0xFF) return 1;
    if (maxIndex < 0xFFFF) return 2;
    return 4;
}

}  // namespace

// `k` must be below the primitive's indexCount; it is not checked here. memcpy reads the wider
// values without treating the bytes as another type.
uint32_t PreparedObject::index(const PreparedPrimitive& p, size_t k) const {
    const uint8_t* at = data.data() + p.indexOffset + k * p.indexBytes;
    if (p.indexBytes == 1) return *at;
    if (p.indexBytes == 2) {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// Wraps a copy of the object in a one-object model so that freeModelArrays can release its arrays.
// The caller's object still holds the same pointers, so they are cleared here; otherwise they
// would dangle. The counts keep their old values.
void releaseObjectArrays(MeshObject& object) {
    Model single;
    single.objects.push_back(object);
    single.objectCount = 1;
    freeModelArrays(single);
    object.positions = nullptr;
    object.normals = nullptr;
    object.texCoords = nullptr;
    object.faces = nullptr;
    object.faceGroups = nullptr;
}

bool prepareObject(const Model& model, const MeshObject& object, const PrepareSettings& settings, PreparedObject& out,
                   PreparationCounts& counts) {
    out = PreparedObject();
    out.name = object.name;
    // An object with nothing to draw is a success: it keeps its name and has no primitives.
    if (object.faceCount <= 0 || object.vertexCount <= 0 || object.positions == nullptr || object.faces == nullptr) {
        return true;
    }
    const uint32_t* masks = object.faceGroups != nullptr ? object.faceGroups->masks : nullptr;
    SmoothedCorners smoothed;
    // Stored smoothing masks decide where normals split; without them the crease angle does. A
    // failure in either is the one way this function returns false.
    if (masks != nullptr ? !smoothingGroupNormals(object, masks, smoothed)
                         : !creaseAngleNormals(object, settings.creaseDegrees, smoothed)) {
        return false;
    }
    const uint32_t vertexCount = smoothed.vertexCount;
    out.vertexCount = vertexCount;
    // Coordinates are looked up by stored vertex, so a list shorter than the vertices is left out
    // altogether.
    out.hasTexCoords = object.texCoords != nullptr && object.texCoordCount >= object.vertexCount;

    std::vector<uint32_t> order;
    std::vector<uint32_t> runEnd;
    orderFaces(object, order, runEnd);

    // Layout: positions, normals, texture coordinates, then each run's indices.
    const size_t vertexBytes = size_t{12} * vertexCount;
    size_t size = 0;
    out.positionOffset = size;
    size += vertexBytes;
    out.normalOffset = size;
    size += vertexBytes;
    out.texCoordOffset = size;
    if (out.hasTexCoords) size += size_t{8} * vertexCount;
    const size_t runs = runEnd.size();
    uint32_t runBegin = 0;
    for (size_t r = 0; r < runs; ++r) {
        const uint32_t faces = runEnd[r] - runBegin;
        if (faces > 0) {
            PreparedPrimitive p;
            // Run r belongs to group r - 1; run 0, the ungrouped faces, takes the object's own
            // material.
            const int32_t material = r == 0 ? object.materialIndex : object.faceGroups->groups[r - 1].materialIndex;
            // An object's own index may name no material at all (0 in a file without any).
            p.materialIndex = material >= 0 && material < model.materialCount ? material : -1;
            p.indexCount = 3 * faces;
            // The width follows the largest index of this run, not of the object, so a run within
            // a large mesh may still use one byte per index.
            uint32_t maxIndex = 0;
            for (uint32_t i = runBegin; i < runEnd[r]; ++i) {
                for (size_t k = 0; k < 3; ++k) {
                    const uint32_t v = smoothed.cornerOf(object, order[i], k);
                    if (v > maxIndex) maxIndex = v;
                }
            }
            p.maxIndex = maxIndex;
            p.indexBytes = indexBytesFor(maxIndex);
            // The run before may end off a multiple of four: three one-byte indices at 100 end at
            // 103, and the next run starts at 104.
            size = alignUp(size);
            p.indexOffset = size;
            size += size_t{p.indexBytes} * p.indexCount;
            out.primitives.push_back(p);
        }
        runBegin = runEnd[r];
    }
    // The block reaches its final size before pointers into it are taken below; a later resize
    // could invalidate them.
    out.data.resize(alignUp(size));

    // One textured material with a placement over the whole object: baked in.
    const UvPlacement* bake = nullptr;
    if (out.hasTexCoords && settings.looks != nullptr && !out.primitives.empty()) {
        const int32_t m = out.primitives[0].materialIndex;
        bool one = m >= 0 && static_cast<size_t>(m) < settings.looks->size();
        // Primitives share one vertex array, so a placement can go into the coordinates only if
        // every primitive uses the same material.
        for (const PreparedPrimitive& p : out.primitives) one = one && p.materialIndex == m;
        if (one) {
            const OutputMaterial& look = (*settings.looks)[static_cast<size_t>(m)];
            if (look.image >= 0 && !look.placement.identity()) {
                bake = &look.placement;
                out.bakedMaterial = m;
            }
        }
    }

    auto* positions = reinterpret_cast<float*>(out.data.data() + out.positionOffset);
    auto* normals = reinterpret_cast<float*>(out.data.data() + out.normalOffset);
    auto* texCoords = reinterpret_cast<float*>(out.data.data() + out.texCoordOffset);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        // A split vertex takes its position and texture coordinate from the stored vertex it came
        // from; only its normal is its own.
        const auto source = static_cast<size_t>(smoothed.sourceOf(v));
        const Vec3 p = fileAxes(object.positions[source]);
        positions[3 * v + 0] = finiteOrZero(p.x, counts.nonFiniteValues);
        positions[3 * v + 1] = finiteOrZero(p.y, counts.nonFiniteValues);
        positions[3 * v + 2] = finiteOrZero(p.z, counts.nonFiniteValues);
        Vec3 n = fileAxes(smoothed.normals[v]);
        // Doubles keep the squares in range: a component of 1e30 squares to 1e60, far past a
        // float.
        const double length = std::sqrt(double{n.x} * n.x + double{n.y} * n.y + double{n.z} * n.z);
        if (std::isfinite(length) && length > 1e-30) {
            n = {static_cast<float>(n.x / length), static_cast<float>(n.y / length), static_cast<float>(n.z / length)};
        } else {
            // Unused vertices and degenerate faces have no direction; glTF wants unit normals.
            n = {0.0f, 0.0f, 1.0f};
            ++counts.zeroNormals;
        }
        normals[3 * v + 0] = n.x;
        normals[3 * v + 1] = n.y;
        normals[3 * v + 2] = n.z;
        if (out.hasTexCoords) {
            const Vec2 t = object.texCoords[source];
            float u = finiteOrZero(t.u, counts.nonFiniteValues);
            float w = finiteOrZero(t.v, counts.nonFiniteValues);
            // The placement works on the unflipped v, so it has to come before the 1 - w below.
            if (bake != nullptr) bake->apply(u, w, u, w);
            texCoords[2 * v + 0] = u;
            texCoords[2 * v + 1] = 1.0f - w;
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        // Taken from the floats just written, after non-finite values were replaced;
        // convertedSceneProblem compares these bounds for exact equality.
        float lo = positions[axis];
        float hi = lo;
        for (uint32_t v = 1; v < vertexCount; ++v) {
            const float c = positions[3 * v + static_cast<uint32_t>(axis)];
            lo = c < lo ? c : lo;
            hi = c > hi ? c : hi;
        }
        out.minPosition[axis] = lo;
        out.maxPosition[axis] = hi;
    }

    runBegin = 0;
    size_t primitive = 0;
    for (size_t r = 0; r < runs; ++r) {
        if (runEnd[r] > runBegin) {
            // `primitive` moves on only for runs that have faces, matching the layout pass, which
            // made no primitive for an empty run.
            const PreparedPrimitive& p = out.primitives[primitive++];
            uint8_t* at = out.data.data() + p.indexOffset;
            size_t k = 0;
            for (uint32_t i = runBegin; i < runEnd[r]; ++i) {
                for (size_t c = 0; c < 3; ++c, ++k) {
                    const uint32_t v = smoothed.cornerOf(object, order[i], c);
                    if (p.indexBytes == 1) {
                        at[k] = static_cast<uint8_t>(v);
                    } else if (p.indexBytes == 2) {
                        const auto s = static_cast<uint16_t>(v);
                        std::memcpy(at + 2 * k, &s, 2);
                    } else {
                        std::memcpy(at + 4 * k, &v, 4);
                    }
                }
            }
        }
        runBegin = runEnd[r];
    }
    return true;
}
