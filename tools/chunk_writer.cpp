// SPDX-License-Identifier: MIT
#include "writers3ds/chunk_writer.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "import3ds/chunk_ids.h"
#include "import3ds/keyframer.h"
#include "import3ds/little_endian.h"

using namespace import3ds;

// Serialises a scene into nested 3DS chunks held in one growing byte buffer. begin appends the id
// and a zero length and stacks the chunk's offset; the matching end patches the length once the
// content is known, so each begin needs its end, innermost first. writeScene drives the block
// writers, which append to the same ChunkWriter, and returns the finished bytes. Counts and
// lengths can be overridden by the caller, so a file may be made to contradict itself on purpose.
void ChunkWriter::begin(uint16_t id) {
    open_.push_back(out_.size());
    u16(id);
    u32(0);
}

// The length runs from the chunk's id, so it includes the 6-byte header and all nested chunks: 8
// bytes of payload give 14.
void ChunkWriter::end() {
    assert(!open_.empty());
    endWithLength(static_cast<uint32_t>(out_.size() - open_.back()));
}

// Takes the length from the caller, who may declare one that differs from the bytes written. The +
// 2 steps over the id to the length field. An offset is stacked rather than a pointer because out_
// may reallocate as it grows.
void ChunkWriter::endWithLength(uint32_t length) {
    assert(!open_.empty());
    size_t at = open_.back() + 2;
    open_.pop_back();
    storeLe32(&out_[at], length);
}

void ChunkWriter::chunk(uint16_t id, const std::vector<uint8_t>& payload) {
    begin(id);
    bytes(payload.data(), payload.size());
    end();
}

void ChunkWriter::u8(uint8_t v) { out_.push_back(v); }

void ChunkWriter::u16(uint16_t v) { appendLe16(out_, v); }

void ChunkWriter::u32(uint32_t v) { appendLe32(out_, v); }

// Copies the bit pattern with memcpy, as reading a float through an integer pointer is undefined;
// u32 then fixes the byte order.
void ChunkWriter::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
}

void ChunkWriter::bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + size);
}

void ChunkWriter::cstr(const std::string& s) {
    bytes(s.data(), s.size());
    u8(0);
}

bool ChunkWriter::writeFile(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out_.data(), 1, out_.size(), f) == out_.size();
    return std::fclose(f) == 0 && ok;
}

namespace {

void writeCamera(ChunkWriter& w, const KfCamera& c) {
    w.begin(NAMED_OBJECT);
    w.cstr(c.name);
    w.begin(CAMERA);
    for (float f : c.position) w.f32(f);
    for (float f : c.target) w.f32(f);
    w.f32(c.roll);
    w.f32(c.lens);
    w.end();
    w.end();
}

void writeLight(ChunkWriter& w, const KfLight& l) {
    w.begin(NAMED_OBJECT);
    w.cstr(l.name);
    w.begin(LIGHT);
    for (float f : l.position) w.f32(f);
    w.begin(COLOR_24);
    for (uint8_t c : l.rgb) w.u8(c);
    w.end();
    if (l.spot) {
        w.begin(SPOTLIGHT);
        for (float f : l.target) w.f32(f);
        w.f32(l.hotspot);
        w.f32(l.falloff);
        w.end();
    }
    // Written only for a light that is off, with no payload passed; a lit one has no such chunk.
    if (l.off) w.chunk(LIGHT_OFF);
    w.end();
    w.end();
}

}  // namespace

void writeObjectBlock(ChunkWriter& w, const SceneObject& o) {
    w.begin(NAMED_OBJECT);
    w.cstr(o.name);
    w.begin(TRIANGLE_MESH);
    w.begin(VERTEX_LIST);
    w.u16(static_cast<uint16_t>(o.positions.size() / 3));
    for (float f : o.positions) w.f32(f);
    w.end();
    if (!o.texCoords.empty()) {
        w.begin(TEXCOORD_LIST);
        w.u16(static_cast<uint16_t>(o.texCoords.size() / 2));
        for (float f : o.texCoords) w.f32(f);
        w.end();
    }
    if (o.meshMatrix) {
        w.begin(MESH_MATRIX);
        for (float f : *o.meshMatrix) w.f32(f);
        w.end();
    }
    size_t faceCount = o.faces.size() / 3;
    w.begin(FACE_LIST);
    w.u16(static_cast<uint16_t>(faceCount));
    for (size_t i = 0; i < faceCount; ++i) {
        w.u16(o.faces[3 * i]);
        w.u16(o.faces[3 * i + 1]);
        w.u16(o.faces[3 * i + 2]);
        w.u16(o.edgeFlags);
    }
    // FACE_LIST is still open, so the material and smoothing chunks nest inside it. materialName
    // covers the whole object: with 3 faces the indices are 0, 1, 2.
    if (!o.materialName.empty()) {
        w.begin(FACE_MATERIAL);
        w.cstr(o.materialName);
        w.u16(static_cast<uint16_t>(faceCount));
        for (size_t i = 0; i < faceCount; ++i) w.u16(static_cast<uint16_t>(i));
        w.end();
    }
    for (const SceneFaceGroup& g : o.groups) {
        w.begin(FACE_MATERIAL);
        w.cstr(g.material);
        // A declaredCount of 0 or more replaces the real count, while the indices that follow are
        // still those in faces: declaring 5 with 2 faces writes 5 and then 2 indices.
        w.u16(static_cast<uint16_t>(g.declaredCount >= 0 ? static_cast<size_t>(g.declaredCount) : g.faces.size()));
        for (uint16_t f : g.faces) w.u16(f);
        w.end();
    }
    if (o.smoothing) {
        w.begin(0x4150);  // smoothing groups, one u32 per face
        // Given masks are written as they are, however many there are; without them every face
        // gets mask 1, which puts all faces in one group.
        if (o.masks)
            for (uint32_t m : *o.masks) w.u32(m);
        else
            for (size_t i = 0; i < faceCount; ++i) w.u32(1);
        w.end();
    }
    w.end();  // FACE_LIST
    w.end();  // TRIANGLE_MESH
    w.end();  // NAMED_OBJECT
}

std::vector<uint8_t> writeScene(const Scene& scene) {
    ChunkWriter w;
    w.begin(PRIMARY);
    if (scene.versionChunks) {
        w.begin(FILE_VERSION);
        w.u32(scene.version);
        w.end();
    }
    w.begin(EDITOR_BLOCK);
    if (scene.versionChunks) {
        w.begin(0x3D3E);  // mesh version
        w.u32(3);
        w.end();
        if (scene.masterScale) {
            w.begin(0x0100);  // master scale
            w.f32(*scene.masterScale);
            w.end();
        }
    }
    for (const SceneMaterial& m : scene.materials) writeMaterialBlock(w, m);
    for (const SceneObject& o : scene.objects) writeObjectBlock(w, o);
    for (const KfCamera& c : scene.cameras) writeCamera(w, c);
    for (const KfLight& l : scene.lights) writeLight(w, l);
    w.end();  // EDITOR_BLOCK
    // EDITOR_BLOCK is closed by now, so the keyframer block becomes its sibling under PRIMARY, not
    // its child.
    if (scene.keyframer) writeKeyframerBlock(w, *scene.keyframer);
    w.end();  // PRIMARY
    return w.data();
}
