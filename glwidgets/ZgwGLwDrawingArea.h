// The one way in to GLw's Motif OpenGL drawing area (Debian's libGLw). Its
// header declares the widget class pointer with Mesa's GLAPI, which carries
// no "extern": included as it is, every C++ file that sees it would define
// a null class pointer of its own and widget creation would fail. Here
// GLAPI is made an external C declaration for the length of the include.
#pragma once

#include <Xm/Xm.h>  // GLw's callback reasons are Motif's

#include <GL/gl.h>

#pragma push_macro("GLAPI")
#undef GLAPI
#define GLAPI extern "C" __attribute__((visibility("default")))
#include <GL/GLwMDrawA.h>
#pragma pop_macro("GLAPI")
