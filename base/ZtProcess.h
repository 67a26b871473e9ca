// Small process-level helpers: environment variables as C strings, a sleep in
// clock ticks, the processor count, user and host names, a command run in a
// terminal window, and the handler that names a fatal signal before aborting.
#pragma once

#include "base/ZtStr.h"

// --- Environment (values are malloc'ed copies; the caller frees them)

// Null when the variable is not set; an empty value gives an empty copy.
char* ZtGetEnv(const char* name);
// As ZtGetEnv; a variable that is not set ends the process with status 1
// after "Environment variable '<name>' not defined." on standard error (the
// name's control characters escaped).
char* ZtRequireEnv(const char* name);
bool ZtIsEnvSet(const char* name);
int ZtSetEnv(const char* name, const char* value);
int ZtUnsetEnv(const char* name);

// --- Process and system

// Clock ticks per second, the unit of ZtSleepTicks.
long ZtClockRate();
void ZtSleepTicks(int n);
int ZtProcessorCount();
// The effective user's login and full name (the whole gecos field); false
// when the user has no password entry.
bool ZtUserName(ZtStr* login, ZtStr* fullName);
ZtStr ZtHostName();

// Runs a shell command in a new terminal window (konsole, else rxvt, else
// x-terminal-emulator, else xterm, the first found on PATH) without waiting
// for it. The terminal prints "Command COMPLETE" when the command ends and
// stays open until return is pressed. The terminal is started directly with
// an argument vector: title, name and command reach it as they are, and only
// the command is read by a shell. Failures go to the global error state.
void ZtRunInTerminal(const char* command, const char* title = nullptr,
                     const char* name = nullptr);

// Installs ZtSignalHandler for the fault signals (SIGQUIT, SIGILL, SIGABRT,
// SIGFPE, SIGBUS, SIGSEGV). Signals that are part of normal work (child
// status, stop and continue, interrupt, hang-up, termination, ...) keep
// their default handling whatever faultsOnly says.
void ZtInstallSignalHandlers(bool faultsOnly);
// Writes "signal caught: " and the signal's name on standard error with
// write(2) only, then aborts.
[[noreturn]] void ZtSignalHandler(int sig);
