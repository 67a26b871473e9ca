// Guards a read that follows INCLUDE sections from file to file. Each file
// being read is a link of a chain that leads up to the file read first; a
// file met again up its own chain (same device and inode), a chain nested
// too deep or too many files in one read is refused, so that files that
// include themselves, or each other over and over, cannot run away.
// Readers keep their own file handling; this holds only where a file
// stands among the others.
#pragma once

#include <sys/types.h>

struct stat;

// How deep included files may include others, and how many files one read
// may pull in through includes altogether (a few files that each include
// the next several times would otherwise multiply without end).
const int ZtMaxIncludeDepth = 32;
const int ZtMaxIncludedFiles = 1000;

struct ZtIncludeChain {
    bool known = false;  // the file could be looked at (stat)
    dev_t device = 0;
    ino_t inode = 0;
    int depth = 1;                           // 1 for the file read first
    int* filesRead = nullptr;                // shared by the whole chain
    const ZtIncludeChain* parent = nullptr;  // the file that included this one
    int firstCount = 0;                      // the count filesRead points to in the first link

    // How every reader starts the link of a file it is about to open:
    // enter() under parent (null for the file read first, which counts in
    // firstCount) with the limits above, the file known by what stat says
    // of `opened`, the name the reader will open (unknown when it does not
    // exist). False after an error naming the file as `shown`.
    bool start(const ZtIncludeChain* parent, const char* opened, const char* shown, char quote);
    // The first link of data read from a stream, which has no file: it
    // counts as one file read, so that the count covers everything the
    // data includes.
    void startStream() {
        firstCount = 1;
        filesRead = &firstCount;
    }

    // Makes this the link of a file included by parent (null for the file
    // read first, whose read counts its files in *firstCount), known by its
    // stat result when st is given. Then refuses, with an error naming the
    // file as `shown` between two `quote` characters: a file that some link
    // up the chain already is, a depth above maxDepth, and a read that would
    // take more than maxFiles files besides the first. False after an
    // error.
    bool enter(const ZtIncludeChain* parent, int* firstCount, const struct stat* st,
               const char* shown, char quote, int maxDepth, int maxFiles);
};
