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

struct ZtIncludeChain {
    bool known = false;  // the file could be looked at (stat)
    dev_t device = 0;
    ino_t inode = 0;
    int depth = 1;                           // 1 for the file read first
    int* filesRead = nullptr;                // shared by the whole chain
    const ZtIncludeChain* parent = nullptr;  // the file that included this one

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
