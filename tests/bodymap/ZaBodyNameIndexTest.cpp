/*
 * Adds five bodies to a name index and checks that a lookup returns the one with the smallest id,
 * and null for unknown, null and empty names.
 */
#include "bodymap/ZaBodyNameIndex.h"

#include <gtest/gtest.h>

namespace {

struct Body {
    ZtStr name_;
    int id_;
    const ZtStr& name() const { return name_; }
    int id() const { return id_; }
};

TEST(ZaBodyNameIndexTest, ANameFindsItsBodyOfTheSmallestSlotWhateverTheOrderAdded) {
    Body late{ZtStr("arm"), 7}, early{ZtStr("arm"), 3}, later{ZtStr("arm"), 9};
    Body leg{ZtStr("leg"), 1}, nameless{ZtStr(), 2};
    ZaBodyNameIndex<Body> index;
    // Ids 7, 3 and 9 arrive in that order, so keeping the first or the last "arm" would fail.
    for (Body* b : {&late, &early, &later, &leg, &nameless})
        index.add(b);
    EXPECT_EQ(index.find("arm"), &early);
    EXPECT_EQ(index.find(ZtStr("leg")), &leg);
    EXPECT_EQ(index.find("hand"), nullptr);
    EXPECT_EQ(index.find(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(index.find(ZtStr()), nullptr);
    EXPECT_EQ(index.find(""), nullptr);
}

}  // namespace
