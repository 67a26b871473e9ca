// ZwIntDialog: a small modal dialog with OK and Cancel that reads one
// integer: an optional prompt, "Value:" and a field. OK (or Return in the
// field) is accepted only when the text is an integer inside the bounds
// that were set; otherwise an error box says why and the dialog stays up.
#pragma once

#include "widgets/ZuIntDialog.h"
#include "widgets/ZwDialog.h"
#include "widgets/ZwSpreadForm.h"

#include "base/ZtStr.h"

class ZwIntDialog : public ZuIntDialog, public ZwDialog<ZwIntDialog> {
public:
    // OK and Cancel, the title " ".
    ZwIntDialog();
    ~ZwIntDialog() override;

    bool isCreated() const override { return dialog != nullptr; }
    void setMinimum(int value) override;
    void setMaximum(int value) override;
    void setValue(int value) override;
    void clear() override;
    // The field's integer read without messages: meaningful after canApply
    // accepted it (0 for a text that is no integer).
    int value() const override;
    // Shows the dialog, then selects the whole value, so that typing
    // replaces it.
    void show() override;
    void hide() override { ZwDialogBase::hide(); }
    Widget dialogWidget() const override { return dialog; }
    bool canOk() override { return canApply(); }
    // The field holds an integer inside the bounds that are set; an error
    // box says what is wrong otherwise.
    bool canApply() override;
    void createContents(Widget childArea) override;
    void forgetContents() override;

    Widget infoLabel = nullptr;
    Widget valueText = nullptr;
    ZwSpreadForm textBox;        // centres the value row
    ZtStr infoText = "";         // the prompt; null once the label is built
    ZtStr valueLabel = "Value";  // shown followed by ":"
    int columns = 5;             // also the field's maximum length
    int minimum = 0;
    bool minimumUnset = true;
    int maximum = 0;
    bool maximumUnset = true;

private:
    void valueActivated();
};
