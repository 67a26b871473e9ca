/*
 * Searches GLX extension strings and sets the swap interval through the first suitable extension.
 * Unlike the GL features, its entry points come from a directly linked glXGetProcAddressARB, and
 * nothing is cached between calls.
 */
#include "graphics/ZgGLX.h"

#include "graphics/ZgGLExtensions.h"

#include <cstdio>
#include <cstring>

bool ZgFindGLXExtensionToken(const char* list, const char* name) {
    return ZgFindListToken(list, name, false);
}

bool ZgHasGLXExtension(Display* display, int screen, const char* name) {
    return ZgFindGLXExtensionToken(glXQueryExtensionsString(display, screen), name);
}

namespace {

using SwapIntervalEXT = void (*)(Display*, GLXDrawable, int);
using SwapIntervalSGI = int (*)(int);
using SwapIntervalMESA = int (*)(unsigned);

// F must match the entry point's real signature, since the cast checks nothing.
template <class F>
F lookUp(const char* name) {
    return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

void ZgSetSwapInterval(Display* display, GLXDrawable drawable, int interval) {
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (ZgFindGLXExtensionToken(extensions, "GLX_EXT_swap_control")) {
        if (auto f = lookUp<SwapIntervalEXT>("glXSwapIntervalEXT")) {
            f(display, drawable, interval);
            return;
        }
        // An extension that is listed without its entry point is reported, and the search goes on
        // below.
        std::fputs("Missing glXSwapIntervalEXT\n", stderr);
    }
    if (ZgFindGLXExtensionToken(extensions, "GLX_SGI_swap_control")) {
        // The SGI and MESA functions take no drawable and act on the current context, so one must
        // be current. MESA is considered only when SGI is not listed.
        if (auto f = lookUp<SwapIntervalSGI>("glXSwapIntervalSGI")) f(interval);
    } else if (ZgFindGLXExtensionToken(extensions, "GLX_MESA_swap_control")) {
        if (auto f = lookUp<SwapIntervalMESA>("glXSwapIntervalMESA")) f(static_cast<unsigned>(interval));
    }
}
