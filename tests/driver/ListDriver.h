// The driver's subcommands for the flat list and the combo box.
#pragma once

#include <X11/Intrinsic.h>

// list [kind] [items]: a flat list; see the source for what it prints.
int runListCommand(int argc, char** argv, Widget topLevel);
// combo [editable]: a combo box; see the source for what it prints.
int runComboCommand(int argc, char** argv, Widget topLevel);
