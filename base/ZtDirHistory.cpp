#include "base/ZtDirHistory.h"

#include "base/ZtDataFileHeader.h"
#include "base/ZtDirLayout.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtPathVariables.h"
#include "base/ZtRegularFileStream.h"
#include "base/ZtSafeFileWriter.h"
#include "base/ZtStream.h"
#include "base/ZtTaggedFile.h"

namespace {
const double kVersion = 1.0;

bool startsWith(const ZtStr& text, const ZtStr& prefix) {
    return text.comparePrefix(prefix.chars()) == 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Context

bool ZtDirHistContext::contains(const char* dir) const {
    if (!dir)
        return false;
    for (const ZtStr& d : dirs.items())
        if (d == dir)
            return true;
    return false;
}

void ZtDirHistContext::addDir(const char* dir) {
    ZtStr d(dir ? dir : "");
    bool slash = d.length() > 0 && d.chars()[d.length() - 1] == '/';
    ZtStr other = slash ? d.dropLast(1) : d + "/";
    const ZtStr same[] = {d, other, ZtExpandPath(other), ZtExpandPath(d)};
    for (ZtDLListCursor c(dirs); !c.isDone(); c.next()) {
        const ZtStr& e = *static_cast<ZtStr*>(c.data());
        for (const ZtStr& s : same) {
            if (e == s) {
                delete static_cast<ZtStr*>(c.remove());
                break;
            }
        }
    }
    dirs.prepend(new ZtStr(d));
}

// ---------------------------------------------------------------------------
// History

ZtDirHistLib* ZtDirHistLib::instance() {
    static ZtDirHistLib* history = nullptr;   // lives as long as the process
    if (!history)
        history = new ZtDirHistLib;
    return history;
}

ZtDirHistContext* ZtDirHistLib::findContext(const char* name) const {
    if (!name)
        return nullptr;
    for (ZtDirHistContext& c : contexts.items())
        if (c.name == name)
            return &c;
    return nullptr;
}

ZtDirHistContext& ZtDirHistLib::contextFor(const char* name) {
    if (ZtDirHistContext* c = findContext(name))
        return *c;
    ZtDirHistContext fresh;
    fresh.name = name ? name : "";
    contexts.append(fresh);
    return *contexts.lastItem();
}

void ZtDirHistLib::add(const char* context, const char* dir) {
    if (!context || !dir)
        return;
    contextFor(context).addDir(dir);
    if (!file.isNull())
        save();
}

void ZtDirHistLib::getDirs(const char* context, ZtList<ZtStr>& out) const {
    out.clear();
    if (ZtDirHistContext* c = findContext(context))
        out.appendList(c->dirs);
}

void ZtDirHistLib::setDirs(const char* context, const ZtList<ZtStr>& dirs) {
    if (!context)
        return;
    ZtDirHistContext& c = contextFor(context);
    c.dirs = dirs;
}

bool ZtDirHistLib::contains(const char* context, const char* dir) const {
    ZtDirHistContext* c = findContext(context);
    return c && c->contains(dir);
}

void ZtDirHistLib::workspaceChanged(const ZtStr& oldDataDir) {
    if (file.isNull() || !startsWith(file, oldDataDir))
        return;
    file = ZtDataDir() + file.dropFirst(static_cast<int>(oldDataDir.length()));
    load();
}

// ---------------------------------------------------------------------------
// Loading and saving

void ZtDirHistLib::load() {
    if (file.isNull())
        return;
    if (!ZtFileExists(file.chars()) || !ZtFileReadable(file.chars())) {
        clear();
        return;
    }
    ZtRegularFileIStream in(file.chars(), nullptr);
    if (!in.isOpen()) {
        ZtError("Unable to open \"%s\".", file.chars());
        clear();
        return;
    }
    ZtErrorMark mark;
    if (!read(in)) {
        // A file that gave no text to judge is reported alone.
        if (!ZtNoTextToJudge(in, mark, ZtGlobalErrorState))
            ZtAddUnableToRead(file.chars());
        clear();
    }
}

void ZtDirHistLib::save() {
    if (file.isNull())
        return;
    if (ZtDataDirWasSet() && startsWith(file, ZtDataDir())) {
        // The workspace's own configuration directory is made on demand,
        // but only inside a workspace that is there.
        if (!ZtIsDirectory(ZtDataDir().chars()))
            return;
        ZtStr dir;
        ZtSplitPath(file.chars(), &dir, nullptr, nullptr);
        if (!dir.isNull() && !ZtFileExists(dir.chars()))
            ZtMakeDirectories(dir);
    }
    // A file or directory that cannot be written is reported like any
    // other failed save.
    ZtErrorMark mark;
    if (!ZtCheckWritable(file.chars(), nullptr) ||
        !ZtReplaceFile(file.chars(), [this](std::ostream& os) { return write(os); }))
        ZtError("Unable to save file \"%s\".", file.chars());
    // Failures and the warnings for directories left out of the file.
    if (mark.messageAdded())
        ZtReportErrors();
}

// ---------------------------------------------------------------------------
// Reading

bool ZtDirHistLib::read(std::istream& in) {
    ZtErrorMark mark;
    int64_t headerLine = 0;
    const bool headerRead = readHeader(in, &headerLine);
    const bool ok = headerRead && readBody(in);
    // The contexts read before a read of the file failed are not the
    // file's, nor is what was found wrong with them.
    if (mark.errorAdded() && ZtNoTextToJudge(in, mark, ZtGlobalErrorState))
        return false;
    if (!headerRead && mark.errorAdded())
        ZtAddLineContext(headerLine);
    return ok;
}

bool ZtDirHistLib::readHeader(std::istream& in, int64_t* faultLine) {
    return ZtReadDataFileHeader(in, ZtDirHistoryFileId, kVersion, nullptr, ZtGlobalErrorState,
                                ZtHeaderIdTest::StartsWith, faultLine);
}

bool ZtDirHistLib::readBody(std::istream& in) {
    clear();
    return ZtForEachTag(in, [this](const ZtStr& tag, const ZtStr& value) {
        return tag != "CONTEXT" || readContext(value);
    });
}

bool ZtDirHistLib::readContext(const ZtStr& block) {
    ZtISStream in(block.chars());
    ZtDirHistContext context;
    bool ok = ZtForEachTag(in, [&context](const ZtStr& tag, const ZtStr& value) {
        if (tag == "NAME") {
            ZtStr text = value, name;
            if (!text.parseQuoted(&name)) {
                ZtError("Unable to read value for NAME.");
                return false;
            }
            context.name = name;
        } else if (tag == "ENTRIES") {
            ZtList<ZtStr> entries;
            ZtISStream lines(value.chars());
            for (;;) {
                ZtStr line;
                line.getLine(lines);
                if (line.isNull())
                    break;
                line.stripLeading().stripTrailing();
                line.expandPathVariables();
                entries.append(line);
            }
            context.dirs = entries;
        }
        return true;
    });
    if (!ok) {
        ZtError("Unable to read entry from CONTEXT section.");
        return false;
    }
    contexts.append(context);
    return true;
}

// ---------------------------------------------------------------------------
// Writing

bool ZtDirHistLib::write(std::ostream& os) {
    // Judged by the header writer's own result: an error left pending by
    // someone else must not leave a file without its body.
    return writeHeader(os) && writeBody(os);
}

bool ZtDirHistLib::writeHeader(std::ostream& os) {
    return ZtWriteDataFileHeader(os, ZtDirHistoryFileId, kVersion);
}

namespace {

// The entry the reader makes of the text d written on a line of an ENTRIES
// block: blanks at either end go, $NAME references are expanded.
ZtStr entryReadFrom(const ZtStr& d) {
    ZtStr back = d;
    back.stripLeading().stripTrailing();
    back.expandPathVariables();
    return back;
}

}  // namespace

bool ZtDirHistLib::writeBody(std::ostream& os) {
    for (const ZtDirHistContext& c : contexts.items()) {
        ZtStr nameLine = "  NAME: " + ZtQuoted(c.name);
        if (!ZtFitsInBlock(nameLine)) {
            ZtWarning("Directory history \"%s\" cannot be stored and is left out of the file.",
                      c.name.chars());
            continue;
        }
        os << "CONTEXT {\n" << nameLine.chars() << "\n  ENTRIES {\n";
        int written = 0;
        for (const ZtStr& dir : c.dirs.items()) {
            if (written == kMaxSavedDirs)
                break;
            ZtStr d = dir;
            if (!variable.isNull())
                d.contractVariable(variable);
            ZtStr line = "    " + d;
            // A directory that would read back as another (a line break, a
            // blank at either end, a $NAME other than the variable's own
            // contraction) stays in memory only.
            if (!ZtFitsInBlock(line) || entryReadFrom(d) != dir) {
                ZtWarning(
                    "Directory \"%s\" cannot be stored in the history and is left out of "
                    "the file.",
                    dir.chars());
                continue;
            }
            os << line.chars() << "\n";
            ++written;
        }
        os << "  }\n}\n";
    }
    return !os.fail();
}
