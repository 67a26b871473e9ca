// OpenGL features looked up at run time instead of being linked: cube-map
// textures, multitexturing (the texture units of materials) and two-sided
// stencil. Entry points come from "libGL.so.1", opened on first need, through
// its glXGetProcAddressARB. Each answer is decided once, when first asked
// (with a context current), and kept for the life of the process.
// Not thread-safe: used only from the thread of the Xt event loop.
#pragma once

// Features for ZgHasFeature.
enum {
    ZgFeatureCubeMap = 0,         // GL_ARB_texture_cube_map
    ZgFeatureMultitexture = 1,    // GL_ARB_multitexture with its five entry points
    ZgFeatureStencilTwoSide = 2,  // GL_EXT_stencil_two_side with glActiveStencilFaceEXT
};

// Whether name is a token of list: tokens end at a blank or at the end of the
// text and are compared ignoring case. A null list holds no token.
bool ZgFindExtensionToken(const char* name, const char* list);
// The same search, case-sensitive when ignoreCase is false (the GLX side).
bool ZgFindListToken(const char* list, const char* name, bool ignoreCase);
// Whether name is a token of the current context's GL_EXTENSIONS.
bool ZgHasGLExtension(const char* name);

// The numbers of the current context's GL_VERSION ("2.1 Mesa ..." gives 2, 1,
// 0); all 0 without a version.
void ZgGLVersion(int& major, int& minor, int& release);
// The same for a version text: only its first blank-separated token is read,
// up to three parts separated by dots; parts not given stay 0.
void ZgParseGLVersion(const char* text, int& major, int& minor, int& release);

// The entry point of that name, or null. The first call opens the library;
// when that fails, "ERROR: <reason>" goes to standard error once and every
// later call answers null.
using ZgProc = void (*)();
ZgProc ZgGetProcAddress(const char* name);

// Whether the feature (ZgFeature...) is available; any other value: false.
bool ZgHasFeature(int feature);

// Makes texture unit 0..4 the active one when multitexturing is available;
// otherwise, or for another unit, nothing happens.
void ZgActiveTexture(int unit);
// glMultiTexCoord2fARB for unit 0..4; another unit, or no multitexturing,
// does nothing.
void ZgMultiTexCoord2f(int unit, float s, float t);
// GL_MAX_TEXTURE_UNITS_ARB with multitexturing, else 1; asked once.
int ZgMaxTextureUnits();

// Whether the swap-control extension's name is a token of the GL extension
// string.
bool ZgHasGLXEXTSwapControl();
bool ZgHasGLXSGISwapControl();
bool ZgHasGLXMESASwapControl();

// For tests: forgets every decided answer and the opened library, and names
// the library the next look-up opens.
void ZgResetGLExtensions(const char* libraryName = "libGL.so.1");
