// Small free functions on widgets that the whole library builds on: lookup
// by name, single-resource access, label texts and compound strings,
// creation through Motif creation functions, sensitivity with an immediate
// redraw. A widget, when there is one, is the first argument.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <cstdarg>

// A Motif creation function (XmCreateForm and the like): parent, name,
// arguments, count; returns the new, unmanaged widget.
using ZwCreateFunction = Widget (*)(Widget parent, String name, ArgList args, Cardinal count);

// --- Lookup
// The descendant named name at any depth (XtNameToWidget with "*name"; the
// name is cut at 80 characters). None found: the message
// "ZwWidgetByName(): unable to locate widget with name = '<name>'" goes to
// standard output and the process aborts. Use ZwHasWidget to ask first.
Widget ZwWidgetByName(Widget parent, const char* name);
bool ZwHasWidget(Widget parent, const char* name);

// --- Resources
void ZwSetResource(Widget widget, const char* name, XtArgVal value);
void ZwGetResource(Widget widget, const char* name, XtPointer value);
// Name/value pairs ending with a null name, applied in one XtSetValues.
void ZwSetValues(Widget widget, const char* name, ...) __attribute__((sentinel));
// "width" and/or "height"; a null pointer leaves that one out.
void ZwGetSize(Widget widget, Dimension* width, Dimension* height);

// --- Labels and compound strings
// Made with the default font-list tag, line breaks as separators, each line
// cut as ZwShownText cuts it; the caller frees it (ZwFreeXmString).
XmString ZwCreateXmString(const char* text);
void ZwFreeXmString(XmString string);
// The text of a compound string, kept in one process-wide slot: valid until
// the next call, which frees it.
char* ZwXmStringText(XmString string);
void ZwSetLabel(Widget widget, const char* text);
// The number as text (at most 20 characters), then ZwSetLabel.
void ZwSetLabelInt(Widget widget, int value);
void ZwSetLabelFloat(Widget widget, const char* format, double value);
void ZwSetDialogTitle(Widget widget, const char* text);

// --- Creating and destroying
Widget ZwCreateWidget(ZwCreateFunction create, Widget parent, const char* name, ArgList args,
                      int count);
Widget ZwCreateManagedWidget(ZwCreateFunction create, Widget parent, const char* name,
                             ArgList args, int count);
// Resource/value pairs ending with a null name.
Widget ZwVaCreateWidget(ZwCreateFunction create, Widget parent, const char* name, ...)
    __attribute__((sentinel));
Widget ZwVaCreateManagedWidget(ZwCreateFunction create, Widget parent, const char* name, ...)
    __attribute__((sentinel));
Widget ZwVaListCreateWidget(ZwCreateFunction create, Widget parent, const char* name,
                            va_list pairs);
Widget ZwCreateManagedPlainWidget(Widget parent, const char* name, ZwCreateFunction create);
void ZwDestroyWidget(Widget widget);

// --- Drawing state
// Calls the widget's expose procedure at once with an Expose event covering
// it (nothing when it has no window yet).
void ZwForceExpose(Widget widget);
// Changes the sensitivity when it differs from flag, and redraws at once.
void ZwSetSensitive(Widget widget, bool flag);

// --- Arrays for Motif item lists
// Grows a malloc'ed array of pointer-sized items by n (malloc when empty)
// and adds n to the count; running out of memory is fatal.
void ZwGrowPointerArrayBytes(void** items, int* count, int n);
template <class T>
void ZwGrowPointerArray(T** items, int* count, int n) {
    static_assert(sizeof(T) == sizeof(void*), "the items must be pointer-sized");
    void* p = *items;
    ZwGrowPointerArrayBytes(&p, count, n);
    *items = static_cast<T*>(p);
}
