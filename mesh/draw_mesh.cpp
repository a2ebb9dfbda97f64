// SPDX-License-Identifier: MIT
#include "mesh3ds/draw_mesh.h"

#include <cstddef>
#include <new>

#include "import3ds/face_groups.h"
#include "mesh3ds/crease_normals.h"
#include "mesh3ds/smoothing_normals.h"

using namespace import3ds;

namespace {

// Flattens a model into one vertex array, one index array and a list of batches, each batch a run
// of indices with one material. Objects that need normals per corner are smoothed first, because
// smoothing may split vertices and so decides how many there are. The totals are then summed and
// checked, the arrays allocated, and the objects written one after another by a filler that keeps
// the running positions. Faces of an object with material groups are reordered so that each group
// forms one contiguous run.
bool textureSlot(const Model& model, int32_t materialIndex) {
    return materialIndex >= 0 && materialIndex < model.materialCount && materialIndex < TEXTURE_SLOTS;
}

// Relies on the object's hasTexture flag, where texturedGroup looks at the material's bitmap name
// instead.
bool texturedObject(const Model& model, const MeshObject& object) {
    return object.hasTexture && object.texCoords != nullptr && textureSlot(model, object.materialIndex);
}

// A group's faces are textured when its own material has a bitmap and a texture slot.
bool texturedGroup(const Model& model, const MeshObject& object, int32_t materialIndex) {
    return object.texCoords != nullptr && textureSlot(model, materialIndex) &&
           model.materials[static_cast<size_t>(materialIndex)].bitmapFile[0] != '\0';
}

// Gives 0 for an object without faces even if it has groups, so callers may read faceGroups
// whenever the result is positive.
int32_t groupCount(const MeshObject& object) {
    return object.faceGroups != nullptr && object.faceCount > 0 ? object.faceGroups->groupCount : 0;
}

const uint32_t* masksOf(const MeshObject& object) {
    return object.faceGroups != nullptr && object.faceCount > 0 ? object.faceGroups->masks : nullptr;
}

// Vertices past the end of the texture coordinates get (0, 0). Only the upper bound is tested, so
// v must not be negative.
Vec2 texCoordOf(const MeshObject& object, int32_t v) {
    return object.texCoords != nullptr && v < object.texCoordCount ? object.texCoords[v] : Vec2{0, 0};
}

// Faces in drawing order: the faces in no group first, then each group's faces; a face that
// several groups list goes with the last of them. `order` gets the face numbers, `end[g + 1]`
// the end of group g's run in it and end[0] the end of the ungrouped run.
bool orderFacesByGroup(const MeshObject& object, std::unique_ptr<uint32_t[]>& order,
                       std::unique_ptr<uint32_t[]>& end) {
    const auto faceCount = static_cast<size_t>(object.faceCount);
    const auto groups = static_cast<size_t>(groupCount(object));
    std::unique_ptr<int32_t[]> groupOf(new (std::nothrow) int32_t[faceCount]);
    order.reset(new (std::nothrow) uint32_t[faceCount]);
    // Zeroed by the trailing (), since the counting below increments it. The extra entry is for
    // the ungrouped run.
    end.reset(new (std::nothrow) uint32_t[groups + 1]());
    if (!groupOf || !order || !end) return false;
    for (size_t f = 0; f < faceCount; ++f) groupOf[f] = -1;
    for (size_t g = 0; g < groups; ++g) {
        const FaceGroup& group = object.faceGroups->groups[g];
        // Later groups overwrite earlier ones, which is how the last group listing a face wins.
        // The listed numbers index groupOf directly, so they must be below faceCount.
        for (int32_t i = 0; i < group.faceCount; ++i) groupOf[group.faces[i]] = static_cast<int32_t>(g);
    }
    // Counting sort, with run 0 for ungrouped faces and run g + 1 for group g. With groupOf {0,
    // -1, 1, 0} the counts are {1, 2, 1} and the running sums {1, 3, 4}.
    for (size_t f = 0; f < faceCount; ++f) ++end[static_cast<size_t>(groupOf[f] + 1)];
    for (size_t g = 1; g <= groups; ++g) end[g] += end[g - 1];
    // Filled backwards from each run's end, so that every run keeps ascending face order.
    for (size_t f = faceCount; f > 0; --f) {
        const auto run = static_cast<size_t>(groupOf[f - 1] + 1);
        // Each entry of end moves down from its run's end to its start. In the example order
        // becomes {1, 0, 3, 2} and end {0, 1, 3}.
        order[--end[run]] = static_cast<uint32_t>(f - 1);
    }
    // The starts are now shifted down one place, as one run's end is the next one's start: {0, 1,
    // 3} becomes {1, 3, 4}.
    for (size_t g = 0; g < groups; ++g) end[g] = end[g + 1];
    end[groups] = static_cast<uint32_t>(faceCount);
    return true;
}

// Writes into arrays that must already be allocated large enough, as nothing here checks bounds.
// For each object, vertices() and batch() must run with the same base_, and advance() only after
// both.
class MeshFiller {
public:
    MeshFiller(const Model& model, DrawMesh& built) : model_(model), built_(built) {}

    // With smoothed corners, a split vertex copies position and texture coordinate from its source
    // vertex and differs only in its normal. Without them the object's own normals are used, or
    // zero if it has none.
    void vertices(const MeshObject& object, const SmoothedCorners* smoothed) {
        if (smoothed) {
            for (uint32_t v = 0; v < smoothed->vertexCount; ++v) {
                const int32_t source = smoothed->sourceOf(v);
                built_.vertices[base_ + v] = {object.positions[source], smoothed->normals[v],
                                              texCoordOf(object, source)};
            }
            return;
        }
        const uint32_t count = object.vertexCount > 0 ? static_cast<uint32_t>(object.vertexCount) : 0;
        for (uint32_t v = 0; v < count; ++v) {
            DrawVertex& out = built_.vertices[base_ + v];
            out.position = object.positions[v];
            out.normal = object.normals != nullptr ? object.normals[v] : Vec3{0, 0, 0};
            out.texCoord = texCoordOf(object, static_cast<int32_t>(v));
        }
    }

    // One batch of `count` faces: the face numbers in `faces`, or faces 0..count-1 without
    // them; none when count is 0.
    void batch(size_t objectIndex, int32_t materialIndex, bool textured, const uint32_t* faces, uint32_t count,
               const SmoothedCorners* smoothed) {
        // Leaves no empty batch behind, so batchCount may end below the number allocated.
        if (count == 0) return;
        const MeshObject& object = model_.objects[objectIndex];
        DrawBatch& batch = built_.batches[built_.batchCount++];
        batch.objectIndex = static_cast<int32_t>(objectIndex);
        // An index past the last material becomes -1; a negative one passes through unchanged.
        batch.materialIndex = materialIndex < model_.materialCount ? materialIndex : -1;
        batch.textured = textured;
        batch.firstIndex = built_.indexCount;
        batch.indexCount = 3 * count;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t f = faces ? faces[i] : i;
            for (uint32_t k = 0; k < 3; ++k) {
                const uint32_t corner = smoothed ? smoothed->cornerOf(object, f, k)
                                                 : static_cast<uint32_t>(object.faces[f].vertex[k]);
                // Indices count from the start of the whole mesh: with base_ 100, corner 2 of the
                // object is stored as 102.
                built_.indices[built_.indexCount++] = base_ + corner;
            }
        }
    }

    void advance(uint32_t vertexCount) { base_ += vertexCount; }
    uint32_t base() const { return base_; }

private:
    const Model& model_;
    DrawMesh& built_;
    uint32_t base_ = 0;
};

// The object's batches: as before when it has no groups, else one per non-empty run.
bool objectBatches(MeshFiller& fill, const Model& model, size_t i, const SmoothedCorners* smoothed) {
    const MeshObject& object = model.objects[i];
    if (object.faceCount <= 0) return true;
    // Without groups the faces are already in drawing order, so no order array is needed and null
    // is passed.
    if (groupCount(object) == 0) {
        fill.batch(i, object.materialIndex, texturedObject(model, object), nullptr,
                   static_cast<uint32_t>(object.faceCount), smoothed);
        return true;
    }
    std::unique_ptr<uint32_t[]> order, end;
    if (!orderFacesByGroup(object, order, end)) return false;
    // Faces in no group fall back on the object's own material.
    fill.batch(i, object.materialIndex, texturedObject(model, object), order.get(), end[0], smoothed);
    for (int32_t g = 0; g < groupCount(object); ++g) {
        const int32_t material = object.faceGroups->groups[g].materialIndex;
        const auto at = static_cast<size_t>(g);
        // Group g's run starts where the run before it ends, at end[g], and stops at end[g + 1].
        fill.batch(i, material, texturedGroup(model, object, material), order.get() + end[at], end[at + 1] - end[at],
                   smoothed);
    }
    return true;
}

}  // namespace

bool buildDrawMesh(const Model& model, DrawMesh& mesh) { return buildDrawMesh(model, mesh, DrawMeshOptions()); }

bool buildDrawMesh(const Model& model, DrawMesh& mesh, const DrawMeshOptions& options) {
    // Cleared first, so a false return does not leave the previous mesh in place.
    mesh = DrawMesh();
    const size_t objectCount = model.objects.size();
    // A negative angle turns creasing off; 0 leaves it on.
    const bool crease = options.creaseDegrees >= 0.0f;
    auto ownCorners = [&](const MeshObject& object) {
        return masksOf(object) != nullptr || (crease && object.faceCount > 0);
    };
    bool anyCorners = false;
    for (const MeshObject& object : model.objects) anyCorners = anyCorners || ownCorners(object);
    std::unique_ptr<SmoothedCorners[]> smoothed;
    if (anyCorners) {
        smoothed.reset(new (std::nothrow) SmoothedCorners[objectCount]);
        if (!smoothed) return false;
        for (size_t i = 0; i < objectCount; ++i) {
            const MeshObject& object = model.objects[i];
            // Smoothing masks take precedence: an object that has them ignores the crease angle.
            if (masksOf(object)) {
                if (!smoothingGroupNormals(object, masksOf(object), smoothed[i])) return false;
            } else if (ownCorners(object) && !creaseAngleNormals(object, options.creaseDegrees, smoothed[i])) {
                return false;
            }
        }
    }
    // Null sends an object down the unsmoothed path. The counting and filling loops both ask here,
    // so they agree on each object's vertex count.
    auto smoothedOf = [&](size_t i) -> const SmoothedCorners* {
        return smoothed && ownCorners(model.objects[i]) ? &smoothed[i] : nullptr;
    };

    // Summed in 64 bits because three indices per face can pass 32 bits: 2,000,000,000 faces need
    // 6,000,000,000.
    uint64_t vertexTotal = 0;
    uint64_t indexTotal = 0;
    uint64_t batchTotal = 0;
    for (size_t i = 0; i < objectCount; ++i) {
        const MeshObject& object = model.objects[i];
        const SmoothedCorners* s = smoothedOf(i);
        vertexTotal += s ? s->vertexCount : static_cast<uint64_t>(object.vertexCount > 0 ? object.vertexCount : 0);
        if (object.faceCount > 0) {
            indexTotal += 3 * static_cast<uint64_t>(object.faceCount);
            // An upper bound: one batch for the ungrouped faces and one per group, though empty
            // runs produce none.
            batchTotal += 1 + static_cast<uint64_t>(groupCount(object));
        }
    }
    // Must precede the filling, whose base_ and index counter are 32-bit and would wrap.
    if (vertexTotal > UINT32_MAX || indexTotal > UINT32_MAX || batchTotal > UINT32_MAX) {
        return false;
    }
    DrawMesh built;
    built.vertices.reset(new (std::nothrow) DrawVertex[vertexTotal]);
    built.indices.reset(new (std::nothrow) uint32_t[indexTotal]);
    built.batches.reset(new (std::nothrow) DrawBatch[batchTotal]);
    // A null array counts as failure only when it should hold something, so an empty model still
    // succeeds.
    if ((vertexTotal > 0 && !built.vertices) || (indexTotal > 0 && !built.indices) ||
        (batchTotal > 0 && !built.batches)) {
        return false;
    }
    MeshFiller fill(model, built);
    for (size_t i = 0; i < objectCount; ++i) {
        const MeshObject& object = model.objects[i];
        const SmoothedCorners* s = smoothedOf(i);
        fill.vertices(object, s);
        if (!objectBatches(fill, model, i, s)) return false;
        // Has to step by the count that vertices() just wrote, or the next object's indices would
        // point at the wrong vertices.
        fill.advance(s ? s->vertexCount : static_cast<uint32_t>(object.vertexCount > 0 ? object.vertexCount : 0));
    }
    built.vertexCount = fill.base();
    // Handed over only once complete, so a failure while filling never exposes a partly written
    // mesh.
    mesh = std::move(built);
    return true;
}
