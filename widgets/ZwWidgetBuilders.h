// Builders of widget trees from argument lists, two common composite rows
// (a label or a button followed by a text field), and small chores: hiding
// a widget in place, clicking a toggle from code, paging a scrolled window
// with the Page keys, option-menu selection by index, integer lists from a
// resource, widget paths, and where the window manager put a dialog.
#pragma once

#include "widgets/ZwWidgetUtils.h"

#include "base/ZtNumericArray.h"
#include "base/ZtStr.h"

class ZwArgList;

// Where a dialog is: x and y of the window manager's frame on the root
// window, width and height of the widget's parent shell.
struct ZwFrameGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// --- Creation from argument lists
Widget ZwCreateFromArgList(ZwCreateFunction create, Widget parent, const char* name,
                           const ZwArgList& args);
Widget ZwCreateNoArgs(ZwCreateFunction create, Widget parent, const char* name);
Widget ZwCreateManagedFromArgList(ZwCreateFunction create, Widget parent, const char* name,
                                  const ZwArgList& args);
Widget ZwCreateManagedNoArgs(ZwCreateFunction create, Widget parent, const char* name);
// The list's pairs followed by resource/value pairs ending with a null name;
// the caller's list is not changed.
Widget ZwVaCreateFromArgList(ZwCreateFunction create, Widget parent, const char* name,
                             const ZwArgList& args, const char* resource, ...) __attribute__((sentinel));
Widget ZwVaCreateManagedFromArgList(ZwCreateFunction create, Widget parent, const char* name,
                                    const ZwArgList& args, const char* resource, ...)
    __attribute__((sentinel));

// --- Composite rows. Both return the unmanaged form "<baseName>Form"
// holding a managed "<baseName>Label" or "<baseName>Btn" at the left and an
// editable "<baseName>TextField" of the given columns beside it. The
// optional lists add resources to the text field and the label or button.
Widget ZwCreateLabeledTextField(Widget parent, const char* baseName, const ZwArgList& formArgs,
                                const char* label, int columns, Widget* textField,
                                Widget* labelWidget, const ZwArgList* textFieldArgs = nullptr,
                                const ZwArgList* labelArgs = nullptr);
Widget ZwCreateButtonTextField(Widget parent, const char* baseName, const ZwArgList& formArgs,
                               const char* buttonLabel, int columns, Widget* textField,
                               Widget* button, const ZwArgList* textFieldArgs = nullptr,
                               const ZwArgList* buttonArgs = nullptr);

// --- Helpers
// Hides (false) or shows the widget in place: its place in the layout stays.
void ZwSetMappedAndSensitive(Widget widget, bool flag);
// Presses and releases the toggle as a click would, then sets it on with
// notification.
void ZwClickToggle(Widget toggle);
// Page Down and Page Up scroll the scrolled window by a page.
void ZwAddPageKeys(Widget scrolledWindow);
// The index in the name ("button_<index>") of the option menu's current
// button, or -1 when there is none.
int ZwOptionMenuIndex(Widget optionMenu);
// Makes "button_<index>" of the menu's pulldown current (none when absent).
void ZwSetOptionMenuIndex(Widget optionMenu, int index);
// The integers of a string resource separated by blanks; words that are not
// integers are skipped. A resource that is not set leaves the array empty.
void ZwGetIntArrayResource(Widget widget, const char* name, ZtIntArray& values);
// The integers of text as ZwGetIntArrayResource reads them.
void ZwParseIntArray(const char* text, ZtIntArray& values);
// The names from the outermost ancestor below stop (or the top of the tree)
// down to the widget, joined with ".".
ZtStr ZwWidgetPath(Widget widget, Widget stop);
ZwFrameGeometry ZwGetFrameGeometry(Widget widget);
