#include "widgets/ZwWidgetBuilders.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwResources.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWindows.h"

#include "base/ZtCString.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {
Widget createWith(ZwCreateFunction create, Widget parent, const char* name, const ZwArgList& args) {
    return create(parent, const_cast<char*>(name), args.args(), static_cast<Cardinal>(args.count()));
}

// The list's pairs, then resource and the pairs after it.
Widget vaCreate(ZwCreateFunction create, Widget parent, const char* name, const ZwArgList& args,
                const char* resource, va_list pairs) {
    ZwArgList all(args);
    if (resource) {
        all.addValue(resource, va_arg(pairs, XtArgVal));
        ZwVarArgList extra(pairs);
        all.addArgs(extra.args(), extra.count());
    }
    return createWith(create, parent, name, all);
}
}  // namespace

Widget ZwCreateFromArgList(ZwCreateFunction create, Widget parent, const char* name,
                           const ZwArgList& args) {
    return createWith(create, parent, name, args);
}

Widget ZwCreateNoArgs(ZwCreateFunction create, Widget parent, const char* name) {
    return create(parent, const_cast<char*>(name), nullptr, 0);
}

Widget ZwCreateManagedFromArgList(ZwCreateFunction create, Widget parent, const char* name,
                                  const ZwArgList& args) {
    Widget w = createWith(create, parent, name, args);
    XtManageChild(w);
    return w;
}

Widget ZwCreateManagedNoArgs(ZwCreateFunction create, Widget parent, const char* name) {
    Widget w = ZwCreateNoArgs(create, parent, name);
    XtManageChild(w);
    return w;
}

Widget ZwVaCreateFromArgList(ZwCreateFunction create, Widget parent, const char* name,
                             const ZwArgList& args, const char* resource, ...) {
    va_list pairs;
    va_start(pairs, resource);
    Widget w = vaCreate(create, parent, name, args, resource, pairs);
    va_end(pairs);
    return w;
}

Widget ZwVaCreateManagedFromArgList(ZwCreateFunction create, Widget parent, const char* name,
                                    const ZwArgList& args, const char* resource, ...) {
    va_list pairs;
    va_start(pairs, resource);
    Widget w = vaCreate(create, parent, name, args, resource, pairs);
    va_end(pairs);
    XtManageChild(w);
    return w;
}

namespace {

ZtStr nameOf(const char* baseName, const char* suffix) { return ZtStr(baseName) + suffix; }

Widget createForm(Widget parent, const char* baseName, const ZwArgList& formArgs) {
    return createWith(XmCreateForm, parent, nameOf(baseName, "Form").chars(), formArgs);
}

// The text field of both rows: beside the widget at its left, attached to
// the form's top and bottom.
Widget createTextField(Widget form, const char* baseName, const ZwArgList* extra, Widget left,
                       int leftOffset, int columns) {
    ZwArgList args;
    if (extra) args.append(*extra);
    args.attachForm("TB");
    args.attachWidgetOffset("L", left, leftOffset);
    args.add(XmNcolumns, columns);
    args.add(XmNshadowThickness, ZwShadowThickness());
    args.add(XmNhighlightThickness, ZwHighlightThickness());
    return ZwCreateManagedFromArgList(XmCreateTextField, form, nameOf(baseName, "TextField").chars(), args);
}

}  // namespace

Widget ZwCreateLabeledTextField(Widget parent, const char* baseName, const ZwArgList& formArgs,
                                const char* label, int columns, Widget* textField,
                                Widget* labelWidget, const ZwArgList* textFieldArgs,
                                const ZwArgList* labelArgs) {
    Widget form = createForm(parent, baseName, formArgs);
    ZwArgList args;
    if (labelArgs) args.append(*labelArgs);
    args.attachForm("LTB");
    args.add(XmNalignment, XmALIGNMENT_BEGINNING);
    args.add(XmNlabelString, args.addXmString(label));
    Widget labelW = ZwCreateManagedFromArgList(XmCreateLabel, form, nameOf(baseName, "Label").chars(), args);

    XtArgVal leftOffset = 5;
    if (textFieldArgs) textFieldArgs->find(XmNleftOffset, &leftOffset);
    Widget text = createTextField(form, baseName, textFieldArgs, labelW, static_cast<int>(leftOffset), columns);
    ZwSetTextEditable(text, 1);
    *textField = text;
    *labelWidget = labelW;
    return form;
}

Widget ZwCreateButtonTextField(Widget parent, const char* baseName, const ZwArgList& formArgs,
                               const char* buttonLabel, int columns, Widget* textField,
                               Widget* button, const ZwArgList* textFieldArgs,
                               const ZwArgList* buttonArgs) {
    Widget form = createForm(parent, baseName, formArgs);
    ZwArgList args;
    if (buttonArgs) args.append(*buttonArgs);
    args.attachForm("LTB");
    args.add(XmNlabelString, args.addXmString(buttonLabel));
    args.add(XmNshadowThickness, ZwShadowThickness());
    args.add(XmNhighlightThickness, ZwHighlightThickness());
    Widget buttonW = ZwCreateManagedFromArgList(XmCreatePushButton, form, nameOf(baseName, "Btn").chars(), args);
    *textField = createTextField(form, baseName, textFieldArgs, buttonW, 5, columns);
    *button = buttonW;
    return form;
}

void ZwSetMappedAndSensitive(Widget widget, bool flag) {
    XtVaSetValues(widget, XmNmappedWhenManaged, flag ? True : False, nullptr);
    XtSetSensitive(widget, flag ? True : False);
}

void ZwClickToggle(Widget toggle) {
    XEvent event = {};
    event.xbutton.type = ButtonRelease;
    event.xbutton.display = XtDisplay(toggle);
    event.xbutton.window = XtWindow(toggle);
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    for (const char* action : {"Arm", "Select", "Disarm"})
        XtCallActionProc(toggle, action, &event, nullptr, 0);
    XmToggleButtonSetState(toggle, True, True);
}

void ZwAddPageKeys(Widget scrolledWindow) {
    static XtTranslations pageKeys = nullptr;
    if (!pageKeys)
        pageKeys = XtParseTranslationTable("<Key>Next: ActionGrab(SWDownPage)\n<Key>Prior: ActionGrab(SWUpPage)");
    Widget clip = nullptr;
    XtVaGetValues(scrolledWindow, XmNclipWindow, &clip, nullptr);
    if (clip) XtVaSetValues(clip, XmNtranslations, pageKeys, nullptr);
}

int ZwOptionMenuIndex(Widget optionMenu) {
    Widget current = nullptr;
    XtVaGetValues(optionMenu, XmNmenuHistory, &current, nullptr);
    if (!current) return -1;
    const char* name = XtName(current);
    if (std::strlen(name) <= 7) return -1;
    return std::atoi(name + 7);
}

void ZwSetOptionMenuIndex(Widget optionMenu, int index) {
    Widget pulldown = nullptr;
    XtVaGetValues(optionMenu, XmNsubMenuId, &pulldown, nullptr);
    char name[32];
    ZtSnprintf(name, sizeof name, "button_%d", index);
    Widget button = pulldown ? XtNameToWidget(pulldown, name) : nullptr;
    XtVaSetValues(optionMenu, XmNmenuHistory, button, nullptr);
}

void ZwParseIntArray(const char* text, ZtIntArray& values) {
    values.setSize(0);
    if (!text) return;
    ZtStr rest(text);
    rest.stripTrailing();
    ZtDArray<int> out;
    while (rest.length() > 0) {
        int blank = 0;
        ZtStr token;
        if (rest.findChar(' ', &blank)) {
            token = rest.left(blank + 1);
            rest.remove(0, blank + 1);
        } else {
            token = rest;
            rest = "";
        }
        token.stripTrailing();
        int value = 0;
        if (token.length() > 0 && token.toInt(&value)) out.append(value);
    }
    values = out;
}

void ZwGetIntArrayResource(Widget widget, const char* name, ZtIntArray& values) {
    values.setSize(0);
    if (const char* text = ZwGetStrResource(widget, name)) ZwParseIntArray(text, values);
}

ZtStr ZwWidgetPath(Widget widget, Widget stop) {
    ZtStr path;
    for (Widget w = widget; w && w != stop; w = XtParent(w)) {
        if (path.isNull())
            path = XtName(w);
        else
            path = ZtStr(XtName(w)) + "." + path;
    }
    return path;
}

ZwFrameGeometry ZwGetFrameGeometry(Widget widget) {
    ZwFrameGeometry geometry;
    XWindowAttributes attributes = {};
    Window frame = ZwFrameWindow(widget);
    if (frame && XGetWindowAttributes(XtDisplay(widget), frame, &attributes)) {
        geometry.x = attributes.x;
        geometry.y = attributes.y;
    }
    Dimension width = 0, height = 0;
    if (Widget shell = XtParent(widget)) ZwGetSize(shell, &width, &height);
    geometry.width = width;
    geometry.height = height;
    return geometry;
}
