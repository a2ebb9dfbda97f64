// SPDX-License-Identifier: MIT
#include "convert_fixtures/convert_fixtures.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "writers3ds/bmp_writer.h"
#include "writers3ds/chunk_writer.h"
#include "import3ds/face_groups.h"
#include "import3ds/keyframer.h"
#include "writers3ds/keyframer_writer.h"
#include "texture3ds/png_rgba_image.h"
#include "texture_writers/sgi_writer.h"

using namespace import3ds;

namespace {

// The converter's fixtures: texture maps named by their file alone, smoothing groups only
// where masks are given, material groups as listed.
SceneMaterial material(const std::string& name, uint8_t r, uint8_t g, uint8_t b, const std::string& bitmap = "") {
    SceneMaterial m{name, {r, g, b}, bitmap};
    m.mapStrength = false;
    return m;
}

SceneObject object(const std::string& name) {
    SceneObject o;
    o.name = name;
    o.smoothing = false;
    return o;
}

// Masks go one to a face, in face order, so callers pass 12 for a box and 2 * w * h for a grid.
// Smoothing is switched on here because object() leaves it off; a mask of 0 still counts as given.
void setMasks(SceneObject& o, std::vector<uint32_t> masks) {
    o.smoothing = true;
    o.masks = std::move(masks);
}

// Without a master scale the optional stays empty in the scene; only the "inches" model passes
// one.
std::vector<uint8_t> fileOf(const std::vector<SceneMaterial>& materials, const std::vector<SceneObject>& objects,
                            std::optional<float> masterScale = std::nullopt) {
    Scene scene{materials, objects};
    scene.masterScale = masterScale;
    return writeScene(scene);
}

// A unit box: 8 corners, 12 faces (two per side: -z, +z, -y, +y, -x, +x), texture
// coordinates from x and y.
SceneObject box(const std::string& name, float size, float dx) {
    SceneObject o = object(name);
    // The bits of the corner number choose the coordinates: bit 0 is x, bit 1 is y, bit 2 is z, so
    // corner 5 is (size, 0, size). dx moves the position only, so texture coordinates stay 0 or 1
    // wherever the box stands. A size of 0 would make them NaN.
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 1) ? size : 0.0f;
        const float y = (i & 2) ? size : 0.0f;
        const float z = (i & 4) ? size : 0.0f;
        o.positions.insert(o.positions.end(), {x + dx, y, z});
        o.texCoords.insert(o.texCoords.end(), {x / size, y / size});
    }
    // Each triangle winds counter-clockwise seen from outside: 0, 2, 1 faces -z. The masks and
    // group ranges of the callers count on this order of sides, so reordering the faces changes
    // what those fixtures hold.
    o.faces = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return o;
}

// A w x h grid of quads on a wave, two faces each.
SceneObject grid(const std::string& name, int w, int h) {
    // Makes (w + 1) * (h + 1) vertices, row by row, and 2 * w * h faces. Vertex numbers are cast
    // to 16 bits, so the grid may have at most 65536 vertices. Neither w nor h may be 0, since
    // both divide the texture coordinates.
    SceneObject o = object(name);
    for (int j = 0; j <= h; ++j) {
        for (int i = 0; i <= w; ++i) {
            const auto x = static_cast<float>(i);
            const auto y = static_cast<float>(j);
            o.positions.insert(o.positions.end(), {x, y, std::sin(x * 0.3f) * std::cos(y * 0.2f)});
            o.texCoords.insert(o.texCoords.end(), {x / static_cast<float>(w), y / static_cast<float>(h)});
        }
    }
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // The quad's corners: a and b on row j, c and d above them. With w = 6, i = 2 and j =
            // 1 they are 9, 10, 16 and 17, giving faces 9, 10, 17 and 9, 17, 16, which share the
            // diagonal from a to d.
            const auto a = static_cast<uint16_t>(j * (w + 1) + i);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto c = static_cast<uint16_t>(a + w + 1);
            const auto d = static_cast<uint16_t>(c + 1);
            o.faces.insert(o.faces.end(), {a, b, d, a, d, c});
        }
    }
    return o;
}

// Face numbers for a material group, with the end left out: range(0, 6) and range(6, 12) split a
// box's 12 faces without overlap. Equal ends give an empty list.
std::vector<uint16_t> range(uint16_t from, uint16_t to) {
    std::vector<uint16_t> out;
    for (uint16_t f = from; f < to; ++f) out.push_back(f);
    return out;
}

// A 4 x 4 checker of two colours, rows bottom first.
std::vector<uint8_t> checker(const uint8_t a[3], const uint8_t b[3]) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The first pixel, at the bottom left, has an even sum and so takes b: checker(RED,
            // WHITE) starts with white.
            const uint8_t* c = ((x + y) & 1) ? a : b;
            rgb.insert(rgb.end(), c, c + 3);
        }
    }
    return rgb;
}

// Replaces an existing file but does not create folders, so the directory must be there
// beforehand.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    // fwrite may not be handed the null data of an empty file.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its own result
    // counts because buffered bytes may fail only when flushed.
    return std::fclose(f) == 0 && ok;
}

// An uncompressed 24-bit TGA, rows bottom first (the format's default origin).
std::vector<uint8_t> tga24(int w, int h, const std::vector<uint8_t>& rgb) {
    // The 18-byte header: type 2 is uncompressed true colour, and width and height are stored low
    // byte first, so 4 becomes 4, 0.
    std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                                static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), 24, 0};
    // TGA stores blue first, so each pixel's red and blue are swapped. The bound leaves out an
    // incomplete last pixel.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) out.insert(out.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});
    return out;
}

std::vector<uint8_t> sgi(int w, int h, const std::vector<uint8_t>& rgb) {
    SgiPicture p;
    p.width = static_cast<uint32_t>(w);
    p.height = static_cast<uint32_t>(h);
    p.channels = 3;
    p.rle = true;
    for (const uint8_t v : rgb) p.values.push_back(v);
    return writeSgi(p);
}

const uint8_t RED[3] = {200, 30, 30};
const uint8_t WHITE[3] = {240, 240, 240};
const uint8_t BLUE[3] = {30, 40, 200};

// Copies a unit box's corners moved to (x, y, z), and puts the same offset in the last three
// numbers of the mesh matrix, after unit axes. The two must agree: the vertices are stored already
// placed, and the matrix says where the mesh's own origin lies. Texture coordinates are not
// carried over.
SceneObject kfBox(const std::string& name, float x, float y, float z) {
    const SceneObject o = box(name, 1.0f, 0.0f);
    SceneObject mesh = object(name);
    for (size_t i = 0; i < o.positions.size(); i += 3) {
        mesh.positions.insert(mesh.positions.end(), {o.positions[i] + x, o.positions[i + 1] + y, o.positions[i + 2] + z});
    }
    mesh.faces = o.faces;
    mesh.meshMatrix = MeshAxes{1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
    return mesh;
}

// The first key keeps KfKey's default frame and the second is at frame 100. Both values need the
// layout of the track they go into: three numbers for a position, four for a rotation.
KfTrack twoKeys(std::vector<float> a, std::vector<float> b) {
    KfTrack track;
    track.present = true;
    KfKey first;
    first.value = std::move(a);
    KfKey second;
    second.frame = 100;
    second.value = std::move(b);
    track.keys = {first, second};
    return track;
}

// A base, an arm hanging from it by a pivot and turning a quarter about z over 100 frames,
// a wheel placed twice (the second placement 5 units along y), a mirrored mesh, a camera
// with its target, a point light and a spot light.
std::vector<uint8_t> keyframerScene() {
    // The keyframer block comes from animatedScene() and must be present, since its node list is
    // replaced through it at the end. The other settings of that block stay as they were given.
    Scene scene = animatedScene();
    scene.materials.push_back({"Grey", {150, 150, 150}, "", false});
    // The order matters: the mirrored matrix is set below through index 3.
    scene.objects = {kfBox("Base", 0, 0, 0), kfBox("Arm", 3, 0, 0), kfBox("Wheel", 0, 3, 0), kfBox("Mirror", -3, 0, 0)};
    for (SceneObject& m : scene.objects) m.materialName = "Grey";
    // The mirrored mesh: its matrix flips x, and its stored vertices are the placed ones.
    scene.objects[3].meshMatrix = MeshAxes{-1, 0, 0, 0, 1, 0, 0, 0, 1, -3, 0, 0};
    KfCamera camera;
    camera.name = "Camera01";
    camera.position = {10, -10, 8};
    camera.target = {0, 0, 0};
    camera.lens = 35;
    scene.cameras.push_back(camera);
    KfLight lamp;
    lamp.name = "Lamp";
    lamp.position = {0, 0, 10};
    lamp.rgb = {255, 230, 200};
    KfLight spot;
    spot.name = "Spot";
    spot.position = {5, 5, 5};
    spot.spot = true;
    spot.hotspot = 30;
    spot.falloff = 45;
    scene.lights = {lamp, spot};
    KfNode base;
    base.id = 0;
    base.name = "Base";
    base.position = constantTrack({0, 0, 0});
    base.rotation = constantTrack({0, 0, 0, 1});
    base.scale = constantTrack({1, 1, 1});
    KfNode arm;
    arm.id = 1;
    arm.name = "Arm";
    arm.parent = 0;
    arm.hasPivot = true;
    arm.pivot = {0.5f, 0.5f, 0.5f};
    // The mesh's origin (3, 0, 0) plus the pivot (0.5, 0.5, 0.5), which is the centre of the unit
    // box. The parent sits at the origin unturned, so the arm begins where its vertices are
    // stored.
    arm.position = constantTrack({3.5f, 0.5f, 0.5f});
    // A rotation key is an angle in radians followed by its axis.
    arm.rotation = twoKeys({0, 0, 0, 1}, {1.5707963f, 0, 0, 1});
    arm.scale = constantTrack({1, 1, 1});
    KfNode front;
    front.id = 2;
    front.name = "Wheel";
    front.instance = "front";
    front.position = constantTrack({0, 3, 0});
    front.rotation = constantTrack({0, 0, 0, 1});
    front.scale = constantTrack({1, 1, 1});
    // Copied after front is filled in, so it shares the name "Wheel" and the rotation and scale.
    // Only the id, the instance name and the position tell the two placements apart.
    KfNode back = front;
    back.id = 3;
    back.instance = "back";
    back.position = constantTrack({0, 8, 0});
    KfNode mirror;
    mirror.id = 4;
    mirror.name = "Mirror";
    mirror.position = constantTrack({-3, 0, 0});
    mirror.rotation = constantTrack({0, 0, 0, 1});
    // Matches the flipped x axis of the mesh's matrix.
    mirror.scale = constantTrack({-1, 1, 1});
    KfNode cameraNode;
    cameraNode.chunk = KF_CAMERA_NODE;
    cameraNode.id = 5;
    cameraNode.name = "Camera01";
    KfNode targetNode;
    targetNode.chunk = KF_TARGET_NODE;
    targetNode.id = 6;
    targetNode.name = "Camera01";
    // Nodes stand in the order of their ids, 0 to 6, and a parent comes before its child. The
    // camera and its target are two nodes under one name, told apart by the chunk; the two lights
    // have no node.
    scene.keyframer->nodes = {base, arm, front, back, mirror, cameraNode, targetNode};
    return writeScene(scene);
}

}  // namespace

// Every name here must have a branch in writeConvertFixture. The two numbers follow the maps: the
// first is 1 where one map is written beside the model and 2 for texture_alpha, the second is 1
// only for texture_missing, whose map is never written. The list is built on the first call and
// lives until the program ends, so the reference stays valid.
const std::vector<ConvertFixture>& convertFixtures() {
    static const std::vector<ConvertFixture> fixtures = {
        {"smoothing", 0, 0},      {"no_smoothing", 0, 0},      {"texture_by_case", 1, 0},
        {"texture_in_folder", 1, 0}, {"texture_by_extension", 1, 0}, {"texture_missing", 0, 1},
        {"many_corners", 0, 0},   {"two_objects", 1, 0},       {"not_numbers", 0, 0},
        {"map_baked", 1, 0},      {"map_transformed", 1, 0},   {"two_sided_transparent", 1, 0},
        {"keyframer", 0, 0},      {"texture_alpha", 2, 0},
    };
    return fixtures;
}

// Writes name.3ds into dir along with any maps it needs, and returns true only if every file was
// written. Maps go first and the && stops at a failure, so a map that can't be written leaves no
// new model. An unknown name writes nothing and returns false.
bool writeConvertFixture(const std::string& dir, const std::string& name) {
    const std::string base = dir + "/" + name;
    const std::vector<uint8_t> pattern = checker(RED, WHITE);
    if (name == "smoothing") {
        // Faces 0-3 (bottom, top) flat; 4-7 in group 1; 8-9 in groups 1 and 2 (the bits
        // overlap); 10-11 in group 4 alone. Two material groups split the box.
        SceneObject o = box("Box", 2.0f, 0.0f);
        setMasks(o, {0, 0, 0, 0, 1, 1, 1, 1, 3, 3, 4, 4});
        // Red takes the sides -z, +z and -y, Blue the rest. The -y side (mask 1) and the -x side
        // (mask 3) meet at an edge and share a bit, so smoothing runs across the border between
        // the materials.
        o.groups = {{"Red", range(0, 6)}, {"Blue", range(6, 12)}};
        return writeFile(base + ".3ds", fileOf({material("Red", 200, 30, 30), material("Blue", 30, 40, 200)}, {o}));
    }
    if (name == "no_smoothing") {
        SceneObject o = grid("Wave", 6, 5);
        // All 6 * 5 * 2 = 60 faces; a change of the grid's size must be followed here.
        o.groups = {{"Green", range(0, 60)}};
        return writeFile(base + ".3ds", fileOf({material("Green", 40, 180, 60)}, {o}));
    }
    if (name == "texture_by_case") {
        SceneObject o = box("Crate", 1.0f, 0.0f);
        setMasks(o, std::vector<uint32_t>(12, 1));
        o.groups = {{"Checker", range(0, 12)}};
        // The file on disk and the name in the material differ in letter case alone.
        return writeFile(base + "-checker.bmp", encodeBmp24(4, 4, pattern)) &&
               writeFile(base + ".3ds", fileOf({material("Checker", 90, 90, 90, "TEXTURE_BY_CASE-CHECKER.BMP")}, {o}));
    }
    if (name == "texture_in_folder") {
        SceneObject o = box("Crate", 1.0f, 0.0f);
        setMasks(o, std::vector<uint32_t>(12, 1));
        o.groups = {{"Wood", range(0, 12)}};
        std::error_code ignored;
        // The error is dropped because a folder that could not be made shows up at once when the
        // map inside it cannot be opened.
        std::filesystem::create_directories(dir + "/Textures", ignored);
        return writeFile(dir + "/Textures/folder-wood.tga", tga24(4, 4, checker(BLUE, WHITE))) &&
               writeFile(base + ".3ds", fileOf({material("Wood", 120, 80, 40, "folder-wood.tga")}, {o}));
    }
    if (name == "texture_by_extension") {
        // Named .tga by the exporter that converted it; only the SGI original is there.
        SceneObject o = grid("Sheet", 3, 3);
        setMasks(o, std::vector<uint32_t>(18, 1));
        o.groups = {{"Stone", range(0, 18)}};
        return writeFile(base + "-stone.rgb", sgi(4, 4, checker(RED, BLUE))) &&
               writeFile(base + ".3ds", fileOf({material("Stone", 128, 128, 128, "texture_by_extension-stone.tga")}, {o}));
    }
    if (name == "texture_missing") {
        SceneObject o = box("Crate", 1.0f, 0.0f);
        setMasks(o, std::vector<uint32_t>(12, 2));
        o.groups = {{"Lost", range(0, 12)}};
        return writeFile(base + ".3ds", fileOf({material("Lost", 10, 120, 200, "nowhere.tga")}, {o}));
    }
    if (name == "many_corners") {
        // Every face flat: 3 corners a face, 66000 in all, past what 16-bit indices hold.
        SceneObject o = grid("Flat", 110, 100);
        // The 110 x 100 grid has 22000 faces but only 111 * 101 = 11211 vertices, so the 3DS file
        // itself stays within 16-bit numbers. The count passes that limit only once each corner
        // becomes a vertex of its own.
        setMasks(o, std::vector<uint32_t>(o.faces.size() / 3, 0));
        return writeFile(base + ".3ds", fileOf({}, {o}));
    }
    if (name == "two_objects") {
        // A textured object, one in no material and one without texture coordinates in a
        // textured material (which it cannot show).
        SceneObject a = box("Textured", 1.0f, 0.0f);
        setMasks(a, std::vector<uint32_t>(12, 1));
        a.groups = {{"Checker", range(0, 12)}};
        // The offsets 2 and 4 keep the unit boxes apart along x. Neither this box nor the next
        // gets masks, so both go without smoothing groups.
        SceneObject b = box("Plain", 1.0f, 2.0f);
        b.texCoords.clear();
        SceneObject c = box("Uncoordinated", 1.0f, 4.0f);
        c.texCoords.clear();
        c.groups = {{"Checker", range(0, 12)}};
        return writeFile(base + "-checker.bmp", encodeBmp24(4, 4, pattern)) &&
               writeFile(base + ".3ds", fileOf({material("Checker", 255, 255, 255, "two_objects-checker.bmp")}, {a, b, c}));
    }
    if (name == "not_numbers") {
        SceneObject o = box("Odd", 1.0f, 0.0f);
        // With three numbers to a position and two to a texture coordinate, these are the x of
        // vertex 1, the y of vertex 2 and the v of vertex 2. Faces use both vertices, so the
        // values cannot be passed over as unreferenced.
        o.positions[3] = std::numeric_limits<float>::quiet_NaN();
        o.positions[7] = std::numeric_limits<float>::infinity();
        o.texCoords[5] = -std::numeric_limits<float>::infinity();
        setMasks(o, std::vector<uint32_t>(12, 1));
        return writeFile(base + ".3ds", fileOf({}, {o}));
    }
    if (name == "map_baked" || name == "map_transformed") {
        // A map tiled 2 x 3, moved by (0.25, 0.5), mirrored. Over the whole object it is baked
        // into the coordinates; shared with another material it stays in the material.
        SceneMaterial tiled = material("Tiled", 200, 200, 200, name + "-tile.bmp");
        tiled.details.textureMap.present = true;
        // The same file name as the bitmap given above and the map written below; the three must
        // stay equal. snprintf cuts a name that is too long and still ends it with a NUL.
        std::snprintf(tiled.details.textureMap.name, NAME_SIZE, "%s-tile.bmp", name.c_str());
        tiled.details.textureMap.uScale = 2.0f;
        tiled.details.textureMap.vScale = 3.0f;
        tiled.details.textureMap.uOffset = 0.25f;
        tiled.details.textureMap.vOffset = 0.5f;
        tiled.details.textureMap.tiling = MAP_MIRROR;
        SceneObject o = grid("Floor", 4, 4);
        setMasks(o, std::vector<uint32_t>(32, 1));
        // The 4 x 4 grid has 8 faces a row, so 16 is the lower half. In map_transformed the
        // vertices between the halves, 10 to 14, belong to both materials, while in map_baked
        // "Plain" is written but has no faces.
        o.groups = {{"Tiled", range(0, name == "map_baked" ? 32 : 16)}};
        if (name == "map_transformed") o.groups.push_back({"Plain", range(16, 32)});
        return writeFile(base + "-tile.bmp", encodeBmp24(4, 4, pattern)) &&
               writeFile(base + ".3ds", fileOf({tiled, material("Plain", 90, 160, 90)}, {o}));
    }
    if (name == "two_sided_transparent") {
        SceneMaterial glass = material("Glass", 180, 200, 255, name + "-glass.bmp");
        glass.details.twoSided = true;
        glass.details.transparency = 40.0f;
        glass.details.shininess = 70.0f;
        glass.details.selfIllumination = 50.0f;
        // Marks the three percentages set above as present in the material; a value added there
        // needs its flag here as well.
        glass.details.seen = SEEN_TRANSPARENCY | SEEN_SHININESS | SEEN_SELF_ILLUMINATION;
        glass.details.textureMap.present = true;
        glass.details.textureMap.percent = 60.0f;
        std::snprintf(glass.details.textureMap.name, NAME_SIZE, "%s-glass.bmp", name.c_str());
        SceneObject o = box("Pane", 1.0f, 0.0f);
        setMasks(o, std::vector<uint32_t>(12, 1));
        o.groups = {{"Glass", range(0, 12)}};
        return writeFile(base + "-glass.bmp", encodeBmp24(4, 4, checker(BLUE, WHITE))) &&
               writeFile(base + ".3ds", fileOf({glass}, {o}));
    }
    if (name == "keyframer") return writeFile(base + ".3ds", keyframerScene());
    if (name == "texture_alpha") {
        // Two PNG maps: a leaf whose pixels are clear or opaque, smoke with half-clear pixels.
        RgbaImage leaf;
        leaf.width = leaf.height = 4;
        // Copied while leaf has its size but no pixels yet, so both pictures start as empty 4 x 4
        // images.
        RgbaImage smoke = leaf;
        for (int i = 0; i < 16; ++i) {
            // With an even width the odd pixel numbers fall in the same columns of each row,
            // giving upright stripes of opaque and clear.
            leaf.rgba.insert(leaf.rgba.end(), {40, 160, 40, static_cast<uint8_t>((i & 1) ? 255 : 0)});
            // Alpha climbs from 64 to 64 + 8 * 15 = 184, so no pixel is fully clear or fully
            // opaque.
            smoke.rgba.insert(smoke.rgba.end(), {200, 200, 200, static_cast<uint8_t>(64 + 8 * i)});
        }
        std::string error;
        SceneObject o = grid("Cards", 4, 2);
        setMasks(o, std::vector<uint32_t>(16, 1));
        o.groups = {{"Leaf", range(0, 8)}, {"Smoke", range(8, 16)}};
        // The error text is not passed on; a failed PNG is seen only as a false result.
        return writeRgbaPng(base + "-leaf.png", leaf, error) && writeRgbaPng(base + "-smoke.png", smoke, error) &&
               writeFile(base + ".3ds", fileOf({material("Leaf", 255, 255, 255, name + "-leaf.png"),
                                                material("Smoke", 255, 255, 255, name + "-smoke.png")},
                                               {o}));
    }
    if (name == "inches") {
        // Outside the table: a master scale of one inch, which puts a scale on glTF's root.
        SceneObject o = box("Box", 1.0f, 0.0f);
        setMasks(o, std::vector<uint32_t>(12, 1));
        return writeFile(base + ".3ds", fileOf({}, {o}, 0.0254f));
    }
    return false;
}

// Builds one well-formed model and derives four damaged files from it, numbered 0 to 3 in the
// order they are added. A file that cannot be written is left out of the result, so fewer than
// four paths means a write failed. The map it names, red.bmp, is not written.
std::vector<std::string> writeHostileFixtures(const std::string& dir) {
    SceneObject o = box("Box", 1.0f, 0.0f);
    setMasks(o, std::vector<uint32_t>(12, 1));
    o.groups = {{"Red", range(0, 12)}};
    const std::vector<uint8_t> whole = fileOf({material("Red", 200, 30, 30, "red.bmp")}, {o});
    std::vector<std::vector<uint8_t>> files;
    files.emplace_back(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));  // cut short
    std::vector<uint8_t> longer = whole;
    // A chunk starts with a two-byte identifier and a four-byte length, low byte first. Filling
    // bytes 2 and 3 makes the length at least 65535, far more than a 12-face box takes up.
    longer[2] = 0xFF;  // PRIMARY claims more than the file has
    longer[3] = 0xFF;
    files.push_back(longer);
    std::vector<uint8_t> wrong = whole;
    // Byte 0 is the low byte of the PRIMARY identifier, so the first chunk is no longer recognised
    // while the rest stays intact.
    wrong[0] = 'G';  // not a 3DS file
    files.push_back(wrong);
    files.push_back({});  // empty
    std::vector<std::string> paths;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = dir + "/hostile-" + std::to_string(i) + ".3ds";
        if (writeFile(path, files[i])) paths.push_back(path);
    }
    return paths;
}
