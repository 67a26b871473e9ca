#include "base/ZtNameIndex.h"

#include "base/ZtArray.h"
#include "base/ZtStr.h"

#include <gtest/gtest.h>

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
