// SPDX-License-Identifier: MIT
// Writes 3DS chunk trees: nested chunks with back-patched lengths. Used by the sample
// generator, the benchmarks' inputs, the fuzzers' seeds and the tests' fixtures, which can
// also write a wrong length on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    uint8_t rgb[3] = {0, 0, 0};
    std::string bitmapFile = {};  // empty: no TEXTURE_MAP
    bool secondColor = false;  // write a second colour sub-chunk after the first
};

// One FACE_MATERIAL chunk as given: face numbers unchecked, the count free to lie.
struct SceneFaceGroup {
    std::string material;
    std::vector<uint16_t> faces;
    int declaredCount = -1;  // the count written; -1: faces.size()
};

struct SceneObject {
    std::string name;
    std::vector<float> positions;    // x, y, z per vertex, as stored in the file
    std::vector<uint16_t> faces;     // a, b, c per face
    std::vector<float> texCoords;    // u, v per vertex; empty: no TEXCOORD_LIST
    std::string materialName;        // empty: no FACE_MATERIAL covering every face
    std::vector<SceneFaceGroup> groups = {};  // further FACE_MATERIAL chunks, after that one
    bool smoothing = true;           // write a SMOOTH_GROUP chunk
    std::optional<std::vector<uint32_t>> masks = std::nullopt;  // its masks; unset: 1 for each face
};

struct Scene {
    std::vector<SceneMaterial> materials;
    std::vector<SceneObject> objects;
    uint32_t version = 3;
    // FILE_VERSION, the mesh version and the master scale; false: the primary chunk holds
    // only the editor block, and that only the materials and objects.
    bool versionChunks = true;
    bool keyframer = false;  // add a small keyframer block after the editor block
};

// PRIMARY { FILE_VERSION, EDITOR_BLOCK { mesh version, master scale, materials..., objects... },
// [KEYFRAMER] } with FACE_MATERIAL and SMOOTH_GROUP nested in FACE_LIST.
std::vector<uint8_t> writeScene(const Scene& scene);
