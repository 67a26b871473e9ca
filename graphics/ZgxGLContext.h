// The GLX contexts of the drawing areas: the one X display every GLX call of
// the process goes through, the record of one OpenGL rendering context
// (created with shared display lists, direct or indirect), its destruction
// and making a drawable and context current.
#pragma once

#include <GL/glx.h>

// The process display, null until set (the OpenGL widget sets it from its
// widget's display before it creates a context).
void ZgxSetDisplay(Display* display);
Display* ZgxDisplay();

// A caller-owned cell holding the context that every context created
// through it shares display lists with: the first context created through
// an empty cell is stored in it.
using ZgxSharedContextCell = GLXContext;

// The context of one drawing area: empty (null, not valid) until create,
// holding its context until release.
class ZgxGLContext {
public:
    GLXContext context = nullptr;
    bool valid = false;   // the record holds a context it created

    // Creates the context for the visual, sharing display lists through the
    // cell when one is given, and makes the display the process display.
    // Writes to standard error when direct rendering was asked for and not
    // granted, or not asked for. False, with a message in the error state
    // and the record left as it was, when GLX gives no context.
    bool create(Display* display, XVisualInfo* visual, bool direct, ZgxSharedContextCell* cell);
    // Destroys the context (ZgxDestroyContext); the record is empty
    // afterwards. Nothing happens to an empty record.
    void release();
};

// --- Context destroyed
// Modules that keep something per context (display lists, textures: the
// font modules, the drawing of models) register a listener; it is called
// with each context just before the context is destroyed. When the context
// is the current one its objects can still be deleted through it; otherwise
// they go with the context's share group. Listeners are called in the order
// they were added; adding one that is there already (the same function and
// data) does nothing, and one removed while the listeners run is not called
// any more.
using ZgxContextDestroyedFunc = void (*)(GLXContext context, void* data);
void ZgxAddContextDestroyedListener(ZgxContextDestroyedFunc func, void* data = nullptr);
void ZgxRemoveContextDestroyedListener(ZgxContextDestroyedFunc func, void* data = nullptr);

// Tells the listeners, then destroys the context. Nothing happens to null.
void ZgxDestroyContext(GLXContext context);

// glXMakeCurrent on the process display; (0, null) releases the current
// context. False without a process display.
bool ZgxMakeCurrent(GLXDrawable drawable, GLXContext context);
