/*
 * Buttons are described first and built later: the add calls and setMoveButtons append to
 * records_, and createButtons walks it once to make the widgets, so call order is display order. A
 * null entry in records_ marks the place of the move buttons. Once built, a press runs through a
 * static callback to the owner's function, and updateButtons and refreshMoveButtons set which
 * buttons can be pressed. The move buttons end in moveSelected, which shifts the selected item by
 * one place among its siblings.
 */
#include "widgets/ZwHList2.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwPatternDialog.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>

#include <cstdio>
#include <memory>

// ---------------------------------------------------------------------------
// Buttons

void ZwHList2::addButton(const char* label, ListCallback callback, void* data, bool needsSelection,
                         bool defaultAction) {
    auto r = std::make_unique<ButtonRecord>();
    // Kind 0 is never touched by updateButtons, kind 1 follows the selection, and kind 2, set by
    // the other overload, asks its check function.
    r->kind = needsSelection ? 1 : 0;
    r->owner = this;
    r->label = label;
    r->callback = callback;
    r->data = data;
    r->defaultAction = defaultAction;
    records_.push_back(std::move(r));
}

void ZwHList2::addButton(const char* label, ListCallback callback, SensitivityCheck sensitivity,
                         void* data, bool defaultAction) {
    addButton(label, callback, data, false, defaultAction);
    // The call above has just pushed the record, so back() is that one; its kind 0 is overwritten
    // here.
    records_.back()->kind = 2;
    records_.back()->sensitivity = sensitivity;
}

// The label gives the spacer a size like that of a real button; createButtons keeps it managed but
// unmapped, so it takes up room without being seen.
void ZwHList2::addSpacer() {
    addButton("X", nullptr, nullptr, false, false);
    records_.back()->spacer = true;
}

// Stores the index the next record will get: after three records it stores 3, and the fourth
// button starts the new line. A break with no record after it has no effect.
void ZwHList2::addLineBreak() { lineBreaks_.push_back(static_cast<int>(records_.size())); }

void ZwHList2::setMoveButtons(const char* label, MoveCallback moved, void* movedData,
                              MayMoveCheck mayMove, void* mayMoveData, MoveState state,
                              void* stateData, MoveCallback customMove, void* customMoveData) {
    moveButtonsWanted_ = true;
    moveLabel_ = label;
    moved_ = moved;
    movedData_ = movedData;
    mayMove_ = mayMove;
    mayMoveData_ = mayMoveData;
    moveState_ = state;
    moveStateData_ = stateData;
    customMove_ = customMove;
    customMoveData_ = customMoveData;
    // The null entry holds the place in the button order, so every loop over records_ has to test
    // for null before using an entry.
    records_.push_back(nullptr);
}

void ZwHList2::createButtons() {
    ZwArgList formArgs;
    formArgs.add(XmNresizePolicy, XmRESIZE_NONE);
    formArgs.attachForm("LRB");
    buttonForm_ = ZwCreateFromArgList(XmCreateForm, innerForm_, "btnForm", formArgs);
    Widget above = nullptr, last = nullptr;
    size_t nextBreak = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        bool newLine = false;
        // The indexes are in ascending order because records_ only grows while breaks are added.
        // Several breaks at one index are used up together and give a single new line.
        while (nextBreak < lineBreaks_.size() && lineBreaks_[nextBreak] == static_cast<int>(i)) {
            newLine = true;
            ++nextBreak;
        }
        if (newLine) {
            // The count is taken before the widget is added, so it is the position of the new
            // line's first widget.
            buttonRow_.groupStarts.append(buttonRow_.count());
            // The whole new line hangs below the last widget of the line before. With a break at
            // 3, buttons 0 to 2 attach to the form and button 3 onwards attach below button 2.
            above = last;
        }
        ButtonRecord* r = records_[i].get();
        if (!r) {
            createMoveButtons(above);
            buttonRow_.add(moveButtons_.topForm);
            last = moveButtons_.topForm;
            continue;
        }
        char name[32];
        // The number is the record index, so the move buttons use one up: with them at index 1,
        // the neighbours are button0 and button2.
        std::snprintf(name, sizeof name, "button%zu", i);
        ZwArgList b;
        b.add(XmNlabelString, b.addXmString(r->label.chars()));
        b.add(XmNmarginWidth, buttonMarginWidth);
        b.add(XmNmarginHeight, buttonMarginHeight);
        b.add(XmNshadowThickness, ZwShadowThickness());
        b.add(XmNhighlightThickness, ZwHighlightThickness());
        if (above)
            b.attachWidgetOffset("T", above, lineGap);
        else
            b.attachForm("T");
        if (r->spacer)
            b.add(XmNmappedWhenManaged, False);
        r->widget = ZwCreateManagedFromArgList(XmCreatePushButton, buttonForm_, name, b);
        // Both callbacks hold the bare record pointer. The record lives on the heap, so growth of
        // records_ does not move it, but it must outlive the widget or be detached by
        // disconnectButtons.
        XtAddCallback(r->widget, XmNdestroyCallback, buttonDestroyed, r);
        XtAddCallback(r->widget, XmNactivateCallback, buttonActivated, r);
        buttonRow_.add(r->widget);
        last = r->widget;
    }
    buttonRow_.relayout();
    XtManageChild(buttonForm_);
}

void ZwHList2::createMoveButtons(Widget above) {
    moveButtons_.setLabel(moveLabel_.chars());
    // Increment means up, towards a lower index, and decrement means down.
    moveButtons_.incrementCallback = moveUp;
    moveButtons_.decrementCallback = moveDown;
    moveButtons_.clientData = this;
    ZwArgList args;
    if (above)
        args.attachWidgetOffset("T", above, lineGap);
    else
        args.attachFormOffset("T", 0);
    moveButtons_.create(buttonForm_, "moveButton", args);
    moveButtons_.manage();
    // XtVaGetValues writes through these pointers in the resource's own size, so they have to be
    // Dimension and not int.
    Dimension up = 0, down = 0, labelWidth = 0, labelHeight = 0;
    XtVaGetValues(moveButtons_.incButton, XmNwidth, &up, nullptr);
    XtVaGetValues(moveButtons_.decButton, XmNwidth, &down, nullptr);
    XtVaGetValues(moveButtons_.labelWidget, XmNwidth, &labelWidth, XmNheight, &labelHeight,
                  nullptr);
    // The form is sized from its parts: arrows 20 wide each and a label 60 wide and 18 high give
    // 108 by 30.
    XtVaSetValues(moveButtons_.topForm, XmNwidth, up + down + labelWidth + 8, XmNheight,
                  labelHeight + 12, nullptr);
}

void ZwHList2::buttonActivated(Widget, XtPointer record, XtPointer) {
    auto* r = static_cast<ButtonRecord*>(record);
    if (r->callback)
        r->callback(r->owner, r->data);
}

// The record stays in records_ when its widget goes; the null widget makes updateButtons and
// disconnectButtons pass over it.
void ZwHList2::buttonDestroyed(Widget, XtPointer record, XtPointer) {
    auto* r = static_cast<ButtonRecord*>(record);
    r->owner = nullptr;
    r->label = ZtStr();
    r->widget = nullptr;
    r->callback = nullptr;
    r->data = nullptr;
    r->sensitivity = nullptr;
    r->defaultAction = false;
}

void ZwHList2::disconnectButtons() {
    for (auto& r : records_) {
        if (!r || !r->widget)
            continue;
        // Xt removes a callback only if both function and client data match, so the same record
        // pointer as at registration is needed. Afterwards the widget can outlive the record.
        XtRemoveCallback(r->widget, XmNactivateCallback, buttonActivated, r.get());
        XtRemoveCallback(r->widget, XmNdestroyCallback, buttonDestroyed, r.get());
        r->widget = nullptr;
    }
}

void ZwHList2::updateButtons() {
    bool selection = hasSelection();
    for (auto& r : records_) {
        if (!r || !r->widget)
            continue;
        // A kind 2 record without a check function is made insensitive.
        if (r->kind == 1)
            ZwSetSensitive(r->widget, selection);
        else if (r->kind == 2)
            ZwSetSensitive(r->widget, r->sensitivity && r->sensitivity(this, r->data));
    }
}

// Direction 1 moves down and 0 moves up. The last of four children has index 3, and 3 + 1 < 4
// fails, so it cannot go down; index 0 cannot go up.
void ZwHList2::moveSelected(int direction) {
    if (!hasSelection())
        return;
    ZwHListItem* item = selectedItem();
    ZwHListItem* parent = item->parent();
    int index = item->index();
    if (!parent || index < 0)
        return;
    bool possible = direction == 1 ? index + 1 < parent->childCount() : index > 0;
    if (!possible)
        return;
    if (!mayMove_ || mayMove_(this, mayMoveData_, direction)) {
        // The callbacks may destroy the list. This copy keeps the flag readable after that, and
        // once it is false no member may be touched.
        std::shared_ptr<bool> alive = alive_;
        if (customMove_)
            customMove_(this, customMoveData_, direction);
        else
            swapSiblings(item, parent->child(direction == 1 ? index + 1 : index - 1));
        if (!*alive)
            return;
        if (moved_)
            moved_(this, movedData_, direction);
        if (!*alive)
            return;
    }
    refreshMoveButtons();
}

// Both leave the parent (their rows go) and come back at each other's
// index, the lower index first; the selection is then what it was.
void ZwHList2::swapSiblings(ZwHListItem* a, ZwHListItem* b) {
    ZtDArray<ZwHListItem*> selected = selectedItems();
    ZwHListItem* parent = a->parent();
    // The indexes must be read while both items are still in the parent. For a at 2 and b at 3 of
    // four children, two remain after the removal; b goes in at 2, which makes place 3 valid for
    // a.
    int ia = a->index(), ib = b->index();
    removeItem(parent, a);
    removeItem(parent, b);
    if (ia < ib) {
        insertItem(parent, ia, b);
        insertItem(parent, ib, a);
    } else {
        insertItem(parent, ib, a);
        insertItem(parent, ia, b);
    }
    selectItems(selected, false);
}

void ZwHList2::refreshMoveButtons() {
    if (!moveButtons_.topForm)
        return;
    if (moveState_) {
        // State 0 allows only up, 1 only down, 2 both and 3 neither; another value leaves the
        // sensitivity as it was.
        int state = moveState_(this, moveStateData_);
        if (state >= 0 && state <= 2) {
            ZwSetSensitive(moveButtons_.topForm, true);
            ZwSetSensitive(moveButtons_.incButton, state != 1);
            ZwSetSensitive(moveButtons_.decButton, state != 0);
        } else if (state == 3) {
            ZwSetSensitive(moveButtons_.topForm, false);
        }
    } else {
        ZwSetSensitive(moveButtons_.topForm, hasSelection());
    }
    moveButtons_.redraw();
}

void ZwHList2::moveUp(ZwArrowButtons*, void* self, void*) {
    static_cast<ZwHList2*>(self)->moveSelected(0);
}
void ZwHList2::moveDown(ZwArrowButtons*, void* self, void*) {
    static_cast<ZwHList2*>(self)->moveSelected(1);
}

void ZwHList2::unselectPressed(Widget, XtPointer self, XtPointer) {
    auto* list = static_cast<ZwHList2*>(self);
    if (list->hasSelection())
        list->deselectAll(true);
}

void ZwHList2::patternPressed(Widget, XtPointer self, XtPointer) {
    static_cast<ZwHList2*>(self)->patternDialog_->show();
}

int ZwHList2::patternApplied(ZwPatternDialog*, void* self) {
    static_cast<ZwHList2*>(self)->selectByPattern();
    return 1;
}
