#include "base/ZtIdTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

// The table answers as a map that keeps the first value of each id would,
// through many growths, for ids of every sign and size and ids that share
// their low bits.
TEST(ZtIdTable, KeepsTheFirstValueOfEachIdAsAMapWould) {
    ZtIdTable<int> table;
    std::map<int, int> expected;
    std::vector<int> ids;
    for (int i = 0; i < 3000; ++i)
        ids.push_back(i % 7 == 0 ? -i : i * 1024);  // many alike in the low bits
    for (int id : {0, -1, INT_MIN, INT_MAX, 5, 5 * 1024})
        ids.push_back(id);
    for (size_t k = 0; k < ids.size(); ++k) {
        const int value = static_cast<int>(k);
        const auto added = table.add(ids[k], value);
        const bool isNew = expected.emplace(ids[k], value).second;
        EXPECT_EQ(added.second, isNew) << ids[k];
        EXPECT_EQ(*added.first, expected[ids[k]]) << ids[k];
    }
    EXPECT_EQ(table.size(), expected.size());
    for (const auto& entry : expected) {
        const int* found = table.find(entry.first);
        ASSERT_NE(found, nullptr) << entry.first;
        EXPECT_EQ(*found, entry.second) << entry.first;
    }
    for (int absent : {1, 1023, 7 * 1024 + 1, INT_MIN + 1})
        EXPECT_EQ(table.find(absent), nullptr) << absent;
    const ZtIdTable<int> empty;
    EXPECT_EQ(empty.find(0), nullptr);
}

// Addresses as ids, the null one too; a value found can be changed in place.
TEST(ZtIdTable, TakesAddressesAsIds) {
    std::vector<double> objects(500);
    ZtIdTable<int, const double*> table(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_TRUE(table.add(&objects[i], static_cast<int>(i)).second);
    EXPECT_FALSE(table.add(&objects[3], 99).second);
    EXPECT_EQ(table.find(nullptr), nullptr);
    EXPECT_TRUE(table.add(nullptr, -1).second);
    *table.find(&objects[7]) = 70;
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(*table.find(&objects[i]), i == 7 ? 70 : static_cast<int>(i));
    EXPECT_EQ(*table.find(nullptr), -1);
}
