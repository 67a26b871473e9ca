// A mapped window of a benchmark program with a current direct GLX context
// (this Xvfb refuses indirect ones): double-buffered RGBA with a depth
// buffer, opened on its own display connection from $DISPLAY. Without a
// server, a visual or a context ok() is false and the benchmark skips
// itself.
#pragma once

#include "graphics/ZgxGLContext.h"

#include <GL/gl.h>
#include <GL/glx.h>

namespace bench {

class GLWindow {
public:
    GLWindow(int width, int height) {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        int attributes[] = {
            GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
            8,        GLX_DEPTH_SIZE,   24,           None};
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
        context_ = glXCreateContext(display_, visual_, nullptr, True);
        if (!context_ || !glXMakeCurrent(display_, window_, context_))
            return;
        ZgxSetDisplay(display_);
        glViewport(0, 0, width, height);
        ok_ = true;
    }
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;
    ~GLWindow() {
        if (context_) {
            glXMakeCurrent(display_, None, nullptr);
            ZgxDestroyContext(context_);
        }
        if (window_)
            XDestroyWindow(display_, window_);
        if (visual_)
            XFree(visual_);
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return ok_; }
    void swap() { glXSwapBuffers(display_, window_); }

private:
    Display* display_ = nullptr;
    XVisualInfo* visual_ = nullptr;
    Window window_ = 0;
    GLXContext context_ = nullptr;
    bool ok_ = false;
};

}  // namespace bench
