// ZtNameIndex: the first item of each name, in the order the items were
// added, found by name in constant time, for the steps that look a name up
// once per record (the materials, vertex sets and slider groups a model's
// records name) instead of searching a list each time. Names compare as
// ZtStr's == compares them: byte for byte up to the first zero byte, letter
// case counting, and the null name a key of its own, apart from every text
// (the empty one too). The index keeps views of the names' characters, so a
// name must stay as it is while the index is used.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

template <class T>
class ZtNameIndex {
public:
    ZtNameIndex() = default;
    // Every item of the array under its `name` member, in array order;
    // null entries are skipped.
    explicit ZtNameIndex(const ZtArray<T*>& items) {
        first_.reserve(static_cast<size_t>(items.count));
        for (int i = 0; i < items.count; ++i)
            if (items.items[i])
                add(items.items[i]->name, items.items[i]);
    }

    // The item stands for its name unless an item added before has that
    // name. A null item is not added.
    void add(const ZtStr& name, T* item) {
        if (!item)
            return;
        if (name.isNull()) {
            if (!firstUnnamed_)
                firstUnnamed_ = item;
            return;
        }
        first_.emplace(std::string_view(name.chars()), item);
    }
    // The first item of the name; null when none has it.
    T* find(const ZtStr& name) const {
        if (name.isNull())
            return firstUnnamed_;
        const auto found = first_.find(std::string_view(name.chars()));
        return found == first_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::string_view, T*> first_;
    T* firstUnnamed_ = nullptr;  // the first item with the null name
};
