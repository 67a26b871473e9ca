// What the OpenGL tests of the graphics library share: a real GLX window on
// the test program's X server (Xvfb with Mesa's software OpenGL), seen as a
// drawing area, a fixture that makes it current for each test, and readers
// of results back from OpenGL: pixels of the back buffer, matrices, stencil
// counts and the vertices OpenGL's feedback mode reports.
#pragma once

#include "tests/support/gui/GuiTestSupport.h"

#include "graphics/ZgGL.h"
#include "graphics/ZgxDrawingArea.h"
#include "graphics/ZgxGLContext.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace vgl {

// The texture unit made active last (0 for GL_TEXTURE0).
inline GLint activeUnit() {
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    return unit - GL_TEXTURE0;
}

// A double-buffered RGBA visual with a 24-bit depth and an 8-bit stencil
// buffer; null when the screen has none.
inline XVisualInfo* chooseVisual() {
    int attributes[] = {GLX_RGBA,       GLX_DOUBLEBUFFER, GLX_RED_SIZE,     8,   GLX_GREEN_SIZE, 8,
                        GLX_BLUE_SIZE,  8,                GLX_DEPTH_SIZE,   24,  GLX_STENCIL_SIZE, 8,
                        None};
    Display* display = vgui::display();
    return glXChooseVisual(display, DefaultScreen(display), attributes);
}

// An X window with its own GLX context, as a drawing area. The window is
// mapped so that it also shows what is swapped to it; tests read the back
// buffer, which needs no exposure.
class TestWindow : public ZgxDrawingArea {
public:
    TestWindow(int w, int h, ZgxSharedContextCell* cell = nullptr, bool direct = true) {
        Display* display = vgui::display();
        visual_ = chooseVisual();
        if (!visual_) return;
        XSetWindowAttributes attributes{};
        Window root = RootWindow(display, visual_->screen);
        attributes.colormap = XCreateColormap(display, root, visual_->visual, AllocNone);
        attributes.border_pixel = 0;
        window_ = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                0, visual_->depth, InputOutput, visual_->visual,
                                CWColormap | CWBorderPixel, &attributes);
        colormap_ = attributes.colormap;
        XMapWindow(display, window_);
        XSync(display, False);
        context_.create(display, visual_, direct, cell);
        width = w;
        height = h;
        rgba = true;
        depthBuffer = true;
    }
    ~TestWindow() override {
        Display* display = vgui::display();
        if (glXGetCurrentContext() == context_.context) glXMakeCurrent(display, None, nullptr);
        context_.release();
        if (window_) XDestroyWindow(display, window_);
        if (colormap_) XFreeColormap(display, colormap_);
        if (visual_) XFree(visual_);
        XSync(display, False);
    }

    bool ok() const { return visual_ && window_ && context_.valid; }
    bool isInitialized() const override { return ok(); }
    GLXDrawable drawable() const override { return window_; }
    ZgxGLContext& contextRecord() override { return context_; }
    Window window() const { return window_; }

    // Makes the window current, sets the viewport to the whole window and
    // reads the depth bits, as the OpenGL widget does at initialisation.
    void initialize() {
        makeCurrent();
        glViewport(0, 0, width, height);
        GLint bits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &bits);
        depthBits = bits;
    }

private:
    XVisualInfo* visual_ = nullptr;
    Window window_ = 0;
    Colormap colormap_ = 0;
    ZgxGLContext context_;
};

// Each test gets a fresh 200 x 150 window, current, with the layer's
// remembered matrix mode at model-view and no window left on the stack.
class GLTest : public vgui::GuiTest {
protected:
    static constexpr int Width = 200;
    static constexpr int Height = 150;

    void SetUp() override {
        vgui::GuiTest::SetUp();
        ZgxSetDisplay(vgui::display());
        window = std::make_unique<TestWindow>(Width, Height);
        ASSERT_TRUE(window->ok()) << "no GLX window with an RGBA, depth and stencil visual";
        window->initialize();
        ZgSetMatrixMode(ZgModelviewMode);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
    }
    void TearDown() override {
        while (ZgDrawingArea::currentNesting() > 0) window->doneCurrent();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "an OpenGL error was left";
        window.reset();
        vgui::GuiTest::TearDown();
    }

    std::unique_ptr<TestWindow> window;
};

// ---------------------------------------------------------------------------
// Reading back

// The back buffer's pixel at (x, y), from the bottom left, as 0xRRGGBB.
inline uint32_t pixelAt(int x, int y) {
    unsigned char rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (uint32_t(rgba[0]) << 16) | (uint32_t(rgba[1]) << 8) | rgba[2];
}

// The stencil value at (x, y).
inline int stencilAt(int x, int y) {
    GLubyte value = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
    return value;
}

// From here on every fragment that is drawn adds 1 to the stencil value of
// its pixel, so that a test can count how often a pixel was drawn.
inline void countDrawsInStencil() {
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    glStencilOp(GL_INCR, GL_INCR, GL_INCR);
}

inline std::array<float, 16> getMatrix(GLenum which) {
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

// A primitive as OpenGL's feedback mode reports it: the token
// (GL_POLYGON_TOKEN, GL_LINE_TOKEN, GL_LINE_RESET_TOKEN, GL_POINT_TOKEN,
// GL_BITMAP_TOKEN, GL_DRAW_PIXEL_TOKEN, ...) and its vertices in window
// coordinates (x, y from the bottom left, z the window depth).
struct Vertex {
    float x, y, z;
};
struct Primitive {
    int token;
    std::vector<Vertex> vertices;
};

// Runs draw in feedback mode and returns what reached the rasteriser.
inline std::vector<Primitive> feedback(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint n = glRenderMode(GL_RENDER);
    std::vector<Primitive> out;
    GLint i = 0;
    auto readVertex = [&] {
        Vertex v{buffer[i], buffer[i + 1], buffer[i + 2]};
        i += 3;
        return v;
    };
    while (i < n) {
        Primitive p{static_cast<int>(buffer[i++]), {}};
        int count = 0;
        switch (p.token) {
        case GL_POLYGON_TOKEN: count = static_cast<int>(buffer[i++]); break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN: count = 2; break;
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN: count = 1; break;
        case GL_PASS_THROUGH_TOKEN: ++i; break;
        default: ADD_FAILURE() << "unknown feedback token " << p.token; return out;
        }
        for (int k = 0; k < count; ++k) p.vertices.push_back(readVertex());
        out.push_back(p);
    }
    return out;
}

// Mesa's feedback reports a polygon of n vertices v0 .. vn-1 as the fan of
// n - 2 triangles (v1, v2, v0), (v2, v3, v0), ... This puts polygons of the
// given sizes back together from the primitives, in order; a test failure
// and what was rebuilt so far when the primitives do not have that form.
inline std::vector<std::vector<Vertex>> polygonsOf(const std::vector<Primitive>& prims,
                                                   const std::vector<size_t>& sizes) {
    auto same = [](const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    std::vector<std::vector<Vertex>> out;
    size_t next = 0;
    for (size_t n : sizes) {
        if (n < 3 || next + (n - 2) > prims.size()) {
            ADD_FAILURE() << "no room for a polygon of " << n << " vertices at primitive " << next;
            return out;
        }
        std::vector<Vertex> polygon;
        for (size_t k = 0; k < n - 2; ++k) {
            const Primitive& t = prims[next + k];
            if (t.token != GL_POLYGON_TOKEN || t.vertices.size() != 3) {
                ADD_FAILURE() << "primitive " << next + k << " is not a triangle";
                return out;
            }
            if (k == 0) {
                polygon = {t.vertices[2], t.vertices[0], t.vertices[1]};
            } else if (!same(t.vertices[2], polygon[0]) || !same(t.vertices[0], polygon.back())) {
                ADD_FAILURE() << "primitive " << next + k << " does not continue the fan";
                return out;
            } else {
                polygon.push_back(t.vertices[1]);
            }
        }
        out.push_back(polygon);
        next += n - 2;
    }
    if (next != prims.size()) ADD_FAILURE() << prims.size() - next << " primitives left over";
    return out;
}

// ---------------------------------------------------------------------------
// The event loop with work procedures

// One step of the event loop that also runs Xt work procedures (the
// OpenGL widgets draw from one): the harness's own loop never does, as Xt
// calls them only when a step would otherwise wait. What is pending
// (events, timers due) is handled first; then the step runs the work
// procedures and waits for the next event, at most until a wake-up timer of
// 2 ms. One wake-up is pending at a time: with a new one for every step, a
// step that handled an event left its wake-up behind, due by the next step
// whenever a step takes longer than 2 ms (under valgrind, on a busy
// machine), and Xt served that timer instead of the work procedures, step
// after step: a frame asked for was never drawn.
inline void idleStep() {
    static XtIntervalId wakeUp = 0;
    while (XtInputMask pending = XtAppPending(vgui::app()))
        XtAppProcessEvent(vgui::app(), pending);
    if (!wakeUp)
        wakeUp = XtAppAddTimeOut(
            vgui::app(), 2,
            [](XtPointer id, XtIntervalId*) { *static_cast<XtIntervalId*>(id) = 0; }, &wakeUp);
    XtAppProcessEvent(vgui::app(), XtIMAll);
}

// Runs the event loop, work procedures included, until condition() holds;
// false when it still does not after timeoutMs. Every wait of the OpenGL
// tests is for something that must come (a frame drawn, a pixel shown, an
// event handled): under valgrind, or on a busy machine, one frame of the
// software renderer can take seconds.
inline bool waitIdle(const std::function<bool()>& condition, int timeoutMs = vgui::kStateWaitMs) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (condition())
            return true;
        auto elapsed = std::chrono::steady_clock::now() - start;
        if (std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() >= timeoutMs)
            return false;
        idleStep();
    }
}

// Runs the event loop until nothing is left to do: no event, no timer due
// and no work procedure ran for a few steps in a row.
inline void settle(int steps = 10) {
    for (int i = 0; i < steps; ++i) {
        vgui::processEvents();
        idleStep();
    }
}

// Window coordinates equal to the coordinates drawn: a 2-D projection with
// pixel centres on integer coordinates, through the layer.
inline void pixelProjection(int w, int h) {
    ZgOrtho2D(-0.5, w - 0.5, -0.5, h - 0.5);
    glLoadIdentity();
}

}  // namespace vgl
