// SPDX-License-Identifier: MIT
// The frame: the order of its steps, the lights, the slot placements and the spin, the
// projection, and the state the snapshot tool starts a frame from.
#include <dlfcn.h>

#include <cmath>
#include <ostream>

#include "viewer_app/handlers.h"
#include "viewer_test_support.h"

using namespace import3ds;

namespace viewer_test {
namespace {

const double A_COLOR[4] = {0.24725f, 0.1995f, 0.07f, 1.0f};
const double D_COLOR[4] = {0.75164f, 0.60648f, 0.22648f, 1.0f};
const double S_COLOR[4] = {0.626281f, 0.555802f, 0.366065f, 1.0f};

Call light(GLenum id, GLenum pname, const double (&v)[4]) {
    return call("glLightfv", {double(id), double(pname), v[0], v[1], v[2], v[3]});
}

// The cases below would pass against real GL too if a stand-in were missing and the real
// library filled in for it; so make sure no real library is in the process.
TEST(GlRecorder, RealLibrariesAreNotLoaded) {
    for (const char* lib : {"libGL.so.1", "libOpenGL.so.0", "libGLX.so.0", "libGLU.so.1", "libglut.so.3"}) {
        EXPECT_EQ(dlopen(lib, RTLD_LAZY | RTLD_NOLOAD), nullptr) << lib;
    }
}

using FrameTest = ViewerTest;

TEST_F(FrameTest, ApplyLightingSetsLightsAndMaterialInOrder) {
    applyLighting();
    std::vector<Call> expected = {
        call("glEnable", {GL_COLOR_MATERIAL}),
        call("glEnable", {GL_LIGHTING}),
        call("glLightModelfv", {GL_LIGHT_MODEL_AMBIENT, A_COLOR[0], A_COLOR[1], A_COLOR[2], A_COLOR[3]}),
        light(GL_LIGHT0, GL_AMBIENT, A_COLOR),
        light(GL_LIGHT0, GL_DIFFUSE, D_COLOR),
        light(GL_LIGHT0, GL_SPECULAR, S_COLOR),
        call("glLightfv", {GL_LIGHT0, GL_POSITION, 3, 3, 0, 1}),
        call("glEnable", {GL_LIGHT0}),
        light(GL_LIGHT1, GL_AMBIENT, A_COLOR),
        light(GL_LIGHT1, GL_DIFFUSE, D_COLOR),
        light(GL_LIGHT1, GL_SPECULAR, S_COLOR),
        call("glLightfv", {GL_LIGHT1, GL_POSITION, -3, -3, 0, 1}),
        call("glEnable", {GL_LIGHT1}),
        call("glMaterialfv", {GL_FRONT, GL_SPECULAR, 1, 1, 1, 1}),
        call("glMateriali", {GL_FRONT, GL_SHININESS, 20}),
    };
    EXPECT_EQ(gl_recorder::calls(), expected);
}

TEST_F(FrameTest, InitGlStateSetsTheOneTimeState) {
    initGlState();
    std::vector<Call> expected = {
        call("glClearColor", {0, 0, 0, 1}),
        call("glShadeModel", {GL_SMOOTH}),
        call("glColorMaterial", {GL_FRONT, GL_AMBIENT_AND_DIFFUSE}),
        call("glEnable", {GL_DEPTH_TEST}),
        call("glEnable", {GL_LIGHT0}),
        call("glEnable", {GL_LIGHTING}),
        call("glEnable", {GL_COLOR_MATERIAL}),
        call("glDisable", {GL_CULL_FACE}),
    };
    EXPECT_EQ(gl_recorder::calls(), expected);
}

// modelA holds a textured object (texture 7), modelB an untextured one, both without faces,
// so each slot's drawing shows where it falls among the transforms.
TEST_F(FrameTest, DisplayFrameRunsItsStepsInOrder) {
    addMaterial(modelA, material(1, 2, 3, "a.bmp"));
    MeshObject textured = emptyObject();
    textured.hasTexture = true;
    modelA.textureIds[0] = 7;
    addObject(modelA, textured);
    addObject(modelB, emptyObject());

    applyLighting();
    std::vector<Call> lighting = takeCalls();

    displayFrame();
    std::vector<Call> expected = {call("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT})};
    expected.insert(expected.end(), lighting.begin(), lighting.end());
    const std::vector<Call> rest = {
        call("glLoadIdentity"),
        call("gluLookAt", {0, 1.5, 50, 0, 0.5, 0, 0, 1, 0}),
        call("glPushMatrix"),
        call("glTranslatef", {1.5, 6, 0}),
        call("glScalef", {4, 4, 4}),
        call("glRotatef", {0, 0, 1, 0}),
        call("glEnable", {GL_TEXTURE_2D}),
        call("glColor3ub", {255, 255, 255}),
        call("glBindTexture", {GL_TEXTURE_2D, 7}),
        call("glBegin", {GL_TRIANGLES}),
        call("glEnd"),
        call("glPopMatrix"),
        call("glPushMatrix"),
        call("glScalef", {0.1f, 0.1f, 0.1f}),
        call("glTranslatef", {-1.5, 0, 0}),
        call("glRotatef", {-0.8f, 0, 1, 0}),
        call("glDisable", {GL_TEXTURE_2D}),
        call("glColor3ub", {255, 255, 255}),
        call("glBegin", {GL_TRIANGLES}),
        call("glEnd"),
        call("glPopMatrix"),
        call("glutSwapBuffers"),
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(gl_recorder::calls(), expected);
}

// The frame draws the models and advances the angle it is given, not the viewer's slots:
// the snapshot tool and batches draw models of their own with it.
TEST_F(FrameTest, FrameContentsDrawThePassedModelsAndAngle) {
    addObject(modelA, triangleObject(false));
    Model first;
    Model second;
    MeshObject textured = emptyObject();
    textured.hasTexture = true;
    addMaterial(second, material(1, 2, 3, "b.bmp"));
    second.textureIds[0] = 9;
    addObject(second, textured);
    float angle = 10.0f;
    drawFrameContents(first, second, angle);
    EXPECT_EQ(angle, nextSpinAngle(nextSpinAngle(10.0f)));
    EXPECT_EQ(spinAngle, 0.0f);
    std::vector<double> rotations;
    std::vector<double> textures;
    size_t vertices = 0;
    for (const Call& c : gl_recorder::calls()) {
        if (c.name == "glRotatef") rotations.push_back(c.args[0]);
        if (c.name == "glBindTexture") textures.push_back(c.args[1]);
        if (c.name == "glVertex3f") ++vertices;
    }
    EXPECT_EQ(rotations, (std::vector<double>{10.0, -double(nextSpinAngle(10.0f))}));
    EXPECT_EQ(textures, std::vector<double>{9.0});
    EXPECT_EQ(vertices, 0u);  // modelA's triangle is not drawn
}

// The angles of both glRotatef calls of one frame.
std::pair<double, double> frameAngles() {
    gl_recorder::reset();
    displayFrame();
    std::vector<double> angles;
    for (const Call& c : gl_recorder::calls()) {
        if (c.name == "glRotatef") angles.push_back(c.args[0]);
    }
    EXPECT_EQ(angles.size(), 2u);
    return angles.size() == 2 ? std::make_pair(angles[0], angles[1]) : std::make_pair(double(NAN), double(NAN));
}

TEST_F(FrameTest, FirstFramesTurnTheSlotsOppositeWays) {
    auto first = frameAngles();
    EXPECT_EQ(first.first, 0.0);
    EXPECT_EQ(first.second, double(-0.8f));
    EXPECT_EQ(spinAngle, 1.6f);

    auto second = frameAngles();
    EXPECT_EQ(second.first, double(1.6f));
    EXPECT_FLOAT_EQ(float(second.second), -2.4f);
    EXPECT_FLOAT_EQ(spinAngle, 3.2f);
}

// Near a full turn the angle goes on from just above 0 instead of growing without end.
TEST_F(FrameTest, SpinWrapsBelowAFullTurn) {
    spinAngle = 359.5f;
    auto angles = frameAngles();
    EXPECT_EQ(angles.first, double(359.5f));
    EXPECT_NEAR(angles.second, -0.3, 1e-4);
    EXPECT_NEAR(spinAngle, 1.1, 1e-4);
}

// Unwrapped, the angle would pass 16777216 after about 10.5 million frames, where a float
// step of 0.8 no longer changes it. Each frame must still turn by 1.6 degrees.
TEST(SpinAngle, KeepsTurningAfterLongRuns) {
    for (uint64_t frame : {0ull, 224ull, 225ull, 1000000ull, 11000000ull}) {
        float now = spinAngleAtFrame(frame);
        float next = spinAngleAtFrame(frame + 1);
        EXPECT_GE(now, 0.0f) << frame;
        EXPECT_LT(now, 360.0f) << frame;
        EXPECT_NEAR(std::fmod(next - now + 360.0f, 360.0f), 1.6f, 1e-3) << frame;
    }
}

// The snapshot tool draws frame N from spinAngleAtFrame(N); it must match the angle the
// frames themselves reach, through the wrap at frame 225.
TEST_F(FrameTest, SpinAngleAtFrameMatchesDrawnFrames) {
    gl_recorder::setRecording(false);
    for (uint64_t frame = 0; frame < 300; ++frame) {
        ASSERT_EQ(spinAngle, spinAngleAtFrame(frame)) << frame;
        displayFrame();
    }
}

TEST_F(FrameTest, PrepareFrameStartsFromTheMatrixThePreviousFrameLeaves) {
    float angle = 1.0f;
    prepareFrame(0, angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(takeCalls(), std::vector<Call>{call("glLoadIdentity")});

    prepareFrame(3, angle);
    EXPECT_EQ(angle, spinAngleAtFrame(3));
    std::vector<Call> expected = {call("glLoadIdentity"), call("gluLookAt", {0, 1.5, 50, 0, 0.5, 0, 0, 1, 0})};
    EXPECT_EQ(gl_recorder::calls(), expected);
}

struct ResizeCase {
    int width;
    int height;
    int viewportHeight;
    double aspect;
};

void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.width << "x" << c.height; }

class ResizeViewTest : public ViewerTest, public testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeViewTest, SetsViewportAndPerspective) {
    const ResizeCase& c = GetParam();
    resizeView(c.width, c.height);
    std::vector<Call> expected = {
        call("glViewport", {0, 0, double(c.width), double(c.viewportHeight)}),
        call("glMatrixMode", {GL_PROJECTION}),
        call("glLoadIdentity"),
        call("gluPerspective", {45, c.aspect, 0.5, 150}),
        call("glMatrixMode", {GL_MODELVIEW}),
        call("glLoadIdentity"),
    };
    EXPECT_EQ(gl_recorder::calls(), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeViewTest,
                         testing::Values(ResizeCase{700, 500, 500, 1.4},
                                         ResizeCase{3, 2, 2, 1.5},  // not an integer division
                                         ResizeCase{640, 0, 1, 640.0}));

}  // namespace
}  // namespace viewer_test
