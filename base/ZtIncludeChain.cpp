/*
 * Enters a file as a link below the one that includes it, then refuses it if it repeats an
 * ancestor, sits too deep or exceeds the shared file count.
 */
#include "base/ZtIncludeChain.h"

#include "base/ZtErrorState.h"

#include <sys/stat.h>

bool ZtIncludeChain::start(const ZtIncludeChain* parentLink, const char* opened, const char* shown,
                           char quote) {
    struct stat st;
    // A failed stat refuses nothing: the file skips the ancestor test but still counts in depth
    // and number.
    bool isKnown = opened && ::stat(opened, &st) == 0;
    return enter(parentLink, &firstCount, isKnown ? &st : nullptr, shown, quote, ZtMaxIncludeDepth,
                 ZtMaxIncludedFiles);
}

bool ZtIncludeChain::enter(const ZtIncludeChain* parentLink, int* firstCount, const struct stat* st,
                           const char* shown, char quote, int maxDepth, int maxFiles) {
    parent = parentLink;
    depth = parent ? parent->depth + 1 : 1;
    filesRead = parent ? parent->filesRead : firstCount;
    known = st != nullptr;
    if (st) {
        device = st->st_dev;
        inode = st->st_ino;
    }
    // Only ancestors are compared, so one file may be included twice side by side.
    for (const ZtIncludeChain* c = parent; c && known; c = c->parent)
        if (c->known && c->device == device && c->inode == inode) {
            ZtError("The file %c%s%c includes itself through its INCLUDE sections.", quote, shown,
                    quote);
            return false;
        }
    if (depth > maxDepth) {
        ZtError("INCLUDE sections are nested more than %d deep at %c%s%c.", maxDepth, quote, shown,
                quote);
        return false;
    }
    // The extra 1 is the file read first: with maxFiles 1000 the count may reach 1001.
    if (++*filesRead > maxFiles + 1) {
        ZtError("More than %d included files would have to be read at %c%s%c.", maxFiles, quote,
                shown, quote);
        return false;
    }
    return true;
}
