#include "widgets/ZwWidgetUtils.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwXmStr.h"

#include "base/ZtArray.h"
#include "base/ZtCString.h"
#include "base/ZtFatal.h"

#include <X11/IntrinsicP.h>

#include <cstdlib>

namespace {
char* xmStringTextSlot = nullptr;   // the last result of ZwXmStringText

Widget lookup(Widget parent, const char* name) {
    char pattern[81];
    ZtSnprintf(pattern, sizeof pattern, "*%s", name);
    return XtNameToWidget(parent, pattern);
}
}  // namespace

Widget ZwWidgetByName(Widget parent, const char* name) {
    Widget w = lookup(parent, name);
    if (!w)
        ZtFatalTo(stdout, "ZwWidgetByName(): unable to locate widget with name = '%s'\n", name);
    return w;
}

bool ZwHasWidget(Widget parent, const char* name) { return lookup(parent, name) != nullptr; }

void ZwSetResource(Widget widget, const char* name, XtArgVal value) {
    Arg arg;
    XtSetArg(arg, const_cast<char*>(name), value);
    XtSetValues(widget, &arg, 1);
}

void ZwGetResource(Widget widget, const char* name, XtPointer value) {
    Arg arg;
    XtSetArg(arg, const_cast<char*>(name), value);
    XtGetValues(widget, &arg, 1);
}

void ZwSetValues(Widget widget, const char* name, ...) {
    va_list args;
    va_start(args, name);
    ZwVarArgList list;
    if (name) {
        list.push(name, va_arg(args, XtArgVal));
        ZwVarArgList rest(args);
        list.append(rest);
    }
    va_end(args);
    if (list.count() > 0) XtSetValues(widget, list.args(), static_cast<Cardinal>(list.count()));
}

void ZwGetSize(Widget widget, Dimension* width, Dimension* height) {
    Arg args[2];
    Cardinal n = 0;
    // XtSetArg names its first argument twice: no n++ inside it.
    if (width) {
        XtSetArg(args[n], XmNwidth, width);
        ++n;
    }
    if (height) {
        XtSetArg(args[n], XmNheight, height);
        ++n;
    }
    if (n) XtGetValues(widget, args, n);
}

XmString ZwCreateXmString(const char* text) {
    // Line breaks become separators, so that a text of several lines (a
    // wrapped message) shows as lines, not as one line with the breaks
    // drawn as glyphs; each line as the server can draw it.
    const ZtStr shown = ZwShownText(text);
    return XmStringCreateLtoR(const_cast<char*>(shown.isNull() ? "" : shown.chars()),
                              const_cast<char*>(XmFONTLIST_DEFAULT_TAG));
}

void ZwFreeXmString(XmString string) { XmStringFree(string); }

char* ZwXmStringText(XmString string) {
    XtFree(xmStringTextSlot);
    xmStringTextSlot = nullptr;
    xmStringTextSlot = ZwUnparseXmString(string);
    return xmStringTextSlot;
}

namespace {
void setStringResource(Widget widget, const char* resource, const char* text) {
    XmString s = ZwCreateXmString(text);
    XtVaSetValues(widget, resource, s, nullptr);
    ZwFreeXmString(s);
}
}  // namespace

void ZwSetLabel(Widget widget, const char* text) { setStringResource(widget, XmNlabelString, text); }

void ZwSetLabelInt(Widget widget, int value) {
    char text[21];
    ZtSnprintf(text, sizeof text, "%d", value);
    ZwSetLabel(widget, text);
}

void ZwSetLabelFloat(Widget widget, const char* format, double value) {
    char text[21];
    ZtSnprintf(text, sizeof text, format, value);
    ZwSetLabel(widget, text);
}

void ZwSetDialogTitle(Widget widget, const char* text) {
    setStringResource(widget, XmNdialogTitle, text);
}

Widget ZwCreateWidget(ZwCreateFunction create, Widget parent, const char* name, ArgList args,
                      int count) {
    return create(parent, const_cast<char*>(name), args, static_cast<Cardinal>(count));
}

Widget ZwCreateManagedWidget(ZwCreateFunction create, Widget parent, const char* name,
                             ArgList args, int count) {
    Widget w = ZwCreateWidget(create, parent, name, args, count);
    XtManageChild(w);
    return w;
}

Widget ZwVaListCreateWidget(ZwCreateFunction create, Widget parent, const char* name,
                            va_list pairs) {
    ZwVarArgList list(pairs);
    return ZwCreateWidget(create, parent, name, list.args(), list.count());
}

Widget ZwVaCreateWidget(ZwCreateFunction create, Widget parent, const char* name, ...) {
    va_list pairs;
    va_start(pairs, name);
    Widget w = ZwVaListCreateWidget(create, parent, name, pairs);
    va_end(pairs);
    return w;
}

Widget ZwVaCreateManagedWidget(ZwCreateFunction create, Widget parent, const char* name, ...) {
    va_list pairs;
    va_start(pairs, name);
    Widget w = ZwVaListCreateWidget(create, parent, name, pairs);
    va_end(pairs);
    XtManageChild(w);
    return w;
}

Widget ZwCreateManagedPlainWidget(Widget parent, const char* name, ZwCreateFunction create) {
    return ZwCreateManagedWidget(create, parent, name, nullptr, 0);
}

void ZwDestroyWidget(Widget widget) { XtDestroyWidget(widget); }

void ZwForceExpose(Widget widget) {
    // A gadget draws into its parent's window, at its own place there.
    bool gadget = !XtIsWidget(widget);
    Window window = XtWindowOfObject(widget);
    XtExposeProc expose = XtClass(widget)->core_class.expose;
    if (!window || !expose) return;
    Dimension width = 0, height = 0;
    Position x = 0, y = 0;
    XtVaGetValues(widget, XmNwidth, &width, XmNheight, &height, XmNx, &x, XmNy, &y, nullptr);
    XEvent event = {};
    event.xexpose.type = Expose;
    event.xexpose.display = XtDisplayOfObject(widget);
    event.xexpose.window = window;
    event.xexpose.x = gadget ? x : 0;
    event.xexpose.y = gadget ? y : 0;
    event.xexpose.width = width;
    event.xexpose.height = height;
    event.xexpose.count = 0;
    expose(widget, &event, nullptr);
}

void ZwSetSensitive(Widget widget, bool flag) {
    if (static_cast<bool>(XtIsSensitive(widget)) == flag) return;
    XtSetSensitive(widget, flag);
    ZwForceExpose(widget);
}

void ZwGrowPointerArrayBytes(void** items, int* count, int n) {
    int total = *count + n;
    size_t bytes = static_cast<size_t>(total) * sizeof(void*);
    void* p = *items ? std::realloc(*items, bytes) : std::malloc(static_cast<size_t>(n) * sizeof(void*));
    if (!p) ZtArrayAllocFailure(total, static_cast<long long>(bytes));
    *items = p;
    *count = total;
}
