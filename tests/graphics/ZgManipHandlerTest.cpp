// The manipulator handler: which manipulator a press chooses, where drags
// and releases go, and when the client is notified.
#include <gtest/gtest.h>

#include "graphics/ZgManipHandler.h"
#include "graphics/ZgManipulator.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

// Drives the handler with fake manipulators that write each call into one shared string, so a
// single comparison checks both which calls were made and their order. A press asks the enabled
// manipulators that accept its modifiers for a depth and makes the nearest one active; drags and
// the release then go to that one alone. Notifications land in the same string unless a callback
// takes their place. Adding a manipulator logs an entry too, so tests that look only at later
// calls clear the string after setting up.
std::string events;   // every call a manipulator or the client received, in order

class FakeManip : public ZgManipulator {
public:
    FakeManip(const char* n, float d, bool anyModifiers = false)
        : name(n), depth(d), acceptsAny(anyModifiers) {}
    bool acceptsModifiers(int flags) const override {
        // Without the flag the fake follows the base rule, so the tests exercise the real refusal
        // of modifiers.
        return acceptsAny || ZgManipulator::acceptsModifiers(flags);
    }
    float hitDepth(int x, int y) override {
        // Logs the question as well as the answer's effect: a press at (10, 20) on "a" adds
        // "a?10,20 ".
        events += name + "?" + std::to_string(x) + "," + std::to_string(y) + " ";
        return depth;
    }
    void press() override { events += name + ".press "; }
    void drag(int x, int y) override {
        events += name + ".drag" + std::to_string(x) + "," + std::to_string(y) + " ";
    }
    void release() override { events += name + ".release "; }
    void attached() override {
        // The base call keeps isAttached up to date; without it the attachment test would find the
        // flag unchanged.
        ZgManipulator::attached();
        events += name + ".attached ";
    }
    void detached() override {
        ZgManipulator::detached();
        events += name + ".detached ";
    }

    std::string name;
    float depth;
    bool acceptsAny;
};

class CountingHandler : public ZgManipHandler {
public:
    void changed() override { events += "changed "; }
};

class ZgManipHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { events.clear(); }
    CountingHandler handler;
};

TEST_F(ZgManipHandlerTest, PressChoosesTheNearest) {
    // A comparison with a NaN is false, so such a depth cannot pass a "less than" test, whichever
    // place it has in the list.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        const char* what;
        float depthA, depthB;
        const char* chosen;   // "" for none
    } cases[] = {
        {"smaller depth wins", 0.7f, 0.3f, "b"},
        {"a tie goes to the first added", 0.5f, 0.5f, "a"},
        {"2 is never under the pointer", 2.0f, 2.0f, ""},
        {"only below 2 counts", 2.0f, 1.999f, "b"},
        {"negative depths are nearer", -0.5f, 0.1f, "a"},
        {"a depth that is not a number never wins", nan, 0.9f, "b"},
        {"no number at all", nan, nan, ""},
    };
    for (const auto& c : cases) {
        // Each row needs a new handler: a press that chooses nothing keeps the active manipulator,
        // so an earlier row's choice would show up in the next.
        CountingHandler h;
        FakeManip a("a", c.depthA), b("b", c.depthB);
        h.add(&a);
        h.add(&b);
        events.clear();
        h.press(10, 20, 0);
        std::string chosen = c.chosen;
        // Both manipulators are asked before one is pressed, and the notification comes last even
        // if none was chosen. The tie row gives "a?10,20 b?10,20 a.press changed ".
        std::string expected = "a?10,20 b?10,20 " + (chosen.empty() ? "" : chosen + ".press ") + "changed ";
        EXPECT_EQ(events, expected) << c.what;
        EXPECT_EQ(h.active(), chosen == "a" ? &a : chosen == "b" ? &b : nullptr) << c.what;
    }
}

TEST_F(ZgManipHandlerTest, DisabledAndRefusingManipulatorsAreNotAsked) {
    FakeManip off("off", 0.1f), plain("plain", 0.5f), any("any", 1.0f, true);
    // At 0.1 this one would win both presses if it were asked.
    off.enabled = false;
    handler.add(&off);
    handler.add(&plain);
    handler.add(&any);
    events.clear();
    // With a modifier the base rule refuses; the accepting one is asked and
    // sees the flags.
    handler.press(1, 2, 0x20);
    EXPECT_EQ(events, "any?1,2 any.press changed ");
    EXPECT_EQ(any.modifiers, 0x20);
    EXPECT_EQ(plain.modifiers, 0);
    handler.release();
    events.clear();
    handler.press(1, 2, 0);
    EXPECT_EQ(events, "plain?1,2 any?1,2 plain.press changed ");
    // The flags are stored anew with each press: the 0x20 of the first one is gone although
    // another manipulator was chosen.
    EXPECT_EQ(any.modifiers, 0);
}

TEST_F(ZgManipHandlerTest, DragsAndReleaseGoToTheActiveOnly) {
    FakeManip a("a", 0.5f), b("b", 0.9f);
    handler.add(&a);
    handler.add(&b);
    events.clear();
    handler.drag(5, 5);   // nothing active: no call, no notification
    handler.release();
    EXPECT_EQ(events, "");
    handler.press(0, 0, 0);
    handler.drag(3, 4);
    handler.drag(5, 6);
    handler.release();
    handler.drag(7, 8);
    EXPECT_EQ(events, "a?0,0 b?0,0 a.press changed a.drag3,4 changed a.drag5,6 changed a.release changed ");
    EXPECT_EQ(handler.active(), nullptr);
}

TEST_F(ZgManipHandlerTest, PressWithoutAChoiceKeepsTheActive) {
    FakeManip a("a", 0.5f);
    handler.add(&a);
    handler.press(0, 0, 0);
    // A depth of 2 is a miss, so the next press finds nothing. The log then shows no second
    // a.press, yet the drag still reaches a.
    a.depth = 2;
    events.clear();
    handler.press(9, 9, 0);
    EXPECT_EQ(events, "a?9,9 changed ");
    EXPECT_EQ(handler.active(), &a);
    handler.drag(1, 1);
    EXPECT_EQ(events, "a?9,9 changed a.drag1,1 changed ");
}

TEST_F(ZgManipHandlerTest, AddAndRemoveAttachAndDetach) {
    FakeManip a("a", 0.5f), b("b", 0.5f), stranger("s", 0.1f);
    handler.add(&a);
    handler.add(&b);
    handler.add(&a);   // twice: two entries
    EXPECT_TRUE(a.isAttached);
    EXPECT_TRUE(handler.contains(&a));
    EXPECT_EQ(handler.manipulators().count(), 3);
    // One call must take out both entries; a leftover one would point to a manipulator whose owner
    // believes it is removed.
    handler.remove(&a);   // every entry goes
    EXPECT_FALSE(handler.contains(&a));
    EXPECT_FALSE(a.isAttached);
    EXPECT_EQ(handler.manipulators().count(), 1);
    // Removal calls detached without looking for an entry first, so detached must cope with a
    // manipulator that was never attached.
    handler.remove(&stranger);   // never added: told all the same
    EXPECT_EQ(events, "a.attached b.attached a.attached a.detached s.detached ");
    EXPECT_TRUE(handler.contains(&b));
}

// Removing the manipulator that is being dragged ends the manipulation: the
// next drag reaches no one (the manipulator may no longer exist).
TEST_F(ZgManipHandlerTest, RemovingTheActiveClearsIt) {
    auto* a = new FakeManip("a", 0.5f);
    handler.add(a);
    handler.press(0, 0, 0);
    ASSERT_EQ(handler.active(), a);
    // Removal comes before the delete because it still calls detached on the object.
    handler.remove(a);
    delete a;
    EXPECT_EQ(handler.active(), nullptr);
    events.clear();
    // The object is gone by now; a handler that kept its pointer would call into freed memory
    // here.
    handler.drag(1, 1);
    handler.release();
    EXPECT_EQ(events, "");
}

int callbackCalls = 0;
ZgManipHandler* callbackHandler = nullptr;
void* callbackData = nullptr;
void onChange(ZgManipHandler* h, void* data) {
    ++callbackCalls;
    callbackHandler = h;
    callbackData = data;
}

TEST_F(ZgManipHandlerTest, ChangeCallbackReplacesTheVirtualNotification) {
    int data = 0;
    handler.setChangeCallback(onChange, &data);
    handler.press(0, 0, 0);   // nothing to choose, still notified
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_EQ(callbackHandler, &handler);
    EXPECT_EQ(callbackData, &data);
    // The callback was called instead of changed, not in addition to it, so the log stays empty.
    EXPECT_EQ(events, "");
    // A null callback brings the virtual notification back.
    handler.setChangeCallback(nullptr, nullptr);
    handler.notifyChanged();
    EXPECT_EQ(events, "changed ");
    EXPECT_EQ(callbackCalls, 1);
}

}  // namespace
