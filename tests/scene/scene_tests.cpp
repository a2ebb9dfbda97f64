// SPDX-License-Identifier: MIT
// The scene evaluation on generated files: hierarchy, pivots, instances, mirrored meshes,
// nodes without tracks, every spline parameter, relative rotations, hostile parents and an
// animated camera; a file without animation draws its stored vertices bit for bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "import3ds/keyframer.h"
#include "import3ds/model_importer.h"
#include "writers3ds/keyframer_writer.h"
#include "scene3ds/scene_bake.h"
#include "scene3ds/scene_evaluation.h"

using namespace import3ds;

namespace {

constexpr float PI = 3.14159265f;

// Owns the arrays of its model and frees them once, in the destructor, so copying is deleted: two
// copies would free the same arrays. The deleted copy also leaves no implicit move, which is why
// load() hands it out in a unique_ptr.
struct Loaded {
    Model model;
    SceneEvaluation scene;
    Loaded() = default;
    Loaded(const Loaded&) = delete;
    ~Loaded() { freeModelArrays(model); }
};

// Takes a description through the whole path: bytes, a file on disk, the importer, then the scene.
// The process id in the name keeps test processes that run side by side off each other's file.
// Tests of one process share the path one after another, so the file is removed as soon as it has
// been read.
std::unique_ptr<Loaded> load(const Scene& description) {
    const std::string path = ::testing::TempDir() + "scene_" + std::to_string(getpid()) + ".3ds";
    const std::vector<uint8_t> bytes = writeScene(description);
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    auto out = std::make_unique<Loaded>();
    ModelImporter importer;
    importer.setLog(nullptr);
    // Must be set before the import: the scene is built from the nodes and tracks of the keyframer
    // part, not from the meshes alone.
    importer.setKeepKeyframer(true);
    EXPECT_TRUE(importer.importFile(out->model, path.c_str()));
    std::remove(path.c_str());
    EXPECT_TRUE(isModelSafeToDraw(out->model));
    out->scene.prepare(out->model);
    return out;
}

// A mesh matrix without rotation, in the file's layout: the images of the x, y and z axes, three
// numbers each, then the origin. A quarter turn about z in the same layout starts 0, 1, 0, -1, 0,
// 0, since x goes to y and y to -x.
std::array<float, 12> at(float x, float y, float z) { return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z}; }

// Fails for each instance that fell back on its stored vertices, the flag that the sheared mesh
// below raises. Tests call it to show that their nodes and mesh matrices fit together, before or
// besides checking positions.
void expectAgreement(const Loaded& in) {
    for (const SceneInstance& i : in.scene.instances()) EXPECT_FALSE(i.keptAsStored) << "object " << i.object;
}

// The length of `value` depends on the track: three numbers for position and scale, four for
// rotation (angle in radians, then axis), one for a field of view. Flags and spline parameters
// keep their defaults; withParams() sets them.
KfKey key(uint32_t frame, std::vector<float> value) {
    KfKey k;
    k.frame = frame;
    k.value = std::move(value);
    return k;
}

// File coordinates of a model point.
Vec3 toFile(const Vec3& p) { return {p.x, -p.z, p.y}; }

// Compares each component with an absolute tolerance, because the turned positions come from float
// angles such as -PI / 2 and do not land exactly on whole numbers.
void expectNear(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// The drawn vertex `v` of instance `i`, in file coordinates.
Vec3 drawn(const Loaded& in, size_t i, int32_t v) {
    // `i` counts instances, which follow the order of the nodes in the file, not the objects: with
    // nodes Leaf, Root, Mid, index 0 is Leaf. The buffer needs one entry for each vertex of the
    // instance's object, as drawnVertices() gets a bare pointer. The result belongs to the frame
    // evaluated last.
    const SceneInstance& instance = in.scene.instances()[i];
    std::vector<Vec3> out(static_cast<size_t>(in.model.objects[static_cast<size_t>(instance.object)].vertexCount));
    in.scene.drawnVertices(instance, out.data());
    return toFile(out[static_cast<size_t>(v)]);
}

// Compares bytes, not rounded values: a trip of the vertices through a matrix and its inverse
// could change the last bits. B is turned and shifted so that the check covers more than an
// identity placement.
TEST(Scene, WithoutAnimationDrawsTheStoredVerticesExactly) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("A"), unitTriangle("B")};
    placeByMatrix(s.objects[1], {0, 1, 0, -1, 0, 0, 0, 0, 1, 3, 3, 3});
    s.keyframer->nodes = {objectNode(0, "A"), objectNode(1, "B")};
    s.keyframer->nodes[1].position = constantTrack({3, 3, 3});
    // The measured convention: a mesh turned a quarter about z stores the key -pi/2.
    s.keyframer->nodes[1].rotation = constantTrack({-PI / 2, 0, 0, 1});
    auto in = load(s);
    ASSERT_EQ(in->scene.instances().size(), 2u);
    for (const SceneInstance& i : in->scene.instances()) {
        EXPECT_FALSE(i.keptAsStored) << i.object;
        EXPECT_FALSE(i.mirrored);
        const MeshObject& o = in->model.objects[static_cast<size_t>(i.object)];
        std::vector<Vec3> out(static_cast<size_t>(o.vertexCount));
        in->scene.drawnVertices(i, out.data());
        EXPECT_EQ(std::memcmp(out.data(), o.positions, sizeof(Vec3) * out.size()), 0) << o.name;
    }
    EXPECT_FALSE(in->scene.animated());
}

TEST(Scene, HierarchyStoredOutOfOrderComposesByParentId) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("Root"), unitTriangle("Mid"), unitTriangle("Leaf")};
    // Root at (10,0,0); Mid (0,5,0) below it, turned a quarter about z; Leaf (0,0,2) below Mid.
    placeByMatrix(s.objects[0], at(10, 0, 0));
    // The stored matrices are world poses, the node tracks are relative to the parent. Mid is
    // (10,0,0) + (0,5,0) = (10,5,0) with a quarter turn; Leaf adds (0,0,2), which a turn about z
    // leaves alone, and inherits the turn, giving (10,5,2).
    placeByMatrix(s.objects[1], {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 5, 0});
    placeByMatrix(s.objects[2], {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 5, 2});
    KfNode leaf = objectNode(2, "Leaf", 1), root = objectNode(0, "Root"), mid = objectNode(1, "Mid", 0);
    root.position = constantTrack({10, 0, 0});
    mid.position = constantTrack({0, 5, 0});
    leaf.position = constantTrack({0, 0, 2});
    // Mid turns a further quarter by frame 10, carrying Leaf with it.
    mid.rotation.keys = {key(0, {-PI / 2, 0, 0, 1}), key(10, {-PI / 2, 0, 0, 1})};
    // The child comes before both of its ancestors, so an evaluation that went through the nodes
    // in file order would use a parent pose not yet computed.
    s.keyframer->nodes = {leaf, root, mid};
    auto in = load(s);
    expectAgreement(*in);
    expectNear(drawn(*in, 0, 1), {10, 6, 2}, "leaf x vertex as stored");
    // Two quarters make a half turn, so Leaf's x axis now points along -x: (10,5,2) + (-1,0,0) =
    // (9,5,2). Its origin lies on Mid's axis and must stay.
    in->scene.evaluate(10);
    expectNear(drawn(*in, 0, 1), {9, 5, 2}, "leaf x vertex turned with its parent");
    expectNear(drawn(*in, 0, 0), {10, 5, 2}, "leaf origin on the turning axis");
    expectNear(drawn(*in, 1, 1), {11, 0, 0}, "root unmoved");
}

// A mesh point p goes to R(p - pivot) + position. With pivot and position both (1,0,0) and a half
// turn, (0,0,0) becomes (2,0,0), (1,0,0) stays, and (1,1,0) becomes (1,-1,0). The same map written
// as a mesh matrix has the axes -x, -y, z and the origin (2,0,0).
TEST(Scene, PivotIsTheCentreOfRotation) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("A")};
    KfNode n = objectNode(0, "A");
    n.hasPivot = true;
    n.pivot = {1, 0, 0};
    n.position = constantTrack({1, 0, 0});
    n.rotation = constantTrack({-PI, 0, 0, 1});
    s.keyframer->nodes = {n};
    s.objects[0].positions = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    s.keyframer->currentFrame = 5;
    // The stored pose is the half turn about the pivot: stored vertices come back.
    s.objects[0].meshMatrix = MeshAxes{-1, 0, 0, 0, -1, 0, 0, 0, 1, 2, 0, 0};
    s.objects[0].positions = {2, 0, 0, 1, 0, 0, 1, -1, 0};
    auto in = load(s);
    ASSERT_EQ(in->scene.instances().size(), 1u);
    EXPECT_FALSE(in->scene.instances()[0].keptAsStored);
    expectNear(drawn(*in, 0, 1), {1, 0, 0}, "the pivot stays");
    expectNear(drawn(*in, 0, 0), {2, 0, 0}, "a vertex across the pivot");
}

// Mirroring is judged on the step from stored to drawn vertices, not on the node's scale. For m1
// the node's flip and the undone flip of the mesh matrix cancel, so the winding stays. For m2 the
// undone flip is left alone: stored (-1,0,0) goes back to (1,0,0), then moves to (1,5,0), and the
// faces must be re-wound.
TEST(Scene, EveryNodeOfAMeshIsAnInstanceAndMirroringReWinds) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("A"), unitTriangle("M")};
    // M is mirrored in x: stored vertices already placed by its matrix.
    s.objects[1].meshMatrix = MeshAxes{-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    s.objects[1].positions = {0, 0, 0, -1, 0, 0, 0, 1, 0};
    KfNode a1 = objectNode(0, "A"), a2 = objectNode(1, "A"), m1 = objectNode(2, "M"), m2 = objectNode(3, "M");
    // Both nodes name the same mesh, so the instance names are what tells them apart.
    a1.instance = "one";
    a2.instance = "two";
    a2.position = constantTrack({5, 0, 0});
    m1.scale = constantTrack({-1, 1, 1});  // the node reproduces the mirrored matrix
    m2.position = constantTrack({0, 5, 0});  // a plain placement of the mirrored mesh
    s.keyframer->nodes = {a1, a2, m1, m2};
    auto in = load(s);
    const auto& instances = in->scene.instances();
    ASSERT_EQ(instances.size(), 4u);
    EXPECT_EQ(instances[0].object, 0);
    EXPECT_EQ(instances[1].object, 0);
    expectNear(drawn(*in, 1, 1), {6, 0, 0}, "second instance");
    EXPECT_FALSE(instances[2].mirrored);  // stored faces already face outward
    expectNear(drawn(*in, 2, 1), {-1, 0, 0}, "mirrored mesh as stored");
    EXPECT_TRUE(instances[3].mirrored);   // stored to drawn flips x: faces re-wound
    expectNear(drawn(*in, 3, 1), {1, 5, 0}, "mirrored mesh placed plainly");
    for (const SceneInstance& i : instances) EXPECT_FALSE(i.keptAsStored);
}

// Base has no tracks at all, so its pose has to come from its mesh matrix at (3,0,0). Taking it as
// the identity instead would put Top's x vertex at (1,0,2) on frame 10 rather than at (4,0,2).
TEST(Scene, NodeWithoutTracksKeepsItsMeshMatrixForItselfAndItsChildren) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("Base"), unitTriangle("Top")};
    placeByMatrix(s.objects[0], at(3, 0, 0));
    placeByMatrix(s.objects[1], at(3, 0, 1));
    KfNode base;
    base.id = 0;
    base.name = "Base";
    KfNode top = objectNode(1, "Top", 0);
    top.position.keys = {key(0, {0, 0, 1}), key(10, {0, 0, 2})};
    s.keyframer->nodes = {base, top};
    auto in = load(s);
    expectAgreement(*in);
    expectNear(drawn(*in, 0, 1), {4, 0, 0}, "base as stored");
    in->scene.evaluate(10);
    expectNear(drawn(*in, 1, 1), {4, 0, 2}, "top moved under the base's matrix");
    expectNear(drawn(*in, 0, 1), {4, 0, 0}, "base still");
}

TEST(Scene, ShearedMeshMatrixKeepsTheStoredVertices) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("Roof")};
    // The y axis (0.5,1,0) is not at right angles to x. A position, a rotation and a scale along
    // the mesh's own axes keep the axes perpendicular, so this node cannot reproduce the matrix.
    s.objects[0].meshMatrix = MeshAxes{1, 0, 0, 0.5f, 1, 0, 0, 0, 1, 0, 0, 0};
    s.keyframer->nodes = {objectNode(0, "Roof")};
    s.keyframer->nodes[0].position.keys.push_back(key(10, {0, 0, 4}));
    auto in = load(s);
    ASSERT_EQ(in->scene.keptAsStoredCount(), 1);
    EXPECT_TRUE(in->scene.instances()[0].keptAsStored);
    expectNear(drawn(*in, 0, 1), {1, 0, 0}, "stored at the current frame");
    // The node has moved by (0,0,4) since the stored pose, and that shift is added to the stored
    // vertex: (1,0,0) becomes (1,0,4).
    in->scene.evaluate(10);
    expectNear(drawn(*in, 0, 1), {1, 0, 4}, "the motion applies relative to the stored pose");
}

// One row of the spline table. The keys differ in x alone, so one expected number is enough.
// `name` becomes part of the test's name, so it must be unique and made of letters and digits.
struct SplineCase {
    const char* name;
    std::vector<KfKey> keys;
    float frame;
    float x;  // position x at the frame
};

// The order of `params` is tension, continuity, bias, ease to, ease from, and `flags` tells which
// of them the key carries. The key is taken by value, so the shared K0, K10 and K20 stay plain.
KfKey withParams(KfKey k, uint16_t flags, std::array<float, 5> params) {
    k.flags = flags;
    k.params = params;
    return k;
}

class Splines : public ::testing::TestWithParam<SplineCase> {};

// Vertex 0 lies at the mesh origin, so its drawn x is the value of the position track itself.
TEST_P(Splines, PositionFollowsTheKeysParameters) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("A")};
    KfNode n = objectNode(0, "A");
    n.position.keys = GetParam().keys;
    s.keyframer->nodes = {n};
    auto in = load(s);
    EXPECT_TRUE(in->scene.animated());
    in->scene.evaluate(GetParam().frame);
    EXPECT_NEAR(drawn(*in, 0, 0).x, GetParam().x, 1e-4f);
}

// Expected values from the Hermite form p = h1 p0 + h2 p1 + h3 out0 + h4 in1 with the
// Kochanek-Bartels tangents; 0 -> 10 over frames 0..10, or 0, 10, 10 at frames 0, 10, 20.
const KfKey K0 = key(0, {0, 0, 0}), K10 = key(10, {10, 0, 0}), K20 = key(20, {10, 0, 0});
// At the middle of a segment from 0 to 10 the form gives 5 + (out0 - in1) / 8. With a third key,
// in1 = 5 and the end tangent is out0 = 15 - in1 / 2 = 12.5, giving 5.9375. Continuity 0.5 makes
// in1 2.5, bias 0.5 makes it 7.5, tension 0.25 makes it 3.75. Full tension at both ends leaves
// h2(0.25) = 0.15625, so 1.5625. Easing bends the time instead: 0.5 becomes 0.25 when easing from
// the first key and 0.75 when easing to the second.
INSTANTIATE_TEST_SUITE_P(
    Keys, Splines,
    ::testing::Values(SplineCase{"Linear", {K0, K10}, 5, 5}, SplineCase{"BeforeFirstKey", {key(4, {0, 0, 0}), K10}, 1, 0},
                      SplineCase{"AfterLastKey", {K0, K10}, 50, 10},
                      SplineCase{"Tension", {withParams(K0, KEY_TENSION, {1, 0, 0, 0, 0}), withParams(K10, KEY_TENSION, {1, 0, 0, 0, 0})}, 2.5f, 1.5625f},
                      SplineCase{"EaseFrom", {withParams(K0, KEY_EASE_FROM, {0, 0, 0, 0, 1}), K10}, 5, 2.5f},
                      SplineCase{"EaseTo", {K0, withParams(K10, KEY_EASE_TO, {0, 0, 0, 1, 0})}, 5, 7.5f},
                      SplineCase{"ThreeKeysPlain", {K0, K10, K20}, 5, 5.9375f},
                      SplineCase{"Continuity", {K0, withParams(K10, KEY_CONTINUITY, {0, 0.5f, 0, 0, 0}), K20}, 5, 6.40625f},
                      SplineCase{"Bias", {K0, withParams(K10, KEY_BIAS, {0, 0, 0.5f, 0, 0}), K20}, 5, 5.46875f},
                      SplineCase{"MiddleTension", {K0, withParams(K10, KEY_TENSION, {0.25f, 0, 0, 0, 0}), K20}, 5, 6.171875f}),
    [](const ::testing::TestParamInfo<SplineCase>& row) { return std::string(row.param.name); });

TEST(Scene, RotationKeysAccumulateRelativeTurns) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("A"), unitTriangle("B")};
    KfNode a = objectNode(0, "A"), b = objectNode(1, "B");
    // Each key of A turns a quarter about z from the one before.
    a.rotation.keys = {key(0, {0, 0, 0, 1}), key(10, {-PI / 2, 0, 0, 1}), key(20, {-PI / 2, 0, 0, 1})};
    // B's one key after the first is a whole turn: followed round, not the short way (none).
    b.rotation.keys = {key(0, {0, 0, 0, 1}), key(40, {-2 * PI, 0, 0, 1})};
    // B ends in the orientation it started in, so blending the two end orientations would show no
    // motion. The angle itself has to be interpolated: frame 10 of 40 is a quarter of the turn.
    s.keyframer->nodes = {a, b};
    auto in = load(s);
    expectAgreement(*in);
    in->scene.evaluate(10);
    expectNear(drawn(*in, 0, 1), {0, 1, 0}, "first quarter");
    in->scene.evaluate(20);
    expectNear(drawn(*in, 0, 1), {-1, 0, 0}, "second quarter added");
    // Goes back from frame 20 to 10: a pose depends on the frame asked for, not on the one
    // evaluated before.
    in->scene.evaluate(10);
    expectNear(drawn(*in, 1, 1), {0, 1, 0}, "a quarter of the whole turn");
    in->scene.evaluate(20);
    expectNear(drawn(*in, 1, 1), {-1, 0, 0}, "half of the whole turn");
    in->scene.evaluate(40);
    expectNear(drawn(*in, 1, 1), {1, 0, 0}, "the whole turn");
}

// `parentOfFirst` is the parent id written for A; B always names A, id 0, as its parent. `a` and
// `b` are world positions, used to place the mesh matrices.
struct ParentCase {
    const char* name;
    uint16_t parentOfFirst;
    std::array<float, 3> a, b;  // where the two nodes are with the link resolved
};

class HostileParents : public ::testing::TestWithParam<ParentCase> {};

// A is (1,0,0) and B (0,2,0) from its parent. With an unknown parent or itself as parent, A
// becomes a root and B lands at (1,2,0). In the cycle B becomes the root at (0,2,0) and A lands at
// (1,2,0). Evaluation must end in each case, with finite matrices.
TEST_P(HostileParents, GoToTheRoot) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("A"), unitTriangle("B")};
    const auto& pa = GetParam().a;
    const auto& pb = GetParam().b;
    placeByMatrix(s.objects[0], at(pa[0], pa[1], pa[2]));
    placeByMatrix(s.objects[1], at(pb[0], pb[1], pb[2]));
    KfNode a = objectNode(0, "A", GetParam().parentOfFirst), b = objectNode(1, "B", 0);
    a.position = constantTrack({1, 0, 0});
    b.position = constantTrack({0, 2, 0});
    s.keyframer->nodes = {a, b};
    auto in = load(s);
    expectAgreement(*in);
    for (const SceneInstance& i : in->scene.instances())
        for (float v : i.matrix.m) EXPECT_TRUE(std::isfinite(v));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileParents,
                         ::testing::Values(ParentCase{"UnknownId", 77, {1, 0, 0}, {1, 2, 0}},
                                           ParentCase{"Itself", 0, {1, 0, 0}, {1, 2, 0}},
                                           // A -> B -> A: the link from B back to A is cut.
                                           ParentCase{"Cycle", 1, {1, 2, 0}, {0, 2, 0}}),
                         [](const ::testing::TestParamInfo<ParentCase>& row) { return std::string(row.param.name); });

// Each expected value differs from the camera's stored record, so a fallback to that record would
// show: the roll is 15 against 0, the target (0,0,3) against the origin. Frame 5 is halfway, hence
// y = -15 and a field of view of 50 degrees.
TEST(Scene, AnimatedCameraFollowsItsNodes) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("A")};
    s.cameras = {{"Cam", {0, -10, 0}, {0, 0, 0}, 0, 36}};
    KfNode cam;
    cam.chunk = KF_CAMERA_NODE;
    cam.id = 0;
    cam.name = "Cam";
    // A node built by hand starts without tracks, so `present` is set along with the keys.
    cam.position.present = true;
    cam.position.keys = {key(0, {0, -10, 0}), key(10, {0, -20, 0})};
    cam.fov.present = true;
    cam.fov.keys = {key(0, {40}), key(10, {60})};
    cam.roll = constantTrack({15});
    KfNode target;
    target.chunk = KF_TARGET_NODE;
    target.id = 1;
    // The target node carries the camera's own name, which is what pairs the two; the chunk kind
    // tells them apart.
    target.name = "Cam";
    target.position = constantTrack({0, 0, 3});
    s.keyframer->nodes = {cam, target, objectNode(2, "A")};
    auto in = load(s);
    ASSERT_EQ(in->scene.cameraCount(), 1);
    in->scene.evaluate(5);
    const CameraView view = in->scene.camera(0);
    expectNear(toFile(view.eye), {0, -15, 0}, "eye");
    expectNear(toFile(view.target), {0, 0, 3}, "target");
    EXPECT_NEAR(view.fieldOfView, 50.0f, 1e-3f);
    EXPECT_NEAR(view.roll, 15.0f, 1e-4f);
}

// With no camera node, position, roll and lens come from the stored camera record: here a roll of
// 5 and a lens of 18.
TEST(Scene, CameraWithoutNodesUsesItsLens) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("A")};
    s.cameras = {{"Cam", {0, -10, 0}, {0, 0, 0}, 5, 18}};
    s.keyframer->nodes = {objectNode(0, "A")};
    auto in = load(s);
    const CameraView view = in->scene.camera(0);
    EXPECT_NEAR(view.fieldOfView, 90.0f, 1e-3f);  // 2 atan(18 / 18)
    EXPECT_NEAR(view.roll, 5.0f, 1e-5f);
    expectNear(toFile(view.eye), {0, -10, 0}, "eye");
}

TEST(Scene, ModelWithoutKeyframerIsEveryObjectOnce) {
    Scene s = animatedScene();
    s.keyframer = std::nullopt;
    s.objects = {unitTriangle("A"), unitTriangle("B")};
    auto in = load(s);
    ASSERT_EQ(in->scene.instances().size(), 2u);
    const Mat4 id = identityMatrix();
    // An instance's matrix leads from stored to drawn vertices, and stored vertices are already
    // placed, so the identity draws them unchanged. The comparison is bitwise, so even a negative
    // zero would fail.
    for (const SceneInstance& i : in->scene.instances()) EXPECT_EQ(std::memcmp(&i.matrix, &id, sizeof(Mat4)), 0);
}

// Baking turns each instance into an object of its own, in instance order, so two meshes with two
// nodes each give four objects. At frame 10 the second A stands at x = 7, which puts its x vertex
// at 8.
TEST(Scene, BakedModelHoldsEveryInstanceAtTheFrame) {
    Scene s = animatedScene();
    s.objects = {unitTriangle("A"), unitTriangle("M")};
    placeByMatrix(s.objects[1], {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    KfNode a1 = objectNode(0, "A"), a2 = objectNode(1, "A"), m1 = objectNode(2, "M"), m2 = objectNode(3, "M");
    a2.position.keys = {key(0, {5, 0, 0}), key(10, {7, 0, 0})};
    m1.scale = constantTrack({-1, 1, 1});
    s.keyframer->nodes = {a1, a2, m1, m2};
    auto in = load(s);
    in->scene.evaluate(10);
    Model baked;
    ASSERT_TRUE(bakeScene(in->model, in->scene, baked));
    ASSERT_EQ(baked.objectCount, 4);
    EXPECT_TRUE(isModelSafeToDraw(baked));
    const MeshObject& source = in->model.objects[0];
    EXPECT_EQ(std::memcmp(baked.objects[0].positions, source.positions, sizeof(Vec3) * 3), 0);
    EXPECT_EQ(std::memcmp(baked.objects[0].normals, source.normals, sizeof(Vec3) * 3), 0);
    expectNear(toFile(baked.objects[1].positions[1]), {8, 0, 0}, "second instance at frame 10");
    expectNear(baked.objects[1].normals[0], source.normals[0], "a shift keeps the normals");
    // The mirrored mesh drawn plainly: its faces go the other way round, its normals flip.
    const MeshObject& mirrored = in->model.objects[1];
    // Swapping the second and third corner reverses a face while its first corner stays. Object 2
    // is drawn as stored and keeps its order; object 3 is flipped in x and needs the swap to go on
    // facing outward.
    EXPECT_EQ(baked.objects[2].faces[0].vertex[1], mirrored.faces[0].vertex[1]) << "as stored";
    EXPECT_EQ(baked.objects[3].faces[0].vertex[1], mirrored.faces[0].vertex[2]);
    EXPECT_EQ(baked.objects[3].faces[0].vertex[2], mirrored.faces[0].vertex[1]);
    // Normals are compared in model coordinates without toFile(): x is the same axis in both
    // systems, so the mirror changes the sign of x alone.
    expectNear(baked.objects[3].normals[0], {-mirrored.normals[0].x, mirrored.normals[0].y, mirrored.normals[0].z},
               "mirrored normal");
    // The baked model has arrays of its own and no Loaded around it, so it is freed here,
    // separately from the source model.
    freeModelArrays(baked);
}

}  // namespace
