// AxesSizeDialog: "Axes Size (Percent)", the size of the body axes drawn
// in the 3-D view, with one scale from 1 to 500. Every movement of the
// scale is applied at once through the change action the main window
// installs; Close only hides the dialog.
#pragma once

#include "widgets/ZwDialog.h"
#include "widgets/ZwScaleText.h"

class AxesSizeDialog : public ZwDialog<AxesSizeDialog> {
public:
    using ChangeAction = void (*)(AxesSizeDialog* dialog, void* data);

    AxesSizeDialog();
    ~AxesSizeDialog() override;

    void createContents(Widget childArea) override;
    // Stores the value; once the widgets exist the scale moves to it
    // without calling the change action.
    void setValue(int percent);
    int value() const { return value_; }

    ChangeAction changeAction = nullptr;  // called with hookData
    ZwScaleText scale;

private:
    static void scaleChanged(ZwScaleText* scale, void* self);

    int value_ = 100;
};
