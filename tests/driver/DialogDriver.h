// The driver's subcommands for dialogs, message boxes, the exception
// dialog, the sash and spread forms, number fields and pictures.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdio>
#include <string>

// Runs the subcommand argv[1] when it is one of these and returns its exit
// status; -1 when it is not one of them.
int runDialogCommand(int argc, char** argv, Widget topLevel);
void printDialogUsage(FILE* out);

// From the driver's main file: one output line, and a window shown with the
// event loop run until a choice or a close ends the program.
void driverSay(const std::string& line);
[[noreturn]] void driverRun(const char* title, Widget content);
