// One-shot timed events on the Xt loop.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwTimedEvent.h"

#include <dirent.h>
#include <unistd.h>

#include <vector>

namespace {

// Checks one-shot timers that fire from the Xt event loop. Most tests register record with a Fired
// as client data and read from it which events fired and in what order. To show that something
// does not fire, a test adds a marker with a longer delay and waits for that, by which time the
// other event would have been due. ZtAddTimedEvent takes no application context, so the tests call
// ZwAddTimedEvent first, which sets up the allocator behind it.
struct Fired {
    std::vector<ZtTimedEvent*> events;
    std::vector<void*> data;
};

void record(ZtTimedEvent* event, void* client) {
    auto* fired = static_cast<Fired*>(client);
    // The event is kept only as a pointer to compare, not to be used after it has fired. The
    // client pointer is the Fired itself, so a test can check that it arrived unchanged.
    fired->events.push_back(event);
    fired->data.push_back(client);
}

// The descriptors the process has open.
int openDescriptors() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        // The count includes the two dot entries and the descriptor of this listing. They are
        // there on each call, so only the difference between two counts means anything.
        while (readdir(dir))
            ++n;
        closedir(dir);
    }
    return n;
}

class ZwTimedEventGuiTest : public vgui::GuiTest {};

TEST_F(ZwTimedEventGuiTest, FiresOnceThenIsGone) {
    Fired fired;
    ZtTimedEvent* event = ZwAddTimedEvent(vgui::app(), 20, record, &fired);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(ZtHasTimedEventAllocator());
    EXPECT_TRUE(ZtIsPendingTimedEvent(event));
    EXPECT_EQ(event->delay(), 20u);
    ASSERT_TRUE(vgui::waitUntil([&] { return !fired.events.empty(); }));
    EXPECT_EQ(fired.events, std::vector<ZtTimedEvent*>({event}));
    EXPECT_EQ(fired.data, std::vector<void*>({&fired}));
    // A fired event may be asked about by its pointer, but its members, such as the delay above,
    // are read only while it is pending.
    EXPECT_FALSE(ZtIsPendingTimedEvent(event));

    // A marker fired later shows that nothing fired twice meanwhile.
    Fired marker;
    ZtAddTimedEvent(40, record, &marker);
    ASSERT_TRUE(vgui::waitUntil([&] { return !marker.events.empty(); }));
    EXPECT_EQ(fired.events.size(), 1u);
    ZtRemoveTimedEvent(event);   // already fired: harmless
}

TEST_F(ZwTimedEventGuiTest, ZeroDelayFiresAtTheNextPassOfTheLoop) {
    Fired fired;
    ZwAddTimedEvent(vgui::app(), 0, record, &fired);
    EXPECT_TRUE(fired.events.empty()) << "nothing fires before the loop runs";
    // One pass is enough for a delay of 0; the second pass below shows that the event does not
    // repeat.
    vgui::processEvents();
    EXPECT_EQ(fired.events.size(), 1u);
    vgui::processEvents();
    EXPECT_EQ(fired.events.size(), 1u);
}

TEST_F(ZwTimedEventGuiTest, RemovedEventsNeverFireAndRemovingTwiceIsHarmless) {
    Fired removed, marker;
    ZtTimedEvent* event = ZwAddTimedEvent(vgui::app(), 10, record, &removed);
    ZtRemoveTimedEvent(event);
    ZtRemoveTimedEvent(event);
    ZtRemoveTimedEvent(nullptr);
    ZwAddTimedEvent(vgui::app(), 40, record, &marker);
    ASSERT_TRUE(vgui::waitUntil([&] { return !marker.events.empty(); }));
    EXPECT_TRUE(removed.events.empty());
}

TEST_F(ZwTimedEventGuiTest, CallbackMayRemoveItsOwnEventAndAddANewOne) {
    struct Owner {
        ZtTimedEvent* pending = nullptr;
        int fired = 0;
    } owner;
    auto callback = [](ZtTimedEvent* e, void* data) {
        auto* o = static_cast<Owner*>(data);
        ZtRemoveTimedEvent(e);   // gone after this callback anyway: harmless
        // Cleared before the next line may store a new event; the other way round, the new pointer
        // could be lost.
        if (o->pending == e) o->pending = nullptr;
        // The first and second firing each add a successor and the third does not, so the chain
        // stops at 3 with pending null. The callback is read from the event after its removal, so
        // an event has to stay valid until its own callback returns.
        if (++o->fired < 3) o->pending = ZtAddTimedEvent(5, e->callback(), data);
    };
    owner.pending = ZwAddTimedEvent(vgui::app(), 5, callback, &owner);
    ASSERT_TRUE(vgui::waitUntil([&] { return owner.fired == 3; }));
    EXPECT_EQ(owner.pending, nullptr);
}

// The event with the longer delay is added first, so the order of adding cannot produce the
// expected result.
TEST_F(ZwTimedEventGuiTest, EventsFireInTheOrderOfTheirDelays) {
    Fired fired;
    ZtTimedEvent* second = ZwAddTimedEvent(vgui::app(), 30, record, &fired);
    ZtTimedEvent* first = ZtAddTimedEvent(10, record, &fired);
    ASSERT_TRUE(vgui::waitUntil([&] { return fired.events.size() == 2; }));
    EXPECT_EQ(fired.events, std::vector<ZtTimedEvent*>({first, second}));
}

// Two events due in the same pass of the loop, each removing the other
// when it fires: only one fires, and no timer of theirs stays open.
TEST_F(ZwTimedEventGuiTest, EventRemovedByOneDueWithItNeverFiresAndLeavesNothingOpen) {
    // Settles leftover work first, so that the descriptor count taken next is a steady baseline.
    vgui::processEvents();
    const int before = openDescriptors();
    struct Pair {
        ZtTimedEvent* events[2] = {nullptr, nullptr};
        int fired = 0;
    } pair;
    auto fire = [](ZtTimedEvent* e, void* data) {
        auto* p = static_cast<Pair*>(data);
        ++p->fired;
        // Removes the partner, which is already due by now; being due must not be enough to make
        // it fire.
        ZtRemoveTimedEvent(p->events[0] == e ? p->events[1] : p->events[0]);
    };
    pair.events[0] = ZwAddTimedEvent(vgui::app(), 2, fire, &pair);
    pair.events[1] = ZtAddTimedEvent(3, fire, &pair);
    // A third is removed before it is due.
    ZtRemoveTimedEvent(ZtAddTimedEvent(4, fire, &pair));
    usleep(20000);  // both due before the loop looks
    vgui::processEvents();
    EXPECT_EQ(pair.fired, 1);
    // Gives the removed events more time to fire by mistake. The marker has fired and gone before
    // the final count, so it adds no descriptor of its own.
    Fired marker;
    ZtAddTimedEvent(30, record, &marker);
    ASSERT_TRUE(vgui::waitUntil([&] { return !marker.events.empty(); }));
    EXPECT_EQ(pair.fired, 1);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ZwTimedEventGuiTest, LaterCallsKeepTheFirstApplicationContext) {
    Fired first;
    ZwAddTimedEvent(vgui::app(), 0, record, &first);   // installs, unless a test before did
    // Nothing runs a loop on this second context, so the event added with it can fire only if it
    // was placed on the first one.
    XtAppContext other = XtCreateApplicationContext();
    Fired second;
    ZwAddTimedEvent(other, 0, record, &second);
    vgui::processEvents();   // the program's own loop runs both
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_EQ(second.events.size(), 1u);
    XtDestroyApplicationContext(other);
}

}  // namespace
