// SPDX-License-Identifier: MIT
// `json`: the document parses, and every field equals what the importer gives in this process
// for the same file: floats bit for bit, non-finite values as null, names byte for byte.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "import3ds/chunk_ids.h"
#include "fixtures.h"
#include "json_value.h"
#include "import3ds/model_importer.h"
#include "tool_runner.h"

using namespace import3ds;

namespace {

using Type = JsonValue::Type;

// Keys come back in document order with repeats kept, so comparing them with a literal list checks
// the order and rules out extra or missing keys as well.
std::vector<std::string> keysOf(const JsonValue& v) {
    std::vector<std::string> keys;
    for (const auto& m : v.members) keys.push_back(m.first);
    return keys;
}

// Checks the spelling and the value apart. Nine significant digits are enough to tell any two
// floats apart, so strtof must give back the very same bits.
void expectFloat(const JsonValue& v, float expected) {
    // JSON has no spelling for infinity or NaN, so null is the one accepted form, and there is no
    // text to compare.
    if (!std::isfinite(expected)) {
        EXPECT_EQ(v.type, Type::Null);
        return;
    }
    ASSERT_EQ(v.type, Type::Number);
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.9g", static_cast<double>(expected));
    EXPECT_EQ(v.text, printed);
    // The bytes are compared because == calls -0.0f and 0.0f equal and would let a lost sign
    // through.
    float back = std::strtof(v.text.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0) << v.text << " does not read back to " << printed;
}

// The comparison is of text, so 3 written as "3.0" or "3e0" fails although the value is equal.
void expectInt(const JsonValue& v, long long expected) {
    ASSERT_EQ(v.type, Type::Number);
    EXPECT_EQ(v.text, std::to_string(expected));
}

void expectString(const JsonValue* v, const char* field) {
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->type, Type::String);
    EXPECT_EQ(v->text, std::string(field, strnlen(field, NAME_SIZE)));
}

// Checks an array of `count` entries (none when `present` is false) of `width` items each.
template <typename Check>
void expectRows(const JsonValue* v, bool present, int32_t count, size_t width, Check check) {
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->type, Type::Array);
    // This must hold before the loop: `check` uses the row number as an index into the model's
    // array. With `present` false the size has to be 0, so `check` is never called and a null
    // array is never read.
    ASSERT_EQ(v->items.size(), present ? static_cast<size_t>(count) : 0u);
    for (size_t i = 0; i < v->items.size(); ++i) {
        ASSERT_EQ(v->items[i].type, Type::Array);
        ASSERT_EQ(v->items[i].items.size(), width);
        check(v->items[i].items, i);
    }
}

void expectDocumentIsModel(const JsonValue& doc, const Model& model) {
    ASSERT_EQ(doc.type, Type::Object);
    // The key lists are asserted before the lookups that follow, because get() returns nullptr for
    // an absent key and its result is dereferenced here without a test.
    ASSERT_EQ(keysOf(doc), (std::vector<std::string>{"materials", "objects"}));
    const JsonValue& materials = *doc.get("materials");
    ASSERT_EQ(materials.items.size(), model.materials.size());
    for (size_t i = 0; i < model.materials.size(); ++i) {
        const Material& m = model.materials[i];
        const JsonValue& j = materials.items[i];
        ASSERT_EQ(keysOf(j), (std::vector<std::string>{"name", "color", "bitmapFile"}));
        expectString(j.get("name"), m.name);
        ASSERT_EQ(j.get("color")->items.size(), 3u);
        for (size_t c = 0; c < 3; ++c) expectInt(j.get("color")->items[c], m.color[c]);
        expectString(j.get("bitmapFile"), m.bitmapFile);
    }
    const JsonValue& objects = *doc.get("objects");
    ASSERT_EQ(objects.items.size(), model.objects.size());
    for (size_t i = 0; i < model.objects.size(); ++i) {
        const MeshObject& o = model.objects[i];
        const JsonValue& j = objects.items[i];
        ASSERT_EQ(keysOf(j), (std::vector<std::string>{"name", "materialIndex", "hasTexture", "positions", "normals",
                                                       "texCoords", "faces"}));
        expectString(j.get("name"), o.name);
        expectInt(*j.get("materialIndex"), o.materialIndex);
        ASSERT_EQ(j.get("hasTexture")->type, Type::Bool);
        EXPECT_EQ(j.get("hasTexture")->boolean, o.hasTexture);
        // Makes a row check for one array. The pointer is captured by value and may be null, since
        // expectRows calls the check only for rows that exist.
        auto vec3 = [](const Vec3* array) {
            return [array](const std::vector<JsonValue>& row, size_t k) {
                expectFloat(row[0], array[k].x);
                expectFloat(row[1], array[k].y);
                expectFloat(row[2], array[k].z);
            };
        };
        // Positions and normals share vertexCount, while texture coordinates go by their own
        // texCoordCount, so the two lengths may differ.
        expectRows(j.get("positions"), o.positions != nullptr, o.vertexCount, 3, vec3(o.positions));
        expectRows(j.get("normals"), o.normals != nullptr, o.vertexCount, 3, vec3(o.normals));
        expectRows(j.get("texCoords"), o.texCoords != nullptr, o.texCoordCount, 2,
                   [&o](const std::vector<JsonValue>& row, size_t k) {
                       expectFloat(row[0], o.texCoords[k].u);
                       expectFloat(row[1], o.texCoords[k].v);
                   });
        expectRows(j.get("faces"), o.faces != nullptr, o.faceCount, 3,
                   [&o](const std::vector<JsonValue>& row, size_t k) {
                       for (size_t c = 0; c < 3; ++c) expectInt(row[c], o.faces[k].vertex[c]);
                   });
    }
}

class JsonTest : public InspectTest {
protected:
    // Runs `json` on the file, parses the document and compares it with an import made here.
    void expectMatchesImport(const std::vector<uint8_t>& bytes, std::string* document = nullptr) {
        writeFile("m.3ds", bytes);
        ToolRun r = run({"json", "m.3ds"});
        Model model;
        // Declared outside the block below because the model is compared and freed after the
        // importer has been destroyed.
        bool imported;
        {
            ModelImporter importer;
            importer.setLog(nullptr);
            imported = importer.importFile(model, pathOf("m.3ds").c_str());
        }
        // A failed import still has to give a document: status 1 and one error line are expected,
        // and the output is then compared with whatever the model holds, just as after a success.
        EXPECT_EQ(r.status, imported ? 0 : 1);
        if (!imported) {
            EXPECT_EQ(r.err.rfind("3ds-inspect: m.3ds: ", 0), 0u) << r.err;
            EXPECT_EQ(splitLines(r.err).size(), 1u);
        } else {
            EXPECT_EQ(r.err, "");
        }
        JsonValue doc;
        std::string error;
        ASSERT_TRUE(parseJson(r.out, doc, error)) << error;
        expectDocumentIsModel(doc, model);
        // The arrays belong to the model by now and are released by hand, so this has to follow
        // the comparison that reads them.
        freeModelArrays(model);
        if (document) *document = r.out;
    }
};

// Copies the bit pattern without converting the number: fromBits(1) is 2^-149, about 1.4e-45, and
// not 1.0f.
float fromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST_F(JsonTest, SampleSceneInTheDocumentedForm) {
    Scene scene = sampleScene();
    scene.objects[0].name = "Bett\xE4 \"x\"\\\t";
    std::string doc;
    expectMatchesImport(writeScene(scene), &doc);
    EXPECT_NE(doc.find("{\"name\":\"Wood\",\"color\":[200,150,90],\"bitmapFile\":\"wood.bmp\"}"), std::string::npos);
    EXPECT_NE(doc.find("{\"name\":\"Bett\\u00e4 \\\"x\\\"\\\\\\u0009\",\"materialIndex\":0,\"hasTexture\":true,"),
              std::string::npos)
        << doc;
    // 0.1f needs nine digits to read back; vertex 3 is in no face, so its normal is 0/0.
    EXPECT_NE(doc.find("[0.100000001,3,-2]"), std::string::npos) << doc;
    // The doubled bracket closes the list of normals, so this matches only if the last vertex is
    // the one with the null normal.
    EXPECT_NE(doc.find("[null,null,null]],\"texCoords\""), std::string::npos) << doc;
}

TEST_F(JsonTest, FloatsReadBackBitForBit) {
    // 16777217 is 2^24 + 1, which a float cannot hold, so that literal is stored as 16777216.
    const float specials[] = {0.1f,
                              1.0f / 3.0f,
                              -0.0f,
                              FLT_MIN,
                              fromBits(1),  // the smallest subnormal
                              FLT_MAX,
                              -FLT_MAX,
                              16777217.0f,
                              123456.789f,
                              6.02214076e23f,
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    Scene scene;
    SceneObject o;
    o.name = "floats";
    // Each value gives one vertex and one texture coordinate, so the negated, halved and
    // subtracted forms are tested too: half of FLT_MIN is subnormal, and 1 - infinity is
    // -infinity.
    for (float f : specials) {
        o.positions.insert(o.positions.end(), {f, -f, f * 0.5f});
        o.texCoords.insert(o.texCoords.end(), {f, 1.0f - f});
    }
    o.faces = {0, 1, 2, 3, 4, 5};
    scene.objects.push_back(o);
    expectMatchesImport(writeScene(scene));
}

TEST_F(JsonTest, AbsentArraysAreEmpty) {
    ChunkWriter w;
    w.begin(PRIMARY);
    // The object is written ahead of the material, yet the document lists materials first: its
    // order is fixed and does not follow the file.
    w.begin(NAMED_OBJECT);
    w.cstr("bare");
    w.end();
    w.begin(MATERIAL_BLOCK);
    w.end();
    w.end();
    std::string doc;
    expectMatchesImport(w.data(), &doc);
    // Comparing the whole text pins the line breaks as well, with one before each entry.
    EXPECT_EQ(doc,
              "{\"materials\":[\n{\"name\":\"\",\"color\":[0,0,0],\"bitmapFile\":\"\"}],\"objects\":[\n"
              "{\"name\":\"bare\",\"materialIndex\":0,\"hasTexture\":false,\"positions\":[],\"normals\":[],"
              "\"texCoords\":[],\"faces\":[]}]}\n");
}

TEST_F(JsonTest, HostileFilesGiveValidDocuments) {
    for (const NamedFile& f : hostileFiles()) {
        SCOPED_TRACE(f.name);
        expectMatchesImport(f.bytes);
    }
}

#ifdef V3DS_SAMPLES_DIR
TEST_F(JsonTest, SampleModelsMatchTheImport) {
    for (const char* name : {"bed29.3ds", "Banana.3ds"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(V3DS_SAMPLES_DIR) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in.good());
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        expectMatchesImport(bytes);
    }
}
#endif

// Calls the tool directly because expectMatchesImport would create the file first.
TEST_F(JsonTest, MissingFileGivesAnEmptyModel) {
    ToolRun r = run({"json", "absent.3ds"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "{\"materials\":[],\"objects\":[]}\n");
    EXPECT_EQ(r.err, "3ds-inspect: absent.3ds: cannot open the file\n");
}

}  // namespace
