// SPDX-License-Identifier: MIT
// The one place that makes an imported model safe to draw. Drawing indexes positions,
// normals and texture coordinates by face corners and texture slots by material index
// without checks; these rules make every such index valid.
#include <cstring>
#include <new>

#include "face_groups_safety.h"
#include "material_details_safety.h"
#include "import3ds/material_details.h"
#include "import3ds/face_groups.h"
#include "import3ds/keyframer.h"
#include "keyframer_safety.h"
#include "import3ds/model_importer.h"

namespace {

// Valid corners are 0..vertexCount-1, so with 4 vertices a corner of 4 fails, and with no vertices
// every face does.
bool faceInRange(const Triangle& face, int32_t vertexCount) {
    for (int32_t index : face.vertex)
        if (index < 0 || index >= vertexCount) return false;
    return true;
}

// Fails for -1 (no material found), for an index past the texture slots and for one past the
// model's materials.
bool hasTextureSlot(const MeshObject& object, const Model& model) {
    return object.materialIndex >= 0 && object.materialIndex < TEXTURE_SLOTS &&
           object.materialIndex < model.materialCount;
}

bool terminated(const char (&field)[NAME_SIZE]) { return std::memchr(field, 0, NAME_SIZE) != nullptr; }

}  // namespace

// Repairs the model in place and adds what it changed to the report. importFile calls it before
// buildVertexNormals, so the normals are built from faces whose corners all exist.
void makeModelSafeToDraw(Model& model, SafetyReport& report) {
    makeMaterialDetailsSafe(model);
    for (MeshObject& object : model.objects) {
        // Done while the faces still have their original numbers; the compaction below shifts
        // later faces down.
        makeFaceGroupsSafe(object, model.materialCount);
        if (object.faces) {
            int32_t kept = 0;
            // Compacts in place, keeping the order: kept never passes f, so no unread face is
            // overwritten. If face 1 of 0..2 is bad, face 2 moves to position 1, kept ends at 2
            // and droppedFaces grows by 1.
            for (int32_t f = 0; f < object.faceCount; ++f)
                if (faceInRange(object.faces[f], object.vertexCount)) object.faces[kept++] = object.faces[f];
            report.droppedFaces += object.faceCount - kept;
            object.faceCount = kept;
        }
        if (object.hasTexture && !hasTextureSlot(object, model)) {
            object.hasTexture = false;
            ++report.clearedTextureFlags;
        }
        if (object.texCoords && object.texCoordCount < object.vertexCount) {
            // Keep the coordinates the file gives; the vertices it leaves out get (0, 0).
            Vec2* padded = new (std::nothrow) Vec2[static_cast<size_t>(object.vertexCount)]();
            // With 3 pairs for 5 vertices, 24 bytes are copied and the last 16 stay zero. If the
            // allocation failed, the list is dropped and its count becomes 0.
            if (padded) std::memcpy(padded, object.texCoords, sizeof(Vec2) * static_cast<size_t>(object.texCoordCount));
            delete[] object.texCoords;
            object.texCoords = padded;
            object.texCoordCount = padded ? object.vertexCount : 0;
            ++report.paddedTexCoordLists;
        }
    }
    makeKeyframerSafe(model);
}

// Changes nothing and stops at the first broken rule. It also requires normals, which
// makeModelSafeToDraw does not build, so it can hold only once they exist.
bool isModelSafeToDraw(const Model& model) {
    if (model.objectCount != static_cast<int32_t>(model.objects.size()) ||
        model.materialCount != static_cast<int32_t>(model.materials.size()))
        return false;
    for (const Material& material : model.materials)
        if (!terminated(material.name) || !terminated(material.bitmapFile)) return false;
    for (const MeshObject& object : model.objects) {
        // Tested first, since a negative count would slip through the checks below that apply only
        // above 0.
        if (object.vertexCount < 0 || object.faceCount < 0 || object.texCoordCount < 0) return false;
        if (!terminated(object.name)) return false;
        if (object.vertexCount > 0 && (!object.positions || !object.normals)) return false;
        // Must come before the loop, which reads object.faces without a null test.
        if (object.faceCount > 0 && !object.faces) return false;
        for (int32_t f = 0; f < object.faceCount; ++f)
            if (!faceInRange(object.faces[f], object.vertexCount)) return false;
        if (object.hasTexture && !hasTextureSlot(object, model)) return false;
        // A list longer than the vertices passes; only a shorter one could be read past its end.
        if (object.texCoords && object.texCoordCount < object.vertexCount) return false;
        if (!faceGroupsSafe(object, model.materialCount)) return false;
    }
    return materialDetailsSafe(model) && keyframerSafe(model);
}
