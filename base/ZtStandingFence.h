// The data limit a program holds while it runs in a memory control group
// with a limit (a container's): what the group can still give, less a
// reserve for what the kernel charges the group on the program's behalf
// (its socket buffers, page tables, the files it writes). A group charges
// the pages a process has in memory, and the kernel ends a process that
// takes it past its limit with SIGKILL, which nothing can catch: the
// program and its unsaved edits go without a word. With the limit held,
// an allocation the group could not give is refused to the allocator
// instead (malloc's null, std::bad_alloc), where refusable work ends that
// work and elsewhere the program's last resort runs (ZtLastResort.h).
//
// The limit is RLIMIT_DATA, which counts what the process maps; the group
// counts what it has in memory. Pages the process maps and has not in
// memory, which its allocators hand out again without a new mapping (the
// heap's pages given back, the block pool's reserved chunks), take their
// part of the room first. The group's use changes under the program (its
// other processes, a limit lowered from outside): the program measures
// again (refresh) when it is idle and before each command. Nothing
// outside a group with a limit: the process's own limit stays as it was.
//
// Refusable work's fence (ZtMemoryFence), measured for that work, takes
// this limit's place while it stands and puts it back when it goes.
#pragma once

#include <cstdint>

class ZtStandingFence {
public:
    // The room left to the kernel's own charges for the process, when the
    // program gives none: its X connection's socket buffers (about 200 KB
    // each way), the page tables of what it maps, the pages of a file it
    // writes until they are on disk, the dentries of a folder it lists.
    // 2 MB: with 4 MB left in a group the file dialog, which lists a folder
    // of 50,000 files, still opens and says why it cannot list it.
    static constexpr uint64_t kDefaultKernelReserve = uint64_t(2) << 20;

    // Starts holding the limit, measured now; refresh() measures again.
    static void hold(uint64_t kernelReserve = kDefaultKernelReserve);
    // Puts back the limit the process had before hold().
    static void release();
    // Whether hold() was called and release() was not.
    static bool holding();
    // Sets the limit again from what the group and the process use now:
    // the room of the group (ZtControlGroupRoom) less the kernel's reserve
    // and less what the allocators hand out without a new mapping, above
    // what the process maps now, never above its own limit. Nothing while
    // refusable work runs (its fence stands) or while lifted.
    static void refresh();

    // The data limit held now, in bytes; UINT64_MAX when none is (not
    // holding, outside a group with a limit, or lifted).
    static uint64_t limit();
    // The process's own soft data limit, as it was before hold() (what
    // ZtAvailableMemory counts as the process's limit while the fence
    // holds); UINT64_MAX for none.
    static uint64_t ownLimit();

    // While it lives the fence does not hold (the process's own limit is
    // back): for the one place where a library that cannot refuse memory
    // maps far more than it will touch, after a check of its own against
    // the group's room (the OpenGL driver starting its threads, whose
    // stacks the data limit counts whole). Nests.
    class Lifted {
    public:
        Lifted();
        ~Lifted();
        Lifted(const Lifted&) = delete;
        Lifted& operator=(const Lifted&) = delete;
    };
};
