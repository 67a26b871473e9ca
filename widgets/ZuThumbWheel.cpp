/*
 * Turns pointer motion into wheel positions and positions into values. The position is the state
 * that counts: values are computed from it by valueAt when needed, and positionOf is the inverse
 * up to rounding. A drag starts in press, which records the start position and the pointer's
 * origin; drag derives each new position from those two, and release reports the result. Callbacks
 * run after the position and the picture have been updated, so a handler sees the new state.
 */
#include "widgets/ZuThumbWheel.h"

#include "widgets/ZuIntConversion.h"

#include <cmath>

// The default settings put home value 50 at position 0, which matches picture 0. Settings changed
// later do not move the wheel; the owner must set position again.
ZuThumbWheel::ZuThumbWheel() { position = positionOf(homeValue); }

// The half angle is an integer division; the rest runs in single precision,
// as the positions have always been computed.
int ZuThumbWheel::lowestPosition() const {
    // For 150 degrees the half is 75, and -75 / 360 * 300 = -62.5, which ceil brings inward to
    // -62. An odd angle such as 151 also has the half 75.
    float half = static_cast<float>(angle / 2);
    return ZuFloorToInt(std::ceil((-half / 360.0f) * static_cast<float>(kStepsPerTurn)));
}

int ZuThumbWheel::highestPosition() const {
    float half = static_cast<float>(angle / 2);
    return ZuFloorToInt(std::floor((half / 360.0f) * static_cast<float>(kStepsPerTurn)));
}

// An angle too small to hold a step would divide by zero below: such a
// wheel is unbounded too.
bool ZuThumbWheel::hasRange() const {
    return maximum != minimum && angle != 0 && highestPosition() != lowestPosition();
}

int ZuThumbWheel::valueAt(int p) const {
    if (!hasRange()) {
        // Unbounded: with 300 units per turn, position 150 is half a turn and gives 150.
        float turns = static_cast<float>(p) / static_cast<float>(kStepsPerTurn);
        return ZuRoundHalfUp(static_cast<double>(static_cast<float>(unitsPerTurn) * turns));
    }
    int lo = lowestPosition();
    int hi = highestPosition();
    // Widened to long long because the difference of two ints can overflow. With 0..100 over
    // -62..62, position 31 gives 93 / 124 = 0.75 and so the value 75.
    float part = static_cast<float>(static_cast<long long>(p) - lo) /
                 static_cast<float>(static_cast<long long>(hi) - lo);
    float span = static_cast<float>(static_cast<long long>(maximum) - minimum);
    return ZuRoundHalfUp(static_cast<double>(span * part) + minimum);
}

int ZuThumbWheel::positionOf(int v) const {
    if (!hasRange()) {
        float turns = static_cast<float>(v) / static_cast<float>(unitsPerTurn);
        return ZuRoundHalfUp(static_cast<double>(turns * static_cast<float>(kStepsPerTurn)));
    }
    int lo = lowestPosition();
    int hi = highestPosition();
    // The same proportion the other way: value 75 gives 0.75 * 124 - 62 = 31.
    float part = static_cast<float>(static_cast<long long>(v) - minimum) /
                 static_cast<float>(static_cast<long long>(maximum) - minimum);
    float steps = static_cast<float>(static_cast<long long>(hi) - lo);
    return ZuRoundHalfUp(static_cast<double>(steps * part) + lo);
}

// The remainder of a negative number is negative or zero in C++, so 4 is added: -1 gives -1 + 4 =
// 3.
int ZuThumbWheel::frameOf(int p) { return ((p % 4) + 4) % 4; }

void ZuThumbWheel::call(const Handler& handler, ZuThumbWheelCallbackStruct* data) {
    if (handler.function)
        handler.function(this, handler.clientData, data);
}

void ZuThumbWheel::press(int x, int y) {
    showPointer(false);
    dragging = true;
    originX = warpX = x;
    warpY = y;
    dragStartPosition = position;
    ZuThumbWheelCallbackStruct data;
    data.reason = ZuThumbWheelCallbackStruct::DragStart;
    data.value = valueAt(position);
    call(dragStartCallback, &data);
}

void ZuThumbWheel::drag(bool button1, bool shift, bool control, bool alt, int x, int y) {
    if (!dragging)
        return;
    // The release went elsewhere: the drag is over all the same.
    if (!button1) {
        endDrag();
        return;
    }
    long long travel = static_cast<long long>(x) - originX;
    // The pointer was put back here: the motion of the warp itself.
    if (x == warpX && y == warpY)
        return;
    // Each motion puts the pointer back, and originX shifts by the same distance, so travel stays
    // the total since the press. Press at 100 and move to 103: travel 3, originX 97. A next motion
    // to 102 gives travel 5.
    warpPointer(warpX, warpY);
    originX = ZuClampedDifference(originX, ZuClampedDifference(x, warpX));

    long long target = dragStartPosition + travel;
    if (hasRange()) {
        long long lowest = positionOf(minimum);
        long long highest = positionOf(maximum);
        // A negative angle swaps the ends: -150 puts the minimum at 63 and the maximum at -63.
        if (lowest > highest) {
            long long t = lowest;
            lowest = highest;
            highest = t;
        }
        // Just the target is limited, not the travel: a pointer dragged 40 steps past the end must
        // come back 40 steps before the wheel turns again.
        if (target < lowest)
            target = lowest;
        if (target > highest)
            target = highest;
    }
    int newPosition = ZuFloorToInt(static_cast<double>(target));
    if (newPosition == position)
        return;

    int oldValue = valueAt(position);
    position = newPosition;
    frameIndex = static_cast<short>(frameOf(position));
    setFrame(frameIndex);
    int newValue = valueAt(position);
    // Neighbouring positions can share a value: with a range of 0..10, positions 0 and 1 both give
    // 5. The picture turns, but no change is reported.
    if (newValue == oldValue)
        return;
    ZuThumbWheelCallbackStruct data;
    data.reason = ZuThumbWheelCallbackStruct::ValueChanged;
    data.shift = shift;
    data.control = control;
    data.alt = alt;
    data.value = newValue;
    data.delta = ZuClampedDifference(newValue, oldValue);
    call(valueChangedCallback, &data);
}

void ZuThumbWheel::release() {
    showPointer(true);
    // Cleared before the callbacks, so a handler that calls endDrag does not report the release
    // twice.
    dragging = false;
    ZuThumbWheelCallbackStruct data;
    // The reason is still the default ValueSet for the first call; the same struct then serves the
    // drag end.
    data.value = valueAt(position);
    call(valueSetCallback, &data);
    data.reason = ZuThumbWheelCallbackStruct::DragEnd;
    call(dragEndCallback, &data);
}

void ZuThumbWheel::endDrag() {
    if (dragging)
        release();
}

void ZuThumbWheel::goHome() {
    int home = positionOf(homeValue);
    if (home != position) {
        position = home;
        frameIndex = static_cast<short>(frameOf(position));
        setFrame(frameIndex);
    }
    ZuThumbWheelCallbackStruct data;
    data.value = valueAt(position);
    call(valueSetCallback, &data);
}
