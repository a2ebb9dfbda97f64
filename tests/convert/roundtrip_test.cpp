// SPDX-License-Identifier: MIT
// Our GLB read back by another reader (tinygltf) and compared with the importer's model:
// world-space triangles, each face's material, corner normals and texture coordinates, and
// every accessor inside its buffer.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "convert3ds/convert_file.h"
#include "convert_fixtures/convert_fixtures.h"
#include "convert3ds/gltf_writer.h"
#include "convert3ds/scene_checks.h"
#include "import3ds/face_groups.h"
#include "import3ds/material_details.h"
#include "import3ds/model_importer.h"
#include "mesh3ds/crease_normals.h"
#include "mesh3ds/smoothing_normals.h"
#include "scene3ds/scene_evaluation.h"
#include "texture3ds/texture_files.h"
#include <algorithm>

using namespace import3ds;

// Test names and failures show the fixture's name, not its bytes.
void PrintTo(const ConvertFixture& fixture, std::ostream* out) { *out << fixture.name; }

namespace {

using Mat4d = std::array<double, 16>;  // column-major, as glTF writes matrices

// Column-major, so each run of four is one column and elements 12, 13 and 14 hold the translation.
Mat4d identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Gives a * b, which applies b first and then a. The world matrices rely on this order: the parent
// stands on the left, the node's own matrix on the right.
Mat4d multiply(const Mat4d& a, const Mat4d& b) {
    // Starts at zero because the loops below add into it.
    Mat4d r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

// A node carries either a full matrix or separate translation, rotation and scale. The loader
// leaves an absent property as an empty vector, so each size check is a presence test and an
// absent part stays the identity.
Mat4d localMatrix(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        Mat4d m;
        for (int i = 0; i < 16; ++i) m[static_cast<size_t>(i)] = node.matrix[static_cast<size_t>(i)];
        return m;
    }
    Mat4d t = identity();
    if (node.translation.size() == 3) {
        t[12] = node.translation[0];
        t[13] = node.translation[1];
        t[14] = node.translation[2];
    }
    Mat4d r = identity();
    if (node.rotation.size() == 4) {
        const double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2], w = node.rotation[3];
        // The quaternion (x, y, z, w) as a matrix, written column by column. A quarter turn about
        // z has z = w = 0.7071, so the first column is (1 - 2 * 0.5, 2 * 0.5, 0) = (0, 1, 0): x
        // turns to y.
        r = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
             2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
             2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
             0, 0, 0, 1};
    }
    Mat4d s = identity();
    if (node.scale.size() == 3) {
        s[0] = node.scale[0];
        s[5] = node.scale[1];
        s[10] = node.scale[2];
    }
    // Scale acts first, then rotation, then translation, the order glTF prescribes.
    return multiply(t, multiply(r, s));
}

// Use w = 1 for a point, which picks up the translation, and w = 0 for a direction, which must
// not.
std::array<double, 3> apply(const Mat4d& m, const float* v, double w) {
    return {m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12] * w, m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13] * w,
            m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + m[14] * w};
}

// An accessor's element i as floats (any float or unsigned integer component type).
struct AccessorView {
    // Both members are references into the loaded model, so the model must outlive the view.
    const tinygltf::Model& gltf;
    const tinygltf::Accessor& accessor;
    // Address of element 0, with the offsets of both the buffer view and the accessor already
    // added.
    const uint8_t* base = nullptr;
    // Bytes from one element's start to the next, which may be more than an element's size when
    // data is interleaved.
    size_t stride = 0;
    int components = 0;

    // Building a view is itself the bounds test: the expectations here cover the whole accessor,
    // so get() does no checks of its own. A bad accessor, view or buffer index makes at() throw,
    // which fails the test.
    AccessorView(const tinygltf::Model& g, int index) : gltf(g), accessor(g.accessors.at(static_cast<size_t>(index))) {
        const tinygltf::BufferView& view = gltf.bufferViews.at(static_cast<size_t>(accessor.bufferView));
        const tinygltf::Buffer& buffer = gltf.buffers.at(static_cast<size_t>(view.buffer));
        components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType));
        // A byteStride of 0 means tightly packed: three floats then give 3 * 4 = 12 bytes.
        stride = view.byteStride != 0 ? view.byteStride : static_cast<size_t>(components * size);
        // Every element inside its view and the view inside its buffer.
        EXPECT_LE(view.byteOffset + view.byteLength, buffer.data.size());
        // glTF wants an accessor's offset to be a multiple of its component size.
        EXPECT_EQ(accessor.byteOffset % static_cast<size_t>(size), 0u);
        // count is unsigned, so count - 1 would wrap round for an empty accessor.
        if (accessor.count > 0) {
            // The last element needs only its own bytes, not a full stride: ten 12-byte elements
            // at stride 24 end at 9 * 24 + 12 = 228, not 240.
            EXPECT_LE(accessor.byteOffset + (accessor.count - 1) * stride + static_cast<size_t>(components * size),
                      view.byteLength);
        }
        base = buffer.data.data() + view.byteOffset + accessor.byteOffset;
    }
    // A double holds every float and every 32-bit index exactly, so one return type serves
    // positions and indices alike. Integers come back as stored, with no normalising to 0..1.
    // memcpy lets the value be read whatever the address's alignment.
    double get(size_t i, int c) const {
        const uint8_t* at = base + i * stride;
        switch (accessor.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, at + 4 * c, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return at[c];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, at + 2 * c, 2);
            return v;
        }
        // Every other component type is read as a 32-bit unsigned integer.
        default: {
            uint32_t v;
            std::memcpy(&v, at + 4 * c, 4);
            return v;
        }
        }
    }
};

// The reference: faces in the viewer's drawing order (ungrouped first, then each group,
// the last group listing a face winning), each with its material and corner normals.
struct ReferenceFace {
    // Points into the model's arrays, so it is valid only until freeModelArrays.
    const MeshObject* object;
    uint32_t face;
    // -1 when the face has no usable material.
    int32_t material;
    // One normal per corner, in the order of the face's vertices. The length is not relied on: the
    // comparison divides by it.
    Vec3 normal[3];
};

// Works in two passes: the first notes the group each face ends up in, the second collects the
// faces group by group. The order of the result matters, because the round-trip test walks the
// written triangles beside it one for one.
std::vector<ReferenceFace> referenceFaces(const Model& model, const MeshObject& object) {
    // -1 stands for a face that no group lists.
    std::vector<int32_t> groupOf(static_cast<size_t>(object.faceCount), -1);
    const int32_t groups = object.faceGroups ? object.faceGroups->groupCount : 0;
    // Groups are visited in rising order and simply overwrite, which is what makes the last group
    // listing a face win.
    for (int32_t g = 0; g < groups; ++g) {
        const FaceGroup& group = object.faceGroups->groups[g];
        for (int32_t i = 0; i < group.faceCount; ++i) groupOf[group.faces[i]] = g;
    }
    SmoothedCorners smoothed;
    // Null both when the object has no face groups and when its groups come without masks; either
    // way the crease-angle branch is taken.
    const uint32_t* masks = object.faceGroups ? object.faceGroups->masks : nullptr;
    // Without masks the converter uses crease-angle normals at its default angle.
    EXPECT_TRUE(masks ? smoothingGroupNormals(object, masks, smoothed)
                      : creaseAngleNormals(object, DEFAULT_CREASE_DEGREES, smoothed));
    std::vector<ReferenceFace> faces;
    // Run -1 takes the ungrouped faces. With four faces, group 0 listing 0, 1 and 2 and group 1
    // listing 1, groupOf is 0, 1, 0, -1 and the faces come out as 3, 0, 2, 1.
    for (int32_t run = -1; run < groups; ++run) {
        for (int32_t f = 0; f < object.faceCount; ++f) {
            if (groupOf[static_cast<size_t>(f)] != run) continue;
            // Ungrouped faces fall back to the object's own material; there is no group to ask in
            // run -1.
            int32_t material = run < 0 ? object.materialIndex : object.faceGroups->groups[run].materialIndex;
            // An index past the material table counts as no material, so the test then expects a
            // primitive without a material name.
            if (material >= model.materialCount) material = -1;
            ReferenceFace rf{&object, static_cast<uint32_t>(f), material, {}};
            for (size_t k = 0; k < 3; ++k) {
                // Normals are stored apart from the vertices, so cornerOf translates face and
                // corner into an index of that array.
                rf.normal[k] = smoothed.normals[smoothed.cornerOf(object, static_cast<size_t>(f), k)];
            }
            faces.push_back(rf);
        }
    }
    return faces;
}

// The image callback for tinygltf, needed because its built-in stb decoder is compiled out above.
// It uses the project's own decoder, so an embedded image can be compared directly with its source
// file. Returning false with a reason in error reports the image as unreadable to the loader.
bool decodeForTest(tinygltf::Image* image, const int, std::string* error, std::string*, int, int, const unsigned char* bytes,
                   int size, void*) {
    TextureImage decoded;
    std::string why;
    if (!decodeTexture(std::vector<uint8_t>(bytes, bytes + size), decoded, why)) {
        *error = why;
        return false;
    }
    image->width = decoded.width;
    image->height = decoded.height;
    image->image = decoded.rgb;  // rows from the bottom, as the texture layer gives them
    return true;
}

// Gives each fixture a temporary directory of its own, named after it, so that fixtures tested at
// the same time do not touch each other's files.
class RoundTrip : public ::testing::TestWithParam<ConvertFixture> {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("convert-roundtrip-" + GetParam().name);
        // Clears what an interrupted run may have left: a stale texture there could be found by
        // the lookup and change the found and missing counts.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // A fatal failure in SetUp keeps the test body from running, so the body can count on the
        // files being there.
        ASSERT_TRUE(writeConvertFixture(dir_.string(), GetParam().name));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Uses only the 3x3 part of the project's own matrix type and leaves out the translation in
// elements 12 to 14, as apply() does with w = 0.
Vec3 transformDirection(const ::Mat4& m, const Vec3& v) {
    return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
            m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z};
}

// Converts the fixture, loads the GLB with tinygltf and imports the 3DS file a second time as the
// reference. Mesh nodes are paired with drawn instances by position, then triangles with reference
// faces by position, so a change in the order of either shows up as a failure.
TEST_P(RoundTrip, GlbMatchesTheImportedModel) {
    const std::string input = (dir_ / (GetParam().name + ".3ds")).string();
    const std::string output = (dir_ / (GetParam().name + ".glb")).string();
    ConvertSettings settings;
    ConvertResult result;
    convertFile({input, output}, settings, result);
    // Stops here on failure, since the rest reads the output file.
    ASSERT_EQ(result.status, ConvertStatus::Converted) << result.error;

    int found = 0;
    int missing = 0;
    // The conditional yields the counter itself, not a copy, so += changes missing or found. An
    // empty found name means the lookup failed.
    for (const TextureFinding& t : result.textures) (t.found.empty() ? missing : found) += 1;
    EXPECT_EQ(found, GetParam().texturesFound);
    EXPECT_EQ(missing, GetParam().texturesMissing);

    tinygltf::TinyGLTF loader;
    // Must be set before loading, or no decoder is there for the embedded images.
    loader.SetImageLoader(decodeForTest, nullptr);
    tinygltf::Model gltf;
    std::string error;
    std::string warning;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&gltf, &error, &warning, output)) << error;
    EXPECT_EQ(static_cast<int>(gltf.images.size()), GetParam().texturesFound);
    // Each image holds its source's pixels, the right way up.
    for (const TextureFinding& t : result.textures) {
        // A negative index means that no image was written for this texture.
        if (t.image < 0) continue;
        TextureImage source;
        std::string why;
        ASSERT_TRUE(loadTextureFile((dir_ / t.found).string(), source, why)) << why;
        const tinygltf::Image& written = gltf.images.at(static_cast<size_t>(t.image));
        EXPECT_EQ(written.width, source.width);
        EXPECT_EQ(written.height, source.height);
        // Both sides keep their rows in the order the texture layer gives, so plain equality also
        // catches an image written upside down.
        EXPECT_TRUE(written.image == source.rgb) << t.name;
    }

    Model model;
    ModelImporter importer;
    importer.setLog(nullptr);
    // The reference depends on these three switches: referenceFaces reads groups and masks, the
    // texture check reads the map placement, and the scene evaluation works from the keyframer.
    importer.setKeepFaceGroups(true);
    importer.setKeepMaterialDetails(true);
    importer.setKeepKeyframer(true);
    ASSERT_TRUE(importer.importFile(model, input.c_str()));

    // Every mesh node's world matrix, from the scene's roots down.
    const tinygltf::Scene& scene = gltf.scenes.at(static_cast<size_t>(gltf.defaultScene));
    // The walk below starts from a single root.
    ASSERT_EQ(scene.nodes.size(), 1u);
    std::vector<Mat4d> worldOf(gltf.nodes.size(), identity());
    std::vector<int> meshNodes;
    // A depth-first walk with its own stack; each entry carries a node and the finished world
    // matrix of its parent.
    std::vector<std::pair<int, Mat4d>> stack = {{scene.nodes[0], identity()}};
    while (!stack.empty()) {
        // Taken as a copy on purpose: pop_back destroys the entry, and the pushes below may move
        // the whole stack.
        const auto [n, parent] = stack.back();
        stack.pop_back();
        const tinygltf::Node& node = gltf.nodes.at(static_cast<size_t>(n));
        worldOf[static_cast<size_t>(n)] = multiply(parent, localMatrix(node));
        if (node.mesh >= 0) meshNodes.push_back(n);
        for (const int child : node.children) stack.push_back({child, worldOf[static_cast<size_t>(n)]});
    }
    // The stack hands out the last child first, so the walk's order is not the file's. Sorting by
    // node index restores it, which the pairing with the instances needs.
    std::sort(meshNodes.begin(), meshNodes.end());
    // The drawn scene: one instance per object as stored, or the keyframer's instances at the
    // file's current frame. Mesh nodes come in the instances' order, objects without faces
    // having none.
    SceneEvaluation evaluation;
    // Must come before instances() and drawnVertices() are asked for anything.
    evaluation.prepare(model);
    std::vector<SceneInstance> instances;
    for (const SceneInstance& instance : evaluation.instances()) {
        if (model.objects[static_cast<size_t>(instance.object)].faceCount > 0) instances.push_back(instance);
    }
    // Pairing by position makes sense only when both lists are equally long.
    ASSERT_EQ(meshNodes.size(), instances.size());
    for (size_t in = 0; in < instances.size(); ++in) {
        const SceneInstance& instance = instances[in];
        const size_t o = static_cast<size_t>(instance.object);
        const MeshObject& object = model.objects[o];
        std::vector<Vec3> drawn(static_cast<size_t>(object.vertexCount));
        // Fills in the vertices where this instance draws them; these are what the written
        // positions must reach once the node's world matrix is applied.
        evaluation.drawnVertices(instance, drawn.data());
        const tinygltf::Node& node = gltf.nodes.at(static_cast<size_t>(meshNodes[in]));
        EXPECT_EQ(node.name, object.name);
        const Mat4d& world = worldOf[static_cast<size_t>(meshNodes[in])];
        const std::vector<ReferenceFace> reference = referenceFaces(model, object);
        ASSERT_GE(node.mesh, 0);
        const tinygltf::Mesh& mesh = gltf.meshes.at(static_cast<size_t>(node.mesh));
        // Counts faces across all primitives of the mesh and is not reset between them, so the
        // primitives too must follow the reference order.
        size_t next = 0;
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            ASSERT_EQ(primitive.mode, TINYGLTF_MODE_TRIANGLES);
            // at() throws when the attribute is absent, so positions and normals are required
            // while texture coordinates stay optional.
            const AccessorView positions(gltf, primitive.attributes.at("POSITION"));
            const AccessorView normals(gltf, primitive.attributes.at("NORMAL"));
            const bool hasUv = primitive.attributes.count("TEXCOORD_0") != 0;
            // Coordinates must be written exactly when the object has them, neither lost nor made
            // up.
            EXPECT_EQ(hasUv, object.texCoords != nullptr);
            const AccessorView indices(gltf, primitive.indices);
            ASSERT_EQ(indices.accessor.count % 3, 0u);
            std::string materialName;
            // Without a material the name stays empty, which is what the reference expects for
            // material -1.
            if (primitive.material >= 0) {
                const tinygltf::Material& material = gltf.materials.at(static_cast<size_t>(primitive.material));
                materialName = material.name;
                // A texture only where the primitive has coordinates to show it.
                if (material.pbrMetallicRoughness.baseColorTexture.index >= 0) {
                    EXPECT_TRUE(hasUv);
                }
            }
            for (size_t t = 0; t < indices.accessor.count; t += 3, ++next) {
                // Catches more triangles than faces before reference is read past its end; too few
                // are caught by the count after the loop.
                ASSERT_LT(next, reference.size());
                const ReferenceFace& rf = reference[next];
                // Names are compared, not indices, because the GLB may number its materials
                // differently from the 3DS file.
                EXPECT_EQ(materialName, rf.material >= 0 ? model.materials[static_cast<size_t>(rf.material)].name : "");
                // Corner k is compared with corner k of the face, so a flipped winding fails as
                // well.
                for (size_t k = 0; k < 3; ++k) {
                    const auto i = static_cast<size_t>(indices.get(t + k, 0));
                    ASSERT_LT(i, positions.accessor.count);
                    const float local[3] = {static_cast<float>(positions.get(i, 0)), static_cast<float>(positions.get(i, 1)),
                                            static_cast<float>(positions.get(i, 2))};
                    const auto p = apply(world, local, 1.0);
                    const Vec3 stored = drawn[static_cast<size_t>(object.faces[rf.face].vertex[k])];
                    const float expected[3] = {stored.x, stored.y, stored.z};
                    for (int c = 0; c < 3; ++c) {
                        // Values that are not numbers are written as 0.
                        const double want = std::isfinite(expected[c]) ? expected[c] : 0.0;
                        // Only vertices whose three coordinates are all finite are compared.
                        if (std::isfinite(stored.x) && std::isfinite(stored.y) && std::isfinite(stored.z)) {
                            EXPECT_NEAR(p[static_cast<size_t>(c)], want, 1e-5) << "object " << o << " corner " << k;
                        }
                    }
                    const float localNormal[3] = {static_cast<float>(normals.get(i, 0)), static_cast<float>(normals.get(i, 1)),
                                                  static_cast<float>(normals.get(i, 2))};
                    // The result is not brought back to unit length, so the comparison also
                    // requires the node matrices to leave the normal's length alone.
                    const auto n = apply(world, localNormal, 0.0);
                    const Vec3 want = transformDirection(instance.matrix, rf.normal[k]);
                    // A normal of almost no length has no direction to compare, and dividing by it
                    // would give nonsense. A length that is not a number fails this test too and
                    // is skipped.
                    if (length(want) > 1e-6f) {
                        const float l = length(want);
                        EXPECT_NEAR(n[0], want.x / l, 1e-5);
                        EXPECT_NEAR(n[1], want.y / l, 1e-5);
                        EXPECT_NEAR(n[2], want.z / l, 1e-5);
                    }
                    if (hasUv) {
                        const Vec2 uv = object.texCoords[object.faces[rf.face].vertex[k]];
                        const AccessorView uvs(gltf, primitive.attributes.at("TEXCOORD_0"));
                        // Where the map lands: the file's placement (scale, then offset; these
                        // fixtures turn nothing), in coordinates or the texture's transform.
                        const MaterialDetails* details = materialDetailsOf(model, rf.material);
                        // Faces without material details use the default placement.
                        const MapDetails map = details ? details->textureMap : MapDetails();
                        const double placedU = map.uScale * uv.u + map.uOffset;
                        // Texture v rises from the bottom in the file but falls from the top in
                        // glTF, hence the 1 minus. With vScale 2, v 0.25 and vOffset 0.1 the map
                        // lands at 0.6, written as 0.4.
                        const double placedT = 1.0 - (map.vScale * uv.v + map.vOffset);
                        double s = uvs.get(i, 0);
                        // Inside this block t is the texture coordinate and hides the loop's
                        // triangle counter of the same name.
                        double t = uvs.get(i, 1);
                        const tinygltf::Material* m =
                            primitive.material >= 0 ? &gltf.materials[static_cast<size_t>(primitive.material)] : nullptr;
                        // With the extension the stored coordinates are still unplaced, so its
                        // offset + scale * value is applied first. Without it the placement is
                        // already in the coordinates. Either way the same final spot is expected.
                        if (m && m->pbrMetallicRoughness.baseColorTexture.extensions.count("KHR_texture_transform")) {
                            const tinygltf::Value& x = m->pbrMetallicRoughness.baseColorTexture.extensions.at("KHR_texture_transform");
                            s = x.Get("offset").Get(0).GetNumberAsDouble() + x.Get("scale").Get(0).GetNumberAsDouble() * s;
                            t = x.Get("offset").Get(1).GetNumberAsDouble() + x.Get("scale").Get(1).GetNumberAsDouble() * t;
                        }
                        // A material without a texture has no placement to check, so its
                        // coordinates are left alone.
                        if (std::isfinite(uv.u) && std::isfinite(uv.v) && (!m || m->pbrMetallicRoughness.baseColorTexture.index >= 0)) {
                            EXPECT_NEAR(s, placedU, 1e-5);
                            EXPECT_NEAR(t, placedT, 1e-5);
                        }
                    }
                }
            }
        }
        EXPECT_EQ(next, reference.size()) << "every face written once";
    }
    // Comes last, because the reference faces and the object refer to the model's arrays until
    // here.
    freeModelArrays(model);
}

// The fixture's name becomes part of the test's name, so names in the table must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip, ::testing::ValuesIn(convertFixtures()),
                         [](const ::testing::TestParamInfo<ConvertFixture>& info) { return info.param.name; });

// Faces with smoothing mask 0 are flat: each corner's normal is its face's own normal,
// whatever the faces around it. The box's bottom and top (faces 0-3) have mask 0.
TEST(RoundTripSmoothing, MaskZeroFacesAreFlat) {
    const auto dir = std::filesystem::temp_directory_path() / "convert-roundtrip-flat";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(writeConvertFixture(dir.string(), "smoothing"));
    const std::string output = (dir / "smoothing.glb").string();
    ConvertResult result;
    convertFile({(dir / "smoothing.3ds").string(), output}, ConvertSettings(), result);
    ASSERT_EQ(result.status, ConvertStatus::Converted);
    tinygltf::TinyGLTF loader;
    tinygltf::Model gltf;
    std::string error, warning;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&gltf, &error, &warning, output)) << error;
    // Red holds faces 0-5: the first four (bottom and top) are flat and point along file z.
    const tinygltf::Primitive& red = gltf.meshes.at(0).primitives.at(0);
    const AccessorView normals(gltf, red.attributes.at("NORMAL"));
    const AccessorView indices(gltf, red.indices);
    // Four faces of three corners make the first 12 indices. The absolute value accepts both the
    // bottom's downward and the top's upward normal.
    for (size_t t = 0; t < 12; ++t) {
        const auto i = static_cast<size_t>(indices.get(t, 0));
        EXPECT_NEAR(std::fabs(normals.get(i, 2)), 1.0, 1e-6) << "corner " << t;
    }
    // The sides (faces 4-5 in the same primitive, mask 1) are smooth with their neighbours:
    // not axis-aligned at the box's corners.
    bool smoothCorner = false;
    for (size_t t = 12; t < 18; ++t) {
        const auto i = static_cast<size_t>(indices.get(t, 0));
        // For a normal along x or y, |x| + |y| is 1; halfway between two sides it is 0.707 + 0.707
        // = 1.414. One corner that differs is enough.
        smoothCorner = smoothCorner || std::fabs(std::fabs(normals.get(i, 0)) + std::fabs(normals.get(i, 1)) - 1.0) > 1e-3;
    }
    EXPECT_TRUE(smoothCorner);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Writes, converts and reloads one fixture. The directory comes back through dir and is the
// caller's to remove. The checks are EXPECT, since ASSERT cannot be used in a function that
// returns a value; after a failure the model may therefore be empty, and callers assert the sizes
// they index.
tinygltf::Model convertAndLoad(const std::string& fixture, std::filesystem::path& dir,
                               const ConvertSettings& settings = ConvertSettings()) {
    dir = std::filesystem::temp_directory_path() / ("convert-material-" + fixture);
    std::filesystem::create_directories(dir);
    tinygltf::Model gltf;
    EXPECT_TRUE(writeConvertFixture(dir.string(), fixture));
    ConvertResult result;
    const std::string output = (dir / (fixture + ".glb")).string();
    convertFile({(dir / (fixture + ".3ds")).string(), output}, settings, result);
    EXPECT_EQ(result.status, ConvertStatus::Converted) << result.error;
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(decodeForTest, nullptr);
    std::string error, warning;
    EXPECT_TRUE(loader.LoadBinaryFromFile(&gltf, &error, &warning, output)) << error;
    return gltf;
}

// Two-sided, transparent, self-illuminated, shiny, its map at 60 percent.
TEST(MaterialLooks, TwoSidedTransparentGlass) {
    std::filesystem::path dir;
    const tinygltf::Model gltf = convertAndLoad("two_sided_transparent", dir);
    ASSERT_EQ(gltf.materials.size(), 1u);
    const tinygltf::Material& m = gltf.materials[0];
    EXPECT_TRUE(m.doubleSided);
    EXPECT_EQ(m.alphaMode, "BLEND");
    EXPECT_NEAR(m.pbrMetallicRoughness.baseColorFactor[3], 0.6, 1e-6);
    // 60 % of the map over the diffuse colour: the factor lies between the colour and white.
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(m.pbrMetallicRoughness.baseColorFactor[static_cast<size_t>(c)], 0.4);
        EXPECT_LE(m.pbrMetallicRoughness.baseColorFactor[static_cast<size_t>(c)], 1.0);
    }
    EXPECT_NEAR(m.emissiveFactor[0], 0.5, 1e-6);
    // tinygltf uses -1 for a texture that is absent.
    EXPECT_GE(m.emissiveTexture.index, 0);
    // Shinier than the default (shininess 0, roughness about 0.9).
    EXPECT_LT(m.pbrMetallicRoughness.roughnessFactor, 0.6);
    EXPECT_GT(m.pbrMetallicRoughness.roughnessFactor, 0.2);
    std::filesystem::remove_all(dir);
}

// A map's alpha: pixels only clear or opaque mask, any others blend.
TEST(MaterialLooks, TextureAlphaAsMaskOrBlend) {
    std::filesystem::path dir;
    const tinygltf::Model gltf = convertAndLoad("texture_alpha", dir);
    std::map<std::string, std::string> modeOf;
    // Keyed by name, so the test does not depend on the order of the materials.
    for (const tinygltf::Material& m : gltf.materials) modeOf[m.name] = m.alphaMode;
    // A missing material yields an empty string here, which fails the comparison.
    EXPECT_EQ(modeOf["Leaf"], "MASK");
    EXPECT_EQ(modeOf["Smoke"], "BLEND");
    std::filesystem::remove_all(dir);
}

// A mirrored map repeats mirrored; baked into one object's coordinates it needs no extension.
TEST(MaterialLooks, MirroredMapBakedOrTransformed) {
    for (const char* fixture : {"map_baked", "map_transformed"}) {
        std::filesystem::path dir;
        const tinygltf::Model gltf = convertAndLoad(fixture, dir);
        ASSERT_FALSE(gltf.samplers.empty());
        EXPECT_EQ(gltf.samplers[0].wrapS, 33648) << fixture;
        EXPECT_EQ(gltf.samplers[0].wrapT, 33648) << fixture;
        const bool transformed = std::string(fixture) == "map_transformed";
        // Checked in both directions: the baked fixture must name no extension, and the
        // transformed one must name at least one.
        EXPECT_EQ(!gltf.extensionsUsed.empty(), transformed) << fixture;
        std::filesystem::remove_all(dir);
    }
}

}  // namespace

namespace {

// The keyframer's scene: a node tree with a pivot, one mesh placed twice, a camera looking
// at its target, a point and a spot light, and the arm's quarter turn as an animation.
TEST(KeyframerScene, NodesCamerasLightsAndAnimation) {
    std::filesystem::path dir;
    const tinygltf::Model gltf = convertAndLoad("keyframer", dir);
    std::map<std::string, const tinygltf::Node*> byName;
    std::map<std::string, int> indexOf;
    for (size_t n = 0; n < gltf.nodes.size(); ++n) {
        // Names can repeat, as a mesh node carries its object's name. The first node with a name
        // is kept, so a later one does not replace it.
        if (!byName.count(gltf.nodes[n].name)) {
            byName[gltf.nodes[n].name] = &gltf.nodes[n];
            indexOf[gltf.nodes[n].name] = static_cast<int>(n);
        }
    }
    // Asserted before the lookups below: operator[] on a missing name would insert a null pointer.
    ASSERT_TRUE(byName.count("Arm") && byName.count("Base") && byName.count("Wheel.front") && byName.count("Wheel.back"));
    // The arm hangs from the base.
    const auto& baseChildren = byName["Base"]->children;
    EXPECT_NE(std::find(baseChildren.begin(), baseChildren.end(), indexOf["Arm"]), baseChildren.end());
    // Both wheel placements draw one mesh.
    const int front = gltf.nodes.at(static_cast<size_t>(byName["Wheel.front"]->children.at(0))).mesh;
    const int back = gltf.nodes.at(static_cast<size_t>(byName["Wheel.back"]->children.at(0))).mesh;
    // Without this, two nodes lacking a mesh would both give -1 and pass as equal.
    EXPECT_GE(front, 0);
    EXPECT_EQ(front, back);
    // A second copy of the wheel's mesh would raise this count.
    EXPECT_EQ(gltf.meshes.size(), 4u);

    ASSERT_EQ(gltf.cameras.size(), 1u);
    EXPECT_EQ(gltf.cameras[0].type, "perspective");
    ASSERT_TRUE(byName.count("Camera01"));
    // The camera looks along its -z at the target (the origin): in file axes below the root.
    const Mat4d camera = localMatrix(*byName["Camera01"]);
    const double eye[3] = {camera[12], camera[13], camera[14]};
    // The third column is the camera's own z axis; negated, it is the viewing direction.
    const double look[3] = {-camera[8], -camera[9], -camera[10]};
    const double toTarget = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
    // With the target at the origin the direction is -eye / distance: an eye at (0, -3, 4) is 5
    // away and must look along (0, 0.6, -0.8).
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(look[c], -eye[c] / toTarget, 1e-5);

    ASSERT_EQ(gltf.lights.size(), 2u);
    EXPECT_EQ(gltf.lights[0].type, "point");
    EXPECT_EQ(gltf.lights[1].type, "spot");
    // glTF requires the inner cone to be narrower than the outer one.
    EXPECT_LT(gltf.lights[1].spot.innerConeAngle, gltf.lights[1].spot.outerConeAngle);

    // One animation moving the arm only, sampled at every frame of 0..100 at 30 per second.
    ASSERT_EQ(gltf.animations.size(), 1u);
    const tinygltf::Animation& animation = gltf.animations[0];
    for (const tinygltf::AnimationChannel& channel : animation.channels) EXPECT_EQ(channel.target_node, indexOf["Arm"]);
    const tinygltf::AnimationSampler* rotation = nullptr;
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
        if (channel.target_path == "rotation") rotation = &animation.samplers.at(static_cast<size_t>(channel.sampler));
    }
    ASSERT_NE(rotation, nullptr);
    const AccessorView times(gltf, rotation->input);
    const AccessorView turns(gltf, rotation->output);
    // Frames 0 to 100 with both ends counted, so the last sample has index 100 and falls at 100 /
    // 30 = 3.333 seconds.
    ASSERT_EQ(times.accessor.count, 101u);
    EXPECT_NEAR(times.get(100, 0), 100.0 / 30.0, 1e-5);
    // The last key: a quarter turn about z.
    EXPECT_NEAR(std::fabs(turns.get(100, 2)), std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(std::fabs(turns.get(100, 3)), std::sqrt(0.5), 1e-4);
    // The static pose is the file's current frame (0): the arm not yet turned.
    EXPECT_NEAR(std::fabs(byName["Arm"]->rotation.at(3)), 1.0, 1e-6);
    std::filesystem::remove_all(dir);

    // --at 50 poses the scene half way: the arm turned by an eighth.
    ConvertSettings at;
    // The frame number is set together with this switch.
    at.graph.atFrame = true;
    at.graph.frame = 50.0f;
    const tinygltf::Model half = convertAndLoad("keyframer", dir, at);
    for (const tinygltf::Node& node : half.nodes) {
        // The arm's mesh node has the same name but not the turn, so only the node without a mesh
        // is checked.
        if (node.name != "Arm" || node.mesh >= 0) continue;
        // Half of the quarter turn is 45 degrees, and its half angle is pi / 8: 0.3827 in z and
        // 0.9239 in w.
        EXPECT_NEAR(std::fabs(node.rotation.at(2)), std::sin(3.14159265 / 8), 1e-3);
        EXPECT_NEAR(std::fabs(node.rotation.at(3)), std::cos(3.14159265 / 8), 1e-3);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The writers' rules hold on every fixture, and a scene that breaks one is caught.
TEST(SceneChecks, FixturesKeepTheRulesAndBrokenScenesAreCaught) {
    const auto dir = std::filesystem::temp_directory_path() / "convert-scene-checks";
    std::filesystem::create_directories(dir);
    ConvertedScene smoothing;
    for (const ConvertFixture& fixture : convertFixtures()) {
        ASSERT_TRUE(writeConvertFixture(dir.string(), fixture.name));
        ConvertedScene scene;
        ConvertResult result;
        // Builds the scene in memory only, so the rules can be checked without writing an output
        // file.
        ASSERT_TRUE(buildConvertedScene((dir / (fixture.name + ".3ds")).string(), ConvertSettings(), scene, result));
        // Null means that no rule is broken; otherwise the result is a text naming the problem.
        EXPECT_EQ(convertedSceneProblem(scene), nullptr) << fixture.name << ": " << convertedSceneProblem(scene);
        size_t binLength = 0;
        EXPECT_EQ(gltfDocumentProblem(gltfDocument(scene, WriteSettings(), "x", binLength)), nullptr) << fixture.name;
        // Kept as the sound starting point for the broken scenes below.
        if (fixture.name == "smoothing") smoothing = scene;
    }
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(smoothing.objects.empty());
    // Each change is made to a fresh copy, so the breaks do not add up and each one must be caught
    // by itself.
    const auto broken = [&](auto&& change) {
        ConvertedScene copy = smoothing;
        change(copy.objects[0]);
        return convertedSceneProblem(copy) != nullptr;
    };
    EXPECT_TRUE(broken([](PreparedObject& o) { o.data[o.primitives[0].indexOffset] = 200; }));  // an index past the vertices
    // The recorded minimum no longer matches the smallest position in the data.
    EXPECT_TRUE(broken([](PreparedObject& o) { o.minPosition[1] -= 1.0f; }));
    // Floats are little-endian here, so byte 3 is the top byte of the first normal's x. 0x7F there
    // makes the value enormous or not finite.
    EXPECT_TRUE(broken([](PreparedObject& o) { o.data[o.normalOffset + 3] = 0x7F; }));  // a normal not of unit length
    // The primitive has far fewer indices, and 1000 is not a whole number of triangles either (3 *
    // 333 = 999).
    EXPECT_TRUE(broken([](PreparedObject& o) { o.primitives[0].indexCount = 1000; }));
    // JSON has no literal for a value that is not a number.
    EXPECT_NE(gltfDocumentProblem("{\"min\":[nan,0,0]}"), nullptr);
}

}  // namespace

namespace {

// Inputs that once broke a rule of fuzz_convert keep to the rules.
TEST(SceneChecks, FuzzRegressionsKeepTheRules) {
    // Counts the inputs that reached the checks, so that an empty directory or a converter
    // refusing everything cannot pass as success.
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(V3DS_CONVERT_REGRESSIONS)) {
        if (entry.path().extension() != ".3ds") continue;
        ConvertSettings settings;
        settings.textures = false;
        ConvertedScene scene;
        ConvertResult result;
        // Refusing a damaged input is an acceptable outcome; the rules apply only to scenes that
        // were built.
        if (!buildConvertedScene(entry.path().string(), settings, scene, result)) continue;
        EXPECT_EQ(convertedSceneProblem(scene), nullptr) << entry.path() << ": " << convertedSceneProblem(scene);
        // The document is made from the same scene once per format, since the format is one of the
        // settings it is written with.
        for (const OutputFormat format : {OutputFormat::Glb, OutputFormat::Gltf}) {
            WriteSettings write;
            write.format = format;
            size_t binLength = 0;
            const std::string document = gltfDocument(scene, write, "replay", binLength);
            EXPECT_EQ(gltfDocumentProblem(document), nullptr) << entry.path() << ": " << gltfDocumentProblem(document);
        }
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace

namespace {

// The master scale gives the metres of one file unit: glTF's root scales by it, OBJ's vertices too.
TEST(Units, MasterScaleOnTheRoot) {
    std::filesystem::path dir;
    const tinygltf::Model gltf = convertAndLoad("inches", dir);
    const tinygltf::Node& root = gltf.nodes.at(static_cast<size_t>(gltf.scenes.at(0).nodes.at(0)));
    // Asserted first, because the loop below would pass without checking anything if the scale
    // were absent.
    ASSERT_EQ(root.scale.size(), 3u);
    for (const double s : root.scale) EXPECT_NEAR(s, 0.0254, 1e-7);
    ConvertResult result;
    ConvertSettings objSettings;
    objSettings.write.format = OutputFormat::Obj;
    // Converts the inches.3ds that convertAndLoad left in dir, so the directory may be removed
    // only at the end.
    convertFile({(dir / "inches.3ds").string(), (dir / "inches.obj").string()}, objSettings, result);
    ASSERT_EQ(result.status, ConvertStatus::Converted);
    std::ifstream obj(dir / "inches.obj");
    std::string line;
    double largest = 0;
    while (std::getline(obj, line)) {
        double x, y, z;
        // Only vertex lines give three numbers: on "vn" or "vt" the scan stops at the second
        // letter. If the file cannot be read, largest stays 0 and the check below fails.
        if (std::sscanf(line.c_str(), "v %lf %lf %lf", &x, &y, &z) == 3) largest = std::max({largest, x, y, z});
    }
    EXPECT_NEAR(largest, 0.0254, 1e-7);  // the unit box's far corner
    std::filesystem::remove_all(dir);
}

}  // namespace
