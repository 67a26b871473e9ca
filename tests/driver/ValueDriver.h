// The driver's subcommands for the value widgets: thumb wheels, the scale
// with a text field and the bone options dialog.
#pragma once

#include <X11/Intrinsic.h>

// wheel: a thumb wheel with its home button over a thumb wheel with a
// text field (two places, Shift ten times faster). Prints
// "wheel <value> <delta>" while the wheel turns, "wheel set <value>" when
// it is released or sent home, and "entry <raw> <text>" for every change of
// the entry.
int runWheelCommand(int argc, char** argv, Widget topLevel);
// scale [places]: a scale with a text field over 0..100 (0.01..3 with
// places); prints "scale <units> <text>" for every change, "start" when a
// drag starts and "commit" after Return.
int runScaleCommand(int argc, char** argv, Widget topLevel);
// bones: the bone options dialog on an unmapped parent; prints
// "bones sides=<n> color=<0|1> radius=<r>" for every change and "closed"
// when Close ends the program.
int runBonesCommand(int argc, char** argv, Widget topLevel);
