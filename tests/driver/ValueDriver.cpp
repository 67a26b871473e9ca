/*
 * Puts thumb wheels, a scale or the bone dialog on screen and turns their callbacks into lines on
 * standard output through driverSay. The wheel and scale commands set up static widget objects,
 * create them in a form and pass that form to driverRun, which manages it, realizes the shell and
 * stays in the event loop. The bones command has no form of its own, so it realizes the shell and
 * runs the loop itself.
 */
#include "tests/driver/ValueDriver.h"

#include "tests/driver/DialogDriver.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwBoneDialog.h"
#include "widgets/ZwScaleText.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwThumbWheel.h"
#include "widgets/ZwThumbWheelText.h"

#include <Xm/Form.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void onWheel(ZuThumbWheel*, void*, ZuThumbWheelCallbackStruct* d) {
    // Calls with a reason other than these two print nothing.
    if (d->reason == ZuThumbWheelCallbackStruct::ValueChanged)
        driverSay("wheel " + std::to_string(d->value) + " " + std::to_string(d->delta));
    else if (d->reason == ZuThumbWheelCallbackStruct::ValueSet)
        driverSay("wheel set " + std::to_string(d->value));
}

void onEntry(ZuThumbWheelText* entry, void*) {
    // The downcast holds because onEntry is hooked only to the ZwThumbWheelText in
    // runWheelCommand.
    auto* motif = static_cast<ZwThumbWheelText*>(entry);
    driverSay("entry " + std::to_string(entry->value) + " " + ZwGetText(motif->textField).chars());
}

void onScale(ZwScaleText* scale, void*) {
    driverSay("scale " + std::to_string(scale->currentValue) + " " +
              ZwGetText(scale->textField).chars());
}

}  // namespace

int runWheelCommand(int, char**, Widget topLevel) {
    Widget form =
        XtVaCreateWidget("wheelHolder", xmFormWidgetClass, topLevel, XmNwidth, 320, nullptr);
    static ZwThumbWheel wheel;  // they live as long as the program
    wheel.valueChangedCallback = {onWheel, nullptr};
    wheel.valueSetCallback = {onWheel, nullptr};
    ZwArgList wheelArgs;
    wheelArgs.attachFormOffset("LRT", 10);
    wheelArgs.add(XmNheight, 24);
    wheel.create(form, "wheel", wheelArgs);
    wheel.manage();

    ZuThumbWheelText::Settings settings;
    settings.label = "Value";
    settings.columns = 10;
    settings.decimalPlaces = 2;
    static ZwThumbWheelText entry(settings);
    entry.shiftFactor = 10;
    entry.valueChangedCallback = {onEntry, nullptr};
    ZwArgList entryArgs;
    entryArgs.attachFormOffset("LRB", 10);
    // Needs wheel.form, so the wheel has to be created before the entry.
    entryArgs.attachWidgetOffset("T", wheel.form, 10);
    entry.create(form, "entry", entryArgs);
    entry.manage();
    // Does not return: the program ends by exit, which is why no return statement follows.
    driverRun("Thumb Wheel", form);
}

int runScaleCommand(int argc, char** argv, Widget topLevel) {
    // atoi gives 0 for a word that is not a number, so such a word selects the 0 to 100 range, as
    // does a negative count.
    int places = argc > 0 ? std::atoi(argv[0]) : 0;
    Widget form = XtVaCreateWidget("scaleHolder", xmFormWidgetClass, topLevel, nullptr);
    static ZwScaleText scale;
    scale.labelText = "Number";
    scale.scaleWidth = 150;
    scale.textColumns = 6;
    if (places > 0) {
        scale.decimalPoints = places;
        scale.setRangeFloat(0.01f, 3.0f, 0.15f);
    } else {
        scale.setRange(0, 100, 50);
    }
    scale.valueChangedCallback = onScale;
    scale.dragStartCallback = [](ZwScaleText*, void*) { driverSay("start"); };
    scale.commitCallback = [](ZwScaleText*, void*) { driverSay("commit"); };
    ZwArgList args;
    args.attachFormOffset("LRTB", 10);
    scale.create(form, "scaleText", args);
    scale.manage();
    driverRun("Scale", form);
}

int runBonesCommand(int, char**, Widget topLevel) {
    XtSetMappedWhenManaged(topLevel, False);
    // The shell has no managed child to take a size from, and Xt refuses to realize a shell of
    // zero width or height.
    XtVaSetValues(topLevel, XmNwidth, 1, XmNheight, 1, nullptr);
    XtRealizeWidget(topLevel);
    static ZwBoneDialog bones;
    bones.changedCallback = [](ZwBoneDialog* d, void*) {
        char line[80];
        std::snprintf(line, sizeof line, "bones sides=%d color=%d radius=%.2f", d->sides(),
                      d->colorPerSide() ? 1 : 0, static_cast<double>(d->radius()));
        driverSay(line);
    };
    bones.cancelHook = [](ZwBoneDialog*, void*) {
        driverSay("closed");
        std::exit(0);
    };
    bones.create(topLevel, "boneDialog");
    bones.show();
    // Printed here because the unmapped shell gets no Expose event, which is what driverRun waits
    // for before it says "ready".
    driverSay("ready");
    XtAppMainLoop(XtWidgetToApplicationContext(topLevel));
    return 0;
}
