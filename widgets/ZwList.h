// ZwList: the library's flat list: a Motif scrolled list inside a form,
// with an optional title row above it ("U" and "S" included, ZwListTitle),
// an optional empty child area for the owner and an optional button bar
// below it (ZwListBtns). Items carry the owner's data pointers through the
// list model (ZwListModel) and its wrapper (ZwXmList). Selection changes
// call owner functions with a user-data word; button 3 posts a popup menu;
// the mouse wheel scrolls; an optional bubble shows the full text of the
// item under the pointer.
//
// Lifecycle: construct, set the options, the title and the buttons, create,
// fill, manage. The list owns its widgets: the destructor destroys them
// unless a parent's destruction took them first (the list then forgets
// them).
#pragma once

#include "widgets/ZwItemBubble.h"
#include "widgets/ZwListBtns.h"
#include "widgets/ZwListModel.h"
#include "widgets/ZwListTitle.h"

#include "base/ZtArray.h"
#include "base/ZtList.h"
#include "base/ZtStr.h"

#include <X11/Intrinsic.h>

class ZwArgList;
struct ZwWheelScroll;

class ZwList {
public:
    using Callback = void (*)(ZwList* list, void* data);

    class ListTitleClient : public ZwListTitleClient<ZwList> {
    public:
        using ZwListTitleClient<ZwList>::ZwListTitleClient;
        bool allowsMultiple() override;
        bool hasSelection() override;
        int firstSelectedPosition() override;
        void selectPosition(int position, bool notify) override;
        bool selectPositions(const ZtDArray<int>& positions, bool notify) override;
        void deselectAll(bool notify) override;
        void showSelection() override;
        ZtDArray<ZtStr> itemTexts() override;
        ZtDArray<void*> allData() override;
    };
    class ListBtnsClient : public ZwListBtnsClient<ZwList> {
    public:
        using ZwListBtnsClient<ZwList>::ZwListBtnsClient;
        bool hasSelection() override;
        ZtDArray<int> selectedPositions() override;
        int topItemPosition() override;
        int bottomItemPosition() override;
        void swapPositions(int first, int second) override;
        void selectPosition(int position, bool notify) override;
        void setTopPosition(int position) override;
        void setBottomPosition(int position) override;
        int itemCount() override;
    };
    class ItemBubbleClient : public ZwListItemBubbleHandler::ListClient {
    public:
        explicit ItemBubbleClient(ZwList* list) : list(list) {}
        bool itemAt(int* row, int* column, int x, int y) override;
        int rowCount() override;
        ZtStr itemText(int row, int column) override;
        Widget widget() override;
        ZwList* list;
    };

    ZwList();
    virtual ~ZwList();
    ZwList(const ZwList&) = delete;
    ZwList& operator=(const ZwList&) = delete;

    // -----------------------------------------------------------------------
    // [SECTION] Options, before create

    ListTitleClient* titleClient;
    ListBtnsClient* buttonsClient;
    ItemBubbleClient* bubbleClient;
    ZtStr name = "scrolledList";  // of the scrolled list
    int selectionKind = 1;        // 0 single, 1 browse, 2 multiple, 3 extended
    bool childAreaWanted = false;
    int widthInCharacters = -1;  // -1: no width hint
    int visibleItemCount = 0;    // 0: not set
    bool shadowOnForm = true;
    int leftOffset = 15, rightOffset = 15, topOffset = 10, bottomOffset = 15;
    unsigned short barSpacing;        // 5 with compact lists, else 10
    unsigned short childAreaSpacing;  // 5 with compact lists, else 10
    unsigned short titleSpacing;      // 2 with compact lists, else 5
    bool constantSize = true;         // "listSizePolicy" XmCONSTANT
    bool itemBubbleWanted = false;

    // Owner callbacks; null: none.
    Callback deselectAllCallback = nullptr;  // after "U" or a pattern cleared it
    void* deselectAllData = nullptr;
    Callback singleCallback = nullptr;
    void* singleData = nullptr;
    Callback browseCallback = nullptr;
    void* browseData = nullptr;
    Callback multipleCallback = nullptr;
    void* multipleData = nullptr;
    Callback extendedCallback = nullptr;
    void* extendedData = nullptr;

    ZwListModel model;
    ZwListTitle title;
    ZwListBtns<ZwList> buttons;
    ZwListItemBubbleHandler bubble;

    // -----------------------------------------------------------------------
    // [SECTION] Widgets

    // The form name with the caller's arguments, "innerForm", "listTitle",
    // "childArea", "btnForm" and the scrolled list. The form stays
    // unmanaged until manage.
    Widget create(Widget parent, const char* name, const ZwArgList& args);
    Widget create(Widget parent, const char* name);
    // Brings the buttons up to date, then manages the form.
    void manage();
    void manageForm();
    void destroyWidget();
    void setSensitive(bool flag);
    Widget widget() const { return form; }
    Widget listWidget() const { return model.widget(); }
    ZwXmList* xmList() const { return model.list(); }
    Widget verticalScrollBar() const;
    Widget horizontalScrollBar() const;

    Widget form = nullptr;
    Widget innerForm = nullptr;
    Widget childArea = nullptr;
    Widget popupMenu = nullptr;

    // -----------------------------------------------------------------------
    // [SECTION] Selection

    // 0 single, 1 browse, 2 multiple, 3 extended (any other: browse); the
    // widget takes it at once when it exists.
    void setSelectionPolicy(int kind);
    bool selectPositions(const ZtArray<int>& positions, bool notify);
    bool selectData(const ZtArray<void*>& data, bool notify);
    bool selectData(const ZtList<void*>& data, bool notify);
    // The owner callback of the selection kind (nothing for single).
    void notifySelectionChanged();
    int selectedItemCount() const { return model.selectedItemCount(); }
    ZtDArray<ZtStr> selectedTexts() const { return model.selectedTexts(); }
    ZtDArray<void*> selectedData() const { return model.selectedData(); }
    ZtDArray<int> selectedPositions() const { return model.selectedPositions(); }
    void refreshButtons() { buttons.refreshButtons(); }

    // -----------------------------------------------------------------------
    // [SECTION] Items

    void addItems(const ZtArray<ZtStr>& labels, const ZtArray<void*>& data);
    void addItems(const ZtList<ZtStr>& labels, const ZtList<void*>& data);
    void insertItems(const ZtArray<ZtStr>& labels, const ZtArray<void*>& data, int position);
    void insertItems(const ZtList<ZtStr>& labels, const ZtList<void*>& data, int position);
    void replaceItem(void* data, const ZtStr& text, bool keepPositions);
    ZtDArray<ZtStr> itemTexts() const;
    // Newly allocated texts; the caller deletes them.
    ZtList<ZtStr*> itemTextList() const;

    // -----------------------------------------------------------------------
    // [SECTION] Scrolling and buttons

    // Scrolls an item above the top to the top and one below the last
    // visible one to the bottom; a visible item stays where it is.
    void showPosition(int position);
    void showData(const void* data);
    // The last selected item, then the first; nothing without a selection.
    void showSelection();
    ZwListButton<ZwList>* addButton(const char* label, ZwListBtns<ZwList>::Callback callback,
                                    void* data, bool needsSelection, bool isDefault);
    ZwListButton<ZwList>* addButton(const char* label, ZwListBtns<ZwList>::Callback callback,
                                    ZwListBtns<ZwList>::SensitivityCallback sensitivity, void* data,
                                    bool isDefault);
    void addButtonSpace() { buttons.addSpace(); }
    void addButtonRowBreak() { buttons.addRowBreak(); }
    void addMoveButtons(const char* label, ZwListBtns<ZwList>::MoveCallback moved, void* movedData,
                        ZwListBtns<ZwList>::CanMoveCallback canMove, void* canMoveData,
                        ZwListBtns<ZwList>::StateCallback state, void* stateData,
                        ZwListBtns<ZwList>::MoveCallback move, void* moveData);
    void deleteButtons() { buttons.deleteButtons(); }

    // -----------------------------------------------------------------------
    // [SECTION] Popup menu on button 3

    // A popup menu of the list widget that button 3 posts over the list:
    // pressed and dragged it chooses on the release, clicked it stays up
    // until the next click. Null: none (the menu set before is not posted
    // any more).
    void setPopupMenu(Widget menu);
    Widget createPopupMenu();

    // -----------------------------------------------------------------------
    // [SECTION] Selection callbacks of the widget (also reached by notify)

    virtual void browseSelected();
    virtual void multipleSelected();
    virtual void singleSelected();
    virtual void extendedSelected();
    virtual void defaultAction();

private:
    void forgetWidgets();
    void takeCallbacksOff();
    static void widgetDestroyed(Widget, XtPointer self, XtPointer);
    static void selectionCallback(Widget, XtPointer self, XtPointer callData);
    static void defaultActionCallback(Widget, XtPointer self, XtPointer);
    static void wheelScrolled(int newValue, void* self);

    ZwWheelScroll* wheelScroll_ = nullptr;
};
