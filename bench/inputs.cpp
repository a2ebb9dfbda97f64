// SPDX-License-Identifier: MIT
#include "bench_inputs/inputs.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "test_support/bmp_rle.h"
#include "writers3ds/bmp_writer.h"
#include "import3ds/chunk_ids.h"

using namespace import3ds;

namespace {

// Makes the inputs that benchmarks load: 3DS scenes, bitmaps and a bare torus mesh. Most scenes
// are filled as Scene values and serialised by writeScene, while skippedScene writes its chunks by
// hand through a ChunkWriter, where each begin needs its end. The torus helpers serve both the
// file objects and the in-memory mesh, so the two share one vertex and face order.
// writeModelInputs saves the scenes and lists them with path and size; the functions at the end
// find installed models and handle directories and raw files.
constexpr float TAU = 6.2831853f;

// Chunks the importer has no handler for; they stand for what real files carry.
constexpr uint16_t MESH_VERSION = 0x3D3E;
constexpr uint16_t SMOOTH_GROUPS = 0x4150;  // one u32 per face, nested in FACE_LIST
constexpr uint16_t LOCAL_AXES = 0x4160;     // 12 floats
constexpr uint16_t OBJECT_COLOR = 0x4165;   // one byte
constexpr uint16_t UNKNOWN_BIG = 0x7F01;
constexpr uint16_t UNKNOWN_SMALL = 0x7F02;
constexpr uint16_t KEYFRAMER_NODE = 0xB002;

float torusCoord(int i, int n) { return TAU * static_cast<float>(i) / static_cast<float>(n); }

// The ring has radius 3 and the tube radius 1, so ring runs from 2 to 4 and the surface stays
// clear of the z axis. Grid point (0, 0) lands at (4, 0, 0).
void torusPoint(int i, int j, int w, int h, float out[3]) {
    const float u = torusCoord(i, w), v = torusCoord(j, h);
    const float ring = 3.0f + std::cos(v);
    out[0] = ring * std::cos(u);
    out[1] = ring * std::sin(u);
    out[2] = std::sin(v);
}

// Corners of grid cell (i, j): (i, j), (i+1, j), (i+1, j+1), wrapping at both seams.
void torusFace(int i, int j, int w, int h, int out[3]) {
    // One triangle per cell gives a grid as many faces as vertices. In a 32 x 32 grid the last
    // cell (31, 31) wraps to column 0 and row 0 and yields 1023, 992, 0.
    const int i1 = (i + 1) % w, j1 = (j + 1) % h;
    out[0] = j * w + i;
    out[1] = j * w + i1;
    out[2] = j1 * w + i1;
}

void writeFaces(ChunkWriter& cw, const SceneObject& o, bool smoothing) {
    const size_t faceCount = o.faces.size() / 3;
    cw.begin(FACE_LIST);
    // The count field has 16 bits, so an object passed here must keep to 65535 faces.
    cw.u16(static_cast<uint16_t>(faceCount));
    for (size_t f = 0; f < faceCount; ++f) {
        cw.u16(o.faces[3 * f]);
        cw.u16(o.faces[3 * f + 1]);
        cw.u16(o.faces[3 * f + 2]);
        cw.u16(7);
    }
    if (smoothing) {
        // Begun before FACE_LIST ends, so that it nests inside it. Each face gets a single bit:
        // face 33 gets 1 << 1 = 2. The modulo keeps the shift below the width of the integer.
        cw.begin(SMOOTH_GROUPS);
        for (size_t f = 0; f < faceCount; ++f) cw.u32(1u << (f % 32));
        cw.end();
    }
    cw.end();
}

// PRIMARY { FILE_VERSION 3, EDITOR_BLOCK { MESH_VERSION 3, ... left open: the caller
// writes the block's chunks and closes both.
void beginEditorBlock(ChunkWriter& cw) {
    cw.begin(PRIMARY);
    cw.begin(FILE_VERSION);
    cw.u32(3);
    cw.end();
    cw.begin(EDITOR_BLOCK);
    cw.begin(MESH_VERSION);
    cw.u32(3);
    cw.end();
}

// Fifty copies of the 65535-face grid. `textured`: texture coordinates, no smoothing groups,
// and each object's own material with a bitmap (98 MB). Otherwise positions, faces and
// smoothing groups only, as the 50-object file has without its texture coordinates (78.6 MB).
std::vector<uint8_t> fiftyGridScene(const SceneObject& grid, bool textured) {
    Scene scene;
    scene.masterScale = std::nullopt;
    // With textured false the condition fails at once and the scene has no materials.
    for (int k = 0; textured && k < 50; ++k) {
        SceneMaterial skin{"skin" + std::to_string(k), {0, 0, 0}, "skin" + std::to_string(k) + ".bmp"};
        skin.hasDiffuse = false;
        skin.mapStrength = false;
        scene.materials.push_back(skin);
    }
    for (int k = 0; k < 50; ++k) {
        SceneObject o = grid;
        o.name = "grid" + std::to_string(k);
        if (textured) {
            // Must spell the name given to the material above, since objects refer to materials by
            // name.
            o.materialName = "skin" + std::to_string(k);
            o.smoothing = false;
        } else {
            o.texCoords.clear();
        }
        scene.objects.push_back(std::move(o));
    }
    return ::writeScene(scene);
}

// Writes a chunk with exactly the given payload size. The bytes step by 31 and wrap at 256: with
// seed 0 they start 0, 31, 62, and byte 9 is 279 - 256 = 23. Another seed shifts the whole
// pattern.
void writeFiller(ChunkWriter& cw, uint16_t id, size_t bytes, uint8_t seed) {
    cw.begin(id);
    std::vector<uint8_t> payload(bytes);
    for (size_t i = 0; i < bytes; ++i) payload[i] = static_cast<uint8_t>(i * 31u + seed);
    cw.bytes(payload.data(), payload.size());
    cw.end();
}

SceneObject cubeObject(const std::string& name, float x0, float y0, const std::string& material) {
    static const float corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Two triangles per side, wound so that their normals point outward: 0, 2, 1 on the bottom
    // faces down and 4, 5, 6 on the top faces up.
    static const uint16_t faces[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                       1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    SceneObject o;
    o.name = name;
    for (const auto& c : corner) {
        o.positions.push_back(x0 + c[0]);
        o.positions.push_back(y0 + c[1]);
        o.positions.push_back(c[2]);
        o.texCoords.push_back(c[0]);
        o.texCoords.push_back(c[1]);
    }
    o.faces.assign(faces, faces + 36);
    o.materialName = material;
    return o;
}

}  // namespace

// Vertices are stored row by row, so point (i, j) has index j * w + i, the numbering torusFace
// relies on. Keep w * h at 65535 or less, because the format counts vertices and faces in 16 bits;
// 255 x 257 meets that limit exactly.
SceneObject torusObject(const std::string& name, int w, int h, bool texCoords) {
    SceneObject o;
    o.name = name;
    o.positions.reserve(static_cast<size_t>(w * h) * 3);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            float p[3];
            torusPoint(i, j, w, h, p);
            o.positions.insert(o.positions.end(), p, p + 3);
            if (texCoords) {
                // Dividing by w rather than w - 1 ends the last column at (w - 1) / w; the faces
                // then wrap to column 0, so no vertices are doubled at the seam.
                o.texCoords.push_back(static_cast<float>(i) / static_cast<float>(w));
                o.texCoords.push_back(static_cast<float>(j) / static_cast<float>(h));
            }
        }
    }
    o.faces.reserve(static_cast<size_t>(w * h) * 3);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            int f[3];
            torusFace(i, j, w, h, f);
            for (int k : f) o.faces.push_back(static_cast<uint16_t>(k));
        }
    }
    return o;
}

// Both arrays are allocated with new[] and handed out in the returned object; nothing here frees
// them.
MeshObject torusMesh(int w, int h) {
    MeshObject m{};
    const int n = w * h;
    m.vertexCount = n;
    m.faceCount = n;
    m.positions = new Vec3[static_cast<size_t>(n)];
    m.faces = new Triangle[static_cast<size_t>(n)];
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            float p[3];
            torusPoint(i, j, w, h, p);
            // Turns the file's z-up axes into y-up ones: (0, 4, 0) becomes (0, 0, -4). This is a
            // rotation, not a mirroring, so torusFace's winding still holds.
            m.positions[j * w + i] = Vec3{p[0], p[2], -p[1]};
            torusFace(i, j, w, h, m.faces[j * w + i].vertex);
        }
    }
    return m;
}

// The grids have 1024, 8192 and 65535 points. The vector is static, so the returned reference
// stays valid between calls.
const std::vector<GridSize>& normalGridSizes() {
    static const std::vector<GridSize> sizes = {{32, 32}, {64, 128}, {255, 257}};
    return sizes;
}

// Most of the bytes are payload in chunks without a handler: 40 x 180000 + 20 x 150000 + 200 x
// 5000 = 11.2 MB, beside 20 meshes of 4096 vertices. The extraChunks chunks add little data but
// many headers.
std::vector<uint8_t> skippedScene(int extraChunks) {
    ChunkWriter cw;
    beginEditorBlock(cw);
    for (int k = 0; k < extraChunks; ++k) {
        cw.begin(UNKNOWN_SMALL);
        cw.u32(static_cast<uint32_t>(k));
        cw.end();
    }
    for (int k = 0; k < 40; ++k) writeFiller(cw, UNKNOWN_BIG, 180000, static_cast<uint8_t>(k));
    for (int k = 0; k < 20; ++k) {
        const SceneObject o = torusObject("part" + std::to_string(k), 64, 64, false);
        cw.begin(NAMED_OBJECT);
        cw.cstr(o.name);
        cw.begin(TRIANGLE_MESH);
        cw.begin(VERTEX_LIST);
        cw.u16(static_cast<uint16_t>(o.positions.size() / 3));
        for (float f : o.positions) cw.f32(f);
        cw.end();
        writeFaces(cw, o, true);
        cw.begin(LOCAL_AXES);
        // Indices 0, 4 and 8 get 1, so the first nine floats form an identity matrix and the last
        // three are zero.
        for (int i = 0; i < 12; ++i) cw.f32(i % 4 == 0 ? 1.0f : 0.0f);
        cw.end();
        cw.begin(OBJECT_COLOR);
        cw.u8(static_cast<uint8_t>(k));
        cw.end();
        cw.end();  // TRIANGLE_MESH
        // Comes after the mesh has ended but before the object has, which makes it a sibling of
        // TRIANGLE_MESH.
        writeFiller(cw, UNKNOWN_BIG, 150000, static_cast<uint8_t>(k + 100));
        cw.end();  // NAMED_OBJECT
    }
    cw.end();  // EDITOR_BLOCK
    cw.begin(KEYFRAMER_BLOCK);
    for (int k = 0; k < 200; ++k) writeFiller(cw, KEYFRAMER_NODE, 5000, static_cast<uint8_t>(k));
    cw.end();
    cw.end();  // PRIMARY
    return cw.data();
}

std::vector<InputFile> writeModelInputs(const std::string& dir) {
    std::vector<InputFile> files;
    // Lists a file only once it is written. The first failure makes the whole function return an
    // empty list, yet files written earlier stay in dir.
    auto add = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        InputFile f{name, dir + "/" + name + ".3ds", bytes.size()};
        if (!writeBytes(f.path, bytes)) return false;
        files.push_back(f);
        return true;
    };

    Scene limit;
    limit.objects.push_back(torusObject("limit", 255, 257, true));
    if (!add("limit", ::writeScene(limit))) return {};

    Scene fifty;
    for (int k = 0; k < 50; ++k) {
        fifty.objects.push_back(limit.objects[0]);
        fifty.objects.back().name = "limit" + std::to_string(k);
    }
    if (!add("fifty", ::writeScene(fifty))) return {};
    // Destroys the fifty grids before the next scenes are built, so that their arrays are not held
    // in memory alongside the new ones.
    fifty.objects.clear();
    if (!add("fifty_textured", fiftyGridScene(limit.objects[0], true))) return {};
    if (!add("fifty_plain", fiftyGridScene(limit.objects[0], false))) return {};

    Scene small;
    for (int m = 0; m < 8; ++m) {
        SceneMaterial mat;
        mat.name = "mat" + std::to_string(m);
        // m ends at 7, so red climbs to 224 and blue falls to 31, both within a byte.
        mat.rgb[0] = static_cast<uint8_t>(32 * m);
        mat.rgb[1] = 128;
        mat.rgb[2] = static_cast<uint8_t>(255 - 32 * m);
        if (m % 2 == 1) mat.bitmapFile = "tex" + std::to_string(m) + ".bmp";
        small.materials.push_back(mat);
    }
    for (int k = 0; k < 5000; ++k) {
        // Unit cubes two units apart, 100 to a row: box 4999 stands at x = 198, y = 98. The modulo
        // matches the eight materials above.
        small.objects.push_back(cubeObject("box" + std::to_string(k), static_cast<float>(k % 100) * 2.0f,
                                           static_cast<float>(k / 100) * 2.0f, "mat" + std::to_string(k % 8)));
    }
    small.keyframer = headerOnlyKeyframer();
    if (!add("small", ::writeScene(small))) return {};

    if (!add("skipped", skippedScene(2000))) return {};

    Scene tiny;
    SceneObject tri;
    tri.name = "tri";
    tri.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    tri.faces = {0, 1, 2};
    tiny.objects.push_back(tri);
    if (!add("tiny", ::writeScene(tiny))) return {};
    return files;
}

// indices needs width * height entries with the bottom row first, and paletteRgb needs 768 bytes.
// Rows are encoded one at a time, so no run crosses a row's end.
std::vector<uint8_t> encodeBmpRle8(int width, int height, const std::vector<uint8_t>& indices,
                                   const std::vector<uint8_t>& paletteRgb) {
    std::vector<uint8_t> rle;
    const size_t w = static_cast<size_t>(width);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        bmprle::appendRuns(rle, &indices[y * w], w, false);
        rle.push_back(0);
        rle.push_back(0);  // end of line
    }
    rle.push_back(0);
    rle.push_back(1);  // end of bitmap

    BmpFields f;
    f.width = width;
    f.height = height;  // bottom-up
    f.bitCount = 8;
    f.compression = 1;  // BI_RLE8
    f.colorsUsed = 256;
    for (size_t c = 0; c < 256; ++c) {
        // BMP palette entries are blue, green, red and a zero byte, the reverse of the RGB input.
        f.palette.push_back(paletteRgb[3 * c + 2]);
        f.palette.push_back(paletteRgb[3 * c + 1]);
        f.palette.push_back(paletteRgb[3 * c]);
        f.palette.push_back(0);
    }
    f.pixels = std::move(rle);
    return assembleBmp(f);
}

std::vector<BitmapInput> makeBitmapInputs() {
    constexpr int side = 2048;
    const size_t pixels = static_cast<size_t>(side) * side;
    std::vector<BitmapInput> out;

    std::vector<uint8_t> rgb(pixels * 3);
    for (size_t y = 0; y < side; ++y) {
        for (size_t x = 0; x < side; ++x) {
            uint8_t* p = &rgb[(y * side + x) * 3];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x ^ y);
        }
    }
    out.push_back({"rgb24", encodeBmp24(side, side, rgb), side, side});

    // Bands of runs with a block of noise every eighth 64-pixel tile, so that both encoded
    // runs and absolute segments occur on every row.
    std::vector<uint8_t> indices(pixels);
    uint32_t seed = 12345;
    for (size_t y = 0; y < side; ++y) {
        for (size_t x = 0; x < side; ++x) {
            // Gives runs up to 37 pixels long; the largest value is 55 + 70 = 125, so the cast
            // loses nothing.
            uint8_t v = static_cast<uint8_t>(x / 37 + y / 29);
            if (((x / 64) + (y / 64)) % 8 == 0) {
                // The generator wraps at 2^32 and its low bits repeat quickly, so the top byte is
                // taken. The fixed seed gives the same image on each run.
                seed = seed * 1103515245u + 12345u;
                v = static_cast<uint8_t>(seed >> 24);
            }
            indices[y * side + x] = v;
        }
    }
    std::vector<uint8_t> palette(256 * 3);
    for (size_t c = 0; c < 256; ++c) {
        palette[3 * c] = static_cast<uint8_t>(c);
        palette[3 * c + 1] = static_cast<uint8_t>(255 - c);
        palette[3 * c + 2] = static_cast<uint8_t>(c * 7);
    }
    out.push_back({"rle8", encodeBmpRle8(side, side, indices, palette), side, side});
    return out;
}

// A missing directory gives an empty list, and an error while walking ends the walk but keeps the
// files found so far.
std::vector<InputFile> s3dDataFiles() {
    const char* env = std::getenv("V3DS_S3D_DIR");
    const std::filesystem::path root = env ? env : "/usr/share/s3d";
    std::vector<InputFile> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return files;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // An entry whose type cannot be read is passed over: continue still runs increment(ec),
        // which sets ec afresh. The extension must match in lower case.
        if (!it->is_regular_file(ec) || it->path().extension() != ".3ds") continue;
        files.push_back({"s3d:" + it->path().filename().string(), it->path().string(), 0});
    }
    // Directory order is unspecified, so sorting by path keeps the list stable between runs.
    std::sort(files.begin(), files.end(), [](const InputFile& a, const InputFile& b) { return a.path < b.path; });
    for (InputFile& f : files) f.bytes = fileSize(f.path);
    return files;
}

// mkdtemp replaces the X characters in place, so pattern then holds the real path. Failure to
// create the directory gives an empty string, which removeDir ignores.
std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "v3ds-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

void removeDir(const std::string& dir) {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

// Returns 0 for an error as well as for an empty file.
uint64_t fileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. It also flushes
    // buffered data, so its failure counts as a failed write.
    return std::fclose(f) == 0 && ok;
}
