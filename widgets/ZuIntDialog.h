// ZuIntDialog: what code without a toolkit asks of a dialog that reads one
// integer, optionally between a minimum and a maximum. ZwIntDialog is the
// Motif dialog.
#pragma once

#include <X11/Intrinsic.h>

class ZuIntDialog {
public:
    virtual ~ZuIntDialog() = default;

    virtual bool isCreated() const = 0;
    virtual void setMinimum(int minimum) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void clear() = 0;
    virtual int value() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual Widget dialogWidget() const = 0;
};
