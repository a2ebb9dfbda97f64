// SPDX-License-Identifier: MIT
// The floors of the viewer's file-mode benchmarks: a bare GLUT program with the file mode's
// GL state and camera, drawing a model file without the viewer around it.
//
//   bare-frames buffers FILE    each frame: depth clear, background, lights, camera, one
//                               glDrawElements per batch from buffer objects uploaded
//                               once; spins for ever
//   bare-frames immediate FILE  the same frames through the viewer's immediate-mode
//                               renderModel (one glVertex per corner)
//   bare-frames load FILE       after the window: import, flatten and upload, then prints
//                               "v3ds-load import_ms=I upload_ms=U" and ends
//
// Frames are timed from outside by the frame_stamp shim (bench/viewer-files.sh).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glut.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "viewer_files_core/camera.h"
#include "mesh3ds/draw_mesh.h"
#include "render/immediate_drawing.h"
#include "import3ds/model_importer.h"
#include "mesh3ds/model_bounds.h"
#include "render/neutral_light.h"

using namespace import3ds;

namespace {

enum class Mode { Buffers, Immediate, Load };

Mode mode = Mode::Buffers;
Model model;
DrawMesh mesh;  // batches; the arrays went to the buffers
GLuint buffers[2] = {0, 0};
OrbitCamera camera;
const double SPIN_PER_FRAME = 0.5;  // degrees

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// What initFileGlState sets, written out; the lights are the file mode's own call.
void setState() {
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void upload() {
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertexCount * sizeof(DrawVertex)), mesh.vertices.get(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indexCount * sizeof(uint32_t)),
                 mesh.indices.get(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    mesh.vertices.reset();
    mesh.indices.reset();
}

// The arrays are bound for each frame's draws and unbound after them, as the viewer does.
void drawBuffers() {
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const GLsizei stride = sizeof(DrawVertex);
    glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(DrawVertex, position)));
    glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(DrawVertex, normal)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(DrawVertex, texCoord)));
    for (uint32_t i = 0; i < mesh.batchCount; ++i) {
        const DrawBatch& batch = mesh.batches[i];
        const uint8_t* c = model.materials[static_cast<size_t>(batch.materialIndex)].color;
        glColor3ub(c[0], c[1], c[2]);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(batch.firstIndex * sizeof(uint32_t)));
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void display() {
    const int width = glutGet(GLUT_WINDOW_WIDTH);
    const int height = glutGet(GLUT_WINDOW_HEIGHT);
    glViewport(0, 0, width, height);
    glClear(GL_DEPTH_BUFFER_BIT);
    double nearPlane = 0;
    double farPlane = 0;
    cameraPlanes(camera, nearPlane, farPlane);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(CAMERA_FIELD_OF_VIEW, static_cast<double>(width) / height, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    applyNeutralLighting();
    double eye[3];
    double right[3];
    double up[3];
    cameraEye(camera, eye);
    cameraAxes(camera, right, up);
    gluLookAt(eye[0], eye[1], eye[2], camera.target[0], camera.target[1], camera.target[2], up[0], up[1], up[2]);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (mode == Mode::Immediate) {
        renderModel(model);
    } else {
        drawBuffers();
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
    setState();
    const double start = nowMs();
    std::unique_ptr<ModelImporter> importer(new (std::nothrow) ModelImporter);
    if (importer == nullptr) return 1;
    importer->setLog(nullptr);
    if (!importer->importFile(model, argv[2])) {
        std::fprintf(stderr, "bare-frames: cannot import %s\n", argv[2]);
        return 1;
    }
    const double imported = nowMs();
    if (!buildDrawMesh(model, mesh)) return 1;
    upload();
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
