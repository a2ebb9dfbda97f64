// SPDX-License-Identifier: MIT
// What the import keeps of the scene when asked to (ModelImporter::setKeepKeyframer): the
// keyframer block (segment, current frame, the node tree and its tracks), each object's mesh
// matrix, and the editor's cameras and lights. Everything here is in the file's own
// coordinates (z up), as stored; the model's positions are y up (model.h), and the scene
// evaluation (scene/) converts between the two.
#pragma once

#include "import3ds/export.h"

#include <cstdint>

#include "import3ds/color_chunks.h"
#include "import3ds/model.h"

// Chunks of the editor's named objects.
constexpr uint16_t MESH_MATRIX = 0x4160;    // 4 x 3 floats: the mesh's x, y, z axes and its origin
constexpr uint16_t LIGHT = 0x4600;          // position x, y, z, then nested chunks
constexpr uint16_t SPOTLIGHT = 0x4610;      // target x, y, z, hotspot, falloff (degrees)
constexpr uint16_t LIGHT_OFF = 0x4620;      // no payload
constexpr uint16_t CAMERA = 0x4700;         // position, target, roll (degrees), lens (mm)

// Chunks of the keyframer block.
constexpr uint16_t KF_AMBIENT_NODE = 0xB001;
constexpr uint16_t KF_OBJECT_NODE = 0xB002;
constexpr uint16_t KF_CAMERA_NODE = 0xB003;
constexpr uint16_t KF_TARGET_NODE = 0xB004;  // a camera's target
constexpr uint16_t KF_LIGHT_NODE = 0xB005;
constexpr uint16_t KF_LIGHT_TARGET_NODE = 0xB006;
constexpr uint16_t KF_SPOTLIGHT_NODE = 0xB007;
constexpr uint16_t KF_SEGMENT = 0xB008;        // u32 first frame, u32 last frame
constexpr uint16_t KF_CURRENT_FRAME = 0xB009;  // u32
constexpr uint16_t KF_NODE_HEADER = 0xB010;    // name, u16 flags1, u16 flags2, u16 parent id (0xFFFF: none)
constexpr uint16_t KF_INSTANCE_NAME = 0xB011;  // name of this placement of the mesh
constexpr uint16_t KF_PIVOT = 0xB013;          // x, y, z in the mesh's own axes
constexpr uint16_t KF_BOUNDING_BOX = 0xB014;   // min x, y, z, max x, y, z
constexpr uint16_t KF_POSITION_TRACK = 0xB020; // keys of x, y, z
constexpr uint16_t KF_ROTATION_TRACK = 0xB021; // keys of angle (radians), axis x, y, z
constexpr uint16_t KF_SCALE_TRACK = 0xB022;    // keys of x, y, z
constexpr uint16_t KF_FOV_TRACK = 0xB023;      // keys of the field of view (degrees)
constexpr uint16_t KF_ROLL_TRACK = 0xB024;     // keys of the roll (degrees)
constexpr uint16_t KF_NODE_ID = 0xB030;        // u16

// A track chunk: u16 flags, 8 bytes unused, u32 key count, then per key a u32 frame, the u16
// spline flags, one float for each flag bit set (in the order of the bits below), then the
// value (3 floats for position and scale, 4 for rotation, 1 for field of view and roll).
constexpr uint16_t KEY_TENSION = 0x01;
constexpr uint16_t KEY_CONTINUITY = 0x02;
constexpr uint16_t KEY_BIAS = 0x04;
constexpr uint16_t KEY_EASE_TO = 0x08;
constexpr uint16_t KEY_EASE_FROM = 0x10;
// Track flags, bits 0-1: 0 the last key holds after the track ends, 2 repeat, 3 loop.
constexpr uint16_t TRACK_REPEAT_MASK = 0x03;

struct Key {
    int32_t frame;
    uint16_t flags;  // KEY_* bits: which spline parameters the file gave (the others are 0)
    float tension;
    float continuity;
    float bias;
    float easeTo;
    float easeFrom;
    // Position, scale: x, y, z. Rotation: angle in radians, then the axis x, y, z; each key
    // turns relative to the key before it (the first key relative to no rotation).
    // Field of view, roll: value[0] in degrees.
    float value[4];
};

struct Track {
    uint16_t flags = 0;    // TRACK_REPEAT_MASK bits
    int32_t keyCount = 0;  // entries of keys; 0 when the node has no such track
    Key* keys = nullptr;   // in the file's order
};

enum class NodeKind : uint8_t { Object, Camera, CameraTarget, Light, LightTarget, Spotlight, Ambient };

struct KeyframerNode {
    NodeKind kind;
    int32_t id;              // the node id chunk's value, or the node's place among the nodes without one
    char name[NAME_SIZE];    // the mesh, camera or light it animates; "$$$DUMMY" for a dummy node
    char instance[NAME_SIZE];// empty unless the file names this placement
    uint16_t flags1;
    uint16_t flags2;
    int32_t parentId;        // as stored: the parent's node id, -1 for none (0xFFFF)
    // Resolved by the safety pass: an index into Keyframer::nodes, -1 for the root. An id that
    // names no node, and the link that would close a cycle, become -1.
    int32_t parent;
    // The object (Model::objects) or camera or light (Keyframer::cameras, lights) of that name,
    // -1 for none (dummy nodes, names the editor block does not hold).
    int32_t target;
    bool hasPivot;
    Vec3 pivot;
    bool hasBox;
    Vec3 boxMin;
    Vec3 boxMax;
    Track position;
    Track rotation;
    Track scale;
    Track fov;
    Track roll;
};

// An object's mesh matrix: the stored vertices are the mesh's own vertices placed by it.
struct MeshMatrix {
    int32_t object;    // index into Model::objects; below objectCount once safe
    float axes[4][3];  // x axis, y axis, z axis, origin
};

struct SceneCamera {
    char name[NAME_SIZE];
    Vec3 position;
    Vec3 target;
    float roll;  // degrees
    float lens;  // mm of a 35 mm frame
};

struct SceneLight {
    char name[NAME_SIZE];
    Vec3 position;
    float color[3];  // 0..1; white when the file gives none
    bool spot;
    Vec3 target;     // spot lights only
    float hotspot;   // degrees
    float falloff;   // degrees
    bool off;
};

// The arrays are made with new (std::nothrow) by the import and released by freeKeyframer.
struct Keyframer {
    bool hasBlock = false;  // the file has a keyframer block
    int32_t segmentStart = 0;
    int32_t segmentEnd = 0;
    int32_t currentFrame = 0;
    int32_t nodeCount = 0;
    int32_t nodeCapacity = 0;
    KeyframerNode* nodes = nullptr;  // in the file's order
    int32_t meshMatrixCount = 0;
    int32_t meshMatrixCapacity = 0;
    MeshMatrix* meshMatrices = nullptr;
    int32_t cameraCount = 0;
    int32_t cameraCapacity = 0;
    SceneCamera* cameras = nullptr;
    int32_t lightCount = 0;
    int32_t lightCapacity = 0;
    SceneLight* lights = nullptr;
};

// Releases the model's keyframer record and sets Model::keyframer to null.
IMPORT3DS_API void freeKeyframer(Model& model);

// The mesh matrix of object `object`, or null when the file gives none.
IMPORT3DS_API const MeshMatrix* findMeshMatrix(const Keyframer& keyframer, int32_t object);

// The rules the safety pass keeps: counts within capacities, every parent -1 or an earlier
// link of an acyclic chain, every target in range for its kind, every mesh matrix's object
// below objectCount, names terminated.
IMPORT3DS_API bool keyframerSafe(const Model& model);
