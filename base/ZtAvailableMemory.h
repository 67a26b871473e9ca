// What memory a reader may still ask for, and the check that refuses a file
// whose reading would need more before any of it is read. A read that asks
// for more than the system has would either fail part way, after seconds
// of work, or be ended by the kernel's out-of-memory killer with the
// program and its unsaved edits; asked first, it is a refusal like any
// other.
#pragma once

#include <cstddef>
#include <cstdint>

class ZtErrorState;

// The bytes a new allocation can still have: the memory the system says is
// available (MemAvailable of /proc/meminfo, which counts the page cache it
// can drop, plus free swap), less where the memory limit of the process's
// control group or of one of its ancestors (cgroup version 2: memory.max
// less memory.current; version 1: memory.limit_in_bytes less
// memory.usage_in_bytes; each usage less the page cache the kernel can
// reclaim, the inactive file pages) or the process's address-space or data
// limits (RLIMIT_AS, RLIMIT_DATA) leave less room. The data limit the
// program holds in a control group (ZtStandingFence) is no limit of the
// process's own: it stands for the group's room, which is counted. UINT64_MAX
// when nothing can be told.
uint64_t ZtAvailableMemory();

// The part of ZtAvailableMemory that counts the pages in memory: the
// system's memory and the control groups' limits, without the process's
// own limits, which count what it maps. What the process maps and has not
// touched yet takes its share of this room once touched (ZtMemoryFence
// counts it). UINT64_MAX when nothing can be told.
uint64_t ZtMemoryInUseRoom();

// The room the memory limits of the process's control group and of its
// ancestors leave: each limit less what its group is charged and the
// kernel cannot reclaim (version 2: memory.max less memory.current;
// version 1: memory.limit_in_bytes less memory.usage_in_bytes; each usage
// less the inactive file pages of memory.stat not waiting to be written):
// the part of ZtAvailableMemory they set. UINT64_MAX outside a group with
// a limit (no group, none that can be read, or version 1's "no limit",
// which it writes as a number past any machine's memory).
uint64_t ZtControlGroupRoom();

// The bytes the process holds mapped and free for its next allocations:
// the heap's free memory (what the allocator keeps of freed memory, and
// what a program made ready ahead and handed to it), the block pool's
// chunks reserved and not yet used, and the memory a program holds ready
// to hand to the allocator (ZtSetHeldReadyMemory).
uint64_t ZtHeldFreeMemory();

// Tells ZtHeldFreeMemory of heap a program took ahead of its allocations
// and holds for a while before it hands it back (a start-up thread that
// writes the heap's pages before the program takes them): bytesNow gives
// what it holds now, from any thread. Null for none.
void ZtSetHeldReadyMemory(uint64_t (*bytesNow)());

// What a file read now may take: ZtAvailableMemory, where the process's
// own limits (RLIMIT_AS, RLIMIT_DATA) leave the least room with the memory
// it holds free (ZtHeldFreeMemory) added to that room. Those limits count
// memory that is mapped as taken, free or not, and the read's allocations
// take the free memory first: without it a program that made memory ready
// for a file would refuse the file for want of that very memory. The
// system's memory and a control group's count only pages in use, and the
// heap's free pages may have gone back to the system: there it adds
// nothing.
uint64_t ZtMemoryForReading();

// The private writable memory the process holds (VmData of
// /proc/self/status, what RLIMIT_DATA limits), in bytes; 0 when it cannot
// be told.
uint64_t ZtProcessDataBytes();

// The bytes of the pages of [start, start + bytes) that are mapped and not
// in memory (mincore); 0 for what cannot be told.
uint64_t ZtBytesNotResident(const void* start, size_t bytes);

// The bytes of the process's heap (the data segment the allocator grows,
// "[heap]" of /proc/self/maps) that are mapped and not in memory: freed
// pages given back to the system (malloc_trim), which the allocator hands
// out again without a new mapping, so that a data limit does not see them
// come back. 0 when it cannot be told.
uint64_t ZtHeapBytesNotResident();

// Checks that a file of fileBytes, whose reader holds its text and builds
// builtPerByte bytes of its own from each byte of it, fits the memory
// available (ZtMemoryForReading). False, with on es:
//   "File \"<path>\" is too large to read: reading its <size> takes about
//    <size> of memory, and <size> are available."
// where each size is given in bytes and in the largest unit that keeps it
// above 1 ("12.5 GB (13421772800 bytes)").
bool ZtCheckMemoryFor(const char* path, uint64_t fileBytes, double builtPerByte, ZtErrorState& es);

// Checks that what a program builds to show a file it has read, `bytes`
// in all, fits the memory available (ZtMemoryForReading). False, with on
// es:
//   "File \"<path>\" is too large to show: showing it takes about <size> of
//    memory, and <size> are available."
bool ZtCheckMemoryToShow(const char* path, uint64_t bytes, ZtErrorState& es);

// The same for what a 3-D view takes to draw a model it was given, `bytes`
// in all (the OpenGL driver cannot refuse memory safely while it draws).
// False, with on es:
//   "File \"<path>\" is too large to draw in the 3-D view: drawing it takes
//    about <size> of memory, and <size> are available. The 3-D view stays
//    off; the document is untouched."
bool ZtCheckMemoryToDraw(const char* path, uint64_t bytes, ZtErrorState& es);

// "<n.n> <unit> (<n> bytes)", the unit one of bytes, KB, MB, GB, TB (powers
// of 1024); below 1 KB only "<n> bytes".
void ZtFormatByteSize(uint64_t bytes, char* out, int outSize);
