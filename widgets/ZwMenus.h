// Menu building: pulldown menus with their cascade buttons in a menu bar,
// and menu entries with a callback. Every menu widget made here takes the
// look's shadow thickness.
#pragma once

#include "widgets/ZwWidgetUtils.h"

// The pulldown "<name>_pulldown" (not managed) and the managed cascade
// button "<name>_cascade" showing label; the low byte of mnemonic, when not
// 0, becomes the cascade's mnemonic. Returns the pulldown.
Widget ZwAddPulldownMenu(Widget menuBar, const char* name, const char* label, int mnemonic);
// The same, and the cascade becomes the menu bar's help entry.
Widget ZwAddHelpMenu(Widget menuBar, const char* name, const char* label, int mnemonic);
// A managed, sensitive entry made with create, showing label, calling
// callback with clientData from the callback list callbackName (for
// example "activateCallback"); mnemonic as above. Returns the entry.
Widget ZwAddMenuItem(Widget menu, const char* name, const char* label, XtCallbackProc callback,
                     XtPointer clientData, int mnemonic, ZwCreateFunction create,
                     const char* callbackName);
