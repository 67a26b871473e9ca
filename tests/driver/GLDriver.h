// The driver's OpenGL subcommand.
#pragma once

#include <X11/Intrinsic.h>

// gl: a GLX widget drawing a test scene with a square to drag; see the
// source for what it prints. The arguments are those after "gl".
int runGLCommand(int argc, char** argv, Widget topLevel);
