// ZtDirHistLib: the directories the user recently visited, newest first, per
// context (a name chosen by the user of the history: the file-selection
// dialog uses "Default" unless given another), optionally kept in a history
// file. One history per process; when the workspace changes, a history file
// under the old data directory moves to the new one and is reloaded.
//
//   Halvern Directory History File
//   v1.00
//   CONTEXT {
//     NAME: "Default"               '"' and '\' escaped with '\'
//     ENTRIES {
//       $HALVERN_DATA_DIR/dof       the 20 newest; under the contraction
//       /home/u/models              variable's value written with "$" + name
//     }
//   }
//
// Directories that would not read back as one line of the ENTRIES block (a
// line break, a leading '}' or '#', ...) stay in memory but are not written.
#pragma once

#include "base/ZtList.h"
#include "base/ZtStr.h"
#include "base/ZtWorkspaceHandler.h"

#include <cstdint>
#include <istream>
#include <ostream>

class ZtDirHistContext {
public:
    bool contains(const char* dir) const;
    // Puts dir first, after removing the entries that name the same
    // directory: dir itself, dir with or without its trailing '/', and
    // either of those with $NAME references expanded.
    void addDir(const char* dir);

    ZtStr name;
    ZtList<ZtStr> dirs;   // newest first; no limit in memory
};

class ZtDirHistLib : public ZtWorkspaceHandler::Client {
public:
    // The directories written per context.
    static const int kMaxSavedDirs = 20;

    // The single history, created (and registered with the current
    // workspace handler) on first use.
    static ZtDirHistLib* instance();

    // A history of its own: no file, no variable, no contexts.
    ZtDirHistLib() = default;
    ~ZtDirHistLib() override = default;

    // Puts dir first in the context (created at the end when missing), then
    // saves when there is a file.
    void add(const char* context, const char* dir);
    // Copies of the context's directories, newest first; empty for a
    // context that does not exist.
    void getDirs(const char* context, ZtList<ZtStr>& out) const;
    // Replaces the context's directories (created when missing); no save.
    void setDirs(const char* context, const ZtList<ZtStr>& dirs);
    bool contains(const char* context, const char* dir) const;
    ZtDirHistContext* findContext(const char* name) const;
    void clear() { contexts.clear(); }

    // The history file (null: the history lives in memory only), usually
    // ZtDirHistoryFile(); and the variable whose value is written as
    // "$" + name at the start of the directories under it, usually
    // ZtDataDirVarName().
    void setFile(const ZtStr& path) { file = path; }
    void setVariable(const ZtStr& name) { variable = name; }

    // Replaces the contexts by the file's. A missing file empties the
    // history silently; an unreadable one empties it with the reasons on
    // the global error state.
    void load();
    // Writes the contexts to the file without losing the old one; problems
    // (a file or directory that cannot be written included) are reported on
    // standard error at once.
    void save();

    // --- The format. The readers judge by their own results, so a message
    // pending on the global error state does not make a good file fail. A
    // damaged header is named by its line ("At line N."), and by the file
    // when load reads it ("Unable to read \"<file>\".").
    bool read(std::istream& in);
    // faultLine (when given) receives the line of a damaged header.
    bool readHeader(std::istream& in, int64_t* faultLine = nullptr);
    bool readBody(std::istream& in);
    bool write(std::ostream& os);
    bool writeHeader(std::ostream& os);
    bool writeBody(std::ostream& os);

    // A file under the old data directory moves to the same place under the
    // new one and is reloaded.
    void workspaceChanged(const ZtStr& oldDataDir) override;

    ZtStr file;
    ZtStr variable;
    ZtList<ZtDirHistContext> contexts;   // in creation (or file) order

private:
    ZtDirHistContext& contextFor(const char* name);
    bool readContext(const ZtStr& block);
};
