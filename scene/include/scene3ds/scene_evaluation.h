// SPDX-License-Identifier: MIT
// The scene a file's keyframer describes, at any frame, without GL.
//
//   node matrix  = parent's matrix * T(position) * R(rotation) * S(scale), tracks at the frame
//   drawn vertex = node matrix * T(-pivot) * inverse(mesh matrix) * stored vertex
//
// A node with no position, rotation and scale track keeps its mesh's matrix (it draws its
// stored vertices). Every node that names a mesh is one instance of it; a mesh no node names
// is drawn once as stored, and a model without a keyframer draws every object once as
// stored. Where an instance's transform at the file's current frame does not give back the
// stored vertices and the mesh matrix is not something position, rotation and scale can
// express (a sheared matrix, or a mesh with one node), the stored vertices are kept at the
// current frame and the motion applied relative to them: such instances are `keptAsStored`.
// Where the transform from stored to drawn vertices mirrors, faces are re-wound (`mirrored`).
//
// Matrices of nodes are in the file's coordinates (z up); instance matrices and drawn
// vertices in the model's (y up, as Model holds positions). Typical use:
//
//   SceneEvaluation scene;
//   scene.prepare(model);           // once per model; the model must outlive it
//   scene.evaluate(frame);          // any frame, as often as needed
//   for (const SceneInstance& i : scene.instances()) draw(model.objects[i.object], i.matrix);
#pragma once

#include <cstdint>
#include <vector>

#include "import3ds/keyframer.h"
#include "scene3ds/scene_math.h"
#include "scene3ds/track_splines.h"

struct SceneInstance {
    int32_t object;       // into import3ds::Model::objects
    int32_t node;         // into import3ds::Keyframer::nodes; -1 for an object no node names
    Mat4 matrix;          // model coordinates: stored vertex -> drawn vertex at the frame
    bool mirrored;        // the matrix mirrors: draw the faces with the opposite winding
    bool keptAsStored;    // see above
};

// A camera of the file at a frame, in model coordinates.
struct CameraView {
    import3ds::Vec3 eye;
    import3ds::Vec3 target;
    float roll;           // degrees
    float fieldOfView;    // degrees, horizontal: 2 atan(18 mm / lens) when no track gives it
};

// The largest coordinate of the object's stored vertices, at least 1.
float meshSize(const import3ds::MeshObject& object);
// True when the matrix from stored to drawn vertices (either coordinates) gives the stored
// vertices back, up to the files' own rounding: the agreement asked at the current frame.
bool givesStoredPose(const Mat4& storedToDrawn, float meshSize);

// Which way a rotation key's angle turns about its axis: the file's convention, measured on
// real files (docs/decisions.md); the other way is kept for that measurement.
enum class AngleSense { Stored, Negated };

class SceneEvaluation {
public:
    // Reads the model's keyframer (when there is one) and readies the evaluation. False, with
    // one instance per object as stored, when the model has no keyframer block.
    bool prepare(const import3ds::Model& model, AngleSense sense = AngleSense::Negated);

    // Evaluates every node and instance at `frame` (fractional frames interpolate).
    void evaluate(float frame);

    // The model prepared, null before prepare.
    const import3ds::Model* model() const { return model_; }

    // The file's first and last frame and its current frame (0 for all without a keyframer).
    int32_t firstFrame() const { return first_; }
    int32_t lastFrame() const { return last_; }
    int32_t currentFrame() const { return current_; }
    // True when some track has keys at more than one frame.
    bool animated() const { return animated_; }

    // The world matrix of node `node` at the last evaluated frame (file coordinates).
    const Mat4& nodeMatrix(int32_t node) const { return world_[static_cast<size_t>(node)]; }
    int32_t nodeCount() const { return static_cast<int32_t>(world_.size()); }
    // Every instance at the last evaluated frame, in the order of the nodes, then the objects
    // no node names.
    const std::vector<SceneInstance>& instances() const { return instances_; }

    // The drawn vertices of one instance: object.vertexCount positions into out.
    void drawnVertices(const SceneInstance& instance, import3ds::Vec3* out) const;

    // The file's cameras (Keyframer::cameras), animated by their camera and target nodes.
    int32_t cameraCount() const { return model_ && model_->keyframer ? model_->keyframer->cameraCount : 0; }
    CameraView camera(int32_t index) const;

    // For `summary`: the number of instances kept as stored.
    int32_t keptAsStoredCount() const;

private:
    struct Placement {
        int32_t node;
        int32_t object;
        Mat4 inverseMesh;     // inverse mesh matrix (file coordinates)
        Mat4 correction;      // applied after the node transform (identity unless kept as stored)
        bool keptAsStored;
        bool frozen;          // no usable transform (a singular matrix): the stored vertices at every frame
        Mat4 tail;            // T(-pivot) * inverseMesh * correction, made once
    };
    Mat4 nodeLocal(int32_t node, float frame) const;
    void evaluateNodes(float frame);
    Mat4 placementMatrix(const Placement& p) const;

    const import3ds::Model* model_ = nullptr;
    float sign_ = -1.0f;
    int32_t first_ = 0, last_ = 0, current_ = 0;
    float frame_ = 0;
    bool animated_ = false;
    std::vector<int32_t> order_;          // nodes, every parent before its children
    std::vector<Mat4> world_;
    std::vector<uint8_t> keepsMesh_;      // node without tracks: 1 its world is fixedWorld_, 2 its parent's
    std::vector<Mat4> fixedWorld_;
    std::vector<std::vector<Quat>> rotations_;  // accumulated rotation keys per node
    struct NodeTangents {
        std::vector<KeyTangents> position, rotation, scale;
    };
    std::vector<NodeTangents> tangents_;
    std::vector<Placement> placements_;
    std::vector<SceneInstance> instances_;
    std::vector<int32_t> cameraNode_, targetNode_;  // per camera, -1 for none
};
