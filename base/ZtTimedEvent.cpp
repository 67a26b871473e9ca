/*
 * Keeps the pending timers on one doubly linked list and passes add and remove requests to the
 * installed allocator. Construction links an event in; expiry or destruction takes it off through
 * unlink. The list head, allocator and hook are plain globals without locking, so all calls belong
 * on one thread.
 */
#include "base/ZtTimedEvent.h"

#include "base/ZtErrorState.h"

namespace {
ZtTimedEventAllocator* installedAllocator = nullptr;
ZtEventHook installedHook = nullptr;
// Pending events, newest first. Few events are ever pending at once (a
// deferred redraw, a bubble, an auto-repeat), so a walk of the list is cheap.
ZtTimedEvent* pendingHead = nullptr;
}  // namespace

ZtTimedEvent::ZtTimedEvent(unsigned long milliseconds, ZtTimedEventCallback callback,
                           void* clientData)
    : validWord_(kValidWord), delay_(milliseconds), callback_(callback), clientData_(clientData) {
    nextPending_ = pendingHead;
    // The old head gets its back link before pendingHead is overwritten, as it is reachable only
    // through that pointer.
    if (pendingHead) pendingHead->prevPending_ = this;
    pendingHead = this;
    pending_ = true;
}

ZtTimedEvent::~ZtTimedEvent() {
    // Does nothing after an expiry, which has already unlinked the event; on any other deletion it
    // keeps a dangling pointer off the list.
    unlink();
    validWord_ = 0;
}

void ZtTimedEvent::unlink() {
    if (!pending_) return;
    // No predecessor means this is the head: removing C from C, B, A makes B the head with a null
    // back link.
    if (prevPending_)
        prevPending_->nextPending_ = nextPending_;
    else
        pendingHead = nextPending_;
    if (nextPending_) nextPending_->prevPending_ = prevPending_;
    prevPending_ = nextPending_ = nullptr;
    pending_ = false;
}

void ZtTimedEvent::fire() {
    if (callback_) callback_(this, clientData_);
}

void ZtExpireTimedEvent(ZtTimedEvent* event) {
    if (!ZtIsPendingTimedEvent(event)) return;
    // Unlinked before the callback runs, so a removal requested from inside it finds nothing
    // pending and the event is not deleted twice.
    event->unlink();
    event->fire();
    delete event;
}

bool ZtIsPendingTimedEvent(const ZtTimedEvent* event) {
    if (!event) return false;
    for (const ZtTimedEvent* e = pendingHead; e; e = e->nextPending_)
        if (e == event) return true;
    return false;
}

void ZtSetTimedEventAllocator(ZtTimedEventAllocator* allocator) {
    installedAllocator = allocator;
}

bool ZtHasTimedEventAllocator() {
    return installedAllocator != nullptr;
}

ZtTimedEvent* ZtAddTimedEvent(unsigned long milliseconds, ZtTimedEventCallback callback,
                              void* clientData) {
    if (!installedAllocator) {
        ZtError("No timed event allocator is installed.");
        return nullptr;
    }
    return installedAllocator->create(milliseconds, callback, clientData);
}

void ZtRemoveTimedEvent(ZtTimedEvent* event) {
    if (!installedAllocator || !ZtIsPendingTimedEvent(event)) return;
    installedAllocator->remove(event);
}

void ZtSetEventHook(ZtEventHook hook) {
    installedHook = hook;
}

bool ZtHasEventHook() {
    return installedHook != nullptr;
}

int ZtCallEventHook(int wait) {
    return installedHook ? installedHook(wait) : 0;
}
