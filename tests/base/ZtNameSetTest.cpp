#include "base/ZtNameSet.h"

#include "base/ZtStr.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// The set holds names as a std::set<ZtStr> does: texts byte for byte,
// letter case counting, the null name one with the empty one.
TEST(ZtNameSet, HoldsNamesAsASetOfTextsWould) {
    std::vector<ZtStr> names = {"skin", "Skin", "skin", "", ZtStr(), "ski", "skins"};
    for (int i = 0; i < 2000; ++i)
        names.push_back(ZtStr(("b" + std::to_string(i % 1500)).c_str()));
    ZtNameSet set;
    std::set<ZtStr> expected;
    for (const ZtStr& name : names)
        EXPECT_EQ(set.insert(name), expected.insert(name).second)
            << (name.isNull() ? "(null)" : name.chars());
    EXPECT_EQ(set.size(), expected.size());
    for (const ZtStr& name :
         std::vector<ZtStr>{"skin", "SKIN", "", ZtStr(), "sk", "b0", "b1499", "b1500", "bone"})
        EXPECT_EQ(set.contains(name), expected.count(name) != 0)
            << (name.isNull() ? "(null)" : name.chars());
    EXPECT_FALSE(ZtNameSet().contains(ZtStr()));
}

// The set keeps its own copies: a name changed or gone afterwards is still
// in it as it was inserted.
TEST(ZtNameSet, KeepsItsOwnCopies) {
    ZtNameSet set(4);
    {
        ZtStr name("pelvis");
        EXPECT_TRUE(set.insert(name));
        name += "_2";
        EXPECT_TRUE(set.insert(name));
    }
    EXPECT_TRUE(set.contains("pelvis"));
    EXPECT_TRUE(set.contains("pelvis_2"));
    EXPECT_FALSE(set.insert(ZtStr("pelvis")));
}
