// SPDX-License-Identifier: MIT
#include "material_fixtures/material_fixtures.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "writers3ds/bmp_writer.h"
#include "writers3ds/chunk_writer.h"
#include "import3ds/face_groups.h"
#include "texture3ds/png_rgba_image.h"

using namespace import3ds;

namespace {

// Builds a table of small scenes, each showing one material feature, and writes them out with the
// bitmaps they use. An entry in fixtures() pairs a file name and description with a function that
// makes the file's bytes when called. Such a function joins materials from the material builders
// with shapes from the geometry builders and passes both to file(), which serialises the scene.
// writeMaterialFixtures writes the bitmaps, then runs the entries in table order and stops at the
// first failure. Objects refer to materials by name, so the strings within an entry must agree.
const double PI = 3.14159265358979323846;

// Geometry in file terms (z up), with texture coordinates, one material over every face, a
// zero edge-flags word after each face and no smoothing groups unless asked.
SceneObject mesh(const std::string& name, const std::string& material) {
    SceneObject m;
    m.name = name;
    m.materialName = material;
    m.smoothing = false;
    m.edgeFlags = 0;
    return m;
}

// A square of side 2 in the x-z plane at y = `y`, facing -y (towards the viewer of the
// fixtures), (u, v) from (0, 0) at the lower left to (1, 1); `back` turns it to face +y.
SceneObject square(const std::string& name, const std::string& material, float y = 0, bool back = false) {
    SceneObject m = mesh(name, material);
    // Corners run lower left, lower right, upper right, upper left; texCoords follows the same
    // order, so the two lists must change together.
    m.positions = {-1, y, -1, 1, y, -1, 1, y, 1, -1, y, 1};
    m.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    // Counter-clockwise seen from -y: (p1 - p0) x (p2 - p0) points along -y.
    m.faces = back ? std::vector<uint16_t>{0, 2, 1, 0, 3, 2} : std::vector<uint16_t>{0, 1, 2, 0, 2, 3};
    return m;
}

// A cube of side `size` around `centre`, 8 shared vertices, faces counter-clockwise from
// outside.
SceneObject cube(const std::string& name, const std::string& material, const float (&centre)[3], float size) {
    SceneObject m = mesh(name, material);
    // Bit a of i picks the side on axis a. With size 2 around the origin, i = 6 gives (-1, 1, 1).
    for (int i = 0; i < 8; ++i)
        for (int a = 0; a < 3; ++a) m.positions.push_back(centre[a] + ((i >> a & 1) ? size : -size) / 2);
    // Two zeros for each of the 8 vertices: the coordinates are there, but a map would show a
    // single texel.
    m.texCoords.assign(16, 0.0f);
    const int quads[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    for (const auto& q : quads) {
        // Each quad is split along its q[0]-q[2] diagonal, giving 12 triangles and 36 indices in
        // all.
        for (int t : {q[0], q[1], q[2], q[0], q[2], q[3]}) m.faces.push_back(uint16_t(t));
    }
    // The winding above is counter-clockwise for half of the sides; turn the others.
    for (size_t f = 0; f < m.faces.size(); f += 3) {
        float p[3][3];
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a) p[k][a] = m.positions[3 * m.faces[f + size_t(k)] + size_t(a)];
        // c runs from the cube's centre to the triangle's centroid, which points outward on a
        // convex shape; n is the normal that the current winding gives.
        float e1[3], e2[3], c[3], n[3];
        for (int a = 0; a < 3; ++a) {
            e1[a] = p[1][a] - p[0][a];
            e2[a] = p[2][a] - p[0][a];
            c[a] = (p[0][a] + p[1][a] + p[2][a]) / 3 - centre[a];
        }
        n[0] = e1[1] * e2[2] - e1[2] * e2[1];
        n[1] = e1[2] * e2[0] - e1[0] * e2[2];
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        // A negative dot product means the normal points inward, and swapping two corners reverses
        // it. For size 2 at the origin, triangle 1, 3, 7 has n = (4, 0, 0) and c = (1, 1/3, -1/3),
        // so the product is 4 and it stays.
        if (n[0] * c[0] + n[1] * c[1] + n[2] * c[2] < 0) std::swap(m.faces[f + 1], m.faces[f + 2]);
    }
    return m;
}

// A unit sphere with its poles on z, built as a grid of rings + 1 rows by segments + 1 columns.
// Both counts must be at least 1, as they are divisors, and the grid must stay within 65536
// vertices for the 16-bit indices. 24 by 48 gives 25 * 49 = 1225 vertices.
SceneObject sphere(const std::string& name, const std::string& material, int rings, int segments) {
    SceneObject m = mesh(name, material);
    m.smoothing = true;
    for (int r = 0; r <= rings; ++r) {
        const double theta = PI * r / rings;
        // The last column repeats the first one's positions with u = 1 instead of 0. Sharing the
        // vertices would squeeze the whole map backwards into the final segment.
        for (int s = 0; s <= segments; ++s) {
            const double phi = 2 * PI * s / segments;
            m.positions.push_back(float(std::sin(theta) * std::cos(phi)));
            m.positions.push_back(float(std::sin(theta) * std::sin(phi)));
            m.positions.push_back(float(std::cos(theta)));
            m.texCoords.push_back(float(s) / float(segments));
            m.texCoords.push_back(1.0f - float(r) / float(rings));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a lies on ring r and b directly below it on the next ring. At the poles a whole row
            // falls on one point, so one triangle of each pair there has no area.
            const auto a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + segments + 1);
            // Counter-clockwise seen from outside.
            for (uint16_t v : {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b}) m.faces.push_back(v);
        }
    return m;
}

std::vector<uint8_t> file(const std::vector<SceneMaterial>& materials, const std::vector<SceneObject>& objects) {
    Scene scene{materials, objects};
    scene.masterScale = std::nullopt;
    return writeScene(scene);
}

SceneMaterial plain(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
    SceneMaterial m;
    m.name = name;
    m.rgb[0] = r;
    m.rgb[1] = g;
    m.rgb[2] = b;
    return m;
}

// The stripes map: its left half black, its right half white; one tile, one pair.
SceneMaterial striped(const std::string& name, float uScale, float uOffset, uint16_t tiling) {
    SceneMaterial m = plain(name, 220, 40, 40);
    m.bitmapFile = "stripes.bmp";
    // With this set, writeMaterialBlock writes the full map with scale, offset and tiling;
    // otherwise it would write only the file name and perhaps a strength, and these settings would
    // be lost.
    m.details.textureMap.present = true;
    m.details.textureMap.uScale = uScale;
    m.details.textureMap.uOffset = uOffset;
    m.details.textureMap.tiling = tiling;
    return m;
}

SceneMaterial shiny(const std::string& name, float shininess, float strength) {
    SceneMaterial m = plain(name, 230, 230, 230);
    MaterialDetails& d = m.details;
    // writeMaterialBlock tests these bits, not the values, so a strength of 0 is still written, as
    // the matte sphere needs.
    d.seen = SEEN_SPECULAR | SEEN_SHININESS | SEEN_SHININESS_STRENGTH;
    d.specular[0] = d.specular[1] = d.specular[2] = 255;
    d.shininess = shininess;
    d.shininessStrength = strength;
    return m;
}

// Keeping a function rather than the bytes lets materialFixtures list the entries without building
// any scene.
struct Fixture {
    FixtureInfo info;
    std::function<std::vector<uint8_t>()> bytes;
};

const std::vector<Fixture>& fixtures() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<Fixture> all = {
        {{"stripes-plain.3ds", "stripes map as stored: one black and one white stripe"},
         [] { return file({striped("Stripes", 1, 0, 0)}, {square("Plane", "Stripes")}); }},
        {{"stripes-u4.3ds", "U scale 4: four times the stripes"},
         [] { return file({striped("Stripes", 4, 0, 0)}, {square("Plane", "Stripes")}); }},
        {{"stripes-offset.3ds", "U offset 0.5: the stripes moved by half a tile"},
         [] { return file({striped("Stripes", 1, 0.5f, 0)}, {square("Plane", "Stripes")}); }},
        {{"stripes-mirror.3ds", "U scale 2, mirrored: every other tile flipped"},
         [] { return file({striped("Stripes", 2, 0, MAP_MIRROR)}, {square("Plane", "Stripes")}); }},
        {{"stripes-decal.3ds", "U scale 2, decal: one copy, the material colour beside it"},
         [] { return file({striped("Stripes", 2, 0, MAP_DECAL)}, {square("Plane", "Stripes")}); }},
        {{"stripes-half.3ds", "map percentage 50: the stripes half over the red colour"},
         [] {
             SceneMaterial m = striped("Stripes", 1, 0, 0);
             m.details.textureMap.percent = 50;
             return file({m}, {square("Plane", "Stripes")});
         }},
        {{"glass-cube.3ds", "a 50 % transparent red cube in front of an opaque blue one"},
         [] {
             SceneMaterial glass = plain("Glass", 255, 0, 0);
             glass.details.seen = SEEN_TRANSPARENCY;
             glass.details.transparency = 50;
             // The cubes do not touch: the front one spans y from -1.9 to -0.5, the back one from
             // 0.2 to 2.2.
             const float front[3] = {0, -1.2f, 0}, back[3] = {0, 1.2f, 0};
             return file({glass, plain("Blue", 0, 0, 255)},
                         {cube("Glass", "Glass", front, 1.4f), cube("Back", "Blue", back, 2.0f)});
         }},
        {{"alpha-cutout.3ds", "a texture whose alpha is 0 or 255 cuts a hole through the plane"},
         [] {
             SceneMaterial m = plain("Holed", 255, 255, 255);
             m.bitmapFile = "hole.png";
             m.details.textureMap.present = true;
             return file({m, plain("Blue", 0, 0, 255)},
                         {square("Front", "Holed"), square("Behind", "Blue", 1.5f)});
         }},
        {{"opacity-map.3ds", "an opacity map: white opaque, black clear"},
         [] {
             SceneMaterial m = plain("Gauze", 0, 200, 0);
             m.details.opacityMap.present = true;
             // The opacity map's file name is taken from this field alone; bitmapFile serves only
             // the texture map. The name must match the file that writeBitmaps creates.
             std::strcpy(m.details.opacityMap.name, "ring.bmp");
             return file({m, plain("Blue", 0, 0, 255)},
                         {square("Front", "Gauze"), square("Behind", "Blue", 1.5f)});
         }},
        {{"sphere-shiny.3ds", "a white sphere, shininess 80, strength 100: a highlight"},
         [] { return file({shiny("Shiny", 80, 100)}, {sphere("Ball", "Shiny", 24, 48)}); }},
        {{"sphere-matte.3ds", "the same sphere, strength 0: no highlight"},
         [] { return file({shiny("Matte", 80, 0)}, {sphere("Ball", "Matte", 24, 48)}); }},
        {{"two-sided-back.3ds", "seen from behind: the two-sided plane drawn, the one-sided culled"},
         [] {
             SceneMaterial both = plain("Both", 255, 160, 0);
             both.details.twoSided = true;
             SceneObject left = square("Left", "Both", 0, true), right = square("Right", "One", 0, true);
             // Both squares have the same vertex count, so one loop serves both. Only x changes:
             // the left one ends up at -1 to -0.1, the right one at 0.1 to 1.
             for (size_t i = 0; i < left.positions.size(); i += 3) {
                 left.positions[i] = left.positions[i] * 0.45f - 0.55f;
                 right.positions[i] = right.positions[i] * 0.45f + 0.55f;
             }
             return file({both, plain("One", 0, 160, 255)}, {left, right});
         }},
        {{"self-illuminated.3ds", "self-illumination 100: the dark side glows in its own colour"},
         [] {
             SceneMaterial glow = plain("Glow", 40, 200, 40);
             glow.details.seen = SEEN_SELF_ILLUMINATION;
             glow.details.selfIllumination = 100;
             return file({glow}, {sphere("Ball", "Glow", 16, 32)});
         }},
        {{"faceted-box.3ds", "a box without smoothing data: faceted by the crease angle"},
         [] {
             // cube() leaves smoothing off, and its corners are shared between sides, so the file
             // itself holds nothing that separates the faces.
             const float centre[3] = {0, 0, 0};
             return file({plain("Grey", 200, 200, 200)}, {cube("Box", "Grey", centre, 2.0f)});
         }},
    };
    return all;
}

// On failure, error is set here for the BMP files and by writeRgbaPng for the PNG.
bool writeBitmaps(const std::string& dir, std::string& error) {
    // 64 x 8 stripes: columns 0..31 black, 32..63 white.
    std::vector<uint8_t> stripes(64 * 8 * 3);
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 64; ++x)
            for (size_t k = 0; k < 3; ++k) stripes[3 * (y * 64 + x) + k] = x < 32 ? 0 : 255;
    if (!writeBmp24(dir + "/stripes.bmp", 64, 8, stripes)) {
        error = "cannot write stripes.bmp";
        return false;
    }
    // 64 x 64, white, a clear square hole in the middle half.
    RgbaImage hole;
    hole.width = hole.height = 64;
    hole.rgba.assign(64 * 64 * 4, 255);
    // Only alpha is cleared and the colour stays white. Rows and columns 16 to 47 are half of each
    // side, a quarter of the area.
    for (size_t y = 16; y < 48; ++y)
        for (size_t x = 16; x < 48; ++x) hole.rgba[4 * (y * 64 + x) + 3] = 0;
    if (!writeRgbaPng(dir + "/hole.png", hole, error)) return false;
    // 64 x 64 grey opacity: white ring (opaque) around a black (clear) middle.
    std::vector<uint8_t> ring(64 * 64 * 3);
    for (size_t y = 0; y < 64; ++y)
        for (size_t x = 0; x < 64; ++x) {
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            for (size_t k = 0; k < 3; ++k) ring[3 * (y * 64 + x) + k] = inside ? 0 : 255;
        }
    if (!writeBmp24(dir + "/ring.bmp", 64, 64, ring)) {
        error = "cannot write ring.bmp";
        return false;
    }
    return true;
}

}  // namespace

const std::vector<FixtureInfo>& materialFixtures() {
    // Copied from fixtures() once, in the same order, without calling any bytes function.
    static const std::vector<FixtureInfo> infos = [] {
        std::vector<FixtureInfo> out;
        for (const Fixture& f : fixtures()) out.push_back(f.info);
        return out;
    }();
    return infos;
}

// Returns false with error set at the first file that cannot be written; files written before it
// stay in the directory, which the code here does not create.
bool writeMaterialFixtures(const std::string& directory, std::string& error) {
    if (!writeBitmaps(directory, error)) return false;
    for (const Fixture& f : fixtures()) {
        ChunkWriter w;
        const std::vector<uint8_t> bytes = f.bytes();
        // The bytes are already a complete file, so the writer serves only to store them and no
        // chunk is opened around them.
        w.bytes(bytes.data(), bytes.size());
        if (!w.writeFile(directory + "/" + f.info.file)) {
            error = std::string("cannot write ") + f.info.file;
            return false;
        }
    }
    return true;
}
