// ZwComboBox2: the library's combo box: an optional label, a text field and
// an arrow button in a form, and a list (ZwList) that drops down below the
// field in an override-redirect shell of its own (above it when it would
// leave the screen). Picking an item copies its text into the field and
// calls the owner's value callback; Return in the list picks the selected
// item, Escape takes the list down without a choice. A read-only box
// shows its first item at once; an editable one keeps the field empty
// until an item is chosen.
//
// While the list is up, the pointer is grabbed on the list; the
// grab is released whenever the list goes down, when the box is destroyed
// or unmanaged with its list up, and when taking it fails, so the display
// is never left grabbed.
#pragma once

#include "widgets/ZwList.h"

#include "base/ZtArray.h"
#include "base/ZtStr.h"

#include <X11/Intrinsic.h>

class ZwArgList;

class ZwComboBox2 {
public:
    using ValueCallback = void (*)(ZwComboBox2* box, void* data);

    ZwComboBox2();
    // Takes its handlers off the widgets that still exist and releases a
    // grab; the widgets go with the owner's widget tree.
    virtual ~ZwComboBox2();
    ZwComboBox2(const ZwComboBox2&) = delete;
    ZwComboBox2& operator=(const ZwComboBox2&) = delete;

    // -----------------------------------------------------------------------
    // [SECTION] Set-up

    void setLabel(const char* text, int offset);
    void setColumns(int n);
    void setVisibleItemCount(int n) { visibleItems = n; }
    void setEditable(bool flag);
    // The form name (unmanaged) with "dummyDefaultBtn", "label", "innerForm",
    // "arrowFrame" with "arrowButton", "comboBoxText", and the popup shell
    // "comboBoxShell" holding the list "comboBoxList".
    virtual Widget create(Widget parent, const char* name);
    virtual Widget create(Widget parent, const char* name, const ZwArgList& args);
    void manage();
    void unmanage();
    bool isManaged() const;
    // The arrow button only; Up and Down in the field follow it.
    void setSensitive(bool flag);
    Widget widget() const { return form; }

    // -----------------------------------------------------------------------
    // [SECTION] Text

    // The field's text without trailing blanks.
    ZtStr text() const;
    void setText(const char* text);
    void setText(const ZtStr& text) { setText(text.chars()); }

    // -----------------------------------------------------------------------
    // [SECTION] Items

    void addItems(const ZtArray<ZtStr>& labels, const ZtArray<void*>& data);
    void appendItem(const char* text, void* data);
    void replaceItem(void* data, const char* text);
    void deleteAllItems();
    void deletePosition(int position);
    void deleteData(const void* data);
    // count consecutive items (at least one) from the item of data.
    void deleteItems(const void* data, int count);
    bool replaceData(const void* oldData, void* newData);
    bool swapPositions(int first, int second);
    bool swapData(const void* first, const void* second);
    int positionOf(const void* data) const;
    void* dataAt(int position) const;
    void allData(ZtDArray<void*>& data) const;
    int itemCount() const;

    // -----------------------------------------------------------------------
    // [SECTION] Selection

    // After each: the field shows the first selected item's text and the
    // box remembers its position (0 when nothing is selected).
    void selectText(const char* text, bool notify);
    void selectPosition(int position, bool notify);
    // With notify, the value callback when the position changed (or always
    // with notifyAlways).
    void selectData(const void* data, bool notify);
    // Up and Down: one item back or on, with the value callback; the bell at
    // the ends. With nothing selected Down selects the first item and Up
    // rings the bell.
    void selectPrevious();
    void selectNext();
    void notifyIfChanged(int previousPosition);
    int rememberedPosition() const { return remembered; }

    // -----------------------------------------------------------------------
    // [SECTION] The drop-down list

    void showPopup();
    // Takes the list down; accepting copies the selected item to the field
    // and tells the owner when the choice changed.
    void popdown(bool accept);
    void cancelPopup() { popdown(false); }
    bool isPoppedUp() const { return poppedUp != 0; }

    // -----------------------------------------------------------------------
    // [SECTION] Options and widgets

    Widget form = nullptr;
    Widget label = nullptr;
    Widget innerForm = nullptr;
    Widget textField = nullptr;
    Widget arrowButton = nullptr;
    Widget popupShell = nullptr;
    Widget topShell = nullptr;
    ZwList list;
    ZtStr labelText;
    int editable = 0;
    int labelOffset = 3;
    int useBackground = 0;
    Pixel background = 0;
    int poppedUp = 0;
    int caretToEnd = 0;
    ValueCallback valueCallback = nullptr;
    void* valueData = nullptr;
    int remembered = 0;  // position of the item the field shows; 0: none
    int columns = 1;
    int visibleItems = 10;
    int ignoreNextRelease = 0;
    int pressedInList = 0;
    int notifyAlways = 0;

private:
    void createPopup();
    void placePopup();
    void afterSelection();
    void releaseGrab();
    void forgetWidgets();
    void removeHandlers();
    bool insideList(int rootX, int rootY) const;
    bool insideShell(int rootX, int rootY) const;

    static void arrowActivated(Widget, XtPointer self, XtPointer);
    static void textActivated(Widget, XtPointer self, XtPointer);
    static void textKeyPressed(Widget, XtPointer self, XEvent* event, Boolean*);
    static void shellEvent(Widget, XtPointer self, XEvent* event, Boolean*);
    static void acceptLater(XtPointer self, XtIntervalId*);
    static void listKeyPressed(Widget, XtPointer self, XEvent* event, Boolean*);
    static void scrollBarReleased(Widget, XtPointer self, XEvent* event, Boolean*);
    static void shellConfigured(Widget, XtPointer self, XEvent* event, Boolean*);
    static void formDestroyed(Widget, XtPointer self, XtPointer);
    static void formUnmapped(Widget, XtPointer self, XEvent* event, Boolean*);

    Widget listWidget_ = nullptr;  // where listKeyPressed is
    Widget scrollBar_ = nullptr;   // where scrollBarReleased is
    bool grabbed_ = false;         // the pointer grab is ours
    bool arrowInGrabList_ = false;
    XtIntervalId acceptTimer_ = 0;  // an accepting popdown after a release in the list
};
