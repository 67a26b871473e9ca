// The driver's OpenGL subcommand: a GLX widget drawing a test scene.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdio>

// Runs the subcommand argv[1] when it is "gl" and returns its exit status;
// -1 when it is another one.
int runGLCommand(int argc, char** argv, Widget topLevel);
void printGLUsage(FILE* out);
