// SPDX-License-Identifier: MIT
// Writes 3DS chunk trees: nested chunks with back-patched lengths. Used by the sample
// generator, the benchmarks' inputs, the fuzzers' seeds and the tests' fixtures, which can
// also write a wrong length on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import3ds/material_details.h"

class ChunkWriter {
public:
    // Opens a chunk: writes its identifier and a length placeholder.
    void begin(uint16_t id);
    // Closes the innermost open chunk and patches its length to what was written.
    void end();
    // Closes the innermost open chunk with the given length instead.
    void endWithLength(uint32_t length);
    // A chunk with a raw payload, opened and closed at once.
    void chunk(uint16_t id, const std::vector<uint8_t>& payload = {});

    void u8(uint8_t v);
    void u16(uint16_t v);
    void u32(uint32_t v);
    void f32(float v);
    void bytes(const void* data, size_t size);
    void cstr(const std::string& s);  // the characters and a NUL

    size_t size() const { return out_.size(); }
    size_t depth() const { return open_.size(); }
    const std::vector<uint8_t>& data() const { return out_; }
    // Writes the bytes to a file; false on failure.
    bool writeFile(const std::string& path) const;

private:
    std::vector<uint8_t> out_;
    std::vector<size_t> open_;
};

// A scene described in file terms (z up, as stored), written as a whole 3DS file. The
// samples, benchmarks, seeds and test fixtures all describe their files with it; the fields
// after the first few carry explicit defaults so that brace lists may stop early.
struct SceneMaterial {
    std::string name;
    uint8_t rgb[3] = {0, 0, 0};   // the diffuse colour, always in its 24-bit form
    std::string bitmapFile = {};  // the texture map's file name; empty: no TEXTURE_MAP unless details say one
    bool secondColor = false;     // write a gamma-corrected copy of the diffuse colour after it
    bool hasDiffuse = true;       // false: no DIFFUSE_COLOR chunk, the import's default colour
    // A texture map named by bitmapFile alone opens with its strength, 100 %; false: the
    // file name is the map's only chunk.
    bool mapStrength = true;
    // Written where they differ from the defaults (the SEEN_* bits say which colours and
    // percentages are there); a map that is present is written with every field.
    import3ds::MaterialDetails details = {};
    bool floatForms = false;  // the details' colours and percentages in their float forms
};

// One FACE_MATERIAL chunk as given: face numbers unchecked, the count free to lie.
struct SceneFaceGroup {
    std::string material;
    std::vector<uint16_t> faces;
    int declaredCount = -1;  // the count written; -1: faces.size()
};

// A mesh's local axes as MESH_MATRIX stores them: the x, y and z axes, then the origin.
using MeshAxes = std::array<float, 12>;
inline constexpr MeshAxes IDENTITY_AXES = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

struct SceneObject {
    std::string name;
    std::vector<float> positions;    // x, y, z per vertex, as stored in the file
    std::vector<uint16_t> faces;     // a, b, c per face
    std::vector<float> texCoords;    // u, v per vertex; empty: no TEXCOORD_LIST
    std::string materialName;        // empty: no FACE_MATERIAL covering every face
    std::vector<SceneFaceGroup> groups = {};  // further FACE_MATERIAL chunks, after that one
    bool smoothing = true;           // write a SMOOTH_GROUP chunk
    std::optional<std::vector<uint32_t>> masks = std::nullopt;  // its masks; unset: 1 for each face
    // MESH_MATRIX, after the texture coordinates; the positions are stored already placed by it.
    std::optional<MeshAxes> meshMatrix = std::nullopt;
    uint16_t edgeFlags = 7;  // the flags word after each face's corners
};

// Cameras, lights and the keyframer block's nodes, tracks and keys: what places the meshes
// of an animated scene. Cameras and lights are named objects of the editor block.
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

struct KfKey {
    uint32_t frame = 0;
    uint16_t flags = 0;                // KEY_* bits; a float is written for each bit set
    std::array<float, 5> params = {};  // tension, continuity, bias, ease to, ease from
    std::vector<float> value;          // 3 floats (position, scale), 4 (angle, axis), 1 (fov, roll)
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
    std::string instance;  // instance name chunk when not empty
    uint16_t parent = 0xFFFF;
    bool hasPivot = false;
    std::array<float, 3> pivot = {};
    KfTrack position, rotation, scale, fov, roll;
};

struct SceneKeyframer {
    // KF_HEADER first: revision 5, file name "MAXSCENE", animation length 100.
    bool header = false;
    uint32_t segmentStart = 0, segmentEnd = 100;
    std::optional<uint32_t> currentFrame = 0;  // KF_CURRENT_FRAME; unset: none
    std::vector<KfNode> nodes = {};
};

// KF_HEADER and the segment 0 to 100 alone: a keyframer block that places nothing.
inline SceneKeyframer headerOnlyKeyframer() { return {true, 0, 100, std::nullopt, {}}; }

struct Scene {
    std::vector<SceneMaterial> materials;
    std::vector<SceneObject> objects;
    uint32_t version = 3;
    // FILE_VERSION, the mesh version and the master scale; false: none of the three, the
    // editor block opens with the materials.
    bool versionChunks = true;
    std::optional<SceneKeyframer> keyframer = std::nullopt;  // unset: no keyframer block
    std::vector<KfCamera> cameras = {};                      // named objects after the meshes
    std::vector<KfLight> lights = {};                        // named objects after the cameras
    std::optional<float> masterScale = 1.0f;                 // with the version chunks; unset: no master scale
};

// PRIMARY { FILE_VERSION, EDITOR_BLOCK { mesh version, master scale, materials, meshes,
// cameras, lights }, [KEYFRAMER] } with FACE_MATERIAL and SMOOTH_GROUP nested in FACE_LIST.
std::vector<uint8_t> writeScene(const Scene& scene);

// One MATERIAL_BLOCK and one mesh's NAMED_OBJECT, for fixtures that build the rest of the
// chunk tree themselves.
void writeMaterialBlock(ChunkWriter& w, const SceneMaterial& material);
void writeObjectBlock(ChunkWriter& w, const SceneObject& object);
// One KEYFRAMER block.
void writeKeyframerBlock(ChunkWriter& w, const SceneKeyframer& keyframer);
