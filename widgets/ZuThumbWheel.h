// ZuThumbWheel: the logic of a thumb wheel, a ridged wheel seen edge-on that
// the user turns by dragging it left and right with mouse button 1. It keeps
// the wheel's position in steps (300 steps make a full turn), maps positions
// to values and back, follows a drag one step per pixel (warping the pointer
// back to the press point after every motion, so that the screen edge never
// stops it) and calls the owner's callbacks. It knows no toolkit: ZwThumbWheel
// draws it with Motif and implements the four pure operations.
//
// With a range (minimum differs from maximum) the values minimum..maximum
// are spread over `angle` degrees of a turn; with an empty range the wheel is
// unbounded and a full turn changes the value by unitsPerTurn.
#pragma once

// The call data of every wheel callback.
struct ZuThumbWheelCallbackStruct {
    enum Reason { ValueSet = 0, DragStart = 1, ValueChanged = 2, DragEnd = 3 };

    int reason = ValueSet;
    bool shift = false;  // the modifiers of the motion, for ValueChanged only
    bool control = false;
    bool alt = false;
    int value = 0;  // the wheel's value
    int delta = 0;  // new minus old value, for ValueChanged only
};

class ZuThumbWheel {
public:
    static constexpr int kStepsPerTurn = 300;

    using Callback = void (*)(ZuThumbWheel* wheel, void* clientData,
                              ZuThumbWheelCallbackStruct* callData);
    struct Handler {
        Callback function = nullptr;  // null: no call
        void* clientData = nullptr;
    };

    ZuThumbWheel();
    ZuThumbWheel(const ZuThumbWheel&) = delete;
    ZuThumbWheel& operator=(const ZuThumbWheel&) = delete;

    // --- Positions and values
    // The value shown at a position, and the position of a value.
    int valueAt(int position) const;
    int positionOf(int value) const;
    // The range is empty (the wheel unbounded) when minimum equals maximum
    // or the angle leaves no steps to spread it over.
    bool hasRange() const;
    // The first and last position of the range: -62 and 62 with the
    // default angle of 150 degrees.
    int lowestPosition() const;
    int highestPosition() const;
    // Which of the four pictures a position shows: position modulo 4, also
    // for negative positions.
    static int frameOf(int position);

    // --- Input
    // Button 1 pressed at (x, y) in the wheel's window: hides the pointer
    // and starts a drag.
    void press(int x, int y);
    // A pointer motion to (x, y) with the button and modifier state. A
    // motion without button 1 ends the drag in progress as a release does.
    void drag(bool button1, bool shift, bool control, bool alt, int x, int y);
    // Button 1 released: shows the pointer, ends the drag and reports the
    // value (value set, then drag end).
    void release();
    // Ends a drag in progress as release does; nothing when none is.
    void endDrag();
    // Forgets a drag in progress without a call or a pointer change: its
    // window is gone.
    void abandonDrag() { dragging = false; }
    // Turns to the home value and reports it (value set), also when the
    // wheel is there already.
    void goHome();

    // --- What the toolkit does
    virtual void showHomeButton(bool show) = 0;
    virtual void showPointer(bool show) = 0;
    // Moves the pointer to (x, y) in the wheel's window.
    virtual void warpPointer(int x, int y) = 0;
    // Shows picture index (0..3).
    virtual void setFrame(int index) = 0;

    // --- Settings, set directly by the owner
    bool hasHomeButton = true;
    int homeValue = 50;
    int maximum = 100;
    int minimum = 0;
    int unitsPerTurn = 300;  // value change of a full turn with an empty range
    int angle = 150;         // degrees of a turn that the range spreads over

    // --- State
    int position = 0;  // steps; starts at the home value's
    int dragStartPosition = 0;
    bool dragging = false;
    int originX = 0;  // where the pointer's travel is measured from
    int warpX = 0;    // the press point, where the pointer is put back
    int warpY = 0;
    short frameIndex = 0;  // the picture on show, 0..3

    Handler dragStartCallback;
    Handler valueChangedCallback;
    Handler dragEndCallback;
    Handler valueSetCallback;

protected:
    // Wheels are owned as their toolkit class, never deleted through this one.
    ~ZuThumbWheel() = default;

private:
    void call(const Handler& handler, ZuThumbWheelCallbackStruct* data);
};
