#include "widgets/ZwTimedEvent.h"

namespace {

ZwTimedEventAllocator* xtAllocator = nullptr;   // made by the first ZwAddTimedEvent

void timeoutExpired(XtPointer event, XtIntervalId*) {
    // Fires the callback and deletes the event, unless it was removed.
    ZtExpireTimedEvent(static_cast<ZtTimedEvent*>(event));
}

}  // namespace

ZtTimedEvent* ZwTimedEventAllocator::create(unsigned long milliseconds, ZtTimedEventCallback callback,
                                            void* clientData) {
    auto* event = new ZwTimedEvent(milliseconds, callback, clientData);
    event->timeoutId = XtAppAddTimeOut(appContext, milliseconds, timeoutExpired, event);
    return event;
}

void ZwTimedEventAllocator::remove(ZtTimedEvent* event) {
    if (!event) return;
    auto* xtEvent = static_cast<ZwTimedEvent*>(event);
    XtRemoveTimeOut(xtEvent->timeoutId);
    delete xtEvent;
}

ZtTimedEvent* ZwAddTimedEvent(XtAppContext appContext, unsigned long milliseconds,
                              ZtTimedEventCallback callback, void* clientData) {
    if (!ZtHasTimedEventAllocator()) {
        xtAllocator = new ZwTimedEventAllocator(appContext);
        ZtSetTimedEventAllocator(xtAllocator);
    }
    return ZtAddTimedEvent(milliseconds, callback, clientData);
}
