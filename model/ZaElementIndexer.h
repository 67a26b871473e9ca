// Element indexers: how the model finds where a polygon (or a textured
// polygon) stands in its flat list of all elements of that kind when it
// removes one. A removal moves the list's last element into the gap, so
// the model asks indexOf for the element, then tells the indexer that the
// element is gone (remove) and where the moved one now stands (setIndex).
// The search indexer looks the element up each time; the map indexer keeps
// every element's place, for runs of many removals.
#pragma once

#include <unordered_map>
#include <vector>

template <class T>
class ZaElementIndexer {
public:
    virtual ~ZaElementIndexer() = default;
    // The element's place in the model's list, -1 when it is not there.
    virtual int indexOf(const T* element) = 0;
    // The element is being taken out of the list.
    virtual void remove(const T* element) = 0;
    // The element now stands at the place.
    virtual void setIndex(const T* element, int index) = 0;
};

// Searches the model's list from the front each time: O(n) per removal.
template <class T>
class ZaElementSearchIndexer : public ZaElementIndexer<T> {
public:
    explicit ZaElementSearchIndexer(const std::vector<T*>& list) : list_(&list) {}
    int indexOf(const T* element) override {
        for (size_t i = 0; i < list_->size(); ++i)
            if ((*list_)[i] == element)
                return static_cast<int>(i);
        return -1;
    }
    // The search always sees the current list: nothing to keep.
    void remove(const T*) override {}
    void setIndex(const T*, int) override {}

private:
    const std::vector<T*>* list_;   // the model's list; not owned
};

// Keeps each element's place: constant time per removal once filled.
template <class T>
class ZaElementMapIndexer : public ZaElementIndexer<T> {
public:
    ZaElementMapIndexer() = default;
    // Filled from the model's list (a pointer listed twice keeps its last
    // place).
    explicit ZaElementMapIndexer(const std::vector<T*>& list) { fill(list); }
    void fill(const std::vector<T*>& list) {
        map_.clear();
        map_.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            map_[list[i]] = static_cast<int>(i);
    }
    int indexOf(const T* element) override {
        auto it = map_.find(element);
        return it == map_.end() ? -1 : it->second;
    }
    void remove(const T* element) override { map_.erase(element); }
    void setIndex(const T* element, int index) override { map_[element] = index; }

private:
    std::unordered_map<const T*, int> map_;   // place of each known element
};
