// ZwThumbWheelText: the Motif widgets of a thumb wheel with a text field
// (ZuThumbWheelText): a form holding an optional label at the left, an
// unbounded ZwThumbWheel and an editable text field at the right. Return in
// the field (and leaving it, with commitOnLosingFocus) reads the number,
// limits it to the range unless unclamped, turns the wheel to it and
// reports it; a text that is no number, or a number the raw units cannot
// hold (ZuThumbWheelText::rawHolds), rings the bell and the value comes
// back.
#pragma once

#include "widgets/ZuThumbWheelText.h"
#include "widgets/ZwThumbWheel.h"

#include <X11/Intrinsic.h>

class ZwArgList;

class ZwThumbWheelText : public ZuThumbWheelText {
public:
    explicit ZwThumbWheelText(const Settings& settings);
    // Destroys the widgets when they still exist.
    ~ZwThumbWheelText() override;

    bool isCreated() const override { return form != nullptr; }
    ZuThumbWheel* wheel() override { return &wheel_; }
    const ZuThumbWheel* wheel() const override { return &wheel_; }
    void setText(const ZtStr& text) override;
    bool getTextInt(int& value) override;
    bool getTextFloat(float& value) override;

    // Builds the form (unmanaged); the caller's arguments go to the form.
    virtual void create(Widget parent, const char* name, const ZwArgList& args);
    void create(Widget parent, const char* name);
    // Shows the current value, then the form.
    void manage();
    void unmanage();
    // Return in the field (or leaving it): read, limit, turn, report; or
    // the bell and the value back.
    void textCommitted();

    ZwThumbWheel& motifWheel() { return wheel_; }

    Widget form = nullptr;  // null before create and once destroyed
    Widget labelWidget = nullptr;
    Widget textField = nullptr;

private:
    static void onCommit(Widget, XtPointer self, XtPointer);
    static void onFormDestroyed(Widget, XtPointer self, XtPointer);

    ZwThumbWheel wheel_;
};
