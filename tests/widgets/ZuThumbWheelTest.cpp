// The thumb wheel's logic without X: positions and values, drags with the
// pointer warped back, the ends, unbounded wheels and the home button,
// through a wheel that records what it asks of the toolkit.
#include <gtest/gtest.h>

#include "widgets/ZuThumbWheel.h"

#include <climits>
#include <string>
#include <vector>

namespace {

class FakeWheel : public ZuThumbWheel {
public:
    FakeWheel() {
        for (Handler* h :
             {&dragStartCallback, &valueChangedCallback, &dragEndCallback, &valueSetCallback}) {
            h->function = record;
            h->clientData = this;
        }
    }
    void showHomeButton(bool show) override { log.push_back(show ? "home on" : "home off"); }
    void showPointer(bool show) override { log.push_back(show ? "pointer on" : "pointer off"); }
    void warpPointer(int x, int y) override {
        log.push_back("warp " + std::to_string(x) + "," + std::to_string(y));
    }
    void setFrame(int index) override { log.push_back("frame " + std::to_string(index)); }

    // One line per call: "<reason> <value> <delta>[ s][ c][ a]".
    static void record(ZuThumbWheel*, void* self, ZuThumbWheelCallbackStruct* d) {
        static const char* const reasons[] = {"set", "start", "changed", "end"};
        std::string line = std::string(reasons[d->reason]) + " " + std::to_string(d->value) + " " +
                           std::to_string(d->delta);
        if (d->shift)
            line += " s";
        if (d->control)
            line += " c";
        if (d->alt)
            line += " a";
        static_cast<FakeWheel*>(self)->log.push_back(line);
    }
    // Button 1 held, no modifiers.
    void moveTo(int x, int y = 8) { drag(true, false, false, false, x, y); }

    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST(ZuThumbWheel, PositionsAndValuesOfTheDefaultWheel) {
    FakeWheel w;
    EXPECT_EQ(w.lowestPosition(), -62);
    EXPECT_EQ(w.highestPosition(), 62);
    EXPECT_EQ(w.position, 0);  // the home value 50
    struct Case {
        int value, position;
    };
    for (Case c : {Case{0, -62}, Case{100, 62}, Case{50, 0}, Case{75, 31}, Case{25, -31}})
        EXPECT_EQ(w.positionOf(c.value), c.position) << c.value;
    struct Back {
        int position, value;
    };
    // 100 * 93/124 = 75.0; 100 * 72/124 = 58.06; 100 * 1/124 = 0.8 rounds up.
    for (Back c : {Back{31, 75}, Back{10, 58}, Back{-62, 0}, Back{62, 100}, Back{-61, 1}})
        EXPECT_EQ(w.valueAt(c.position), c.value) << c.position;
}

TEST(ZuThumbWheel, FrameIndexIsThePositionModuloFour) {
    struct Case {
        int position, frame;
    };
    for (Case c :
         {Case{0, 0}, Case{10, 2}, Case{-1, 3}, Case{-4, 0}, Case{-62, 2}, Case{INT_MIN, 0}})
        EXPECT_EQ(ZuThumbWheel::frameOf(c.position), c.frame) << c.position;
}

TEST(ZuThumbWheel, ATenPixelDragTurnsTenStepsAndWarpsThePointerBack) {
    FakeWheel w;
    w.press(40, 8);
    w.moveTo(50);
    EXPECT_EQ(w.position, 10);
    EXPECT_EQ(w.frameIndex, 2);  // the third picture
    EXPECT_EQ(w.log, (Log{"pointer off", "start 50 0", "warp 40,8", "frame 2", "changed 58 8"}));
    // The echo of the warp is no motion; the next motion goes on from 10.
    w.log.clear();
    w.moveTo(40);
    EXPECT_TRUE(w.log.empty());
    w.drag(true, true, false, true, 43, 8);
    EXPECT_EQ(w.position, 13);
    EXPECT_EQ(w.log, (Log{"warp 40,8", "frame 1", "changed 60 2 s a"}));
    w.log.clear();
    w.release();
    EXPECT_FALSE(w.dragging);
    EXPECT_EQ(w.log, (Log{"pointer on", "set 60 0", "end 60 0"}));
}

TEST(ZuThumbWheel, ASameValueStepShowsTheNextPictureWithoutACall) {
    FakeWheel w;
    w.press(40, 8);
    w.log.clear();
    w.moveTo(41);  // position 1: value 100 * 63/124 = 50.8, rounds to 51
    w.moveTo(40);
    w.moveTo(41);  // position 2: 51.6, 52
    w.log.clear();
    w.minimum = 0;
    w.maximum = 10;  // a small range: several steps per value
    w.moveTo(41);    // position 3: 10 * 65/124 = 5.24, was 10 * 64/124 = 5.16
    EXPECT_EQ(w.log, (Log{"warp 40,8", "frame 3"}));
}

TEST(ZuThumbWheel, TheEndsStopTheWheelAndFireNothingFurther) {
    FakeWheel w;
    w.press(10, 8);
    w.moveTo(300);  // 290 steps right, stops at 62
    EXPECT_EQ(w.position, 62);
    EXPECT_EQ(w.log.back(), "changed 100 50");
    w.log.clear();
    w.moveTo(60);  // further right: only the warp
    EXPECT_EQ(w.position, 62);
    EXPECT_EQ(w.log, (Log{"warp 10,8"}));
    w.log.clear();
    w.moveTo(-1000);  // the whole way back and past the other end
    EXPECT_EQ(w.position, -62);
    EXPECT_EQ(w.log, (Log{"warp 10,8", "frame 2", "changed 0 -100"}));
}

TEST(ZuThumbWheel, AnEmptyRangeMakesTheWheelUnbounded) {
    struct Case {
        const char* what;
        int minimum, maximum, angle, unitsPerTurn;
        int travel, position, value;
    };
    const Case cases[] = {
        {"equal ends", 1, 1, 150, 300, 500, 500, 500},
        {"units per turn 600: two a step", 0, 0, 150, 600, 7, 7, 14},
        {"units per turn 30: a tenth a step", 5, 5, 150, 30, -15, -15, -1},  // -1.5 rounds up
        {"angle 0", 0, 100, 0, 300, 400, 400, 400},
        // Half of 1 degree is 0 in integers: no step to spread the range on.
        {"angle too small for a step", 0, 100, 1, 300, 20, 20, 20},
    };
    for (const Case& c : cases) {
        FakeWheel w;
        w.minimum = c.minimum;
        w.maximum = c.maximum;
        w.angle = c.angle;
        w.unitsPerTurn = c.unitsPerTurn;
        w.position = 0;
        EXPECT_FALSE(w.hasRange()) << c.what;
        w.press(0, 0);
        w.moveTo(c.travel, 0);
        EXPECT_EQ(w.position, c.position) << c.what;
        EXPECT_EQ(w.valueAt(w.position), c.value) << c.what;
    }
}

TEST(ZuThumbWheel, HugeTravelOnAnUnboundedWheelStaysInRange) {
    FakeWheel w;
    w.minimum = w.maximum = 0;
    w.position = INT_MAX - 5;
    w.press(0, 0);
    w.moveTo(INT_MAX, 0);
    EXPECT_EQ(w.position, INT_MAX);
    EXPECT_EQ(w.valueAt(w.position), INT_MAX);  // 2^31 steps of one unit
    w.minimum = w.maximum = 5;
    w.unitsPerTurn = 0;  // no turn at all: every value sits at the ends
    EXPECT_EQ(w.positionOf(1), INT_MAX);
    EXPECT_EQ(w.positionOf(-1), INT_MIN);
    EXPECT_EQ(w.positionOf(0), 0);
}

TEST(ZuThumbWheel, ExtremeRangesMapWithoutOverflow) {
    FakeWheel w;
    w.minimum = INT_MIN;
    w.maximum = INT_MAX;
    EXPECT_EQ(w.positionOf(INT_MIN), -62);
    EXPECT_EQ(w.positionOf(INT_MAX), 62);
    EXPECT_EQ(w.valueAt(62), INT_MAX);
    EXPECT_EQ(w.valueAt(-62), INT_MIN);
}

TEST(ZuThumbWheel, AMotionWithoutTheButtonEndsTheDragAsAReleaseDoes) {
    FakeWheel w;
    w.press(40, 8);
    w.moveTo(45);
    w.log.clear();
    w.drag(false, false, false, false, 60, 8);
    EXPECT_FALSE(w.dragging);
    EXPECT_EQ(w.log, (Log{"pointer on", "set 54 0", "end 54 0"}));
    // Not dragging: motions, endDrag and abandonDrag do nothing.
    w.log.clear();
    w.moveTo(70);
    w.endDrag();
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(w.position, 5);
}

TEST(ZuThumbWheel, AnAbandonedDragWarpsNoMore) {
    FakeWheel w;
    w.press(40, 8);
    w.abandonDrag();
    w.log.clear();
    w.moveTo(50);
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(w.position, 0);
}

TEST(ZuThumbWheel, TheHomeButtonTurnsHomeAndReportsEvenAtHome) {
    FakeWheel w;
    w.goHome();
    EXPECT_EQ(w.log, (Log{"set 50 0"}));
    w.log.clear();
    w.position = 17;
    w.homeValue = 0;
    w.goHome();
    EXPECT_EQ(w.position, -62);
    EXPECT_EQ(w.log, (Log{"frame 2", "set 0 0"}));
}

TEST(ZuThumbWheel, NullCallbacksAreSkipped) {
    FakeWheel w;
    w.dragStartCallback = w.valueChangedCallback = w.dragEndCallback = w.valueSetCallback =
        ZuThumbWheel::Handler();
    w.press(0, 0);
    w.moveTo(5, 0);
    w.release();
    w.goHome();
    EXPECT_EQ(w.log, (Log{"pointer off", "warp 0,0", "frame 1", "pointer on", "frame 0"}));
}

}  // namespace
