// Memory refused while refusable work runs ends that work, never the
// program and the edits it holds: a file read (or what shows it, built) is
// refused, a command on the open document or model ends with everything as
// it was before it. Memory refused anywhere else ends the program, after
// its last resort (ZtLastResort.h).
//
// The project's own containers (the arrays, the lists, the block pool, the
// string streams) call ZtMemoryRefused when the allocator refuses them.
// Within refusable work (ZtReadRefusingMemory, ZtRunRefusingMemory) that
// throws std::bad_alloc, as the standard containers do, and the work's
// runner catches it; outside it reports and aborts.
#pragma once

#include <cstdint>
#include <functional>

class ZtErrorState;

// Whether memory refused on this thread now ends refusable work instead of
// the program.
bool ZtMemoryRefusable();

// For the project's containers: the allocator refused count elements of
// bytes in all. Within refusable work, throws std::bad_alloc; outside it,
// runs the last resort (ZtRunLastResort), writes "Unable to allocate
// memory!" with the sizes to standard error and aborts.
[[noreturn]] void ZtMemoryRefused(long long count, long long bytes);
// The same for a container with a message of its own, written as it is.
[[noreturn]] void ZtMemoryRefusedSaying(const char* message);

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
// until its out-of-memory killer ended it. The limit is the process's:
// for reads on the program's one working thread, which make no X or
// OpenGL call while it stands (those libraries end the process on memory
// they are refused). No fence for rooms of UINT64_MAX.
// A fence given atLeast lets the process map that much more whatever the
// allocators hold unseen (within room): for work checked beforehand
// against a room that holds both.
class ZtMemoryFence {
public:
    ZtMemoryFence(uint64_t room, uint64_t inMemoryRoom, uint64_t atLeast = 0);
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

// Runs read, which reads the file at path and builds what shows it, as
// refusable work; false when memory ran out on the way:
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
// True when read ran to its end, whatever it found. Within other
// refusable work (an included file) it runs in the outer one's fence and
// catches what its own read refuses in the same way; the outer work, which
// then fails, lets go by its discard and gives the memory back when it
// ends.
bool ZtReadRefusingMemory(const char* path, ZtErrorState& es, const std::function<void()>& read,
                          const std::function<void()>& discard = {});

// Runs work, the part of a command of the program that is the program's
// own code (no toolkit or OpenGL call: the fence stands), as refusable
// work, in the same room as a read; false when memory ran out on the way.
// Memory refused ends work, what it built goes with the exception, undo
// (when given) puts back what work had changed by then, outside the fence
// and the refusal, and es gets
//   "Memory ran out for <command>: it needs more than the <size> that were
//    available. Nothing was changed."
// where command is what the menu or the control says ("View >
// Hierarchy"). Then the memory kept for later is given back, as after a
// read. A command changes what the user sees only once work has returned
// true, with what work built and checked.
bool ZtRunRefusingMemory(const char* command, ZtErrorState& es, const std::function<void()>& work,
                         const std::function<void()>& undo = {});
// The same for a command that knows what it will take, `need` bytes at
// most (sized by the document and what it builds): checked first against
// the memory available less what the program keeps for itself to go on
// (ZtMemoryKeptToGoOn); a command that does not fit is not run, and es
// gets
//   "Memory ran out for <command>: it needs <size>, and <size> are
//    available of which <size> are kept for the editor to go on. Nothing
//    was changed."
// ("..., and <size> are available." where the need passes all there is).
// A command that fits runs even where the heap's pages the allocators hand
// out again unseen (ZtMemoryFence::overrun) would take the whole room: it
// takes no more than its need, and the fence holds it to no new mapping.
// Memory refused while it runs says
//   "Memory ran out for <command>: it needs more than the <size> it could
//    take: <size> are available, of which <size> are kept for the editor to
//    go on. Nothing was changed."
bool ZtRunRefusingMemory(const char* command, uint64_t need, ZtErrorState& es,
                         const std::function<void()>& work, const std::function<void()>& undo = {});

// What refusable work leaves to the rest of the program out of `available`
// bytes: what it needs to say so and go on (its dialogs, the runtime's
// own), a sixteenth of what there is, 4 to 64 MB (half of it below 8 MB).
uint64_t ZtMemoryKeptToGoOn(uint64_t available);

// Within refusable work: refuses it, as memory refused to it would, unless
// bytes more fit in what it may still take (ZtAvailableMemory, the fence's
// room counted). For what the work's caller makes afterwards outside the
// fence, in a library that cannot refuse it (a toolkit's rows for the items
// the work built): checked while nothing the user sees has changed.
// Nothing outside refusable work.
void ZtRequireMemory(uint64_t bytes);

// Gives back to the system what the allocator and the readers keep of
// memory that was freed: for after a refused read, which may have taken
// most of the memory there was.
void ZtGiveBackFreedMemory();
