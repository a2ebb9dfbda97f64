// SPDX-License-Identifier: MIT
#include "import_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.h"

using namespace import3ds;

std::unique_ptr<Imported> importBytes(const std::vector<uint8_t>& bytes, const std::string& name,
                                      const std::function<void(ModelImporter&)>& prepare) {
    // A directory per process: ctest runs the tests of this binary in parallel.
    static const std::string dir = [] {
        std::string d = ::testing::TempDir() + "import_tests_" + std::to_string(getpid());
        std::string cmd = "mkdir -p '" + d + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return d + "/";
    }();
    const std::string path = dir + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    auto result = std::make_unique<Imported>();
    char* text = nullptr;
    size_t textSize = 0;
    FILE* log = open_memstream(&text, &textSize);
    // Name the file relative to the directory, as the viewer does: the messages carry it.
    char* cwd = getcwd(nullptr, 0);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    {
        ModelImporter importer;
        importer.setLog(log);
        if (prepare) prepare(importer);
        result->ok = importer.importFile(result->model, name.c_str());
        result->status = importer.status();
        result->endedEarly = importer.endedEarly();
        result->report = importer.safetyReport();
    }
    EXPECT_EQ(chdir(cwd), 0);
    std::free(cwd);
    std::fclose(log);
    result->out.assign(text, textSize);
    std::free(text);
    std::remove(path.c_str());
    uint32_t checksum = 0;
    const char* broken = checkImportedModel(result->model, bytes.size(), result->endedEarly, checksum);
    EXPECT_EQ(broken, nullptr) << broken;
    EXPECT_EQ(result->ok, result->status == ImportStatus::Complete);
    return result;
}

std::vector<uint8_t> primaryFile(const std::function<void(ChunkWriter&)>& body) {
    ChunkWriter w;
    w.begin(PRIMARY);
    body(w);
    w.end();
    return w.data();
}

std::vector<uint8_t> editorFile(const std::function<void(ChunkWriter&)>& body) {
    return primaryFile([&](ChunkWriter& w) {
        w.begin(EDITOR_BLOCK);
        versionChunk(w, 0x3D3E, 3);
        body(w);
        w.end();
    });
}

void versionChunk(ChunkWriter& w, uint16_t id, uint32_t value) {
    w.begin(id);
    w.u32(value);
    w.end();
}

void materialBlock(ChunkWriter& w, const std::string& name, const std::string& bitmap) {
    w.begin(MATERIAL_BLOCK);
    w.begin(MATERIAL_NAME);
    w.cstr(name);
    w.end();
    if (!bitmap.empty()) {
        w.begin(TEXTURE_MAP);
        w.begin(MAP_FILE_NAME);
        w.cstr(bitmap);
        w.end();
        w.end();
    }
    w.end();
}

void meshObject(ChunkWriter& w, const std::string& name, const std::vector<float>& positions,
                const std::vector<uint16_t>& faces, const std::string& material) {
    w.begin(NAMED_OBJECT);
    w.cstr(name);
    w.begin(TRIANGLE_MESH);
    w.begin(VERTEX_LIST);
    w.u16(static_cast<uint16_t>(positions.size() / 3));
    for (float f : positions) w.f32(f);
    w.end();
    w.begin(FACE_LIST);
    w.u16(static_cast<uint16_t>(faces.size() / 3));
    for (size_t i = 0; i + 2 < faces.size(); i += 3) {
        w.u16(faces[i]);
        w.u16(faces[i + 1]);
        w.u16(faces[i + 2]);
        w.u16(0);
    }
    if (!material.empty()) {
        w.begin(FACE_MATERIAL);
        w.cstr(material);
        w.u16(0);
        w.end();
    }
    w.end();
    w.end();
    w.end();
}
