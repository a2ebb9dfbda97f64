// SPDX-License-Identifier: MIT
// make-scene-samples DIR: two keyframer scenes for the file mode, the pictures and the
// end-to-end tests. instances.3ds places one mesh five times around a dummy; animated.3ds
// turns an arm on a base over frames 0 to 60 (relative rotation keys, spline parameters, a
// child that moves and grows) and flies a camera along. Every stored mesh is placed by its
// mesh matrix where its node puts it at frame 0, as modellers save them.
#include <cmath>
#include <cstdio>
#include <string>

#include "import3ds/keyframer.h"
#include "writers3ds/keyframer_writer.h"

using namespace import3ds;

namespace {

constexpr float PI = 3.14159265f;

// A box from (x0, y0, z0) to (x1, y1, z1) in the mesh's own axes, faces wound outward.
SceneObject box(const std::string& name, const std::string& material, float x0, float y0, float z0, float x1, float y1,
                float z1) {
    SceneObject m;
    m.smoothing = false;
    m.name = name;
    m.materialName = material;
    for (int i = 0; i < 8; ++i) {
        m.positions.push_back(i & 1 ? x1 : x0);
        m.positions.push_back(i & 2 ? y1 : y0);
        m.positions.push_back(i & 4 ? z1 : z0);
    }
    m.faces = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    return m;
}

// A turn of `a` radians about z, then a shift: the matrix of a node with that rotation key
// (stored as -a about +z) and position.
std::array<float, 12> turnedAt(float a, float x, float y, float z) {
    const float c = std::cos(a), s = std::sin(a);
    return {c, s, 0, -s, c, 0, 0, 0, 1, x, y, z};
}

KfKey key(uint32_t frame, std::vector<float> value) {
    KfKey k;
    k.frame = frame;
    k.value = std::move(value);
    return k;
}

KfNode node(int32_t id, const std::string& name, uint16_t parent, std::array<float, 3> position, float turn) {
    KfNode n;
    n.id = id;
    n.name = name;
    n.parent = parent;
    n.position = constantTrack({position[0], position[1], position[2]});
    n.rotation = constantTrack({-turn, 0, 0, 1});
    n.scale = constantTrack({1, 1, 1});
    return n;
}

std::vector<SceneMaterial> materials() {
    return {{"Stone", {150, 150, 160}, ""}, {"Red", {200, 60, 50}, ""}, {"Gold", {220, 180, 60}, ""},
            {"Blue", {60, 110, 200}, ""}};
}

Scene instances() {
    Scene s = animatedScene();
    s.materials = materials();
    SceneObject ground = box("Ground", "Stone", -4, -4, -0.2f, 4, 4, 0);
    placeByMatrix(ground, turnedAt(0, 0, 0, 0));
    // The post's stored vertices are its first placement's.
    SceneObject post = box("Post", "Red", -0.3f, -0.3f, 0, 0.3f, 0.3f, 2.5f);
    placeByMatrix(post, turnedAt(0, 3, 0, 0));
    SceneObject cap = box("Cap", "Gold", -0.5f, -0.5f, 0, 0.5f, 0.5f, 0.3f);
    placeByMatrix(cap, turnedAt(0, 3, 0, 2.5f));
    s.objects = {ground, post, cap};
    KfNode group;
    group.id = 0;
    group.name = "$$$DUMMY";
    group.instance = "Ring";
    s.keyframer->nodes = {group, node(1, "Ground", 0xFFFF, {0, 0, 0}, 0)};
    for (int i = 0; i < 5; ++i) {
        const float a = 2 * PI * static_cast<float>(i) / 5;
        KfNode p = node(static_cast<int32_t>(2 + 2 * i), "Post", 0, {3 * std::cos(a), 3 * std::sin(a), 0}, a);
        p.instance = "Post" + std::to_string(i + 1);
        KfNode c = node(static_cast<int32_t>(3 + 2 * i), "Cap", static_cast<uint16_t>(2 + 2 * i), {0, 0, 2.5f}, 0);
        c.instance = "Cap" + std::to_string(i + 1);
        s.keyframer->nodes.push_back(p);
        s.keyframer->nodes.push_back(c);
    }
    return s;
}

Scene animated() {
    Scene s = animatedScene();
    s.materials = materials();
    s.keyframer->segmentEnd = 60;
    SceneObject base = box("Base", "Stone", -1.5f, -1.5f, 0, 1.5f, 1.5f, 0.5f);
    placeByMatrix(base, turnedAt(0, 0, 0, 0));
    SceneObject arm = box("Arm", "Blue", -0.3f, -0.3f, 0, 3, 0.3f, 0.5f);
    placeByMatrix(arm, turnedAt(0, 0, 0, 0.5f));
    SceneObject hand = box("Hand", "Gold", -0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    placeByMatrix(hand, turnedAt(0, 3, 0, 1.0f));
    s.objects = {base, arm, hand};
    s.cameras = {{"Cam", {6, -9, 6}, {0, 0, 1}, 0, 35}};
    KfNode b = node(0, "Base", 0xFFFF, {0, 0, 0}, 0);
    KfNode a = node(1, "Arm", 0, {0, 0, 0.5f}, 0);
    // A quarter turn every 20 frames, each key relative to the one before.
    a.rotation.keys = {key(0, {0, 0, 0, 1}), key(20, {-PI / 2, 0, 0, 1}), key(40, {-PI / 2, 0, 0, 1}),
                       key(60, {-PI / 2, 0, 0, 1})};
    a.rotation.keys[1].flags = KEY_TENSION;
    a.rotation.keys[1].params = {0.5f, 0, 0, 0, 0};
    KfNode h = node(2, "Hand", 1, {3, 0, 0.5f}, 0);
    h.position.keys = {key(0, {3, 0, 0.5f}), key(30, {3, 0, 2.0f}), key(60, {3, 0, 0.5f})};
    h.position.keys[0].flags = KEY_EASE_FROM;
    h.position.keys[0].params = {0, 0, 0, 0, 1};
    h.scale.keys = {key(0, {1, 1, 1}), key(30, {1.6f, 1.6f, 1.6f}), key(60, {1, 1, 1})};
    KfNode cam;
    cam.chunk = KF_CAMERA_NODE;
    cam.id = 3;
    cam.name = "Cam";
    cam.position.present = true;
    cam.position.keys = {key(0, {6, -9, 6}), key(60, {9, 6, 7})};
    cam.fov = constantTrack({54.4f});
    KfNode target;
    target.chunk = KF_TARGET_NODE;
    target.id = 4;
    target.name = "Cam";
    target.position = constantTrack({0, 0, 1});
    s.keyframer->nodes = {h, a, b, cam, target};  // stored child first: parents are found by id
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-scene-samples DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<uint8_t> a = writeScene(instances());
    std::vector<uint8_t> b = writeScene(animated());
    for (const auto& [name, bytes] : {std::pair<const char*, std::vector<uint8_t>*>{"instances.3ds", &a},
                                      std::pair<const char*, std::vector<uint8_t>*>{"animated.3ds", &b}}) {
        const std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes->data(), 1, bytes->size(), f) != bytes->size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "make-scene-samples: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
