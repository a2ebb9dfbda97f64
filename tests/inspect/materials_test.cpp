// SPDX-License-Identifier: MIT
// Material details in `json --materials` and `summary --materials`; the default document
// and summary stay as they were.
#include <cstring>
#include <regex>

#include "import3ds/chunk_ids.h"
#include "json_value.h"
#include "writers3ds/chunk_writer.h"
#include "tool_runner.h"

using namespace import3ds;

namespace {

// A material block with a light grey diffuse colour and nothing else set.
SceneMaterial greyMaterial() {
    SceneMaterial m;
    m.rgb[0] = m.rgb[1] = m.rgb[2] = 200;
    return m;
}

// Two materials: "Glass" says everything (float forms), "Plain" nothing beyond its colour.
std::vector<uint8_t> twoMaterials() {
    // The numbers differ from field to field where they can, so that two values swapped on the way
    // through the tool show up in the tests below.
    SceneMaterial glass = greyMaterial();
    glass.name = "Glass";
    glass.floatForms = true;
    glass.bitmapFile = "bricks.bmp";
    MaterialDetails& d = glass.details;
    d.seen = SEEN_AMBIENT | SEEN_SPECULAR | SEEN_SHININESS | SEEN_SHININESS_STRENGTH | SEEN_TRANSPARENCY |
             SEEN_SELF_ILLUMINATION | SEEN_SHADING;
    // Ambient sets only its first component and specular only its second, which tells the two
    // colours apart and fixes the component order.
    d.ambient[0] = 51;
    d.specular[1] = 255;
    d.shininess = 12.5f;
    d.shininessStrength = 80;
    d.transparency = 50;
    d.transparencyFalloff = 10;
    d.selfIllumination = 25;
    d.twoSided = true;
    d.wire = true;
    d.wireSize = 2;
    d.shading = 2;
    // The texture map is given no name here: the tests expect "bricks.bmp", which was set as
    // bitmapFile above. vOffset is left alone and has to come out as 0.
    d.textureMap.present = true;
    d.textureMap.percent = 75;
    d.textureMap.tiling = MAP_MIRROR | MAP_ALPHA_SOURCE;
    d.textureMap.uScale = 5;
    d.textureMap.vScale = -1.25f;
    d.textureMap.uOffset = 0.5f;
    d.textureMap.rotation = 90;
    // Only the presence and the name are set, so the other numbers printed for this map are the
    // defaults: 100 %, scale 1 1, offset 0 0.
    d.opacityMap.present = true;
    std::strcpy(d.opacityMap.name, "holes.bmp");
    SceneMaterial plain = greyMaterial();
    plain.name = "Plain";
    ChunkWriter w;
    w.begin(PRIMARY);
    w.begin(EDITOR_BLOCK);
    w.chunk(0x3D3E, {3, 0, 0, 0});
    // The order matters: the tests find Glass at index 0 and Plain at index 1.
    writeMaterialBlock(w, glass);
    writeMaterialBlock(w, plain);
    w.end();
    w.end();
    return w.data();
}

TEST_F(InspectTest, JsonWithMaterialsAddsExtendedPerMaterialAndNothingElse) {
    writeFile("m.3ds", twoMaterials());
    const ToolRun plain = run({"json", "m.3ds"});
    const ToolRun extended = run({"json", "--materials", "m.3ds"});
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(extended.status, 0);
    EXPECT_EQ(plain.out.find("extended"), std::string::npos);
    // Matches the added member from its leading comma to its closing brace. [^\n]* is greedy but
    // stays on one line, and each material starts a new line, so a match cannot run into the next
    // material. The lookahead leaves the material's own brace in place.
    const std::regex added(",\"extended\":\\{[^\\n]*\\}(?=\\}[,\\]])");
    // Cutting the member out must give the default document byte for byte, so a change anywhere
    // else in the output fails here.
    EXPECT_EQ(std::regex_replace(extended.out, added, ""), plain.out);

    JsonValue doc;
    std::string error;
    ASSERT_TRUE(parseJson(extended.out, doc, error)) << error;
    const JsonValue* glass = doc.get("materials")->items.at(0).get("extended");
    ASSERT_NE(glass, nullptr);
    // Numbers are compared as text, so the spelling counts: 12.5 stays "12.5" and 80 has no
    // decimal point.
    EXPECT_EQ(glass->get("ambient")->items.at(0).text, "51");
    EXPECT_EQ(glass->get("specular")->items.at(1).text, "255");
    EXPECT_EQ(glass->get("shininess")->text, "12.5");
    EXPECT_EQ(glass->get("shininessStrength")->text, "80");
    EXPECT_EQ(glass->get("transparency")->text, "50");
    EXPECT_EQ(glass->get("transparencyFalloff")->text, "10");
    EXPECT_EQ(glass->get("selfIllumination")->text, "25");
    EXPECT_TRUE(glass->get("twoSided")->boolean);
    EXPECT_TRUE(glass->get("wire")->boolean);
    EXPECT_EQ(glass->get("wireSize")->text, "2");
    EXPECT_EQ(glass->get("shading")->text, "2");
    const JsonValue* map = glass->get("textureMap");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->get("name")->text, "bricks.bmp");
    EXPECT_EQ(map->get("percent")->text, "75");
    // The two flags together make 66, which the summary prints as 0x0042.
    EXPECT_EQ(map->get("tiling")->text, "66");
    EXPECT_EQ(map->get("uScale")->text, "5");
    EXPECT_EQ(map->get("vScale")->text, "-1.25");
    EXPECT_EQ(map->get("uOffset")->text, "0.5");
    EXPECT_EQ(map->get("vOffset")->text, "0");
    EXPECT_EQ(map->get("rotation")->text, "90");
    EXPECT_EQ(glass->get("opacityMap")->get("name")->text, "holes.bmp");
    // A map that is not present keeps its key with the value null, so get() returns a value here
    // and not nullptr.
    EXPECT_EQ(glass->get("specularMap")->type, JsonValue::Type::Null);
    // A material with no details set gets the "extended" object too, filled with defaults.
    const JsonValue* other = doc.get("materials")->items.at(1).get("extended");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->get("twoSided")->boolean);
    EXPECT_EQ(other->get("textureMap")->type, JsonValue::Type::Null);
}

TEST_F(InspectTest, SummaryWithMaterialsAddsTheirLinesAndNothingElse) {
    writeFile("m.3ds", twoMaterials());
    const ToolRun plain = run({"summary", "m.3ds"});
    const ToolRun extended = run({"summary", "--materials", "m.3ds"});
    ASSERT_EQ(extended.status, 0);
    std::vector<std::string> lines = splitLines(extended.out), shortLines = splitLines(plain.out);
    // An assertion and not an expectation, because lines up to index 9 are read below.
    ASSERT_GE(lines.size(), 10u) << extended.out;
    EXPECT_EQ(lines[5], "      ambient 51 0 0, specular 0 255 0, shininess 12.5 % (strength 80 %), transparency 50 % "
                        "(falloff 10 %), self-illumination 25 %, two-sided, wire 2, shading 2");
    EXPECT_EQ(lines[6], "      texture map \"bricks.bmp\" 75 %, tiling 0x0042 (mirror, alpha source), scale 5 -1.25, "
                        "offset 0.5 0, rotation 90");
    EXPECT_EQ(lines[7], "      opacity map \"holes.bmp\" 100 %, tiling 0x0000, scale 1 1, offset 0 0, rotation 0");
    // Nothing was set for Plain, so these are the defaults; shading is the one number among them
    // that is not 0.
    EXPECT_EQ(lines[9], "      ambient 0 0 0, specular 0 0 0, shininess 0 % (strength 0 %), transparency 0 % "
                        "(falloff 0 %), self-illumination 0 %, one-sided, solid, shading 3");
    // Less the detail lines, the default summary.
    lines.erase(lines.begin() + 9);
    lines.erase(lines.begin() + 5, lines.begin() + 8);
    EXPECT_EQ(lines, shortLines);
}

TEST_F(InspectTest, MaterialsIsAnOptionOfJsonAndSummaryOnly) {
    writeFile("m.3ds", twoMaterials());
    // Status 2 is a refused command line, as distinct from the 0 or 1 of a run that reached the
    // file. The file exists, so the option alone is the cause.
    for (const char* command : {"tree", "log"}) EXPECT_EQ(run({command, "--materials", "m.3ds"}).status, 2) << command;
}

}  // namespace
