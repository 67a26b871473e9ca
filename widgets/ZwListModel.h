// ZwListModel: what every flat list widget keeps between itself and its
// ZwXmList wrapper. It owns the wrapper, remembers the selection policy so
// that it can be applied as soon as the list widget exists, and translates
// between the base toolkit's arrays and lists (of texts, positions and
// data pointers) and the wrapper's plain arrays. Before the widget exists
// the item operations do nothing and the readers give empty results.
#pragma once

#include "widgets/ZwXmList.h"

#include "base/ZtArray.h"
#include "base/ZtList.h"
#include "base/ZtStr.h"

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

// One item text at one 1-based position.
struct ZwListPosItem_t {
    int position;
    ZtStr text;
};
ZT_BITWISE_MOVABLE(ZwListPosItem_t);

// One item text for one data pointer.
struct ZwListDataItem_t {
    void* data;
    ZtStr text;
};
ZT_BITWISE_MOVABLE(ZwListDataItem_t);

class ZwListModel {
public:
    ZwListModel() = default;
    // Deletes the wrapper when it is owned.
    ~ZwListModel();
    ZwListModel(const ZwListModel&) = delete;
    ZwListModel& operator=(const ZwListModel&) = delete;

    // A new owned wrapper over a newly created XmList (the previous owned
    // one goes); the stored selection policy is applied to the widget. The
    // wrapper goes when the widget is destroyed.
    void takeWidget(Widget list);
    ZwXmList* list() const { return list_; }
    Widget widget() const { return list_ ? list_->widget() : nullptr; }

    // XmSINGLE_SELECT, XmMULTIPLE_SELECT, XmEXTENDED_SELECT or
    // XmBROWSE_SELECT; reaches the widget at once when it exists.
    void setSelectionPolicy(int policy);
    int selectionPolicy() const { return policy_; }

    // --- Items
    // Nothing without labels; a data array shorter than the labels attaches
    // null pointers to the rest.
    void insertItems(const ZtArray<ZtStr>& labels, const ZtArray<void*>& data, int position);
    void deleteDataItems(const ZtArray<void*>& data);
    void deleteDataItems(const ZtList<void*>& data);
    void deletePositions(const ZtArray<int>& positions);
    void replaceItem(void* data, const ZtStr& text, bool keepPositions);
    // Each item's text goes to its position (out-of-range ones are passed
    // over); the data pointers stay where they are and the selected
    // positions stay selected.
    void replacePositions(const ZtArray<ZwListPosItem_t>& items);
    void replacePositions(const ZtList<ZwListPosItem_t>& items);
    // The same, at the position of each data pointer.
    void replaceData(const ZtArray<ZwListDataItem_t>& items);
    void replaceData(const ZtList<ZwListDataItem_t>& items);

    // --- Selection. Both replace the selection and tell whether every
    // position or pointer was valid; an empty input deselects everything.
    bool selectPositions(const ZtArray<int>& positions, bool notify);
    bool selectData(const ZtArray<void*>& data, bool notify);
    bool selectData(const ZtList<void*>& data, bool notify);

    // --- Reading
    ZtDArray<void*> allData() const;
    ZtList<void*> dataList() const;
    ZtDArray<void*> selectedData() const;
    ZtDArray<int> selectedPositions() const;
    ZtDArray<ZtStr> selectedTexts() const;
    int selectedItemCount() const;

    void manage();
    void unmanage();

private:
    void dropWrapper();
    static void widgetDestroyed(Widget, XtPointer self, XtPointer);
    void replaceAt(const int* positions, const ZtStr* const* texts, int n);
    bool selectPointers(const void* const* data, int n, bool notify);

    bool owned_ = false;
    int policy_ = XmBROWSE_SELECT;
    ZwXmList* list_ = nullptr;
};
