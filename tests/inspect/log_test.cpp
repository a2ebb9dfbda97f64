// SPDX-License-Identifier: MIT
// `log` prints exactly what the import prints, nothing more: compared byte for byte with the
// text that ModelImporter writes for the same file in this process.
#include <cstdio>
#include <filesystem>

#include "fixtures.h"
#include "import3ds/model_importer.h"
#include "tool_runner.h"

using namespace import3ds;

namespace {

// What the import writes for the file when run in the scratch directory under that name.
std::string importLog(const std::string& dir, const std::string& name, bool& imported) {
    std::string text;
    FILE* log = std::tmpfile();
    if (!log) return text;
    std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    Model model;
    {
        ModelImporter importer;
        importer.setLog(log);
        imported = importer.importFile(model, name.c_str());
    }
    freeModelArrays(model);
    std::filesystem::current_path(cwd);
    std::rewind(log);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, log)) > 0) text.append(buffer, n);
    std::fclose(log);
    return text;
}

TEST_F(InspectTest, LogOfAMissingFileIsTheImportsFailureText) {
    ToolRun r = run({"log", "absent.3ds"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to find the file: absent.3ds!");
    EXPECT_EQ(r.err, "");
}

TEST_F(InspectTest, LogOfAPrimaryOnlyFile) {
    ChunkWriter w;
    w.begin(0x4D4D);
    w.end();
    writeFile("p.3ds", w.data());
    ToolRun r = run({"log", "p.3ds"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "\n\n******************************************\nOpening p.3ds file\n"
              "Computing face normals...\n"
              "Done with p.3ds file\n******************************************\n\n");
}

TEST_F(InspectTest, LogMatchesTheImportOnEveryFixture) {
    Scene versioned = sampleScene();
    versioned.version = 4;
    std::vector<NamedFile> files = hostileFiles();
    files.push_back({"sample", writeScene(sampleScene())});
    files.push_back({"version 4", writeScene(versioned)});
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        std::string name = "f" + std::to_string(i) + ".3ds";
        writeFile(name, files[i].bytes);
        bool imported = false;
        std::string expected = importLog(dir_, name, imported);
        ToolRun r = run({"log", name});
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.status, imported ? 0 : 1);
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
