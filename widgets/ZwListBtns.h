// ZwListBtns: the button bar under a flat list: push buttons that act on
// the list's items, optionally a pair of arrows that move the selected
// item up or down, and the handling of a double click on an item. The bar
// keeps each button's sensitivity in step with the list (the list asks it
// to refresh after every change of its items or selection) and talks to the
// list only through ZwListBtnsClient. Everything is added before the bar is
// created; records added later never get a widget.
//
// Button kinds: 0 never changed by the bar, 1 sensitive exactly while the
// list has a selection, 2 sensitive exactly when its sensitivity callback
// says so (never without one).
#pragma once

#include "widgets/ZwArrowButtons.h"
#include "widgets/ZwButtonRow.h"

#include "base/ZtArray.h"
#include "base/ZtStr.h"

#include <X11/Intrinsic.h>

#include <memory>
#include <vector>

class ZwArgList;

// What the bar asks of its list.
template <class T>
class ZwListBtnsClient {
public:
    explicit ZwListBtnsClient(T* list) : list(list) {}
    virtual ~ZwListBtnsClient() = default;
    virtual bool hasSelection() = 0;
    virtual ZtDArray<int> selectedPositions() = 0;
    virtual int topItemPosition() = 0;
    virtual int bottomItemPosition() = 0;
    virtual void swapPositions(int first, int second) = 0;
    virtual void selectPosition(int position, bool notify) = 0;
    virtual void setTopPosition(int position) = 0;
    virtual void setBottomPosition(int position) = 0;
    virtual int itemCount() = 0;

    T* list;  // the first argument of every callback of the bar
};

// The toolkit-neutral side of a bar: what the list calls after a change.
class ZuListBtnsBase {
public:
    virtual ~ZuListBtnsBase() = default;
    virtual bool isNotCreated() = 0;
    virtual void refreshButtons() = 0;
    virtual bool hasMoveButtons() = 0;
    virtual void refreshMoveButtonState() = 0;
    void refreshMoveButtons() {
        if (hasMoveButtons())
            refreshMoveButtonState();
    }
};

// One button of a bar.
template <class T>
class ZwListButton {
public:
    using Callback = void (*)(T* list, void* data);
    using SensitivityCallback = bool (*)(T* list, void* data, ZwListBtnsClient<T>* client);

    ZwListButton() = default;
    // Takes its destroy callback off the widget and destroys it.
    virtual ~ZwListButton();
    ZwListButton(const ZwListButton&) = delete;
    ZwListButton& operator=(const ZwListButton&) = delete;
    virtual bool isNotCreated() { return widget == nullptr; }

    int kind = 0;
    ZwListBtnsClient<T>* client = nullptr;
    Widget widget = nullptr;  // null until created and after its destruction
    ZtStr label;
    Callback activateCallback = nullptr;
    void* userData = nullptr;
    bool isDefault = false;  // pressed by a double click on an item
    bool hidden = false;     // keeps its place, never shown
    SensitivityCallback sensitivityCallback = nullptr;

    static void activated(Widget, XtPointer self, XtPointer);
    static void widgetDestroyed(Widget, XtPointer self, XtPointer);
};

template <class T>
class ZwListBtns : public ZuListBtnsBase {
public:
    using Callback = typename ZwListButton<T>::Callback;
    using SensitivityCallback = typename ZwListButton<T>::SensitivityCallback;
    using DefaultActionCallback = void (*)(T* list, void* data, ZwListBtnsClient<T>* client);
    // Direction 0 is up, 1 down.
    using MoveCallback = void (*)(T* list, void* data, int direction);
    using CanMoveCallback = bool (*)(T* list, void* data, int direction);
    // 0 up only, 1 down only, 2 both, 3 neither; anything else changes
    // nothing.
    using StateCallback = int (*)(T* list, void* data);

    explicit ZwListBtns(ZwListBtnsClient<T>* client);
    ~ZwListBtns() override;
    ZwListBtns(const ZwListBtns&) = delete;
    ZwListBtns& operator=(const ZwListBtns&) = delete;

    // --- Building, before create
    ZwListButton<T>* addButton(const char* label, Callback activate, void* data,
                               bool needsSelection, bool isDefault);
    ZwListButton<T>* addButton(const char* label, Callback activate,
                               SensitivityCallback sensitivity, void* data, bool isDefault);
    // A hidden kind-0 button that only takes a place in the row.
    void addSpace();
    // The next entry starts a new row.
    void addRowBreak();
    // The arrow pair takes the next place in the row.
    void addMoveButtons(const char* label, MoveCallback moved, void* movedData,
                        CanMoveCallback canMove, void* canMoveData, StateCallback state,
                        void* stateData, MoveCallback move, void* moveData);
    bool hasEntries() const { return !entries.empty(); }

    // The form name (unmanaged) with "button<i>" for the entry at index i
    // and "moveButton" for the arrow pair, rows laid out by a button row.
    Widget create(Widget parent, const char* name, const ZwArgList& args);
    // Deletes every button record (each destroys its widget) and forgets
    // the form and the move buttons' settings; row breaks, the layout and
    // the default action stay.
    void deleteButtons();

    bool isNotCreated() override { return form == nullptr; }
    void refreshButtons() override;
    bool hasMoveButtons() override { return moveButtons.topForm != nullptr; }
    void refreshMoveButtonState() override;
    // A double click on an item: every sensitive default button's activate
    // callback in entry order, then the default-action callback.
    void defaultAction();
    void moveUp();
    void moveDown();

    Widget form = nullptr;
    ZwListBtnsClient<T>* client;            // not owned
    std::vector<ZwListButton<T>*> entries;  // owned; null marks the arrow pair
    ZtDArray<int> rowBreaks;                // entry indices that start a row
    unsigned short topOffset;               // a row below the one above
    unsigned short buttonMarginWidth = 10;
    unsigned short buttonMarginHeight = 2;
    ZwButtonRow rowLayout;
    ZwArrowButtons moveButtons;
    DefaultActionCallback defaultActionCallback = nullptr;
    void* defaultActionData = nullptr;
    bool moveButtonsWanted = false;
    ZtStr moveLabel;
    MoveCallback movedCallback = nullptr;
    void* movedData = nullptr;
    CanMoveCallback canMoveCallback = nullptr;
    void* canMoveData = nullptr;
    StateCallback stateCallback = nullptr;
    void* stateData = nullptr;
    MoveCallback moveCallback = nullptr;
    void* moveData = nullptr;

private:
    ZwListButton<T>* append(const char* label, int kind, Callback activate, void* data,
                            bool isDefault);
    void createMoveButtons(Widget top);
    void move(int direction);
    static void upPressed(ZwArrowButtons*, void* self, void*);
    static void downPressed(ZwArrowButtons*, void* self, void*);

    // Cleared by the destructor: the owner's callbacks may delete the list.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
