// The logic of the thumb wheel with a text field, without X: raw units and
// their text, step factors, whole steps, the range rules for values set
// beyond it, and conversions at the float and int limits.
#include <gtest/gtest.h>

#include "widgets/ZuThumbWheelText.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Drives the thumb wheel entry without a display. A fake entry owns a wheel whose toolkit calls do
// nothing, and keeps its text in a string. Values are held as raw integers, a shown number times
// ten to the decimal places, so 12.34 at two places is raw 1234. The tests set a value or range,
// turn the wheel by a press, one motion and a release, then read the raw value, the text and the
// counts of callbacks.
class QuietWheel : public ZuThumbWheel {
public:
    void showHomeButton(bool) override {}
    void showPointer(bool) override {}
    void warpPointer(int, int) override {}
    void setFrame(int) override {}
};

// An entry whose "text field" is a string.
class FakeEntry : public ZuThumbWheelText {
public:
    // The wheel is set up in this body because wheel_ does not exist yet while the base
    // constructor runs, and a virtual call made there would not reach the overrides below.
    explicit FakeEntry(const Settings& settings) : ZuThumbWheelText(settings) {
        wheel_.minimum = wheel_.maximum = 1;  // unbounded, as the real one
        connectWheel();
        // Each callback gets the address of its own counter as client data and casts it back to
        // int*. The addresses point into this object, so a copy of the entry would go on counting
        // in the original.
        valueChangedCallback = {[](ZuThumbWheelText*, void* n) { ++*static_cast<int*>(n); },
                                &changes};
        dragEndCallback = {[](ZuThumbWheelText*, void* n) { ++*static_cast<int*>(n); }, &ends};
    }
    bool isCreated() const override { return true; }
    ZuThumbWheel* wheel() override { return &wheel_; }
    const ZuThumbWheel* wheel() const override { return &wheel_; }
    void setText(const ZtStr& t) override { text = t.chars(); }
    // Both reads report failure, so no test here takes a value from typed text.
    bool getTextInt(int&) override { return false; }
    bool getTextFloat(float&) override { return false; }

    // Turns the wheel by steps pixels of travel with the modifiers.
    void turn(int steps, bool shift = false, bool control = false, bool alt = false) {
        // The press at 0 makes the x of the drag equal to the number of steps, one pixel each,
        // negative for back. All travel comes in a single motion, so a turn reports at most one
        // change. With 0 steps the release still ends a drag.
        wheel_.press(0, 0);
        wheel_.drag(true, shift, control, alt, steps, 0);
        wheel_.release();
    }

    QuietWheel wheel_;
    std::string text;
    int changes = 0;
    int ends = 0;
};

ZuThumbWheelText::Settings places(int d) {
    ZuThumbWheelText::Settings s;
    s.decimalPlaces = d;
    return s;
}

TEST(ZuThumbWheelText, TheTextOfRawValues) {
    // FLT_MAX written out in full; the raw limits stand for it once decimal places are set.
    const std::string max = "340282346638528859811704183484516925440";
    struct Case {
        const char* what;
        int places;  // -1: unset
        bool wholeSteps;
        int raw;
        std::string text;
    };
    // With places unset, raw values print as plain integers, even INT_MIN. With places set,
    // INT_MIN and INT_MAX mean unbounded and print as minus or plus FLT_MAX. Whole steps drop the
    // decimals, rounding half up: -45 at one place is -4.5, which becomes -4.
    const Case cases[] = {
        {"two places", 2, false, 1234, "12.34"},
        {"two places, negative", 2, false, -5, "-0.05"},
        {"no places", -1, false, 1234, "1234"},
        {"no places, the lower end", -1, false, INT_MIN, "-2147483648"},
        {"whole steps", 1, true, 47, "5"},
        {"whole steps, a half rounds up", 1, true, -45, "-4"},
        {"unbounded above", 2, false, INT_MAX, max + ".00"},
        {"unbounded below", 2, false, INT_MIN, "-" + max + ".00"},
        {"unbounded below, whole steps", 1, true, INT_MIN, "-" + max},
        {"zero places set", 0, false, 7, "7"},
    };
    for (const Case& c : cases) {
        FakeEntry e(c.places < 0 ? ZuThumbWheelText::Settings() : places(c.places));
        // Set before the value, since the text is written when the value is set.
        e.wholeSteps = c.wholeSteps;
        e.setValue(c.raw);
        EXPECT_EQ(e.text, c.text) << c.what;
    }
}

TEST(ZuThumbWheelText, RealsToRawUnitsRoundHalfUpAndStayInRange) {
    struct Case {
        float real;
        int raw;
    };
    // At two places the real is multiplied by 100 and rounded half up: 0.125 gives 12.5 and so 13,
    // -0.125 gives -12.5 and so -12. 3e7 would be 3000000000, beyond an int, and stops at INT_MAX,
    // while -2e7 still fits. NaN becomes 0.
    const Case cases[] = {
        {12.34f, 1234},     {0.125f, 13},        {-0.125f, -12},   {-0.126f, -13},
        {FLT_MAX, INT_MAX}, {-FLT_MAX, INT_MIN}, {1e30f, INT_MAX}, {-1e30f, INT_MIN},
        {3e7f, INT_MAX},    {INFINITY, INT_MAX}, {NAN, 0},         {-2e7f, -2000000000},
    };
    FakeEntry e(places(2));
    for (const Case& c : cases) {
        e.setValueFloat(c.real);
        EXPECT_EQ(e.value, c.raw) << c.real;
        // At the default scale one wheel step is one raw unit, so the base equals the value.
        EXPECT_EQ(e.wheelBase, c.raw) << c.real;
    }
    EXPECT_EQ(e.toReal(INT_MAX), FLT_MAX);
    EXPECT_EQ(e.toReal(INT_MIN), -FLT_MAX);
    EXPECT_FLOAT_EQ(e.toReal(-250), -2.5f);
    // Goes to raw units and back: 12.6 rounds to 13, shown as 0.13. FLT_MAX survives the trip
    // because INT_MAX maps back to it.
    EXPECT_FLOAT_EQ(e.displayedValue(0.126f), 0.13f);
    EXPECT_EQ(e.displayedValue(FLT_MAX), FLT_MAX);
}

TEST(ZuThumbWheelText, StepFactorsForShiftAndControl) {
    struct Case {
        const char* what;
        int steps;
        bool shift, control, alt;
        int change;
    };
    // A factor applies only when its modifier is held alone; two modifiers together cancel it.
    // Three steps back with Shift give -3 * 10 = -30.
    const Case cases[] = {
        {"one step", 1, false, false, false, 1},
        {"one step with Shift", 1, true, false, false, 10},
        {"one step with Control", 1, false, true, false, 100},
        {"Shift and Control keep the factor", 1, true, true, false, 1},
        {"Shift and Alt keep the factor", 1, true, false, true, 1},
        {"three steps back with Shift", -3, true, false, false, -30},
    };
    for (const Case& c : cases) {
        FakeEntry e(places(2));
        e.shiftFactor = 10;
        e.controlFactor = 100;
        e.setValue(500);
        e.turn(c.steps, c.shift, c.control, c.alt);
        EXPECT_EQ(e.value, 500 + c.change) << c.what;
        EXPECT_EQ(e.changes, 1) << c.what;
    }
}

TEST(ZuThumbWheelText, TheScaleSetsRawUnitsPerStep) {
    FakeEntry e(places(2));
    e.scale = 0.5f;  // two steps make one raw unit
    e.setValue(0);
    e.turn(1);
    EXPECT_EQ(e.value, 1);      // floor(0.5 + 0.5)
    EXPECT_EQ(e.wheelBase, 2);  // floor(1 / 0.5)
}

TEST(ZuThumbWheelText, WholeStepsMoveByShownUnitsAndSnapAtTheEnd) {
    FakeEntry e(places(1));
    e.wholeSteps = true;
    e.setValue(20);
    // At one decimal place a shown unit is 10 raw units, so two steps go from 20 to 40.
    e.turn(2);
    EXPECT_EQ(e.value, 40);
    EXPECT_EQ(e.text, "4");
    // A value between units (set by the program) snaps when a drag ends.
    e.setValue(47);
    // Turns nothing, but its release rounds 4.7 to 5, raw 50. It is also the second drag end
    // counted.
    e.turn(0);
    EXPECT_EQ(e.value, 50);
    EXPECT_EQ(e.ends, 2);
    // The unbounded ends stay ends.
    e.setValue(INT_MAX);
    e.wheelDragEnded();
    EXPECT_EQ(e.value, INT_MAX);
}

TEST(ZuThumbWheelText, AValueBeyondTheRangeMovesBackButNeverFurtherOut) {
    struct Case {
        const char* what;
        int start, steps, end;
    };
    const Case cases[] = {
        {"above: up stays", 150, 5, 150},
        {"above: down moves at once", 150, -1, 149},
        {"below: down stays", -50, -5, -50},
        {"below: up moves at once", -50, 2, -48},
        {"inside: stops at the maximum", 98, 5, 100},
        {"inside: stops at the minimum", 3, -5, 0},
    };
    for (const Case& c : cases) {
        FakeEntry e(places(2));
        // The start value is kept even outside the range, which the first four cases rely on.
        e.setRange(0, 100, c.start);
        e.turn(c.steps);
        EXPECT_EQ(e.value, c.end) << c.what;
        // A turn that leaves the value where it was must not fire the change callback.
        EXPECT_EQ(e.changes, c.start == c.end ? 0 : 1) << c.what;
    }
}

TEST(ZuThumbWheelText, HeldAtALimitTurningBackChangesAtOnce) {
    FakeEntry e(places(2));
    e.setRange(0, 100, 98);
    QuietWheel& w = e.wheel_;
    w.press(0, 0);
    // Ten steps from 98 would reach 108. The 8 steps past the limit must be dropped, or one step
    // back would only come to 107 and still show 100.
    w.drag(true, false, false, false, 10, 0);  // held at 100
    EXPECT_EQ(e.value, 100);
    w.drag(true, false, false, false, -1, 0);  // one back from the warp point
    EXPECT_EQ(e.value, 99);
    w.release();
}

TEST(ZuThumbWheelText, TheUnboundedEndsDoNotOverflow) {
    FakeEntry e(places(2));
    // One step with Shift is now larger than any int, so the sum has to be limited before it is
    // converted.
    e.shiftFactor = 3e9f;
    e.setValue(1000000);
    e.turn(1, true);
    EXPECT_EQ(e.value, INT_MAX);
    e.setValue(-1000000);
    e.turn(-1, true);
    EXPECT_EQ(e.value, INT_MIN);
}

TEST(ZuThumbWheelText, SyncTurnsTheWheelToTheValue) {
    FakeEntry e(places(2));
    e.setRangeFloat(-1, 1, 0.5f);
    EXPECT_EQ(e.minimum, -100);
    EXPECT_EQ(e.maximum, 100);
    EXPECT_EQ(e.value, 50);
    EXPECT_EQ(e.wheel_.position, 50);
    EXPECT_EQ(e.text, "0.50");
    EXPECT_FLOAT_EQ(e.valueFloat(), 0.5f);
    EXPECT_FLOAT_EQ(e.minFloat(), -1);
    // Setting the range and value from the program moves the wheel and text without reporting a
    // change.
    EXPECT_EQ(e.changes, 0);
}

}  // namespace
