// Memory refused while a file is read, or while what shows it is built, is
// a refusal of that file: never the end of the program and of the edits it
// holds. Not for memory refused anywhere else: the program cannot go on
// without it, and nothing of the user's waits on it.
//
// The project's own containers (the arrays, the lists, the block pool)
// call ZtMemoryRefused when the allocator refuses them. Within a
// refusable read (ZtReadRefusingMemory) that throws std::bad_alloc, as the
// standard containers do, and the read catches it; outside one it reports
// and aborts.
#pragma once

#include <cstdint>
#include <functional>

class ZtErrorState;

// Whether memory refused on this thread now ends a read instead of the
// program.
bool ZtMemoryRefusable();

// For the project's containers: the allocator refused count elements of
// bytes in all. Within a refusable read, throws std::bad_alloc; outside
// one, writes "Unable to allocate memory!" with the sizes to standard
// error and aborts.
[[noreturn]] void ZtMemoryRefused(long long count, long long bytes);

// Holds what the process may take, while it lives, to `room` bytes more
// than it maps now, of which no more than `inMemoryRoom` bytes more than it
// has in memory: its data limit (RLIMIT_DATA, the private writable memory
// of the heap and of anonymous mappings) is lowered to what it maps plus
// the lesser of room and inMemoryRoom less what of the heap and of the
// block pool's reserved chunks is mapped and not in memory
// (ZtHeapBytesNotResident, ZtBlockPool::reservedBytesNotResident: the
// allocators hand it out again without a new mapping, unseen by the data
// limit, and the system's memory and a control group count it once it is
// touched), never raised, and put back when the fence goes. Allocations
// past it fail as on a machine whose memory ran out (malloc's null,
// std::bad_alloc), where without it the kernel would let the process grow
// until its out-of-memory killer ended it. The limit is the process's: for
// reads on the program's one working thread, which make no X or OpenGL
// call while it stands. No fence for rooms of UINT64_MAX.
class ZtMemoryFence {
public:
    ZtMemoryFence(uint64_t room, uint64_t inMemoryRoom);
    // The same room for both.
    explicit ZtMemoryFence(uint64_t room) : ZtMemoryFence(room, room) {}
    ~ZtMemoryFence();
    ZtMemoryFence(const ZtMemoryFence&) = delete;
    ZtMemoryFence& operator=(const ZtMemoryFence&) = delete;
    // Whether the limit was lowered.
    bool standing() const { return standing_; }
    // Whether what the allocators hand out again without a new mapping
    // (above) takes the whole of inMemoryRoom: no limit holds the process
    // to it.
    bool overrun() const { return overrun_; }
    // Puts the limit back before the fence goes.
    void lift();

private:
    bool standing_ = false;
    bool overrun_ = false;
    uint64_t oldSoft_ = 0;
};

// Runs read, which reads the file at path and builds what shows it, as a
// refusable read; false when memory ran out on the way:
// - the process may grow by no more than the memory available as it
//   starts (ZtAvailableMemory; in memory, ZtMemoryInUseRoom), less a
//   sixteenth (4 to 64 MB) left for the program to say so and go on,
//   fenced for the while (ZtMemoryFence): a file whose reading would take
//   more is refused, whatever it holds, never handed to the kernel's
//   out-of-memory killer (before read starts when the pages the allocators
//   hand out again would take all of it: ZtMemoryFence::overrun); the
//   fence goes as soon as memory is refused, before the read is unwound;
// - memory refused on the way, to the project's containers or to the
//   standard ones, ends read: es gets
//     "Unable to allocate memory to read \"<path>\": it needs more than the
//      <size> that were available."
//   and the result is false. What read built must be held by objects whose
//   destructors free it as the exception passes, or be let go by discard
//   (when given: the caller's own objects that read filled, e.g. a model
//   cleared), which runs next;
// - then the memory kept for later reads (kept storage, the kept text
//   mapping, the heap's free top, the block pool's empty chunks) is given
//   back, and with it the address space the read took: the small blocks
//   the allocator kept from what the read freed are let go first, so that
//   none keeps the heap from shrinking to where it was.
// True when read ran to its end, whatever it found. Within another
// refusable read (an included file) it runs in the outer one's fence and
// catches what its own read refuses in the same way; the outer read, which
// then fails, lets go by its discard and gives the memory back when its
// read ends.
bool ZtReadRefusingMemory(const char* path, ZtErrorState& es, const std::function<void()>& read,
                          const std::function<void()>& discard = {});

// Gives back to the system what the allocator and the readers keep of
// memory that was freed: for after a refused read, which may have taken
// most of the memory there was.
void ZtGiveBackFreedMemory();
