// Growing the pointer arrays of Motif item lists, without X.
#include <gtest/gtest.h>   // before the X headers, which define None

#include "widgets/ZwWidgetUtils.h"

#include <cstdlib>

namespace {

TEST(ZwWidgetUtils, PointerArraysGrowAndKeepTheirItems) {
    XmString* items = nullptr;
    int count = 0;
    ZwGrowPointerArray(&items, &count, 2);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(count, 2);
    items[0] = reinterpret_cast<XmString>(0x10);
    items[1] = reinterpret_cast<XmString>(0x20);
    ZwGrowPointerArray(&items, &count, 3);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(items[0], reinterpret_cast<XmString>(0x10));
    EXPECT_EQ(items[1], reinterpret_cast<XmString>(0x20));
    items[4] = nullptr;   // the new slots are there to be written
    std::free(items);
}

}  // namespace
