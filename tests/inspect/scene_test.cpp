// SPDX-License-Identifier: MIT
// The keyframer's scene in `summary` (the node tree, cameras, lights) and in `json --nodes`;
// the default document stays as it was.
#include "import3ds/keyframer.h"
#include "json_value.h"
#include "writers3ds/keyframer_writer.h"
#include "tool_runner.h"

using namespace import3ds;

namespace {

// Checks how the tool reports a keyframer scene, once as text and once as JSON. sceneFile() puts
// one scene together, and each test writes it to the scratch directory, runs the executable on it
// and compares the output. The expected text, the array indexes and the numbers in both tests come
// from that scene, so a change to its nodes, keys, camera or light has to be followed in both.
// triangle() gives the mesh identity axes, which is why the JSON test expects 1 as the first
// matrix element.
SceneObject triangle(const std::string& name) {
    SceneObject m = unitTriangle(name);
    m.meshMatrix = IDENTITY_AXES;
    return m;
}

// A dummy holding two instances of one mesh, the second one moving, a node naming no
// object, a camera and a spot light.
std::vector<uint8_t> sceneFile() {
    Scene s = animatedScene();
    s.objects = {triangle("Wheel")};
    s.cameras = {{"Cam", {0, -10, 2}, {0, 0, 0}, 0, 35}};
    KfLight spot;
    spot.name = "Spot";
    spot.position = {1, 2, 3};
    spot.spot = true;
    spot.hotspot = 20;
    spot.falloff = 40;
    s.lights = {spot};
    s.keyframer->segmentEnd = 50;
    s.keyframer->currentFrame = 5;
    KfNode group;
    group.id = 0;
    group.name = "$$$DUMMY";
    group.instance = "Axle";
    // The third argument is the id of the parent node: both wheels hang under the dummy with id 0,
    // and the JSON test reads that 0 back as "parent".
    KfNode front = objectNode(1, "Wheel", 0), back = objectNode(2, "Wheel", 0);
    front.instance = "Front";
    back.instance = "Back";
    KfKey end;
    end.frame = 50;
    end.flags = KEY_TENSION | KEY_EASE_FROM;
    // The first slot comes out as "tension" (0.5) and the last as "easeFrom" (0.25) in the JSON;
    // the two flags set above print together as 17.
    end.params = {0.5f, 0, 0, 0, 0.25f};
    end.value = {4, 0, 0};
    // Appended after the key that objectNode() already put there, so the JSON test finds two
    // position keys and this one at index 1.
    back.position.keys.push_back(end);
    // Back (id 2) stands before Front (id 1) on purpose: both outputs must keep the file's order
    // and not sort by id. Parent 9 belongs to no node, so Ghost has to appear at the top level.
    s.keyframer->nodes = {group, back, front, objectNode(3, "Ghost", 9)};
    return writeScene(s);
}

TEST_F(InspectTest, SummaryListsTheNodeTreeCamerasAndLights) {
    writeFile("s.3ds", sceneFile());
    ToolRun r = run({"summary", "s.3ds"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string expected =
        "Keyframer: frames 0 to 50, current frame 5, 4 nodes, animated\n"
        "  [id 0] \"$$$DUMMY\" instance \"Axle\" (dummy)\n"
        "    [id 2] \"Wheel\" instance \"Back\" (object 0), animates position\n"
        "    [id 1] \"Wheel\" instance \"Front\" (object 0)\n"
        "  [id 3] \"Ghost\" (no such object)\n"
        "Cameras: 1\n"
        "  [0] \"Cam\": position 0 -10 2, target 0 0 0, roll 0, lens 35 mm\n"
        "Lights: 1\n"
        "  [0] \"Spot\": position 1 2 3, colour 1 1 1, spot hotspot 20 falloff 40\n"
        "Totals:";
    // A search, not a full comparison: the block must appear unbroken and run straight into the
    // totals, while the lines before it are left to the summary tests.
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
}

TEST_F(InspectTest, JsonNodesGivesEveryNodeTrackAndKey) {
    writeFile("s.3ds", sceneFile());
    ToolRun plain = run({"json", "s.3ds"});
    ToolRun r = run({"json", "--nodes", "s.3ds"});
    EXPECT_EQ(r.status, 0) << r.err;
    JsonValue doc, plainDoc;
    std::string error;
    ASSERT_TRUE(parseJson(r.out, doc, error)) << error;
    ASSERT_TRUE(parseJson(plain.out, plainDoc, error)) << error;
    EXPECT_EQ(plainDoc.get("nodes"), nullptr) << "the default document is unchanged";
    // The last two characters of the plain output are left out, because the longer document goes
    // on with further members where the plain one closes.
    EXPECT_EQ(r.out.compare(0, plain.out.size() - 2, plain.out, 0, plain.out.size() - 2), 0)
        << "the scene follows the default document's members";

    const JsonValue* frames = doc.get("frames");
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->get("current")->text, "5");
    const JsonValue* nodes = doc.get("nodes");
    ASSERT_NE(nodes, nullptr);
    // Stops the test before nodes 1 and 3 are indexed below.
    ASSERT_EQ(nodes->items.size(), 4u);
    const JsonValue& back = nodes->items[1];
    EXPECT_EQ(back.get("id")->text, "2");
    EXPECT_EQ(back.get("kind")->text, "object");
    EXPECT_EQ(back.get("instance")->text, "Back");
    EXPECT_EQ(back.get("parent")->text, "0");
    EXPECT_EQ(back.get("target")->text, "0");
    ASSERT_EQ(back.get("meshMatrix")->items.size(), 4u);
    EXPECT_EQ(back.get("meshMatrix")->items[0].items[0].text, "1");
    const JsonValue* keys = back.get("position")->get("keys");
    ASSERT_EQ(keys->items.size(), 2u);
    const JsonValue& key = keys->items[1];
    EXPECT_EQ(key.get("frame")->text, "50");
    EXPECT_EQ(key.get("flags")->text, "17");
    EXPECT_EQ(key.get("tension")->text, "0.5");
    EXPECT_EQ(key.get("easeFrom")->text, "0.25");
    EXPECT_EQ(key.get("value")->items[0].text, "4");
    // A member that does not apply is present with the value null, not left out; get() gives
    // nullptr for an absent one, as the check on plainDoc shows.
    EXPECT_EQ(back.get("fov")->type, JsonValue::Type::Null);
    EXPECT_EQ(nodes->items[0].get("meshMatrix")->type, JsonValue::Type::Null);
    EXPECT_EQ(nodes->items[3].get("parent")->text, "-1") << "an unknown parent id is the root";
    // No object is called Ghost, so the node has no object index to give.
    EXPECT_EQ(nodes->items[3].get("target")->text, "-1");

    const JsonValue* cameras = doc.get("cameras");
    ASSERT_EQ(cameras->items.size(), 1u);
    EXPECT_EQ(cameras->items[0].get("lens")->text, "35");
    const JsonValue* lights = doc.get("lights");
    ASSERT_EQ(lights->items.size(), 1u);
    EXPECT_EQ(lights->items[0].get("spot")->get("falloff")->text, "40");
    EXPECT_EQ(lights->items[0].get("off")->type, JsonValue::Type::Bool);
}

}  // namespace
