// SPDX-License-Identifier: MIT
// Peak memory and time of the import on hostile files. Each case is written to a file by one
// fresh process (this program again, with --write) and imported by another (--import), whose
// peak resident size the kernel reports on exit; the parent never holds a file's bytes, since
// a child's peak counts what it shared with its parent at the fork. The figure over the
// baseline (a PRIMARY-only file) is compared with the bound the importer keeps: 4 x the
// file's size plus 4 MiB.
//
//   robustness_figures [WORKDIR]      (WORKDIR defaults to $TMPDIR or /tmp)
//
// The figures are printed, not judged: the exit status is 0 whatever they are.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bitmap3ds/bitmap_loader.h"
#include "test_support/bmp_builder.h"
#include "import3ds/chunk_ids.h"
#include "writers3ds/chunk_writer.h"
#include "import3ds/model_importer.h"

using namespace import3ds;

namespace {

// A bitmap case goes through the by-name loader instead. Zero-filled pixel blocks stay
// unresident until a consumer (the texture upload) copies them, so the image's size is
// printed beside the peak.
int runBitmapChild(const char* path) {
    // The timed span covers the load alone, so process start-up and the printing stay out of the
    // seconds column.
    const auto start = std::chrono::steady_clock::now();
    BitmapImage* image = auxDIBImageLoadA(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Width and height go out in the two places where runChild puts its object and material
    // counts, so importInChild reads both kinds of child with one format. A refused bitmap prints
    // 0 0 0 after the time.
    std::printf("%.6f %d %d %d\n", seconds, image ? 1 : 0, image ? image->width : 0, image ? image->height : 0);
    // The caller owns two separate heap blocks, the pixels and the structure that points to them.
    // The pixels go first, since their address is lost once the structure is freed.
    if (image) std::free(image->data);
    std::free(image);
    return 0;
}

// Exit status 0 means only that the process came through the import. Whether the file was accepted
// travels in the second printed field, so a refusal is not taken for a crash.
int runChild(const char* path) {
    Model model;
    ModelImporter importer;
    importer.setLog(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = importer.importFile(model, path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The parent parses this process's standard output from its first character, so nothing else
    // may be printed there before this line.
    std::printf("%.6f %d %d %d\n", seconds, ok ? 1 : 0, model.objectCount, model.materialCount);
    // Runs after a failed import too, and only after the counts have been printed from the model.
    freeModelArrays(model);
    return 0;
}

// The other fields mean something only when `ran` is true, that is, when the child exited with 0
// and printed all four numbers. For a bitmap case `objects` holds the width and `materials` the
// height.
struct ChildResult {
    bool ran = false;
    double seconds = 0;
    bool imported = false;
    int objects = 0;
    int materials = 0;
    long peakKiB = 0;
};

// Runs this program with `mode`, `argument` and `path`; its standard output goes to `line`.
bool runSelf(const char* mode, const std::string& argument, const std::string& path, char* line, size_t lineSize,
             rusage& usage) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    // Sends out the table rows printed so far before the child starts, so they can be read while a
    // slow case runs.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's standard output becomes the pipe. Both original descriptors are then closed,
        // which leaves descriptor 1 as the child's only write end: when the child exits, the
        // parent sees end of file.
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // Starting the same executable again gives the child a fresh address space. The three
        // arguments after the program name make argc 4, which is what main tests for in the child
        // modes.
        execl("/proc/self/exe", "robustness_figures", mode, argument.c_str(), path.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit leaves the copied stdio buffers and exit handlers of
        // the parent alone, and the non-zero status makes runSelf return false.
        _exit(127);
    }
    // The parent has to drop its own write end, or the read loop below would wait for ever for an
    // end of file. It also covers a failed fork: with no writer left, the first read returns 0.
    close(pipeFds[1]);
    size_t got = 0;
    ssize_t n;
    // A pipe may deliver the line in pieces, so reading goes on until end of file or a full
    // buffer. One byte is held back for the terminator.
    while (got < lineSize - 1 && (n = read(pipeFds[0], line + got, lineSize - 1 - got)) > 0)
        got += static_cast<size_t>(n);
    line[got] = '\0';
    close(pipeFds[0]);
    int status = 0;
    // wait4 reports the resource usage of this one child, where getrusage would merge all the
    // children waited for so far. A child killed by a signal fails WIFEXITED, so a crash and a
    // non-zero exit both come back as false.
    return pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every early return leaves `ran` false, which main reports as a failed process and not as a
// measurement.
ChildResult importInChild(const std::string& path, bool bitmap) {
    ChildResult r;
    char line[256];
    rusage usage{};
    // The "-" only fills the argument slot that --write uses for its case index; the import and
    // bitmap modes read nothing but the path after it.
    if (!runSelf(bitmap ? "--bitmap" : "--import", "-", path, line, sizeof line, usage)) return r;
    int ok = 0;
    if (std::sscanf(line, "%lf %d %d %d", &r.seconds, &ok, &r.objects, &r.materials) != 4) return r;
    r.imported = ok != 0;
    // Linux gives ru_maxrss in KiB, the unit of the table's columns.
    r.peakKiB = usage.ru_maxrss;
    r.ran = true;
    return r;
}

// Gives small finite values that are the same on every run: index 96 gives 24.0 and index 97
// starts again at 0.
std::vector<float> coords(size_t n) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i % 97) * 0.25f;
    return v;
}

// Leaves PRIMARY and EDITOR_BLOCK open, so what the caller writes next lands inside the editor
// block. The caller has to close both, with endAll or with two separate ends.
void beginEditor(ChunkWriter& w) {
    w.begin(PRIMARY);
    w.begin(EDITOR_BLOCK);
    w.chunk(0x3D3E, {3, 0, 0, 0});
}

// Chunks close from the innermost outwards, so a builder can stop at any depth without counting
// what it has opened.
void endAll(ChunkWriter& w) {
    while (w.depth() > 0) w.end();
}

// NAMED_OBJECT whose lists each declare 65535 records in a 10-byte chunk (2 bytes of data).
void countLiar(ChunkWriter& w) {
    // One such object takes 47 bytes: 6 + 5 for the header and name, 6 for the mesh header and 3 x
    // 10 for the lists. Both chunks opened here are closed again, so calls can be repeated side by
    // side.
    w.begin(NAMED_OBJECT);
    w.cstr("liar");
    w.begin(TRIANGLE_MESH);
    // Honest lists of 65535 records would take 12 bytes a vertex and 8 bytes a face or texture
    // coordinate, 1,834,980 bytes in all. Here each count has only two bytes behind it, so memory
    // reserved from the count alone shows up in the peak.
    for (uint16_t id : {VERTEX_LIST, FACE_LIST, TEXCOORD_LIST}) w.chunk(id, {0xFF, 0xFF, 0, 0});
    w.end();
    w.end();
}

// `build` is called only in the --write process. The parent uses just the name and the bitmap
// flag, so holding the list costs it none of the files' bytes.
struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> build;
    bool bitmap = false;  // decoded by auxDIBImageLoadA instead of imported
};

// A bitmap of `width` x `height` whose pixel data is a lone end-of-bitmap mark (RLE8) or
// absent (uncompressed): all that a file of a few dozen bytes can claim.
std::vector<uint8_t> claimingBmp(int32_t width, int32_t height, uint32_t compression) {
    bmpbuilder::BmpFields f;
    f.width = width;
    f.height = height;
    // Compression 1 is RLE8, which needs 8 bits per pixel and a palette; the other value passed in
    // this program is 0, uncompressed 24-bit.
    f.bitCount = compression == 1 ? 8 : 24;
    f.compression = compression;
    if (compression == 1) {
        // A full palette of 256 four-byte entries, 1024 bytes. With 54 bytes of headers and the
        // two-byte mark this makes the 1,080-byte file.
        f.palette.assign(256 * 4, 0x40);
        // In RLE8 a zero byte followed by 1 ends the bitmap, so the stream is complete although it
        // sets no pixel.
        f.pixels = {0, 1};
    }
    return bmpbuilder::assembleBmp(f);
}

// A case is known to the writing process only by its position here, so the list must come out the
// same in parent and child. The PRIMARY-only case has to stay first, because main takes the
// baseline from the first import that succeeds as a process.
std::vector<Case> cases() {
    return {
        {"PRIMARY only (baseline)",
         [] {
             ChunkWriter w;
             w.begin(PRIMARY);
             w.end();
             return w.data();
         }},
        {"100000 nested unknown chunks",
         [] {
             ChunkWriter w;
             w.begin(PRIMARY);
             // Each level costs the file 6 bytes, so 600 KB is enough for 100000 levels. A reader
             // that used a stack frame per level would be driven deep by a small file.
             for (int i = 0; i < 100000; ++i) w.begin(0x7000);
             endAll(w);
             return w.data();
         }},
        {"100000 nested TRIANGLE_MESH chunks",
         [] {
             ChunkWriter w;
             beginEditor(w);
             w.begin(NAMED_OBJECT);
             w.cstr("deep");
             for (int i = 0; i < 100000; ++i) w.begin(TRIANGLE_MESH);
             // One whole vertex, a two-byte count and 12 bytes of coordinates, at the very bottom:
             // the importer meets data it can use only after descending through all the mesh
             // chunks.
             w.chunk(VERTEX_LIST, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
             endAll(w);
             return w.data();
         }},
        {"100000 nested EDITOR_BLOCKs",
         [] {
             ChunkWriter w;
             w.begin(PRIMARY);
             for (int i = 0; i < 100000; ++i) {
                 w.begin(EDITOR_BLOCK);
                 w.chunk(0x3D3E, {3, 0, 0, 0});
             }
             endAll(w);
             return w.data();
         }},
        {"PRIMARY declaring 4 GiB",
         [] {
             ChunkWriter w;
             beginEditor(w);
             countLiar(w);
             // countLiar has closed its own chunks, so this ends EDITOR_BLOCK and the next line
             // ends PRIMARY. Swapping the two would put the false length on the editor block.
             w.end();
             w.endWithLength(0xFFFFFFFFu);
             return w.data();
         }},
        {"skipped child declaring 4 GiB",
         [] {
             ChunkWriter w;
             w.begin(PRIMARY);
             w.begin(0x7000);
             w.bytes(std::vector<uint8_t>(100, 0xAB).data(), 100);
             // The false length belongs to the unknown child, which holds 100 bytes. It reaches
             // past its parent and past the end of the file, so skipping by the declared length
             // would leave both.
             w.endWithLength(0xFFFFFFFFu);
             w.end();
             return w.data();
         }},
        {"10 MB skipped chunk, then an object",
         [] {
             ChunkWriter w;
             w.begin(PRIMARY);
             w.begin(0x7000);
             std::vector<uint8_t> payload(10u << 20, 0x5A);
             w.bytes(payload.data(), payload.size());
             w.end();
             w.begin(EDITOR_BLOCK);
             w.chunk(0x3D3E, {3, 0, 0, 0});
             countLiar(w);
             endAll(w);
             return w.data();
         }},
        {"count 65535 in 10-byte chunks (3 lists)",
         [] {
             ChunkWriter w;
             beginEditor(w);
             countLiar(w);
             endAll(w);
             return w.data();
         }},
        {"1000 objects with such counts",
         [] {
             ChunkWriter w;
             beginEditor(w);
             // At 47 bytes each the file is about 47 KB, while its counts together claim about 1.8
             // GB of lists.
             for (int i = 0; i < 1000; ++i) countLiar(w);
             endAll(w);
             return w.data();
         }},
        {"largest honest mesh: 65535 vertices, faces, texcoords",
         [] {
             Scene s;
             SceneObject o;
             o.name = "big";
             // 65535 is the largest count a 16-bit field can hold, so a single mesh cannot have
             // longer lists. Positions take three floats per vertex, texture coordinates two.
             o.positions = coords(3 * 65535);
             o.texCoords = coords(2 * 65535);
             // The modulo keeps every index on an existing vertex: face 65530 gets 65530, 2 and 9.
             for (uint32_t f = 0; f < 65535; ++f)
                 for (uint32_t k = 0; k < 3; ++k) o.faces.push_back(static_cast<uint16_t>((f + k * 7) % 65535));
             s.objects.push_back(o);
             return writeScene(s);
         }},
        {"100000 empty NAMED_OBJECTs (6 bytes each)",
         [] {
             ChunkWriter w;
             beginEditor(w);
             for (int i = 0; i < 100000; ++i) w.chunk(NAMED_OBJECT);
             endAll(w);
             return w.data();
         }},
        {"1000000 empty NAMED_OBJECTs (6 bytes each)",
         [] {
             ChunkWriter w;
             beginEditor(w);
             // The file gives 6 bytes per object, so the bound allows 24 bytes for each plus a
             // share of the 4 MiB, about 28 bytes per object at a million. The smaller case before
             // it is more lenient, since the fixed part is spread over fewer objects.
             for (int i = 0; i < 1000000; ++i) w.chunk(NAMED_OBJECT);
             endAll(w);
             return w.data();
         }},
        {"1000000 empty MATERIAL_BLOCKs (6 bytes each)",
         [] {
             ChunkWriter w;
             beginEditor(w);
             for (int i = 0; i < 1000000; ++i) w.chunk(MATERIAL_BLOCK);
             endAll(w);
             return w.data();
         }},
        {"VERTEX_LIST declaring 65535 vertices, file ends after 2",
         [] {
             ChunkWriter w;
             beginEditor(w);
             w.begin(NAMED_OBJECT);
             w.cstr("cut");
             w.begin(VERTEX_LIST);
             w.u16(0xFFFF);
             w.f32(1.0f);
             // The declared length, 786428 bytes, agrees with the count, so comparing the two
             // finds nothing wrong. Only the real end of the data contradicts them.
             w.endWithLength(6 + 2 + 12 * 65535);
             w.end();
             w.end();
             w.end();
             return w.data();
         }},
        {"20000 materials x 20000 unmatched groups",
         [] {
             ChunkWriter w;
             beginEditor(w);
             // All the materials are called "a" and all the groups below "b", so no lookup
             // succeeds. A plain search through the materials for each group would make 20000 x
             // 20000 = 400 million comparisons, which makes this a case about time more than
             // memory.
             for (int i = 0; i < 20000; ++i) {
                 w.begin(MATERIAL_BLOCK);
                 w.chunk(MATERIAL_NAME, {'a', 0});
                 w.end();
             }
             w.begin(NAMED_OBJECT);
             w.cstr("o");
             for (int i = 0; i < 20000; ++i) w.chunk(FACE_MATERIAL, {'b', 0});
             endAll(w);
             return w.data();
         }},
        {"BMP: 24-bit 16384 x 16384 header, no pixel data", [] { return claimingBmp(16384, 16384, 0); }, true},
        {"BMP: RLE8 16384 x 16384, one end-of-bitmap mark", [] { return claimingBmp(16384, 16384, 1); }, true},
    };
}

// Thumbnail inputs of up to 64 MB, for 3ds-snapshot -s 256 (scripts/robustness-figures.sh).
constexpr size_t THUMBNAIL_FILE_BYTES = size_t{64} << 20;

// A triangle with material `material`, whose bitmap the caller names.
void texturedTriangle(Scene& s, const std::string& material) {
    // The object refers to its material by name, so the caller also has to add a material of that
    // name to the scene, and the bitmap file that it names.
    SceneObject o;
    o.name = "tri";
    o.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    o.texCoords = {0, 0, 1, 0, 0, 1};
    o.faces = {0, 1, 2};
    o.materialName = material;
    s.objects.push_back(o);
}

// Chunks of `chunkBytes` each from `add`, inside PRIMARY and an editor block, up to the size.
std::vector<uint8_t> filledEditor(size_t chunkBytes, const std::function<void(ChunkWriter&)>& add) {
    // `add` has to close whatever it opens. A chunk left open would swallow the following ones and
    // turn a flat list into a nested one.
    ChunkWriter w;
    beginEditor(w);
    while (w.size() + chunkBytes + 12 <= THUMBNAIL_FILE_BYTES) add(w);
    endAll(w);
    return w.data();
}

// `write` gets the directory as well as the model's path because a textured case also writes
// bitmaps there, under the bare file names its materials use.
struct ThumbnailCase {
    const char* file;
    const char* name;
    std::function<bool(const std::string& dir, const std::string& path)> write;
};

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // The result of fclose counts as well: buffered bytes may reach the disk only then, so a full
    // disk can first show at this point.
    return f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0;
}

std::vector<ThumbnailCase> thumbnailCases() {
    return {
        {"nested.3ds", "64 MB of nested unknown chunks",
         [](const std::string&, const std::string& path) {
             ChunkWriter w;
             w.begin(PRIMARY);
             while (w.size() + 6 <= THUMBNAIL_FILE_BYTES) w.begin(0x7000);
             // About 11 million chunks are open here, one for every 6 bytes of the 64 MiB.
             endAll(w);
             return writeBytes(path, w.data());
         }},
        {"lengths.3ds", "lengths of 4 GiB and counts of 65535 in 10-byte lists, 64 MB",
         [](const std::string&, const std::string& path) {
             ChunkWriter w;
             beginEditor(w);
             while (w.size() + 64 <= THUMBNAIL_FILE_BYTES) countLiar(w);
             w.end();
             w.endWithLength(0xFFFFFFFFu);
             return writeBytes(path, w.data());
         }},
        {"objects-1m.3ds", "1,000,000 empty NAMED_OBJECTs (6 MB)",
         [](const std::string&, const std::string& path) {
             ChunkWriter w;
             beginEditor(w);
             for (int i = 0; i < 1000000; ++i) w.chunk(NAMED_OBJECT);
             endAll(w);
             return writeBytes(path, w.data());
         }},
        {"objects-64mb.3ds", "64 MB of empty NAMED_OBJECTs (11 million)",
         [](const std::string&, const std::string& path) {
             return writeBytes(path, filledEditor(6, [](ChunkWriter& w) { w.chunk(NAMED_OBJECT); }));
         }},
        {"materials-64mb.3ds", "64 MB of empty MATERIAL_BLOCKs",
         [](const std::string&, const std::string& path) {
             return writeBytes(path, filledEditor(6, [](ChunkWriter& w) { w.chunk(MATERIAL_BLOCK); }));
         }},
        {"points-64mb.3ds", "64 MB of objects of one vertex and no face",
         [](const std::string&, const std::string& path) {
             return writeBytes(path, filledEditor(27, [](ChunkWriter& w) {
                                   w.begin(NAMED_OBJECT);
                                   w.cstr("p");
                                   w.begin(TRIANGLE_MESH);
                                   w.chunk(VERTEX_LIST, {1, 0, 0, 0, 128, 63, 0, 0, 0, 0, 0, 0, 0, 0});
                                   w.end();
                                   w.end();
                               }));
         }},
        {"groups-64mb.3ds", "a triangle, then 64 MB of FACE_MATERIAL groups naming 8 materials",
         [](const std::string&, const std::string& path) {
             ChunkWriter w;
             beginEditor(w);
             for (int m = 0; m < 8; ++m) {
                 w.begin(MATERIAL_BLOCK);
                 w.chunk(MATERIAL_NAME, {static_cast<uint8_t>('a' + m), 0});
                 w.end();
             }
             w.begin(NAMED_OBJECT);
             w.cstr("tri");
             w.begin(TRIANGLE_MESH);
             w.chunk(VERTEX_LIST, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 63, 0, 0, 0, 0, 0, 0, 0, 0,
                                   128, 63, 0, 0, 0, 0});
             w.chunk(FACE_LIST, {1, 0, 0, 0, 1, 0, 2, 0, 7, 0});
             // The 8-bit counter wraps from 255 to 0 about every 256 groups without breaking the
             // cycle of names, as 256 is a multiple of 8. A group takes 12 bytes and names the
             // same single face, so some 5.6 million groups compete for one triangle.
             for (uint8_t k = 0; w.size() + 20 <= THUMBNAIL_FILE_BYTES; ++k)
                 w.chunk(FACE_MATERIAL, {static_cast<uint8_t>('a' + k % 8), 0, 1, 0, 0, 0});
             endAll(w);
             return writeBytes(path, w.data());
         }},
        {"honest-64mb.3ds", "63 MB of honest meshes (40 x 65535 vertices and faces)",
         [](const std::string&, const std::string& path) {
             Scene s;
             for (int k = 0; k < 40; ++k) {
                 SceneObject o;
                 o.name = "big" + std::to_string(k);
                 o.positions = coords(3 * 65535);
                 // Moves the x of each vertex by the object's number, so the 40 meshes do not
                 // coincide.
                 for (size_t i = 0; i < o.positions.size(); i += 3) o.positions[i] += static_cast<float>(k);
                 for (uint32_t f = 0; f < 65535; ++f)
                     for (uint32_t c = 0; c < 3; ++c) o.faces.push_back(static_cast<uint16_t>((f + c * 7) % 65535));
                 s.objects.push_back(o);
             }
             return writeBytes(path, writeScene(s));
         }},
        {"bomb.3ds", "a triangle textured with a 1,080-byte RLE8 BMP of 16384 x 16384",
         [](const std::string& dir, const std::string& path) {
             Scene s;
             s.materials.push_back({"bomb", {200, 100, 50}, "bomb.bmp"});
             texturedTriangle(s, "bomb");
             // The bitmap's file name has to match the one in the material. The && skips the model
             // when the bitmap cannot be written, and the case is then reported as failed.
             return writeBytes(dir + "/bomb.bmp", claimingBmp(16384, 16384, 1)) && writeBytes(path, writeScene(s));
         }},
        {"bombs.3ds", "100 materials, each textured with its own RLE8 BMP of 2048 x 2048",
         [](const std::string& dir, const std::string& path) {
             Scene s;
             for (int i = 0; i < 100; ++i) {
                 const std::string name = "m" + std::to_string(i);
                 s.materials.push_back({name, {200, 100, 50}, name + ".bmp"});
                 // One image of 2048 x 2048 is 12 MiB at 3 bytes per pixel, but a hundred of them
                 // held together would be 1200 MiB. The load comes from the number of bitmaps, not
                 // from the size of one.
                 if (!writeBytes(dir + "/" + name + ".bmp", claimingBmp(2048, 2048, 1))) return false;
                 texturedTriangle(s, name);
             }
             return writeBytes(path, writeScene(s));
         }},
        {"texture-at-budget.3ds", "a triangle textured with an RLE8 BMP of 4096 x 4096 (the pixel budget)",
         [](const std::string& dir, const std::string& path) {
             Scene s;
             s.materials.push_back({"big", {200, 100, 50}, "big.bmp"});
             texturedTriangle(s, "big");
             return writeBytes(dir + "/big.bmp", claimingBmp(4096, 4096, 1)) && writeBytes(path, writeScene(s));
         }},
        {"objects-and-bomb.3ds", "64 MB of empty NAMED_OBJECTs after the textured triangle",
         [](const std::string& dir, const std::string& path) {
             Scene s;
             s.materials.push_back({"bomb", {200, 100, 50}, "bomb.bmp"});
             texturedTriangle(s, "bomb");
             std::vector<uint8_t> bytes = writeScene(s);
             // The editor block is the scene's last chunk, at offset 16 after PRIMARY's header
             // and FILE_VERSION: empty objects appended to the file lengthen it and PRIMARY.
             const size_t extra = (THUMBNAIL_FILE_BYTES - bytes.size()) / 6 * 6;
             // The new bytes are zero, so the loop below sets only the id and the lowest length
             // byte of each 6-byte header; the upper three length bytes are already right.
             bytes.resize(bytes.size() + extra, 0);
             for (size_t at = bytes.size() - extra; at < bytes.size(); at += 6) {
                 bytes[at] = NAMED_OBJECT & 0xFF;
                 bytes[at + 1] = NAMED_OBJECT >> 8;
                 bytes[at + 2] = 6;
             }
             // Adds the appended size to the 32-bit little-endian length at `at`. Without it the
             // new objects would lie outside the chunks that are meant to hold them.
             auto grow = [&](size_t at) {
                 uint32_t v = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                              uint32_t(bytes[at + 3]) << 24;
                 v += static_cast<uint32_t>(extra);
                 for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
             };
             // A length follows its chunk's two-byte id: PRIMARY's is at offset 2 and the editor
             // block's at 18. Both chunks end where the file ends, so both grow by the same
             // amount.
             grow(2);
             grow(16 + 2);
             return writeBytes(dir + "/bomb.bmp", claimingBmp(16384, 16384, 1)) && writeBytes(path, bytes);
         }},
    };
}

// Stops at the first case that cannot be written, leaving the earlier files in place. Each
// finished case prints its file name, a tab and its description, a line that a script can split.
int writeThumbnailCases(const std::string& dir) {
    for (const ThumbnailCase& c : thumbnailCases()) {
        const std::string path = dir + "/" + c.file;
        if (!c.write(dir, path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\t%s\n", c.file, c.name);
    }
    return 0;
}

}  // namespace

// Runs in the child started with --write, so a case's bytes are built and released outside the
// parent. An index past the end of the list gives status 1.
int writeCase(const char* index, const char* path) {
    const std::vector<Case> all = cases();
    const size_t k = std::strtoul(index, nullptr, 10);
    if (k >= all.size()) return 1;
    const std::vector<uint8_t> bytes = all[k].build();
    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) return 1;
    // The size is the only thing the parent needs to know about the contents; main reads it back
    // and works out the bound from it.
    std::printf("%zu\n", bytes.size());
    return 0;
}

int main(int argc, char** argv) {
    // The child modes are recognised before anything else, since any other first argument is taken
    // as the working directory.
    if (argc == 4 && std::strcmp(argv[1], "--import") == 0) return runChild(argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--bitmap") == 0) return runBitmapChild(argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) return writeCase(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--thumbnail-cases") == 0) return writeThumbnailCases(argv[2]);
    std::string dir = argc > 1 ? argv[1] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    // The process id keeps two runs in the same directory from overwriting each other's case file.
    const std::string path = dir + "/robustness-figures-" + std::to_string(getpid()) + ".3ds";

    std::printf("%-54s %11s %9s %10s %10s %10s  %s\n", "case", "file bytes", "seconds", "peak KiB", "over base",
                "bound KiB", "verdict");
    long baseline = 0;
    int over = 0;
    const std::vector<Case> all = cases();
    for (size_t k = 0; k < all.size(); ++k) {
        const Case& c = all[k];
        char line[64];
        rusage usage{};
        size_t size = 0;
        // The writer's own resource usage is filled in but not used; only the importing process is
        // measured.
        if (!runSelf("--write", std::to_string(k), path, line, sizeof line, usage) ||
            std::sscanf(line, "%zu", &size) != 1) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        ChildResult r = importInChild(path, c.bitmap);
        // Removed before the result is looked at, so a failed import leaves no file behind and
        // just one case file exists at a time.
        std::remove(path.c_str());
        if (!r.ran) {
            std::printf("%-54s %11zu  the import process failed\n", c.name, size);
            // A child that crashed or printed no result has no peak to compare, so it is counted
            // with the cases over the bound.
            ++over;
            continue;
        }
        // Set once, by the first child that ran. Its own row therefore shows 0 over the baseline.
        if (baseline == 0) baseline = r.peakKiB;
        const long extra = r.peakKiB - baseline;
        // Works in KiB and multiplies before dividing: a 1,080-byte bitmap gives 4320 / 1024 = 4,
        // plus 4096, so 4100 KiB.
        const long bound = static_cast<long>(4 * size / 1024) + 4096;
        const bool within = extra <= bound;
        over += within ? 0 : 1;
        // For a bitmap the two counts are width and height. At 3 bytes per pixel, 16384 x 16384
        // comes to 768 MiB, printed beside a peak that may be far lower.
        if (c.bitmap)
            std::printf("%-54s %11zu %9.3f %10ld %10ld %10ld  %s (%s, %d x %d, %.0f MiB of pixels)\n", c.name, size,
                        r.seconds, r.peakKiB, extra, bound, within ? "within" : "OVER", r.imported ? "decoded" : "refused",
                        r.objects, r.materials, 3.0 * r.objects * r.materials / 1048576.0);
        else
            std::printf("%-54s %11zu %9.3f %10ld %10ld %10ld  %s (%s, %d objects, %d materials)\n", c.name, size,
                        r.seconds, r.peakKiB, extra, bound, within ? "within" : "OVER", r.imported ? "true" : "false",
                        r.objects, r.materials);
    }
    std::printf("%d of %zu cases over the bound\n", over, all.size());
    return 0;
}
