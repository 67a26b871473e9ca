// Panel: the base of the panels beside the DOF tree (the edit panels and
// the 3-D view panel). A panel is a form that the main window creates once
// under its panel area, where all panels lie stacked; showing one maps its
// form, hiding unmaps it, and a hidden panel keeps its place in the
// layout. A panel reports to the main window through client callbacks
// (function and user data, skipped while unset) and never changes the DOF
// tree itself.
#pragma once

#include <X11/Intrinsic.h>

class Panel {
public:
    Panel() = default;
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;
    // Takes its watch off the form that still exists; the widgets go with
    // the main window's tree.
    virtual ~Panel();

    virtual void show();
    virtual void hide();
    // Builds the panel's form under parent and its widgets in it.
    virtual void create(Widget parent, const char* name) = 0;

    Widget form = nullptr;
    bool shown = false;
    // Whether exactly one item is selected; stored by the main window.
    bool single = true;

protected:
    // The form attached to the parent's left, right and top sides, not
    // mapped while managed; managed by manageForm once filled.
    Widget createForm(Widget parent, const char* name);
    void manageForm();
    // The panel's form from now on: when it is destroyed (with an ancestor
    // or alone) the panel forgets it and calls forgetWidgets.
    void watchForm(Widget panelForm);
    // The panel's widgets are gone: a panel forgets every widget of its
    // form that it keeps, so that no later call touches one.
    virtual void forgetWidgets() {}

private:
    static void formDestroyed(Widget, XtPointer panel, XtPointer);
};
