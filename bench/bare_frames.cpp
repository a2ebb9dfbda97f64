// SPDX-License-Identifier: MIT
// The floors of the viewer's file-mode benchmarks: a bare GLUT program with the file mode's
// GL state and camera, drawing a model file without the viewer around it.
//
//   bare-frames buffers FILE    each frame: depth clear, lights, camera, one
//                               glDrawElements per batch from buffer objects uploaded
//                               once (GpuMesh, as the file mode draws); spins for ever
//   bare-frames immediate FILE  the same frames through the viewer's immediate-mode
//                               renderModel (one glVertex per corner)
//   bare-frames load FILE       after the window: import, flatten and upload, then prints
//                               "v3ds-load import_ms=I upload_ms=U" and ends
//
// Frames are timed from outside by the frame_stamp shim (bench/viewer-files.sh).
#include <GL/glut.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "mesh3ds/draw_mesh.h"
#include "import3ds/model_importer.h"
#include "mesh3ds/model_bounds.h"
#include "render/file_frame.h"
#include "render/immediate_drawing.h"
#include "render/mesh_drawing.h"
#include "render/orbit_camera.h"

using namespace import3ds;

namespace {

enum class Mode { Buffers, Immediate, Load };

Mode mode = Mode::Buffers;
Model model;
GpuMesh gpu;  // uploaded once
OrbitCamera camera;
const double SPIN_PER_FRAME = 0.5;  // degrees

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// No background quad: the floor is the model's draws under the file mode's camera and lights.
void display() {
    const int width = glutGet(GLUT_WINDOW_WIDTH);
    const int height = glutGet(GLUT_WINDOW_HEIGHT);
    glViewport(0, 0, width, height);
    glClear(GL_DEPTH_BUFFER_BIT);
    placeOrbitCamera(camera, width, height);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (mode == Mode::Immediate) {
        renderModel(model);
    } else {
        gpu.draw(model, false);
    }
    glutSwapBuffers();
    camera.yaw += SPIN_PER_FRAME;
}

void idle() { glutPostRedisplay(); }

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    if (argc != 3 || (std::strcmp(argv[1], "buffers") != 0 && std::strcmp(argv[1], "immediate") != 0 &&
                      std::strcmp(argv[1], "load") != 0)) {
        std::fputs("usage: bare-frames buffers|immediate|load FILE\n", stderr);
        return 2;
    }
    mode = argv[1][0] == 'b' ? Mode::Buffers : argv[1][0] == 'i' ? Mode::Immediate : Mode::Load;
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(800, 600);
    glutCreateWindow("bare-frames");
    initFileGlState();
    const double start = nowMs();
    std::unique_ptr<ModelImporter> importer(new (std::nothrow) ModelImporter);
    if (importer == nullptr) return 1;
    importer->setLog(nullptr);
    if (!importer->importFile(model, argv[2])) {
        std::fprintf(stderr, "bare-frames: cannot import %s\n", argv[2]);
        return 1;
    }
    const double imported = nowMs();
    DrawMesh mesh;
    if (!buildDrawMesh(model, mesh)) return 1;
    gpu.upload(std::move(mesh));
    glFinish();
    const double uploaded = nowMs();
    if (mode == Mode::Load) {
        std::fprintf(stderr, "v3ds-load import_ms=%.3f upload_ms=%.3f\n", imported - start, uploaded - imported);
        return 0;
    }
    camera = frameCamera(usedVertexBounds(model), 800.0 / 600.0);
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutMainLoop();
    return 0;
}
