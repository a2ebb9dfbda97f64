// SPDX-License-Identifier: MIT
// The scene kept on request: the keyframer's nodes and tracks, mesh matrices, cameras and
// lights read as stored; parents resolved by id, hostile trees made safe and bounded; the
// default import unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "import3ds/keyframer.h"
#include "import_support.h"
#include "writers3ds/keyframer_writer.h"

using namespace import3ds;

namespace {

// Passed as the `prepare` argument of importBytes wherever a test needs nothing but the keyframer
// switched on.
void keepKeyframer(LoadOptions& options) { options.keepKeyframer = true; }

// Three levels stored child first: the grandchild, then the root, then the middle node.
Scene hierarchy() {
    // In stored order the nodes are Leaf (id 7, parent id 3), Trunk (id 1, no parent), the dummy
    // (id 3, parent id 1) and the camera (id 9). Resolved to indices, the parents of the first
    // three are 2, -1 and 1. No id equals its node's index, so a reader that mixed up the two
    // would be caught.
    Scene s = animatedScene();
    s.objects = {unitTriangle("Leaf"), unitTriangle("Trunk")};
    // Identity axes with the origin at 5, 6, 7. Trunk is given no matrix here, which lets the
    // reading test check the lookup that finds nothing.
    s.objects[0].meshMatrix = MeshAxes{1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
    s.cameras = {{"Cam", {1, 2, 3}, {4, 5, 6}, 15.0f, 35.0f}};
    KfLight spot;
    spot.name = "Spot";
    spot.position = {0, 0, 9};
    spot.rgb = {255, 0, 0};
    spot.spot = true;
    spot.target = {0, 0, 0};
    spot.hotspot = 20;
    spot.falloff = 30;
    spot.off = true;
    s.lights = {spot};
    s.keyframer->segmentStart = 10;
    s.keyframer->segmentEnd = 90;
    s.keyframer->currentFrame = 40;
    // objectNode supplies the first position key, at index 0; the two keys pushed below become 1
    // and 2.
    KfNode leaf = objectNode(7, "Leaf", 3);
    leaf.instance = "first";
    leaf.hasPivot = true;
    leaf.pivot = {0.5f, 0.25f, 0};
    KfKey spline;
    spline.frame = 30;
    // With all five flags set, each parameter is present, in the order tension, continuity, bias,
    // ease to, ease from. Five different values show up any swap.
    spline.flags = KEY_TENSION | KEY_CONTINUITY | KEY_BIAS | KEY_EASE_TO | KEY_EASE_FROM;
    spline.params = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    spline.value = {1, 2, 3};
    leaf.position.keys.push_back(spline);
    KfKey easeOnly;
    easeOnly.frame = 60;
    easeOnly.flags = KEY_EASE_FROM;
    // One flag is set, so one float is stored though `params` has five slots. A reader that filled
    // the fields by position would put 0.75 into tension.
    easeOnly.params = {0, 0, 0, 0, 0.75f};
    easeOnly.value = {4, 5, 6};
    leaf.position.keys.push_back(easeOnly);
    leaf.position.flags = 3;
    KfNode camera;
    camera.chunk = KF_CAMERA_NODE;
    camera.id = 9;
    camera.name = "Cam";
    // The tracks hold 45 and 5 while the camera itself has lens 35 and roll 15, so animated and
    // still values cannot be taken for each other.
    camera.fov = constantTrack({45});
    camera.roll = constantTrack({5});
    // This is the file order and also the index order after reading. The line below relies on it:
    // index 2 is the dummy.
    s.keyframer->nodes = {leaf, objectNode(1, "Trunk"), objectNode(3, "$$$DUMMY", 1), camera};
    s.keyframer->nodes[2].instance = "Branch";
    return s;
}

TEST(Keyframer, OffByDefaultAndNothingElseChanges) {
    const std::vector<uint8_t> bytes = writeScene(hierarchy());
    auto off = importBytes(bytes);
    auto on = importBytes(bytes, "model.3ds", keepKeyframer);
    EXPECT_TRUE(off->ok);
    EXPECT_TRUE(on->ok);
    // Keeping the keyframer must not add, drop or reword any line of the log, nor change the
    // safety report.
    EXPECT_EQ(off->out, on->out);
    EXPECT_EQ(std::memcmp(&off->report, &on->report, sizeof(SafetyReport)), 0);
    EXPECT_EQ(off->model.keyframer, nullptr);
    ASSERT_EQ(off->model.objects.size(), on->model.objects.size());
    for (size_t i = 0; i < off->model.objects.size(); ++i) {
        const MeshObject& a = off->model.objects[i];
        const MeshObject& b = on->model.objects[i];
        EXPECT_STREQ(a.name, b.name);
        ASSERT_EQ(a.vertexCount, b.vertexCount);
        // A mesh without vertices may have null arrays, which must not reach memcmp.
        if (a.vertexCount > 0) {
            EXPECT_EQ(std::memcmp(a.positions, b.positions, sizeof(Vec3) * static_cast<size_t>(a.vertexCount)), 0);
        }
        EXPECT_EQ(a.faceCount, b.faceCount);
    }
    // Shows that the option took effect; without this the comparisons above would also pass for
    // two imports that both ignored it.
    ASSERT_NE(on->model.keyframer, nullptr);
}

TEST(Keyframer, ReadsNodesTracksMatricesCamerasAndLights) {
    auto in = importBytes(writeScene(hierarchy()), "model.3ds", keepKeyframer);
    ASSERT_TRUE(in->ok);
    // The reference points into the model that `in` owns, so it is good for as long as `in` lives.
    const Keyframer& kf = *in->model.keyframer;
    EXPECT_TRUE(kf.hasBlock);
    EXPECT_EQ(kf.segmentStart, 10);
    EXPECT_EQ(kf.segmentEnd, 90);
    EXPECT_EQ(kf.currentFrame, 40);
    ASSERT_EQ(kf.nodeCount, 4);
    const KeyframerNode& leaf = kf.nodes[0];
    EXPECT_STREQ(leaf.name, "Leaf");
    EXPECT_STREQ(leaf.instance, "first");
    EXPECT_EQ(leaf.id, 7);
    EXPECT_EQ(leaf.parentId, 3);
    EXPECT_EQ(leaf.parent, 2);  // by id, not by order: the dummy stored after it
    EXPECT_EQ(kf.nodes[2].parent, 1);
    EXPECT_EQ(kf.nodes[1].parent, -1);
    EXPECT_EQ(leaf.target, 0);
    EXPECT_EQ(kf.nodes[1].target, 1);
    EXPECT_EQ(kf.nodes[2].target, -1);  // a dummy names no mesh
    EXPECT_TRUE(leaf.hasPivot);
    EXPECT_FLOAT_EQ(leaf.pivot.y, 0.25f);
    // One key from objectNode and the two pushed by hierarchy().
    ASSERT_EQ(leaf.position.keyCount, 3);
    EXPECT_EQ(leaf.position.flags, 3);
    const Key& all = leaf.position.keys[1];
    EXPECT_EQ(all.frame, 30);
    EXPECT_FLOAT_EQ(all.tension, 0.1f);
    EXPECT_FLOAT_EQ(all.continuity, 0.2f);
    EXPECT_FLOAT_EQ(all.bias, 0.3f);
    EXPECT_FLOAT_EQ(all.easeTo, 0.4f);
    EXPECT_FLOAT_EQ(all.easeFrom, 0.5f);
    EXPECT_FLOAT_EQ(all.value[2], 3.0f);
    const Key& ease = leaf.position.keys[2];
    EXPECT_EQ(ease.flags, KEY_EASE_FROM);
    EXPECT_FLOAT_EQ(ease.easeFrom, 0.75f);  // the one float written lands on its own bit
    EXPECT_FLOAT_EQ(ease.tension, 0.0f);
    EXPECT_FLOAT_EQ(ease.value[0], 4.0f);
    EXPECT_EQ(leaf.rotation.keyCount, 1);
    // A rotation key uses the fourth value slot as well, where a position key has three
    // components.
    EXPECT_FLOAT_EQ(leaf.rotation.keys[0].value[3], 1.0f);

    ASSERT_EQ(kf.meshMatrixCount, 1);
    const MeshMatrix* matrix = findMeshMatrix(kf, 0);
    ASSERT_NE(matrix, nullptr);
    // Row 3 is the origin. In the flat list of twelve numbers, axes[3][2] is entry 3 * 3 + 2 = 11
    // counted from zero, which is 7.
    EXPECT_FLOAT_EQ(matrix->axes[3][2], 7.0f);
    EXPECT_EQ(findMeshMatrix(kf, 1), nullptr);

    ASSERT_EQ(kf.cameraCount, 1);
    EXPECT_STREQ(kf.cameras[0].name, "Cam");
    EXPECT_FLOAT_EQ(kf.cameras[0].target.z, 6.0f);
    EXPECT_FLOAT_EQ(kf.cameras[0].roll, 15.0f);
    EXPECT_FLOAT_EQ(kf.cameras[0].lens, 35.0f);
    const KeyframerNode& camera = kf.nodes[3];
    EXPECT_EQ(camera.kind, NodeKind::Camera);
    // The index is into kf.cameras: the node is named Cam, while mesh 0 is Leaf.
    EXPECT_EQ(camera.target, 0);
    EXPECT_FLOAT_EQ(camera.fov.keys[0].value[0], 45.0f);
    EXPECT_FLOAT_EQ(camera.roll.keys[0].value[0], 5.0f);

    ASSERT_EQ(kf.lightCount, 1);
    const SceneLight& light = kf.lights[0];
    EXPECT_STREQ(light.name, "Spot");
    EXPECT_FLOAT_EQ(light.position.z, 9.0f);
    // Stored colour bytes come back as fractions, 255 as 1.0.
    EXPECT_FLOAT_EQ(light.color[0], 1.0f);
    EXPECT_FLOAT_EQ(light.color[1], 0.0f);
    EXPECT_TRUE(light.spot);
    EXPECT_FLOAT_EQ(light.hotspot, 20.0f);
    EXPECT_FLOAT_EQ(light.falloff, 30.0f);
    EXPECT_TRUE(light.off);
}

// One change to the scene of chain() and what must come of it. `parents` and `keys` need one entry
// for each node: the test takes the expected node count from `parents` and indexes both lists with
// it.
struct HostileCase {
    const char* name;
    std::function<void(Scene&)> change;
    std::vector<int32_t> parents;  // resolved parent of each node
    std::vector<int32_t> keys;     // position keys of each node
};

// A is the root, B hangs from A and C from B. Each id equals its node's index, so the untouched
// scene resolves to the parents -1, 0, 1, and a case can be read as its difference from that.
Scene chain() {
    Scene s = animatedScene();
    s.objects = {unitTriangle("A"), unitTriangle("B"), unitTriangle("C")};
    s.keyframer->nodes = {objectNode(0, "A"), objectNode(1, "B", 0), objectNode(2, "C", 1)};
    return s;
}

class HostileKeyframer : public ::testing::TestWithParam<HostileCase> {};

// importBytes has already run the model check on the result; what remains here is the exact
// repair, link by link and key by key. The import's status is left open.
TEST_P(HostileKeyframer, StaysSafeAndBounded) {
    Scene scene = chain();
    GetParam().change(scene);
    auto in = importBytes(writeScene(scene), "model.3ds", keepKeyframer);
    ASSERT_NE(in->model.keyframer, nullptr);
    const Keyframer& kf = *in->model.keyframer;
    // Must stop the test on a mismatch, because the loop indexes the expected lists by node.
    ASSERT_EQ(static_cast<size_t>(kf.nodeCount), GetParam().parents.size());
    for (int32_t i = 0; i < kf.nodeCount; ++i) {
        EXPECT_EQ(kf.nodes[i].parent, GetParam().parents[static_cast<size_t>(i)]) << "node " << i;
        EXPECT_EQ(kf.nodes[i].position.keyCount, GetParam().keys[static_cast<size_t>(i)]) << "node " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileKeyframer,
    ::testing::Values(
        HostileCase{"Valid", [](Scene&) {}, {-1, 0, 1}, {1, 1, 1}},
        HostileCase{
            "UnknownParentGoesToRoot", [](Scene& s) { s.keyframer->nodes[2].parent = 40; }, {-1, 0, -1}, {1, 1, 1}},
        HostileCase{"OwnParent", [](Scene& s) { s.keyframer->nodes[1].parent = 1; }, {-1, -1, 1}, {1, 1, 1}},
        // A -> C -> B -> A: the walk from A breaks the link that closes the loop.
        HostileCase{"CycleBroken", [](Scene& s) { s.keyframer->nodes[0].parent = 2; }, {2, -1, 1}, {1, 1, 1}},
        HostileCase{"DuplicateIdFirstWins",
                    [](Scene& s) {
                        // Nodes 0 and 1 now share id 0, and both B and C name parent 0. Each
                        // resolves to index 0, the first holder of the id; B does not become its
                        // own parent.
                        s.keyframer->nodes[1].id = 0;
                        s.keyframer->nodes[2].parent = 0;
                    },
                    {-1, 0, 0},
                    {1, 1, 1}},
        HostileCase{"NoIdsNumberedInOrder",
                    [](Scene& s) {
                        // With no usable ids the nodes count as 0, 1, 2 in stored order, so the
                        // parent ids 0 and 1 still find A and B.
                        for (KfNode& n : s.keyframer->nodes) n.id = -1;
                    },
                    {-1, 0, 1},
                    {1, 1, 1}},
        HostileCase{"KeyCountCutToTheChunk",
                    [](Scene& s) { s.keyframer->nodes[1].position.declaredKeys = 1000000000; },
                    {-1, 0, 1},
                    {1, 1, 1}},
        HostileCase{"KeyCountBelowKeys",
                    [](Scene& s) { s.keyframer->nodes[1].position.declaredKeys = 0; },
                    {-1, 0, 1},
                    {1, 0, 1}},
        HostileCase{"KeyCutShort",
                    [](Scene& s) {
                        // The second key's spline flags ask for five floats the chunk lacks.
                        KfKey k;
                        k.frame = 5;
                        k.flags = 0x1F;
                        s.keyframer->nodes[0].position.keys.push_back(k);
                        // The count agrees with the two keys pushed, so it is not what removes the
                        // second one. The expected count of 1 means an incomplete key is dropped
                        // whole, not kept half filled.
                        s.keyframer->nodes[0].position.declaredKeys = 2;
                    },
                    {-1, 0, 1},
                    {1, 1, 1}}),
    [](const ::testing::TestParamInfo<HostileCase>& row) { return std::string(row.param.name); });

// The loop is built directly in the model, so the safety pass is tested by itself, without the
// reader that resolves parents by id.
TEST(Keyframer, SafetyPassBreaksACycleMadeInMemory) {
    Model model;
    // The model owns this and the node array below; freeModelArrays at the end releases both.
    model.keyframer = new Keyframer();
    Keyframer& kf = *model.keyframer;
    kf.hasBlock = true;
    // The parentheses value-initialise the nodes, so the fields not set below do not hold leftover
    // memory.
    kf.nodes = new KeyframerNode[3]();
    kf.nodeCount = kf.nodeCapacity = 3;
    for (int32_t i = 0; i < 3; ++i) {
        kf.nodes[i].id = 10 + i;
        // The model has no objects, so no target index would be valid; -1 names none.
        kf.nodes[i].target = -1;
    }
    // 10 -> 12 -> 11 -> 10, resolved as if a reader had trusted the ids.
    kf.nodes[0].parent = 2;
    kf.nodes[2].parent = 1;
    kf.nodes[1].parent = 0;
    EXPECT_FALSE(isModelSafeToDraw(model));
    // The stored ids are made to agree with the links: node 0 names id 12, which is node 2, node 2
    // names 11 and node 1 names 10.
    kf.nodes[0].parentId = 12;
    kf.nodes[2].parentId = 11;
    kf.nodes[1].parentId = 10;
    SafetyReport report;
    makeModelSafeToDraw(model, report);
    EXPECT_TRUE(isModelSafeToDraw(model));
    EXPECT_EQ(kf.nodes[1].parent, -1);  // the walk from node 0 closes the loop at node 1's link
    // One cut is enough. The other links stay, leaving node 0 under 2 and node 2 under 1, with
    // node 1 as the root.
    EXPECT_EQ(kf.nodes[0].parent, 2);
    freeModelArrays(model);
    EXPECT_EQ(model.keyframer, nullptr);
}

TEST(Keyframer, MemoryLimitEndsTheImportSafely) {
    Scene scene = chain();
    // Adds ids 3 to 2002, all children of node 0, to the three nodes of chain(), 2003 in all.
    for (int i = 0; i < 2000; ++i) scene.keyframer->nodes.push_back(objectNode(3 + i, "A", 0));
    const std::vector<uint8_t> bytes = writeScene(scene);
    auto in = importBytes(bytes, "model.3ds", [](LoadOptions& options) {
        options.keepKeyframer = true;
        options.memoryLimit = 256 * 1024;
    });
    EXPECT_FALSE(in->ok);
    EXPECT_EQ(in->status, ImportStatus::MemoryLimit);
    ASSERT_NE(in->model.keyframer, nullptr);
    // The limit must fall inside the node list: some nodes were kept and some were not.
    EXPECT_GT(in->model.keyframer->nodeCount, 0);
    EXPECT_LT(in->model.keyframer->nodeCount, 2003);
    // The same bytes without the low limit give all 2003 nodes, so it was the limit and not the
    // file that ended the first import.
    auto free = importBytes(bytes, "model.3ds", keepKeyframer);
    EXPECT_TRUE(free->ok);
    EXPECT_EQ(free->model.keyframer->nodeCount, 2003);
}

TEST(Keyframer, FileEndingInsideANodeKeepsWhatWasRead) {
    std::vector<uint8_t> bytes = writeScene(hierarchy());
    // The sizes written in the chunk headers still describe the whole file, so the reader runs out
    // of bytes inside a chunk it has entered.
    bytes.resize(bytes.size() - 20);
    auto in = importBytes(bytes, "model.3ds", keepKeyframer);
    EXPECT_EQ(in->status, ImportStatus::EndedEarly);
    ASSERT_NE(in->model.keyframer, nullptr);
    // The count still includes the last node, the one the cut fell into; it is kept with what had
    // been read of it.
    EXPECT_EQ(in->model.keyframer->nodeCount, 4);
}

}  // namespace
