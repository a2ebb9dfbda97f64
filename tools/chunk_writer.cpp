// SPDX-License-Identifier: MIT
#include "writers3ds/chunk_writer.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "import3ds/chunk_ids.h"
#include "import3ds/little_endian.h"

using namespace import3ds;

void ChunkWriter::begin(uint16_t id) {
    open_.push_back(out_.size());
    u16(id);
    u32(0);
}

void ChunkWriter::end() {
    assert(!open_.empty());
    endWithLength(static_cast<uint32_t>(out_.size() - open_.back()));
}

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

void writeMaterial(ChunkWriter& w, const SceneMaterial& m) {
    w.begin(MATERIAL_BLOCK);
    w.begin(MATERIAL_NAME);
    w.cstr(m.name);
    w.end();
    w.begin(DIFFUSE_COLOR);
    w.begin(0x0011);  // 24-bit colour
    w.bytes(m.rgb, 3);
    w.end();
    if (m.secondColor) {
        w.begin(0x0012);  // gamma-corrected 24-bit colour
        w.bytes(m.rgb, 3);
        w.end();
    }
    w.end();
    if (!m.bitmapFile.empty()) {
        w.begin(TEXTURE_MAP);
        w.begin(0x0030);  // map strength, percent as u16
        w.u16(100);
        w.end();
        w.begin(MAP_FILE_NAME);
        w.cstr(m.bitmapFile);
        w.end();
        w.end();
    }
    w.end();
}

void writeObject(ChunkWriter& w, const SceneObject& o) {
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
    size_t faceCount = o.faces.size() / 3;
    w.begin(FACE_LIST);
    w.u16(static_cast<uint16_t>(faceCount));
    for (size_t i = 0; i < faceCount; ++i) {
        w.u16(o.faces[3 * i]);
        w.u16(o.faces[3 * i + 1]);
        w.u16(o.faces[3 * i + 2]);
        w.u16(7);  // edge visibility flags
    }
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
        w.u16(static_cast<uint16_t>(g.declaredCount >= 0 ? static_cast<size_t>(g.declaredCount) : g.faces.size()));
        for (uint16_t f : g.faces) w.u16(f);
        w.end();
    }
    if (o.smoothing) {
        w.begin(0x4150);  // smoothing groups, one u32 per face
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

}  // namespace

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
        w.begin(0x0100);  // master scale
        w.f32(1.0f);
        w.end();
    }
    for (const SceneMaterial& m : scene.materials) writeMaterial(w, m);
    for (const SceneObject& o : scene.objects) writeObject(w, o);
    w.end();
    if (scene.keyframer) {
        w.begin(KEYFRAMER_BLOCK);
        w.begin(0xB00A);  // keyframer header: revision, file name, animation length
        w.u16(5);
        w.cstr("MAXSCENE");
        w.u32(100);
        w.end();
        w.begin(0xB008);  // frames: start, end
        w.u32(0);
        w.u32(100);
        w.end();
        w.end();
    }
    w.end();
    return w.data();
}
