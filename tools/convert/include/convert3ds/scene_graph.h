// SPDX-License-Identifier: MIT
// The node tree the glTF writer puts under its root: from the keyframer when the file has
// one (names, hierarchy, pivots, instances sharing one mesh, cameras, lights, animation),
// otherwise one node per object as stored. Everything is in the file's coordinates (z up),
// below the root node that stands the scene upright. No GL.
//
// Each keyframer node becomes a node whose translation, rotation and scale are its own at
// the static frame (the file's current frame, or the one asked for); a node that places a
// mesh holds it through a child whose fixed matrix takes the stored vertices to the node's
// space (minus the pivot, the inverse mesh matrix and the evaluation's correction), so that
// at the static frame the world-space vertices are the ones the viewer draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import3ds/model.h"

struct GraphNode {
    std::string name;
    int32_t parent = -1;    // into SceneGraph::nodes; -1 under the root
    bool matrixForm = false;  // `matrix` instead of translation, rotation, scale
    float translation[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};  // x, y, z, w
    float scale[3] = {1, 1, 1};
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
    int32_t object = -1;  // the mesh of this object (ConvertedScene::objects), -1 for none
    int32_t camera = -1;  // into SceneGraph::cameras
    int32_t light = -1;   // into SceneGraph::lights
};

struct GraphCamera {
    std::string name;
    float yfov = 0.8f;  // radians
    float aspectRatio = 1.5f;
    float znear = 0.01f;
};

struct GraphLight {
    std::string name;
    bool spot = false;
    float color[3] = {1, 1, 1};
    float innerCone = 0.0f;  // radians, spot lights only
    float outerCone = 0.785398f;
};

// One node's tracks resampled at every sample time, as glTF's LINEAR samplers read them.
struct GraphChannel {
    int32_t node = -1;  // into SceneGraph::nodes
    std::vector<float> translations;  // 3 per sample
    std::vector<float> rotations;     // 4 per sample (x, y, z, w)
    std::vector<float> scales;        // 3 per sample
};

struct SceneGraph {
    std::vector<GraphNode> nodes;  // parents before their children
    std::vector<GraphCamera> cameras;
    std::vector<GraphLight> lights;
    std::vector<float> times;  // seconds; empty when nothing moves
    std::vector<GraphChannel> channels;
    std::vector<std::string> approximated;
    std::vector<std::string> dropped;
};

struct GraphSettings {
    float fps = 30.0f;  // frames per second of the animation's times
    bool atFrame = false;  // the static pose at `frame` instead of the file's current frame
    float frame = 0.0f;
    int maxSamples = 10000;  // animation samples at most: longer segments are sampled sparser
};

// The node tree of `model` (imported with the keyframer kept when it has one). Objects
// without faces still get their nodes (without a mesh).
void buildSceneGraph(const import3ds::Model& model, const GraphSettings& settings, SceneGraph& graph);
