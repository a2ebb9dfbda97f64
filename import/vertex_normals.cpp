// SPDX-License-Identifier: MIT
// Smooth vertex normals: per vertex, the normalised sum of the area-weighted normals of
// the faces that use it.
#include <cstdint>

#include "import3ds/face_groups.h"
#include "fresh_array.h"
#include "importer_core.h"
#include "normal_kernel/normal_kernel.h"

namespace import3ds {

namespace {

using normal_kernel::NormalSum;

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
        // Twice the face's area, opposite to (p1 - p0) x (p2 - p0).
        const normal_kernel::FaceTerm n =
            normal_kernel::faceTerm(object.positions[a], object.positions[b], object.positions[c]);
        normal_kernel::addFace(sums[a], n);
        if (b != a) normal_kernel::addFace(sums[b], n);
        if (c != a && c != b) normal_kernel::addFace(sums[c], n);
    }
    // A vertex no face uses gets 0/0, which no drawing ever reads.
    normal_kernel::unitNormals<normal_kernel::Undefined::AsComputed>(sums, object.normals, vertexCount);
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
