// The last resort of a program whose memory ran out where nothing could
// refuse it (outside refusable work, ZtMemoryRefusal.h): before the program
// ends, one handler that it registered runs, with memory kept in reserve
// for it since then given back first, so that it can still keep what the
// user would lose (the editor writes its document to a recovery file). It
// runs once at most; memory refused inside it ends the program as before.
//
// What reaches it: the project's containers refused outside refusable work
// (ZtMemoryRefused), a std::bad_alloc that nothing catches (the terminate
// handler that ZtSetLastResort installs; the runtime calls it before any
// frame is unwound, with the program's objects as they were), and the
// allocation failures a toolkit reports to a handler of the program's that
// calls ZtRunLastResort. Not a std::bad_alloc that some code catches:
// memory refused to `new (std::nothrow)` stays a null for its caller.
#pragma once

#include <cstddef>

using ZtLastResortHandler = void (*)();

// Registers handler (null: none) in place of the one before and keeps
// reserveBytes of memory for it, written to so that the process holds it
// (the reserve of an earlier call is freed). The first call also installs
// the terminate handler, which runs the last resort for a std::bad_alloc
// and then hands over to the runtime's own (the message, the abort).
void ZtSetLastResort(ZtLastResortHandler handler, size_t reserveBytes);

// Frees the reserve and runs the handler, the first time it is called in
// the process's life; nothing without a handler.
void ZtRunLastResort();

// The last resort also runs when the process is ended by a fault it cannot
// go on from (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT): a library that
// cannot refuse memory (the OpenGL driver, Xlib) may take a null from its
// allocator as an address once the memory a control group leaves is
// refused to it. The signal then does what it did before (the handler
// that was there, or the default action: the core dump, the status). The
// last resort gets kLastResortSignalSeconds to run: one that hangs (a fault inside
// the allocator, whose lock it then waits for) is ended by SIGALRM.
void ZtRunLastResortOnFatalSignals();
inline constexpr unsigned kLastResortSignalSeconds = 30;
