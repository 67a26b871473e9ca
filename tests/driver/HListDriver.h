// The driver's subcommand for the hierarchical list.
#pragma once

#include <X11/Intrinsic.h>

// hlist [bodies]: a DOF-like tree in a hierarchical list; see the source
// for what it prints.
int runHListCommand(int argc, char** argv, Widget topLevel);
