// SPDX-License-Identifier: MIT
#include "import_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_checks/fuzz_checks.h"
#include "importer_access.h"

using namespace import3ds;

namespace {

// The import's lines, written to a stream in memory.
class CapturedLog {
public:
    // The members are declared in the order text_, size_, stream_, and are initialised in that
    // order. The null pointer and zero size are therefore in place before open_memstream takes
    // their addresses; with stream_ declared first, those initialisers would run afterwards and
    // wipe what the stream had stored.
    CapturedLog() : stream_(open_memstream(&text_, &size_)) {}
    ~CapturedLog() {
        // Closing comes before the free, because fclose flushes and may still move the buffer, and
        // text_ holds the final address once it returns.
        if (stream_) std::fclose(stream_);
        std::free(text_);
    }
    FILE* stream() const { return stream_; }
    // text_ and size_ are brought up to date by a flush or a close, so the flush must come first.
    // The stream stays open, and later lines are added to the same text.
    std::string text() {
        std::fflush(stream_);
        return std::string(text_, size_);
    }

private:
    char* text_ = nullptr;
    size_t size_ = 0;
    FILE* stream_;
};

// The message operand is evaluated only when the expectation fails, so a null `broken` is not
// streamed. The status may be a failure here: a partly read model must pass the same check.
void checkResult(const Imported& result, size_t fileSize) {
    uint32_t checksum = 0;
    const char* broken = checkImportedModel(result.model, fileSize, result.endedEarly, checksum);
    EXPECT_EQ(broken, nullptr) << broken;
    EXPECT_EQ(result.ok, result.status == ImportStatus::Complete);
}

}  // namespace

// `prepare` runs after the log and the name are set, so it may replace either; if it replaces the
// log, `out` stays empty.
std::unique_ptr<Imported> importBytes(const std::vector<uint8_t>& bytes, const std::string& name,
                                      const std::function<void(LoadOptions&)>& prepare) {
    auto result = std::make_unique<Imported>();
    CapturedLog log;
    LoadOptions options;
    options.log = log.stream();
    options.name = name.c_str();
    if (prepare) prepare(options);
    LoadResult loaded = loadBytes(bytes.data(), bytes.size(), options);
    result->ok = loaded.ok();
    result->status = loaded.status();
    result->endedEarly = loaded.endedEarly();
    result->report = loaded.safetyReport();
    // Ownership passes from the load result to Imported, whose destructor frees the arrays.
    result->model = loaded.release();
    result->out = log.text();
    checkResult(*result, bytes.size());
    return result;
}

// `prepare` is called without a test for an empty function, so the caller must give one. The model
// is filled straight into the result and outlives the importer.
std::unique_ptr<Imported> importWith(const std::vector<uint8_t>& bytes, const std::string& name,
                                     const std::function<void(ModelImporter&)>& prepare) {
    auto result = std::make_unique<Imported>();
    CapturedLog log;
    {
        // The inner block destroys the importer before the log is read, while the stream it writes
        // to is still open.
        ModelImporter importer;
        importer.setLog(log.stream());
        prepare(importer);
        result->ok = ModelImporterTestAccess::importBytes(importer, result->model, bytes, name.c_str());
        result->status = importer.status();
        result->endedEarly = importer.endedEarly();
        result->report = importer.safetyReport();
    }
    result->out = log.text();
    checkResult(*result, bytes.size());
    return result;
}

// Zero bytes are equal even when one pointer is null and the other is not. With bytes to compare,
// a null on either side counts as a difference, which also keeps null away from memcmp.
static bool sameArray(const void* a, const void* b, size_t bytes) {
    if (bytes == 0) return true;
    return a && b && std::memcmp(a, b, bytes) == 0;
}

// Every field of both models, arrays byte for byte.
void expectSameModel(const Model& a, const Model& b) {
    // A difference in the counts ends the comparison, since b is indexed below by a's sizes.
    // ASSERT returns from this function alone; the calling test goes on.
    ASSERT_EQ(a.objectCount, b.objectCount);
    ASSERT_EQ(a.materialCount, b.materialCount);
    for (size_t i = 0; i < a.materials.size(); ++i)
        EXPECT_EQ(std::memcmp(&a.materials[i], &b.materials[i], sizeof(Material)), 0) << "material " << i;
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const MeshObject &x = a.objects[i], &y = b.objects[i];
        EXPECT_EQ(x.vertexCount, y.vertexCount) << i;
        EXPECT_EQ(x.faceCount, y.faceCount) << i;
        EXPECT_EQ(x.texCoordCount, y.texCoordCount) << i;
        EXPECT_EQ(x.materialIndex, y.materialIndex) << i;
        EXPECT_EQ(x.hasTexture, y.hasTexture) << i;
        EXPECT_STREQ(x.name, y.name) << i;
        const auto vertices = static_cast<size_t>(x.vertexCount);
        EXPECT_TRUE(sameArray(x.positions, y.positions, vertices * sizeof(Vec3))) << i;
        EXPECT_TRUE(sameArray(x.normals, y.normals, vertices * sizeof(Vec3))) << i;
        EXPECT_TRUE(sameArray(x.texCoords, y.texCoords, static_cast<size_t>(x.texCoordCount) * sizeof(Vec2))) << i;
        EXPECT_TRUE(sameArray(x.faces, y.faces, static_cast<size_t>(x.faceCount) * sizeof(Triangle))) << i;
    }
}

std::vector<uint8_t> primaryFile(const std::function<void(ChunkWriter&)>& body) {
    ChunkWriter w;
    w.begin(PRIMARY);
    body(w);
    w.end();
    return w.data();
}

std::vector<uint8_t> editorFile(const std::function<void(ChunkWriter&)>& body) {
    // Capturing `body` by reference is sound because primaryFile calls the lambda before it
    // returns.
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
    SceneMaterial m{name, {0, 0, 0}, bitmap};
    m.hasDiffuse = false;
    m.mapStrength = false;
    writeMaterialBlock(w, m);
}

// Both lists are flat: nine floats make three vertices, and the indices 0, 1, 2 make one face.
// With an empty `material` no group is added.
void meshObject(ChunkWriter& w, const std::string& name, const std::vector<float>& positions,
                const std::vector<uint16_t>& faces, const std::string& material) {
    SceneObject o{name, positions, faces, {}, ""};
    // FACE_MATERIAL names the material and lists no faces.
    if (!material.empty()) o.groups.push_back({material, {}});
    o.smoothing = false;
    o.edgeFlags = 0;
    writeObjectBlock(w, o);
}
