// ZwStrDialog: a small modal dialog with OK and Cancel that reads one line
// of text: an optional prompt, a label and a field. OK (or Return in the
// field) calls the owner's hook and leaves the dialog up; the owner reads
// `value` and hides it when the text will do.
#pragma once

#include "widgets/ZuStrDialog.h"
#include "widgets/ZwDialog.h"

#include <optional>

class ZwStrDialog : public ZwDialog<ZwStrDialog>, public ZuStrDialog {
public:
    // OK and Cancel, not resizable, full-application modal.
    ZwStrDialog();
    ~ZwStrDialog() override;

    bool isNotCreated() const override { return dialog == nullptr; }
    void setTitle(const char* title) override { ZwDialogBase::setTitle(title); }
    // The field's text without trailing white space.
    ZtStr value() const override;
    bool isShown() const override { return ZwDialogBase::isShown(); }
    // Shows the dialog, then selects the whole value, so that typing
    // replaces it.
    void show() override;
    void hide() override { ZwDialogBase::hide(); }
    Widget dialogWidget() const override { return dialog; }
    // On an existing dialog; before create, set valueLabel.
    void setValueLabel(const char* label) override;
    void setValue(const char* value) override;

    // okCallback when set, then the framework's okHook when set; nothing
    // else: the dialog stays up.
    void okAction() override;
    void createContents(Widget childArea) override;
    void forgetContents() override;

    Widget infoLabel = nullptr;
    Widget valueLabelWidget = nullptr;
    Widget valueText = nullptr;
    std::optional<short> columns;  // unset: Motif's default
    std::optional<int> maxLength;  // unset: no limit

private:
    void valueActivated();
};
