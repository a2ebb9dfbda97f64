// SPDX-License-Identifier: MIT
#include "scene3ds/scene_bake.h"

#include <cmath>
#include <cstring>
#include <new>

#include "import3ds/face_groups.h"

using namespace import3ds;

namespace {

// Turns an evaluated scene into plain mesh objects, one per instance, with vertices and normals
// already moved to where the instance draws them. bakeScene copies each source object's arrays,
// has the scene write the positions, then turns the normals and re-winds mirrored faces. The array
// allocations report failure as null rather than by throwing; a failure clears one flag, and the
// whole output is released at the end.
template <typename T>
T* copyArray(const T* from, int32_t count) {
    if (!from || count <= 0) return nullptr;
    T* to = new (std::nothrow) T[static_cast<size_t>(count)];
    if (to) std::memcpy(to, from, sizeof(T) * static_cast<size_t>(count));
    return to;
}

// On failure ok is cleared, never set, and what was copied so far is still returned, with counts
// that match it, so that it can be released.
FaceGroups* copyFaceGroups(const FaceGroups* from, bool& ok) {
    if (!from) return nullptr;
    auto* to = new (std::nothrow) FaceGroups();
    if (!to) {
        ok = false;
        return nullptr;
    }
    to->groups = from->groupCount > 0 ? new (std::nothrow) FaceGroup[static_cast<size_t>(from->groupCount)] : nullptr;
    if (from->groupCount > 0 && !to->groups) ok = false;
    for (int32_t g = 0; to->groups && g < from->groupCount; ++g) {
        to->groups[g] = from->groups[g];
        // The assignment above also copied the source's faces pointer; without its own array the
        // copy would share memory with the source.
        to->groups[g].faces = copyArray(from->groups[g].faces, from->groups[g].faceCount);
        if (from->groups[g].faceCount > 0 && !to->groups[g].faces) {
            to->groups[g].faceCount = 0;
            ok = false;
        }
        // Raised group by group, so the count covers only groups already filled in.
        to->groupCount = g + 1;
    }
    to->groupCapacity = to->groupCount;
    to->masks = copyArray(from->masks, from->maskCount);
    to->maskCount = to->masks ? from->maskCount : 0;
    if (from->masks && !to->masks) ok = false;
    return to;
}

// Normals turn with the inverse transpose of the matrix's 3x3 part, so they stay at right
// angles to the faces under any scale; a mirror flips them with the faces' winding.
void turnNormals(const Mat4& m, const Vec3* from, Vec3* to, int32_t count) {
    Mat4 inverse;
    // A singular matrix has no inverse; the normals then keep their direction.
    if (!invertAffine(m, inverse)) inverse = identityMatrix();
    for (int32_t v = 0; v < count; ++v) {
        const Vec3& n = from[v];
        // (inverse)^T * n: row r of the transpose is column r of the inverse.
        Vec3 t{inverse.m[0] * n.x + inverse.m[1] * n.y + inverse.m[2] * n.z,
               inverse.m[4] * n.x + inverse.m[5] * n.y + inverse.m[6] * n.z,
               inverse.m[8] * n.x + inverse.m[9] * n.y + inverse.m[10] * n.z};
        // Scaling moves the length away from 1: under scale (2, 1, 1) the direction (1, 1, 0)
        // becomes (0.5, 1, 0), then (0.447, 0.894, 0). A zero normal stays zero.
        const float len = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        if (len > 0 && std::isfinite(len)) t = {t.x / len, t.y / len, t.z / len};
        to[v] = t;
    }
}

}  // namespace

bool bakeScene(const Model& source, const SceneEvaluation& scene, Model& out) {
    bool ok = true;
    out.materials = source.materials;
    out.materialCount = source.materialCount;
    // The same textures serve every instance; the source keeps owning them.
    std::memcpy(out.textureIds, source.textureIds, sizeof out.textureIds);
    out.objects.reserve(scene.instances().size());
    const Mat4 id = identityMatrix();
    for (const SceneInstance& instance : scene.instances()) {
        const MeshObject& from = source.objects[static_cast<size_t>(instance.object)];
        // Takes over the plain fields, but the source's pointers too, so each array pointer is
        // replaced below before the object joins out.
        MeshObject to = from;
        to.positions = nullptr;
        to.normals = nullptr;
        to.texCoords = copyArray(from.texCoords, from.texCoordCount);
        to.faces = copyArray(from.faces, from.faceCount);
        to.faceGroups = copyFaceGroups(from.faceGroups, ok);
        if (from.vertexCount > 0) {
            to.positions = new (std::nothrow) Vec3[static_cast<size_t>(from.vertexCount)];
            to.normals = new (std::nothrow) Vec3[static_cast<size_t>(from.vertexCount)];
        }
        // Added before the allocations are checked, so that freeModelArrays also finds a half-made
        // object. Later writes still reach it, since both copies point to the same arrays.
        out.objects.push_back(to);
        out.objectCount = static_cast<int32_t>(out.objects.size());
        if ((from.vertexCount > 0 && (!to.positions || !to.normals)) || (from.faceCount > 0 && !to.faces) ||
            (from.texCoords && !to.texCoords)) {
            ok = false;
            break;
        }
        if (from.vertexCount == 0) continue;
        scene.drawnVertices(instance, to.positions);
        // Only an exact identity passes, and its normals are then kept bit for bit, without
        // rounding from a new normalisation.
        if (std::memcmp(&instance.matrix, &id, sizeof id) == 0)
            std::memcpy(to.normals, from.normals, sizeof(Vec3) * static_cast<size_t>(from.vertexCount));
        else
            turnNormals(instance.matrix, from.normals, to.normals, from.vertexCount);
        // A mirror turns the faces inside out: their corners go the other way round.
        if (instance.mirrored)
            for (int32_t f = 0; f < to.faceCount; ++f) std::swap(to.faces[f].vertex[1], to.faces[f].vertex[2]);
    }
    if (!ok) {
        // The arrays go first: resetting out beforehand would lose the pointers to them.
        freeModelArrays(out);
        out = Model();
    }
    return ok;
}
