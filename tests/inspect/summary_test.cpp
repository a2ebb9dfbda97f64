// SPDX-License-Identifier: MIT
// `summary`: objects, materials with the bitmap looked up from the model's folder, totals,
// the importer's corrections and an early end, compared line for line.
#include <sys/stat.h>

#include "import3ds/chunk_ids.h"
#include "fixtures.h"
#include "tool_runner.h"

using namespace import3ds;

namespace {

// Runs `summary` on whole, corrected, truncated, empty and absent files and checks the report on
// stdout together with the exit status. threeMaterials() widens the shared sample scene so that
// one report covers a bitmap that is found, one that is missing, a material without a bitmap, a
// group naming an unknown material and an object with no group. The status is 0 when the import
// completes, even with corrections, and 1 when it fails; a failed import still gets a report.
Scene threeMaterials() {
    Scene scene = sampleScene();
    SceneMaterial red;
    red.name = "Red";
    red.rgb[0] = 255;
    red.bitmapFile = "missing.bmp";
    scene.materials.push_back(red);
    SceneMaterial plain;
    plain.name = "Plain";
    scene.materials.push_back(plain);
    SceneObject lamp;
    lamp.name = "Lamp";
    lamp.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    lamp.faces = {0, 1, 2};
    lamp.materialName = "Nope";  // no such material
    scene.objects.push_back(lamp);
    SceneObject box;
    // With no group the object is reported with material 0, here "Wood", whereas the unknown name
    // on Lamp gives -1.
    box.name = "Box";  // no material group
    scene.objects.push_back(box);
    return scene;
}

TEST_F(InspectTest, SummaryOfAWholeScene) {
    writeFile("s.3ds", writeScene(threeMaterials()));
    // Two bytes are enough for "(found)": the report does not depend on a picture that can be
    // decoded.
    writeFile("wood.bmp", {'B', 'M'});
    ToolRun r = run({"summary", "s.3ds"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The totals add up the rows: 4 + 3 + 0 = 7 vertices, 1 + 1 + 0 = 2 faces, and two materials
    // with a bitmap name, of which only wood.bmp is on disk.
    EXPECT_EQ(r.out, R"(File: s.3ds
Import: complete
Objects: 3
  [0] "Bed": 4 vertices, 1 face, 4 texture coordinates, material 0 "Wood", textured
      material groups: "Wood" (material 0) 1 face; smoothing groups: yes
  [1] "Lamp": 3 vertices, 1 face, 0 texture coordinates, material -1 (its group names no known material)
      material groups: "Nope" (no known material) 1 face; smoothing groups: yes
  [2] "Box": 0 vertices, 0 faces, 0 texture coordinates, material 0 "Wood"
      material groups: none; smoothing groups: no
Materials: 3
  [0] "Wood": colour 200 150 90, bitmap "wood.bmp" (found)
  [1] "Red": colour 255 0 0, bitmap "missing.bmp" (not found; tried missing.bmp, textures/missing.bmp, ../textures/missing.bmp, maps/missing.bmp, ../maps/missing.bmp, images/missing.bmp, ../images/missing.bmp)
  [2] "Plain": colour 0 0 0, no bitmap
Totals: 3 objects, 3 materials, 7 vertices, 2 faces, 4 texture coordinates, 2 bitmaps (1 found)
Made safe to draw: nothing
File ended early: no
)");
}

// A package's layout: the model in models/, its textures in ../Textures/ converted to TGA
// under an upper-case SGI name; the summary gives the file the texture layer finds.
TEST_F(InspectTest, SummaryFindsTexturesWhereThePackageKeepsThem) {
    Scene scene = sampleScene();
    scene.materials[0].bitmapFile = "WOOD.RGB";
    // The folders must exist before writeFile(), which opens a file but creates no directory.
    mkdir(pathOf("models").c_str(), 0755);
    mkdir(pathOf("Textures").c_str(), 0755);
    writeFile("models/s.3ds", writeScene(scene));
    writeFile("Textures/wood.tga", {0});
    ToolRun r = run({"summary", "models/s.3ds"});
    EXPECT_EQ(r.status, 0);
    // The path is given from the model's folder, not from the working directory, and shows the
    // name as it is on disk: other case, other extension.
    EXPECT_NE(r.out.find(R"(bitmap "WOOD.RGB" (found as ../Textures/wood.tga))"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 bitmap (1 found)"), std::string::npos) << r.out;
}

TEST_F(InspectTest, SummaryTellsWhatTheImportCorrected) {
    for (const NamedFile& f : hostileFiles()) {
        // Picks one fixture by its exact name. If none matched, c.3ds would not be written and the
        // status check below would fail.
        if (f.name != "counts beyond the payload, faces beyond the vertices") continue;
        writeFile("c.3ds", f.bytes);
    }
    ToolRun r = run({"summary", "c.3ds"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, R"(File: c.3ds
Import: complete
Objects: 1
  [0] "counts": 1 vertex, 1 face, 1 texture coordinate, material 0 (no such material)
      material groups: none; smoothing groups: no
Materials: 0
Totals: 1 object, 0 materials, 1 vertex, 1 face, 1 texture coordinate, 0 bitmaps (0 found)
Made safe to draw: 1 face dropped (vertex index out of range), 1 texture coordinate list padded to the vertex count, 2 counts cut to the records present
File ended early: no
)");
}

TEST_F(InspectTest, SummaryOfATruncatedFile) {
    std::vector<uint8_t> bytes = writeScene(sampleScene());
    // The vertex list starts at offset 119 and would end at 175. After its 6-byte header and
    // 2-byte count, 13 bytes remain up to 140: one whole 12-byte vertex and one byte of the next.
    bytes.resize(140);  // inside the vertex list of "Bed"
    writeFile("t.3ds", bytes);
    ToolRun r = run({"summary", "t.3ds"});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = splitLines(r.out);
    // Ten lines include the material "Wood", whose block lies before the cut. The assertion also
    // guards the indexes used below.
    ASSERT_EQ(lines.size(), 10u) << r.out;
    EXPECT_EQ(lines[1], "Import: failed, the file ends inside a chunk");
    EXPECT_EQ(lines[3].substr(0, 13), "  [0] \"Bed\": ");
    EXPECT_EQ(lines[4], "      material groups: none; smoothing groups: no");
    EXPECT_EQ(lines[9], "File ended early: yes");
}

TEST_F(InspectTest, SummaryOfFilesThatCannotBeImported) {
    // An empty file can be opened, so its failure concerns the missing PRIMARY chunk; the absent
    // file below fails one step earlier, with another message.
    writeFile("e.3ds", {});
    ToolRun r = run({"summary", "e.3ds"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(splitLines(r.out)[1], "Import: failed, the file does not begin with a PRIMARY chunk");
    r = run({"summary", "absent.3ds"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(splitLines(r.out)[1], "Import: failed, cannot open the file");
}

}  // namespace
