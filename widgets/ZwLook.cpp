/*
 * Holds the look settings as plain globals and pushes them onto widgets that Motif builds as a
 * group. A setter only stores its value: widgets that exist already keep their look until one of
 * the apply functions is called on them.
 */
#include "widgets/ZwLook.h"

#include "widgets/ZwWidgetUtils.h"

#include <Xm/ScrolledW.h>
#include <Xm/SeparatoG.h>
#include <Xm/Separator.h>
#include <Xm/Xm.h>

#include <initializer_list>

namespace {
int compactDialogs = 0;
int compactLists = 0;
int shadowThickness = 2;
int highlightThickness = 2;
}  // namespace

void ZwSetCompactDialogs(int compact) { compactDialogs = compact; }
int ZwCompactDialogs() { return compactDialogs; }
void ZwSetCompactLists(int compact) { compactLists = compact; }
int ZwCompactLists() { return compactLists; }
void ZwSetShadowThickness(int thickness) { shadowThickness = thickness; }
int ZwShadowThickness() { return shadowThickness; }
void ZwSetHighlightThickness(int thickness) { highlightThickness = thickness; }
int ZwHighlightThickness() { return highlightThickness; }

void ZwApplyOptionMenuLook(Widget optionMenu) {
    Widget button = ZwWidgetByName(optionMenu, "OptionButton");
    XtVaSetValues(button, XmNshadowThickness, shadowThickness, XmNhighlightThickness,
                  highlightThickness, nullptr);
    // Stays null when the option menu has no pulldown, which ends the work after the button.
    Widget pulldown = nullptr;
    XtVaGetValues(optionMenu, XmNsubMenuId, &pulldown, nullptr);
    if (!pulldown) return;
    XtVaSetValues(pulldown, XmNshadowThickness, shadowThickness, nullptr);
    // The array belongs to the pulldown and is only borrowed here, so it is not freed.
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pulldown, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) {
        Widget child = children[i];
        // Separators exist as widgets and as gadgets, and each kind needs its own test.
        if (XmIsSeparator(child) || XmIsSeparatorGadget(child)) continue;
        XtVaSetValues(child, XmNshadowThickness, shadowThickness, nullptr);
    }
}

void ZwApplyScrolledWindowLook(Widget scrolledWindow) {
    XtVaSetValues(scrolledWindow, XmNshadowThickness, shadowThickness, nullptr);
    if (compactLists) XtVaSetValues(scrolledWindow, XmNspacing, 1, nullptr);
    // A scrolled window may lack either bar; a missing one stays null and is passed over below.
    Widget horizontal = nullptr, vertical = nullptr;
    XtVaGetValues(scrolledWindow, XmNhorizontalScrollBar, &horizontal, XmNverticalScrollBar,
                  &vertical, nullptr);
    for (Widget bar : {horizontal, vertical}) {
        if (!bar) continue;
        XtVaSetValues(bar, XmNshadowThickness, shadowThickness, XmNhighlightThickness,
                      highlightThickness, nullptr);
    }
    // Thickness is measured across the bar: height for the horizontal one, width for the vertical
    // one.
    if (compactLists) {
        if (horizontal) XtVaSetValues(horizontal, XmNheight, 15, nullptr);
        if (vertical) XtVaSetValues(vertical, XmNwidth, 15, nullptr);
    }
}
