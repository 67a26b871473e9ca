/*
 * Builds a Motif scrolled list with its surrounding title row, child area and button bar, and
 * routes selection, scrolling and menu requests between the widgets and the owner. Options are
 * plain fields that create reads once, laying out the parts from the outside in and then handing
 * the list widget to the model, through which later calls reach it. User selections arrive in one
 * static callback, which picks a virtual method that refreshes the buttons and then calls the
 * owner. The title, the button bar and the bubble see the list through small client objects.
 * Either the destructor or the form's destroy callback ends the link to the widgets, whichever
 * comes first.
 */
#include "widgets/ZwList.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwArrowButtons.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwWheelScroll.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwXmStr.h"

#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/RowColumn.h>

#include <string>

namespace {

// Kind 1 has no case of its own: it and any unknown number become browse.
unsigned char policyOfKind(int kind) {
    switch (kind) {
    case 0: return XmSINGLE_SELECT;
    case 2: return XmMULTIPLE_SELECT;
    case 3: return XmEXTENDED_SELECT;
    default: return XmBROWSE_SELECT;
    }
}

// The same handler is registered under these four names, so the policy can change after create
// without touching the callbacks. create and takeCallbacksOff both walk this array, which keeps
// adding and removing in step.
const char* const selectionCallbacks[] = {XmNbrowseSelectionCallback, XmNmultipleSelectionCallback,
                                          XmNsingleSelectionCallback, XmNextendedSelectionCallback};

}  // namespace

// ---------------------------------------------------------------------------
// The clients

bool ZwList::ListTitleClient::allowsMultiple() {
    return list->selectionKind == 2 || list->selectionKind == 3;
}
bool ZwList::ListTitleClient::hasSelection() {
    return list->xmList() && list->xmList()->hasSelection();
}
// Motif counts positions from 1, so 0 can stand for no position when the list does not exist yet.
int ZwList::ListTitleClient::firstSelectedPosition() {
    return list->xmList() ? list->xmList()->firstSelectedPosition() : 0;
}
// The buttons are refreshed here whatever notify says, so their state follows a selection made by
// the program too.
void ZwList::ListTitleClient::selectPosition(int position, bool notify) {
    if (list->xmList())
        list->xmList()->selectPosition(position, notify);
    list->refreshButtons();
}
bool ZwList::ListTitleClient::selectPositions(const ZtDArray<int>& positions, bool notify) {
    return list->selectPositions(positions, notify);
}
// The order matters: the selection is cleared and the buttons are brought up to date before the
// owner hears of it. deselectAllCallback runs even with notify false. With notify true the list is
// used again after that callback, so the callback must leave it alive.
void ZwList::ListTitleClient::deselectAll(bool notify) {
    if (list->xmList())
        list->xmList()->deselectAll();
    list->refreshButtons();
    if (list->deselectAllCallback)
        list->deselectAllCallback(list, list->deselectAllData);
    if (notify)
        list->notifySelectionChanged();
}
void ZwList::ListTitleClient::showSelection() { list->showSelection(); }
ZtDArray<ZtStr> ZwList::ListTitleClient::itemTexts() { return list->itemTexts(); }
ZtDArray<void*> ZwList::ListTitleClient::allData() { return list->model.allData(); }

bool ZwList::ListBtnsClient::hasSelection() {
    return list->xmList() && list->xmList()->hasSelection();
}
ZtDArray<int> ZwList::ListBtnsClient::selectedPositions() {
    return list->model.selectedPositions();
}
// Needs the list widget, as do the other calls of this client that go straight to the wrapper;
// hasSelection and itemCount can also be asked before create.
int ZwList::ListBtnsClient::topItemPosition() { return list->xmList()->topItemPosition(); }
int ZwList::ListBtnsClient::bottomItemPosition() { return list->xmList()->bottomItemPosition(); }
void ZwList::ListBtnsClient::swapPositions(int first, int second) {
    list->xmList()->swapPositions(first, second);
}
void ZwList::ListBtnsClient::selectPosition(int position, bool notify) {
    list->xmList()->selectPosition(position, notify);
    list->refreshButtons();
}
void ZwList::ListBtnsClient::setTopPosition(int position) {
    list->xmList()->setTopPosition(position);
}
void ZwList::ListBtnsClient::setBottomPosition(int position) {
    list->xmList()->setBottomPosition(position);
}
int ZwList::ListBtnsClient::itemCount() { return list->xmList() ? list->xmList()->itemCount() : 0; }

// The list has a single column, so x is ignored and the column is 1. XmListYToPos counts rows from
// 1 and gives 0 where there is no item, which becomes the false result.
bool ZwList::ItemBubbleClient::itemAt(int* row, int* column, int, int y) {
    *column = 1;
    *row = XmListYToPos(list->listWidget(), static_cast<Position>(y));
    return *row > 0;
}
int ZwList::ItemBubbleClient::rowCount() {
    return list->xmList() ? list->xmList()->itemCount() : 0;
}
ZtStr ZwList::ItemBubbleClient::itemText(int row, int) {
    const char* text = list->xmList() ? list->xmList()->itemText(row) : nullptr;
    return ZtStr(text ? text : "");
}
Widget ZwList::ItemBubbleClient::widget() { return list->listWidget(); }

// ---------------------------------------------------------------------------
// Life cycle

ZwList::ZwList()
    : titleClient(new ListTitleClient(this)),
      buttonsClient(new ListBtnsClient(this)),
      bubbleClient(new ItemBubbleClient(this)),
      barSpacing(ZwCompactLists() ? 5 : 10),
      childAreaSpacing(ZwCompactLists() ? 5 : 10),
      titleSpacing(ZwCompactLists() ? 2 : 5),
      title(titleClient),
      buttons(buttonsClient),
      bubble(bubbleClient) {}

// Works with or without widgets. When the form still exists, the links to this object are cut
// before XtDestroyWidget; when a parent took the form earlier, widgetDestroyed has already cleared
// it and that block is skipped.
ZwList::~ZwList() {
    if (form) {
        // Nothing that names this object stays on a widget: Xt may defer
        // the destruction when it happens inside a callback.
        Widget f = form;
        // Taken off first, so that the destruction requested below cannot call widgetDestroyed
        // with a deleted object. The copy in f is needed because forgetWidgets sets form to null.
        XtRemoveCallback(f, XmNdestroyCallback, widgetDestroyed, this);
        takeCallbacksOff();
        title.detach();
        buttons.deleteButtons();
        forgetWidgets();
        XtDestroyWidget(f);
    }
    ZwRemoveWheelScroll(wheelScroll_);
    wheelScroll_ = nullptr;
    // Covers buttons that were added to a list whose create never ran; after the block above it is
    // a second call.
    buttons.deleteButtons();
    delete titleClient;
    delete buttonsClient;
    delete bubbleClient;
}

// XtRemoveCallback matches on function and client data together, so both must be the same as those
// create passed.
void ZwList::takeCallbacksOff() {
    Widget list = listWidget();
    if (!list)
        return;
    for (const char* name : selectionCallbacks)
        XtRemoveCallback(list, name, selectionCallback, this);
    XtRemoveCallback(list, XmNdefaultActionCallback, defaultActionCallback, this);
}

// Clears pointers and destroys nothing. The null form is what makes manageForm, destroyWidget and
// setSensitive do nothing afterwards.
void ZwList::forgetWidgets() {
    form = innerForm = childArea = popupMenu = nullptr;
    title.forgetWidgets();
    buttons.form = nullptr;
}

// Runs when Xt destroys the form, through its parent or through destroyWidget. The widgets are
// already going away, so this only drops what refers to them; the ZwList object itself lives on.
void ZwList::widgetDestroyed(Widget, XtPointer self, XtPointer) {
    auto* list = static_cast<ZwList*>(self);
    list->buttons.deleteButtons();
    list->forgetWidgets();
}

Widget ZwList::create(Widget parent, const char* formName) {
    return create(parent, formName, ZwArgList());
}

Widget ZwList::create(Widget parent, const char* formName, const ZwArgList& args) {
    // Works on a copy because a default may be added to it. A shadow thickness given by the caller
    // wins over that default.
    ZwArgList formArgs(args);
    if (shadowOnForm && !formArgs.find(XmNshadowThickness, nullptr))
        formArgs.add(XmNshadowThickness, ZwShadowThickness());
    form = ZwCreateFromArgList(XmCreateForm, parent, formName, formArgs);
    XtAddCallback(form, XmNdestroyCallback, widgetDestroyed, this);

    // The inner form exists to hold the margins: 15 left, right and below and 10 above, unless the
    // owner changed the offsets before create.
    ZwArgList innerArgs;
    innerArgs.add(XmNresizePolicy, XmRESIZE_NONE);
    innerArgs.attachFormOffset("L", leftOffset);
    innerArgs.attachFormOffset("R", rightOffset);
    innerArgs.attachFormOffset("T", topOffset);
    innerArgs.attachFormOffset("B", bottomOffset);
    innerForm = ZwCreateFromArgList(XmCreateForm, form, "innerForm", innerArgs);

    // Siblings are created in the order their attachments need: title and bar first, then the
    // child area that sits on the bar, then the list between them. A part that is not wanted stays
    // null and its neighbour attaches to the form instead.
    Widget titleForm = nullptr;
    if (!title.title.isNull() || title.buttonsWanted) {
        ZwArgList t;
        t.attachForm("LRT");
        titleForm = title.create(innerForm, "listTitle", t);
        XtManageChild(titleForm);
    }
    Widget barForm = nullptr;
    if (buttons.hasEntries() || buttons.moveButtonsWanted) {
        ZwArgList b;
        b.attachForm("LRB");
        barForm = buttons.create(innerForm, "btnForm", b);
        XtManageChild(barForm);
    }
    if (childAreaWanted) {
        ZwArgList c;
        c.add(XmNresizePolicy, XmRESIZE_NONE);
        c.attachForm("LR");
        if (barForm)
            c.attachWidgetOffset("B", barForm, barSpacing);
        else
            c.attachForm("B");
        childArea = ZwCreateManagedFromArgList(XmCreateForm, innerForm, "childArea", c);
    }

    ZwArgList l;
    // Sizing items: two of the given width, deleted again below.
    ZwXmStr widthItems[2];
    // Declared outside the block below because the argument list stores the address of this array,
    // which is read when the list is created further down.
    XmString widthTable[2];
    bool sized = widthInCharacters != -1;
    if (sized) {
        // Alternates a wide and a narrow letter so that the width comes near that of ordinary text
        // in a proportional font: 5 characters give "WiWiW".
        std::string text;
        for (int i = 0; i < widthInCharacters; ++i)
            text += i % 2 ? 'i' : 'W';
        widthItems[0] = text.c_str();
        widthItems[1] = text.c_str();
        widthTable[0] = widthItems[0].xmString();
        widthTable[1] = widthItems[1].xmString();
        l.add(XmNitems, widthTable);
        l.add(XmNitemCount, 2);
    }
    // Motif accepts the list size policy at creation only, so changing constantSize later has no
    // effect on an existing list.
    if (constantSize)
        l.add(XmNlistSizePolicy, XmCONSTANT);
    l.add(XmNresizePolicy, XmRESIZE_NONE);
    l.add(XmNvisualPolicy, XmCONSTANT);
    l.add(XmNscrollingPolicy, XmAUTOMATIC);
    // XmCreateScrolledList puts a scrolled window around the list, and that window is the child of
    // innerForm, so these attachments place the window.
    l.attachForm("LR");
    if (titleForm)
        l.attachWidgetOffset("T", titleForm, titleSpacing);
    else
        l.attachForm("T");
    if (childArea)
        l.attachWidgetOffset("B", childArea, childAreaSpacing);
    else if (barForm)
        l.attachWidgetOffset("B", barForm, barSpacing);
    else
        l.attachForm("B");
    if (visibleItemCount != 0)
        l.add(XmNvisibleItemCount, visibleItemCount);
    l.add(XmNshadowThickness, ZwShadowThickness());
    l.add(XmNhighlightThickness, ZwHighlightThickness());
    // Widget and model are given the same policy here; setSelectionPolicy goes through the model
    // once the form exists.
    unsigned char policy = policyOfKind(selectionKind);
    l.add(XmNselectionPolicy, policy);
    model.setSelectionPolicy(policy);
    Widget list = ZwCreateFromArgList(XmCreateScrolledList, innerForm, name.chars(), l);
    // Must come before the bubble and the wheel are set up: listWidget() and verticalScrollBar()
    // find the widget through the model and would give null until now.
    model.takeWidget(list);
    XtManageChild(list);

    if (itemBubbleWanted)
        bubble.install();
    wheelScroll_ = ZwAddWheelScroll(list, verticalScrollBar(), wheelScrolled, this);
    if (sized) {
        // Position 1 twice is intended: after the first deletion the second sizing item has moved
        // up to position 1.
        XmListDeletePos(list, 1);
        XmListDeletePos(list, 1);
    }
    for (const char* callbackName : selectionCallbacks)
        XtAddCallback(list, callbackName, selectionCallback, this);
    XtAddCallback(list, XmNdefaultActionCallback, defaultActionCallback, this);
    // Managed last, when its children are in place, so the layout is worked out once for the whole
    // set.
    XtManageChild(innerForm);
    return form;
}

void ZwList::manage() {
    // Done before the form appears, so the buttons do not show up in an outdated state. manageForm
    // skips this step.
    buttons.refreshButtons();
    manageForm();
}

void ZwList::manageForm() {
    if (form)
        XtManageChild(form);
}

// Called from inside an Xt callback, the destruction is put off until event dispatch ends, so form
// may still be set when this returns. widgetDestroyed clears it.
void ZwList::destroyWidget() {
    if (form)
        XtDestroyWidget(form);
}

void ZwList::setSensitive(bool flag) {
    if (!form)
        return;
    XtSetSensitive(form, flag);
    // The move buttons are redrawn only once realized, because before that they have no window to
    // draw in.
    if (buttons.form && buttons.moveButtons.topForm && XtIsRealized(buttons.moveButtons.topForm))
        buttons.moveButtons.redraw();
}

// The scroll bars belong to the scrolled window, which is the list widget's parent. The result is
// null before create.
Widget ZwList::verticalScrollBar() const {
    Widget bar = nullptr;
    if (listWidget())
        XtVaGetValues(XtParent(listWidget()), XmNverticalScrollBar, &bar, nullptr);
    return bar;
}

Widget ZwList::horizontalScrollBar() const {
    Widget bar = nullptr;
    if (listWidget())
        XtVaGetValues(XtParent(listWidget()), XmNhorizontalScrollBar, &bar, nullptr);
    return bar;
}

void ZwList::wheelScrolled(int newValue, void* self) {
    auto* list = static_cast<ZwList*>(self);
    // Scroll bar values start at 0 and list positions at 1: value 4 puts item 5 at the top.
    if (list->listWidget())
        XmListSetPos(list->listWidget(), newValue + 1);
}

// ---------------------------------------------------------------------------
// Selection

void ZwList::setSelectionPolicy(int kind) {
    // Before create, storing the kind is enough, since create reads it.
    selectionKind = kind;
    if (form)
        model.setSelectionPolicy(policyOfKind(kind));
}

// The buttons are refreshed whatever the model answers; its answer is passed on unchanged.
bool ZwList::selectPositions(const ZtArray<int>& positions, bool notify) {
    bool all = model.selectPositions(positions, notify);
    refreshButtons();
    return all;
}

bool ZwList::selectData(const ZtArray<void*>& data, bool notify) {
    bool all = model.selectData(data, notify);
    refreshButtons();
    return all;
}

bool ZwList::selectData(const ZtList<void*>& data, bool notify) {
    bool all = model.selectData(data, notify);
    refreshButtons();
    return all;
}

// Calls the owner directly, without the virtual methods and without a button refresh, so an
// override of browseSelected is not reached from here. Browse calls the owner even with nothing
// selected, as after deselectAll, whereas browseSelected checks for a selection first.
void ZwList::notifySelectionChanged() {
    switch (selectionKind) {
    case 2:
        if (multipleCallback)
            multipleCallback(this, multipleData);
        break;
    case 3:
        if (extendedCallback)
            extendedCallback(this, extendedData);
        break;
    case 0: break;
    default:
        if (browseCallback)
            browseCallback(this, browseData);
        break;
    }
}

void ZwList::selectionCallback(Widget, XtPointer self, XtPointer callData) {
    auto* list = static_cast<ZwList*>(self);
    auto* cbs = static_cast<XmListCallbackStruct*>(callData);
    // Browse is the starting value, so it also covers XmCR_BROWSE_SELECT, an unexpected reason and
    // a call with neither call data nor widget.
    unsigned char policy = XmBROWSE_SELECT;
    if (cbs) {
        switch (cbs->reason) {
        case XmCR_SINGLE_SELECT: policy = XmSINGLE_SELECT; break;
        case XmCR_MULTIPLE_SELECT: policy = XmMULTIPLE_SELECT; break;
        case XmCR_EXTENDED_SELECT: policy = XmEXTENDED_SELECT; break;
        default: break;
        }
    } else if (list->listWidget()) {
        // Called with no call data: the callback of the widget's policy.
        XtVaGetValues(list->listWidget(), XmNselectionPolicy, &policy, nullptr);
    }
    // The methods are virtual, so a subclass can replace the handling of one kind while this
    // function stays the single entry point from Motif.
    switch (policy) {
    case XmSINGLE_SELECT: list->singleSelected(); break;
    case XmMULTIPLE_SELECT: list->multipleSelected(); break;
    case XmEXTENDED_SELECT: list->extendedSelected(); break;
    default: list->browseSelected(); break;
    }
}

// Motif calls this for a double click or the activate key on an item; it goes on through the
// virtual defaultAction to the button bar.
void ZwList::defaultActionCallback(Widget, XtPointer self, XtPointer) {
    static_cast<ZwList*>(self)->defaultAction();
}

// The buttons are refreshed first and nothing of the object is used after the owner's callback.
// The three methods below keep the same order.
void ZwList::browseSelected() {
    refreshButtons();
    if (browseCallback && xmList() && xmList()->hasSelection())
        browseCallback(this, browseData);
}

// Calls the owner without checking for a selection: in this mode a click can deselect the last
// item, and the owner has to hear of that as well.
void ZwList::multipleSelected() {
    refreshButtons();
    if (multipleCallback)
        multipleCallback(this, multipleData);
}

void ZwList::singleSelected() {
    refreshButtons();
    if (singleCallback)
        singleCallback(this, singleData);
}

void ZwList::extendedSelected() {
    refreshButtons();
    if (extendedCallback)
        extendedCallback(this, extendedData);
}

void ZwList::defaultAction() { buttons.defaultAction(); }

// ---------------------------------------------------------------------------
// Items

void ZwList::addItems(const ZtArray<ZtStr>& labels, const ZtArray<void*>& data) {
    // One past the last item means append: with 3 items the position is 4. Without a list widget
    // the model is given 0.
    insertItems(labels, data, xmList() ? xmList()->itemCount() + 1 : 0);
}

void ZwList::addItems(const ZtList<ZtStr>& labels, const ZtList<void*>& data) {
    insertItems(labels, data, xmList() ? xmList()->itemCount() + 1 : 0);
}

void ZwList::insertItems(const ZtArray<ZtStr>& labels, const ZtArray<void*>& data, int position) {
    model.insertItems(labels, data, position);
    refreshButtons();
}

// Copies both lists in order, so the label and the data pointer at the same index still belong
// together, then uses the array version, which also refreshes the buttons.
void ZwList::insertItems(const ZtList<ZtStr>& labels, const ZtList<void*>& data, int position) {
    ZtDArray<ZtStr> labelArray;
    ZtDArray<void*> dataArray;
    for (ZtStr& label : labels.items())
        labelArray.append(label);
    for (void*& d : data.items())
        dataArray.append(d);
    insertItems(labelArray, dataArray, position);
}

// Does not refresh the buttons, unlike insertItems; a caller whose button state depends on the
// replaced item calls refreshButtons itself.
void ZwList::replaceItem(void* data, const ZtStr& text, bool keepPositions) {
    model.replaceItem(data, text, keepPositions);
}

ZtDArray<ZtStr> ZwList::itemTexts() const {
    ZtDArray<ZtStr> texts;
    if (!listWidget())
        return texts;
    XmStringTable items = nullptr;
    int n = 0;
    // The table obtained here is the widget's own, not a copy, so it must not be freed or changed.
    XtVaGetValues(listWidget(), XmNitems, &items, XmNitemCount, &n, nullptr);
    texts.setSize(n);
    for (int i = 0; i < n; ++i) {
        char* text = ZwUnparseXmString(items[i]);
        // Placement new builds each string in the storage setSize provided, so each slot is
        // constructed exactly once. An item that cannot be unparsed still takes its slot, which
        // keeps index i in step with list position i + 1.
        new (static_cast<void*>(texts.items + i)) ZtStr(text ? text : "");
        XtFree(text);
    }
    return texts;
}

ZtList<ZtStr*> ZwList::itemTextList() const {
    ZtList<ZtStr*> list;
    ZtDArray<ZtStr> texts = itemTexts();
    // The texts are copied to the heap because the local array ends with this function.
    for (int i = 0; i < texts.count; ++i)
        list.append(new ZtStr(texts.items[i]));
    return list;
}

// ---------------------------------------------------------------------------
// Scrolling and buttons

void ZwList::showPosition(int position) {
    // Both directions work by setting the bottom item. With 10 visible rows and top 11, position 3
    // sets the bottom to 12, so rows 3 to 12 show; position 25 sets the bottom to 25, so rows 16
    // to 25 show. Positions 11 to 20 cause no scrolling.
    Widget list = listWidget();
    if (!list)
        return;
    int visible = 0, top = 0;
    XtVaGetValues(list, XmNvisibleItemCount, &visible, XmNtopItemPosition, &top, nullptr);
    if (position < top)
        XmListSetBottomPos(list, position + visible - 1);
    else if (position >= top + visible)
        XmListSetBottomPos(list, position);
}

void ZwList::showData(const void* data) {
    if (xmList())
        showPosition(xmList()->positionOf(data));
}

void ZwList::showSelection() {
    ZtDArray<int> selected = selectedPositions();
    if (selected.count == 0)
        return;
    // The first item is shown last so that it wins when both do not fit. With 10 rows, top 1 and
    // items 12 and 18 selected, the first call shows 9 to 18 and the second changes nothing; with
    // 5 and 30 the list ends up starting at 5.
    showPosition(selected.items[selected.count - 1]);
    showPosition(selected.items[0]);
}

// Add buttons before create, which makes a bar only if there are entries or move buttons are
// wanted at that time.
ZwListButton<ZwList>* ZwList::addButton(const char* label, ZwListBtns<ZwList>::Callback callback,
                                        void* data, bool needsSelection, bool isDefault) {
    return buttons.addButton(label, callback, data, needsSelection, isDefault);
}

ZwListButton<ZwList>* ZwList::addButton(const char* label, ZwListBtns<ZwList>::Callback callback,
                                        ZwListBtns<ZwList>::SensitivityCallback sensitivity,
                                        void* data, bool isDefault) {
    return buttons.addButton(label, callback, sensitivity, data, isDefault);
}

void ZwList::addMoveButtons(const char* label, ZwListBtns<ZwList>::MoveCallback moved,
                            void* movedData, ZwListBtns<ZwList>::CanMoveCallback canMove,
                            void* canMoveData, ZwListBtns<ZwList>::StateCallback state,
                            void* stateData, ZwListBtns<ZwList>::MoveCallback move,
                            void* moveData) {
    buttons.addMoveButtons(label, moved, movedData, canMove, canMoveData, state, stateData, move,
                           moveData);
}

// ---------------------------------------------------------------------------
// Popup menu

void ZwList::setPopupMenu(Widget menu) {
    // Motif posts the menu: a press and drag chooses on the release, a
    // click keeps it up until the next click.
    if (popupMenu && popupMenu != menu)
        XtVaSetValues(popupMenu, XmNpopupEnabled, XmPOPUP_DISABLED, nullptr);
    // Automatic mode lets Motif post the menu by itself, with no button handler here. A null menu
    // skips this, leaving the previous one disabled but not destroyed.
    if (menu)
        XtVaSetValues(menu, XmNpopupEnabled, XmPOPUP_AUTOMATIC, nullptr);
    // The pointer is used again on the next call, so a menu that is to be destroyed on its own
    // must first be replaced here, for instance by null.
    popupMenu = menu;
}

// Works only after create, because the menu becomes a child of the list widget and is destroyed
// with it. It is returned unmanaged, ready for the caller to fill. A second call disables the
// earlier menu, which stays a child of the list.
Widget ZwList::createPopupMenu() {
    if (!listWidget())
        return nullptr;
    Widget menu = XmCreatePopupMenu(listWidget(), const_cast<char*>("popupMenu"), nullptr, 0);
    XtVaSetValues(menu, XmNshadowThickness, ZwShadowThickness(), nullptr);
    setPopupMenu(menu);
    return menu;
}
