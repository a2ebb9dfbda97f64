// SPDX-License-Identifier: MIT
// Frames drawn with the materials' looks (drawWithMaterials) in a 512x512 OSMesa context:
// a model of 10,000 faces in 100 objects, opaque against the same model with every
// material 50 % transparent (blended, sorted back to front every frame). Target: the
// transparent frame within 2 x the opaque one. The objects overlap on screen, so blending
// covers the same pixels many times, as it does in a see-through model.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <string>

#include "mesh3ds/batch_order.h"
#include "mesh3ds/draw_mesh.h"
#include "render/sample_frame.h"
#include "import3ds/material_details.h"
#include "import3ds/model_importer.h"
#include "render/material_drawing.h"
#include "render/mesh_drawing.h"
#include "render/neutral_light.h"
#include "render/offscreen_context.h"

using namespace import3ds;

namespace {

const int SIDE = 512;
const int OBJECTS = 100;
const int COLUMNS = 10;  // quads across each object; 5 rows: 100 triangles
const int ROWS = 5;

// Object k: a 2 x 1 grid of quads facing +z, shifted a little from the last and 0.05
// farther back, so that all of them cover the middle of the picture.
MeshObject gridObject(int k) {
    MeshObject o{};
    o.vertexCount = (COLUMNS + 1) * (ROWS + 1);
    o.faceCount = 2 * COLUMNS * ROWS;
    o.materialIndex = k;
    o.positions = new Vec3[size_t(o.vertexCount)];
    o.normals = new Vec3[size_t(o.vertexCount)];
    o.faces = new Triangle[size_t(o.faceCount)];
    const float dx = float(k % 10) * 0.05f - 0.25f, dy = float(k / 10) * 0.05f - 0.25f, z = -0.05f * float(k);
    for (int r = 0; r <= ROWS; ++r)
        for (int c = 0; c <= COLUMNS; ++c) {
            o.positions[r * (COLUMNS + 1) + c] = {dx + 2.0f * float(c) / COLUMNS - 1.0f, dy + float(r) / ROWS - 0.5f, z};
            o.normals[r * (COLUMNS + 1) + c] = {0, 0, 1};
        }
    int f = 0;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLUMNS; ++c) {
            const int a = r * (COLUMNS + 1) + c, b = a + 1, d = a + COLUMNS + 1, e = d + 1;
            o.faces[f++] = {{a, b, e}};
            o.faces[f++] = {{a, e, d}};
        }
    return o;
}

struct Scene {
    Model model;
    GpuMesh gpu;
    MaterialDrawing drawing;
    explicit Scene(bool transparent) {
        for (int k = 0; k < OBJECTS; ++k) {
            Material m{};
            std::snprintf(m.name, sizeof m.name, "m%d", k);
            m.color[0] = uint8_t(40 + 2 * k);
            m.color[1] = 120;
            m.color[2] = uint8_t(240 - 2 * k);
            model.materials.push_back(m);
            model.objects.push_back(gridObject(k));
        }
        model.materialCount = model.objectCount = OBJECTS;
        model.materialDetails = new MaterialDetailList();
        model.materialDetails->records = new MaterialDetails[OBJECTS];
        model.materialDetails->count = model.materialDetails->capacity = OBJECTS;
        for (int k = 0; k < OBJECTS; ++k) model.materialDetails->records[k].transparency = transparent ? 50.0f : 0.0f;
        DrawMesh mesh;
        buildDrawMesh(model, mesh);
        prepareMaterialDrawing(model, mesh, drawing);
        gpu.upload(std::move(mesh));
    }
    ~Scene() { freeModelArrays(model); }
};

void drawFrames(benchmark::State& state, bool transparent) {
    OffscreenContext context;
    std::string error;
    if (!context.create(SIDE, SIDE, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    initGlState();
    Scene scene(transparent);
    for (auto _ : state) {
        glViewport(0, 0, SIDE, SIDE);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(40.0, 1.0, 0.5, 20.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        applyNeutralLighting();
        gluLookAt(0.3, 0.4, 4.0, 0, 0, -2.5, 0, 1, 0);
        drawWithMaterials(scene.gpu, scene.model, scene.drawing, MaterialDrawSettings());
        glFinish();
    }
    state.counters["faces"] = double(scene.gpu.triangleCount());
}

void BM_MaterialFrame_Opaque(benchmark::State& state) { drawFrames(state, false); }
void BM_MaterialFrame_Transparent(benchmark::State& state) { drawFrames(state, true); }

BENCHMARK(BM_MaterialFrame_Opaque)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MaterialFrame_Transparent)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
