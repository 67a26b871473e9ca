// The dispatcher of one OpenGL view's mouse events to its manipulators
// (ZgManipulator.h). At a press it asks every enabled manipulator for its
// depth under the pointer and makes the nearest one active (only depths
// below 2 win; the first added wins a tie); drags and the release go to the
// active manipulator only. After every event that reached a manipulator,
// and after every press, it notifies its client so that the view can be
// redrawn. ZgwManipHandler turns X events of an OpenGL widget into these
// calls.
#pragma once

#include "base/ZtList.h"

class ZgManipulator;

class ZgManipHandler {
public:
    using ChangeCallback = void (*)(ZgManipHandler* handler, void* clientData);

    ZgManipHandler() = default;
    ZgManipHandler(const ZgManipHandler&) = delete;
    ZgManipHandler& operator=(const ZgManipHandler&) = delete;
    // Forgets the manipulators (they are not the handler's).
    virtual ~ZgManipHandler() = default;

    // Appends the manipulator, then tells it that it is attached.
    virtual void add(ZgManipulator* manipulator);
    // The default notification: nothing.
    virtual void changed() {}

    // Takes every entry of the manipulator out, then tells it that it is
    // detached (also when it was not in the list). Removing the active
    // manipulator ends its manipulation without a release.
    void remove(ZgManipulator* manipulator);
    bool contains(const ZgManipulator* manipulator) const;
    // A callback called instead of changed; null for changed again.
    void setChangeCallback(ChangeCallback callback, void* clientData);
    void notifyChanged();

    // Chooses the nearest enabled manipulator that accepts the modifier
    // flags and gives it the press; then notifies, chosen or not. When none
    // is chosen the active manipulator stays.
    void press(int x, int y, int modifierFlags);
    // To the active manipulator, then notifies; nothing without one.
    void drag(int x, int y);
    // To the active manipulator, then notifies; afterwards none is active.
    void release();

    ZgManipulator* active() const { return active_; }
    const ZtList<ZgManipulator*>& manipulators() const { return manipulators_; }

private:
    ZtList<ZgManipulator*> manipulators_;   // in the order added
    ChangeCallback changeCallback_ = nullptr;
    void* changeClientData_ = nullptr;
    ZgManipulator* active_ = nullptr;       // pressed and not yet released
};
