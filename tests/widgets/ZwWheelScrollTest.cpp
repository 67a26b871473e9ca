// The wheel's scroll step, without X.
#include <gtest/gtest.h>   // before the X headers, which define None

#include "widgets/ZwWheelScroll.h"

namespace {

TEST(ZwWheelScroll, WheelMovesAQuarterSliderWithinTheBar) {
    struct Case {
        unsigned button;
        int minimum, maximum, value, slider;
        int newValue;
        bool changed;
    };
    const Case cases[] = {
        {4, 0, 100, 3, 10, 1, true},       // 3 - 10/4
        {4, 0, 100, 1, 10, 0, true},       // held at the minimum
        {4, 0, 100, 0, 10, 0, false},
        {5, 0, 100, 88, 10, 90, true},     // ends exactly at the maximum
        {5, 0, 100, 90, 10, 90, false},
        {5, 0, 100, 10, 40, 20, true},
        {4, -50, 50, -45, 20, -50, true},
        {4, 0, 100, 50, 3, 50, false},     // a quarter of 3 is 0
        {1, 0, 100, 50, 10, 50, false},    // other buttons do nothing
        {3, 0, 100, 50, 10, 50, false},
    };
    for (const Case& c : cases) {
        int v = -999;
        EXPECT_EQ(ZwWheelScrollValue(c.button, c.minimum, c.maximum, c.value, c.slider, &v), c.changed)
            << "button " << c.button << " from " << c.value;
        EXPECT_EQ(v, c.newValue) << "button " << c.button << " from " << c.value;
    }
}

}  // namespace
