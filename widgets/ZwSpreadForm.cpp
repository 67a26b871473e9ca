/*
 * Spreads the children of a Motif form evenly along a row or column and centres each of them
 * across it. attachChildren() chains every child to the one before it, and relayout() then sets
 * the offsets: one equal gap along the chain and an individual one across it. manage() does both
 * before the form is shown, enlarging it first if the children need more room; later structure
 * events on the form run relayout() again. Once the form is destroyed its pointer is null and the
 * layout methods return early.
 */
#include "widgets/ZwSpreadForm.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwWidgetBuilders.h"

#include <Xm/Form.h>

#include <algorithm>

// Adding 0.5 before the cast rounds halves up: 101 across, a child of 30 and a shadow of 2 leave
// 67, and 33.5 becomes 34. A child larger than the form gets a negative offset and sticks out on
// both sides.
int ZwSpreadCentreOffset(int across, int size, int shadow) {
    return static_cast<int>((across - size - 2 * shadow) * 0.5 + 0.5);
}

// There is one gap more than there are children, counting both ends. With 202 along, a sum of 120,
// a shadow of 2 and 3 children, 78 is free over 4 gaps: 19.5, rounded to 20.
int ZwSpreadGap(int along, unsigned short sum, int shadow, int count) {
    float free = static_cast<float>(along - sum - 2 * shadow);
    // Too little room: the gaps shrink to nothing, and never below, since a
    // negative gap pushes every child over the one before it.
    return std::max(static_cast<int>(free / static_cast<float>(count + 1) + 0.5f), 0);
}

ZwSpreadForm::~ZwSpreadForm() {
    if (widget) {
        // Both registrations carry this object's address, so they must go before the object does.
        // The form itself is not destroyed here.
        XtRemoveCallback(widget, XmNdestroyCallback, onDestroyed, this);
        XtRemoveEventHandler(widget, StructureNotifyMask, False, onStructure, this);
        widget = nullptr;
    }
    magic = 0;
}

void ZwSpreadForm::create(Widget parent, const char* name, const ZwArgList& args) {
    ZwArgList formArgs(args);
    formArgs.add(XmNresizable, False);
    widget = ZwCreateFromArgList(XmCreateForm, parent, name, formArgs);
    XtAddEventHandler(widget, StructureNotifyMask, False, onStructure, this);
    XtAddCallback(widget, XmNdestroyCallback, onDestroyed, this);
}

void ZwSpreadForm::manage() {
    if (!widget || XtIsManaged(widget)) return;
    // Children may have been added since the last layout, so the chain is built anew.
    laidOut = false;
    attachChildren();
    // At least the size the children need, so that the parent lays the
    // form out with room for them and none is cut.
    int needWidth = 0, needHeight = 0;
    neededSize(&needWidth, &needHeight);
    Dimension width = 0, height = 0;
    XtVaGetValues(widget, XmNwidth, &width, XmNheight, &height, nullptr);
    // The form only grows: a width of 300 stays when 200 is needed.
    if (width < needWidth || height < needHeight)
        XtVaSetValues(widget, XmNwidth, std::max<int>(width, needWidth), XmNheight,
                      std::max<int>(height, needHeight), nullptr);
    relayout();
    XtManageChild(widget);
}

// Adds the sizes along the row and takes the largest across it, with no gaps counted. Children of
// 40x20 and 60x30 in a row with a shadow of 2 need 104x34, at which size the gap is 0.
void ZwSpreadForm::neededSize(int* width, int* height) const {
    *width = *height = 0;
    if (!widget)
        return;
    WidgetList children = nullptr;
    Cardinal count = 0;
    Dimension shadow = 0;
    XtVaGetValues(widget, XmNchildren, &children, XmNnumChildren, &count, XmNshadowThickness,
                  &shadow, nullptr);
    int along = 0, across = 0;
    for (Cardinal i = 0; i < count; ++i) {
        Dimension w = 0, h = 0;
        XtVaGetValues(children[i], XmNwidth, &w, XmNheight, &h, nullptr);
        along += vertical ? h : w;
        across = std::max<int>(across, vertical ? w : h);
    }
    *width = (vertical ? across : along) + 2 * shadow;
    *height = (vertical ? along : across) + 2 * shadow;
}

void ZwSpreadForm::unmanage() {
    if (widget && XtIsManaged(widget)) XtUnmanageChild(widget);
}

void ZwSpreadForm::attachChildren() {
    if (!widget) return;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(widget, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    // The side along the row is chained; the side across it is the form's.
    const char* along = vertical ? XmNtopAttachment : XmNleftAttachment;
    const char* alongWidget = vertical ? XmNtopWidget : XmNleftWidget;
    const char* across = vertical ? XmNleftAttachment : XmNtopAttachment;
    // The order of the form's child list is the order in the row.
    for (Cardinal i = 0; i < count; ++i) {
        if (i == 0)
            XtVaSetValues(children[i], across, XmATTACH_FORM, along, XmATTACH_FORM, nullptr);
        else
            XtVaSetValues(children[i], across, XmATTACH_FORM, along, XmATTACH_WIDGET, alongWidget,
                          children[i - 1], nullptr);
    }
    laidOut = true;
}

void ZwSpreadForm::relayout() {
    if (!widget) return;
    if (!laidOut) attachChildren();
    WidgetList children = nullptr;
    Cardinal count = 0;
    Dimension width = 0, height = 0, shadow = 0;
    XtVaGetValues(widget, XmNchildren, &children, XmNnumChildren, &count, XmNwidth, &width,
                  XmNheight, &height, XmNshadowThickness, &shadow, nullptr);
    if (count == 0) return;
    const char* acrossOffset = vertical ? XmNleftOffset : XmNtopOffset;
    const char* alongOffset = vertical ? XmNtopOffset : XmNleftOffset;
    int along = vertical ? height : width;
    int across = vertical ? width : height;
    unsigned short sum = 0;
    for (Cardinal i = 0; i < count; ++i) {
        Dimension w = 0, h = 0;
        XtVaGetValues(children[i], XmNwidth, &w, XmNheight, &h, nullptr);
        // Centring depends on this child's own size, so it can be set now; the common gap has to
        // wait for the full sum.
        XtVaSetValues(children[i], acrossOffset, ZwSpreadCentreOffset(across, vertical ? w : h, shadow),
                      nullptr);
        sum = static_cast<unsigned short>(sum + (vertical ? h : w));
    }
    int gap = ZwSpreadGap(along, sum, shadow, static_cast<int>(count));
    // Each offset is measured from the previous child, so the same value serves for all; the last
    // gap is simply the room left over.
    for (Cardinal i = 0; i < count; ++i) XtVaSetValues(children[i], alongOffset, gap, nullptr);
}

void ZwSpreadForm::onStructure(Widget, XtPointer self, XEvent*, Boolean*) {
    static_cast<ZwSpreadForm*>(self)->relayout();
}

// Keeps the destructor from unregistering callbacks on a widget that is gone.
void ZwSpreadForm::onDestroyed(Widget, XtPointer self, XtPointer) {
    static_cast<ZwSpreadForm*>(self)->widget = nullptr;
}
