#include "graphics/ZgxGLContext.h"

#include "base/ZtErrorState.h"
#include "graphics/ZgFontText.h"
#include "graphics/ZgxFont.h"

#include <cstdio>

namespace {

Display* processDisplay = nullptr;

}  // namespace

void ZgxSetDisplay(Display* display) { processDisplay = display; }
Display* ZgxDisplay() { return processDisplay; }

bool ZgxGLContext::create(Display* display, XVisualInfo* visual, bool direct,
                          ZgxSharedContextCell* cell) {
    GLXContext shareWith = cell ? *cell : nullptr;
    GLXContext created = glXCreateContext(display, visual, shareWith, direct ? True : False);
    if (!created) {
        ZtError("Unable to create an OpenGL context for visual 0x%lx.",
                visual ? static_cast<unsigned long>(visual->visualid) : 0UL);
        return false;
    }
    if (cell && !*cell) *cell = created;
    context = created;
    valid = true;
    processDisplay = display;

    if (direct) {
        if (!glXIsDirect(display, created))
            std::fputs("GLX: direct rendering context requested, but not granted.\n", stderr);
    } else {
        std::fputs("GLX: not requesting a direct rendering context.\n", stderr);
    }

    // A context sharing display lists with the new one, made and destroyed at
    // once: the share group is exercised before anything relies on it.
    if (GLXContext probe = glXCreateContext(display, visual, created, direct ? True : False))
        ZgxDestroyContext(probe);
    return true;
}

void ZgxGLContext::release() {
    if (context) ZgxDestroyContext(context);
    valid = false;
    context = nullptr;
}

void ZgxDestroyContext(GLXContext context) {
    if (!context) return;
    ZgxForgetFontLists(context);
    ZgForgetGLFontRecords(context);
    glXDestroyContext(processDisplay, context);
}

bool ZgxMakeCurrent(GLXDrawable drawable, GLXContext context) {
    if (!processDisplay) return false;
    return glXMakeCurrent(processDisplay, drawable, context) == True;
}
