// Finding the message box a piece of code under test puts up, reading it
// and answering it from a scheduled action (vgui::after), for tests of
// dialogs that ask questions or report errors inside their own waits.
#pragma once

#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwXmStr.h"

#include <X11/IntrinsicP.h>
#include <Xm/MessageB.h>

#include <string>

namespace vgui {

// The first viewable widget named name below root, popup shells included.
inline Widget findViewable(Widget root, const char* name) {
    if (!root)
        return nullptr;
    // Gadgets have no popups and no children (and no fields for them).
    if (!XtIsWidget(root))
        return nullptr;
    if (std::string(XtName(root)) == name && isViewable(root))
        return root;
    for (Cardinal i = 0; i < root->core.num_popups; ++i)
        if (Widget w = findViewable(root->core.popup_list[i], name))
            return w;
    if (XtIsComposite(root)) {
        auto* c = reinterpret_cast<CompositeWidget>(root);
        for (Cardinal i = 0; i < c->composite.num_children; ++i)
            if (Widget w = findViewable(c->composite.children[i], name))
                return w;
    }
    return nullptr;
}

inline std::string messageOf(Widget box) {
    XmString s = nullptr;
    XtVaGetValues(box, XmNmessageString, &s, nullptr);
    std::string text = ZwXmStr(s).text().chars();
    XmStringFree(s);
    return text;
}

// What one answered box said.
struct Answered {
    std::string message;
    int count = 0;
};

// Schedules: once the box named boxName ("questionMessageBox",
// "errorMessageBox") is up under root, record its message and press the
// button ("OK" is Yes, "Cancel" is No). The action looks every 20 ms (as
// long as a wait for a state lasts) and never waits itself, so the code
// under test may put the box up from any event loop, one that runs the
// look included.
inline void answerBoxAfter(Widget root, const std::string& boxName, const std::string& button,
                           Answered* seen, int triesLeft) {
    after(20, [=] {
        Widget box = findViewable(root, boxName.c_str());
        if (!box) {
            if (triesLeft > 0)
                answerBoxAfter(root, boxName, button, seen, triesLeft - 1);
            return;
        }
        seen->message = messageOf(box);
        ++seen->count;
        click(XtNameToWidget(box, button.c_str()));
    });
}

inline void answerBox(Widget root, const char* boxName, const char* button, Answered* seen) {
    answerBoxAfter(root, boxName, button, seen, kStateWaitMs / 20);
}

// The same for the exception dialog (ZwShowErrorState): its text is
// recorded and it is closed.
inline void closeExceptionDialogAfter(Widget root, Answered* seen,
                                      int triesLeft = kStateWaitMs / 20) {
    after(20, [=] {
        Widget box = findViewable(root, "exceptionDialog");
        if (!box) {
            if (triesLeft > 0)
                closeExceptionDialogAfter(root, seen, triesLeft - 1);
            return;
        }
        seen->message = fieldText(find(box, "text"));
        ++seen->count;
        click(find(box, "CloseBtn"));
    });
}

}  // namespace vgui
