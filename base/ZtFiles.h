// The file-system layer of the toolkit: path names split, joined and made
// absolute, tests on files, the checks every reader and writer runs on a path
// before opening it (their messages are what the user sees), directories made
// with their parents, copying, command search on PATH, the names of
// compressed files, and ZtFileStamp to notice that a file has changed.
// '/' is the separator; the name functions also take '\' where a path has no
// '/'. Nothing here resolves symbolic links beyond what the system calls do.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

#include <cstdint>
#include <cstdio>

class ZtErrorState;

// --- Names (no file-system access)

// The last component: "/usr/lib/" gives "lib"; a path without separator is
// returned as it is, a trailing one included ("lib/" gives "lib/"). Null for
// a null or empty path.
ZtStr ZtBaseName(const char* path);
// The directory part: "/usr/lib/" and "/usr/lib" give "/usr", "/usr" gives
// "/". Null for a null or empty path, for "/" and for a path without
// separator.
ZtStr ZtDirName(const char* path);
// Fills the outputs given (each may be null): the directory part, the name
// before its last '.', and the text after that '.'; absent parts are null.
void ZtSplitPath(const char* path, ZtStr* dir, ZtStr* base, ZtStr* ext);
// dir + name with exactly the one '/' that dir does not already end with.
ZtStr ZtJoinPath(const ZtStr& dir, const ZtStr& name);
ZtStr ZtJoinPathExt(const ZtStr& dir, const ZtStr& name, const ZtStr& ext);
// The path with a '/' appended when it does not end with one ("" gives "/").
ZtStr ZtWithTrailingSlash(const ZtStr& path);
// True for a name longer than its suffix that ends in ".Z", ".gz" or
// ".jpeg"; ext (when given) receives "Z", "gz" or "jpeg".
bool ZtCompressionExtension(const char* name, ZtStr* ext = nullptr);
// The name without a final ".gz" or ".Z"; suffix (when given) receives the
// suffix removed with its dot, or null. Names shorter than 3 characters are
// returned unchanged and suffix is left alone.
ZtStr ZtStripCompressionSuffix(const char* name, ZtStr* suffix = nullptr);

// --- Current directory and absolute paths

// The absolute current directory; a failure ends the process with status 1.
ZtStr ZtCurrentDir();
bool ZtChangeDir(const ZtStr& path);
// The path made absolute against base (the current directory when null, or
// when base is itself relative: it is made absolute first), with repeated
// separators, "." and ".." resolved. A ".." above the root gives null.
ZtStr ZtAbsolutePath(const char* path, const char* base = nullptr);
// The running program, from /proc/self/exe; null when it cannot be read.
ZtStr ZtExecutablePath();

// --- Tests (false or 0 on any failure, never a message; the plain-path
// ones leave errno as access(2) set it)

bool ZtFileExists(const char* path);
bool ZtFileReadable(const char* path);
bool ZtIsWritablePath(const char* path);
bool ZtFileExecutable(const char* path);
// With tryCompressed the test is made on ZtFindCompressedFile(path).
bool ZtFileExists(const ZtStr& path, bool tryCompressed);
bool ZtFileReadable(const ZtStr& path, bool tryCompressed);
bool ZtIsWritablePath(const ZtStr& path, bool tryCompressed);
bool ZtIsDirectory(const char* path);
// A regular file or a directory (the test is on the mode's bits, so block
// devices and sockets pass too).
bool ZtIsFileOrDirectory(const char* path);
bool ZtIsFifo(const char* path);
// A regular file with the owner-execute bit.
bool ZtIsExecutableFile(const char* path);
int64_t ZtFileSize(const char* path);
// Modification time in seconds; 0 when the file cannot be opened for reading.
int64_t ZtFileModTime(const char* path, bool tryCompressed);

// --- Checks with the messages the user sees (null state: the global one)

// The sentence on a file that could not be opened or looked up, for errno
// err, with subject naming it ("File", "Texture file \"x\""): subject +
// " does not exist." for ENOENT; for any other reason (a loop of symbolic
// links, a component that is no directory, a refusal) subject + " cannot
// be opened: " and the system's own text, so that no such file is
// reported as missing.
ZtStr ZtFileErrorText(const ZtStr& subject, int err);
// The sentence on a file that holds nothing, with subject naming it as
// above: subject + " is empty.".
ZtStr ZtEmptyFileText(const ZtStr& subject);
// The reason a new entry (what: "file", "directory") could not be made in
// directory dir, for errno err: the system's text, and for a refusal
// (EACCES, EPERM, EROFS) ": directory \"<dir>\" does not allow a new
// <what> to be made." after it. The message that follows names the entry,
// which may well be writable itself (a file replaced through a temporary
// one), not the directory that refused.
ZtStr ZtNewEntryRefusedText(const ZtStr& dir, int err, const char* what);
// On a failure the reason first: "File does not exist." (ENOENT), the
// system's text for another reason a name cannot be opened, or why an
// existing file cannot be read; then "Unable to open" or "Unable to read"
// with the path.
bool ZtCheckReadable(const char* path, ZtErrorState* state);
bool ZtCheckReadable(const char* path);
// On a failure why a file cannot be written at path: a directory, a file
// the permissions refuse, a read-only file system ("The file system is
// read-only: cannot write to existing file."), a parent that refuses a new
// file or is missing; then "File \"<path>\" is unwritable.".
bool ZtCheckWritable(const char* path, ZtErrorState* state);
bool ZtCheckWritable(const char* path);

// --- Files that data files name for a library to read

// The check a file or directory name typed by a user passes before a file
// or directory is made by it (one that exists is opened or replaced by the
// name it has, whatever it holds): a control character (the bytes 0 to 31,
// which Ctrl with a letter types into a text field, 127 and the C1
// controls: each character ZtEscapeControls escapes, newlines included)
// makes it refused, with "The name \"<name>\" holds a control character."
// on state (the character shown escaped, as every message shows it).
bool ZtCheckTypedName(const ZtStr& name, ZtErrorState* state = nullptr);

// The check a file name taken from a data file passes before a library that
// reads more than a name into it is handed the file (an image library takes
// "name:" as a coder, a leading '|' as a command and '@' as a list of files):
// a name starting with '|' or '@', or with a prefix ending in ':' before its
// first '/', is refused, and the name must lead (after symbolic links) to an
// existing regular file. False, with the reason on state, otherwise.
bool ZtCheckImageFile(const char* path, ZtErrorState* state = nullptr);
// The part of that check that looks only at the name (the prefixes), for a
// check that words the rest in its own terms; an empty name passes here.
bool ZtCheckImageFileName(const char* path, ZtErrorState* state = nullptr);
// Opens path for reading only when what opens is a regular file (a named pipe
// in its place does not block the open); the descriptor (close-on-exec), or -1.
int ZtOpenRegularFile(const char* path);
// The same, with the reason for a failure on state (null: the global one):
// "File \"<path>\" is not a regular file." or the system's text.
int ZtOpenRegularFile(const char* path, ZtErrorState* state);

// --- Changing the file system

// Whether path is a directory or could be made one: false when path or a
// directory above it exists as something else (a file, a named pipe, a
// device), with "\"<that one>\" is not a directory." in message (when
// given). Nothing is made.
bool ZtCanBeDirectory(const ZtStr& path, ZtStr* message = nullptr);
// mkdir -p: true when the path is a directory at the end. The reason for a
// failure goes to message (when given): ZtCanBeDirectory's first, else
// "<path> already exists." or ZtNewEntryRefusedText's for the directory
// that refused the new one.
bool ZtMakeDirectories(const ZtStr& path, ZtStr* message = nullptr);
bool ZtRemoveDir(const ZtStr& path);
bool ZtRemoveFile(const char* path);
// Copies the contents of from to to. The copy takes the source's permission
// bits, refuses a symbolic link at to, and refuses to copy a file onto
// itself (the same device and inode, however the names are written).
bool ZtCopyFile(const char* from, const char* to, ZtErrorState* state);
// Sets the modification time to now and keeps the access time; the result
// of utime (0 on success, -1 on failure).
int ZtTouchFile(const char* path);
FILE* ZtFOpen(const char* path, const char* mode);
// Writes all n bytes to fd, going on after short writes and interrupted
// calls. SIGPIPE and SIGXFSZ are held back meanwhile, so a reader that went
// away or a file-size limit makes the write fail (errno EPIPE or EFBIG)
// instead of ending the process. False with errno set on failure.
bool ZtWriteAll(int fd, const void* data, size_t n);
void ZtSetFileCreationMode(int mode);
int ZtFileCreationMode();

// --- Search, compressed copies, system texts

// The first PATH entry where name exists and access says it is executable;
// fullPath (when given) receives entry + "/" + name.
bool ZtFindCommand(const char* name, ZtStr* fullPath = nullptr);
// The first PATH entry holding name as an executable regular file (owner
// execute bit); null when none.
ZtStr ZtFindInPath(const ZtStr& name);
// The path when it exists; else path + ".gz", else path + ".Z" when those
// exist; else the path unchanged.
ZtStr ZtFindCompressedFile(const char* path);
const char* ZtTempDir();
// A malloc'ed copy of the system's text for an errno value; the caller frees it.
char* ZtErrorString(int errnum);
// A read of path that the system refused with errnum, on state (null: the
// global one): its text ("Input/output error"), then "Unable to read
// \"<path>\".".
void ZtAddReadFailure(int errnum, const char* path, ZtErrorState* state = nullptr);
// "Unable to read \"<path>\"." on state (null: the global one), unless it
// is the newest message already: a reader that wraps a refused read in its
// own context does not say the same line twice.
void ZtAddUnableToRead(const char* path, ZtErrorState* state = nullptr);

// A path remembered with its modification time, to notice a changed file.
class ZtFileStamp {
public:
    ZtFileStamp() = default;
    explicit ZtFileStamp(const ZtStr& p, int64_t t = 0) : path(p), mtime(t) {}
    ~ZtFileStamp();
    ZtFileStamp(const ZtFileStamp&) = default;
    ZtFileStamp& operator=(const ZtFileStamp&) = default;

    // Records the file's current modification time and returns it.
    int64_t update(bool tryCompressed);
    // The file's modification time differs from the one recorded; false for
    // a null path. The record is not changed.
    bool hasChanged(bool tryCompressed) const;

    ZtStr path;         // may be null
    int64_t mtime = 0;  // seconds since the epoch; 0: the file did not open
};
ZT_BITWISE_MOVABLE(ZtFileStamp);
