// Timed events on the Xt loop: the Xt implementation of the toolkit's
// one-shot timers (base/ZtTimedEvent.h). An event with a delay is a
// kernel timer (timerfd) that the Xt loop watches as an input source, an
// event without one an Xt timeout; when it expires the event's callback
// runs once and the event is deleted.
// ZwAddTimedEvent installs the allocator on first use, after which
// ZtAddTimedEvent and ZtRemoveTimedEvent work anywhere in the program.
#pragma once

#include "base/ZtTimedEvent.h"

#include <X11/Intrinsic.h>

class ZwTimedEvent : public ZtTimedEvent {
public:
    ZwTimedEvent(unsigned long milliseconds, ZtTimedEventCallback callback, void* clientData)
        : ZtTimedEvent(milliseconds, callback, clientData) {}

    XtIntervalId timeoutId = 0;  // an event without delay
    XtInputId inputId = 0;       // an event with a delay: its timer's input
    int timerFd = -1;            // that timer, or -1
};

class ZwTimedEventAllocator : public ZtTimedEventAllocator {
public:
    explicit ZwTimedEventAllocator(XtAppContext appContext) : appContext(appContext) {}

    // A new event armed on the Xt loop of appContext. Xt waits for its own
    // timeouts in whole milliseconds rounded down, so the loop polls
    // without sleeping through the last millisecond of each one (the whole
    // of the GL view's 1 ms deferred redraw): a delay is therefore waited
    // for by a timer of the kernel, whose expiry wakes the loop's poll.
    // Without such a timer (or without delay) the event is an Xt timeout.
    ZtTimedEvent* create(unsigned long milliseconds, ZtTimedEventCallback callback,
                         void* clientData) override;
    // Disarms and deletes a pending event of this allocator: its callback
    // never runs. (ZtRemoveTimedEvent passes only pending events.)
    void remove(ZtTimedEvent* event) override;

    XtAppContext appContext;
};

// Installs a ZwTimedEventAllocator for appContext when no allocator is
// installed yet (it then lives for the rest of the process; later calls do
// not look at their appContext), and returns ZtAddTimedEvent's new event.
ZtTimedEvent* ZwAddTimedEvent(XtAppContext appContext, unsigned long milliseconds,
                              ZtTimedEventCallback callback, void* clientData);
