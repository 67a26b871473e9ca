// ZwPatternDialog: the small modeless "Select By Pattern" dialog behind the
// "S" button of the lists. The user types a file-name style pattern
// ("Body*", "*arm?"), chooses whether partial matches count, and presses
// Apply or Return; the dialog hands the pattern to the apply callback that
// its owning list sets, which selects the matching rows. Close hides it.
#pragma once

#include "widgets/ZwDialog.h"
#include "widgets/ZwSpreadForm.h"

class ZwPatternDialog : public ZwDialog<ZwPatternDialog> {
public:
    // Called by Apply and Return with the dialog and its hookData (the
    // owner puts itself there).
    using ApplyCallback = int (*)(ZwPatternDialog* dialog, void* userData);

    // Titled "Select By Pattern", one Close button; no widgets yet.
    ZwPatternDialog();
    ~ZwPatternDialog() override;

    // Shows the dialog and puts the keyboard focus into the pattern field.
    void show() override;
    void createContents(Widget area) override;
    void forgetContents() override;

    // The field's text without trailing blanks: "*" when empty; with the
    // partial-matches toggle set, the text with "*" before and after it.
    ZtStr pattern() const;
    // The apply callback's answer, or 0 when there is none.
    int applyPattern();

    // --- Options, before create
    bool noLabel = false;        // no "Pattern:" label
    bool withChildArea = false;  // a form "childArea" under the toggle for the owner
    ApplyCallback applyCallback = nullptr;

    // --- Widgets, made by create
    Widget patternText = nullptr;
    Widget partialToggle = nullptr;
    Widget patternChildArea = nullptr;
    ZwSpreadForm applySpringBox;

private:
    void onApply();
};
