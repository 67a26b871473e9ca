/*
 * Builds rows of push buttons under a list and runs the callbacks behind them. Records are first
 * collected in entries; create turns them into widgets in that order, and a press goes from the
 * widget through a static callback to its record and on to the owner's function. refreshButtons
 * recomputes which buttons are sensitive. Owner callbacks may delete the bar, so defaultAction and
 * move keep a copy of the shared alive_ flag and test it after running a button's action or a
 * move.
 */
#include "widgets/ZwListBtns.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>

#include <algorithm>
#include <cstdio>

// ---------------------------------------------------------------------------
// One button

template <class T>
ZwListButton<T>::~ZwListButton() {
    if (widget) {
        // The callbacks come off first because Xt may put off the real destruction until the
        // current event is dispatched; by then this record is gone and widgetDestroyed would write
        // into freed memory.
        XtRemoveCallback(widget, XmNdestroyCallback, widgetDestroyed, this);
        XtRemoveCallback(widget, XmNactivateCallback, activated, this);
        XtDestroyWidget(widget);
    }
    widget = nullptr;
    activateCallback = nullptr;
    sensitivityCallback = nullptr;
    userData = nullptr;
    isDefault = false;
}

template <class T>
void ZwListButton<T>::activated(Widget, XtPointer self, XtPointer) {
    auto* b = static_cast<ZwListButton*>(self);
    if (b->activateCallback && b->client)
        b->activateCallback(b->client->list, b->userData);
}

// Runs when Xt destroys the widget, for instance along with its parent. The record stays in
// entries with a null widget, which refreshButtons and defaultAction test for, and its destructor
// then has nothing to destroy.
template <class T>
void ZwListButton<T>::widgetDestroyed(Widget, XtPointer self, XtPointer) {
    auto* b = static_cast<ZwListButton*>(self);
    b->label = ZtStr();
    b->widget = nullptr;
    b->activateCallback = nullptr;
    b->sensitivityCallback = nullptr;
    b->userData = nullptr;
    b->isDefault = false;
}

// ---------------------------------------------------------------------------
// Building

template <class T>
ZwListBtns<T>::ZwListBtns(ZwListBtnsClient<T>* client)
    : client(client), topOffset(ZwCompactLists() ? 2 : 5) {}

// The flag is cleared first: a defaultAction or move still on the stack shares it and returns
// without reading the dead bar.
template <class T>
ZwListBtns<T>::~ZwListBtns() {
    *alive_ = false;
    deleteButtons();
}

template <class T>
ZwListButton<T>* ZwListBtns<T>::append(const char* label, int kind, Callback activate, void* data,
                                       bool isDefault) {
    auto* b = new ZwListButton<T>;
    b->kind = kind;
    b->client = client;
    b->label = label;
    b->activateCallback = activate;
    b->userData = data;
    b->isDefault = isDefault;
    entries.push_back(b);
    return b;
}

template <class T>
ZwListButton<T>* ZwListBtns<T>::addButton(const char* label, Callback activate, void* data,
                                          bool needsSelection, bool isDefault) {
    return append(label, needsSelection ? 1 : 0, activate, data, isDefault);
}

template <class T>
ZwListButton<T>* ZwListBtns<T>::addButton(const char* label, Callback activate,
                                          SensitivityCallback sensitivity, void* data,
                                          bool isDefault) {
    ZwListButton<T>* b = append(label, 2, activate, data, isDefault);
    b->sensitivityCallback = sensitivity;
    return b;
}

template <class T>
void ZwListBtns<T>::addSpace() {
    // The label gives the button a width; create leaves it managed but unmapped, so it holds its
    // place undrawn.
    append("X", 0, nullptr, nullptr, false)->hidden = true;
}

template <class T>
void ZwListBtns<T>::addRowBreak() {
    // Stores the index of the entry to come: after two buttons this is 2, so the third opens the
    // row. create walks the breaks once beside the entries and needs them ascending.
    rowBreaks.append(static_cast<int>(entries.size()));
}

template <class T>
void ZwListBtns<T>::addMoveButtons(const char* label, MoveCallback moved, void* movedData_,
                                   CanMoveCallback canMove, void* canMoveData_, StateCallback state,
                                   void* stateData_, MoveCallback move, void* moveData_) {
    moveButtonsWanted = true;
    moveLabel = label;
    movedCallback = moved;
    movedData = movedData_;
    canMoveCallback = canMove;
    canMoveData = canMoveData_;
    stateCallback = state;
    stateData = stateData_;
    moveCallback = move;
    moveData = moveData_;
    // The null entry marks the place of the arrows, so a loop that dereferences entries has to
    // test for it first.
    entries.push_back(nullptr);
}

template <class T>
Widget ZwListBtns<T>::create(Widget parent, const char* name, const ZwArgList& args) {
    ZwArgList formArgs(args);
    formArgs.add(XmNresizePolicy, XmRESIZE_NONE);
    form = ZwCreateFromArgList(XmCreateForm, parent, name, formArgs);
    // top is the last widget of the row above, null in the first row; last is the widget just
    // made. With A, B, a break and C, the break holds 2: at i = 2 top becomes B, and C is attached
    // under B. Several breaks at one index start a single row.
    Widget top = nullptr, last = nullptr;
    int nextBreak = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        bool newRow = false;
        while (nextBreak < rowBreaks.count && rowBreaks.items[nextBreak] == static_cast<int>(i)) {
            newRow = true;
            ++nextBreak;
        }
        if (newRow) {
            rowLayout.groupStarts.append(rowLayout.count());
            top = last;
        }
        ZwListButton<T>* b = entries[i];
        if (!b) {
            createMoveButtons(top);
            rowLayout.add(moveButtons.topForm);
            last = moveButtons.topForm;
            continue;
        }
        char buttonName[32];
        std::snprintf(buttonName, sizeof buttonName, "button%zu", i);
        ZwArgList a;
        a.add(XmNmarginWidth, buttonMarginWidth);
        a.add(XmNmarginHeight, buttonMarginHeight);
        a.add(XmNlabelString, a.addXmString(b->label.chars()));
        a.add(XmNshadowThickness, ZwShadowThickness());
        a.add(XmNhighlightThickness, ZwHighlightThickness());
        if (top)
            a.attachWidgetOffset("T", top, topOffset);
        else
            a.attachForm("T");
        if (b->hidden)
            a.add(XmNmappedWhenManaged, False);
        b->widget = ZwCreateFromArgList(XmCreatePushButton, form, buttonName, a);
        XtAddCallback(b->widget, XmNdestroyCallback, ZwListButton<T>::widgetDestroyed, b);
        XtAddCallback(b->widget, XmNactivateCallback, ZwListButton<T>::activated, b);
        XtManageChild(b->widget);
        rowLayout.add(b->widget);
        last = b->widget;
    }
    rowLayout.relayout();
    return form;
}

template <class T>
void ZwListBtns<T>::createMoveButtons(Widget top) {
    ZwArgList a;
    if (top)
        a.attachWidgetOffset("T", top, topOffset);
    else
        a.attachForm("T");
    moveButtons.setLabel(moveLabel.chars());
    moveButtons.incrementCallback = upPressed;
    moveButtons.decrementCallback = downPressed;
    moveButtons.clientData = this;
    moveButtons.create(form, "moveButton", a);
    moveButtons.manage();
    // These must be Dimension, because XtVaGetValues stores through the pointers in the resource's
    // own size. Arrows 20 wide and a label of 40 by 18 give a form of 20 + 20 + 40 + 8 = 88 by 18
    // + 12 = 30.
    Dimension up = 0, down = 0, labelWidth = 0, labelHeight = 0;
    XtVaGetValues(moveButtons.incButton, XmNwidth, &up, nullptr);
    XtVaGetValues(moveButtons.decButton, XmNwidth, &down, nullptr);
    XtVaGetValues(moveButtons.labelWidget, XmNwidth, &labelWidth, XmNheight, &labelHeight, nullptr);
    XtVaSetValues(moveButtons.topForm, XmNwidth, up + down + labelWidth + 8, XmNheight,
                  labelHeight + 12, nullptr);
}

template <class T>
void ZwListBtns<T>::deleteButtons() {
    for (ZwListButton<T>* b : entries)
        delete b;
    entries.clear();
    form = nullptr;
    moveButtonsWanted = false;
    moveLabel = ZtStr();
    movedCallback = nullptr;
    movedData = nullptr;
    canMoveCallback = nullptr;
    canMoveData = nullptr;
    stateCallback = nullptr;
    stateData = nullptr;
    moveCallback = nullptr;
    moveData = nullptr;
}

// ---------------------------------------------------------------------------
// Sensitivity

template <class T>
void ZwListBtns<T>::refreshButtons() {
    // hasSelection is asked at the first kind-1 button and the answer reused, so all such buttons
    // agree within one pass.
    bool selection = false, asked = false;
    for (ZwListButton<T>* b : entries) {
        if (!b || !b->widget)
            continue;
        if (b->kind == 1) {
            if (!asked) {
                selection = client->hasSelection();
                asked = true;
            }
            ZwSetSensitive(b->widget, selection);
        } else if (b->kind == 2) {
            ZwSetSensitive(b->widget,
                           b->sensitivityCallback &&
                               b->sensitivityCallback(client->list, b->userData, client));
        }
    }
    refreshMoveButtons();
}

template <class T>
void ZwListBtns<T>::refreshMoveButtonState() {
    if (!moveButtons.topForm)
        return;
    if (stateCallback) {
        int state = stateCallback(client->list, stateData);
        // State 0 leaves only up enabled, 1 only down, 2 both. The form must be enabled too, since
        // Xt keeps children of an insensitive parent insensitive and state 3 switches off the
        // whole form.
        if (state >= 0 && state <= 2) {
            ZwSetSensitive(moveButtons.topForm, true);
            ZwSetSensitive(moveButtons.incButton, state != 1);
            ZwSetSensitive(moveButtons.decButton, state != 0);
        } else if (state == 3) {
            ZwSetSensitive(moveButtons.topForm, false);
        }
    } else {
        ZwSetSensitive(moveButtons.topForm, client->hasSelection());
    }
    if (XtIsRealized(moveButtons.topForm))
        moveButtons.redraw();
}

// ---------------------------------------------------------------------------
// Actions

template <class T>
void ZwListBtns<T>::defaultAction() {
    std::shared_ptr<bool> alive = alive_;
    // A callback may delete buttons: walk a copy and check each is still
    // one of ours.
    std::vector<ZwListButton<T>*> now = entries;
    for (ZwListButton<T>* b : now) {
        if (!*alive)
            return;
        // The search compares addresses only, so a record deleted by an earlier callback is
        // recognised without being read. The null arrow entry passes here and is caught by the
        // next test.
        if (std::find(entries.begin(), entries.end(), b) == entries.end())
            continue;
        if (b && b->isDefault && b->widget && XtIsSensitive(b->widget) && b->activateCallback)
            b->activateCallback(client->list, b->userData);
    }
    if (*alive && defaultActionCallback)
        defaultActionCallback(client->list, defaultActionData, client);
}

template <class T>
void ZwListBtns<T>::move(int direction) {
    ZtDArray<int> selected = client->selectedPositions();
    if (selected.count == 0)
        return;
    // Positions count from 1. Up takes the first selected position, down the last; in a list of 5,
    // up from 1 and down from 5 stop here before any callback.
    int p = direction == 0 ? selected.items[0] : selected.items[selected.count - 1];
    if (direction == 0 ? p <= 1 : p >= client->itemCount())
        return;
    if (canMoveCallback && !canMoveCallback(client->list, canMoveData, direction)) {
        refreshMoveButtons();
        return;
    }
    std::shared_ptr<bool> alive = alive_;
    if (moveCallback) {
        moveCallback(client->list, moveData, direction);
        if (!*alive)
            return;
    } else {
        // Without a moveCallback the bar swaps, reselects and scrolls by itself, using the visible
        // range from before the swap. Up with p = 4 and top = 4 makes 3 the top; with p = 9 and
        // bottom = 5 the target 8 becomes the bottom. Down mirrors this: p = 8 with bottom = 8
        // makes 9 the bottom.
        int top = client->topItemPosition();
        int bottom = client->bottomItemPosition();
        int to = direction == 0 ? p - 1 : p + 1;
        client->swapPositions(p, to);
        client->selectPosition(to, false);
        if (direction == 0) {
            if (p <= top)
                client->setTopPosition(to);
            else if (bottom < to)
                client->setBottomPosition(to);
        } else {
            if (top > to)
                client->setTopPosition(to);
            else if (p >= bottom)
                client->setBottomPosition(to);
        }
    }
    if (movedCallback) {
        movedCallback(client->list, movedData, direction);
        if (!*alive)
            return;
    }
    // The built-in move selects with notify false, so the arrows are updated here; the item may
    // have reached an end of the list.
    refreshMoveButtons();
}

template <class T>
void ZwListBtns<T>::moveUp() {
    move(0);
}

template <class T>
void ZwListBtns<T>::moveDown() {
    move(1);
}

template <class T>
void ZwListBtns<T>::upPressed(ZwArrowButtons*, void* self, void*) {
    static_cast<ZwListBtns*>(self)->moveUp();
}

template <class T>
void ZwListBtns<T>::downPressed(ZwArrowButtons*, void* self, void*) {
    static_cast<ZwListBtns*>(self)->moveDown();
}

// The member bodies live in this source file, so a bar for another list type needs its own
// instantiations here or it will not link.
template class ZwListButton<ZwList>;
template class ZwListBtns<ZwList>;
