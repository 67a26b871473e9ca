// ZwXmList: binds one Motif list widget (XmList) to an array of opaque data
// pointers, one per item and in item order, so that an owner addresses its
// items either by 1-based position or by the pointer it attached when
// adding them. The widget shows only texts; the wrapper keeps the link to
// the owner's objects. It neither owns the widget nor the data.
//
// The array matches the widget's items as long as items are added, moved
// and removed only through the wrapper. Positions outside 1..count and data
// pointers that are not in the list change nothing and give 0, false or
// null, except where an operation says otherwise (selecting, scrolling and
// inserting at an absent pointer act on the last item or append, as the
// list widget does for position 0).
//
// Item texts are plain text made into compound strings with the default
// tag; they are shown, never used as formats.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <vector>

class ZwXmList {
public:
    static constexpr unsigned kMagic = 9536115;

    // The widget is expected to be empty.
    explicit ZwXmList(Widget list);
    // Forgets the widget (never touches it) and frees the data array.
    ~ZwXmList();
    ZwXmList(const ZwXmList&) = delete;
    ZwXmList& operator=(const ZwXmList&) = delete;

    // --- State
    // The magic is wrong, or the widget is null or not an XmList.
    bool isInvalid() const;
    Widget widget() const { return list_; }
    int itemCount() const;
    int visibleItemCount() const;
    int topItemPosition() const;
    int bottomItemPosition() const;
    // The data array (null when empty) and its count.
    void* const* data(int* count) const;
    int count() const { return static_cast<int>(data_.size()); }
    void* firstData() const;
    void* lastData() const;
    // Null, or nothing set, outside 1..count.
    void* dataAt(int position) const;
    bool setDataAt(int position, void* data);
    bool containsData(const void* data) const { return positionOf(data) > 0; }
    // The first equal entry, 0 when absent.
    int positionOf(const void* data) const;
    bool itemExists(const char* text) const;
    int itemPosition(const char* text) const;

    // --- Adding (always unselected). A position of 0, below 0 or past the
    // end appends.
    void insertItem(const char* text, void* data, int position);
    void appendItem(const char* text, void* data) { insertItem(text, data, count() + 1); }
    // Before the item of before; appends when before is absent.
    void insertItemBefore(const char* text, void* data, const void* before);
    // Nothing when n <= 0; one insertion into the widget. A null data
    // array attaches null pointers.
    void insertItems(const char* const* texts, void* const* data, int n, int position);

    // --- Scrolling (an absent pointer scrolls to the last item)
    void setTopPosition(int position);
    void setBottomPosition(int position);
    void setTopData(const void* data);
    void setBottomData(const void* data);

    // --- Selection. notify makes the widget call its own selection
    // callbacks.
    void selectPosition(int position, bool notify);
    // An absent pointer selects the last item.
    void selectData(const void* data, bool notify);
    // Adds each item to the selection in order (in a browse or single list
    // the last one stays selected); only the last carries notify.
    void selectDataItems(const void* const* data, int n, bool notify);
    // The item with the text, scrolled to the bottom; false when none has it.
    bool selectItem(const char* text, bool notify);
    // Replaces the whole selection: a browse or single list takes the first
    // position only; a multiple or extended list every position in range.
    // False when any position is out of range (the others are selected).
    bool selectPositions(const int* positions, int n, bool notify);
    bool deselectData(const void* data);
    void deselectAll();
    bool hasSelection() const;
    // 0 when nothing is selected.
    int firstSelectedPosition() const;
    // malloc'ed arrays the caller frees; null and 0 when nothing is
    // selected.
    void selectedPositions(int** positions, int* count) const;
    void allSelectedData(void*** data, int* count) const;
    // Null when nothing is selected.
    void* selectedData() const;
    bool isPositionSelected(int position) const;
    bool isDataSelected(const void* data) const;

    // --- Texts. The result lives in one buffer shared by every wrapper:
    // valid until the next call of any of the three. Null outside the list.
    const char* itemText(int position) const;
    const char* dataText(const void* data) const;
    const char* selectedText() const;

    // --- Replacing. The selection follows the data pointers across
    // replaceItems; with keepPositions it stays on the same positions.
    void replaceItems(XmString* strings, int n, int position);
    bool replaceItemAt(int position, const char* text, bool keepPositions);
    bool setItemText(int position, const char* text) { return replaceItemAt(position, text, true); }
    bool setDataText(const void* data, const char* text);
    bool setDataTextKeepPositions(const void* data, const char* text);
    // The widget is not touched.
    bool replaceData(const void* oldData, void* newData);

    // --- Deleting
    bool deletePosition(int position);
    bool deleteData(const void* data);
    bool deleteSelected();
    // Positions out of range and repeated ones are passed over; the others
    // go in one deletion. Returns how many items went.
    int deletePositions(const int* positions, int n);
    int deleteDataItems(const void* const* data, int n);
    void deleteAllItems();

    // --- Reordering. Swapping keeps the selected positions; moving keeps
    // the selection on the moved data.
    bool swapPositions(int first, int second);
    bool swapData(const void* first, const void* second);
    bool moveData(const void* data, int target);
    // To just after the reference item (to 1 when it is absent).
    bool moveDataAfter(const void* data, const void* reference);
    bool moveDataToTop(const void* data) { return moveData(data, 1); }

    // The positions of n pointers (0 for absent ones), in one pass over the
    // list when n is large.
    void positionsOf(const void* const* data, int n, int* positions) const;

private:
    bool inRange(int position) const { return position >= 1 && position <= count(); }
    unsigned char selectionPolicy() const;
    // Selects the positions in addition to the present selection (in a
    // multiple or extended list); already selected ones stay selected.
    void addToSelection(const int* positions, int n);
    void notifySelection();

    unsigned magic_ = kMagic;
    Widget list_;
    std::vector<void*> data_;  // entry k-1 belongs to the item at position k
};
