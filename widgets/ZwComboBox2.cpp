/*
 * Builds a text field with an arrow button and a drop-down list, and keeps the field, the list's
 * selection and the remembered position in step. Widgets come from create, which ends by building
 * the popup; before that the setters mostly store values for create to use. Clicks and keys arrive
 * in static handlers that get the box as client data and end in showPopup, popdown or a one-item
 * step. popdown is the common way to close the list: it releases the grab first and tells the
 * owner last. poppedUp, grabbed_ and ignoreNextRelease carry the state between events.
 */
#include "widgets/ZwComboBox2.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"
#include "widgets/ZwWindows.h"

#include <X11/Shell.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <Xm/ArrowB.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>

#include <cstring>

namespace {

// The list's own middle-button behaviour is replaced by this, once per
// process.
XtTranslations doNothingTranslations = nullptr;

// The translation table can only name a registered action, so an empty one is needed to make a
// button do nothing.
void doNothing(Widget, XEvent*, String*, Cardinal*) {}

// The widget's rectangle on the screen, bounds included.
bool insideWidget(Widget w, int rootX, int rootY) {
    // Both far edges count as inside: a widget at x 50 with width 100 accepts 50 through 150. The
    // coordinates are root-relative, to match x_root and y_root in button events.
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    XtTranslateCoords(w, 0, 0, &x, &y);
    ZwGetSize(w, &width, &height);
    return rootX >= x && rootX <= x + width && rootY >= y && rootY <= y + height;
}

// The same mask serves for adding and removing shellEvent, so the two stay matched on the shell,
// the list's form and the list.
constexpr EventMask kShellEvents = ButtonPressMask | ButtonReleaseMask | EnterWindowMask;

}  // namespace

// The member initialisers give a box without widgets. Methods that need the form, field or list
// test for it first, so setters may be called before create.
ZwComboBox2::ZwComboBox2() = default;

ZwComboBox2::~ZwComboBox2() {
    if (form) {
        // Closing comes first because popdown still needs the widgets and the grab flags. It
        // passes false, so the owner gets no callback from a box that is going away.
        if (poppedUp)
            popdown(false);
        // The form may outlive the box, and its destroy callback holds a raw pointer to the box.
        // Leaving it registered would call into freed memory later.
        XtRemoveCallback(form, XmNdestroyCallback, formDestroyed, this);
        removeHandlers();
    }
    valueCallback = nullptr;
    forgetWidgets();
}

// Each removal repeats the mask, the nonmaskable flag and the client data used when the handler
// was added, because Xt matches on them; change both places together. It must run before
// forgetWidgets, which clears the pointers it works from.
void ZwComboBox2::removeHandlers() {
    if (acceptTimer_)
        XtRemoveTimeOut(acceptTimer_);
    // Zero means that no timer is pending; shellEvent relies on this before it adds one.
    acceptTimer_ = 0;
    if (textField) {
        XtRemoveEventHandler(textField, KeyPressMask, False, textKeyPressed, this);
        XtRemoveCallback(textField, XmNactivateCallback, textActivated, this);
    }
    if (arrowButton)
        XtRemoveCallback(arrowButton, XmNactivateCallback, arrowActivated, this);
    if (form)
        XtRemoveEventHandler(form, StructureNotifyMask, False, formUnmapped, this);
    if (popupShell)
        XtRemoveEventHandler(popupShell, kShellEvents, True, shellEvent, this);
    if (list.widget())
        XtRemoveEventHandler(list.widget(), kShellEvents, True, shellEvent, this);
    if (listWidget_) {
        XtRemoveEventHandler(listWidget_, KeyPressMask, True, listKeyPressed, this);
        XtRemoveEventHandler(listWidget_, kShellEvents, True, shellEvent, this);
    }
    if (scrollBar_)
        XtRemoveEventHandler(scrollBar_, ButtonReleaseMask, True, scrollBarReleased, this);
    if (topShell)
        XtRemoveEventHandler(topShell, StructureNotifyMask, False, shellConfigured, this);
}

// Clears pointers and flags without touching a widget, so it can also run while the widgets are
// being destroyed. A null form then turns popdown, unmanage and releaseGrab into no-ops.
void ZwComboBox2::forgetWidgets() {
    form = label = innerForm = textField = arrowButton = popupShell = topShell = nullptr;
    listWidget_ = scrollBar_ = nullptr;
    poppedUp = 0;
    grabbed_ = arrowInGrabList_ = false;
}

// ---------------------------------------------------------------------------
// Set-up

void ZwComboBox2::setLabel(const char* text, int offset) {
    // The text and offset are kept for create, which makes a label widget only when the text is
    // not null at that time. Later calls change the text of an existing label, while the offset is
    // used just once, in create.
    labelText = text;
    labelOffset = offset;
    if (form && label)
        ZwSetLabel(label, labelText.chars());
}

void ZwComboBox2::setColumns(int n) {
    // Stored even without a field, because create reads columns when it makes one.
    columns = n;
    if (textField)
        XtVaSetValues(textField, XmNcolumns, static_cast<short>(n), nullptr);
}

void ZwComboBox2::setEditable(bool flag) {
    editable = flag ? 1 : 0;
    if (textField) {
        // A read-only field hides its caret, so that it does not look as if it accepted typing.
        XtVaSetValues(textField, XmNcursorPositionVisible, static_cast<Boolean>(editable), nullptr);
        ZwSetTextEditable(textField, editable);
    }
}

Widget ZwComboBox2::create(Widget parent, const char* name) {
    return create(parent, name, ZwArgList());
}

// Builds from the outside in: form, hidden default button, optional label, inner form, framed
// arrow, then the field. The frame must exist before the field, whose right edge is attached to
// it. The form is returned unmanaged, so the caller decides when it appears through manage.
Widget ZwComboBox2::create(Widget parent, const char* name, const ZwArgList& args) {
    int shadow = ZwShadowThickness();
    form = ZwCreateFromArgList(XmCreateForm, parent, name, args);
    XtAddCallback(form, XmNdestroyCallback, formDestroyed, this);
    XtAddEventHandler(form, StructureNotifyMask, False, formUnmapped, this);

    // Return inside the box must not reach the enclosing dialog's default
    // button: the form's own default button is this unseen one.
    ZwArgList d;
    d.add(XmNmappedWhenManaged, False);
    d.add(XmNheight, 1);
    d.add(XmNshadowThickness, shadow);
    Widget dummy = ZwCreateManagedFromArgList(XmCreatePushButton, form, "dummyDefaultBtn", d);
    XtVaSetValues(form, XmNdefaultButton, dummy, nullptr);

    ZwArgList inner;
    if (!labelText.isNull()) {
        ZwArgList l;
        l.add(XmNlabelString, l.addXmString(labelText.chars()));
        l.add(XmNalignment, XmALIGNMENT_BEGINNING);
        l.attachForm("LTB");
        label = ZwCreateManagedFromArgList(XmCreateLabel, form, "label", l);
        // The inner form begins labelOffset pixels to the right of the label, 3 by default, and
        // takes the remaining width.
        inner.attachWidgetOffset("L", label, labelOffset);
        inner.attachForm("RTB");
    } else {
        inner.attachForm("LRTB");
    }
    // Left unmanaged until its children exist, so that the layout is worked out once with the
    // frame and field in place.
    innerForm = ZwCreateFromArgList(XmCreateForm, form, "innerForm", inner);

    ZwArgList f;
    f.attachForm("RTB");
    f.add(XmNnavigationType, XmNONE);
    f.add(XmNshadowType, XmSHADOW_IN);
    f.add(XmNshadowThickness, shadow);
    // The frame and arrow stay out of keyboard traversal, which leaves the focus with the text
    // field.
    f.add(XmNtraversalOn, False);
    Widget frame = ZwCreateManagedFromArgList(XmCreateFrame, innerForm, "arrowFrame", f);
    ZwArgList a;
    a.add(XmNdetailShadowThickness, shadow);
    a.add(XmNarrowDirection, XmARROW_DOWN);
    a.add(XmNborderWidth, 0);
    a.add(XmNhighlightThickness, 0);
    // The second click of a double click is dropped. Otherwise it would activate the arrow again
    // and close the list that the first click had just opened.
    a.add(XmNmultiClick, XmMULTICLICK_DISCARD);
    a.add(XmNnavigationType, XmNONE);
    a.add(XmNshadowThickness, 0);
    arrowButton = ZwCreateManagedFromArgList(XmCreateArrowButton, frame, "arrowButton", a);
    XtAddCallback(arrowButton, XmNactivateCallback, arrowActivated, this);

    ZwArgList t;
    t.add(XmNshadowThickness, shadow);
    t.add(XmNhighlightThickness, ZwHighlightThickness());
    t.attachForm("LTB");
    // The field stretches up to the arrow's frame, so extra width goes to the text and the arrow
    // keeps its size.
    t.attachWidget("R", frame);
    t.add(XmNcolumns, static_cast<short>(columns));
    t.add(XmNcursorPositionVisible, static_cast<Boolean>(editable));
    // A read-only field gets fixed small margins, and rejected typing does not ring the bell.
    if (!editable) {
        t.add(XmNmarginHeight, 1);
        t.add(XmNmarginWidth, 2);
        t.add(XmNverifyBell, False);
    }
    if (useBackground)
        t.add(XmNbackground, background);
    textField = ZwCreateFromArgList(XmCreateTextField, innerForm, "comboBoxText", t);
    ZwSetTextEditable(textField, editable);
    XtAddCallback(textField, XmNactivateCallback, textActivated, this);
    XtAddEventHandler(textField, KeyPressMask, False, textKeyPressed, this);
    XtManageChild(textField);

    // The arrow lines up with the visible box of the field.
    Dimension highlight = 0;
    // The values are read back from the finished field because resources or useBackground may have
    // changed them. With a highlight of 2 the frame is inset by 2 pixels at top and bottom, level
    // with the field's shadow instead of its highlight border.
    Pixel fieldBackground = 0, fieldForeground = 0;
    XtVaGetValues(textField, XmNhighlightThickness, &highlight, XmNbackground, &fieldBackground,
                  XmNforeground, &fieldForeground, nullptr);
    XtVaSetValues(frame, XmNtopOffset, static_cast<int>(highlight), XmNbottomOffset,
                  static_cast<int>(highlight), XmNbackground, fieldBackground, XmNforeground,
                  fieldForeground, nullptr);
    XtVaSetValues(arrowButton, XmNbackground, fieldBackground, XmNforeground, fieldForeground,
                  nullptr);
    XtManageChild(innerForm);
    // Must come after the field is created, since the popup copies its colours and font.
    createPopup();
    return form;
}

void ZwComboBox2::createPopup() {
    // The parsed table doubles as the flag that the action has been registered, so later boxes
    // reuse it.
    if (!doNothingTranslations) {
        static XtActionsRec actions[] = {{const_cast<char*>("DoNothing"), doNothing}};
        XtAppAddActions(XtWidgetToApplicationContext(form), actions, 1);
        // With #override just the Btn2Down binding is replaced; the list's other bindings stay.
        doNothingTranslations = XtParseTranslationTable("#override <Btn2Down>: DoNothing()");
    }
    Pixel bg = 0, fg = 0;
    XmFontList fontList = nullptr;
    XtVaGetValues(textField, XmNbackground, &bg, XmNfontList, &fontList, XmNforeground, &fg,
                  nullptr);
    Arg s[4];
    XtSetArg(s[0], XmNbackground, bg);
    XtSetArg(s[1], XmNborderWidth, 0);
    // Lets the shell follow size requests from the list inside it. Override-redirect on the next
    // line keeps the window manager from framing or placing the popup.
    XtSetArg(s[2], XmNallowShellResize, True);
    XtSetArg(s[3], XmNoverrideRedirect, True);
    popupShell = XtCreatePopupShell("comboBoxShell", vendorShellWidgetClass, form, s, 4);
    XtAddEventHandler(popupShell, kShellEvents, True, shellEvent, this);

    list.leftOffset = list.rightOffset = list.topOffset = list.bottomOffset = 2;
    list.visibleItemCount = visibleItems;
    ZwArgList l;
    l.add(XmNbackground, bg);
    l.add(XmNfontList, fontList);
    l.add(XmNforeground, fg);
    list.create(popupShell, "comboBoxList", l);
    list.manage();
    listWidget_ = list.listWidget();
    // The field's look and the static scroll bar belong to the scrolled
    // list itself, and so does the middle button that does nothing.
    XtVaSetValues(listWidget_, XmNbackground, bg, XmNforeground, fg, XmNfontList, fontList,
                  nullptr);
    // The list widget's parent is its scrolled window, which is where the scroll bar policy has to
    // be set.
    XtVaSetValues(XtParent(listWidget_), XmNscrollBarDisplayPolicy, XmSTATIC, nullptr);
    XtOverrideTranslations(listWidget_, doNothingTranslations);
    XtAddEventHandler(listWidget_, KeyPressMask, True, listKeyPressed, this);
    // With the pointer grabbed, presses outside reach the grab window (the
    // list's form) and presses on the items the list itself.
    XtAddEventHandler(list.widget(), kShellEvents, True, shellEvent, this);
    XtAddEventHandler(listWidget_, kShellEvents, True, shellEvent, this);
    // There may be no scroll bar, hence the null test here and again in removeHandlers.
    scrollBar_ = list.verticalScrollBar();
    if (scrollBar_)
        XtAddEventHandler(scrollBar_, ButtonReleaseMask, True, scrollBarReleased, this);
    // Climbs from the form to the nearest enclosing shell. Moves of that shell are watched because
    // the popup is placed in screen coordinates and would otherwise stay behind.
    for (Widget w = form; w; w = XtParent(w))
        if (XtIsShell(w)) {
            topShell = w;
            break;
        }
    if (topShell)
        XtAddEventHandler(topShell, StructureNotifyMask, False, shellConfigured, this);
}

void ZwComboBox2::manage() {
    if (form)
        XtManageChild(form);
}

void ZwComboBox2::unmanage() {
    if (!form)
        return;
    // The list goes down before the form disappears, so that the pointer grab does not outlast the
    // visible box.
    if (poppedUp)
        popdown(false);
    XtUnmanageChild(form);
}

bool ZwComboBox2::isManaged() const { return form && XtIsManaged(form); }

void ZwComboBox2::setSensitive(bool flag) {
    if (arrowButton)
        XtSetSensitive(arrowButton, flag);
}

// ---------------------------------------------------------------------------
// Text

ZtStr ZwComboBox2::text() const { return textField ? ZwGetText(textField) : ZtStr(""); }

void ZwComboBox2::setText(const char* text) {
    if (!textField)
        return;
    // A null text clears the field. With caretToEnd the caret goes behind the last character:
    // "abc" puts it at position 3.
    XmTextFieldSetString(textField, const_cast<char*>(text ? text : ""));
    if (caretToEnd)
        XmTextFieldSetInsertionPosition(textField,
                                        static_cast<XmTextPosition>(std::strlen(text ? text : "")));
}

// ---------------------------------------------------------------------------
// Items

int ZwComboBox2::itemCount() const { return list.xmList() ? list.xmList()->itemCount() : 0; }

void ZwComboBox2::addItems(const ZtArray<ZtStr>& labels, const ZtArray<void*>& data) {
    // Must be read before the items are added, as the count is no longer zero afterwards. Only a
    // read-only box going from empty to filled picks its first label, and it does so without
    // notifying.
    bool wasEmpty = itemCount() == 0;
    list.addItems(labels, data);
    if (labels.count > 0 && wasEmpty && !editable)
        selectText(labels.items[0].chars(), false);
}

void ZwComboBox2::appendItem(const char* text, void* data) {
    if (!list.xmList())
        return;
    list.xmList()->appendItem(text, data);
    list.refreshButtons();
    // A count of 1 means that this item has just filled an empty box, the same case addItems
    // detects beforehand.
    if (itemCount() == 1 && !editable)
        selectText(text, false);
}

void ZwComboBox2::replaceItem(void* data, const char* text) {
    if (!list.xmList())
        return;
    list.replaceItem(data, text, true);
    // Positions start at 1 and 0 means not found. The field is rewritten only when the replaced
    // item is the first selected one, so renaming another item leaves the shown text alone.
    int p = list.xmList()->positionOf(data);
    if (p > 0 && p == list.xmList()->firstSelectedPosition())
        setText(text);
}

void ZwComboBox2::deleteAllItems() {
    if (list.xmList())
        list.xmList()->deleteAllItems();
    remembered = 0;
    setText("");
}

void ZwComboBox2::deletePosition(int position) {
    ZwXmList* xm = list.xmList();
    if (!xm || position < 1 || position > xm->count())
        return;
    // Keeps remembered on the same item while the list shrinks. With 5 remembered, deleting 3
    // makes it 4, deleting 7 leaves it at 5, and deleting 5 clears the field and sets it to 0.
    if (position == remembered) {
        setText("");
        remembered = 0;
    } else if (position < remembered) {
        --remembered;
    }
    xm->deletePosition(position);
    list.refreshButtons();
    if (xm->itemCount() == 0) {
        // A typed value may still be longer than one character.
        if (!editable)
            XtVaSetValues(textField, XmNmaxLength, 1, nullptr);
        // An emptied box shrinks to one column, and columns is overwritten too, so the caller must
        // set a width again after refilling it.
        setColumns(1);
        remembered = 0;
    }
}

// Unknown data gives position 0, which the range check in deletePosition ignores.
void ZwComboBox2::deleteData(const void* data) { deletePosition(positionOf(data)); }

void ZwComboBox2::deleteItems(const void* data, int count) {
    int start = positionOf(data);
    if (start == 0)
        return;
    if (count < 1)
        count = 1;
    // The same position is deleted repeatedly because the following items move up. Of five items,
    // start 2 and count 3 leave the old items 1 and 5. The bound is checked anew each time, so a
    // count past the end stops at the last item.
    for (int i = 0; i < count && start <= itemCount(); ++i)
        deletePosition(start);
}

bool ZwComboBox2::replaceData(const void* oldData, void* newData) {
    return list.xmList() && list.xmList()->replaceData(oldData, newData);
}

bool ZwComboBox2::swapPositions(int first, int second) {
    return list.xmList() && list.xmList()->swapPositions(first, second);
}

bool ZwComboBox2::swapData(const void* first, const void* second) {
    return list.xmList() && list.xmList()->swapData(first, second);
}

int ZwComboBox2::positionOf(const void* data) const {
    return list.xmList() ? list.xmList()->positionOf(data) : 0;
}

void* ZwComboBox2::dataAt(int position) const {
    return list.xmList() ? list.xmList()->dataAt(position) : nullptr;
}

void ZwComboBox2::allData(ZtDArray<void*>& data) const { data = list.model.allData(); }

// ---------------------------------------------------------------------------
// Selection

void ZwComboBox2::afterSelection() {
    // Common last step of the select methods: it reads the result back from the list, so the field
    // shows what was really selected. When nothing is selected the position becomes 0 but the
    // field keeps its text, which may have been typed.
    ZwXmList* xm = list.xmList();
    if (xm && xm->hasSelection()) {
        remembered = xm->firstSelectedPosition();
        const char* t = xm->itemText(remembered);
        setText(t ? t : "");
        list.showSelection();
    } else {
        remembered = 0;
    }
}

void ZwComboBox2::selectText(const char* text, bool notify) {
    if (!list.xmList())
        return;
    // notify goes to the list's own selection call; the box's valueCallback is not called from
    // here.
    list.xmList()->selectItem(text, notify);
    afterSelection();
}

void ZwComboBox2::selectPosition(int position, bool notify) {
    if (!list.xmList())
        return;
    list.xmList()->selectPosition(position, notify);
    afterSelection();
}

void ZwComboBox2::selectData(const void* data, bool notify) {
    if (!list.xmList())
        return;
    // Saved first, because afterSelection overwrites remembered and the change could not be
    // detected afterwards.
    int previous = remembered;
    list.xmList()->selectData(data, notify);
    afterSelection();
    if (notify)
        notifyIfChanged(previous);
}

void ZwComboBox2::notifyIfChanged(int previousPosition) {
    // Going from position 2 to 3 calls the owner, while choosing 2 again stays silent unless
    // notifyAlways is set.
    if (valueCallback && (notifyAlways || remembered != previousPosition))
        valueCallback(this, valueData);
}

void ZwComboBox2::selectPrevious() {
    ZwXmList* xm = list.xmList();
    int p = xm ? xm->firstSelectedPosition() : 0;
    // Covers both no selection (0) and the first item (1), since neither has an item before it.
    if (p <= 1) {
        if (form)
            XBell(XtDisplay(form), 100);
        return;
    }
    selectPosition(p - 1, false);
    remembered = p - 1;
    // Called directly and not through notifyIfChanged, because a step that gets this far has moved
    // by one position.
    if (valueCallback)
        valueCallback(this, valueData);
}

void ZwComboBox2::selectNext() {
    ZwXmList* xm = list.xmList();
    int count = itemCount();
    int p = xm ? xm->firstSelectedPosition() : 0;
    // An empty or missing list gives 0 >= 0 and rings the bell. With three items and no selection,
    // 0 < 3 goes on to select item 1.
    if (p >= count) {
        if (form)
            XBell(XtDisplay(form), 100);
        return;
    }
    selectPosition(p + 1, false);
    remembered = p + 1;
    if (valueCallback)
        valueCallback(this, valueData);
}

// ---------------------------------------------------------------------------
// The drop-down list

void ZwComboBox2::placePopup() {
    // Works in screen coordinates and needs the popup's current height, so the shell must already
    // be realized. It also runs again when the top shell moves.
    Position fieldX = 0, fieldY = 0;
    XtTranslateCoords(textField, 0, 0, &fieldX, &fieldY);
    Dimension fieldHeight = 0, innerWidth = 0, shellHeight = 0;
    XtVaGetValues(textField, XmNheight, &fieldHeight, nullptr);
    XtVaGetValues(innerForm, XmNwidth, &innerWidth, nullptr);
    XtVaGetValues(popupShell, XmNheight, &shellHeight, nullptr);
    int screenHeight = HeightOfScreen(XtScreen(form));
    int x = fieldX - 4;
    if (x < 0)
        x = 0;
    int y = fieldY + fieldHeight;
    // With the field at y 900, height 30, a popup of 200 and a screen of 1024, 930 + 200 passes
    // the bottom, so the popup goes to 700, directly above the field.
    if (y + shellHeight > screenHeight)
        y = fieldY - shellHeight;
    XtVaSetValues(popupShell, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(y),
                  XmNwidth, static_cast<Dimension>(innerWidth + 4), nullptr);
}

// The order matters: the shell is realized so that it has a size to place, then popped up, and
// only then is the pointer grabbed, because the server refuses a grab on a window that is not
// viewable.
void ZwComboBox2::showPopup() {
    if (!popupShell)
        return;
    if (poppedUp)
        popdown(false);
    if (remembered > 0)
        list.showSelection();
    if (!XtIsRealized(popupShell))
        XtRealizeWidget(popupShell);
    placePopup();
    XtVaSetValues(arrowButton, XmNarrowDirection, XmARROW_UP, nullptr);
    // A spring-loaded popup takes an exclusive place on Xt's grab list, which would cut off the
    // arrow button. Adding the arrow to that list below keeps it clickable while the list is up.
    XtPopupSpringLoaded(popupShell);
    Display* display = XtDisplay(form);
    Cursor cursor = XCreateFontCursor(display, XC_right_ptr);
    int status =
        XtGrabPointer(list.widget(), True, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                      GrabModeAsync, None, cursor, XtLastTimestampProcessed(display));
    // The server keeps the cursor alive for as long as the grab uses it, so the client's handle
    // can be freed at once.
    XFreeCursor(display, cursor);
    grabbed_ = status == GrabSuccess;
    XtAddGrab(arrowButton, False, False);
    arrowInGrabList_ = true;
    // Set before the failure branch, because popdown takes the shell down only when poppedUp is
    // set.
    poppedUp = 1;
    if (!grabbed_) {
        // Without the grab a press outside would never take the list down.
        popdown(false);
        return;
    }
    // Moves the keyboard focus to the popup so that Return and Escape can reach listKeyPressed.
    XSetInputFocus(display, XtWindow(popupShell), RevertToParent, CurrentTime);
}

void ZwComboBox2::releaseGrab() {
    if (!form)
        return;
    Display* display = XtDisplay(form);
    // The two flags record what was really taken, so a second call does nothing and a failed
    // pointer grab still gets the arrow off Xt's grab list.
    if (grabbed_) {
        XtUngrabPointer(list.widget() ? list.widget() : form, XtLastTimestampProcessed(display));
        XtUngrabKeyboard(list.widget() ? list.widget() : form, XtLastTimestampProcessed(display));
        grabbed_ = false;
    }
    if (arrowInGrabList_) {
        XtRemoveGrab(arrowButton);
        arrowInGrabList_ = false;
    }
}

// With accept the selected text goes to the field and the position is remembered; without it both
// stay as they were. Accepting with no selection keeps the field's text but sets the position to
// 0.
void ZwComboBox2::popdown(bool accept) {
    if (!form)
        return;
    pressedInList = 0;
    ZwResetCursor(popupShell);
    ZwResetCursor(textField);
    ZwXmList* xm = list.xmList();
    if (accept && xm && xm->hasSelection()) {
        const char* t = xm->selectedText();
        setText(t ? t : "");
    }
    XtVaSetValues(arrowButton, XmNarrowDirection, XmARROW_DOWN, nullptr);
    releaseGrab();
    if (poppedUp)
        XtPopdown(popupShell);
    poppedUp = 0;
    if (accept) {
        // The owner is told last, when the grab is gone and poppedUp is 0, so a callback finds the
        // box closed and may open it again. The old position is saved because the next line
        // replaces it.
        int previous = remembered;
        remembered = xm && xm->hasSelection() ? xm->firstSelectedPosition() : 0;
        notifyIfChanged(previous);
    }
}

// ---------------------------------------------------------------------------
// Events

bool ZwComboBox2::insideList(int rootX, int rootY) const {
    if (!listWidget_ || !XtIsRealized(listWidget_))
        return false;
    return insideWidget(listWidget_, rootX, rootY);
}

bool ZwComboBox2::insideShell(int rootX, int rootY) const {
    return insideWidget(popupShell, rootX, rootY);
}

// Handles events from the shell, the list's form and the list itself. Events are ignored while the
// list is down, as these widgets keep their handlers between popups.
void ZwComboBox2::shellEvent(Widget, XtPointer self, XEvent* event, Boolean*) {
    auto* box = static_cast<ZwComboBox2*>(self);
    if (!box->poppedUp)
        return;
    switch (event->type) {
    case ButtonPress: {
        const XButtonEvent& b = event->xbutton;
        // A press on the arrow is left to arrowActivated. If the list were closed here, the
        // activation that follows would find it down and open it again.
        bool onArrow = XtWindow(box->arrowButton) == b.window;
        if (!box->insideShell(b.x_root, b.y_root)) {
            if (!onArrow)
                box->popdown(false);
        } else if (box->insideList(b.x_root, b.y_root) && b.button != 4 && b.button != 5) {
            // Remembers a click begun on an item. Buttons 4 and 5 are the scroll wheel and must
            // not count as a choice.
            box->pressedInList = 1;
            // A press on the items starts a real click: its release chooses.
            box->ignoreNextRelease = 0;
        }
        break;
    }
    case ButtonRelease: {
        const XButtonEvent& b = event->xbutton;
        // The flag swallows one release, such as the one belonging to the arrow click that opened
        // the list, and is then used up.
        if (box->ignoreNextRelease) {
            box->ignoreNextRelease = 0;
            break;
        }
        // A press on an item followed by a drag out of the list still accepts on release, unless
        // the pointer is over the arrow. Checking acceptTimer_ keeps at most one accept pending.
        bool onArrow = XtWindow(box->arrowButton) == b.window;
        // The list takes the release into its selection only after this
        // handler, so the choice is read once the event is done.
        if ((box->pressedInList || box->insideList(b.x_root, b.y_root)) && !onArrow &&
            b.button != 4 && b.button != 5 && !box->acceptTimer_)
            box->acceptTimer_ =
                XtAppAddTimeOut(XtWidgetToApplicationContext(box->form), 0, acceptLater, box);
        break;
    }
    case EnterNotify:
        XSetInputFocus(XtDisplay(box->popupShell), XtWindow(box->popupShell), RevertToParent,
                       CurrentTime);
        break;
    default: break;
    }
}

void ZwComboBox2::acceptLater(XtPointer self, XtIntervalId*) {
    auto* box = static_cast<ZwComboBox2*>(self);
    // A timer that has fired is gone from Xt, so its id is cleared before anything else could try
    // to remove it. poppedUp is tested again because the list may have closed in the meantime.
    box->acceptTimer_ = 0;
    if (box->poppedUp)
        box->popdown(true);
}

void ZwComboBox2::listKeyPressed(Widget, XtPointer self, XEvent* event, Boolean*) {
    auto* box = static_cast<ZwComboBox2*>(self);
    if (event->type != KeyPress)
        return;
    // Index 0 gives the key's symbol without modifiers, so Shift or Control does not change the
    // match.
    KeySym sym = XLookupKeysym(&event->xkey, 0);
    // Escape takes the list down without a choice, as a press outside does:
    // left up, it would spend the next click on closing it.
    if (sym == XK_Return || sym == XK_KP_Enter)
        box->popdown(true);
    else if (sym == XK_Escape)
        box->popdown(false);
}

void ZwComboBox2::scrollBarReleased(Widget, XtPointer self, XEvent* event, Boolean*) {
    auto* box = static_cast<ZwComboBox2*>(self);
    // A scroll bar drag that ends over the items would look like a choice, so the next release is
    // marked to be ignored.
    if (event->type == ButtonRelease &&
        box->insideList(event->xbutton.x_root, event->xbutton.y_root))
        box->ignoreNextRelease = 1;
}

void ZwComboBox2::shellConfigured(Widget, XtPointer self, XEvent* event, Boolean*) {
    auto* box = static_cast<ZwComboBox2*>(self);
    if (event->type == ConfigureNotify && box->poppedUp)
        box->placePopup();
}

void ZwComboBox2::formUnmapped(Widget, XtPointer self, XEvent* event, Boolean*) {
    auto* box = static_cast<ZwComboBox2*>(self);
    // Covers the form vanishing by other means than unmanage, for instance when an enclosing
    // window is hidden. It counts as a cancel.
    if (event->type == UnmapNotify && box->poppedUp)
        box->popdown(false);
}

void ZwComboBox2::arrowActivated(Widget, XtPointer self, XtPointer) {
    auto* box = static_cast<ZwComboBox2*>(self);
    // Set before the list opens, so that a release left over from this click does not choose an
    // item. Clicking the arrow while the list is up accepts the current selection.
    box->ignoreNextRelease = 1;
    if (box->poppedUp)
        box->popdown(true);
    else
        box->showPopup();
}

void ZwComboBox2::textActivated(Widget, XtPointer self, XtPointer) {
    // Return in the field opens the list; if it is already up, showPopup first closes it without a
    // choice.
    static_cast<ZwComboBox2*>(self)->showPopup();
}

void ZwComboBox2::textKeyPressed(Widget, XtPointer self, XEvent* event, Boolean*) {
    auto* box = static_cast<ZwComboBox2*>(self);
    // Up and Down follow the arrow button's sensitivity, so disabling the arrow also stops changes
    // by keyboard.
    if (event->type != KeyPress || !box->arrowButton || !XtIsSensitive(box->arrowButton))
        return;
    KeySym sym = XLookupKeysym(&event->xkey, 0);
    if (sym == XK_Up || sym == XK_KP_Up)
        box->selectPrevious();
    else if (sym == XK_Down || sym == XK_KP_Down)
        box->selectNext();
}

// The display is never left grabbed by a box that goes while its list is up.
void ZwComboBox2::formDestroyed(Widget, XtPointer self, XtPointer) {
    // Runs when the widget tree goes before the box does. Once the pointers are forgotten, the
    // destructor finds no form and leaves the dead widgets alone.
    auto* box = static_cast<ZwComboBox2*>(self);
    if (box->acceptTimer_)
        XtRemoveTimeOut(box->acceptTimer_);
    box->acceptTimer_ = 0;
    // Xt takes widgets being destroyed off its grab list itself; the
    // pointer grab is the server's and must be released here.
    if (box->poppedUp && box->grabbed_) {
        Display* display = XtDisplay(box->form);
        // The Xlib call needs just the display, not the list widget, which is being destroyed as
        // well. The flush sends the request at once instead of leaving it in the output buffer.
        XUngrabPointer(display, CurrentTime);
        XFlush(display);
    }
    box->forgetWidgets();
}
