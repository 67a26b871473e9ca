// Toolkit-neutral one-shot timers and a replaceable event-processing step.
// Code that must run a little later asks the installed ZtTimedEventAllocator
// for a ZtTimedEvent without naming the window system; the widget library
// installs the allocator for its event loop, and may install an event hook
// through which its event pumps process one event at a time.
#pragma once

class ZtTimedEvent;

using ZtTimedEventCallback = void (*)(ZtTimedEvent* event, void* clientData);

// One pending timer. An allocator derives its own event class from this one
// and adds what its timer needs. While an event is pending (from its
// construction until it expires or is destroyed) it is on a process-wide
// list, so that removing an event that already fired, or was already removed,
// can be recognised and ignored.
class ZtTimedEvent {
public:
    static constexpr unsigned long kValidWord = 0x98AB76CDul;

    ZtTimedEvent(unsigned long milliseconds, ZtTimedEventCallback callback, void* clientData);
    virtual ~ZtTimedEvent();
    ZtTimedEvent(const ZtTimedEvent&) = delete;
    ZtTimedEvent& operator=(const ZtTimedEvent&) = delete;

    // Calls the callback with this event and its client data.
    void fire();

    bool isValid() const { return validWord_ == kValidWord; }
    unsigned long delay() const { return delay_; }
    ZtTimedEventCallback callback() const { return callback_; }
    void* clientData() const { return clientData_; }

private:
    friend void ZtExpireTimedEvent(ZtTimedEvent* event);
    friend bool ZtIsPendingTimedEvent(const ZtTimedEvent* event);
    void unlink();

    unsigned long validWord_;       // kValidWord while alive, 0 after destruction
    unsigned long delay_;           // milliseconds
    ZtTimedEventCallback callback_;
    void* clientData_;
    ZtTimedEvent* prevPending_ = nullptr;  // the pending list, newest first
    ZtTimedEvent* nextPending_ = nullptr;
    bool pending_ = false;
};

// Creates and arms events for one event loop. create returns an event of the
// allocator's own class, armed to expire after the given time; on expiry the
// allocator calls ZtExpireTimedEvent. remove disarms a pending event and
// deletes it.
class ZtTimedEventAllocator {
public:
    virtual ~ZtTimedEventAllocator() = default;
    virtual ZtTimedEvent* create(unsigned long milliseconds, ZtTimedEventCallback callback,
                                 void* clientData) = 0;
    virtual void remove(ZtTimedEvent* event) = 0;
};

// What an allocator does when an event's timer expires: the event stops being
// pending, its callback runs, and the event is deleted. The callback may
// safely ask to remove the event it was called for (nothing happens).
void ZtExpireTimedEvent(ZtTimedEvent* event);
// The event is alive and has neither expired nor been removed. Only compares
// addresses, so a stale pointer may be passed.
bool ZtIsPendingTimedEvent(const ZtTimedEvent* event);

// The process-wide allocator. Installing one replaces the earlier one, which
// is not deleted: the registry never owns an allocator.
void ZtSetTimedEventAllocator(ZtTimedEventAllocator* allocator);
bool ZtHasTimedEventAllocator();
// The installed allocator's create. Without an allocator this is an error in
// the global error state and the result is null.
ZtTimedEvent* ZtAddTimedEvent(unsigned long milliseconds, ZtTimedEventCallback callback,
                              void* clientData);
// The installed allocator's remove, for a pending event. Null, an event that
// already fired and an event already removed are ignored. (A stale pointer
// whose address a newer event has taken names that newer event: owners clear
// their pointer in the callback, as the event is gone once it returns.)
void ZtRemoveTimedEvent(ZtTimedEvent* event);

// The event hook processes one event: with wait 0 one pending event, giving
// nonzero, or 0 when nothing was pending; with wait 1 it waits for the next
// event and processes it. Installing null removes the hook.
using ZtEventHook = int (*)(int wait);
void ZtSetEventHook(ZtEventHook hook);
bool ZtHasEventHook();
// Calls the installed hook; without one the result is 0.
int ZtCallEventHook(int wait);
