#include "widgets/ZwXmList.h"

#include "widgets/ZwWidgetUtils.h"
#include "widgets/ZwXmStr.h"

#include "base/ZtCString.h"

#include <Xm/List.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// The text itemText, dataText and selectedText hand out; freed by the next
// call.
char* sharedText = nullptr;

const char* keepText(char* text) {
    std::free(sharedText);
    sharedText = text;
    return sharedText;
}

// Above this many pointers a look-up goes through a table of first
// positions instead of a search per pointer.
constexpr int kTableThreshold = 8;

// malloc'ed copy, null for none.
template <class T>
T* mallocCopy(const T* items, int n) {
    if (n <= 0)
        return nullptr;
    auto* copy = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(n)));
    if (!copy)
        std::abort();
    std::memcpy(copy, items, sizeof(T) * static_cast<size_t>(n));
    return copy;
}

// The widget's selected positions, freed with the holder.
struct SelectedPositions {
    int* items = nullptr;
    int count = 0;
    explicit SelectedPositions(Widget list) {
        if (!XmListGetSelectedPos(list, &items, &count)) {
            items = nullptr;
            count = 0;
        }
    }
    ~SelectedPositions() { XtFree(reinterpret_cast<char*>(items)); }
    SelectedPositions(const SelectedPositions&) = delete;
    SelectedPositions& operator=(const SelectedPositions&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// State

ZwXmList::ZwXmList(Widget list) : list_(list) {}

ZwXmList::~ZwXmList() {
    magic_ = 0;
    list_ = nullptr;
}

bool ZwXmList::isInvalid() const {
    return magic_ != kMagic || !list_ || !XtIsObject(list_) || !XmIsList(list_);
}

int ZwXmList::itemCount() const {
    int n = 0;
    XtVaGetValues(list_, XmNitemCount, &n, nullptr);
    return n;
}

int ZwXmList::visibleItemCount() const {
    int n = 0;
    XtVaGetValues(list_, XmNvisibleItemCount, &n, nullptr);
    return n;
}

int ZwXmList::topItemPosition() const {
    int n = 0;
    XtVaGetValues(list_, XmNtopItemPosition, &n, nullptr);
    return n;
}

int ZwXmList::bottomItemPosition() const { return topItemPosition() + visibleItemCount() - 1; }

void* const* ZwXmList::data(int* n) const {
    if (n)
        *n = count();
    return data_.empty() ? nullptr : data_.data();
}

void* ZwXmList::firstData() const { return data_.empty() ? nullptr : data_.front(); }
void* ZwXmList::lastData() const { return data_.empty() ? nullptr : data_.back(); }

void* ZwXmList::dataAt(int position) const {
    return inRange(position) ? data_[static_cast<size_t>(position - 1)] : nullptr;
}

bool ZwXmList::setDataAt(int position, void* data) {
    if (!inRange(position))
        return false;
    data_[static_cast<size_t>(position - 1)] = data;
    return true;
}

int ZwXmList::positionOf(const void* data) const {
    auto it = std::find(data_.begin(), data_.end(), data);
    return it == data_.end() ? 0 : static_cast<int>(it - data_.begin()) + 1;
}

void ZwXmList::positionsOf(const void* const* data, int n, int* positions) const {
    if (n <= kTableThreshold) {
        for (int i = 0; i < n; ++i)
            positions[i] = positionOf(data[i]);
        return;
    }
    std::unordered_map<const void*, int> first;
    first.reserve(data_.size());
    for (size_t i = data_.size(); i-- > 0;)
        first[data_[i]] = static_cast<int>(i) + 1;
    for (int i = 0; i < n; ++i) {
        auto it = first.find(data[i]);
        positions[i] = it == first.end() ? 0 : it->second;
    }
}

bool ZwXmList::itemExists(const char* text) const {
    ZwXmStr s(text);
    return XmListItemExists(list_, s.xmString());
}

int ZwXmList::itemPosition(const char* text) const {
    ZwXmStr s(text);
    return XmListItemPos(list_, s.xmString());
}

// ---------------------------------------------------------------------------
// Adding

void ZwXmList::insertItem(const char* text, void* data, int position) {
    insertItems(&text, &data, 1, position);
}

void ZwXmList::insertItemBefore(const char* text, void* data, const void* before) {
    insertItem(text, data, positionOf(before));
}

void ZwXmList::insertItems(const char* const* texts, void* const* data, int n, int position) {
    if (n <= 0 || !texts)
        return;
    bool append = position <= 0 || position > count();
    size_t at = append ? data_.size() : static_cast<size_t>(position - 1);
    if (data)
        data_.insert(data_.begin() + static_cast<long>(at), data, data + n);
    else
        data_.insert(data_.begin() + static_cast<long>(at), static_cast<size_t>(n), nullptr);
    std::vector<XmString> strings(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        strings[static_cast<size_t>(i)] = ZwCreateXmString(texts[i] ? texts[i] : "");
    XmListAddItemsUnselected(list_, strings.data(), n, append ? 0 : position);
    for (XmString s : strings)
        XmStringFree(s);
}

// ---------------------------------------------------------------------------
// Scrolling

void ZwXmList::setTopPosition(int position) { XmListSetPos(list_, position); }
void ZwXmList::setBottomPosition(int position) { XmListSetBottomPos(list_, position); }
void ZwXmList::setTopData(const void* data) { XmListSetPos(list_, positionOf(data)); }
void ZwXmList::setBottomData(const void* data) { XmListSetBottomPos(list_, positionOf(data)); }

// ---------------------------------------------------------------------------
// Selection

unsigned char ZwXmList::selectionPolicy() const {
    unsigned char policy = XmBROWSE_SELECT;
    XtVaGetValues(list_, XmNselectionPolicy, &policy, nullptr);
    return policy;
}

void ZwXmList::selectPosition(int position, bool notify) {
    if (position < 0 || position > itemCount() || itemCount() == 0)
        return;
    XmListSelectPos(list_, position, notify);
}

void ZwXmList::selectData(const void* data, bool notify) {
    selectPosition(positionOf(data), notify);
}

void ZwXmList::selectDataItems(const void* const* data, int n, bool notify) {
    if (n <= 0)
        return;
    std::vector<int> positions(static_cast<size_t>(n));
    positionsOf(data, n, positions.data());
    // An absent pointer stands for the last item, as in selectData.
    for (int& p : positions)
        if (p == 0)
            p = count();
    unsigned char policy = selectionPolicy();
    if (policy == XmSINGLE_SELECT || policy == XmBROWSE_SELECT) {
        selectPosition(positions.back(), notify);
        return;
    }
    addToSelection(positions.data(), n);
    if (notify)
        notifySelection();
}

// XmListSelectPos on an extended list replaces the selection, so a single
// position is added with the list switched to multiple selection; an item
// already selected is passed over (a second select could toggle it).
//
// Several positions are set in one call instead: Motif rebuilds its
// selected-item arrays on every XmListSelectPos, so selecting thousands of
// items one call at a time is quadratic in the list's length. The new
// selection (the old one plus the new positions, in list order) goes in
// through XmNselectedPositions. The list's selection is cleared first,
// because the list's SetValues frees its old selected-item array and then
// still compares the items against it.
void ZwXmList::addToSelection(const int* positions, int n) {
    int items = itemCount();
    std::vector<char> chosen(static_cast<size_t>(items) + 1, 0);
    int added = 0;
    int lastAdded = 0;
    for (int i = 0; i < n; ++i) {
        int p = positions[i];
        if (p >= 1 && p <= items && !chosen[p] && !XmListPosSelected(list_, p)) {
            chosen[p] = 1;
            ++added;
            lastAdded = p;
        }
    }
    if (added == 0)
        return;
    if (added == 1) {
        unsigned char policy = selectionPolicy();
        if (policy == XmEXTENDED_SELECT)
            XtVaSetValues(list_, XmNselectionPolicy, XmMULTIPLE_SELECT, nullptr);
        XmListSelectPos(list_, lastAdded, False);
        if (policy == XmEXTENDED_SELECT)
            XtVaSetValues(list_, XmNselectionPolicy, XmEXTENDED_SELECT, nullptr);
        return;
    }
    {
        SelectedPositions old(list_);
        for (int i = 0; i < old.count; ++i)
            if (old.items[i] >= 1 && old.items[i] <= items)
                chosen[static_cast<size_t>(old.items[i])] = 1;
    }
    std::vector<int> selection;
    selection.reserve(static_cast<size_t>(added));
    for (int p = 1; p <= items; ++p)
        if (chosen[static_cast<size_t>(p)])
            selection.push_back(p);
    XmListDeselectAllItems(list_);
    XtVaSetValues(list_, XmNselectedPositions, selection.data(), XmNselectedPositionCount,
                  static_cast<int>(selection.size()), nullptr);
}

void ZwXmList::notifySelection() {
    const char* name = XmNbrowseSelectionCallback;
    switch (selectionPolicy()) {
    case XmSINGLE_SELECT: name = XmNsingleSelectionCallback; break;
    case XmMULTIPLE_SELECT: name = XmNmultipleSelectionCallback; break;
    case XmEXTENDED_SELECT: name = XmNextendedSelectionCallback; break;
    default: break;
    }
    XtCallCallbacks(list_, name, nullptr);
}

bool ZwXmList::selectItem(const char* text, bool notify) {
    ZwXmStr s(text);
    if (!XmListItemExists(list_, s.xmString()))
        return false;
    XmListSelectItem(list_, s.xmString(), notify);
    XmListSetBottomItem(list_, s.xmString());
    return true;
}

bool ZwXmList::selectPositions(const int* positions, int n, bool notify) {
    int items = itemCount();
    bool allValid = true;
    unsigned char policy = selectionPolicy();
    if (policy == XmSINGLE_SELECT || policy == XmBROWSE_SELECT) {
        if (n > 0 && positions[0] >= 1 && positions[0] <= items) {
            XmListSelectPos(list_, positions[0], False);
        } else {
            XmListDeselectAllItems(list_);
            allValid = n <= 0;
        }
    } else {
        XmListDeselectAllItems(list_);
        for (int i = 0; i < n; ++i)
            if (positions[i] < 1 || positions[i] > items)
                allValid = false;
        addToSelection(positions, n);
    }
    if (notify)
        notifySelection();
    return allValid;
}

bool ZwXmList::deselectData(const void* data) {
    int p = positionOf(data);
    if (p == 0)
        return false;
    XmListDeselectPos(list_, p);
    return true;
}

void ZwXmList::deselectAll() { XmListDeselectAllItems(list_); }

bool ZwXmList::hasSelection() const {
    SelectedPositions s(list_);
    return s.count > 0;
}

int ZwXmList::firstSelectedPosition() const {
    SelectedPositions s(list_);
    return s.count > 0 ? s.items[0] : 0;
}

void ZwXmList::selectedPositions(int** positions, int* n) const {
    SelectedPositions s(list_);
    *positions = mallocCopy(s.items, s.count);
    *n = s.count;
}

void ZwXmList::allSelectedData(void*** data, int* n) const {
    SelectedPositions s(list_);
    *data = nullptr;
    *n = 0;
    if (s.count <= 0)
        return;
    *data = static_cast<void**>(std::malloc(sizeof(void*) * static_cast<size_t>(s.count)));
    if (!*data)
        std::abort();
    for (int i = 0; i < s.count; ++i)
        (*data)[i] = dataAt(s.items[i]);
    *n = s.count;
}

void* ZwXmList::selectedData() const { return dataAt(firstSelectedPosition()); }

bool ZwXmList::isPositionSelected(int position) const {
    return position >= 1 && position <= itemCount() && XmListPosSelected(list_, position);
}

bool ZwXmList::isDataSelected(const void* data) const {
    int p = positionOf(data);
    return p > 0 && isPositionSelected(p);
}

// ---------------------------------------------------------------------------
// Texts

const char* ZwXmList::itemText(int position) const {
    XmStringTable items = nullptr;
    int n = 0;
    XtVaGetValues(list_, XmNitems, &items, XmNitemCount, &n, nullptr);
    if (position < 1 || position > n || !items)
        return nullptr;
    char* text = ZwUnparseXmString(items[position - 1]);
    char* copy = ZtStrDup(text ? text : "");
    XtFree(text);
    return keepText(copy);
}

const char* ZwXmList::dataText(const void* data) const { return itemText(positionOf(data)); }

const char* ZwXmList::selectedText() const { return itemText(firstSelectedPosition()); }

// ---------------------------------------------------------------------------
// Replacing

void ZwXmList::replaceItems(XmString* strings, int n, int position) {
    if (n <= 0 || position < 1 || position + n - 1 > itemCount())
        return;
    void** selected = nullptr;
    int selectedCount = 0;
    allSelectedData(&selected, &selectedCount);
    XmListDeselectAllItems(list_);
    XmListReplaceItemsPos(list_, strings, n, position);
    selectDataItems(selected, selectedCount, false);
    std::free(selected);
}

bool ZwXmList::replaceItemAt(int position, const char* text, bool keepPositions) {
    if (!inRange(position))
        return false;
    int* positions = nullptr;
    int n = 0;
    selectedPositions(&positions, &n);
    ZwXmStr s(text ? text : "");
    XmString strings[1] = {s.xmString()};
    replaceItems(strings, 1, position);
    if (keepPositions && n > 0)
        selectPositions(positions, n, false);
    std::free(positions);
    return true;
}

bool ZwXmList::setDataText(const void* data, const char* text) {
    return replaceItemAt(positionOf(data), text, false);
}

bool ZwXmList::setDataTextKeepPositions(const void* data, const char* text) {
    return replaceItemAt(positionOf(data), text, true);
}

bool ZwXmList::replaceData(const void* oldData, void* newData) {
    int p = positionOf(oldData);
    return p > 0 && setDataAt(p, newData);
}

// ---------------------------------------------------------------------------
// Deleting

bool ZwXmList::deletePosition(int position) {
    if (!inRange(position))
        return false;
    data_.erase(data_.begin() + position - 1);
    if (data_.empty())
        data_.shrink_to_fit();
    XmListDeletePos(list_, position);
    return true;
}

bool ZwXmList::deleteData(const void* data) { return deletePosition(positionOf(data)); }

bool ZwXmList::deleteSelected() { return deletePosition(firstSelectedPosition()); }

int ZwXmList::deletePositions(const int* positions, int n) {
    if (n <= 0 || !positions)
        return 0;
    std::vector<char> doomed(data_.size() + 1, 0);
    std::vector<int> valid;
    valid.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int p = positions[i];
        if (inRange(p) && !doomed[static_cast<size_t>(p)]) {
            doomed[static_cast<size_t>(p)] = 1;
            valid.push_back(p);
        }
    }
    if (valid.empty())
        return 0;
    XmListDeletePositions(list_, valid.data(), static_cast<int>(valid.size()));
    size_t kept = 0;
    for (size_t i = 0; i < data_.size(); ++i)
        if (!doomed[i + 1])
            data_[kept++] = data_[i];
    data_.resize(kept);
    if (data_.empty())
        data_.shrink_to_fit();
    return static_cast<int>(valid.size());
}

int ZwXmList::deleteDataItems(const void* const* data, int n) {
    if (n <= 0 || !data)
        return 0;
    if (n == 1)
        return deleteData(data[0]) ? 1 : 0;
    std::vector<int> positions(static_cast<size_t>(n));
    positionsOf(data, n, positions.data());
    return deletePositions(positions.data(), n);
}

void ZwXmList::deleteAllItems() {
    XmListDeleteAllItems(list_);
    data_.clear();
    data_.shrink_to_fit();
}

// ---------------------------------------------------------------------------
// Reordering

bool ZwXmList::swapPositions(int first, int second) {
    if (!inRange(first) || !inRange(second))
        return false;
    if (first == second)
        return true;
    XmStringTable items = nullptr;
    XtVaGetValues(list_, XmNitems, &items, nullptr);
    ZwXmStr a(items[first - 1]);
    ZwXmStr b(items[second - 1]);
    int* positions = nullptr;
    int n = 0;
    selectedPositions(&positions, &n);
    XmListDeselectAllItems(list_);
    XmString one[1] = {b.xmString()};
    XmListReplaceItemsPos(list_, one, 1, first);
    one[0] = a.xmString();
    XmListReplaceItemsPos(list_, one, 1, second);
    std::swap(data_[static_cast<size_t>(first - 1)], data_[static_cast<size_t>(second - 1)]);
    if (n > 0)
        selectPositions(positions, n, false);
    std::free(positions);
    return true;
}

bool ZwXmList::swapData(const void* first, const void* second) {
    return swapPositions(positionOf(first), positionOf(second));
}

// The items from the lower to the higher of the two positions rotate by
// one in a single replacement; the selected data stay selected.
bool ZwXmList::moveData(const void* data, int target) {
    int from = positionOf(data);
    if (from == 0 || !inRange(target))
        return false;
    if (target == from)
        return true;
    int low = std::min(from, target), high = std::max(from, target);
    int span = high - low + 1;
    XmStringTable items = nullptr;
    XtVaGetValues(list_, XmNitems, &items, nullptr);
    std::vector<XmString> strings(static_cast<size_t>(span));
    for (int i = 0; i < span; ++i)
        strings[static_cast<size_t>(i)] = XmStringCopy(items[low - 1 + i]);
    void** selected = nullptr;
    int selectedCount = 0;
    allSelectedData(&selected, &selectedCount);
    auto first = data_.begin() + (low - 1);
    auto last = data_.begin() + high;
    if (target < from) {
        std::rotate(strings.begin(), strings.end() - 1, strings.end());
        std::rotate(first, last - 1, last);
    } else {
        std::rotate(strings.begin(), strings.begin() + 1, strings.end());
        std::rotate(first, first + 1, last);
    }
    XmListDeselectAllItems(list_);
    XmListReplaceItemsPos(list_, strings.data(), span, low);
    for (XmString s : strings)
        XmStringFree(s);
    selectDataItems(selected, selectedCount, false);
    std::free(selected);
    return true;
}

// The target is worked out for the list without the moved item: moving
// down past the reference, the reference has moved up by one by the time
// the item lands.
bool ZwXmList::moveDataAfter(const void* data, const void* reference) {
    int from = positionOf(data);
    int ref = positionOf(reference);
    if (from == 0)
        return false;
    if (ref == 0)
        return moveData(data, 1);
    if (ref == from)
        return true;
    return moveData(data, ref > from ? ref : ref + 1);
}
