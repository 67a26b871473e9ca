/*
 * Arms one-shot events on the Xt loop, either as a kernel timer watched as an input or, without a
 * delay or when no timer can be had, as an Xt timeout. timerFd tells the two apart: 0 or more
 * means an input to drop, -1 a timeout. An event ends by expiry or by remove, and both give up the
 * timer before the event is deleted.
 */
#include "widgets/ZwTimedEvent.h"

#include <sys/timerfd.h>
#include <unistd.h>

namespace {

ZwTimedEventAllocator* xtAllocator = nullptr;   // made by the first ZwAddTimedEvent

void timeoutExpired(XtPointer event, XtIntervalId*) {
    // Fires the callback and deletes the event, unless it was removed.
    ZtExpireTimedEvent(static_cast<ZtTimedEvent*>(event));
}

// Takes the timer of event away from the loop and closes it.
void dropTimer(ZwTimedEvent* event) {
    // The input goes before the descriptor is closed, or the loop could poll a closed descriptor
    // or one already reused.
    XtRemoveInput(event->inputId);
    close(event->timerFd);
    event->inputId = 0;
    event->timerFd = -1;
}

void timerExpired(XtPointer event, int*, XtInputId*) {
    auto* e = static_cast<ZwTimedEvent*>(event);
    // Nothing reads the descriptor, so it would stay readable and fire again; dropping it before
    // the callback keeps the event one-shot even if the callback dispatches events itself.
    dropTimer(e);
    ZtExpireTimedEvent(e);
}

// A one-shot timer of the kernel that expires after milliseconds, or -1.
int startTimer(unsigned long milliseconds) {
    // The monotonic clock keeps a delay unaffected by changes of the system time.
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return -1;
    itimerspec expiry{};
    expiry.it_value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    // tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    expiry.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    if (timerfd_settime(fd, 0, &expiry, nullptr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ZtTimedEvent* ZwTimedEventAllocator::create(unsigned long milliseconds, ZtTimedEventCallback callback,
                                            void* clientData) {
    auto* event = new ZwTimedEvent(milliseconds, callback, clientData);
    // A zero expiry would disarm a timerfd instead of firing it at once, so an event without delay
    // gets none.
    if (milliseconds > 0)
        event->timerFd = startTimer(milliseconds);
    if (event->timerFd >= 0)
        event->inputId =
            XtAppAddInput(appContext, event->timerFd, reinterpret_cast<XtPointer>(XtInputReadMask),
                          timerExpired, event);
    else
        event->timeoutId = XtAppAddTimeOut(appContext, milliseconds, timeoutExpired, event);
    return event;
}

void ZwTimedEventAllocator::remove(ZtTimedEvent* event) {
    if (!event) return;
    auto* xtEvent = static_cast<ZwTimedEvent*>(event);
    if (xtEvent->timerFd >= 0)
        dropTimer(xtEvent);
    else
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
