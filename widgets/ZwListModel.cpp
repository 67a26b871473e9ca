/*
 * Holds the items and selection of a Motif list through a ZwXmList wrapper and translates between
 * the program's arrays and lists and the plain pointers and counts the wrapper takes. takeWidget
 * binds a widget; until then, and again after the widget is destroyed, list_ is null, changes to
 * items do nothing and reads come back empty. Replacements by position or by data all end in
 * replaceAt, and selection by data is first turned into positions.
 */
#include "widgets/ZwListModel.h"

#include "widgets/ZwWidgetUtils.h"
#include "widgets/ZwXmStr.h"

#include "base/ZtCString.h"

#include <Xm/List.h>

#include <cstdlib>
#include <vector>

namespace {

// Copies the linked list into one contiguous block, since the wrapper wants an array and a count.
std::vector<const void*> pointersOf(const ZtList<void*>& list) {
    std::vector<const void*> pointers;
    pointers.reserve(static_cast<size_t>(list.count()));
    for (void*& p : list.items())
        pointers.push_back(p);
    return pointers;
}

}  // namespace

ZwListModel::~ZwListModel() { dropWrapper(); }

// The destroy callback is removed while the wrapper can still name its widget; left in place, it
// would later run on a model that has moved on or is gone. The widget itself is not destroyed.
void ZwListModel::dropWrapper() {
    if (list_ && list_->widget())
        XtRemoveCallback(list_->widget(), XmNdestroyCallback, widgetDestroyed, this);
    if (owned_)
        delete list_;
    list_ = nullptr;
    owned_ = false;
}

// A wrapper never outlives its widget: the model would otherwise read a
// destroyed list.
void ZwListModel::widgetDestroyed(Widget, XtPointer self, XtPointer) {
    // Unlike dropWrapper this leaves the callback list alone, because the widget is already being
    // destroyed.
    auto* model = static_cast<ZwListModel*>(self);
    if (model->owned_)
        delete model->list_;
    model->list_ = nullptr;
    model->owned_ = false;
}

// An earlier widget is let go before the new one is wrapped. The stored policy is applied here, so
// setSelectionPolicy also works when called before there is a widget. The cast matches the
// resource's type, unsigned char.
void ZwListModel::takeWidget(Widget list) {
    dropWrapper();
    list_ = new ZwXmList(list);
    owned_ = true;
    XtAddCallback(list, XmNdestroyCallback, widgetDestroyed, this);
    XtVaSetValues(list, XmNselectionPolicy, static_cast<unsigned char>(policy_), nullptr);
}

void ZwListModel::setSelectionPolicy(int policy) {
    policy_ = policy;
    if (list_ && list_->widget())
        XtVaSetValues(list_->widget(), XmNselectionPolicy, static_cast<unsigned char>(policy),
                      nullptr);
}

// ---------------------------------------------------------------------------
// Items

void ZwListModel::insertItems(const ZtArray<ZtStr>& labels, const ZtArray<void*>& data,
                              int position) {
    if (!list_ || labels.count <= 0)
        return;
    int n = labels.count;
    std::vector<const char*> texts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        texts[static_cast<size_t>(i)] = labels.items[i].chars();
    // Items without data (a list of names) take no array of nulls for it.
    std::vector<void*> pointers;
    // Data shorter than the labels is padded with nulls: three labels with two pointers give the
    // third item null. Surplus pointers are ignored.
    if (data.count > 0) {
        pointers.assign(static_cast<size_t>(n), nullptr);
        for (int i = 0; i < n && i < data.count; ++i)
            pointers[static_cast<size_t>(i)] = data.items[i];
    }
    list_->insertItems(texts.data(), pointers.empty() ? nullptr : pointers.data(), n, position);
}

void ZwListModel::deleteDataItems(const ZtArray<void*>& data) {
    if (list_ && data.count > 0)
        list_->deleteDataItems(data.items, data.count);
}

void ZwListModel::deleteDataItems(const ZtList<void*>& data) {
    if (!list_ || data.count() == 0)
        return;
    std::vector<const void*> pointers = pointersOf(data);
    list_->deleteDataItems(pointers.data(), static_cast<int>(pointers.size()));
}

void ZwListModel::deletePositions(const ZtArray<int>& positions) {
    if (list_ && positions.count > 0)
        list_->deletePositions(positions.items, positions.count);
}

void ZwListModel::replaceItem(void* data, const ZtStr& text, bool keepPositions) {
    if (!list_)
        return;
    if (keepPositions)
        list_->setDataTextKeepPositions(data, text.chars());
    else
        list_->setDataText(data, text.chars());
}

// positions and texts run in parallel, n of each. Positions outside 1 to the item count are
// dropped with their text: in a list of 5, entries for 0 and 6 are skipped and the rest still
// replaced.
void ZwListModel::replaceAt(const int* positions, const ZtStr* const* texts, int n) {
    if (!list_ || n <= 0)
        return;
    Widget w = list_->widget();
    int items = list_->itemCount();
    std::vector<int> valid;
    std::vector<XmString> strings;
    for (int i = 0; i < n; ++i) {
        if (positions[i] < 1 || positions[i] > items)
            continue;
        valid.push_back(positions[i]);
        strings.push_back(ZwCreateXmString(texts[i]->chars()));
    }
    if (!valid.empty()) {
        // The selection is saved by position and set again without notifying, so new texts do not
        // change what is selected. If nothing was selected before but something is afterwards, it
        // is cleared.
        int* selected = nullptr;
        int selectedCount = 0;
        list_->selectedPositions(&selected, &selectedCount);
        XmListReplacePositions(w, valid.data(), strings.data(), static_cast<int>(valid.size()));
        if (selectedCount > 0)
            list_->selectPositions(selected, selectedCount, false);
        else if (list_->hasSelection())
            list_->deselectAll();
        std::free(selected);
    }
    // Motif copies the strings it is given, so the ones made here are still ours to free.
    for (XmString s : strings)
        XmStringFree(s);
}

void ZwListModel::replacePositions(const ZtArray<ZwListPosItem_t>& items) {
    std::vector<int> positions;
    // Only pointers to the texts are gathered, so items must stay unchanged until replaceAt
    // returns.
    std::vector<const ZtStr*> texts;
    for (int i = 0; i < items.count; ++i) {
        positions.push_back(items.items[i].position);
        texts.push_back(&items.items[i].text);
    }
    replaceAt(positions.data(), texts.data(), static_cast<int>(positions.size()));
}

void ZwListModel::replacePositions(const ZtList<ZwListPosItem_t>& items) {
    std::vector<int> positions;
    std::vector<const ZtStr*> texts;
    for (ZwListPosItem_t& item : items.items()) {
        positions.push_back(item.position);
        texts.push_back(&item.text);
    }
    replaceAt(positions.data(), texts.data(), static_cast<int>(positions.size()));
}

void ZwListModel::replaceData(const ZtArray<ZwListDataItem_t>& items) {
    if (!list_)
        return;
    std::vector<const void*> pointers;
    std::vector<const ZtStr*> texts;
    for (int i = 0; i < items.count; ++i) {
        pointers.push_back(items.items[i].data);
        texts.push_back(&items.items[i].text);
    }
    // Sized in advance because positionsOf writes through the raw pointer. All positions are
    // looked up before any text changes, and result i belongs to text i.
    std::vector<int> positions(pointers.size());
    list_->positionsOf(pointers.data(), static_cast<int>(pointers.size()), positions.data());
    replaceAt(positions.data(), texts.data(), static_cast<int>(positions.size()));
}

void ZwListModel::replaceData(const ZtList<ZwListDataItem_t>& items) {
    ZtDArray<ZwListDataItem_t> copy;
    for (ZwListDataItem_t& item : items.items())
        copy.append(item);
    // The cast names the array overload, which also handles the case of no widget.
    replaceData(static_cast<const ZtArray<ZwListDataItem_t>&>(copy));
}

// ---------------------------------------------------------------------------
// Selection

bool ZwListModel::selectPositions(const ZtArray<int>& positions, bool notify) {
    if (!list_)
        return false;
    return list_->selectPositions(positions.items, positions.count, notify);
}

bool ZwListModel::selectPointers(const void* const* data, int n, bool notify) {
    if (!list_)
        return false;
    // Without the test a negative count would turn into a huge size when cast.
    std::vector<int> positions(static_cast<size_t>(n > 0 ? n : 0));
    list_->positionsOf(data, n, positions.data());
    return list_->selectPositions(positions.data(), n, notify);
}

bool ZwListModel::selectData(const ZtArray<void*>& data, bool notify) {
    return selectPointers(data.items, data.count, notify);
}

bool ZwListModel::selectData(const ZtList<void*>& data, bool notify) {
    std::vector<const void*> pointers = pointersOf(data);
    return selectPointers(pointers.data(), static_cast<int>(pointers.size()), notify);
}

// ---------------------------------------------------------------------------
// Reading

ZtDArray<void*> ZwListModel::allData() const {
    ZtDArray<void*> result;
    if (!list_)
        return result;
    int n = 0;
    // This array stays the wrapper's and is only copied from, not freed; the caller gets a result
    // that later list changes do not touch.
    void* const* data = list_->data(&n);
    result.setSize(n);
    for (int i = 0; i < n; ++i)
        result.items[i] = data[i];
    return result;
}

ZtList<void*> ZwListModel::dataList() const {
    ZtList<void*> result;
    if (!list_)
        return result;
    int n = 0;
    void* const* data = list_->data(&n);
    for (int i = 0; i < n; ++i)
        result.append(data[i]);
    return result;
}

ZtDArray<void*> ZwListModel::selectedData() const {
    ZtDArray<void*> result;
    if (!list_)
        return result;
    void** data = nullptr;
    int n = 0;
    // Here the wrapper hands over an allocated array, which has to be released with free after
    // copying; selectedPositions follows the same rule.
    list_->allSelectedData(&data, &n);
    result.setSize(n);
    for (int i = 0; i < n; ++i)
        result.items[i] = data[i];
    std::free(data);
    return result;
}

ZtDArray<int> ZwListModel::selectedPositions() const {
    ZtDArray<int> result;
    if (!list_)
        return result;
    int* positions = nullptr;
    int n = 0;
    list_->selectedPositions(&positions, &n);
    result.setSize(n);
    for (int i = 0; i < n; ++i)
        result.items[i] = positions[i];
    std::free(positions);
    return result;
}

ZtDArray<ZtStr> ZwListModel::selectedTexts() const {
    ZtDArray<ZtStr> result;
    if (!list_)
        return result;
    // The table belongs to the widget and must not be freed, while each unparsed text is ours and
    // goes back through XtFree. A string that cannot be unparsed gives an empty text, so the
    // result keeps one entry per selected item.
    XmStringTable items = nullptr;
    int n = 0;
    XtVaGetValues(list_->widget(), XmNselectedItems, &items, XmNselectedItemCount, &n, nullptr);
    for (int i = 0; i < n && items; ++i) {
        char* text = ZwUnparseXmString(items[i]);
        result.append(ZtStr(text ? text : ""));
        XtFree(text);
    }
    return result;
}

// Asks the widget directly instead of building the position array; n stays 0 when there is no
// widget.
int ZwListModel::selectedItemCount() const {
    int n = 0;
    if (list_)
        XtVaGetValues(list_->widget(), XmNselectedItemCount, &n, nullptr);
    return n;
}

void ZwListModel::manage() {
    if (list_)
        XtManageChild(list_->widget());
}

void ZwListModel::unmanage() {
    if (list_)
        XtUnmanageChild(list_->widget());
}
