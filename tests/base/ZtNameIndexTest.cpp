#include "base/ZtNameIndex.h"

#include "base/ZtArray.h"
#include "base/ZtStr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct Named {
    ZtStr name;
};

}  // namespace

// The index answers as a search of the list for the first item whose name
// is == the name asked would: the first of two items of one name, letter
// case counting, the null name apart from the empty one, nothing for a
// name no item has.
TEST(ZtNameIndex, FindsTheFirstItemOfEachNameAsASearchOfTheListWould) {
    Named first{"skin"}, second{"skin"}, upper{"Skin"}, empty{""}, unnamed{ZtStr()},
        laterUnnamed{ZtStr()}, prefix{"ski"};
    ZtDArray<Named*> items;
    for (Named* n : {&first, static_cast<Named*>(nullptr), &second, &upper, &empty, &unnamed,
                     &laterUnnamed, &prefix})
        items.append(n);
    const ZtNameIndex<Named> index(items);

    const auto search = [&items](const ZtStr& name) -> Named* {
        for (int i = 0; i < items.count; ++i)
            if (items.items[i] && items.items[i]->name == name)
                return items.items[i];
        return nullptr;
    };
    for (const ZtStr& name :
         std::vector<ZtStr>{"skin", "Skin", "SKIN", "", ZtStr(), "ski", "skins", "bone"})
        EXPECT_EQ(index.find(name), search(name)) << (name.isNull() ? "(null)" : name.chars());
    EXPECT_EQ(index.find("skin"), &first);
    EXPECT_EQ(index.find("Skin"), &upper);
    EXPECT_EQ(index.find(""), &empty);
    EXPECT_EQ(index.find(ZtStr()), &unnamed);
    EXPECT_EQ(index.find("bone"), nullptr);
}

// Items added one by one: an item added later never displaces the first
// of its name; a null item is not added.
TEST(ZtNameIndex, AnItemAddedLaterNeverDisplacesTheFirstOfItsName) {
    Named a{"a"}, b{"a"}, c{"c"};
    ZtNameIndex<Named> index;
    index.add(a.name, nullptr);
    EXPECT_EQ(index.find("a"), nullptr);
    index.add(a.name, &a);
    index.add(b.name, &b);
    index.add(c.name, &c);
    EXPECT_EQ(index.find("a"), &a);
    EXPECT_EQ(index.find("c"), &c);
    const ZtNameIndex<Named> none;
    EXPECT_EQ(none.find("a"), nullptr);
    EXPECT_EQ(none.find(ZtStr()), nullptr);
}

// An index that prefers some items (the body of the smallest id, say): the
// preferred one of each name stands for it, whatever the order added,
// through the growths of a large index; a name asked as a text finds the
// same item.
TEST(ZtNameIndex, APreferredItemDisplacesTheOneBeforeIt) {
    struct Item {
        ZtStr name;
        int rank;
    };
    std::vector<Item> items;
    for (int i = 0; i < 3000; ++i)
        items.push_back({ZtStr(("n" + std::to_string(i % 1000)).c_str()), (i * 7919) % 3001});
    items.push_back({ZtStr(), 5});
    items.push_back({ZtStr(), 2});
    ZtNameIndex<Item> index;
    const auto lower = [](const Item* added, const Item* before) {
        return added->rank < before->rank;
    };
    // The best of each name (the null one under a key no text has).
    std::map<std::string, const Item*> best;
    for (Item& item : items) {
        index.add(item.name, &item, lower);
        const Item*& b = best[item.name.isNull() ? std::string("\1null") : item.name.chars()];
        if (!b || item.rank < b->rank)
            b = &item;
    }
    for (const Item& item : items) {
        const Item* expected = best[item.name.isNull() ? std::string("\1null") : item.name.chars()];
        EXPECT_EQ(index.find(item.name), expected);
        if (!item.name.isNull()) {
            EXPECT_EQ(index.find(item.name.chars()), expected);
        }
    }
    EXPECT_EQ(index.find("n1000"), nullptr);
}
