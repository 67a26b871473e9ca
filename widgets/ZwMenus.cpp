/*
 * Creates menu bar pulldowns, their cascade buttons and the entries inside them. The two pulldown
 * functions share addMenu, which makes the pulldown before the cascade that refers to it; entries
 * are then added to the pulldown it returns.
 */
#include "widgets/ZwMenus.h"

#include "widgets/ZwLook.h"

#include "base/ZtCString.h"

#include <Xm/CascadeBG.h>
#include <Xm/RowColumn.h>

#include <cstdlib>

namespace {

// Only the low byte counts: 0x146 sets 'F' (0x46), while 0x100 leaves the widget without a
// mnemonic.
void setMnemonic(Widget widget, int mnemonic) {
    if (mnemonic & 0xff) XtVaSetValues(widget, XmNmnemonic, static_cast<KeySym>(mnemonic & 0xff), nullptr);
}

Widget addMenu(Widget menuBar, const char* name, const char* label, int mnemonic, Widget* cascade) {
    // The suffixed names; the plain name when one cannot be made.
    char* pulldownName = ZtStrCatRealloc(ZtStrDup(name), "_pulldown");
    char* cascadeName = ZtStrCatRealloc(ZtStrDup(name), "_cascade");
    Arg args[3];
    // The first argument serves both widgets: the pulldown takes one argument, the cascade all
    // three.
    XtSetArg(args[0], XmNshadowThickness, ZwShadowThickness());
    Widget pulldown = XmCreatePulldownMenu(menuBar, pulldownName ? pulldownName : const_cast<char*>(name), args, 1);

    XmString text = ZwCreateXmString(label);
    XtSetArg(args[1], XmNlabelString, text);
    XtSetArg(args[2], XmNsubMenuId, pulldown);
    *cascade = XmCreateCascadeButtonGadget(menuBar, cascadeName ? cascadeName : const_cast<char*>(name),
                                           args, 3);
    // Motif copies the label string at creation, so this copy can be freed at once.
    ZwFreeXmString(text);
    setMnemonic(*cascade, mnemonic);
    XtManageChild(*cascade);
    std::free(pulldownName);
    std::free(cascadeName);
    return pulldown;
}

}  // namespace

Widget ZwAddPulldownMenu(Widget menuBar, const char* name, const char* label, int mnemonic) {
    Widget cascade;
    return addMenu(menuBar, name, label, mnemonic, &cascade);
}

Widget ZwAddHelpMenu(Widget menuBar, const char* name, const char* label, int mnemonic) {
    Widget cascade;
    Widget pulldown = addMenu(menuBar, name, label, mnemonic, &cascade);
    // Motif places the help cascade at the end of the menu bar, whatever the order of creation.
    XtVaSetValues(menuBar, XmNmenuHelpWidget, cascade, nullptr);
    return pulldown;
}

Widget ZwAddMenuItem(Widget menu, const char* name, const char* label, XtCallbackProc callback,
                     XtPointer clientData, int mnemonic, ZwCreateFunction create,
                     const char* callbackName) {
    XmString text = ZwCreateXmString(label);
    Arg args[2];
    XtSetArg(args[0], XmNlabelString, text);
    XtSetArg(args[1], XmNshadowThickness, ZwShadowThickness());
    Widget item = ZwCreateManagedWidget(create, menu, name, args, 2);
    ZwFreeXmString(text);
    setMnemonic(item, mnemonic);
    // The callback list is passed by name so that different kinds of entry can be made here; a
    // null callback leaves the entry without an action.
    if (callback) XtAddCallback(item, callbackName, callback, clientData);
    XtSetSensitive(item, True);
    return item;
}
