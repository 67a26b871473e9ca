// The background manipulator: it claims every press that no other
// manipulator of the handler claims nearer (its depth is always 1), with
// any modifiers, and hands the press, drag and release positions to three
// client callbacks. A view uses it to turn a drag on empty background into
// a rubber-band rectangle.
#pragma once

#include "graphics/ZgManipulator.h"

class ZgBkgManip : public ZgManipulator {
public:
    using Callback = void (*)(ZgBkgManip* manip, int x, int y, void* data);

    bool acceptsModifiers(int) const override { return true; }
    // Stores (x, y) as the press and the current position; 1.
    float hitDepth(int x, int y) override;
    // pressCallback with the press position.
    void press() override;
    // Stores the current position, then dragCallback with it.
    void drag(int x, int y) override;
    // releaseCallback with the current position.
    void release() override;

    int pressX = -1;  // window pixels, y up; -1 before the first press
    int pressY = -1;
    int currentX = -1;
    int currentY = -1;
    Callback pressCallback = nullptr;
    void* pressData = nullptr;
    Callback dragCallback = nullptr;
    void* dragData = nullptr;
    Callback releaseCallback = nullptr;
    void* releaseData = nullptr;
};
