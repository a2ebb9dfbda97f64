// SPDX-License-Identifier: MIT
// Writes 3DS files with a keyframer block: meshes with mesh matrices, cameras, lights and
// the node tree with its tracks, described in file terms (z up, as stored). Used by the
// tests' fixtures, the benchmarks' inputs, the fuzzers' seeds and the documentation's
// pictures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "writers3ds/chunk_writer.h"

struct KfKey {
    uint32_t frame = 0;
    uint16_t flags = 0;                 // KEY_* bits; a float is written for each bit set
    std::array<float, 5> params = {};   // tension, continuity, bias, ease to, ease from
    std::vector<float> value;           // 3 floats (position, scale), 4 (angle, axis), 1 (fov, roll)
};

struct KfTrack {
    bool present = false;  // write the chunk (an empty track is written with no keys)
    uint16_t flags = 0;
    std::vector<KfKey> keys;
    int32_t declaredKeys = -1;  // the key count written; -1: keys.size()
};

struct KfNode {
    uint16_t chunk = 0xB002;  // object node; 0xB003 camera, 0xB004 target, 0xB005 light ...
    int32_t id = -1;          // node id chunk; -1: none
    std::string name;
    std::string instance;     // instance name chunk when not empty
    uint16_t parent = 0xFFFF;
    bool hasPivot = false;
    std::array<float, 3> pivot = {};
    KfTrack position, rotation, scale, fov, roll;
};

struct KfMesh {
    std::string name;
    std::vector<float> positions;  // x, y, z per vertex, as stored (already placed by the matrix)
    std::vector<uint16_t> faces;   // a, b, c per face
    std::string material;          // FACE_MATERIAL when not empty
    bool hasMatrix = false;
    std::array<float, 12> matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // x, y, z axes, origin
};

struct KfCamera {
    std::string name;
    std::array<float, 3> position = {}, target = {};
    float roll = 0, lens = 50;
};

struct KfLight {
    std::string name;
    std::array<float, 3> position = {};
    std::array<uint8_t, 3> rgb = {255, 255, 255};
    bool spot = false;
    std::array<float, 3> target = {};
    float hotspot = 0, falloff = 0;
    bool off = false;
};

struct KfScene {
    std::vector<SceneMaterial> materials;
    std::vector<KfMesh> meshes;
    std::vector<KfCamera> cameras;
    std::vector<KfLight> lights;
    bool keyframer = true;  // write the keyframer block
    uint32_t segmentStart = 0, segmentEnd = 100, currentFrame = 0;
    std::vector<KfNode> nodes;
};

std::vector<uint8_t> writeKeyframerScene(const KfScene& scene);

// Tracks of one key each: the node's pose at frame 0 (angle in radians).
KfTrack constantTrack(std::vector<float> value);

// A large animated scene for benchmarks: `nodes` object nodes in chains of ten (each node
// the parent of the next), every node an instance of one of four small box meshes, with
// position, rotation and scale tracks of five keys each over frames 0 to 100, the spline
// parameters set on some keys.
KfScene largeAnimatedScene(int nodes);
