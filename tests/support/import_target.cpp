// SPDX-License-Identifier: MIT
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mesh3ds/draw_mesh.h"
#include "fuzz_checks/fuzz_checks.h"
#include "import3ds/face_groups.h"
#include "import3ds/material_details.h"
#include "import3ds/keyframer.h"
#include "scene3ds/scene_evaluation.h"
#include "import3ds/model.h"
#include "import3ds/load.h"
#include "import3ds/model_importer.h"

using namespace import3ds;

namespace {

// Folding every byte of an array into a value that is used keeps the reads from being
// optimised away, so the address sanitizer checks each of them.
uint32_t fold(uint32_t acc, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) acc = acc * 31u + p[i];
    return acc;
}

// Reads every entry of every array at its count. isModelSafeToDraw says that the arrays
// drawing needs are there; it cannot say that they are as long as their counts.
const char* readObjectArrays(const MeshObject& o, uint32_t& sink) {
    if (o.texCoordCount > 0 && !o.texCoords) return "texCoordCount without texCoords";
    auto vertices = static_cast<size_t>(o.vertexCount);
    if (o.positions) sink = fold(sink, o.positions, vertices * sizeof(Vec3));
    if (o.normals) sink = fold(sink, o.normals, vertices * sizeof(Vec3));
    if (o.texCoords) sink = fold(sink, o.texCoords, static_cast<size_t>(o.texCoordCount) * sizeof(Vec2));
    if (o.faces) sink = fold(sink, o.faces, static_cast<size_t>(o.faceCount) * sizeof(Triangle));
    return nullptr;
}

// The reads that drawing makes for every corner of every face: position and normal, then
// the texture coordinate of a textured object that has them, or else the material colour.
// isModelSafeToDraw vouches for the corners, the texture slot and the texture coordinate
// list's length; a coloured object's material index is checked here.
const char* walkFacesAsDrawn(const Model& model, const MeshObject& o, uint32_t& sink) {
    const Vec2* texCoords = nullptr;
    const uint8_t* color = nullptr;
    if (o.hasTexture) {
        sink = fold(sink, &model.textureIds[o.materialIndex], sizeof(uint32_t));
        texCoords = o.texCoords;
    } else if (!model.materials.empty() && o.materialIndex >= 0) {
        if (o.materialIndex >= model.materialCount) return "materialIndex past the material list";
        color = model.materials[static_cast<size_t>(o.materialIndex)].color;
    }
    for (int32_t f = 0; f < o.faceCount; ++f) {
        for (int32_t corner : o.faces[f].vertex) {
            sink = fold(sink, &o.positions[corner], sizeof(Vec3));
            sink = fold(sink, &o.normals[corner], sizeof(Vec3));
            if (texCoords) sink = fold(sink, &texCoords[corner], sizeof(Vec2));
            else if (color) sink = fold(sink, color, 3);
        }
    }
    return nullptr;
}


// The status against importFile's answer and against the bytes themselves: the checker
// knows the input, so it can tell a wrong status from a right one.
const char* checkStatus(const ImportCheck& out, const Model& model, const uint8_t* data, size_t size) {
    const bool primaryFirst = size >= 2 && data[0] == 0x4D && data[1] == 0x4D;
    if (out.imported != (out.status == ImportStatus::Complete)) return "importFile's answer differs from status()";
    if (out.status == ImportStatus::CannotOpen || out.status == ImportStatus::NotRegularFile)
        return "bytes in memory were refused";
    if (out.imported && out.endedEarly) return "importFile is true although the file ended inside a chunk";
    if (out.status == ImportStatus::EndedEarly && !out.endedEarly) return "EndedEarly without a short read";
    if ((out.status == ImportStatus::NotA3ds) == primaryFirst) return "NotA3ds disagrees with the first two bytes";
    if (out.status == ImportStatus::NotA3ds && (!model.objects.empty() || !model.materials.empty()))
        return "a file that does not begin with PRIMARY changed the model";
    return nullptr;
}

}  // namespace

const char* checkImportedModel(const Model& model, size_t fileSize, bool endedEarly, uint32_t& sink) {
    if (!isModelSafeToDraw(model)) return "isModelSafeToDraw is false";
    for (const Material& m : model.materials) sink = fold(sink, &m, sizeof m);

    // Each record of an array comes from bytes of its own chunk (12 per vertex, 8 per face
    // record and per texture coordinate), except the (0, 0) pairs that pad a short texture
    // coordinate list to the vertex count. Counts are cut to what the chunk's declared
    // length holds, so the one chunk that the file ended in may add up to 65535 records
    // that the file lacks.
    uint64_t positionBytes = 0, faceRecordBytes = 0, texCoordBytes = 0, padBytes = 0;
    for (const MeshObject& o : model.objects) {
        if (const char* p = readObjectArrays(o, sink)) return p;
        const int32_t fields[] = {o.vertexCount, o.faceCount, o.texCoordCount, o.materialIndex, o.hasTexture ? 1 : 0};
        sink = fold(sink, fields, sizeof fields);
        sink = fold(sink, o.name, sizeof o.name);
        if (const char* p = walkFacesAsDrawn(model, o, sink)) return p;
        positionBytes += 12u * static_cast<uint64_t>(o.vertexCount);
        faceRecordBytes += 8u * static_cast<uint64_t>(o.faceCount);
        texCoordBytes += 8u * static_cast<uint64_t>(o.texCoordCount);
        padBytes += 8u * static_cast<uint64_t>(o.vertexCount);
    }
    const uint64_t slack = endedEarly ? 65535u : 0u;
    if (positionBytes > fileSize + 12u * slack) return "more vertices than the file holds";
    if (faceRecordBytes > fileSize + 8u * slack) return "more faces than the file holds";
    if (texCoordBytes > fileSize + padBytes + 8u * slack) return "more texture coordinates than the file holds";
    return nullptr;
}

namespace {

// Face groups: the same bytes imported again with face groups kept. Nothing the default
// import gives may change; every group face number, every mask and every corner of the
// draw mesh built from them is read.
bool nameEnds(const char (&name)[NAME_SIZE]) { return std::memchr(name, 0, NAME_SIZE) != nullptr; }

const char* checkFaceGroups(const MeshObject& o, uint32_t& sink) {
    const FaceGroups* g = o.faceGroups;
    if (!g) return nullptr;
    if (g->masks && g->maskCount != o.faceCount) return "masks not sized to the faces";
    if (g->masks) sink = fold(sink, g->masks, static_cast<size_t>(g->maskCount) * sizeof(uint32_t));
    for (int32_t i = 0; i < g->groupCount; ++i) {
        const FaceGroup& group = g->groups[i];
        if (!nameEnds(group.name)) return "group name without NUL in its field";
        for (int32_t f = 0; f < group.faceCount; ++f)
            if (group.faces[f] >= o.faceCount) return "group face number past the faces";
        sink = fold(sink, group.faces, static_cast<size_t>(group.faceCount) * sizeof(uint16_t));
    }
    return nullptr;
}

const char* checkDrawMesh(const Model& model, uint32_t& sink) {
    DrawMesh mesh;
    if (!buildDrawMesh(model, mesh)) return nullptr;  // out of memory or past 2^32 entries
    for (uint32_t b = 0; b < mesh.batchCount; ++b) {
        const DrawBatch& batch = mesh.batches[b];
        if (batch.firstIndex > mesh.indexCount || batch.indexCount > mesh.indexCount - batch.firstIndex)
            return "draw batch past the index array";
        if (batch.materialIndex < -1 || batch.materialIndex >= model.materialCount)
            return "draw batch material past the material list";
        for (uint32_t i = 0; i < batch.indexCount; ++i) {
            const uint32_t index = mesh.indices[batch.firstIndex + i];
            if (index >= mesh.vertexCount) return "draw index past the vertices";
            sink = fold(sink, &mesh.vertices[index], sizeof(DrawVertex));
        }
    }
    return nullptr;
}

// The scene evaluation on whatever the keyframer holds: every instance names an object,
// each node once at most, and every instance's drawn vertices are read, at the first, the
// current and the last frame and one past it.
const char* checkScene(const Model& model, uint32_t& sink) {
    SceneEvaluation scene;
    scene.prepare(model);
    const float frames[] = {static_cast<float>(scene.firstFrame()), static_cast<float>(scene.currentFrame()),
                            static_cast<float>(scene.lastFrame()) + 0.5f};
    std::vector<Vec3> drawn;
    for (float frame : frames) {
        scene.evaluate(frame);
        for (const SceneInstance& i : scene.instances()) {
            if (i.object < 0 || i.object >= model.objectCount) return "instance of no object";
            if (i.node >= scene.nodeCount()) return "instance of no node";
            drawn.resize(static_cast<size_t>(model.objects[static_cast<size_t>(i.object)].vertexCount));
            scene.drawnVertices(i, drawn.data());
            sink = fold(sink, drawn.data(), drawn.size() * sizeof(Vec3));
        }
        for (int32_t c = 0; c < scene.cameraCount(); ++c) {
            const CameraView view = scene.camera(c);
            sink = fold(sink, &view, sizeof view);
        }
    }
    return nullptr;
}

// Imports the bytes with `options` into `model`, the outcome into `out`.
void importWith(const uint8_t* data, size_t size, const LoadOptions& options, Model& model, ImportCheck& out) {
    LoadResult result = loadBytes(data, size, options);
    out.imported = result.ok();
    out.status = result.status();
    out.endedEarly = result.endedEarly();
    model = result.release();
}

// An import with more kept than the default must end as the default one did and give the
// same model (the checksum covers what the default import gives); the two texts name the
// problem of each.
const char* checkAsPlain(const Model& model, size_t size, ImportCheck& out, const ImportCheck& plain,
                         const char* outcomeChanged, const char* modelChanged) {
    if (out.imported != plain.imported || out.status != plain.status || out.endedEarly != plain.endedEarly)
        return outcomeChanged;
    if (const char* problem = checkImportedModel(model, size, out.endedEarly, out.checksum)) return problem;
    if (out.checksum != plain.checksum) return modelChanged;
    return nullptr;
}

const char* importWithFaceGroups(const uint8_t* data, size_t size, const ImportCheck& plain) {
    Model model;
    ImportCheck out;
    LoadOptions options;
    options.keepFaceGroups = true;
    options.keepKeyframer = true;
    importWith(data, size, options, model, out);
    const char* problem = checkAsPlain(model, size, out, plain, "face groups or the keyframer changed the outcome",
                                       "face groups or the keyframer changed the model");
    for (const MeshObject& o : model.objects)
        if (!problem) problem = checkFaceGroups(o, out.checksum);
    if (!problem) problem = checkDrawMesh(model, out.checksum);
    if (!problem) problem = checkScene(model, out.checksum);
    freeModelArrays(model);
    for (const MeshObject& o : model.objects)
        if (o.faceGroups) problem = "freeModelArrays left face groups";
    if (model.keyframer) problem = "freeModelArrays left the keyframer";
    return problem;
}

// Material details: the same bytes imported again with details kept. Nothing the default
// import gives may change (the readers consume what the default skips, never more), and
// every record is read at the list's count.
const char* importWithMaterialDetails(const uint8_t* data, size_t size, const ImportCheck& plain) {
    Model model;
    ImportCheck out;
    LoadOptions options;
    options.keepMaterialDetails = true;
    importWith(data, size, options, model, out);
    // The detail records count against no limit here, so the outcome must be the same.
    const char* problem = checkAsPlain(model, size, out, plain, "material details changed the outcome",
                                       "material details changed the model");
    if (!problem && model.materialDetails) {
        if (model.materialDetails->count != model.materialCount) problem = "detail list not one record per material";
        for (int32_t i = 0; !problem && i < model.materialDetails->count; ++i) {
            const MaterialDetails* d = materialDetailsOf(model, i);
            out.checksum = fold(out.checksum, d, sizeof *d);
            for (const MapDetails* map : {&d->textureMap, &d->opacityMap, &d->specularMap})
                if (!nameEnds(map->name)) problem = "map name without NUL in its field";
        }
    }
    freeModelArrays(model);
    if (model.materialDetails) problem = "freeModelArrays left material details";
    return problem;
}

}  // namespace

ImportCheck importAndCheck(const uint8_t* data, size_t size) {
    ImportCheck out;
    Model model;
    // The fuzzer's own buffer, read in place: a read past its end is the sanitizer's.
    importWith(data, size, LoadOptions(), model, out);
    out.objects = model.objectCount;
    out.materials = model.materialCount;
    out.problem = checkStatus(out, model, data, size);
    if (!out.problem) out.problem = checkImportedModel(model, size, out.endedEarly, out.checksum);

    freeModelArrays(model);
    for (const MeshObject& o : model.objects)
        if (o.positions || o.normals || o.texCoords || o.faces) out.problem = "freeModelArrays left an array";
    if (!out.problem && out.status != ImportStatus::NotA3ds && out.status != ImportStatus::CannotOpen)
        out.problem = importWithFaceGroups(data, size, out);
    if (!out.problem && out.status != ImportStatus::NotA3ds && out.status != ImportStatus::CannotOpen)
        out.problem = importWithMaterialDetails(data, size, out);
    return out;
}

int fuzzImportInput(const uint8_t* data, size_t size) {
    ImportCheck out = importAndCheck(data, size);
    if (out.problem) {
        std::fprintf(stderr, "fuzz_import: %s\n", out.problem);
        std::abort();
    }
    return 0;
}
