// SPDX-License-Identifier: MIT
#include "snapshot_render.h"

#include <cstdio>

#include <GL/gl.h>
#include <GL/glu.h>

#include "draw_mesh.h"
#include "frame.h"
#include "import3ds/face_groups.h"
#include "mesh_drawing.h"
#include "model_loading.h"
#include "model_framing.h"
#include "import3ds/model_importer.h"
#include "picture_look.h"
#include "snapshot_budget.h"
#include "texture_files.h"

namespace {

void drawUntextured(Model& model, int32_t materialIndex) {
    for (MeshObject& object : model.objects) {
        if (object.materialIndex == materialIndex) {
            object.hasTexture = false;
        }
    }
}

}  // namespace

void uploadSnapshotTextures(Model& model, const std::string& directory) {
    for (uint32_t& id : model.textureIds) {
        id = 0;
    }
    uint64_t pixelsLeft = SNAPSHOT_TEXTURE_PIXELS;
    for (int32_t i = 0; i < model.materialCount && i < TEXTURE_SLOTS; ++i) {
        const Material& material = model.materials[static_cast<size_t>(i)];
        if (material.bitmapFile[0] == '\0') {
            continue;
        }
        const TextureLookup lookup = findTextureFrom(directory, material.bitmapFile);
        TextureImage image;
        std::string error = "not found beside the model or in its texture folders";
        // A budget of 0 would mean none to the decoder: a spent budget refuses here.
        if (!lookup.path.empty() && pixelsLeft == 0) {
            error = "the model's texture budget is spent";
        } else if (!lookup.path.empty() && loadTextureFile(lookup.path, image, error, pixelsLeft)) {
            pixelsLeft -= uint64_t(image.width) * uint64_t(image.height);
            // The same texture object the viewer makes from a loaded bitmap.
            uploadTextureImage(model.textureIds, i, image.width, image.height, image.rgb.data());
            continue;
        }
        std::fprintf(stderr, "3ds-snapshot: warning: texture %s of material %s in %s: %s; drawn untextured\n",
                     material.bitmapFile, material.name, directory.c_str(), error.c_str());
        drawUntextured(model, i);
    }
}

bool loadSnapshotModel(Model& model, const std::string& path, std::string& error, bool faceGroups,
                       MaterialPicture* materials) {
    ModelImporter importer;
    importer.setLog(nullptr);
    importer.setKeepFaceGroups(faceGroups);
    importer.setKeepMaterialDetails(materials != nullptr);
    const uint64_t limit = memoryLimitFor(path.c_str(), snapshotMemoryOption());
    importer.setMemoryLimit(limit);
    const bool complete = importer.importFile(model, path.c_str());
    if (importer.status() == ImportStatus::NotA3ds) {
        error = "not a 3DS file";
        return false;
    }
    if (importer.status() == ImportStatus::CannotOpen) {
        error = "cannot be opened";
        return false;
    }
    if (!complete && model.objectCount == 0 && model.materialCount == 0) {
        error = "holds nothing before its early end";
        return false;
    }
    if (importer.status() == ImportStatus::MemoryLimit) {
        std::fprintf(stderr, "3ds-snapshot: warning: %s passes the memory limit of %llu bytes; drawing what was read\n",
                     path.c_str(), static_cast<unsigned long long>(limit));
    } else if (!complete) {
        std::fprintf(stderr, "3ds-snapshot: warning: %s ends inside a chunk; drawing what was read\n",
                     path.c_str());
    }
    const int64_t step = thinForPicture(model, SNAPSHOT_FACES);
    if (step > 1) {
        // The groups number the faces that thinning renumbered: drawn without them.
        for (MeshObject& object : model.objects) freeFaceGroups(object);
        std::fprintf(stderr, "3ds-snapshot: warning: %s has more than %lld faces; drawing one in %lld\n",
                     path.c_str(), static_cast<long long>(SNAPSHOT_FACES), static_cast<long long>(step));
    }
    if (materials == nullptr) {
        uploadSnapshotTextures(model, directoryOf(path));
        return true;
    }
    turnModelUp(model, materials->up);
    prepareMaterialDrawing(model, DrawMesh(), materials->drawing);
    const std::string directory = directoryOf(path);
    uploadMaterialTextures(model, materials->drawing, directory, SNAPSHOT_TEXTURE_PIXELS, 0,
                           [&](int32_t material, const char* file, const std::string& reason) {
                               std::fprintf(stderr,
                                            "3ds-snapshot: warning: texture %s of material %s in %s: %s; drawn "
                                            "untextured\n",
                                            file, model.materials[size_t(material)].name, directory.c_str(),
                                            reason.c_str());
                               drawUntextured(model, material);
                           });
    return true;
}

void releaseSnapshotTextures(Model& model) {
    for (uint32_t& id : model.textureIds) {
        if (id != 0) {
            glDeleteTextures(1, &id);
            id = 0;
        }
    }
}

void drawSceneFrame(uint64_t frame) {
    resizeView(SCENE_WIDTH, SCENE_HEIGHT);
    // Frame N sees the state that frame N - 1 leaves (modelview, current texture coordinate
    // and colour, texture binding), so that frame is drawn first and then drawn over.
    if (frame > 0) {
        prepareFrame(frame - 1);
        drawFrameContents();
    } else {
        prepareFrame(0);
    }
    drawFrameContents();
}

void placeModelCamera(const ModelFraming& f, int width, int height, double yaw) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(f.fieldOfView, double(width) / double(height), f.nearPlane, f.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The lights are set under the identity, so they stand beside the eye whatever the
    // model's size.
    applyNeutralLighting();
    gluLookAt(f.eye[0], f.eye[1], f.eye[2], f.center[0], f.center[1], f.center[2], 0.0, 1.0, 0.0);
    glTranslated(f.center[0], f.center[1], f.center[2]);
    glRotated(yaw, 0.0, 1.0, 0.0);
    glTranslated(-f.center[0], -f.center[1], -f.center[2]);
}

bool drawModelPicture(const Model& model, int width, int height, double yaw, const Background& background,
                      MaterialPicture* materials) {
    const ModelFraming f = frameModel(model, double(width) / double(height));
    if (!f.hasGeometry) {
        return false;
    }
    // The attributes a fresh context starts with, so that a picture drawn after another in
    // one context (batches) equals one drawn alone: a textured object without texture
    // coordinates takes the current one.
    glTexCoord4f(0.0f, 0.0f, 0.0f, 1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    clearToBackground(background);
    placeModelCamera(f, width, height, yaw);
    // From buffers, one draw per material group; without the memory for the flattened
    // copy, corner by corner as the viewer draws its samples.
    DrawMesh mesh;
    DrawMeshOptions options;
    if (materials != nullptr) {
        options.creaseDegrees = materials->creaseDegrees;
    }
    if (!buildDrawMesh(model, mesh, options)) {
        renderModel(model);
        return true;
    }
    GpuMesh gpu;
    if (materials == nullptr) {
        gpu.upload(std::move(mesh));
        gpu.draw(model, true);
        return true;
    }
    materials->drawing.centres = batchCentres(mesh);
    gpu.upload(std::move(mesh));
    drawWithMaterials(gpu, model, materials->drawing, MaterialDrawSettings());
    return true;
}
