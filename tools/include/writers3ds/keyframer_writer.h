// SPDX-License-Identifier: MIT
// Scenes with a keyframer block, made for the tests and benchmarks: tracks of one key and
// a large animated scene. The block itself is written by writeScene (writeKeyframerBlock).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers3ds/chunk_writer.h"

// A scene with an empty keyframer block (segment 0 to 100, current frame 0) and no master
// scale, the frame of the keyframer fixtures: add objects, cameras, lights and nodes.
Scene animatedScene();

// Tracks of one key each: the node's pose at frame 0 (angle in radians).
KfTrack constantTrack(std::vector<float> value);

// An object node placing mesh `name` at rest: one key each at the origin, unturned, unscaled.
KfNode objectNode(int32_t id, const std::string& name, uint16_t parent = 0xFFFF);

// Stores the mesh as a modeller does: its vertices placed by its mesh matrix, the matrix
// recorded, so that a node reproducing the matrix draws them where they are.
void placeByMatrix(SceneObject& mesh, const MeshAxes& matrix);

// A triangle mesh of one face, its corners at the origin and at 1 on the x and y axes (file
// terms), without smoothing groups or a mesh matrix.
SceneObject unitTriangle(const std::string& name);

// A large animated scene for benchmarks: `nodes` object nodes in chains of ten (each node
// the parent of the next), every node an instance of one of four small box meshes, with
// position, rotation and scale tracks of five keys each over frames 0 to 100, the spline
// parameters set on some keys.
Scene largeAnimatedScene(int nodes);
