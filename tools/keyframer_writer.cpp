// SPDX-License-Identifier: MIT
#include "writers3ds/keyframer_writer.h"

#include "import3ds/chunk_ids.h"
#include "import3ds/keyframer.h"

using namespace import3ds;

namespace {

void writeMesh(ChunkWriter& w, const KfMesh& m) {
    w.begin(NAMED_OBJECT);
    w.cstr(m.name);
    w.begin(TRIANGLE_MESH);
    w.begin(VERTEX_LIST);
    w.u16(static_cast<uint16_t>(m.positions.size() / 3));
    for (float f : m.positions) w.f32(f);
    w.end();
    if (m.hasMatrix) {
        w.begin(MESH_MATRIX);
        for (float f : m.matrix) w.f32(f);
        w.end();
    }
    const size_t faceCount = m.faces.size() / 3;
    w.begin(FACE_LIST);
    w.u16(static_cast<uint16_t>(faceCount));
    for (size_t i = 0; i < faceCount; ++i) {
        for (int k = 0; k < 3; ++k) w.u16(m.faces[3 * i + static_cast<size_t>(k)]);
        w.u16(7);
    }
    if (!m.material.empty()) {
        w.begin(FACE_MATERIAL);
        w.cstr(m.material);
        w.u16(static_cast<uint16_t>(faceCount));
        for (size_t i = 0; i < faceCount; ++i) w.u16(static_cast<uint16_t>(i));
        w.end();
    }
    w.end();
    w.end();
    w.end();
}

void writeMaterial(ChunkWriter& w, const SceneMaterial& m) {
    w.begin(MATERIAL_BLOCK);
    w.begin(MATERIAL_NAME);
    w.cstr(m.name);
    w.end();
    w.begin(DIFFUSE_COLOR);
    w.begin(COLOR_24);
    for (uint8_t c : m.rgb) w.u8(c);
    w.end();
    w.end();
    w.end();
}

void writeTrack(ChunkWriter& w, uint16_t id, const KfTrack& t) {
    if (!t.present) return;
    w.begin(id);
    w.u16(t.flags);
    w.u32(0);
    w.u32(0);
    w.u32(t.declaredKeys >= 0 ? static_cast<uint32_t>(t.declaredKeys) : static_cast<uint32_t>(t.keys.size()));
    for (const KfKey& k : t.keys) {
        w.u32(k.frame);
        w.u16(k.flags);
        for (int bit = 0; bit < 5; ++bit)
            if (k.flags & (1u << bit)) w.f32(k.params[static_cast<size_t>(bit)]);
        for (float f : k.value) w.f32(f);
    }
    w.end();
}

void writeNode(ChunkWriter& w, const KfNode& n) {
    w.begin(n.chunk);
    if (n.id >= 0) {
        w.begin(KF_NODE_ID);
        w.u16(static_cast<uint16_t>(n.id));
        w.end();
    }
    w.begin(KF_NODE_HEADER);
    w.cstr(n.name);
    w.u16(0x4000);
    w.u16(0);
    w.u16(n.parent);
    w.end();
    if (!n.instance.empty()) {
        w.begin(KF_INSTANCE_NAME);
        w.cstr(n.instance);
        w.end();
    }
    if (n.hasPivot) {
        w.begin(KF_PIVOT);
        for (float f : n.pivot) w.f32(f);
        w.end();
    }
    writeTrack(w, KF_POSITION_TRACK, n.position);
    writeTrack(w, KF_ROTATION_TRACK, n.rotation);
    writeTrack(w, KF_SCALE_TRACK, n.scale);
    writeTrack(w, KF_FOV_TRACK, n.fov);
    writeTrack(w, KF_ROLL_TRACK, n.roll);
    w.end();
}

}  // namespace

KfTrack constantTrack(std::vector<float> value) {
    KfTrack t;
    t.present = true;
    KfKey k;
    k.value = std::move(value);
    t.keys.push_back(k);
    return t;
}

std::vector<uint8_t> writeKeyframerScene(const KfScene& scene) {
    ChunkWriter w;
    w.begin(PRIMARY);
    w.begin(FILE_VERSION);
    w.u32(3);
    w.end();
    w.begin(EDITOR_BLOCK);
    w.begin(0x3D3E);  // mesh version
    w.u32(3);
    w.end();
    for (const SceneMaterial& m : scene.materials) writeMaterial(w, m);
    for (const KfMesh& m : scene.meshes) writeMesh(w, m);
    for (const KfCamera& c : scene.cameras) {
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
    for (const KfLight& l : scene.lights) {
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
        if (l.off) w.chunk(LIGHT_OFF);
        w.end();
        w.end();
    }
    w.end();  // EDITOR_BLOCK
    if (scene.keyframer) {
        w.begin(KEYFRAMER_BLOCK);
        w.begin(KF_SEGMENT);
        w.u32(scene.segmentStart);
        w.u32(scene.segmentEnd);
        w.end();
        w.begin(KF_CURRENT_FRAME);
        w.u32(scene.currentFrame);
        w.end();
        for (const KfNode& n : scene.nodes) writeNode(w, n);
        w.end();
    }
    w.end();
    return w.data();
}

KfScene largeAnimatedScene(int nodes) {
    KfScene s;
    s.materials = {{"A", {200, 80, 60}, "", false}, {"B", {60, 160, 90}, "", false},
                   {"C", {70, 90, 200}, "", false}, {"D", {210, 190, 80}, "", false}};
    for (int m = 0; m < 4; ++m) {
        KfMesh box;
        box.name = "box" + std::to_string(m);
        box.material = s.materials[static_cast<size_t>(m)].name;
        for (int i = 0; i < 8; ++i) {
            box.positions.push_back(i & 1 ? 0.4f : -0.4f);
            box.positions.push_back(i & 2 ? 0.4f : -0.4f);
            box.positions.push_back(i & 4 ? 0.8f : 0.0f);
        }
        box.faces = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                     2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
        box.hasMatrix = true;
        s.meshes.push_back(box);
    }
    for (int n = 0; n < nodes; ++n) {
        KfNode node;
        node.id = n;
        node.name = "box" + std::to_string(n % 4);
        node.instance = "i" + std::to_string(n);
        const bool chainStart = n % 10 == 0;
        node.parent = chainStart ? 0xFFFF : static_cast<uint16_t>(n - 1);
        const float x = chainStart ? static_cast<float>((n / 10) % 10) * 3.0f : 0.0f;
        const float y = chainStart ? static_cast<float>(n / 100) * 3.0f : 0.0f;
        node.position.present = node.rotation.present = node.scale.present = true;
        for (uint32_t k = 0; k < 5; ++k) {
            const float t = static_cast<float>(k);
            KfKey p;
            p.frame = 25 * k;
            p.value = {x + 0.1f * t, y, chainStart ? 0.0f : 0.9f + 0.05f * t};
            if (k == 2) {
                p.flags = KEY_TENSION | KEY_CONTINUITY | KEY_BIAS;
                p.params = {0.2f, -0.3f, 0.4f, 0, 0};
            }
            node.position.keys.push_back(p);
            KfKey r;
            r.frame = 25 * k;
            r.value = {k == 0 ? 0.0f : -0.3f, 0, 0.6f, 0.8f};
            if (k == 1) {
                r.flags = KEY_EASE_TO | KEY_EASE_FROM;
                r.params = {0, 0, 0, 0.5f, 0.5f};
            }
            node.rotation.keys.push_back(r);
            KfKey sc;
            sc.frame = 25 * k;
            sc.value = {1, 1, 1.0f + 0.1f * t};
            node.scale.keys.push_back(sc);
        }
        s.nodes.push_back(node);
    }
    return s;
}
