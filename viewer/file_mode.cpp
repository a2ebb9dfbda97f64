// SPDX-License-Identifier: MIT
// The file mode's GLUT side: display check, window, file list, mouse and keys.
#include "file_mode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <malloc.h>

#include <GL/glut.h>
#include <GL/freeglut_ext.h>

#include "render/orbit_camera.h"
#include "display_check.h"
#include "render/file_animation.h"
#include "render/file_cameras.h"
#include "render/file_frame.h"
#include "file_scene.h"
#include "help_overlay.h"
#include "viewer_files_core/model_file_check.h"
#include "window_png.h"

namespace {

const int WINDOW_WIDTH = 800;
const int WINDOW_HEIGHT = 600;
const unsigned char ESCAPE_KEY = 27;
const double SPIN_DEGREES_PER_SECOND = 20.0;
const double WHEEL_ZOOM = 0.85;            // distance factor per wheel step towards the model
const double DRAG_ZOOM_PER_PIXEL = 0.01;   // exponent per pixel of right drag
const int WHEEL_UP = 3;                    // freeglut reports wheel steps as buttons 3 and 4
const int WHEEL_DOWN = 4;
const size_t TITLE_SIZE = 512;
const int HEAP_KEPT_BYTES = 64 << 20;
const size_t SAVED_PATH_SIZE = 4200;  // a working directory of PATH_MAX and the file name

enum class Drag { None, Orbit, Pan, Zoom };

struct FileViewer {
    CommandLine* line = nullptr;
    std::unique_ptr<bool[]> unusable;  // per file: once it failed, it is skipped
    int current = -1;
    // Two scenes: the next file loads into the spare one, so a failure keeps the current.
    FileScene scenes[2];
    int shown = 0;
    OrbitCamera camera;
    FileViewSettings settings;
    int width = WINDOW_WIDTH;
    int height = WINDOW_HEIGHT;
    Drag drag = Drag::None;
    int lastX = 0;
    int lastY = 0;
    bool spinning = false;
    int lastSpinMs = 0;
    bool help = false;
};

FileViewer* viewer = nullptr;

FileScene& shownScene() { return viewer->scenes[viewer->shown]; }

FileLoadChoices loadChoices() {
    FileLoadChoices choices;
    choices.up = viewer->line->up;
    choices.creaseDegrees = viewer->line->creaseDegrees;
    return choices;
}

double aspect() {
    return static_cast<double>(viewer->width) / static_cast<double>(viewer->height > 0 ? viewer->height : 1);
}

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void updateTitle() {
    char title[TITLE_SIZE];
    const char* name = baseName(viewer->line->files[viewer->current]);
    const char* note = shownScene().endedEarly ? " (file ended early, partly shown)" : "";
    // The frame of an animated scene, and the file's camera looked through.
    char scene[TITLE_SIZE / 2] = "";
    sceneTitle(shownScene().animation, scene, sizeof scene);
    if (viewer->line->fileCount > 1) {
        std::snprintf(title, sizeof title, "%s%s%s [%d/%d] - 3ds-viewer", name, note, scene, viewer->current + 1,
                      viewer->line->fileCount);
    } else {
        std::snprintf(title, sizeof title, "%s%s%s - 3ds-viewer", name, note, scene);
    }
    glutSetWindowTitle(title);
}

// Shows the first file that loads of start, start + step, start + 2 step, ... around the
// list (step +1 or -1), the file shown now and those that failed before left out. The
// file shown stays when none loads: false.
bool showFrom(int start, int step) {
    const int count = viewer->line->fileCount;
    for (int k = 0; k < count; ++k) {
        const int index = ((start + step * k) % count + count) % count;
        if (index == viewer->current || viewer->unusable[static_cast<size_t>(index)]) {
            continue;
        }
        FileScene& spare = viewer->scenes[1 - viewer->shown];
        if (!loadFileScene(spare, viewer->line->files[index], viewer->line->quiet, loadChoices())) {
            viewer->unusable[static_cast<size_t>(index)] = true;
            continue;
        }
        releaseFileScene(shownScene());
        viewer->shown = 1 - viewer->shown;
        viewer->current = index;
        viewer->camera = frameCamera(shownScene().bounds, aspect());
        return true;
    }
    return false;
}

// The shown file again with the other axis up, framed anew; the old scene stays when the
// file no longer loads.
void toggleUpAxis() {
    const UpAxis before = viewer->line->up;
    viewer->line->up = before == UpAxis::Z ? UpAxis::Y : UpAxis::Z;
    FileScene& spare = viewer->scenes[1 - viewer->shown];
    if (!loadFileScene(spare, viewer->line->files[viewer->current], viewer->line->quiet, loadChoices())) {
        viewer->line->up = before;
        return;
    }
    releaseFileScene(shownScene());
    viewer->shown = 1 - viewer->shown;
    viewer->camera = frameCamera(shownScene().bounds, aspect());
}

void stepFile(int step) {
    if (showFrom(viewer->current + step, step)) {
        updateTitle();
    }
    glutPostRedisplay();
}

void drawFrame(bool withHelp) {
    drawFileFrame(shownScene(), viewer->camera, viewer->settings, viewer->width, viewer->height);
    if (withHelp) {
        drawHelpOverlay(viewer->width, viewer->height);
    }
}

void display() {
    FileAnimation& animation = shownScene().animation;
    if (animation.playing) {
        const int now = glutGet(GLUT_ELAPSED_TIME);
        const int shownFrame = static_cast<int>(animation.frame);
        showFrame(animation, animation.frame + ANIMATION_FPS * (now - animation.lastMs) / 1000.0);
        animation.lastMs = now;
        if (static_cast<int>(animation.frame) != shownFrame) {
            updateTitle();
        }
    }
    if (viewer->spinning) {
        // By the time passed, so the spin's speed does not depend on the frame rate.
        const int now = glutGet(GLUT_ELAPSED_TIME);
        const double turned = SPIN_DEGREES_PER_SECOND * (now - viewer->lastSpinMs) / 1000.0;
        viewer->camera.yaw = std::fmod(viewer->camera.yaw + turned, 360.0);
        viewer->lastSpinMs = now;
    }
    drawFrame(viewer->help);
    glutSwapBuffers();
}

void reshape(int width, int height) {
    viewer->width = width;
    viewer->height = height > 0 ? height : 1;
    setCameraAspect(viewer->camera, aspect());
}

void idle() { glutPostRedisplay(); }

void setSpinning(bool on) {
    viewer->spinning = on;
    viewer->lastSpinMs = glutGet(GLUT_ELAPSED_TIME);
    glutIdleFunc(on || shownScene().animation.playing ? idle : nullptr);
}

// a: play or stop the animation; , and .: one frame back or on (stopping it); c: the next of
// the file's cameras, then the free camera again.
bool sceneKey(unsigned char k) {
    FileAnimation& animation = shownScene().animation;
    switch (k) {
    case 'a':
        if (!animation.scene.animated()) return true;
        animation.playing = !animation.playing;
        animation.lastMs = glutGet(GLUT_ELAPSED_TIME);
        glutIdleFunc(animation.playing || viewer->spinning ? idle : nullptr);
        break;
    case ',':
    case '.':
        animation.playing = false;
        glutIdleFunc(viewer->spinning ? idle : nullptr);
        showFrame(animation, std::floor(animation.frame) + (k == '.' ? 1 : -1));
        break;
    case 'c': animation.camera = nextCamera(animation.camera, animation.scene.cameraCount()); break;
    default: return false;
    }
    updateTitle();
    glutPostRedisplay();
    return true;
}

void releaseScenes() {
    releaseFileScene(viewer->scenes[0]);
    releaseFileScene(viewer->scenes[1]);
}

void quit() {
    releaseScenes();
    std::exit(0);
}

void saveWindow() {
    // The picture as shown, without the help box.
    drawFrame(false);
    char path[SAVED_PATH_SIZE];
    if (saveWindowPng(viewer->width, viewer->height, path, sizeof path)) {
        std::fprintf(stderr, "3ds-viewer: saved the window to %s\n", path);
    } else {
        std::fprintf(stderr, "3ds-viewer: cannot save the window: %s\n", path);
    }
    glutPostRedisplay();
}

void key(unsigned char k, int, int) {
    if (sceneKey(k)) {
        return;
    }
    switch (k) {
    case ESCAPE_KEY:
    case 'q': quit(); break;
    case 'r': viewer->camera = frameCamera(shownScene().bounds, aspect()); break;
    case 'f': reframeCamera(viewer->camera, aspect()); break;
    case ' ': setSpinning(!viewer->spinning); break;
    case 'w': viewer->settings.wireframe = !viewer->settings.wireframe; break;
    case 't': viewer->settings.textures = !viewer->settings.textures; break;
    case 'l': viewer->settings.lighting = !viewer->settings.lighting; break;
    case 'o': viewer->settings.transparency = !viewer->settings.transparency; break;
    case 'u': toggleUpAxis(); break;
    case 'n': stepFile(1); return;
    case 'p': stepFile(-1); return;
    case 's': saveWindow(); return;
    case 'h':
    case '?': viewer->help = !viewer->help; break;
    default: return;
    }
    glutPostRedisplay();
}

void specialKey(int k, int, int) {
    switch (k) {
    case GLUT_KEY_HOME: viewer->camera = frameCamera(shownScene().bounds, aspect()); break;
    case GLUT_KEY_PAGE_DOWN: stepFile(1); return;
    case GLUT_KEY_PAGE_UP: stepFile(-1); return;
    default: return;
    }
    glutPostRedisplay();
}

void mouse(int button, int state, int x, int y) {
    // Turning, zooming or panning leaves the file's camera for the free one.
    if (state == GLUT_DOWN && shownScene().animation.camera >= 0) {
        shownScene().animation.camera = -1;
        updateTitle();
        glutPostRedisplay();
    }
    if (state == GLUT_DOWN && (button == WHEEL_UP || button == WHEEL_DOWN)) {
        zoomCamera(viewer->camera, button == WHEEL_UP ? WHEEL_ZOOM : 1.0 / WHEEL_ZOOM);
        glutPostRedisplay();
        return;
    }
    if (state == GLUT_UP) {
        viewer->drag = Drag::None;
        return;
    }
    const bool shift = (glutGetModifiers() & GLUT_ACTIVE_SHIFT) != 0;
    if (button == GLUT_LEFT_BUTTON) {
        viewer->drag = shift ? Drag::Pan : Drag::Orbit;
    } else if (button == GLUT_MIDDLE_BUTTON) {
        viewer->drag = Drag::Pan;
    } else if (button == GLUT_RIGHT_BUTTON) {
        viewer->drag = Drag::Zoom;
    }
    viewer->lastX = x;
    viewer->lastY = y;
}

void motion(int x, int y) {
    const double dx = x - viewer->lastX;
    const double dy = y - viewer->lastY;
    viewer->lastX = x;
    viewer->lastY = y;
    switch (viewer->drag) {
    case Drag::Orbit: orbitCamera(viewer->camera, dx, dy, viewer->height); break;
    case Drag::Pan: panCamera(viewer->camera, dx, dy, viewer->height); break;
    case Drag::Zoom: zoomCamera(viewer->camera, std::exp(dy * DRAG_ZOOM_PER_PIXEL)); break;
    case Drag::None: return;
    }
    glutPostRedisplay();
}

bool hasGlutOption(const CommandLine& line, const char* name) {
    for (int i = 1; i < line.glutArgCount; ++i) {
        if (std::strcmp(line.glutArgs[i], name) == 0) {
            return true;
        }
    }
    return false;
}

// Every file that fails the quick check is reported now, before any window opens.
int countShowable(const CommandLine& line, bool* unusable) {
    int showable = 0;
    for (int i = 0; i < line.fileCount; ++i) {
        char why[256];
        unusable[static_cast<size_t>(i)] = !checkModelFile(line.files[i], why, sizeof why);
        if (unusable[static_cast<size_t>(i)]) {
            std::fprintf(stderr, "3ds-viewer: %s: %s\n", line.files[i], why);
        } else {
            ++showable;
        }
    }
    return showable;
}

}  // namespace

int runFileViewer(CommandLine& line) {
    // Mesa's software renderer allocates and frees large vertex buffers on every draw. With
    // glibc's default 128 KB trim threshold those frees can hand the heap's top back to the
    // kernel each frame and fault it in again on the next: up to a third of a big model's
    // frame time went to page faults in profiles. Freed memory up to this much is kept.
    mallopt(M_TRIM_THRESHOLD, HEAP_KEPT_BYTES);
    static FileViewer state;
    viewer = &state;
    state.line = &line;
    state.unusable.reset(new (std::nothrow) bool[static_cast<size_t>(line.fileCount)]);
    if (state.unusable == nullptr) {
        std::fprintf(stderr, "3ds-viewer: out of memory\n");
        return 1;
    }
    if (countShowable(line, state.unusable.get()) == 0) {
        std::fprintf(stderr, "3ds-viewer: no file can be shown\n");
        return 1;
    }
    if (!openDisplayProbe(line)) {
        return 1;
    }
    // glutInit takes the options it reads out of the list; a size set after it would
    // override -geometry's.
    const bool geometryGiven = hasGlutOption(line, "-geometry");
    glutInit(&line.glutArgCount, const_cast<char**>(line.glutArgs));
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    if (!geometryGiven) {
        glutInitWindowSize(WINDOW_WIDTH, WINDOW_HEIGHT);
    }
    glutCreateWindow("3ds-viewer");
    closeDisplayProbe();
    initFileGlState();
    if (!showFrom(0, 1)) {
        std::fprintf(stderr, "3ds-viewer: no file can be shown\n");
        return 1;
    }
    updateTitle();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(key);
    glutSpecialFunc(specialKey);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    setSpinning(line.spin);
    // Closing the window: the scenes are released while their GL context still exists,
    // then the main loop returns.
    glutCloseFunc(releaseScenes);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutMainLoop();
    return 0;
}
