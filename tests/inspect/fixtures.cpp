// SPDX-License-Identifier: MIT
#include "fixtures.h"

#include "import3ds/chunk_ids.h"

using namespace import3ds;

// hostileFiles() cuts the written form of this scene at fixed places, so a change of a name, a
// list or a chunk here moves those cuts.
Scene sampleScene() {
    Scene scene;
    scene.keyframer = headerOnlyKeyframer();
    SceneMaterial wood;
    wood.name = "Wood";
    wood.rgb[0] = 200;
    wood.rgb[1] = 150;
    wood.rgb[2] = 90;
    wood.bitmapFile = "wood.bmp";
    scene.materials.push_back(wood);
    SceneObject bed;
    bed.name = "Bed";
    // Three floats per vertex, so twelve numbers make four vertices. 0.1f has no exact binary
    // form, unlike the other coordinates.
    bed.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.1f, 2, 3};
    bed.faces = {0, 1, 2};
    bed.texCoords = {0, 0, 1, 0, 0, 1, 0.25f, 0.75f};
    bed.materialName = "Wood";
    scene.objects.push_back(bed);
    return scene;
}

namespace {

// Leaves PRIMARY and EDITOR_BLOCK open, so that what the caller writes next becomes a child of
// EDITOR_BLOCK. Each call needs a matching footer().
void header(ChunkWriter& w) {
    w.begin(PRIMARY);
    w.begin(EDITOR_BLOCK);
    w.begin(0x3D3E);  // mesh version
    w.u32(3);
    w.end();
}

// Chunks close innermost first. Whatever the caller opened after header() must be closed before
// this, or these two calls would end the wrong chunks.
void footer(ChunkWriter& w) {
    w.end();  // EDITOR_BLOCK
    w.end();  // PRIMARY
}

// Takes a copy, so one scene can be cut several times. The lengths in the kept headers still
// describe the whole file. size must not exceed the current size, since resize() would then add
// zeros.
std::vector<uint8_t> prefix(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

}  // namespace

// With count 2000, the 0x4150 chunk sits below 2003 open chunks: PRIMARY, EDITOR_BLOCK,
// NAMED_OBJECT and the 2000 repeated ones.
std::vector<uint8_t> deeplyNested(uint16_t id, int count) {
    ChunkWriter w;
    header(w);
    w.begin(NAMED_OBJECT);
    w.cstr("deep");
    for (int i = 0; i < count; ++i) w.begin(id);
    w.chunk(0x4150, {1, 0, 0, 0});
    for (int i = 0; i < count; ++i) w.end();
    w.end();
    footer(w);
    return w.data();
}

std::vector<NamedFile> hostileFiles() {
    std::vector<NamedFile> files;
    const std::vector<uint8_t> scene = writeScene(sampleScene());
    files.push_back({"empty", {}});
    // A chunk header takes six bytes, two of identifier and four of length; this stops after the
    // first length byte.
    files.push_back({"three bytes", {0x4D, 0x4D, 0x10}});
    files.push_back({"not primary", {0x3D, 0x3D, 6, 0, 0, 0}});
    files.push_back({"cut in the vertex list", prefix(scene, 140)});
    // The last chunk of the scene is the 14-byte frame range; cut 3 bytes into its header.
    files.push_back({"cut in a header", prefix(scene, scene.size() - 11)});

    ChunkWriter w;
    w.begin(PRIMARY);
    // The header is the whole file. Added to a position in 32 bits, this length wraps round; read
    // as signed, it is -1.
    w.endWithLength(0xFFFFFFFF);
    files.push_back({"primary of length 0xFFFFFFFF", w.data()});

    ChunkWriter zero;
    header(zero);
    zero.chunk(0x1234);
    zero.begin(NAMED_OBJECT);
    zero.cstr("zero");
    // A reader that steps forward by the stated length would stay on this chunk for ever.
    zero.endWithLength(0);
    footer(zero);
    files.push_back({"child of length 0", zero.data()});

    ChunkWriter five;
    header(five);
    five.begin(MATERIAL_BLOCK);
    five.begin(MATERIAL_NAME);
    five.cstr("m");
    // One less than the header itself: 5 - 6 gives a payload of -1, or 0xFFFFFFFF when unsigned.
    five.endWithLength(5);
    five.end();
    footer(five);
    files.push_back({"child of length 5", five.data()});

    ChunkWriter huge;
    header(huge);
    huge.begin(NAMED_OBJECT);
    huge.cstr("huge");
    huge.begin(TRIANGLE_MESH);
    huge.begin(VERTEX_LIST);
    huge.u16(1);
    huge.endWithLength(0xFFFFFFFF);
    huge.end();
    huge.end();
    footer(huge);
    files.push_back({"vertex list of length 0xFFFFFFFF", huge.data()});

    ChunkWriter over;
    header(over);
    over.begin(MATERIAL_BLOCK);
    over.begin(MATERIAL_NAME);
    over.cstr("over");
    over.endWithLength(40);  // past MATERIAL_BLOCK's end, within the file
    over.end();
    // The payload is the float 1.0 in little-endian order.
    over.chunk(0x0100, {0, 0, 0x80, 0x3F});
    footer(over);
    files.push_back({"child past its parent", over.data()});

    ChunkWriter counts;
    header(counts);
    counts.begin(NAMED_OBJECT);
    counts.cstr("counts");
    counts.begin(TRIANGLE_MESH);
    counts.begin(VERTEX_LIST);
    // 60000 vertices would need 720,000 bytes of coordinates; twelve follow.
    counts.u16(60000);  // one vertex present
    counts.f32(1);
    counts.f32(2);
    counts.f32(3);
    counts.end();
    counts.begin(FACE_LIST);
    counts.u16(2);
    // Four words per face, three corners and a flag word. Indices 5 and 9 are below the stated
    // 60000 but beyond the one vertex stored, so checking against the stated count would let them
    // through.
    for (int v : {0, 0, 0, 7, 0, 5, 9, 7}) counts.u16(static_cast<uint16_t>(v));  // the second face names vertices 5 and 9
    counts.end();
    counts.begin(TEXCOORD_LIST);
    // Nine pairs would take 72 bytes, and none follow.
    counts.u16(9);
    counts.end();
    counts.end();
    counts.end();
    footer(counts);
    files.push_back({"counts beyond the payload, faces beyond the vertices", counts.data()});

    ChunkWriter names;
    header(names);
    names.begin(NAMED_OBJECT);
    std::vector<uint8_t> longName(300, 'n');
    // The name fills its chunk to the end, so a search for the terminator has to stop at the
    // chunk's bound.
    names.bytes(longName.data(), longName.size());  // no NUL
    names.end();
    names.begin(MATERIAL_BLOCK);
    names.begin(MATERIAL_NAME);
    names.bytes(longName.data(), longName.size());
    names.end();
    names.end();
    footer(names);
    files.push_back({"names without NUL", names.data()});

    files.push_back({"deep triangle meshes", deeplyNested(TRIANGLE_MESH, 2000)});
    files.push_back({"deep texture maps", [] {
                         ChunkWriter d;
                         header(d);
                         d.begin(MATERIAL_BLOCK);
                         for (int i = 0; i < 2000; ++i) d.begin(TEXTURE_MAP);
                         d.chunk(MAP_FILE_NAME, {'x', 0});
                         for (int i = 0; i < 2000; ++i) d.end();
                         d.end();
                         footer(d);
                         return d.data();
                     }()});
    files.push_back({"deep editor blocks", [] {
                         ChunkWriter d;
                         // Nests EDITOR_BLOCK in itself, so header() and footer() don't fit. Each
                         // level holds a 10-byte version chunk before its child, which makes 6 +
                         // 2000 * 16 = 32,006 bytes.
                         d.begin(PRIMARY);
                         for (int i = 0; i < 2000; ++i) {
                             d.begin(EDITOR_BLOCK);
                             d.chunk(0x3D3E, {3, 0, 0, 0});
                         }
                         for (int i = 0; i < 2000; ++i) d.end();
                         d.end();
                         return d.data();
                     }()});
    return files;
}
