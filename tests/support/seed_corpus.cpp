// SPDX-License-Identifier: MIT
#include "test_support/seed_corpus.h"

#include "test_support/bmp_builder.h"
#include "writers3ds/bmp_writer.h"
#include "import3ds/chunk_ids.h"
#include "writers3ds/chunk_writer.h"
#include "writers3ds/keyframer_writer.h"

using namespace import3ds;

namespace {

// Builds named seed files in memory, as byte vectors with no disk access. importSeeds passes one
// vector through four adders that append 3DS files, and bitmapSeeds fills another with BMP files.
// Ordinary scenes go through writeScene, while unusual or broken layouts are written chunk by
// chunk with a ChunkWriter, whose begin and end calls nest like the chunks. Entries from the
// scene, keyframer and structural adders carry true as their third value; the limit cases leave it
// out. The small helpers at the top supply the meshes, payloads and material blocks that several
// cases share.
SceneObject triangleObject(const std::string& name, const std::string& material) {
    SceneObject o;
    o.name = name;
    o.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    o.faces = {0, 1, 2};
    o.texCoords = {0, 0, 1, 0, 0, 1};
    o.materialName = material;
    return o;
}

// A unit cube with two triangles a side, wound so that the normals point outwards. Face 0, 2, 1
// lies in z = 0 and its normal points to -z.
SceneObject cubeObject() {
    SceneObject o;
    o.name = "cube";
    // Bit 0 of the vertex number is x, bit 1 is y and bit 2 is z, so vertex 5 (binary 101) is at
    // (1, 0, 1). The face table below depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        o.positions.push_back(static_cast<float>(i & 1));
        o.positions.push_back(static_cast<float>((i >> 1) & 1));
        o.positions.push_back(static_cast<float>((i >> 2) & 1));
    }
    o.faces = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    o.materialName = "red";
    return o;
}

// The declared count and the number of records written are separate, so that a case can make them
// disagree: vertexPayload(1, 4) declares one vertex and holds four. Coordinates simply count up,
// so record 1 is (3, 4, 5).
std::vector<uint8_t> vertexPayload(uint16_t count, int records) {
    ChunkWriter w;
    w.u16(count);
    for (int i = 0; i < records * 3; ++i) w.f32(static_cast<float>(i));
    return w.data();
}

// PRIMARY { EDITOR_BLOCK { mesh version, body } } around a body written by `fill`.
template <typename Fill>
std::vector<uint8_t> inEditor(Fill fill) {
    ChunkWriter w;
    w.begin(PRIMARY);
    w.begin(EDITOR_BLOCK);
    w.chunk(0x3D3E, {3, 0, 0, 0});
    // `fill` must end every chunk it begins. The two calls below close the innermost open chunks,
    // so one left open would be closed in place of EDITOR_BLOCK and PRIMARY would stay open when
    // the data is taken.
    fill(w);
    w.end();
    w.end();
    return w.data();
}

// One face takes 8 bytes: three vertex indices and a flags word. Indices are not checked here,
// because some cases need bad ones.
void faceRecord(ChunkWriter& w, uint16_t a, uint16_t b, uint16_t c) {
    w.u16(a);
    w.u16(b);
    w.u16(c);
    w.u16(0);  // flags
}

// Writes the vertices and then the faces, both inside one mesh chunk. `vertexCount` is only the
// declared number and `vertexRecords` is what follows it. `faces` holds three indices a face; one
// or two left over at the end are dropped from both the count and the records.
void objectWithMesh(ChunkWriter& w, const std::string& name, uint16_t vertexCount, int vertexRecords,
                    const std::vector<uint16_t>& faces) {
    w.begin(NAMED_OBJECT);
    w.cstr(name);
    w.begin(TRIANGLE_MESH);
    w.chunk(VERTEX_LIST, vertexPayload(vertexCount, vertexRecords));
    w.begin(FACE_LIST);
    w.u16(static_cast<uint16_t>(faces.size() / 3));
    // Written as i + 2 < size because size - 2 would wrap round to a huge unsigned number for an
    // empty list.
    for (size_t i = 0; i + 2 < faces.size(); i += 3) faceRecord(w, faces[i], faces[i + 1], faces[i + 2]);
    w.end();
    w.end();
    w.end();
}

// The colour is the same for every material made here; cases differ only in the name and the
// bitmap.
void materialBlock(ChunkWriter& w, const std::string& name, const std::string& bitmap) {
    SceneMaterial m{name, {200, 100, 50}, bitmap};
    m.mapStrength = false;
    writeMaterialBlock(w, m);
}

// Complete files from plain to rich: an empty PRIMARY, one triangle, a textured quad, then several
// objects and materials with a keyframer.
void addScenes(std::vector<SeedFile>& out) {
    {
        ChunkWriter w;
        w.begin(PRIMARY);
        w.end();
        out.push_back({"primary-only.3ds", w.data(), true});
    }
    {
        Scene s;
        s.objects.push_back(triangleObject("tri", ""));
        out.push_back({"triangle.3ds", writeScene(s), true});
    }
    {
        Scene s;
        s.materials.push_back({"wood", {150, 100, 50}, "wood.bmp"});
        SceneObject quad;
        quad.name = "quad";
        // Four corners shared by two triangles along the diagonal 0-2. The texture pairs below
        // follow the same vertex order, one pair a vertex.
        quad.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        quad.faces = {0, 1, 2, 0, 2, 3};
        quad.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
        quad.materialName = "wood";
        s.objects.push_back(quad);
        out.push_back({"textured-quad.3ds", writeScene(s), true});
    }
    {
        Scene s;
        s.version = 4;
        s.keyframer = headerOnlyKeyframer();
        s.materials.push_back({"red", {255, 0, 0}, ""});
        s.materials.push_back({"skin", {240, 200, 180}, "skin.bmp"});
        // back() is the "skin" material pushed just above, so "red" stays without a second colour.
        s.materials.back().secondColor = true;
        s.objects.push_back(cubeObject());
        s.objects.push_back(triangleObject("tri", "skin"));
        // Names a material that the file does not define. The file still counts among the good
        // ones, so an unresolved name must not make the import refuse it.
        s.objects.push_back(triangleObject("lost", "no such material"));
        out.push_back({"two-materials-keyframer-v4.3ds", writeScene(s), true});
    }
}

// Valid files that use the walkers' less common paths.
void addStructuralCases(std::vector<SeedFile>& out) {
    {
        ChunkWriter w;
        w.begin(PRIMARY);
        // The object hangs directly under PRIMARY, with no EDITOR_BLOCK between them.
        objectWithMesh(w, "direct", 3, 3, {0, 1, 2});
        w.end();
        out.push_back({"object-in-primary.3ds", w.data(), true});
    }
    // The vertices are in the inner mesh chunk and the faces in the outer one. Face 0, 1, 2 has
    // its vertices only if both levels feed the same object.
    out.push_back({"mesh-in-mesh.3ds", inEditor([](ChunkWriter& w) {
                       w.begin(NAMED_OBJECT);
                       w.cstr("nested");
                       w.begin(TRIANGLE_MESH);
                       w.begin(TRIANGLE_MESH);
                       w.chunk(VERTEX_LIST, vertexPayload(3, 3));
                       w.end();
                       w.begin(FACE_LIST);
                       w.u16(1);
                       faceRecord(w, 0, 1, 2);
                       // A material group is a sub-chunk that follows the face records inside
                       // FACE_LIST: the material's name, a face count, then the face numbers. This
                       // one assigns face 0.
                       w.begin(FACE_MATERIAL);
                       w.cstr("m");
                       w.u16(1);
                       w.u16(0);
                       w.end();
                       w.chunk(0x4150, {1, 0, 0, 0});
                       // A second group for the same material, with no faces. It comes after
                       // another sub-chunk, so groups need not stand side by side.
                       w.begin(FACE_MATERIAL);
                       w.cstr("m");
                       w.u16(0);
                       w.end();
                       w.end();
                       w.end();
                       w.end();
                   }),
                   true});
    // The material has two file names: "outer.bmp" directly in the block and "inner.bmp" two
    // TEXTURE_MAP levels down. The object after it gives the file a mesh as well.
    out.push_back({"texture-map-nesting.3ds", inEditor([](ChunkWriter& w) {
                       w.begin(MATERIAL_BLOCK);
                       w.begin(MATERIAL_NAME);
                       w.cstr("m");
                       w.end();
                       w.begin(MAP_FILE_NAME);
                       w.cstr("outer.bmp");
                       w.end();
                       w.begin(TEXTURE_MAP);
                       w.begin(TEXTURE_MAP);
                       w.begin(MAP_FILE_NAME);
                       w.cstr("inner.bmp");
                       w.end();
                       w.end();
                       w.end();
                       w.begin(DIFFUSE_COLOR);
                       // Eight bytes hold only two floats, 1.0 and 0.0, too few for three colour
                       // components. The three-byte form follows in the same parent, so a complete
                       // colour is still there to be found.
                       w.chunk(0x0010, {0, 0, 128, 63, 0, 0, 0, 0});
                       w.chunk(0x0011, {1, 2, 3});
                       w.end();
                       w.end();
                       objectWithMesh(w, "user", 3, 3, {0, 1, 2});
                   }),
                   true});
    {
        // Editor blocks without the mesh-version chunk: the first child is a material or an object.
        ChunkWriter w;
        w.begin(PRIMARY);
        w.begin(EDITOR_BLOCK);
        materialBlock(w, "first", "");
        objectWithMesh(w, "second", 3, 3, {0, 1, 2});
        w.end();
        // A second editor block in the same PRIMARY. Its object shares the name "first" with the
        // material above, and its face runs 2, 1, 0, the reverse of the other object's.
        w.begin(EDITOR_BLOCK);
        objectWithMesh(w, "first", 3, 3, {2, 1, 0});
        w.end();
        w.end();
        out.push_back({"editor-without-mesh-version.3ds", w.data(), true});
    }
    {
        ChunkWriter w;
        w.begin(PRIMARY);
        w.chunk(FILE_VERSION, {3, 0, 0, 0});
        w.chunk(0x0100, {0, 0, 128, 63});
        // Ids 0x1000 to 0x100B, each with a single byte of payload that equals its offset in the
        // range.
        for (int i = 0; i < 12; ++i) w.chunk(static_cast<uint16_t>(0x1000 + i), {static_cast<uint8_t>(i)});
        w.begin(EDITOR_BLOCK);
        w.chunk(0x3D3E, {3, 0, 0, 0});
        // From here to the end of the block the ids are known ones in a place where they do not
        // belong: a version, a vertex list and a material name directly in the editor block, and
        // an empty PRIMARY inside PRIMARY.
        w.chunk(FILE_VERSION, {9, 0, 0, 0});
        w.chunk(VERTEX_LIST, vertexPayload(1, 1));
        w.chunk(MATERIAL_NAME, {'x', 0});
        w.chunk(PRIMARY);
        w.end();
        w.chunk(KEYFRAMER_BLOCK, {0, 0, 0, 0, 0, 0});
        w.end();
        w.u32(0xDEADBEEF);  // bytes after PRIMARY are not read
        out.push_back({"skipped-chunks-and-trailer.3ds", w.data(), true});
    }
    {
        // Every material chunk the import keeps on request, integer and float forms.
        std::vector<uint8_t> bytes = inEditor([](ChunkWriter& w) {
            // Two materials in one file, the same apart from the name and the number form, so that
            // both forms are read against equal values.
            for (bool floatForms : {false, true}) {
                SceneMaterial written;
                written.rgb[0] = written.rgb[1] = written.rgb[2] = 200;
                written.name = floatForms ? "float" : "full";
                written.bitmapFile = "map.bmp";
                written.floatForms = floatForms;
                MaterialDetails& d = written.details;
                // Shininess and transparency get values of their own below. The other details
                // flagged here keep the defaults of MaterialDetails.
                d.seen = SEEN_AMBIENT | SEEN_SPECULAR | SEEN_SHININESS | SEEN_SHININESS_STRENGTH |
                         SEEN_TRANSPARENCY | SEEN_SELF_ILLUMINATION | SEEN_SHADING;
                d.shininess = 50;
                d.transparency = 25;
                d.twoSided = true;
                d.wire = true;
                d.wireSize = 2;
                d.textureMap.present = d.opacityMap.present = d.specularMap.present = true;
                d.textureMap.uScale = -2;
                d.textureMap.tiling = MAP_MIRROR;
                writeMaterialBlock(w, written);
            }
        });
        out.push_back({"material-details.3ds", bytes, true});
    }
}

// One broken limit per file.
void addLimitCases(std::vector<SeedFile>& out) {
    // Each list declares 65535 entries (0xFF, 0xFF) and then has two bytes left, less than one
    // record. The vertices alone would need 65535 * 12 = 786420 bytes, so a reader must hold the
    // count against the chunk's size before it allocates or reads.
    out.push_back({"count-beyond-chunk.3ds", inEditor([](ChunkWriter& w) {
                       w.begin(NAMED_OBJECT);
                       w.cstr("big");
                       w.begin(TRIANGLE_MESH);
                       w.chunk(VERTEX_LIST, {0xFF, 0xFF, 0, 0});
                       w.chunk(FACE_LIST, {0xFF, 0xFF, 0, 0});
                       w.chunk(TEXCOORD_LIST, {0xFF, 0xFF, 0, 0});
                       w.end();
                       w.end();
                   })});
    // With three vertices the valid indices are 0 to 2. The first face is good, the second uses 3,
    // just past the end, and the third uses 65535, the largest a 16-bit index can hold.
    out.push_back({"face-index-past-vertices.3ds",
                   inEditor([](ChunkWriter& w) { objectWithMesh(w, "bad", 3, 3, {0, 1, 2, 0, 1, 3, 65535, 0, 1}); })});
    // One vertex is declared but four records follow, which leaves 36 bytes over. The list also
    // sits directly in the object, without a mesh chunk around it.
    out.push_back({"vertex-list-excess.3ds", inEditor([](ChunkWriter& w) {
                       w.begin(NAMED_OBJECT);
                       w.cstr("excess");
                       w.chunk(VERTEX_LIST, vertexPayload(1, 4));
                       w.end();
                   })});
    // The material has a bitmap, but both groups list no faces, so the only face belongs to
    // neither. The second group also names a material that the file does not define.
    out.push_back({"texture-flag-orphan.3ds", inEditor([](ChunkWriter& w) {
                       materialBlock(w, "tex", "t.bmp");
                       w.begin(NAMED_OBJECT);
                       w.cstr("o");
                       w.begin(TRIANGLE_MESH);
                       w.chunk(VERTEX_LIST, vertexPayload(3, 3));
                       w.begin(FACE_LIST);
                       w.u16(1);
                       faceRecord(w, 0, 1, 2);
                       w.begin(FACE_MATERIAL);
                       w.cstr("tex");
                       w.u16(0);
                       w.end();
                       w.begin(FACE_MATERIAL);
                       w.cstr("unknown");
                       w.u16(0);
                       w.end();
                       w.end();
                       w.chunk(TEXCOORD_LIST, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // one pair for three vertices
                       w.end();
                       w.end();
                   })});
    out.push_back({"material-beyond-slots.3ds", inEditor([](ChunkWriter& w) {
                       // The bound is inclusive: 101 materials, m0 to m100. The group below names
                       // m100, the last one, so it is the material past the hundredth that a face
                       // refers to.
                       for (int i = 0; i <= 100; ++i) materialBlock(w, "m" + std::to_string(i), "t.bmp");
                       w.begin(NAMED_OBJECT);
                       w.cstr("o");
                       w.begin(TRIANGLE_MESH);
                       w.chunk(VERTEX_LIST, vertexPayload(3, 3));
                       w.begin(FACE_LIST);
                       w.u16(1);
                       faceRecord(w, 0, 1, 2);
                       w.begin(FACE_MATERIAL);
                       w.cstr("m100");
                       w.u16(0);
                       w.end();
                       w.end();
                       w.end();
                       w.end();
                   })});
    {
        // One name of 300 characters serves as material, bitmap, object and face group name, so
        // each place that reads a name meets the same length.
        std::string longName(300, 'n');
        out.push_back({"names-too-long.3ds", inEditor([&](ChunkWriter& w) {
                           w.begin(MATERIAL_BLOCK);
                           w.begin(MATERIAL_NAME);
                           // The name fills its chunk to the last byte, so the chunk's end is the
                           // only thing that stops the read. The other names in this case do have
                           // their NUL.
                           w.bytes(longName.data(), longName.size());  // no NUL
                           w.end();
                           w.begin(TEXTURE_MAP);
                           w.begin(MAP_FILE_NAME);
                           w.cstr(longName);
                           w.end();
                           w.end();
                           w.end();
                           w.begin(NAMED_OBJECT);
                           w.cstr(longName);
                           // A material group directly in the object rather than in a face list,
                           // and it stops after the name, without a face count.
                           w.begin(FACE_MATERIAL);
                           w.cstr(longName);
                           w.end();
                           w.end();
                       })});
    }
    {
        ChunkWriter w;
        w.begin(PRIMARY);
        // Eight bytes where the other cases write four for a version. The 16 bytes in the editor's
        // first child below do the same for that chunk.
        w.chunk(FILE_VERSION, {4, 0, 0, 0, 5, 0, 0, 0});
        w.begin(EDITOR_BLOCK);
        w.begin(0x3D3E);
        for (int i = 0; i < 16; ++i) w.u8(0xEE);
        w.end();
        w.end();
        w.begin(EDITOR_BLOCK);  // no children: nothing to set aside
        w.end();
        // This block is a direct child of PRIMARY, because both editor blocks are already closed.
        w.begin(MATERIAL_BLOCK);
        w.begin(DIFFUSE_COLOR);
        // A chunk header is 6 bytes, a 16-bit id and a 32-bit length; only the id fits here.
        w.u16(0x0011);  // a sub-chunk header cut short by its parent
        w.end();
        w.begin(DIFFUSE_COLOR);
        // Seven bytes where the same chunk elsewhere holds three.
        w.chunk(0x0011, {1, 2, 3, 4, 5, 6, 7});
        w.end();
        w.end();
        w.end();
        out.push_back({"payloads-too-large.3ds", w.data()});
    }
    {
        ChunkWriter w;
        w.begin(PRIMARY);
        w.begin(EDITOR_BLOCK);
        w.chunk(0x3D3E, {3, 0, 0, 0});
        w.begin(0x1234);
        // A walker that moved on by the declared 2 bytes would land inside this chunk's own header
        // and take the length field for the next id.
        w.endWithLength(2);  // shorter than its own header
        w.begin(NAMED_OBJECT);
        w.cstr("short");
        w.begin(VERTEX_LIST);
        w.u16(1);
        // The chunk really takes 8 bytes, 6 of header and 2 of count, but declares 20. The object
        // around it ends after those 8, so the child must be held to its parent's end.
        w.endWithLength(20);  // reaches past its parent
        w.end();
        w.end();
        w.end();
        out.push_back({"lengths-inconsistent.3ds", w.data()});
    }
    {
        ChunkWriter w;
        w.begin(PRIMARY);
        w.begin(0x7777);
        for (int i = 0; i < 64; ++i) w.u8(static_cast<uint8_t>(i));
        // The real size is 70 bytes, 6 of header and 64 of payload. PRIMARY is closed normally, so
        // only the inner length is wrong.
        w.endWithLength(0xFFFFFFF0u);  // declares nearly 4 GiB, ends with the file
        w.end();
        out.push_back({"length-past-file.3ds", w.data()});
    }
    {
        std::vector<uint8_t> bytes = inEditor([](ChunkWriter& w) { objectWithMesh(w, "cut", 3, 3, {0, 1, 2}); });
        // The file ends with the one 8-byte face record, so taking off 7 leaves a single byte of
        // it. The lengths of all the chunks around it still count the lost bytes.
        bytes.resize(bytes.size() - 7);
        out.push_back({"truncated.3ds", bytes});
    }
    {
        // Nesting past the walkers' depth limit, through each walker family.
        ChunkWriter w;
        w.begin(PRIMARY);
        // Forty editor blocks, one inside the other. The depth loop after them closes all but
        // PRIMARY, so the object and the material below start again from the top level.
        for (int i = 0; i < 40; ++i) {
            w.begin(EDITOR_BLOCK);
            w.chunk(0x3D3E, {3, 0, 0, 0});
        }
        while (w.depth() > 1) w.end();
        w.begin(NAMED_OBJECT);
        w.cstr("deep");
        // The vertex list goes into the fortieth mesh, beyond the point where a walker that keeps
        // to its limit stops.
        for (int i = 0; i < 40; ++i) w.begin(TRIANGLE_MESH);
        w.chunk(VERTEX_LIST, vertexPayload(3, 3));
        while (w.depth() > 1) w.end();
        w.begin(MATERIAL_BLOCK);
        for (int i = 0; i < 40; ++i) w.begin(TEXTURE_MAP);
        w.chunk(MAP_FILE_NAME, {'d', '.', 'b', 'm', 'p', 0});
        while (w.depth() > 0) w.end();
        out.push_back({"nesting-past-the-limit.3ds", w.data()});
    }
    {
        ChunkWriter w;
        // The ids alternate and start with NAMED_OBJECT, so the file has well-formed nesting but
        // the wrong outermost chunk.
        for (int i = 0; i < 4; ++i) w.begin(i % 2 ? TRIANGLE_MESH : NAMED_OBJECT);
        while (w.depth() > 0) w.end();
        out.push_back({"not-primary.3ds", w.data()});
    }
    {
        std::vector<uint8_t> bytes = inEditor([](ChunkWriter& w) { objectWithMesh(w, "a-long-object-name", 3, 3, {0, 1, 2}); });
        // The headers of PRIMARY and the editor block take 12 bytes, the mesh version 10 and the
        // object's header 6. That is 28, so only "a-" of the name is left, with no NUL.
        bytes.resize(30);  // inside the object's name
        out.push_back({"name-cut-by-end-of-file.3ds", bytes});
    }
}

// Returns width * height * 3 bytes, row by row. Pixel (3, 1) is 120, 40, 80. The casts wrap above
// 255, which starts at x or y = 7 and is not reached by the 4 x 4 picture made from it.
std::vector<uint8_t> gradient(int width, int height) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<uint8_t>(x * 40));
            rgb.push_back(static_cast<uint8_t>(y * 40));
            rgb.push_back(static_cast<uint8_t>((x + y) * 20));
        }
    return rgb;
}

}  // namespace

// A keyframer with every node kind, a hierarchy, spline flags, relative rotations and a
// camera, so the fuzzers start inside the node and track readers.
void addKeyframerScene(std::vector<SeedFile>& out) {
    // animatedScene must supply a keyframer, because its node list is replaced through s.keyframer
    // at the end. Objects, cameras and lights are replaced too, so the node names below have to
    // match the ones set here.
    Scene s = animatedScene();
    SceneObject box;
    box.smoothing = false;
    box.name = "box";
    box.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    box.faces = {0, 1, 2, 0, 2, 3};
    box.meshMatrix = IDENTITY_AXES;
    s.objects = {box};
    s.cameras = {{"cam", {0, -10, 2}, {0, 0, 0}, 0, 35}};
    KfLight spot;
    spot.name = "spot";
    spot.spot = true;
    s.lights = {spot};
    KfNode dummy;
    dummy.id = 0;
    // Matches no object in the scene: this node exists only to be the parent of node 1.
    dummy.name = "$$$DUMMY";
    dummy.instance = "group";
    dummy.position = constantTrack({1, 2, 3});
    KfNode node;
    node.id = 1;
    node.parent = 0;
    node.name = "box";
    node.instance = "a";
    node.hasPivot = true;
    node.pivot = {0.5f, 0.5f, 0};
    node.rotation.present = true;
    // Keys at frames 0, 10 and 20 with flags 0x11, 0x12 and 0x14. Each has a different low bit
    // next to the common 0x10, while all five parameters are filled in every time.
    for (uint32_t k = 0; k < 3; ++k) {
        KfKey key;
        key.frame = 10 * k;
        key.flags = static_cast<uint16_t>(1u << k) | 0x10;
        key.params = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
        key.value = {0.5f, 0, 0, 1};
        node.rotation.keys.push_back(key);
    }
    node.scale = constantTrack({1, 1, 1});
    KfNode camera;
    camera.chunk = 0xB003;
    camera.id = 2;
    camera.name = "cam";
    camera.position = constantTrack({0, -10, 2});
    camera.fov = constantTrack({45});
    camera.roll = constantTrack({0});
    KfNode target;
    target.chunk = 0xB004;
    target.id = 3;
    // The target shares the name "cam" with the camera node, so only the chunk id tells the two
    // apart.
    target.name = "cam";
    target.position = constantTrack({0, 0, 0});
    // A light node with no track set, only its chunk id, number and name.
    KfNode light;
    light.chunk = 0xB007;
    light.id = 4;
    light.name = "spot";
    // Node 1 stands before its parent, node 0, so a reader has to resolve parents by id after
    // reading and cannot count on the parent coming first.
    s.keyframer->nodes = {node, dummy, camera, target, light};
    out.push_back({"keyframer-scene.3ds", writeScene(s), true});
}

// The order of the calls only fixes the order of the files in the result; no adder reads what an
// earlier one left.
std::vector<SeedFile> importSeeds() {
    std::vector<SeedFile> out;
    addScenes(out);
    addKeyframerScene(out);
    addStructuralCases(out);
    addLimitCases(out);
    return out;
}

// Gives three files for each variant name, such as "<variant>-5x3.bmp", and one more at the end.
std::vector<SeedFile> bitmapSeeds() {
    // Every variant the loader reads, at a side of one pixel, an odd size that exercises row
    // padding and RLE absolute runs, and one that leaves room for RLE holes.
    std::vector<SeedFile> out;
    const int sizes[][2] = {{1, 1}, {5, 3}, {9, 6}};
    for (const std::string& name : bmpbuilder::bmpVariantNames())
        for (const auto& s : sizes)
            out.push_back({name + "-" + std::to_string(s[0]) + "x" + std::to_string(s[1]) + ".bmp",
                           bmpbuilder::buildBmpVariant(name, s[0], s[1]), true});
    // This one comes from encodeBmp24 and not from the test builder. Its pixel block must hold 4 *
    // 4 * 3 = 48 bytes.
    out.push_back({"writer-rgb24-4x4.bmp", encodeBmp24(4, 4, gradient(4, 4)), true});
    return out;
}
