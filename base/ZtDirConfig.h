// ZtDirConfig: the names of entries to hide in one directory, kept in that
// directory's ".halvern_dir_config". The file-selection dialog loads it each
// time it lists a directory and saves it as soon as the user hides or shows
// a name. Names are plain entry names compared exactly.
//
//   Halvern Directory Configuration File
//   v1.00
//   HIDDEN_FILES {
//     "my file.dof"
//     "say \"hi\".dof"          '"' and '\' are written escaped with '\'
//   }
//
// Reading and writing report their problems on standard error and leave the
// global error state clear; the reader needs a clear state to start with.
#pragma once

#include "base/ZtList.h"
#include "base/ZtStr.h"

#include <cstdint>
#include <istream>
#include <ostream>

class ZtDirConfig : public ZtList<ZtStr> {
public:
    static ZtStr fileName();                  // ".halvern_dir_config"
    static ZtStr filePath(const ZtStr& dir);  // dir + '/' (when missing) + fileName

    // Replaces the names by those of dir's file; a directory without one
    // (or without a readable regular file) has no hidden names.
    void load(const ZtStr& dir);
    // Writes the names to dir's file without ever losing the old file; a
    // symbolic link in the file's place is not written through.
    void save(const ZtStr& dir);

    bool isHidden(const ZtStr& name) const;
    // hidden: appends the name's last component unless the name is already
    // hidden; else removes every entry equal to name.
    void setHidden(const ZtStr& name, bool hidden);

    // --- The format
    // A damaged header or entry is named by its line ("At line N." for the
    // header's, "At line N, in the HIDDEN_FILES section." for an entry's)
    // and, when path names the file the stream reads, by the file ("Unable
    // to read \"<path>\".").
    bool read(std::istream& in, const ZtStr& path = ZtStr());
    // faultLine (when given) receives the line of a damaged header.
    bool readHeader(std::istream& in, int64_t* faultLine = nullptr);
    bool readBody(std::istream& in);
    // Replaces the names by the double-quoted strings of a HIDDEN_FILES
    // block; the names before a damaged one are kept, and failedAt (when
    // given) receives the damaged one's offset in text.
    bool parseHiddenFiles(ZtStr text, int* failedAt = nullptr);
    bool write(std::ostream& os);
    bool writeHeader(std::ostream& os);
    bool writeBody(std::ostream& os);
};
