// The GLX side of the OpenGL wrapper layer (ZgGL.h): whether a screen's GLX
// offers an extension, and the swap interval set through whichever
// swap-control extension it offers.
#pragma once

#include <GL/glx.h>

// Whether name is a token of the list: tokens end at a blank or at the end
// of the text, and compare case-sensitively. A null list holds no token.
bool ZgFindGLXExtensionToken(const char* list, const char* name);
// Whether name is a token of glXQueryExtensionsString for the screen.
bool ZgHasGLXExtension(Display* display, int screen, const char* name);
// Sets the swap interval of the drawable through GLX_EXT_swap_control, or
// failing that GLX_SGI_swap_control, or GLX_MESA_swap_control, as the
// extension string of the display's default screen offers them; with none
// of them nothing happens. The extension string is asked first because GLX
// hands out addresses for entry points that the server does not support.
void ZgSetSwapInterval(Display* display, GLXDrawable drawable, int interval);
