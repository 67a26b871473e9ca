// ZwButtonBox: the row of standard buttons at the bottom of a dialog (OK,
// Apply, Close, Cancel in the combinations of the button kinds, optionally
// followed by Help) in a form of its own, laid out by a ZwButtonRow.
// Escape presses the Cancel button, or Close for kind 3.
//
//   kind 0: none    1: OK    2: OK Cancel    3: Close
//        4: OK Apply Cancel    5: Apply Cancel
#pragma once

#include "widgets/ZwButtonRow.h"

#include "base/ZtArray.h"
#include "base/ZtStr.h"

#include <X11/Intrinsic.h>

class ZwButtonBox {
public:
    explicit ZwButtonBox(int kind);

    // Builds the form (named name, not managed) and its buttons, named after
    // their labels with "Btn" appended ("OKBtn", "Help...Btn"). The form is
    // attached to the parent form's left, right and bottom, and below
    // topWidget with topOffset when topWidget is given.
    void create(Widget parent, const char* name, Widget topWidget, Dimension topOffset);
    void manage();
    void unmanage();
    // Adds the functions as "activateCallback" of the first, second and
    // third button (those that exist).
    void addCallbacks(XtCallbackProc first, XtPointer clientData);
    void addCallbacks(XtCallbackProc first, XtCallbackProc second, XtPointer clientData);
    void addCallbacks(XtCallbackProc first, XtCallbackProc second, XtCallbackProc third,
                      XtPointer clientData);
    void addHelpCallback(XtCallbackProc callback, XtPointer clientData);
    void setButtonsSensitive(bool sensitive);

    // The buttons by role, or null when the kind has none.
    Widget okButton() const;
    Widget applyButton() const;
    Widget cancelButton() const;   // the Close button for kind 3
    Widget helpButton() const;

    Widget form = nullptr;
    // The labels; replace them before create.
    ZtStr okLabel = "OK";
    ZtStr applyLabel = "Apply";
    ZtStr closeLabel = "Close";
    ZtStr cancelLabel = "Cancel";
    ZtStr helpLabel = "Help...";
    bool help = false;         // add a Help button last
    ZwButtonRow row;
    ZtDArray<Widget> buttons;  // in row order, left to right
    int buttonKind;
    int growOnly = 0;          // the form grows only, instead of being fixed

private:
    Widget button(int index) const { return index < buttons.count ? buttons.items[index] : nullptr; }
    Widget addButton(const ZtStr& label, Widget leftNeighbour);
};
