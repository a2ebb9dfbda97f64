// SPDX-License-Identifier: MIT
// The file mode's scene: the instances and animation of a file's keyframer, drawn from the
// one uploaded mesh with a matrix per instance. A file whose scene is every object once,
// where it is stored, and still, is drawn exactly as without it (one pass over the mesh).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "import3ds/model.h"
#include "render/mesh_drawing.h"
#include "mesh3ds/model_bounds.h"
#include "scene3ds/scene_evaluation.h"

struct FileAnimation {
    SceneEvaluation scene;
    bool prepared = false;  // the scene holds the model's keyframer (sceneKeepsFileAxes)
    bool active = false;    // draw instances; false: the plain mesh
    bool playing = false;
    double frame = 0;                  // the frame shown
    int lastMs = 0;                    // when the frame last advanced (GLUT time) while playing
    int camera = -1;                   // the file's camera looked through; -1 the free camera
    std::vector<uint32_t> firstBatch;  // per object, into the mesh's batches
    std::vector<uint32_t> batchCount;
};

// Makes the scene that sceneKeepsFileAxes prepared ready for `mesh`, at the file's current
// frame. Leaves `animation` inactive when the plain drawing shows the same.
void prepareFileAnimation(FileAnimation& animation, const import3ds::Model& model, const GpuMesh& mesh);

// Prepares animation.scene for `model` (imported with its keyframer) and says whether the
// file mode keeps the file's axes for it: when the scene draws something else than every
// object once where it is stored (instances, moved or animated nodes), or holds cameras to
// look through, since node matrices and eyes are in those axes.
bool sceneKeepsFileAxes(FileAnimation& animation, const import3ds::Model& model);

// The bounds of the vertices faces use over every instance at the current frame.
ModelBounds sceneBounds(const FileAnimation& animation, const import3ds::Model& model);

// Draws every instance (modelview as the caller set it), faces of mirrored instances wound
// the other way.
void drawFileInstances(const FileAnimation& animation, const import3ds::Model& model, const GpuMesh& mesh,
                       bool textures);

// Moves to `frame` within the file's segment (wrapping past its ends) and evaluates there.
void showFrame(FileAnimation& animation, double frame);

// " frame N/LAST" for an animated scene, " camera NAME" when looking through one, into out.
void sceneTitle(const FileAnimation& animation, char* out, size_t size);

// Frames per second of playback: the file's own rate is not stored; 30 is what modellers use.
constexpr double ANIMATION_FPS = 30.0;
