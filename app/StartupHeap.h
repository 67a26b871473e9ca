// The editor's memory policy and its heap made ready at start-up, called
// first thing by the program (and by benchmarks that measure the editor's
// windows as a user gets them).
#pragma once

// The heap made ready for start-up, where the process's memory grows
// fastest (the OpenGL driver's allocations, the widgets, the files, the
// first frame of the 3-D view) and where, on a virtual machine, each page
// faulted in one by one costs tens of microseconds. The first 24 MB of
// heap are taken and handed back at once, and faulted in by one call on a
// thread of their own while the window is built, with the block pool's
// first two chunks (2 MB each, which the main thread would otherwise clear
// on its way to the loaded model). The allocator keeps them:
// freed memory up to 64 MB stays in the process and blocks below 32 MB come
// from the heap, the thresholds glibc's own adjustment settles on in a
// program that frees large blocks. Without the thread, or on a system that
// does not offer the call, the pages come one by one as before.
void prepareStartupHeap();
