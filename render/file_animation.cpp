// SPDX-License-Identifier: MIT
#include "render/file_animation.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace import3ds;

namespace {

// Decides whether a file's scene needs drawing instance by instance, and then frames, draws,
// titles and steps it. sceneKeepsFileAxes comes first, since it prepares the scene that the rest
// reads; prepareFileAnimation then records where each object's batches lie and sets active unless
// the scene is plain. showFrame evaluates the scene at a new frame, and sceneBounds and
// drawFileInstances work from the instances as they stand at that moment. A scene is plain when it
// is still and holds each object once under a bitwise identity matrix.
bool plainScene(const SceneEvaluation& scene, int32_t objectCount) {
    if (scene.animated() || static_cast<int32_t>(scene.instances().size()) != objectCount) return false;
    const Mat4 id = identityMatrix();
    std::vector<uint8_t> seen(static_cast<size_t>(objectCount), 0);
    for (const SceneInstance& i : scene.instances()) {
        if (seen[static_cast<size_t>(i.object)]++ || std::memcmp(&i.matrix, &id, sizeof id) != 0) return false;
    }
    return true;
}

}  // namespace

bool sceneKeepsFileAxes(FileAnimation& animation, const Model& model) {
    animation.prepared = animation.scene.prepare(model);
    // The scene is questioned only after a successful prepare; a failure answers false, and the
    // stored flag keeps prepareFileAnimation from using the scene.
    return animation.prepared && (!plainScene(animation.scene, model.objectCount) || animation.scene.cameraCount() > 0);
}

void prepareFileAnimation(FileAnimation& animation, const Model& model, const GpuMesh& mesh) {
    animation.active = false;
    animation.playing = false;
    animation.camera = -1;
    animation.firstBatch.assign(static_cast<size_t>(model.objectCount), 0);
    animation.batchCount.assign(static_cast<size_t>(model.objectCount), 0);
    if (!animation.prepared) return;
    animation.frame = animation.scene.currentFrame();
    if (plainScene(animation.scene, model.objectCount)) return;
    // Walking down leaves the lowest index in firstBatch: batches 4, 5 and 6 of one object write
    // 6, 5, then 4, with a count of 3. First plus count describes them only because an object's
    // batches lie together.
    for (uint32_t b = mesh.batchCount(); b-- > 0;) {
        const auto object = static_cast<size_t>(mesh.batch(b).objectIndex);
        if (object >= animation.firstBatch.size()) continue;
        animation.firstBatch[object] = b;
        ++animation.batchCount[object];
    }
    animation.active = true;
}

ModelBounds sceneBounds(const FileAnimation& animation, const Model& model) {
    // The box of every instance's used vertices, then the sphere's radius from its centre.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    std::vector<Vec3> drawn;
    // The first pass finds the box, the second measures from its centre, which is worked out
    // afresh at the top of each pass and means nothing in the first.
    for (int pass = 0; pass < 2; ++pass) {
        double radius2 = 0;
        const double c[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
        for (const SceneInstance& i : animation.scene.instances()) {
            const MeshObject& o = model.objects[static_cast<size_t>(i.object)];
            drawn.resize(static_cast<size_t>(o.vertexCount));
            animation.scene.drawnVertices(i, drawn.data());
            for (int32_t f = 0; f < o.faceCount; ++f)
                for (int32_t v : o.faces[f].vertex) {
                    const Vec3& p = drawn[static_cast<size_t>(v)];
                    const double q[3] = {p.x, p.y, p.z};
                    // One infinite coordinate would otherwise stretch the box without end and
                    // spoil centre and radius.
                    if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2])) continue;
                    if (pass == 0) {
                        for (int a = 0; a < 3; ++a) {
                            // The first point replaces the starting zeros, so the origin does not
                            // enter the box of a model that lies away from it.
                            lo[a] = any ? std::fmin(lo[a], q[a]) : q[a];
                            hi[a] = any ? std::fmax(hi[a], q[a]) : q[a];
                        }
                        any = true;
                    } else {
                        const double d2 = (q[0] - c[0]) * (q[0] - c[0]) + (q[1] - c[1]) * (q[1] - c[1]) +
                                          (q[2] - c[2]) * (q[2] - c[2]);
                        radius2 = std::fmax(radius2, d2);
                    }
                }
        }
        if (pass == 1) {
            ModelBounds b;
            b.empty = !any;
            for (int a = 0; a < 3; ++a) b.center[a] = c[a];
            b.radius = std::sqrt(radius2);
            return b;
        }
        if (!any) break;
    }
    return ModelBounds();
}

void drawFileInstances(const FileAnimation& animation, const Model& model, const GpuMesh& mesh, bool textures) {
    glMatrixMode(GL_MODELVIEW);
    for (const SceneInstance& i : animation.scene.instances()) {
        const auto object = static_cast<size_t>(i.object);
        // The counts are filled only when prepareFileAnimation made the animation active, so
        // before that nothing is drawn here.
        if (animation.batchCount[object] == 0) continue;
        glPushMatrix();
        glMultMatrixf(i.matrix.m);
        // Lighting uses the normal matrix of the mirror too; the winding tells GL which side
        // of each face it sees, as two-sided lighting needs.
        if (i.mirrored) glFrontFace(GL_CW);
        mesh.drawBatches(model, textures, animation.firstBatch[object], animation.batchCount[object]);
        if (i.mirrored) glFrontFace(GL_CCW);
        glPopMatrix();
    }
}

void sceneTitle(const FileAnimation& animation, char* out, size_t size) {
    out[0] = '\0';
    size_t used = 0;
    if (animation.scene.animated()) {
        const int n = std::snprintf(out, size, " frame %d/%d", static_cast<int>(std::floor(animation.frame)),
                                    animation.scene.lastFrame());
        // snprintf returns the length it wanted to write, which can exceed size; the used < size
        // test below then keeps out + used and size - used in range.
        used = n > 0 ? static_cast<size_t>(n) : 0;
    }
    const Model* model = animation.scene.model();
    if (animation.camera >= 0 && used < size && model && model->keyframer)
        std::snprintf(out + used, size - used, " camera %s", model->keyframer->cameras[animation.camera].name);
}

void showFrame(FileAnimation& animation, double frame) {
    const double first = animation.scene.firstFrame(), last = animation.scene.lastFrame();
    if (last > first) {
        const double span = last - first;
        // The inner fmod keeps the sign of its argument, so adding span and reducing again brings
        // negative steps into range. For a segment 0 to 100, frame -30 gives -30, 70, 70, and 130
        // gives 30. The last frame itself wraps to the first. The test above also keeps span from
        // being zero.
        frame = first + std::fmod(std::fmod(frame - first, span) + span, span);
    } else {
        frame = first;
    }
    animation.frame = frame;
    animation.scene.evaluate(static_cast<float>(frame));
}
