// ZwScrolledTextDialog: a resizable dialog whose child area holds one
// scrolled Motif text, optionally over a small form for extra controls
// (bottomArea). Windows use it for longer texts; the exception dialog builds
// on it. The horizontal scroll bar shows only while a line is wider than
// the view. The fields below are set between construction and create; the
// buttons are the creator's choice (setButtons).
#pragma once

#include "widgets/ZwDialog.h"

struct ZwWheelScroll;

class ZwScrolledTextDialog : public ZwDialog<ZwScrolledTextDialog> {
public:
    using ActivateHook = void (*)(ZwScrolledTextDialog* dialog, void* activateData);

    ZwScrolledTextDialog();
    ~ZwScrolledTextDialog() override;

    void createContents(Widget area) override;
    void forgetContents() override;
    void show() override;

    // The whole text is replaced; appendText adds at the end and moves the
    // insertion point there; showPosition scrolls to a position.
    void setText(const ZtStr& text);
    void appendText(const ZtStr& text);
    void showPosition(int position);
    ZtStr text() const;

    Widget textWidget = nullptr;
    int columns = 20;
    int rows = 1;
    int editMode = 0;                 // XmMULTI_LINE_EDIT
    int editable = 1;
    int cursorPositionVisible = 1;
    Widget bottomArea = nullptr;      // with withBottomArea only
    bool withBottomArea = false;
    ZwWheelScroll* wheelScroller = nullptr;
    ActivateHook activateHook = nullptr;   // called by the text's activate
    void* activateData = nullptr;

private:
    void onActivate();
    void fitHorizontalBar();
    static void textConfigured(Widget, XtPointer self, XEvent* event, Boolean*);
    static void scrollTo(int newValue, void* self);
};
