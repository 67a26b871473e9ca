/*
 * Answers which OpenGL features are available and calls their entry points through pointers found
 * at run time. A request goes from ZgHasFeature through answer to a decide function, which checks
 * the extension string first and then resolves names with ZgGetProcAddress. Answers, pointers and
 * the library handle share one state object, so the drawing calls can repeat the feature check
 * cheaply. The first request needs a current context, because its answer is kept until
 * ZgResetGLExtensions.
 */
#include "graphics/ZgGLExtensions.h"

#include <GL/gl.h>

#include <dlfcn.h>

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using GetProcAddressFn = ZgProc (*)(const GLubyte*);
using ActiveTextureFn = void (*)(GLenum);
using MultiTexCoord2fFn = void (*)(GLenum, GLfloat, GLfloat);

// A feature's answer, decided on the first request.
struct Decision {
    // Kept apart from available so that a negative answer is remembered too.
    bool decided = false;
    bool available = false;
};

// Holding everything in one object lets a reset forget it all with a single assignment. The
// function pointers may be called only when the matching Decision is available.
struct ExtensionState {
    const char* libraryName = "libGL.so.1";
    bool libraryTried = false;
    void* library = nullptr;
    GetProcAddressFn getProcAddress = nullptr;

    Decision multitexture;
    ActiveTextureFn activeTexture = nullptr;
    MultiTexCoord2fFn multiTexCoord2f = nullptr;
    Decision cubeMap;
    Decision stencilTwoSide;
    ZgProc activeStencilFace = nullptr;
    int maxTextureUnits = 0;  // 0 until asked
};

ExtensionState& state() {
    static ExtensionState s;
    return s;
}

// The highest unit accepted, inclusive: 4 passes and 5 is ignored.
const int MaxUnit = 4;

// The extension string comes first because glXGetProcAddressARB can return an address for a
// function that is not supported, so a non-null pointer alone proves nothing.
bool decideMultitexture() {
    ExtensionState& s = state();
    if (!ZgHasGLExtension("GL_ARB_multitexture"))
        return false;
    // All five must resolve; the search stops at the first that does not.
    static const char* const names[] = {"glActiveTextureARB", "glMultiTexCoord1fARB",
                                        "glMultiTexCoord2fARB", "glMultiTexCoord3fARB",
                                        "glMultiTexCoord4fARB"};
    ZgProc procs[5] = {};
    for (int i = 0; i < 5; ++i) {
        procs[i] = ZgGetProcAddress(names[i]);
        if (!procs[i])
            return false;
    }
    // The indices follow the order of names above, so reordering that list means changing them
    // here. Nothing is stored unless all five resolved.
    s.activeTexture = reinterpret_cast<ActiveTextureFn>(procs[0]);
    s.multiTexCoord2f = reinterpret_cast<MultiTexCoord2fFn>(procs[2]);
    return true;
}

bool decideStencilTwoSide() {
    if (!ZgHasGLExtension("GL_EXT_stencil_two_side"))
        return false;
    state().activeStencilFace = ZgGetProcAddress("glActiveStencilFaceEXT");
    return state().activeStencilFace != nullptr;
}

// Runs decide once and keeps its result, even one obtained too early, before a context was
// current.
bool answer(Decision& d, bool (*decide)()) {
    if (!d.decided) {
        d.available = decide();
        d.decided = true;
    }
    return d.available;
}

}  // namespace

// Walks the list token by token and compares lengths first, so a name never matches a mere prefix:
// "GL_EXT_texture" does not match "GL_EXT_texture3D". Doubled blanks give empty tokens, which
// cannot match because an empty name was refused.
bool ZgFindListToken(const char* list, const char* name, bool ignoreCase) {
    if (!list || !name)
        return false;
    size_t length = std::strlen(name);
    if (length == 0)
        return false;
    const char* p = list;
    for (;;) {
        // A token ends at the first byte that is zero once bit 5 is cleared:
        // a blank or the terminating zero.
        const char* end = p;
        while ((*end & ~0x20) != 0)
            ++end;
        if (static_cast<size_t>(end - p) == length &&
            (ignoreCase ? ::strncasecmp(p, name, length) : std::strncmp(p, name, length)) == 0)
            return true;
        if (*end == '\0')
            return false;
        p = end + 1;
    }
}

// The name comes first here but second in ZgFindListToken; both are plain text pointers, so the
// compiler would not notice a swap.
bool ZgFindExtensionToken(const char* name, const char* list) {
    return ZgFindListToken(list, name, true);
}

bool ZgHasGLExtension(const char* name) {
    return ZgFindExtensionToken(name, reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
}

void ZgParseGLVersion(const char* text, int& major, int& minor, int& release) {
    int* parts[3] = {&major, &minor, &release};
    for (int* part : parts)
        *part = 0;
    if (!text || *text == ' ')
        return;
    // For "2.1 Mesa 20.0" the token length is 3. The first part is "2" and moves pos to 2; the
    // search for the next dot then runs on to the one in "20.0", and the clamp below cuts it back
    // to "1". That leaves pos at 4, which ends the loop with release still 0.
    size_t tokenLength = std::strcspn(text, " ");
    size_t pos = 0;
    for (int i = 0; i < 3 && pos < tokenLength; ++i) {
        size_t n = std::strcspn(text + pos, ".");
        if (pos + n > tokenLength)
            n = tokenLength - pos;
        char buffer[256];
        // Digits beyond 255 characters are dropped so that the part and its terminator fit the
        // buffer.
        if (n > sizeof buffer - 1)
            n = sizeof buffer - 1;
        std::memcpy(buffer, text + pos, n);
        buffer[n] = '\0';
        *parts[i] = static_cast<int>(std::strtol(buffer, nullptr, 10));
        pos += n + 1;  // past the dot (an empty part advances by one)
    }
}

void ZgGLVersion(int& major, int& minor, int& release) {
    ZgParseGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), major, minor, release);
}

ZgProc ZgGetProcAddress(const char* name) {
    ExtensionState& s = state();
    if (!s.libraryTried) {
        // Set before the attempt, so a failed open is neither retried nor reported again.
        s.libraryTried = true;
        s.library = ::dlopen(s.libraryName, RTLD_NOW);
        if (!s.library) {
            const char* reason = ::dlerror();
            std::fprintf(stderr, "ERROR: %s\n", reason ? reason : s.libraryName);
        } else {
            s.getProcAddress =
                reinterpret_cast<GetProcAddressFn>(::dlsym(s.library, "glXGetProcAddressARB"));
        }
    }
    if (!s.getProcAddress || !name)
        return nullptr;
    return s.getProcAddress(reinterpret_cast<const GLubyte*>(name));
}

bool ZgHasFeature(int feature) {
    ExtensionState& s = state();
    switch (feature) {
    case ZgFeatureCubeMap:
        // Cube maps need no entry point of their own here, so the extension name settles it.
        return answer(s.cubeMap, [] { return ZgHasGLExtension("GL_ARB_texture_cube_map"); });
    case ZgFeatureMultitexture: return answer(s.multitexture, decideMultitexture);
    case ZgFeatureStencilTwoSide: return answer(s.stencilTwoSide, decideStencilTwoSide);
    default: return false;
    }
}

void ZgActiveTexture(int unit) {
    if (unit < 0 || unit > MaxUnit || !ZgHasFeature(ZgFeatureMultitexture))
        return;
    // The feature check above guarantees a non-null pointer, and the texture unit constants are
    // consecutive.
    state().activeTexture(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
}

void ZgMultiTexCoord2f(int unit, float s, float t) {
    if (unit < 0 || unit > MaxUnit || !ZgHasFeature(ZgFeatureMultitexture))
        return;
    state().multiTexCoord2f(static_cast<GLenum>(GL_TEXTURE0_ARB + unit), s, t);
}

int ZgMaxTextureUnits() {
    ExtensionState& s = state();
    if (s.maxTextureUnits == 0) {
        // Stays 1 without multitexturing. The stored count is at least 1, because 0 in the state
        // means not asked yet.
        GLint units = 1;
        if (ZgHasFeature(ZgFeatureMultitexture))
            glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        s.maxTextureUnits = units > 0 ? units : 1;
    }
    return s.maxTextureUnits;
}

bool ZgHasGLXEXTSwapControl() { return ZgHasGLExtension("GLX_EXT_swap_control"); }
bool ZgHasGLXSGISwapControl() { return ZgHasGLExtension("GLX_SGI_swap_control"); }
bool ZgHasGLXMESASwapControl() { return ZgHasGLExtension("GLX_MESA_swap_control"); }

void ZgResetGLExtensions(const char* libraryName) {
    ExtensionState& s = state();
    // Must come before the assignment below, which overwrites the only copy of the handle.
    if (s.library)
        ::dlclose(s.library);
    s = ExtensionState();
    // Only the pointer is kept, so the text must stay valid until the next look-up has opened the
    // library.
    s.libraryName = libraryName;
}
