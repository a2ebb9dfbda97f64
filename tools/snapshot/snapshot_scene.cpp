// SPDX-License-Identifier: MIT
#include "snapshot_scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "import3ds/face_groups.h"
#include "import3ds/keyframer.h"
#include "mesh3ds/model_bounds.h"
#include "snapshot_textures/model_framing.h"
#include "scene3ds/scene_bake.h"
#include "scene3ds/scene_evaluation.h"
#include "snapshot_textures/snapshot_budget.h"
#include "snapshot_gl/snapshot_render.h"

using namespace import3ds;

namespace {

// Draws one picture of a model as its keyframer arranges it at a chosen frame. drawScenePicture
// evaluates the scene, bakes it into a temporary Model, measures or draws that copy and frees its
// arrays. The first passes only gather a common sphere for the view; the last one bakes the wanted
// frame for the renderer. They share one SceneEvaluation that stands at one frame at a time, so
// evaluate comes before each bake and before a camera is read.
constexpr double DEGREES = 57.29577951308232;

// The camera's view as a framing: its eye and target, its lens as the field of view
// (horizontal in the file, vertical for the picture), planes around the scene's sphere.
bool cameraFraming(const CameraView& view, const Model& scene, double aspect, ModelFraming& f) {
    const ModelBounds bounds = usedVertexBounds(scene);
    // With nothing to look at, f stays as it was and the caller reports the failure.
    if (bounds.empty) return false;
    f.hasGeometry = true;
    f.center[0] = view.target.x;
    f.center[1] = view.target.y;
    f.center[2] = view.target.z;
    f.eye[0] = view.eye.x;
    f.eye[1] = view.eye.y;
    f.eye[2] = view.eye.z;
    f.radius = bounds.radius;
    // A lens not strictly between 0 and 179 degrees becomes 45, since the tangent below grows
    // without bound towards 180.
    double horizontal = view.fieldOfView > 0 && view.fieldOfView < 179 ? view.fieldOfView : 45.0;
    // The tangent of the half angle scales with the picture's side: 90 degrees across at an aspect
    // of 4/3 gives 1 / 1.333 = 0.75, about 73.7 degrees of height.
    f.fieldOfView = 2.0 * std::atan(std::tan(horizontal / 2.0 / DEGREES) / aspect) * DEGREES;
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (f.eye[i] - bounds.center[i]) * (f.eye[i] - bounds.center[i]);
    d = std::sqrt(d);
    const double r = bounds.radius > 0 ? bounds.radius : 1.0;
    f.farPlane = d + r;
    // From 10 away, a sphere of radius 4 puts the planes at 6 and 14. From 3 away the eye is
    // inside and d - r is -1, so the near plane becomes 7 * 1e-4 = 0.0007; a perspective needs it
    // above zero.
    f.nearPlane = d - r > f.farPlane * 1e-4 ? d - r : f.farPlane * 1e-4;
    return true;
}

// The first exact match wins; -1 stands for no match and for a model without a keyframer.
int findCamera(const Model& model, const std::string& name) {
    const Keyframer* kf = model.keyframer;
    for (int32_t i = 0; kf && i < kf->cameraCount; ++i)
        if (name == kf->cameras[i].name) return i;
    return -1;
}

void listCameras(const Model& model, const std::string& path, const std::string& name) {
    std::string names;
    const Keyframer* kf = model.keyframer;
    for (int32_t i = 0; kf && i < kf->cameraCount; ++i) names += std::string(names.empty() ? "" : ", ") + kf->cameras[i].name;
    std::fprintf(stderr, "3ds-snapshot: %s has no camera named %s (%s)\n", path.c_str(), name.c_str(),
                 names.empty() ? "it has no cameras" : ("its cameras: " + names).c_str());
}

// The smallest sphere around two spheres.
ModelBounds enclose(const ModelBounds& a, const ModelBounds& b) {
    if (a.empty) return b;
    if (b.empty) return a;
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (b.center[i] - a.center[i]) * (b.center[i] - a.center[i]);
    d = std::sqrt(d);
    // When one sphere already holds the other, it comes back unchanged.
    if (d + b.radius <= a.radius) return a;
    if (d + a.radius <= b.radius) return b;
    ModelBounds out;
    out.empty = false;
    // The new sphere reaches both far ends: radii 2 and 1 with centres 10 apart give 13 / 2 = 6.5,
    // and t = (6.5 - 2) / 10 = 0.45 puts its centre 4.5 from a's.
    out.radius = (d + a.radius + b.radius) / 2;
    const double t = d > 0 ? (out.radius - a.radius) / d : 0;
    for (int i = 0; i < 3; ++i) out.center[i] = a.center[i] + (b.center[i] - a.center[i]) * t;
    return out;
}

// The scene baked at the evaluation's frame, thinned to the picture's face budget.
bool bakeForPicture(const Model& model, const SceneEvaluation& scene, Model& out, const std::string& path,
                    bool warn) {
    if (!bakeScene(model, scene, out)) {
        std::fprintf(stderr, "3ds-snapshot: %s: out of memory placing the scene's instances\n", path.c_str());
        return false;
    }
    const int64_t step = thinForPicture(out, SNAPSHOT_FACES);
    if (step > 1) {
        for (MeshObject& object : out.objects) freeFaceGroups(object);
        // The measuring passes leave warn false, so the message appears once and not for each
        // sampled frame.
        if (warn)
            std::fprintf(stderr, "3ds-snapshot: warning: the scene of %s has more than %lld faces; drawing one in %lld\n",
                     path.c_str(), static_cast<long long>(SNAPSHOT_FACES), static_cast<long long>(step));
    }
    return true;
}

}  // namespace

bool drawScenePicture(const Model& model, const std::string& path, const PictureSettings& settings,
                      MaterialPicture* materials) {
    const double aspect = double(settings.width) / double(settings.height);
    SceneEvaluation scene;
    if (!scene.prepare(model))
        std::fprintf(stderr, "3ds-snapshot: warning: %s has no keyframer; drawing its objects as stored\n",
                     path.c_str());
    int camera = -1;
    if (!settings.camera.empty()) {
        camera = findCamera(model, settings.camera);
        if (camera < 0) {
            listCameras(model, path, settings.camera);
            return false;
        }
    }
    // One view for every frame: the scene at its current frame and at nine frames across its
    // segment, so that what moves stays in the picture.
    ModelBounds bounds;
    // A scene that is not animated gets only the k = -1 pass at its current frame, and the
    // division by samples - 1 is not reached.
    const int samples = scene.animated() ? 9 : 0;
    for (int k = -1; k < samples; ++k) {
        const double first = scene.firstFrame(), last = scene.lastFrame();
        // On a segment from 0 to 100, k = 0 to 8 gives frames 0, 12.5, 25 and so on up to 100.
        scene.evaluate(static_cast<float>(k < 0 ? scene.currentFrame() : first + (last - first) * k / (samples - 1)));
        Model still;
        if (!bakeForPicture(model, scene, still, path, false)) return false;
        bounds = enclose(bounds, usedVertexBounds(still));
        freeModelArrays(still);
    }
    ModelFraming framing = frameBounds(bounds, aspect);

    // The loop left the scene at its last sample, so the wanted frame is evaluated anew before the
    // bake and the camera read it.
    scene.evaluate(static_cast<float>(settings.atGiven ? settings.at : scene.currentFrame()));
    Model baked;
    if (!bakeForPicture(model, scene, baked, path, true)) return false;
    bool ok = true;
    // A named camera replaces the shared view, and its planes come from this frame's bounds alone.
    if (camera >= 0) ok = cameraFraming(scene.camera(camera), baked, aspect, framing);
    if (ok) ok = drawFramedModelPicture(baked, framing, settings.width, settings.height, camera >= 0 ? 0.0 : settings.yaw,
                                        settings.background, materials);
    if (!ok) std::fprintf(stderr, "3ds-snapshot: %s holds no vertex that a face uses, nothing to draw\n", path.c_str());
    freeModelArrays(baked);
    return ok;
}
