// SPDX-License-Identifier: MIT
#include "writers3ds/keyframer_writer.h"

#include "import3ds/chunk_ids.h"
#include "import3ds/keyframer.h"

using namespace import3ds;

namespace {

// Serialises a keyframer section as nested chunks, and builds in-memory scenes with animation for
// it. writeKeyframerBlock opens the block and hands each node to writeNode, which writes the
// node's own chunks and passes its five tracks to writeTrack; a track that is not present leaves
// no chunk at all. Nesting carries the parent-child relation between chunks, so each begin needs
// its end in the same function. The scene builders return plain values and share no state.
void writeTrack(ChunkWriter& w, uint16_t id, const KfTrack& t) {
    if (!t.present) return;
    w.begin(id);
    w.u16(t.flags);
    w.u32(0);
    w.u32(0);
    // A declaredKeys of 0 or more replaces the real count, so the header can disagree with the
    // keys below: the loop still writes keys.size() of them.
    w.u32(t.declaredKeys >= 0 ? static_cast<uint32_t>(t.declaredKeys) : static_cast<uint32_t>(t.keys.size()));
    for (const KfKey& k : t.keys) {
        w.u32(k.frame);
        w.u16(k.flags);
        // Optional parameters are packed in bit order, with nothing written for a clear bit. Flags
        // of 5 (bits 0 and 2) give params[0], then params[2].
        for (int bit = 0; bit < 5; ++bit)
            if (k.flags & (1u << bit)) w.f32(k.params[static_cast<size_t>(bit)]);
        for (float f : k.value) w.f32(f);
    }
    w.end();
}

void writeNode(ChunkWriter& w, const KfNode& n) {
    w.begin(n.chunk);
    // A negative id means the node gets no id chunk. Others are cut to 16 bits, so 65536 would be
    // written as 0.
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
    // writeTrack emits every float of the value, so the vector's length fixes the key's size:
    // three for position and scale, four for rotation.
    k.value = std::move(value);
    t.keys.push_back(k);
    return t;
}

void writeKeyframerBlock(ChunkWriter& w, const SceneKeyframer& kf) {
    w.begin(KEYFRAMER_BLOCK);
    if (kf.header) {
        w.begin(0xB00A);  // keyframer header: revision, file name, animation length
        w.u16(5);
        w.cstr("MAXSCENE");
        w.u32(100);
        w.end();
    }
    w.begin(KF_SEGMENT);
    w.u32(kf.segmentStart);
    w.u32(kf.segmentEnd);
    w.end();
    if (kf.currentFrame) {
        w.begin(KF_CURRENT_FRAME);
        w.u32(*kf.currentFrame);
        w.end();
    }
    for (const KfNode& n : kf.nodes) writeNode(w, n);
    w.end();
}

KfNode objectNode(int32_t id, const std::string& name, uint16_t parent) {
    KfNode n;
    n.id = id;
    n.name = name;
    n.parent = parent;
    n.position = constantTrack({0, 0, 0});
    // The angle comes first, then the axis: 0 about (0, 0, 1), hence no turn.
    n.rotation = constantTrack({0, 0, 0, 1});
    n.scale = constantTrack({1, 1, 1});
    return n;
}

void placeByMatrix(SceneObject& mesh, const MeshAxes& matrix) {
    mesh.meshMatrix = matrix;
    for (size_t v = 0; v < mesh.positions.size(); v += 3) {
        // The point is copied first because the loop below overwrites it in place. The matrix
        // holds three axes, then the translation: (1, 0, 0) goes to matrix[0..2] plus
        // matrix[9..11].
        const float x = mesh.positions[v], y = mesh.positions[v + 1], z = mesh.positions[v + 2];
        for (size_t r = 0; r < 3; ++r)
            mesh.positions[v + r] = matrix[r] * x + matrix[3 + r] * y + matrix[6 + r] * z + matrix[9 + r];
    }
}

SceneObject unitTriangle(const std::string& name) {
    SceneObject m;
    m.name = name;
    m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.faces = {0, 1, 2};
    m.smoothing = false;
    return m;
}

Scene animatedScene() {
    Scene s;
    s.masterScale = std::nullopt;
    // An engaged, empty keyframer: largeAnimatedScene dereferences it to add nodes.
    s.keyframer = SceneKeyframer{};
    return s;
}

Scene largeAnimatedScene(int nodes) {
    Scene s = animatedScene();
    s.materials = {{"A", {200, 80, 60}, "", false}, {"B", {60, 160, 90}, "", false},
                   {"C", {70, 90, 200}, "", false}, {"D", {210, 190, 80}, "", false}};
    for (int m = 0; m < 4; ++m) {
        SceneObject box;
        box.name = "box" + std::to_string(m);
        box.materialName = s.materials[static_cast<size_t>(m)].name;
        box.smoothing = false;
        for (int i = 0; i < 8; ++i) {
            // Bits 0, 1 and 2 of i pick the side on x, y and z; i = 5 gives (0.4, -0.4, 0.8).
            box.positions.push_back(i & 1 ? 0.4f : -0.4f);
            box.positions.push_back(i & 2 ? 0.4f : -0.4f);
            box.positions.push_back(i & 4 ? 0.8f : 0.0f);
        }
        box.faces = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                     2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
        box.meshMatrix = IDENTITY_AXES;
        s.objects.push_back(box);
    }
    for (int n = 0; n < nodes; ++n) {
        KfNode node;
        node.id = n;
        node.name = "box" + std::to_string(n % 4);
        node.instance = "i" + std::to_string(n);
        // Nodes form chains of ten: 0 and 10 have no parent, 11 hangs from 10.
        const bool chainStart = n % 10 == 0;
        node.parent = chainStart ? 0xFFFF : static_cast<uint16_t>(n - 1);
        // Chain starts lie on a grid, ten to a row: n = 120 gives x = 6 and y = 3. Other nodes
        // keep 0 and are offset along z instead.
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
                // Slots must line up with the flag bits, since writeTrack reads params[bit].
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
        s.keyframer->nodes.push_back(node);
    }
    return s;
}
