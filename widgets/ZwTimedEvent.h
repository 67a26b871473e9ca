// Timed events on the Xt loop: the Xt implementation of the toolkit's
// one-shot timers (base/ZtTimedEvent.h). Each event is an Xt timeout; when
// it expires the event's callback runs once and the event is deleted.
// ZwAddTimedEvent installs the allocator on first use, after which
// ZtAddTimedEvent and ZtRemoveTimedEvent work anywhere in the program.
#pragma once

#include "base/ZtTimedEvent.h"

#include <X11/Intrinsic.h>

class ZwTimedEvent : public ZtTimedEvent {
public:
    ZwTimedEvent(unsigned long milliseconds, ZtTimedEventCallback callback, void* clientData)
        : ZtTimedEvent(milliseconds, callback, clientData) {}

    XtIntervalId timeoutId = 0;
};

class ZwTimedEventAllocator : public ZtTimedEventAllocator {
public:
    explicit ZwTimedEventAllocator(XtAppContext appContext) : appContext(appContext) {}

    // A new event armed as an Xt timeout of appContext.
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
