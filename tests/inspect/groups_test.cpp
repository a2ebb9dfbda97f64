// SPDX-License-Identifier: MIT
// Material groups and smoothing groups in `summary` and in `json --groups`; the default
// document stays as it was.
#include <regex>

#include "face_group_files.h"
#include "json_value.h"
#include "tool_runner.h"

using namespace import3ds;

namespace {

// The box with "Red" on faces 0-5, "Blue" on 6-10, a group naming no material, and one
// smoothing group per side.
std::vector<uint8_t> groupedBox(bool smoothing) {
    Scene layout = boxScene();
    // The order fixes the indices the tests expect: "Red" is material 0 and "Blue" is 1.
    layout.materials = {{"Red", {255, 0, 0}}, {"Blue", {0, 0, 255}}};
    // Each of the twelve faces is in exactly one group. "Gone" has to stay last, because the
    // summary test expects the object's material to come from the last group.
    layout.objects[0].groups = {{"Red", {0, 1, 2, 3, 4, 5}}, {"Blue", {6, 7, 8, 9, 10}}, {"Gone", {11}}};
    layout.objects[0].smoothing = smoothing;
    // Set even when smoothing is false; the tests then expect "no" in the summary and null in the
    // JSON.
    layout.objects[0].masks = sideMasks();
    return writeScene(layout);
}

TEST_F(InspectTest, SummaryListsEachObjectsGroupsAndSmoothing) {
    for (bool smoothing : {true, false}) {
        writeFile("g.3ds", groupedBox(smoothing));
        ToolRun r = run({"summary", "g.3ds"});
        EXPECT_EQ(r.status, 0);
        const std::vector<std::string> lines = splitLines(r.out);
        // Stops the test before lines[3] and lines[4] are read from output that is too short.
        ASSERT_GE(lines.size(), 5u) << r.out;
        EXPECT_EQ(lines[3], "  [0] \"mesh\": 8 vertices, 12 faces, 0 texture coordinates, material -1"
                            " (its group names no known material)")
            << "the object's material is the last group's, which names none";
        // The last group has a single face, which covers the singular "1 face" beside the plural.
        EXPECT_EQ(lines[4], std::string("      material groups: \"Red\" (material 0) 6 faces, \"Blue\" (material 1) "
                                        "5 faces, \"Gone\" (no known material) 1 face; smoothing groups: ") +
                                (smoothing ? "yes" : "no"));
    }
}

TEST_F(InspectTest, SummaryListsSixteenGroupsAndCountsTheRest) {
    Scene layout = boxScene();
    layout.materials = {{"Red", {255, 0, 0}}};
    for (uint16_t f = 0; f < 12; ++f) layout.objects[0].groups.push_back({"Red", {f}});
    // The box has just twelve faces, so a second round names each again to reach 24 groups. Groups
    // with the same name and the same face must still be listed apart.
    for (uint16_t f = 0; f < 12; ++f) layout.objects[0].groups.push_back({"Red", {f}});
    writeFile("many.3ds", writeScene(layout));
    ToolRun r = run({"summary", "many.3ds"});
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> lines = splitLines(r.out);
    ASSERT_GE(lines.size(), 5u) << r.out;
    std::string expected = "      material groups:";
    for (int i = 0; i < 16; ++i) expected += std::string(i ? ", " : " ") + "\"Red\" (material 0) 1 face";
    // Sixteen entries are printed; the other eight show up only in the total of 24.
    EXPECT_EQ(lines[4], expected + ", ... (24 groups in all); smoothing groups: no");
}

TEST_F(InspectTest, JsonWithGroupsAddsTwoKeysPerObjectAndNothingElse) {
    writeFile("g.3ds", groupedBox(true));
    const ToolRun plain = run({"json", "g.3ds"});
    const ToolRun groups = run({"json", "--groups", "g.3ds"});
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(groups.status, 0);
    EXPECT_EQ(plain.out.find("faceGroups"), std::string::npos);
    // Without the two new keys the document is the default one, byte for byte.
    const std::regex added(",\"faceGroups\":\\[[^\\n]*?\\],\"smoothingMasks\":(null|\\[[0-9,]*\\])");
    // The lazy match runs on past the brackets closing each inner face list, until a bracket is
    // followed directly by the smoothingMasks key. Both forms of that key's value, null and a list
    // of numbers, are removed.
    EXPECT_EQ(std::regex_replace(groups.out, added, ""), plain.out);

    JsonValue doc;
    std::string error;
    ASSERT_TRUE(parseJson(groups.out, doc, error)) << error;
    const JsonValue& object = doc.get("objects")->items.at(0);
    const JsonValue* faceGroups = object.get("faceGroups");
    ASSERT_NE(faceGroups, nullptr);
    ASSERT_EQ(faceGroups->items.size(), 3u);
    const JsonValue& blue = faceGroups->items[1];
    EXPECT_EQ(blue.get("name")->text, "Blue");
    // Numbers are compared by their spelling in the document, so "1.0" would fail here.
    EXPECT_EQ(blue.get("materialIndex")->text, "1");
    ASSERT_EQ(blue.get("faces")->items.size(), 5u);
    // "Blue" holds faces 6 to 10, so its fifth entry is 10.
    EXPECT_EQ(blue.get("faces")->items[4].text, "10");
    // A group whose name matches no material is still listed, with index -1.
    EXPECT_EQ(faceGroups->items[2].get("materialIndex")->text, "-1");
    const JsonValue* masks = object.get("smoothingMasks");
    ASSERT_NE(masks, nullptr);
    ASSERT_EQ(masks->items.size(), 12u);
    // With two faces per side, face 11 is on the sixth side, whose bit is 1 << 5 = 32.
    EXPECT_EQ(masks->items[11].text, "32");

    writeFile("n.3ds", groupedBox(false));
    ASSERT_TRUE(parseJson(run({"json", "--groups", "n.3ds"}).out, doc, error)) << error;
    // Without smoothing data the key stays in the object with the value null, which a reader can
    // tell from an empty list.
    EXPECT_EQ(doc.get("objects")->items.at(0).get("smoothingMasks")->type, JsonValue::Type::Null);
}

TEST_F(InspectTest, GroupsIsAnOptionOfJsonOnly) {
    // The file is a valid one, so the status 2 below comes from the option and not from a failed
    // import.
    writeFile("g.3ds", groupedBox(true));
    for (const char* command : {"summary", "tree", "log"}) {
        const ToolRun r = run({command, "--groups", "g.3ds"});
        EXPECT_EQ(r.status, 2) << command;
    }
}

}  // namespace
