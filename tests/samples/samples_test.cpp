// SPDX-License-Identifier: MIT
// Imports the generated sample models the way the viewer does and checks the facts the
// viewer's fixed view relies on: objects, materials and bitmaps as designed, texture
// coordinates for every textured vertex, outward winding, and sizes that keep both models
// inside the window and apart from each other while they spin.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap3ds/bitmap_loader.h"
#include "import3ds/model_importer.h"

using namespace import3ds;

namespace {

const std::string kDir = V3DS_SAMPLES_DIR;

struct ExpectedObject {
    const char* name;
    const char* material;
    bool textured;
};

struct ExpectedMaterial {
    const char* name;
    const char* bitmap;  // empty: plain colour
    int width, height;   // of the bitmap
};

struct Box {
    Vec3 lo{1e30f, 1e30f, 1e30f};
    Vec3 hi{-1e30f, -1e30f, -1e30f};
    float spinRadius = 0;  // largest distance from the vertical axis
    void add(const Vec3& p) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
        spinRadius = std::fmax(spinRadius, std::hypot(p.x, p.z));
    }
};

class SampleModel {
public:
    explicit SampleModel(const std::string& file) {
        ModelImporter importer;
        importer.setLog(nullptr);
        imported = importer.importFile(model, (kDir + "/" + file).c_str());
        report = importer.safetyReport();
        for (int i = 0; i < model.objectCount; ++i)
            for (int v = 0; v < model.objects[static_cast<size_t>(i)].vertexCount; ++v)
                box.add(model.objects[static_cast<size_t>(i)].positions[v]);
    }
    ~SampleModel() { freeModelArrays(model); }
    SampleModel(const SampleModel&) = delete;
    SampleModel& operator=(const SampleModel&) = delete;

    Model model;
    bool imported = false;
    SafetyReport report;
    Box box;
};

double dot(const Vec3& a, const Vec3& b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void expectDesign(const SampleModel& s, const std::vector<ExpectedMaterial>& materials,
                  const std::vector<ExpectedObject>& objects) {
    ASSERT_TRUE(s.imported);
    EXPECT_TRUE(isModelSafeToDraw(s.model));
    // A sample that needed corrections would hide a fault of the generator.
    EXPECT_EQ(s.report.droppedFaces, 0);
    EXPECT_EQ(s.report.clearedTextureFlags, 0);
    EXPECT_EQ(s.report.paddedTexCoordLists, 0);
    EXPECT_EQ(s.report.cutCounts, 0);

    ASSERT_EQ(s.model.materialCount, static_cast<int>(materials.size()));
    for (size_t i = 0; i < materials.size(); ++i) {
        const Material& m = s.model.materials[i];
        SCOPED_TRACE(materials[i].name);
        EXPECT_STREQ(m.name, materials[i].name);
        EXPECT_STREQ(m.bitmapFile, materials[i].bitmap);
        if (materials[i].bitmap[0] == '\0') continue;
        // The viewer opens the bitmap by the stored name, next to the model.
        BitmapImage* img = auxDIBImageLoadA((kDir + "/" + m.bitmapFile).c_str());
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->width, materials[i].width);
        EXPECT_EQ(img->height, materials[i].height);
        std::free(img->data);
        std::free(img);
    }

    ASSERT_EQ(s.model.objectCount, static_cast<int>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        const MeshObject& o = s.model.objects[i];
        SCOPED_TRACE(objects[i].name);
        EXPECT_STREQ(o.name, objects[i].name);
        ASSERT_GE(o.materialIndex, 0);
        EXPECT_STREQ(s.model.materials[static_cast<size_t>(o.materialIndex)].name, objects[i].material);
        EXPECT_EQ(o.hasTexture, objects[i].textured);
        if (objects[i].textured) {
            EXPECT_EQ(o.texCoordCount, o.vertexCount);
        } else {
            EXPECT_EQ(o.texCoordCount, 0);
        }
        EXPECT_GT(o.faceCount, 0);
    }
}

// Every object is closed and wound counter-clockwise seen from outside, and the smooth
// normals that the import computes point out of it.
void expectOutward(const SampleModel& s) {
    for (int i = 0; i < s.model.objectCount; ++i) {
        const MeshObject& o = s.model.objects[static_cast<size_t>(i)];
        SCOPED_TRACE(o.name);
        double volume6 = 0;
        int disagreeing = 0;
        for (int f = 0; f < o.faceCount; ++f) {
            const int32_t* v = o.faces[f].vertex;
            const Vec3 &p0 = o.positions[v[0]], &p1 = o.positions[v[1]], &p2 = o.positions[v[2]];
            volume6 += dot(p0, cross(p1, p2));
            Vec3 n = cross(sub(p1, p0), sub(p2, p0));
            double agree = dot(n, o.normals[v[0]]) + dot(n, o.normals[v[1]]) + dot(n, o.normals[v[2]]);
            if (agree < 0) ++disagreeing;
        }
        // Outward winding of a closed surface gives a positive enclosed volume wherever the
        // origin lies.
        EXPECT_GT(volume6, 0);
        EXPECT_EQ(disagreeing, 0);

        Vec3 c{0, 0, 0};
        for (int v = 0; v < o.vertexCount; ++v) c = {c.x + o.positions[v].x, c.y + o.positions[v].y, c.z + o.positions[v].z};
        c = {c.x / float(o.vertexCount), c.y / float(o.vertexCount), c.z / float(o.vertexCount)};
        double outward = 0;
        for (int v = 0; v < o.vertexCount; ++v) outward += dot(o.normals[v], sub(o.positions[v], c));
        EXPECT_GT(outward, 0);
    }
}

TEST(SampleBed, ObjectsMaterialsAndBitmapsAsDesigned) {
    SampleModel bed("bed29.3ds");
    expectDesign(bed,
                 {{"Bed Wood", "bedwood.bmp", 256, 256},
                  {"Blanket", "blanket.bmp", 192, 160},
                  {"Mattress", "", 0, 0},
                  {"Pillow", "", 0, 0}},
                 {{"Frame", "Bed Wood", true},
                  {"LegFL", "Bed Wood", true},
                  {"LegFR", "Bed Wood", true},
                  {"LegBL", "Bed Wood", true},
                  {"LegBR", "Bed Wood", true},
                  {"Headboard", "Bed Wood", true},
                  {"Mattress", "Mattress", false},
                  {"Pillow", "Pillow", false},
                  {"Cover", "Blanket", true}});
}

TEST(SampleBanana, ObjectsMaterialsAndBitmapsAsDesigned) {
    SampleModel banana("Banana.3ds");
    expectDesign(banana, {{"Banana Peel", "peel.bmp", 256, 128}, {"Banana Stem", "stem.bmp", 48, 40}},
                 {{"Banana", "Banana Peel", true}, {"Stem", "Banana Stem", true}});
}

TEST(SampleBed, ClosedAndWoundOutward) {
    SampleModel bed("bed29.3ds");
    ASSERT_TRUE(bed.imported);
    expectOutward(bed);
}

TEST(SampleBanana, ClosedAndWoundOutward) {
    SampleModel banana("Banana.3ds");
    ASSERT_TRUE(banana.imported);
    expectOutward(banana);
}

// The viewer draws the bed scaled by 4 at (1.5, 6, 0) and the banana scaled by 0.1 at
// (-0.15, 0, 0), both spinning about their own vertical axis, seen from (0, 1.5, 50) with a
// 45 degree field of view: about 41 units high and 58 wide at the models' depth.
TEST(SampleSizes, FitTheFixedViewWhileSpinning) {
    SampleModel bed("bed29.3ds");
    SampleModel banana("Banana.3ds");
    ASSERT_TRUE(bed.imported);
    ASSERT_TRUE(banana.imported);

    // The bed: about 2.5 wide, a little longer, standing on y = -0.86, centred on its axis.
    EXPECT_NEAR(bed.box.hi.x - bed.box.lo.x, 2.6, 0.15);
    EXPECT_NEAR(bed.box.hi.z - bed.box.lo.z, 3.5, 0.2);
    EXPECT_NEAR(bed.box.lo.y, -0.86, 0.01);
    EXPECT_LT(bed.box.hi.y, 0.9);
    EXPECT_LT(bed.box.spinRadius, 2.3f);
    EXPECT_NEAR(bed.box.lo.x + bed.box.hi.x, 0, 0.05);

    // The banana: about 120 long, centred so that it spins in place.
    EXPECT_NEAR(banana.box.hi.x - banana.box.lo.x, 120, 10);
    EXPECT_LT(banana.box.hi.y - banana.box.lo.y, 45);
    EXPECT_NEAR(banana.box.lo.x + banana.box.hi.x, 0, 1);
    EXPECT_NEAR(banana.box.lo.y + banana.box.hi.y, 0, 1);
    EXPECT_LT(banana.box.spinRadius, 66);

    // In scene units: the bed's feet stay above the banana, and both stay in the window.
    const double bedBottom = 6 + 4 * bed.box.lo.y, bedTop = 6 + 4 * bed.box.hi.y;
    const double bananaTop = 0.1 * banana.box.hi.y, bananaBottom = 0.1 * banana.box.lo.y;
    EXPECT_GT(bedBottom, bananaTop + 0.5);
    EXPECT_LT(bedTop, 15);
    EXPECT_GT(bananaBottom, -10);
    EXPECT_LT(1.5 + 4 * bed.box.spinRadius, 20);
    EXPECT_LT(0.15 + 0.1 * banana.box.spinRadius, 20);
}

}  // namespace
