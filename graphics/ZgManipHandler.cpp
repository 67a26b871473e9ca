/*
 * Keeps a list of manipulators it does not own and gives each mouse gesture to one of them. press
 * picks active_, drag and release reach only that one, and release, or removing it, clears
 * active_. notifyChanged tells the client through the callback if one is set, else through the
 * virtual changed.
 */
#include "graphics/ZgManipHandler.h"

#include "graphics/ZgManipulator.h"

void ZgManipHandler::add(ZgManipulator* manipulator) {
    manipulators_.append(manipulator);
    manipulator->attached();
}

void ZgManipHandler::remove(ZgManipulator* manipulator) {
    ZtDLListCursor cursor(manipulators_);
    while (!cursor.isDone()) {
        auto* cell = static_cast<ZgManipulator**>(cursor.data());
        if (*cell == manipulator) {
            // Frees the list's own copy of the pointer, not the manipulator.
            delete static_cast<ZgManipulator**>(cursor.remove());
        }
        cursor.next();
    }
    // The next drag must not reach a manipulator that may be gone.
    if (active_ == manipulator) active_ = nullptr;
    // The manipulator must still be alive here, even though the handler has forgotten it.
    manipulator->detached();
}

bool ZgManipHandler::contains(const ZgManipulator* manipulator) const {
    for (ZgManipulator* m : manipulators_.items())
        if (m == manipulator) return true;
    return false;
}

void ZgManipHandler::setChangeCallback(ChangeCallback callback, void* clientData) {
    changeCallback_ = callback;
    changeClientData_ = clientData;
}

void ZgManipHandler::notifyChanged() {
    if (changeCallback_)
        changeCallback_(this, changeClientData_);
    else
        changed();
}

void ZgManipHandler::press(int x, int y, int modifierFlags) {
    float best = 2.0f;
    ZgManipulator* chosen = nullptr;
    for (ZgManipulator* m : manipulators_.items()) {
        if (!m->enabled) continue;
        float depth = 2.0f;
        if (m->acceptsModifiers(modifierFlags)) {
            // Set before the call so that hitDepth can read them.
            m->modifiers = modifierFlags;
            depth = m->hitDepth(x, y);
        }
        // Of depths 0.4, 0.1 and 0.1 the second is chosen.
        if (depth < best) {   // a NaN never wins
            best = depth;
            chosen = m;
        }
    }
    if (chosen) {
        chosen->press();
        active_ = chosen;
    }
    notifyChanged();
}

void ZgManipHandler::drag(int x, int y) {
    if (!active_) return;
    active_->drag(x, y);
    notifyChanged();
}

void ZgManipHandler::release() {
    if (!active_) return;
    active_->release();
    notifyChanged();
    // Cleared after notifying, so the client can still ask which manipulator was released.
    active_ = nullptr;
}
