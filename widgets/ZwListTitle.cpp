/*
 * Builds the title row of a list and turns its buttons into selection changes. create makes the
 * form, the optional buttons and pattern dialog, then the label, and hooks the callbacks with this
 * row as their data. A press of "U" clears the selection through the client; applying the dialog
 * runs selectByPattern, which compiles the pattern, collects the matching positions and hands them
 * to the client. Because the widgets hold a raw pointer to the row, detach or forgetWidgets has to
 * run before either side goes.
 */
#include "widgets/ZwListTitle.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwMessageBox.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"

#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/PushB.h>

// The dialog member is destroyed after this body, so its hook is cleared first and cannot lead
// back into a half-destroyed row.
ZwListTitle::~ZwListTitle() {
    detach();
    patternDialog.applyCallback = nullptr;
}

// Needs widgets that still exist. If they went first, forgetWidgets must already have run; the
// null pointers then make this do nothing. Procedure and data must equal those given in create, or
// Xt removes nothing.
void ZwListTitle::detach() {
    if (unselectButton)
        XtRemoveCallback(unselectButton, XmNactivateCallback, unselectPressed, this);
    if (patternButton)
        XtRemoveCallback(patternButton, XmNactivateCallback, patternPressed, this);
    forgetWidgets();
}

void ZwListTitle::forgetWidgets() {
    form = label = buttonsForm = unselectButton = patternButton = nullptr;
}

Widget ZwListTitle::create(Widget parent, const char* name, const ZwArgList& args) {
    form = ZwCreateFromArgList(XmCreateForm, parent, name, args);
    int shadow = ZwShadowThickness();
    int highlight = ZwHighlightThickness();
    // A button flag alone still gets a form to sit in.
    if (buttonsWanted || unselectButtonWanted || patternButtonWanted) {
        ZwArgList formArgs;
        formArgs.attachForm("RTB");
        buttonsForm = ZwCreateFromArgList(XmCreateForm, form, "selUnselForm", formArgs);
    }
    auto smallButton = [&](ZwArgList& b, const char* text) {
        b.add(XmNlabelString, b.addXmString(text));
        b.add(XmNmarginWidth, 5);
        b.add(XmNmarginHeight, 0);
        b.add(XmNshadowThickness, shadow);
        b.add(XmNhighlightThickness, highlight);
    };
    if (unselectButtonWanted) {
        ZwArgList u;
        smallButton(u, "U");
        u.attachForm("RTB");
        unselectButton =
            ZwCreateManagedFromArgList(XmCreatePushButton, buttonsForm, "unselectBtn", u);
        XtAddCallback(unselectButton, XmNactivateCallback, unselectPressed, this);
    }
    if (patternButtonWanted) {
        ZwArgList s;
        smallButton(s, "S");
        // "S" ends where "U" begins; without "U" it takes the right edge itself.
        if (unselectButton) {
            s.attachWidget("R", unselectButton);
            s.attachForm("TB");
        } else {
            s.attachForm("RB");
        }
        patternButton =
            ZwCreateManagedFromArgList(XmCreatePushButton, buttonsForm, "patternBtn", s);
        XtAddCallback(patternButton, XmNactivateCallback, patternPressed, this);
        patternDialog.applyCallback = patternApplied;
        patternDialog.hookData = this;
        patternDialog.setTitle("Select");
        patternDialog.noLabel = true;
        patternDialog.setDialogStyle(0);
        patternDialog.create(buttonsForm, "patternDialog");
    }
    if (buttonsForm)
        XtManageChild(buttonsForm);
    // Without a title no label is made, so a later setTitle only stores the text.
    if (title.isNull())
        return form;
    ZwArgList l;
    l.add(XmNlabelString, l.addXmString(title.chars()));
    l.add(XmNalignment, XmALIGNMENT_BEGINNING);
    l.attachForm("LTB");
    if (buttonsForm)
        l.attachWidget("R", buttonsForm);
    label = ZwCreateManagedFromArgList(XmCreateLabelGadget, form, "titleLabel", l);
    return form;
}

void ZwListTitle::setTitle(const char* text) {
    title = text;
    if (label)
        ZwSetLabel(label, title.chars());
}

// Positions are appended, not replaced, and the shared matcher keeps the upper-cased pattern
// afterwards. With convert, "*.c" becomes "*.C", and the items "a.c", "b.h", "C.C" add 1 and 3.
void ZwListTitle::collectMatches(const char* pattern, ZtDArray<int>& positions, bool convert) {
    ZtStr upper(pattern);
    upper.toUpper();
    matcher.setPattern(upper.chars(), convert, false);
    ZtDArray<ZtStr> texts = client->itemTexts();
    for (int i = 0; i < texts.count; ++i) {
        texts.items[i].toUpper();
        if (matcher.match(texts.items[i].chars()))
            positions.append(i + 1);
    }
}

void ZwListTitle::selectByPattern() {
    ZtStr pattern = patternDialog.pattern();
    // Compiled as typed just to test it, before the selection is touched; collectMatches compiles
    // the upper-cased form again.
    matcher.setPattern(pattern.chars(), true, false);
    if (!matcher.isCompiled()) {
        ZwShowErrorOk(patternDialog.dialog, "Invalid pattern.");
        return;
    }
    ZtDArray<int> positions;
    collectMatches(pattern.chars(), positions, true);
    if (positions.count == 0) {
        if (client->hasSelection())
            client->deselectAll(true);
        return;
    }
    // The old selection goes silently, so the list is notified once, by selectPositions.
    if (client->allowsMultiple()) {
        if (client->hasSelection())
            client->deselectAll(false);
        client->selectPositions(positions, true);
        client->showSelection();
        return;
    }
    // With matches 2, 5 and 9, a current position of 5 moves to 9. A current 9 is not tested by
    // the loop and a current 4 matches nothing, so both fall back to 2.
    int target = positions.items[0];
    if (client->hasSelection()) {
        int current = client->firstSelectedPosition();
        for (int i = 0; i + 1 < positions.count; ++i)
            if (positions.items[i] == current) {
                target = positions.items[i + 1];
                break;
            }
    }
    client->selectPosition(target, true);
    client->showSelection();
}

void ZwListTitle::unselectPressed(Widget, XtPointer self, XtPointer) {
    auto* title = static_cast<ZwListTitle*>(self);
    if (title->client->hasSelection())
        title->client->deselectAll(true);
}

void ZwListTitle::patternPressed(Widget, XtPointer self, XtPointer) {
    static_cast<ZwListTitle*>(self)->patternDialog.show();
}

int ZwListTitle::patternApplied(ZwPatternDialog*, void* self) {
    static_cast<ZwListTitle*>(self)->selectByPattern();
    return 1;
}
