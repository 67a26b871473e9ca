// Writes a file so that a failure never costs the user the file already
// there: the bytes go to a new temporary file in the same directory, every
// write, the flush to disk and the close are checked, and only then is the
// temporary renamed over the target. The new file keeps the old one's
// permission bits (a new file gets the default creation mode less the
// umask). A target that exists but is no regular file (a device, a pipe) is
// refused. Writes hold back SIGXFSZ and SIGPIPE, so a file-size limit is a
// failure with its reason, not the end of the process.
//
//     ZtSafeFileWriter w;
//     if (!w.open(path) || !w.write(data, n) || !w.commit()) ... w.failure() ...
//
// A caller that asked the user about the file first (whether to replace
// it) records what the path named then (ZtPathIdentity) and hands it to the
// writer, which then writes that file or nothing: a path that names another
// file by then (a link put in its place, another file renamed over it) is
// refused.
#pragma once

#include "base/ZtStr.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

class ZtErrorState;

// What a path named at one moment, to tell later whether it still names
// the same file.
struct ZtPathIdentity {
    // One directory entry: whether it is there, its device and inode, its
    // kind and the time of its last change of status. A file removed and
    // another made in its place may get the same inode number; the kind
    // and the change time tell them apart.
    struct Entry {
        bool exists = false;
        uint32_t kind = 0;  // the S_IFMT bits of the mode
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t changedSeconds = 0;
        int64_t changedNanoseconds = 0;
        bool operator==(const Entry& o) const {
            return exists == o.exists && kind == o.kind && device == o.device && inode == o.inode &&
                   changedSeconds == o.changedSeconds && changedNanoseconds == o.changedNanoseconds;
        }
        bool operator!=(const Entry& o) const { return !(*this == o); }
    };
    Entry name;           // the path's own entry (a link that leads nowhere is there)
    bool isLink = false;  // whether that entry is a symbolic link
    Entry end;            // the file at the end of its links: the name itself unless a link

    // What path names now. A chain of links that cannot be followed (a
    // loop) leaves end absent.
    static ZtPathIdentity of(const char* path);
};

class ZtSafeFileWriter {
public:
    ZtSafeFileWriter() = default;
    // Removes a temporary that was never committed.
    ~ZtSafeFileWriter();
    ZtSafeFileWriter(const ZtSafeFileWriter&) = delete;
    ZtSafeFileWriter& operator=(const ZtSafeFileWriter&) = delete;

    // Creates the temporary file next to path, or next to the file a
    // symbolic link at path names (created when the link leads nowhere
    // yet; the link stays a link). False when it cannot be created or the
    // target is no regular file. With asked, what path named when the
    // user was asked about it, path must name the same: the same entry (a
    // link still that link) and at its end the same file, or still none;
    // otherwise nothing is made and the failure says that the file changed
    // since the question (or appeared since it was chosen, when there was
    // none). commit() checks the end once more just before the rename.
    bool open(const char* path, const ZtPathIdentity* asked = nullptr);
    // For a new file that must never take the place of another (a recovery
    // file): the temporary is made in path's folder (links at path are not
    // followed), and commit puts it in place only while nothing has path's
    // name, not even a link that leads nowhere (ZtPlaceNewEntry). A name
    // taken by then fails the commit with nameTaken() set and the
    // temporary kept whole, for retarget and another commit.
    bool openNew(const char* path);
    // After a commit of openNew that found its name taken: the next commit
    // puts the file under path, a name of the same folder. False, with
    // nothing changed, otherwise.
    bool retarget(const char* path);
    bool nameTaken() const { return nameTaken_; }
    // Appends n bytes. A failure is kept: commit then fails too.
    bool write(const void* data, size_t n);
    // Flushes, closes and renames the temporary over the target. False when
    // any step failed since open; the target is then as it was and the
    // temporary is gone.
    bool commit();
    // Closes and removes the temporary; the target is untouched.
    void abandon();
    // Whether commit() waits for the bytes to reach the disk before the
    // rename (on unless turned off). Off for a file that only has to be
    // whole for the programs reading it, not to outlast a crash of the
    // system: a flush to disk costs milliseconds on every write.
    void setDurable(bool on) { durable_ = on; }

    // The reason for the first failure (the system's text, or that the
    // target is no regular file; for a temporary the directory would not
    // take, ZtNewEntryRefusedText's, which names the directory), null while
    // there is none.
    const ZtStr& failure() const { return failure_; }
    // The temporary file being written; null when nothing is open.
    const ZtStr& writingPath() const { return writing_; }
    // Its descriptor, for writers that format through a stream of their own
    // (ZtReplaceFile); -1 when nothing is open.
    int fd() const { return fd_; }

private:
    bool fail(int err);
    // Whether the target's entry in its directory is still the asked one;
    // sets the failure when it is not.
    bool stillAsked();

    int fd_ = -1;
    int dirFd_ = -1;     // the target's directory, where the temporary is made and renamed
    ZtStr path_;         // as the caller named it, for messages
    ZtStr target_;       // where the file ends up
    ZtStr targetName_;   // its name in dirFd_
    ZtStr writing_;      // where the bytes go meanwhile
    ZtStr writingName_;  // its name in dirFd_
    ZtStr failure_;
    bool checkAsked_ = false;
    ZtPathIdentity asked_;  // what the path named when the user was asked
    bool durable_ = true;
    bool newOnly_ = false;    // opened by openNew: placed, never renamed over
    bool finished_ = false;   // the temporary is flushed and closed
    bool nameTaken_ = false;  // the last commit found the name taken
};

// How ZtPlaceNewEntry puts an entry under a new name, in the order it
// tries them.
enum class ZtNewEntryWay {
    RenameNoReplace,  // renameat2 with RENAME_NOREPLACE
    HardLink,         // a link under the new name, then the old name removed
    Reservation,      // the name made first (O_EXCL), then renamed over while still that file
};

// Puts the entry `from` of the folder dirFd under the name `to` of the same
// folder only where no entry has that name, never in the place of one that
// is there (a file, a folder, a link even when it leads nowhere): by the
// first way, from `first` on, that the file system takes. A file system
// without renames that refuse to replace takes a hard link; one without
// hard links (FAT, some network mounts) takes the reservation, which only a
// program that removes the reserved file in the moment before the rename
// can defeat. False with errno set on a failure, EEXIST when the name is
// taken; `from` is then as it was.
bool ZtPlaceNewEntry(int dirFd, const char* from, const char* to,
                     ZtNewEntryWay first = ZtNewEntryWay::RenameNoReplace);

// What ZtSafeFileWriter::open would refuse at path, found before anything
// is made, for a caller that asks the user something first (whether to
// replace the file) and must not ask when Yes could not help: the checks of
// ZtCheckWritable; then, after symbolic links, a target that exists as
// something other than a regular file ("File is a named pipe." or "File is
// a link to \"<target>\", a device."), and a directory where the temporary
// file cannot be made (ZtNewEntryRefusedText's reason); each followed by
// "File \"<path>\" is unwritable." on state (null: the global one).
bool ZtCheckReplaceable(const char* path, ZtErrorState* state = nullptr);

// Writes the file at path so that the old one is never lost, for writers
// that format onto a stream (ZtSafeFileWriter above does the same for bytes):
// write() fills a temporary file in the same directory (encoded for path's
// compression extension, when it has one: zlib for .gz, a command for .Z
// and .jpeg) and returns false to give up. Only when writing, closing and
// the command all succeeded does the temporary replace path, keeping the old
// file's permission bits (a new file gets the file creation mode less the
// umask); a symbolic link at path stays and the file it leads to is replaced
// (or created, when the link leads nowhere yet). A path that is no regular
// file is refused. On any
// failure the temporary is removed, path is left as it was, and the reasons
// are on es (null: the global state), the newest being
// "Unable to write \"<path>\".". With asked, only the file path named then
// is written (ZtSafeFileWriter::open). Callers run ZtCheckWritable first, as
// for any writer.
bool ZtReplaceFile(const char* path, const std::function<bool(std::ostream&)>& write,
                   ZtErrorState* es = nullptr, const ZtPathIdentity* asked = nullptr);

// Writes a new file, never in the place of an entry that is there, for a
// writer that must not lose what any other program put there meanwhile (a
// recovery file): write() fills a temporary file in the folder of
// nameAt(1) (encoded for that name's compression extension, as
// ZtReplaceFile does), which is then put in place under nameAt(1), or, when
// an entry has that name by then, under nameAt(2), and so on: names of that
// folder, each n a name of its own. The path the file has; null on a
// failure, the temporary removed, with the reasons on es (null: the global
// state), the newest "Unable to write \"<nameAt(1)>\".".
ZtStr ZtWriteNewFile(const std::function<ZtStr(int n)>& nameAt,
                     const std::function<bool(std::ostream&)>& write, ZtErrorState* es = nullptr);

// Saves a document at path through ZtReplaceFile and reports a failure on
// the global error state the way the document writers do: the
// replacement's reasons, oldest first, then "Unable to open '<path>'." when
// write was never reached (no temporary file could be made) or "Unable to
// write '<path>'." when writing or completing the file failed. That line
// takes the place of the replacement's own closing line. With asked, only
// the file path named then is written. Callers run ZtCheckWritable first, as
// for any writer.
bool ZtSaveFile(const char* path, const std::function<bool(std::ostream&)>& write,
                const ZtPathIdentity* asked = nullptr);
