#include "graphics/ZgxGLContext.h"

#include "base/ZtErrorState.h"
#include "base/ZtStandingFence.h"

#include <cstdio>
#include <vector>

namespace {

Display* processDisplay = nullptr;

struct Listener {
    ZgxContextDestroyedFunc func;
    void* data;
    bool removed;  // taken out while the listeners were running
};
std::vector<Listener> listeners;
int notifying = 0;  // depth of ZgxDestroyContext calls telling the listeners

std::vector<Listener>::iterator findListener(ZgxContextDestroyedFunc func, void* data) {
    for (auto it = listeners.begin(); it != listeners.end(); ++it)
        if (it->func == func && it->data == data && !it->removed)
            return it;
    return listeners.end();
}

}  // namespace

void ZgxSetDisplay(Display* display) { processDisplay = display; }
Display* ZgxDisplay() { return processDisplay; }

bool ZgxGLContext::create(Display* display, XVisualInfo* visual, bool direct,
                          ZgxSharedContextCell* cell) {
    GLXContext shareWith = cell ? *cell : nullptr;
    // The driver starts its rasterising threads with the context, and the
    // data limit held in a memory control group counts each thread's stack
    // whole, of which it touches a few pages: what drawing takes was
    // checked against the group's room before the view was shown.
    const ZtStandingFence::Lifted lifted;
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

void ZgxAddContextDestroyedListener(ZgxContextDestroyedFunc func, void* data) {
    if (func && findListener(func, data) == listeners.end())
        listeners.push_back({func, data, false});
}

void ZgxRemoveContextDestroyedListener(ZgxContextDestroyedFunc func, void* data) {
    auto it = findListener(func, data);
    if (it == listeners.end())
        return;
    // While the listeners run the list keeps its places; the entry is
    // dropped once the outermost run is over.
    if (notifying > 0)
        it->removed = true;
    else
        listeners.erase(it);
}

void ZgxDestroyContext(GLXContext context) {
    if (!context) return;
    // By index: a listener may add others (they are told too) or remove any.
    ++notifying;
    for (size_t i = 0; i < listeners.size(); ++i)
        if (!listeners[i].removed)
            listeners[i].func(context, listeners[i].data);
    if (--notifying == 0)
        for (auto it = listeners.begin(); it != listeners.end();)
            it = it->removed ? listeners.erase(it) : it + 1;
    glXDestroyContext(processDisplay, context);
}

bool ZgxMakeCurrent(GLXDrawable drawable, GLXContext context) {
    if (!processDisplay) return false;
    return glXMakeCurrent(processDisplay, drawable, context) == True;
}
