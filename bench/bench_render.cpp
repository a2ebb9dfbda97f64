// SPDX-License-Identifier: MIT
// renderModel's own cost per triangle, with every GL call landing in the recording stand-in
// with recording off (each call returns at once). The floor replays exactly the same calls
// with the same arguments from a flat per-corner list made beforehand: what is left between
// the two is the work renderModel does besides calling GL (index lookups, branches, loop).
// Before timing, both are run once with recording on and their call lists compared.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "render/immediate_drawing.h"
#include "gl_recorder/gl_recorder.h"
#include "bench_inputs/inputs.h"
#include "import3ds/model_importer.h"

using namespace import3ds;

namespace {

enum class Kind { Colored, Textured, White };

const char* kindName(Kind k) {
    switch (k) {
    case Kind::Colored: return "colored";
    case Kind::Textured: return "textured";
    case Kind::White: return "white";
    }
    return "";
}

// One torus object with normals; colored: an untextured material; textured: a material
// with a bitmap and texture coordinates; white: no material at all.
struct DrawModel {
    Model model;
    DrawModel(Kind kind, int w, int h) {
        model.objects.push_back(torusMesh(w, h));
        model.objectCount = 1;
        MeshObject& m = model.objects[0];
        auto importer = std::make_unique<ModelImporter>();
        importer->setLog(nullptr);
        importer->buildVertexNormals(model);
        if (kind != Kind::White) {
            Material mat{};
            mat.color[0] = 200;
            mat.color[1] = 100;
            mat.color[2] = 50;
            if (kind == Kind::Textured) mat.bitmapFile[0] = 't';
            model.materials.push_back(mat);
            model.materialCount = 1;
            m.materialIndex = 0;
        } else {
            m.materialIndex = -1;
        }
        if (kind == Kind::Textured) {
            m.hasTexture = true;
            m.texCoordCount = m.vertexCount;
            m.texCoords = new Vec2[static_cast<size_t>(m.vertexCount)];
            for (int32_t v = 0; v < m.vertexCount; ++v) {
                m.texCoords[v] = Vec2{static_cast<float>(v % w) / static_cast<float>(w),
                                      static_cast<float>(v / w) / static_cast<float>(h)};
            }
            model.textureIds[0] = 1;
        }
    }
    ~DrawModel() { freeModelArrays(model); }
    DrawModel(const DrawModel&) = delete;
    DrawModel& operator=(const DrawModel&) = delete;
};

struct Corner {
    Vec3 n;
    Vec2 t;
    Vec3 p;
};

// The calls renderModel makes for a one-object model, replayed from a flat corner list.
struct Replay {
    Kind kind;
    GLuint texture = 0;
    GLubyte color[3] = {255, 255, 255};
    std::vector<Corner> corners;

    Replay(Kind k, const Model& model) : kind(k) {
        const MeshObject& m = model.objects[0];
        texture = model.textureIds[0];
        if (kind == Kind::Colored) {
            for (int c = 0; c < 3; ++c) color[c] = model.materials[0].color[c];
        }
        for (int32_t f = 0; f < m.faceCount; ++f) {
            for (int32_t v : m.faces[f].vertex) {
                Corner c{m.normals[v], {0, 0}, m.positions[v]};
                if (kind == Kind::Textured) c.t = m.texCoords[v];
                corners.push_back(c);
            }
        }
    }

    void draw() const {
        if (kind == Kind::Textured) {
            glEnable(GL_TEXTURE_2D);
            glColor3ub(255, 255, 255);
            glBindTexture(GL_TEXTURE_2D, texture);
        } else {
            glDisable(GL_TEXTURE_2D);
            glColor3ub(255, 255, 255);
        }
        glBegin(GL_TRIANGLES);
        switch (kind) {
        case Kind::Textured:
            for (const Corner& c : corners) {
                glNormal3f(c.n.x, c.n.y, c.n.z);
                glTexCoord2f(c.t.u, c.t.v);
                glVertex3f(c.p.x, c.p.y, c.p.z);
            }
            break;
        case Kind::Colored:
            for (const Corner& c : corners) {
                glNormal3f(c.n.x, c.n.y, c.n.z);
                glColor3ub(color[0], color[1], color[2]);
                glVertex3f(c.p.x, c.p.y, c.p.z);
            }
            break;
        case Kind::White:
            for (const Corner& c : corners) {
                glNormal3f(c.n.x, c.n.y, c.n.z);
                glVertex3f(c.p.x, c.p.y, c.p.z);
            }
            break;
        }
        glEnd();
    }
};

// Records both on a small grid; empty when they agree, else the reason.
std::string compareCalls(Kind kind, double& callsPerTriangle) {
    DrawModel small(kind, 16, 8);
    const Replay replay(kind, small.model);
    gl_recorder::reset();
    renderModel(small.model);
    const std::vector<gl_recorder::Call> byRender = gl_recorder::calls();
    gl_recorder::reset();
    replay.draw();
    const std::vector<gl_recorder::Call> byReplay = gl_recorder::calls();
    gl_recorder::setRecording(false);
    callsPerTriangle = static_cast<double>(byRender.size()) / small.model.objects[0].faceCount;
    if (byRender != byReplay) return "the replay does not make renderModel's calls";
    return {};
}

void BM_RenderModel(benchmark::State& state, Kind kind) {
    double perTriangle = 0;
    const std::string mismatch = compareCalls(kind, perTriangle);
    if (!mismatch.empty()) {
        state.SkipWithError(mismatch.c_str());
        return;
    }
    DrawModel m(kind, 255, 257);
    gl_recorder::setRecording(false);
    for (auto _ : state) {
        renderModel(m.model);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * m.model.objects[0].faceCount);
    state.counters["gl_calls_per_triangle"] = perTriangle;
}

void BM_CallFloor(benchmark::State& state, Kind kind) {
    double perTriangle = 0;
    const std::string mismatch = compareCalls(kind, perTriangle);
    if (!mismatch.empty()) {
        state.SkipWithError(mismatch.c_str());
        return;
    }
    DrawModel m(kind, 255, 257);
    const Replay replay(kind, m.model);
    gl_recorder::setRecording(false);
    for (auto _ : state) {
        replay.draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * m.model.objects[0].faceCount);
    state.counters["gl_calls_per_triangle"] = perTriangle;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (Kind k : {Kind::Colored, Kind::Textured, Kind::White}) {
        benchmark::RegisterBenchmark((std::string("render_model/") + kindName(k)).c_str(), BM_RenderModel, k)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("gl_call_floor/") + kindName(k)).c_str(), BM_CallFloor, k)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
