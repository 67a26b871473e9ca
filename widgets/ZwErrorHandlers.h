// Error handlers for X applications that want a failing X request, a lost
// display connection or an Xt error to stop the process where it is: each
// handler prints a short report on standard error and aborts, so that a
// debugger or a core file catches the failing state. Not installed by
// default; the toolkit's own handlers apply until ZwInstallErrorHandlers.
#pragma once

#include <X11/Intrinsic.h>

// Replaces Xlib's protocol-error and I/O-error handlers and the Xt error
// handler of the application context with the three below.
void ZwInstallErrorHandlers(XtAppContext appContext);

// "X Error of failed request:" with the error text, the major opcode with
// its request name ("Unknown" for extension requests) and the serial number.
[[noreturn]] int ZwXErrorHandler(Display* display, XErrorEvent* event);
// "X IO-Error".
[[noreturn]] int ZwXIOErrorHandler(Display* display);
// "XtError" and the message.
[[noreturn]] void ZwXtErrorHandler(String message);

// The core protocol's name of a major opcode ("X_MapWindow" for 8);
// "Unknown" for opcodes without one and for extension requests.
const char* ZwRequestName(int majorOpcode);
