// The editor's memory policy and its heap made ready at start-up, called
// first thing by the program (and by benchmarks that measure the editor's
// windows as a user gets them).
#pragma once

#include <cstddef>
#include <cstdint>

// The heap made ready for start-up, where the process's memory grows
// fastest (the OpenGL driver's allocations, the widgets, the files, the
// first frame of the 3-D view) and where, on a virtual machine, each page
// faulted in one by one costs tens of microseconds. The first 24 MB of
// heap are taken in pieces of 1 MB that a thread of their own faults in
// and writes, page by page (a hypervisor may back a page only when it is
// first written), and hands back one by one while the window is built;
// the thread also faults in the block pool's first two chunks (2 MB each,
// which the main thread would otherwise clear on its way to the loaded
// model). The allocator keeps them: freed memory up to 64 MB stays in the
// process and blocks below 32 MB come from the heap, the thresholds
// glibc's own adjustment settles on in a program that frees large blocks.
// Without the thread the pieces go back at once and the pages come one by
// one as before.
//
// A program that opens a DOF document at start names the size of its file:
// the thread then also makes ready the memory such a document takes
// (startupDocumentShare), which the heap keeps: the pages a large document
// faults in one by one otherwise took most of the time from the command to
// the idle editor. Until the document is read the checks that judge it
// count that memory as available (ZtMemoryForReading). Memory the system
// refuses is not made ready, never an error; under AddressSanitizer, whose
// quarantine keeps freed memory from the program, none is made ready for a
// document.
void prepareStartupHeap(size_t documentBytes = 0);

// What is made ready for a document named at start: heap and block pool.
struct StartupDocumentShare {
    size_t heapBytes = 0;
    size_t poolBytes = 0;
};

// What prepareStartupHeap makes ready for a document whose file has
// documentBytes, where `available` bytes are available (ZtAvailableMemory)
// and a memory control group leaves groupRoom (ZtControlGroupRoom) as the
// editor starts: what such a document takes, about 24 bytes of heap and 16
// of block pool a byte of its file, up to 1 GB, a quarter of the machine's
// memory and half the memory available; nothing for a file the memory
// cannot hold, which the reader refuses unread.
// Nothing either where a group's limit leaves less room than the machine
// has memory (a container's limit): the group charges the memory made
// ready as the thread writes it, while the editor is still starting, and
// the kernel ended the editor at start where the two together passed the
// limit; and the checks that judge the document count only the room the
// limit leaves, in which the memory made ready and not yet used counts as
// taken, so that even within the limit it refused at start documents that
// File > Open DOF takes in the same group.
StartupDocumentShare startupDocumentShare(size_t documentBytes, uint64_t available,
                                          uint64_t groupRoom);

// The name of the thread (the comm of its entry in /proc/<pid>/task/).
inline constexpr char kStartupHeapThreadName[] = "varko-heap";

// The document the heap was made ready for has been read, taken or
// refused: the thread stops (waited for), and what was made ready for the
// document and is not in use goes back to the system: the heap's free
// memory (the heap trimmed, its trim threshold back to start-up's), the
// block pool's chunks reserved and not used. A document that took less
// than its file's size promised (a file of blank lines) leaves nothing
// made ready for the editor's life.
void releaseDocumentHeap();
