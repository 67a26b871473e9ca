// The driver's subcommand for the hierarchical list.
#pragma once

#include <X11/Intrinsic.h>

// The words after the tree subcommands' body count:
// [bodies] [single|browse|multiple] [expand], the words in any order.
struct TreeOptions {
    int bodies = 12;
    int policy = 2;          // 0 single, 1 browse, 2 multiple rows
    bool expandAll = false;  // every row that expands starts expanded
};
// False (after a message on standard error) for a word it does not know.
bool parseTreeOptions(int argc, char** argv, TreeOptions* options);

// hlist [bodies] [single|browse|multiple] [expand]: a DOF-like tree in a
// hierarchical list; see the source for what it prints.
int runHListCommand(int argc, char** argv, Widget topLevel);
