// ZtIdTable: a value for each id (an int, or an object's address), found
// in constant time, for the steps that look an id up once per record or
// element (a material by its id, the group of an element's material). The ids sit in one flat table
// (open addressing), so a look-up touches one slot and the table is one
// block to make and to give back: a model of many ids stays as quick per
// id as a small one, where a tree or a table of linked nodes slows down as
// it outgrows the processor's caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class V, class K = int>
class ZtIdTable {
public:
    ZtIdTable() = default;
    // Room for n ids without growing.
    explicit ZtIdTable(size_t n) { reserve(n); }

    // The id's value, and whether it was added now: an id already in the
    // table keeps its first value.
    std::pair<V*, bool> add(K id, const V& value) {
        if (2 * (count_ + 1) > slots_.size())
            reserve(count_ + 1 > 2 * count_ ? count_ + 1 : 2 * count_);
        Slot& slot = slots_[indexOf(id)];
        if (slot.used)
            return {&slot.value, false};
        slot.id = id;
        slot.used = true;
        slot.value = value;
        ++count_;
        return {&slot.value, true};
    }
    // The id's value; null when the id is not in the table.
    const V* find(K id) const {
        if (slots_.empty())
            return nullptr;
        const Slot& slot = slots_[indexOf(id)];
        return slot.used ? &slot.value : nullptr;
    }
    V* find(K id) { return const_cast<V*>(static_cast<const ZtIdTable*>(this)->find(id)); }
    size_t size() const { return count_; }

    // Room for n ids with at least half the slots free, so that a search
    // ends within a few slots.
    void reserve(size_t n) {
        size_t size = 16;
        int bits = 4;
        while (size < 2 * n) {
            size *= 2;
            ++bits;
        }
        if (size <= slots_.size())
            return;
        std::vector<Slot> old(size);
        old.swap(slots_);
        shift_ = 64 - bits;
        for (Slot& s : old)
            if (s.used)
                slots_[indexOf(s.id)] = std::move(s);
    }

private:
    struct Slot {
        K id{};
        bool used = false;
        V value{};
    };

    // The slot holding the id, or the free slot where it would go. The id
    // is spread by a multiply (Fibonacci hashing), so that ids counting up
    // fill the table evenly.
    size_t indexOf(K id) const {
        const size_t mask = slots_.size() - 1;
        size_t i = static_cast<size_t>((bitsOf(id) * 0x9E3779B97F4A7C15ull) >> shift_);
        for (;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (!s.used || s.id == id)
                return i;
        }
    }

    static uint64_t bitsOf(int id) { return static_cast<uint32_t>(id); }
    template <class P>
    static uint64_t bitsOf(P* address) {
        return reinterpret_cast<uintptr_t>(address);
    }

    std::vector<Slot> slots_;  // a power of two of them, or none
    size_t count_ = 0;         // slots in use
    int shift_ = 60;           // 64 less the bits of a slot's index
};
