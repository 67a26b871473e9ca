/*
 * Runs timed events against a clock that is moved by hand, so expiry order and deletion can be
 * checked without waiting. Adding an event goes through the installed allocator, which keeps it
 * armed; advancing the clock takes due events out and hands them to ZtExpireTimedEvent, which runs
 * the callback and deletes them. Callbacks and destructors leave their traces in file-wide
 * variables that the fixture resets before each of its tests. The allocator and the event hook are
 * process-wide, so tests that install one put null back before it goes out of scope.
 */
#include "base/ZtTimedEvent.h"

#include "base/ZtErrorState.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Kept outside the events because it has to be readable after they are deleted; it shows double
// and missing deletions alike.
int destroyedEvents = 0;

// The event class of the fake allocator: the due time is its timer.
class FakeEvent : public ZtTimedEvent {
public:
    FakeEvent(unsigned long ms, ZtTimedEventCallback cb, void* data, unsigned long due)
        : ZtTimedEvent(ms, cb, data), due(due) {}
    ~FakeEvent() override { ++destroyedEvents; }
    // A point on the allocator's clock, not a delay: an event of 10 ms created at 50 is due at 60.
    unsigned long due;
};

// An allocator on a clock that the test advances by hand. Expiry works as
// a real event loop's does: fire, then delete, through ZtExpireTimedEvent.
class FakeAllocator : public ZtTimedEventAllocator {
public:
    ZtTimedEvent* create(unsigned long ms, ZtTimedEventCallback cb, void* data) override {
        auto* e = new FakeEvent(ms, cb, data, now + ms);
        armed.push_back(e);
        return e;
    }
    void remove(ZtTimedEvent* event) override {
        ++removeCalls;
        auto it = std::find(armed.begin(), armed.end(), event);
        // A failed ASSERT returns from the function, so an unknown pointer is neither erased nor
        // deleted.
        ASSERT_NE(it, armed.end()) << "remove of an event this allocator does not hold";
        armed.erase(it);
        delete event;
    }
    // Moves the clock and expires every due timer, earliest first, in the
    // order of creation on equal times.
    void advance(unsigned long ms) {
        // The clock jumps the whole step before anything fires. An event armed from a callback
        // thus counts its delay from the end of the step.
        now += ms;
        // The search starts afresh after each firing, since a callback may add or remove events
        // and so invalidate iterators into the vector.
        for (;;) {
            auto due = armed.end();
            // The strict comparison keeps the first event found among equal times, which is the
            // one created first.
            for (auto it = armed.begin(); it != armed.end(); ++it)
                if ((*it)->due <= now && (due == armed.end() || (*it)->due < (*due)->due)) due = it;
            if (due == armed.end()) return;
            FakeEvent* e = *due;
            // Taken out before it expires, because expiry deletes it; left in the list, it would
            // be deleted again on teardown.
            armed.erase(due);
            ZtExpireTimedEvent(e);
        }
    }

    unsigned long now = 0;
    int removeCalls = 0;
    // Holds the events that have neither fired nor been removed. The allocator does not delete
    // them itself when it goes away; the fixture's teardown does.
    std::vector<FakeEvent*> armed;
};

struct Firing {
    // Usually points to an event already deleted by the time a test looks, so it may be compared
    // but not followed.
    ZtTimedEvent* event;
    void* data;
    bool pendingDuringCallback;
};
std::vector<Firing> firings;

void record(ZtTimedEvent* e, void* data) {
    // Whether the event is pending has to be asked here, as the event is gone once the callback
    // has returned.
    firings.push_back({e, data, ZtIsPendingTimedEvent(e)});
}

// The usual owner: keeps the event to cancel it, clears it when it fires.
struct Owner {
    ZtTimedEvent* pending = nullptr;
    int fired = 0;
    static void onTimer(ZtTimedEvent*, void* data) {
        auto* self = static_cast<Owner*>(data);
        // The event is deleted after this callback, so keeping the pointer would leave the owner
        // holding a dead one.
        self->pending = nullptr;
        ++self->fired;
    }
};

class TimedEvents : public vtest::GlobalErrorsCleared {
protected:
    void SetUp() override {
        vtest::GlobalErrorsCleared::SetUp();
        firings.clear();
        destroyedEvents = 0;
        ZtSetTimedEventAllocator(&alloc);
    }
    void TearDown() override {
        // Events still armed are deleted here directly, while the allocator that lists them
        // exists. It is a member of the fixture, so it must also be uninstalled before the fixture
        // is destroyed.
        for (FakeEvent* e : alloc.armed) delete e;
        ZtSetTimedEventAllocator(nullptr);
        ZtSetEventHook(nullptr);
        vtest::GlobalErrorsCleared::TearDown();
    }
    FakeAllocator alloc;
};

}  // namespace

TEST_F(TimedEvents, FiresOnceWithItselfAndClientDataThenIsDeleted) {
    int data = 0;
    ZtTimedEvent* e = ZtAddTimedEvent(1, record, &data);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isValid());
    EXPECT_EQ(e->delay(), 1u);
    EXPECT_EQ(e->clientData(), &data);
    EXPECT_TRUE(ZtIsPendingTimedEvent(e));

    alloc.advance(0);
    EXPECT_TRUE(firings.empty());
    alloc.advance(1);
    ASSERT_EQ(firings.size(), 1u);
    EXPECT_EQ(firings[0].event, e);
    EXPECT_EQ(firings[0].data, &data);
    // The event leaves the pending set before its callback runs, not after.
    EXPECT_FALSE(firings[0].pendingDuringCallback);
    EXPECT_EQ(destroyedEvents, 1);
    EXPECT_FALSE(ZtIsPendingTimedEvent(e));

    alloc.advance(100);
    EXPECT_EQ(firings.size(), 1u);
}

TEST_F(TimedEvents, EventsExpireInTimeOrder) {
    int a = 1, b = 2, c = 3;
    ZtAddTimedEvent(300, record, &a);
    ZtAddTimedEvent(100, record, &b);
    ZtAddTimedEvent(200, record, &c);
    alloc.advance(250);
    ASSERT_EQ(firings.size(), 2u);
    EXPECT_EQ(firings[0].data, &b);
    EXPECT_EQ(firings[1].data, &c);
    // Reaches 300 exactly; an event is due as soon as the clock equals its time.
    alloc.advance(50);
    ASSERT_EQ(firings.size(), 3u);
    EXPECT_EQ(firings[2].data, &a);
}

TEST_F(TimedEvents, RemovedBeforeFiringNeverRuns) {
    ZtTimedEvent* e = ZtAddTimedEvent(10, record, nullptr);
    // Due at the same time as the removed one, so its firing shows that only the named event was
    // dropped.
    ZtTimedEvent* other = ZtAddTimedEvent(10, record, nullptr);
    ZtRemoveTimedEvent(e);
    EXPECT_EQ(alloc.removeCalls, 1);
    EXPECT_EQ(destroyedEvents, 1);
    alloc.advance(50);
    ASSERT_EQ(firings.size(), 1u);
    EXPECT_EQ(firings[0].event, other);
}

// Under AddressSanitizer any look into the deleted event would abort here.
TEST_F(TimedEvents, RemovingAfterFiringOrTwiceIsHarmless) {
    ZtTimedEvent* fired = ZtAddTimedEvent(5, record, nullptr);
    alloc.advance(5);
    ZtRemoveTimedEvent(fired);
    // The request stops before the allocator, whose own remove would fail on an event it no longer
    // holds.
    EXPECT_EQ(alloc.removeCalls, 0);

    ZtTimedEvent* removed = ZtAddTimedEvent(5, record, nullptr);
    ZtRemoveTimedEvent(removed);
    ZtRemoveTimedEvent(removed);
    EXPECT_EQ(alloc.removeCalls, 1);

    ZtRemoveTimedEvent(nullptr);
    EXPECT_EQ(alloc.removeCalls, 1);
    // One event went by expiry and one by removal, each deleted once.
    EXPECT_EQ(destroyedEvents, 2);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(TimedEvents, CallbackRemovingItsOwnEventDeletesItOnce) {
    ZtAddTimedEvent(1, [](ZtTimedEvent* e, void*) { ZtRemoveTimedEvent(e); }, nullptr);
    alloc.advance(1);
    // The event is no longer pending inside its callback, so the removal does nothing and the
    // deletion is left to the expiry.
    EXPECT_EQ(alloc.removeCalls, 0);
    EXPECT_EQ(destroyedEvents, 1);
}

TEST_F(TimedEvents, CallbackMayArmTheNextEvent) {
    struct Repeater {
        int ticks = 0;
        static void tick(ZtTimedEvent*, void* data) {
            auto* self = static_cast<Repeater*>(data);
            if (++self->ticks < 3) ZtAddTimedEvent(10, tick, self);
        }
    } repeater;
    ZtAddTimedEvent(10, Repeater::tick, &repeater);
    // Ticks come at 10, 20 and 30; the third arms nothing, and the remaining seven steps find an
    // empty list.
    for (int i = 0; i < 10; ++i) alloc.advance(10);
    EXPECT_EQ(repeater.ticks, 3);
    EXPECT_TRUE(alloc.armed.empty());
    EXPECT_EQ(destroyedEvents, 3);
}

TEST_F(TimedEvents, OwnerCancelsOnlyWhatIsStillPending) {
    Owner owner;
    owner.pending = ZtAddTimedEvent(20, Owner::onTimer, &owner);
    alloc.advance(20);
    EXPECT_EQ(owner.fired, 1);
    EXPECT_EQ(owner.pending, nullptr);

    owner.pending = ZtAddTimedEvent(20, Owner::onTimer, &owner);
    ZtRemoveTimedEvent(owner.pending);
    owner.pending = nullptr;
    alloc.advance(100);
    EXPECT_EQ(owner.fired, 1);
}

TEST_F(TimedEvents, FireCallsTheCallbackDirectly) {
    int data = 0;
    // Lives on the stack and bypasses the allocator. Calling fire directly neither deletes the
    // event nor ends its pending state, so it can be called twice.
    FakeEvent e(7, record, &data, 0);
    e.fire();
    e.fire();
    ASSERT_EQ(firings.size(), 2u);
    EXPECT_EQ(firings[1].event, &e);
    EXPECT_EQ(firings[1].data, &data);
    EXPECT_TRUE(firings[1].pendingDuringCallback);
}

TEST(TimedEventRegistry, WithoutAllocatorAddFailsWithAnError) {
    ZtSetTimedEventAllocator(nullptr);
    ZtGlobalErrorState.clear();
    EXPECT_FALSE(ZtHasTimedEventAllocator());
    EXPECT_EQ(ZtAddTimedEvent(1, record, nullptr), nullptr);
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    ZtRemoveTimedEvent(nullptr);
    ZtGlobalErrorState.clear();
}

TEST(TimedEventRegistry, InstallingReplacesWithoutDeleting) {
    // Both allocators live on the stack: deleting either would be a fault.
    FakeAllocator first, second;
    ZtSetTimedEventAllocator(&first);
    EXPECT_TRUE(ZtHasTimedEventAllocator());
    ZtTimedEvent* e1 = ZtAddTimedEvent(1, record, nullptr);
    ZtSetTimedEventAllocator(&second);
    ZtTimedEvent* e2 = ZtAddTimedEvent(1, record, nullptr);
    EXPECT_EQ(first.armed.size(), 1u);
    EXPECT_EQ(second.armed.size(), 1u);
    EXPECT_NE(e1, e2);
    // Each event stays with the allocator that created it, so the replaced one must still be able
    // to expire its own.
    first.advance(1);
    second.advance(1);
    ZtSetTimedEventAllocator(nullptr);
    EXPECT_FALSE(ZtHasTimedEventAllocator());
}

TEST(EventHook, CalledWithTheWaitFlagWhenInstalled) {
    // Static so that the lambda can reach it without a capture; a lambda with captures would not
    // convert to a plain function pointer. It keeps its contents between runs, hence the clear.
    static std::vector<int> calls;
    calls.clear();
    EXPECT_FALSE(ZtHasEventHook());
    EXPECT_EQ(ZtCallEventHook(0), 0);

    ZtSetEventHook([](int wait) {
        calls.push_back(wait);
        return wait ? 7 : 0;
    });
    EXPECT_TRUE(ZtHasEventHook());
    EXPECT_EQ(ZtCallEventHook(1), 7);
    EXPECT_EQ(ZtCallEventHook(0), 0);
    EXPECT_EQ(calls, (std::vector<int>{1, 0}));

    ZtSetEventHook(nullptr);
    EXPECT_FALSE(ZtHasEventHook());
    // Without a hook the call gives 0 whatever the flag, and the removed hook is not reached.
    EXPECT_EQ(ZtCallEventHook(1), 0);
    EXPECT_EQ(calls.size(), 2u);
}
