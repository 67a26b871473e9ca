// ZuStrDialog: what code without a toolkit asks of a dialog that reads one
// line of text: a prompt, a label before the field, and a hook that OK
// calls. ZwStrDialog is the Motif dialog.
#pragma once

#include "base/ZtStr.h"

#include <X11/Intrinsic.h>

class ZuStrDialog {
public:
    using OkCallback = void (*)(ZuStrDialog* dialog, void* okData);

    virtual bool isNotCreated() const = 0;
    virtual void setTitle(const char* title) = 0;
    virtual ZtStr value() const = 0;
    virtual bool isShown() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual Widget dialogWidget() const = 0;
    virtual void setValueLabel(const char* label) = 0;
    virtual void setValue(const char* value) = 0;

    ZtStr infoText;  // the prompt line; null: none
    ZtStr valueLabel = "Value";
    OkCallback okCallback = nullptr;
    void* okData = nullptr;

protected:
    // Never deleted through this interface: the dialog object owns it.
    ~ZuStrDialog() = default;
};
