// The driver's subcommand for the file-selection dialog.
#pragma once

#include <X11/Intrinsic.h>

// fsdialog [directory] [pattern]: the file-selection dialog on an unmapped
// parent, in the directory (the home directory when absent) with the file
// pattern; prints "ready" once it is up, then the chosen path on OK (exit
// status 0) or "cancelled" on Cancel (exit status 1).
int runFileDialogCommand(int argc, char** argv, Widget topLevel);
