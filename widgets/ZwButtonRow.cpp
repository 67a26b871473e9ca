/*
 * Gives buttons in a form a common size and spreads them out again whenever the form's structure
 * changes. The first button added decides the form, on which the row installs an event handler
 * that runs relayout. Sizes are measured once and cached until another button is added, while the
 * offsets are computed afresh in each layout from the form's current width. Xt holds the row's
 * address in the form's handler and in the destroy callbacks, so these must come off before the
 * row goes away.
 */
#include "widgets/ZwButtonRow.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>

#include <algorithm>

namespace {
struct Holder {
    Widget button;
};
}  // namespace

// For three buttons of width 60 in one line of a form 300 wide, the free space is 120 and is cut
// into 8 shares. The first offset is 3 * 120 / 8 = 45 and the gap 45 / 3 = 15, giving offsets 45,
// 120 and 195 and leaving 45 at the right.
void ZwButtonRowOffsets(Dimension parentWidth, Dimension buttonWidth, const int* groupStarts,
                        int groupCount, int buttonCount, Dimension* offsets) {
    int group = 0;
    Dimension offset = 0, gap = 0;
    for (int j = 0; j < buttonCount; ++j) {
        while (group < groupCount && groupStarts[group] < j) ++group;
        if (j == 0 || (group < groupCount && groupStarts[group] == j)) {
            // The line's size: up to the next start past this one.
            int next = buttonCount;
            // Skips starts that are not past this button or lie beyond the last one, so the line
            // has at least one button and the divisor 3e - 1 is never below 2.
            for (int k = group + 1; k < groupCount; ++k)
                if (groupStarts[k] > j && groupStarts[k] < buttonCount) {
                    next = groupStarts[k];
                    break;
                }
            int e = next - j;
            if (parentWidth < e * buttonWidth) {
                offset = gap = 0;
            } else {
                auto freeSpace = static_cast<Dimension>(parentWidth - e * buttonWidth);
                offset = static_cast<Dimension>(e * freeSpace / (3 * e - 1));
                gap = static_cast<Dimension>(offset / e);
            }
            // Moves past the start just used, so that the next button is compared with the
            // following group.
            if (group < groupCount && groupStarts[group] == j) ++group;
        }
        offsets[j] = offset;
        offset = static_cast<Dimension>(offset + gap + buttonWidth);
    }
}

ZwButtonRow::ZwButtonRow() { groupStarts.append(0); }

// The buttons may outlive the row, so each one's destroy callback is removed along with its holder
// before the form is let go.
ZwButtonRow::~ZwButtonRow() {
    while (ZtDLListNode* node = buttons.last()) removeNode(node);
    detachForm();
}

Widget ZwButtonRow::buttonAt(ZtDLListNode* node) const { return static_cast<Holder*>(node->data)->button; }

void ZwButtonRow::attachForm(Widget form) {
    form_ = form;
    XtAddEventHandler(form, StructureNotifyMask, True, structureChanged, this);
    XtAddCallback(form, XmNdestroyCallback, formDestroyed, this);
}

void ZwButtonRow::detachForm() {
    if (!form_) return;
    XtRemoveEventHandler(form_, StructureNotifyMask, True, structureChanged, this);
    XtRemoveCallback(form_, XmNdestroyCallback, formDestroyed, this);
    form_ = nullptr;
}

// The first button ties the row to its parent form. The attachment to the neighbour holds only
// until relayout attaches each button to the form at its own offset.
void ZwButtonRow::add(Widget button) {
    if (ZtDLListNode* last = buttons.last()) {
        XtVaSetValues(button, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, buttonAt(last),
                      nullptr);
    } else {
        XtVaSetValues(button, XmNleftAttachment, XmATTACH_FORM, nullptr);
        attachForm(XtParent(button));
    }
    buttons.append(new Holder{button});
    // A button destroyed on its own leaves the row, so that the row never
    // lays out a destroyed widget.
    XtAddCallback(button, XmNdestroyCallback, buttonDestroyed, this);
    widthValid = heightValid = 0;
}

void ZwButtonRow::removeNode(ZtDLListNode* node) {
    auto* holder = static_cast<Holder*>(buttons.remove(node));
    XtRemoveCallback(holder->button, XmNdestroyCallback, buttonDestroyed, this);
    delete holder;
}

void ZwButtonRow::remove(Widget button) {
    for (ZtDLListNode* n = buttons.firstNode(); n; n = n->next)
        if (buttonAt(n) == button) {
            removeNode(n);
            break;
        }
    // An empty row lets go of its form, so that a later add can start again in another one.
    if (buttons.count() == 0) detachForm();
}

bool ZwButtonRow::allInParent(Widget parent) const {
    for (ZtDLListNode* n = buttons.firstNode(); n; n = n->next)
        if (XtParent(buttonAt(n)) != parent) return false;
    return true;
}

void ZwButtonRow::relayout() {
    if (buttons.count() == 0 || !form_) return;
    Dimension parentWidth = 0;
    XtVaGetValues(form_, XmNwidth, &parentWidth, nullptr);

    if (!widthValid)
        measureWidth();
    if (!heightValid) {
        maxHeight = 0;
        bool anyPushButton = false;
        for (ZtDLListNode* n = buttons.firstNode(); n; n = n->next) {
            Widget b = buttonAt(n);
            // Other widget kinds do not count towards the common height, but they are given it
            // below if the row has at least one push button.
            if (!XmIsPushButton(b) && !XmIsPushButtonGadget(b)) continue;
            XtWidgetGeometry preferred = {};
            XtQueryGeometry(b, nullptr, &preferred);
            if (preferred.height > maxHeight) maxHeight = preferred.height;
            anyPushButton = true;
        }
        heightValid = 1;
        if (anyPushButton)
            for (ZtDLListNode* n = buttons.firstNode(); n; n = n->next)
                XtVaSetValues(buttonAt(n), XmNheight, maxHeight, nullptr);
    }

    ZtDArray<Dimension> offsets;
    offsets.setSizeFill(buttons.count(), 0);
    ZwButtonRowOffsets(parentWidth, maxWidth, groupStarts.items, groupStarts.count, buttons.count(),
                       offsets.items);
    int j = 0;
    for (ZtDLListNode* n = buttons.firstNode(); n; n = n->next, ++j)
        XtVaSetValues(buttonAt(n), XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, offsets.items[j],
                      nullptr);
}

// All preferred widths are read before any width is set, so that the common width comes from the
// buttons' own wishes.
void ZwButtonRow::measureWidth() {
    maxWidth = 0;
    for (ZtDLListNode* n = buttons.firstNode(); n; n = n->next) {
        XtWidgetGeometry preferred = {};
        XtQueryGeometry(buttonAt(n), nullptr, &preferred);
        if (preferred.width > maxWidth)
            maxWidth = preferred.width;
    }
    widthValid = 1;
    for (ZtDLListNode* n = buttons.firstNode(); n; n = n->next)
        XtVaSetValues(buttonAt(n), XmNwidth, maxWidth, nullptr);
}

// The inverse of the share calculation in ZwButtonRowOffsets. Three buttons of width 60 in one
// line need 3 * 60 + 8 * 4 = 212; at that width the margins come out as 12 and the gaps as 4. The
// widest line decides.
Dimension ZwButtonRow::widthNeeded() {
    int count = buttons.count();
    if (count == 0)
        return 0;
    if (!widthValid)
        measureWidth();
    int widest = 0;
    int previous = -1;
    for (int g = 0; g < groupStarts.count; ++g) {
        int start = groupStarts.items[g];
        // Starts past the buttons or out of order are skipped, as the layout does.
        if (start >= count || start <= previous)
            continue;
        previous = start;
        int next = count;
        for (int k = g + 1; k < groupStarts.count; ++k)
            if (groupStarts.items[k] > start && groupStarts.items[k] < count) {
                next = groupStarts.items[k];
                break;
            }
        int e = next - start;
        widest = std::max(widest, e * maxWidth + (3 * e - 1) * minShare);
    }
    // The sum is made in int and capped at the largest 16-bit value, since a plain cast would wrap
    // round to a small width.
    return static_cast<Dimension>(std::min(widest, 0xffff));
}

// The form is going away, so nothing is taken off it or the buttons; the holders are freed and the
// pointer is cleared, which makes a later detachForm do nothing.
void ZwButtonRow::formDestroyed(Widget, XtPointer row, XtPointer) {
    auto* self = static_cast<ZwButtonRow*>(row);
    while (ZtDLListNode* node = self->buttons.last()) delete static_cast<Holder*>(self->buttons.remove(node));
    self->form_ = nullptr;
}

void ZwButtonRow::buttonDestroyed(Widget button, XtPointer row, XtPointer) {
    static_cast<ZwButtonRow*>(row)->remove(button);
}

void ZwButtonRow::structureChanged(Widget, XtPointer row, XEvent*, Boolean*) {
    static_cast<ZwButtonRow*>(row)->relayout();
}
