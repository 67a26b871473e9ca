// The editor's window icon: a 64 x 64 picture of an ant compiled into the
// program ("HalvernAnt_64.xpm"), set on the top-level shell.
#pragma once

#include <X11/Intrinsic.h>

// Makes the picture's pixmap and mask on the display and window of
// mainForm (realized) and sets them as shell's icon pixmap and icon mask.
// False, with the icon left unset, when the pixmap could not be made.
bool setVarkoIcon(Widget shell, Widget mainForm);

// The picture's lines, for tests.
const char* const* varkoIconXpm();
