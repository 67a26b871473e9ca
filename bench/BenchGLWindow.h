// Windows of benchmark programs that draw with OpenGL, each on its own
// display connection from $DISPLAY (this Xvfb refuses indirect contexts,
// so the contexts made for them are direct). Without a server, a visual or
// a context ok() is false and the benchmark skips itself.
#pragma once

#include "graphics/ZgxGLContext.h"

#include <GL/gl.h>
#include <GL/glx.h>

namespace bench {

// A mapped double-buffered RGBA window with a depth buffer (and a stencil
// buffer when asked), without a context: the display connection, the
// visual and the window, all given back when it goes.
class XGLWindow {
public:
    XGLWindow(int width, int height, bool stencil) {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        int attributes[] = {GLX_RGBA,
                            GLX_DOUBLEBUFFER,
                            GLX_RED_SIZE,
                            8,
                            GLX_GREEN_SIZE,
                            8,
                            GLX_BLUE_SIZE,
                            8,
                            GLX_DEPTH_SIZE,
                            24,
                            None,
                            8,
                            None};
        if (stencil)
            attributes[10] = GLX_STENCIL_SIZE;
        visual_ = glXChooseVisual(display_, DefaultScreen(display_), attributes);
        if (!visual_)
            return;
        Window root = RootWindow(display_, visual_->screen);
        XSetWindowAttributes a{};
        a.colormap = XCreateColormap(display_, root, visual_->visual, AllocNone);
        window_ = XCreateWindow(display_, root, 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, visual_->depth, InputOutput,
                                visual_->visual, CWColormap, &a);
        XMapWindow(display_, window_);
        XSync(display_, False);
    }
    XGLWindow(const XGLWindow&) = delete;
    XGLWindow& operator=(const XGLWindow&) = delete;
    ~XGLWindow() {
        if (window_)
            XDestroyWindow(display_, window_);
        if (visual_)
            XFree(visual_);
        if (display_)
            XCloseDisplay(display_);
    }
    // The window is mapped (display and visual found).
    bool ok() const { return window_ != 0; }
    Display* display() const { return display_; }
    XVisualInfo* visual() const { return visual_; }
    Window window() const { return window_; }

private:
    Display* display_ = nullptr;
    XVisualInfo* visual_ = nullptr;
    Window window_ = 0;
};

// Such a window (no stencil) with its own context, current from the start.
// Its display becomes the process display of the GLX layer
// (graphics/ZgxGLContext.h) only when none is named yet: a view made
// before keeps making its context current on its own connection.
class GLWindow {
public:
    GLWindow(int width, int height) : x_(width, height, false) {
        if (!x_.ok())
            return;
        context_ = glXCreateContext(x_.display(), x_.visual(), nullptr, True);
        if (!context_ || !glXMakeCurrent(x_.display(), x_.window(), context_))
            return;
        if (!ZgxDisplay())
            ZgxSetDisplay(x_.display());
        glViewport(0, 0, width, height);
        ok_ = true;
    }
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;
    ~GLWindow() {
        if (context_) {
            glXMakeCurrent(x_.display(), None, nullptr);
            // Destroyed on its own connection, which closes after.
            Display* process = ZgxDisplay();
            ZgxSetDisplay(x_.display());
            ZgxDestroyContext(context_);
            ZgxSetDisplay(process == x_.display() ? nullptr : process);
        }
    }
    bool ok() const { return ok_; }
    void swap() { glXSwapBuffers(x_.display(), x_.window()); }
    // Makes the context current again after another window's drew.
    void makeCurrent() { glXMakeCurrent(x_.display(), x_.window(), context_); }

private:
    XGLWindow x_;
    GLXContext context_ = nullptr;
    bool ok_ = false;
};

}  // namespace bench
