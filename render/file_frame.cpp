// SPDX-License-Identifier: MIT
// The file mode's frame: state, background, cameras, the scene's draws.
#include "render/file_frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "render/file_cameras.h"
#include "render/neutral_light.h"

namespace {

// The gradient's top and bottom greys: far enough from black and white that both black and
// white materials stand out.
const GLubyte TOP_GREY = 168;
const GLubyte BOTTOM_GREY = 88;

}  // namespace

void initFileGlState() {
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void drawFileBackground() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    glColor3ub(BOTTOM_GREY, BOTTOM_GREY, BOTTOM_GREY);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glColor3ub(TOP_GREY, TOP_GREY, TOP_GREY);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glEnable(GL_DEPTH_TEST);
}

void placeOrbitCamera(const OrbitCamera& camera, int width, int height) {
    double nearPlane = 0;
    double farPlane = 0;
    cameraPlanes(camera, nearPlane, farPlane);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(CAMERA_FIELD_OF_VIEW, static_cast<double>(width) / static_cast<double>(height), nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    // Identity here: the lights' directions are taken in eye coordinates, so they turn with
    // the camera.
    glLoadIdentity();
    applyNeutralLighting();
    double eye[3];
    double right[3];
    double up[3];
    cameraEye(camera, eye);
    cameraAxes(camera, right, up);
    gluLookAt(eye[0], eye[1], eye[2], camera.target[0], camera.target[1], camera.target[2], up[0], up[1], up[2]);
}

void drawFileFrame(const FileScene& scene, const OrbitCamera& camera, const FileViewSettings& settings, int width,
                   int height) {
    if (height < 1) {
        height = 1;
    }
    glViewport(0, 0, width, height);
    glClear(GL_DEPTH_BUFFER_BIT);
    drawFileBackground();
    if (scene.animation.camera >= 0) {
        placeSceneCamera(scene.animation.scene.camera(scene.animation.camera), scene.bounds, width, height);
    } else {
        placeOrbitCamera(camera, width, height);
    }
    if (settings.lighting) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }
    glPolygonMode(GL_FRONT_AND_BACK, settings.wireframe ? GL_LINE : GL_FILL);
    if (scene.animation.active) {
        // Instances where the keyframer puts them, each object's batches under its matrix.
        drawFileInstances(scene.animation, scene.model, scene.mesh, settings.textures);
    } else {
        MaterialDrawSettings look;
        look.textures = settings.textures;
        look.transparency = settings.transparency;
        drawWithMaterials(scene.mesh, scene.model, scene.materials, look);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
