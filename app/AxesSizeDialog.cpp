/*
 * Keeps one percentage in step with a scale widget. A movement of the scale runs scaleChanged,
 * which stores the value and then calls changeAction, while setValue moves the scale without that
 * notice.
 */
#include "app/AxesSizeDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwWidgetBuilders.h"

#include <Xm/Separator.h>

AxesSizeDialog::AxesSizeDialog() {
    setTitle("Axes Size (Percent)");
    setButtons(3);
    setResizable(true);
    // value_ already holds its initial 100 here, since members are initialized before the
    // constructor body runs.
    scale.setRange(1, 500, value_);
}

// The scale's callback goes before the widgets do.
AxesSizeDialog::~AxesSizeDialog() {
    scale.valueChangedCallback = nullptr;
    changeAction = nullptr;
}

void AxesSizeDialog::createContents(Widget area) {
    scale.labelText = "Size";
    scale.scaleWidth = 150;
    scale.textColumns = 5;
    scale.valueChangedCallback = scaleChanged;
    scale.userData = this;
    ZwArgList scaleArgs;
    scaleArgs.add(XmNresizePolicy, XmRESIZE_GROW);
    scaleArgs.attachForm("LRT");
    scale.create(area, "scaleText", scaleArgs);
    scale.manage();

    ZwArgList separatorArgs;
    separatorArgs.attachForm("LR");
    separatorArgs.attachWidgetOffset("T", scale.form, 5);
    ZwCreateManagedFromArgList(XmCreateSeparator, area, "separator", separatorArgs);
}

void AxesSizeDialog::setValue(int percent) {
    value_ = percent;
    scale.setValue(percent, false);
}

void AxesSizeDialog::scaleChanged(ZwScaleText* scale, void* self) {
    auto* d = static_cast<AxesSizeDialog*>(self);
    // Stored before the action runs, so that value() gives the action the new percentage.
    d->value_ = scale->value();
    if (d->changeAction)
        d->changeAction(d, d->hookData);
}
