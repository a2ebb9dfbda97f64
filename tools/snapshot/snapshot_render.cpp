// SPDX-License-Identifier: MIT
#include "snapshot_gl/snapshot_render.h"

#include <cstdio>

#include <GL/gl.h>
#include <GL/glu.h>

#include "mesh3ds/draw_mesh.h"
#include "import3ds/face_groups.h"
#include "render/immediate_drawing.h"
#include "render/mesh_drawing.h"
#include "render/sample_frame.h"
#include "snapshot_textures/model_framing.h"
#include "import3ds/load.h"
#include "import3ds/model_importer.h"
#include "snapshot_gl/picture_look.h"
#include "snapshot_textures/snapshot_budget.h"
#include "texture3ds/texture_files.h"

using namespace import3ds;

namespace {

void drawUntextured(Model& model, int32_t materialIndex) {
    for (MeshObject& object : model.objects) {
        if (object.materialIndex == materialIndex) {
            object.hasTexture = false;
        }
    }
}

// A texture that cannot be made: a warning, and its material's objects drawn untextured.
TextureFailure drawnUntextured(Model& model, const std::string& directory) {
    return [&model, directory](int32_t material, const char* file, const std::string& reason) {
        std::fprintf(stderr, "3ds-snapshot: warning: texture %s of material %s in %s: %s; drawn untextured\n", file,
                     model.materials[size_t(material)].name, directory.c_str(), reason.c_str());
        drawUntextured(model, material);
    };
}

}  // namespace

void uploadSnapshotTextures(Model& model, const std::string& directory) {
    uploadPlainTextures(model, directory, SNAPSHOT_TEXTURE_PIXELS, 0, drawnUntextured(model, directory));
}

bool loadSnapshotModel(Model& model, const std::string& path, std::string& error, bool faceGroups,
                       MaterialPicture* materials, bool keyframer) {
    LoadOptions options;
    options.keepFaceGroups = faceGroups;
    options.keepMaterialDetails = materials != nullptr;
    options.keepKeyframer = keyframer;
    const uint64_t limit = memoryLimitFor(path.c_str(), snapshotMemoryOption());
    options.memoryLimit = limit;
    LoadResult result = load(path.c_str(), options);
    const bool complete = result.ok();
    if (result.status() == ImportStatus::NotA3ds) {
        error = "not a 3DS file";
        return false;
    }
    if (result.status() == ImportStatus::CannotOpen) {
        error = std::string("cannot be opened: ") + result.openProblem();
        return false;
    }
    if (result.status() == ImportStatus::NotRegularFile) {
        error = std::string("is ") + result.openProblem() + ", not a regular file";
        return false;
    }
    freeModelArrays(model);
    model = result.release();
    if (!complete && model.objectCount == 0 && model.materialCount == 0) {
        error = "holds nothing before its early end";
        return false;
    }
    if (result.status() == ImportStatus::MemoryLimit) {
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
                           drawnUntextured(model, directory));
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

void drawSceneFrame(const Model& first, const Model& second, uint64_t frame) {
    resizeView(SCENE_WIDTH, SCENE_HEIGHT);
    float spinAngle = 0.0f;
    // Frame N sees the state that frame N - 1 leaves (modelview, current texture coordinate
    // and colour, texture binding), so that frame is drawn first and then drawn over.
    if (frame > 0) {
        prepareFrame(frame - 1, spinAngle);
        drawFrameContents(first, second, spinAngle);
    } else {
        prepareFrame(0, spinAngle);
    }
    drawFrameContents(first, second, spinAngle);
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
    return drawFramedModelPicture(model, frameModel(model, double(width) / double(height)), width, height, yaw,
                                  background, materials);
}

bool drawFramedModelPicture(const Model& model, const ModelFraming& f, int width, int height, double yaw,
                            const Background& background, MaterialPicture* materials) {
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
