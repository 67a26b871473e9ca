// Error handlers for X applications that want a failing X request, a lost
// display connection or an Xt error to stop the process where it is: each
// handler prints a short report on standard error and aborts, so that a
// debugger or a core file catches the failing state. Not installed by
// default; the toolkit's own handlers apply until ZwInstallErrorHandlers.
// Beside them, a protocol-error handler that reports and goes on, for a
// program whose user would lose work if it stopped (ZwContinueAfterXErrors).
#pragma once

#include <X11/Intrinsic.h>

class ZtErrorState;

// Replaces Xlib's protocol-error and I/O-error handlers and the Xt error
// handler of the application context with the three below.
void ZwInstallErrorHandlers(XtAppContext appContext);

// "X Error of failed request:" with the error text, the major opcode with
// its request name ("Unknown" for extension requests) and the serial number.
[[noreturn]] int ZwXErrorHandler(Display* display, XErrorEvent* event);
// "X IO-Error".
[[noreturn]] int ZwXIOErrorHandler(Display* display);
// "XtError" and the message. Marked with X's own no-return attribute, which
// XtErrorHandler carries in its type (clang will not convert otherwise).
void ZwXtErrorHandler(String message) _X_NORETURN;

// For a program that goes on after the X server refuses one of its
// requests (a window destroyed under it, a request too long): the report of
// ZwXErrorHandler on standard error and the same as an error in
// ZwXErrors(), then the handler returns and Xlib carries on. That state gets
// each kind of failure (the error and the request) once, so that a window
// drawn again and again does not repeat it there; standard error gets every
// one.
int ZwReportingXErrorHandler(Display* display, XErrorEvent* event);
// Sets ZwReportingXErrorHandler as Xlib's protocol-error handler, with no
// failure told yet; after each report it calls reported(data) (when not null) from inside Xlib, where no
// X request may be made: a work procedure that shows ZwXErrors() later is
// the way to tell the user (ZwShowXErrorsWhenIdle).
void ZwContinueAfterXErrors(void (*reported)(void* data), void* data);

// The X errors that ZwReportingXErrorHandler noted and nobody has shown
// yet. They are kept apart from the global error state: an error comes
// back from the server whenever Xlib next reads from it, which may be in the
// middle of an unrelated operation (a file being read), and in the global
// state it would be told as part of that operation's failure, or make an
// operation that went well look failed.
ZtErrorState& ZwXErrors();

// ZwContinueAfterXErrors for a program with a main window: the X errors are
// shown in an exception dialog of their own over parent once the event loop
// is idle (a work procedure), and cleared. Nothing is shown once parent is
// destroyed; the errors then stay in ZwXErrors().
void ZwShowXErrorsWhenIdle(Widget parent);

// Makes an allocation the toolkit was refused ("allocError", which ends the
// program) run the program's last resort (ZtRunLastResort) first, then the
// error-message handler that was there before (the message, the exit).
void ZwRunLastResortOnAllocErrors(XtAppContext appContext);

// The core protocol's name of a major opcode ("X_MapWindow" for 8);
// "Unknown" for opcodes without one and for extension requests.
const char* ZwRequestName(int majorOpcode);
