/*
 * Keeps a directory's list of hidden names in step with a small text file in that directory.
 * Loading goes from a read check to the header and then to the tagged blocks, whose quoted strings
 * become the list; saving writes the list out again as a whole file that takes the old one's
 * place. The list is the only state held between calls. Problems collect in the global error
 * state, which load and save report or drop before they return, so their callers get no result.
 */
#include "base/ZtDirConfig.h"

#include "base/ZtDataFileHeader.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtReadTag.h"
#include "base/ZtRegularFileStream.h"
#include "base/ZtSafeFileWriter.h"
#include "base/ZtStream.h"
#include "base/ZtTaggedFile.h"

#include <sys/stat.h>

namespace {
const double kVersion = 1.0;
}  // namespace

ZtStr ZtDirConfig::fileName() { return ".halvern_dir_config"; }

ZtStr ZtDirConfig::filePath(const ZtStr& dir) { return ZtWithTrailingSlash(dir) + fileName(); }

// --- Names

bool ZtDirConfig::isHidden(const ZtStr& name) const {
    for (const ZtStr& n : items())
        if (n == name)
            return true;
    return false;
}

void ZtDirConfig::setHidden(const ZtStr& name, bool hidden) {
    if (hidden) {
        if (isHidden(name))
            return;
        // Only the last path component is stored, because the list is matched against plain entry
        // names. A name that leaves no such component adds nothing.
        ZtStr base = ZtBaseName(name.chars());
        if (!base.isNull() && base.length() > 0)
            append(base);
        return;
    }
    // Goes through the whole list instead of stopping at the first match, since a file may hold
    // the same name twice and parseHiddenFiles keeps both.
    for (ZtDLListCursor c(*this); !c.isDone(); c.next())
        if (*static_cast<ZtStr*>(c.data()) == name)
            delete static_cast<ZtStr*>(c.remove());
}

// --- Loading and saving

void ZtDirConfig::load(const ZtStr& dir) {
    clear();
    ZtStr path = filePath(dir);
    if (!ZtCheckReadable(path.chars())) {
        // A directory without a file is the normal case, so whatever the check reported is dropped
        // and the list stays empty.
        ZtGlobalErrorState.clear();
        return;
    }
    ZtRegularFileIStream in(path.chars(), nullptr);
    if (!in.isOpen()) {
        ZtReportErrors();
        return;
    }
    // The result is not used: after a damaged entry the names before it stay hidden, and the
    // message is reported below.
    read(in, path);
    ZtReportErrors();
}

void ZtDirConfig::save(const ZtStr& dir) {
    ZtStr path = filePath(dir);
    if (!ZtCheckWritable(path.chars())) {
        ZtReportErrors();
        return;
    }
    // The file lies in whatever directory the user looks at, shared ones
    // included: a link planted there must not lead the save to another file.
    struct stat st;
    bool ok;
    // lstat looks at the entry itself, where stat would follow the link and never show one. When
    // nothing is there yet it fails, and the save goes on to create the file.
    if (lstat(path.chars(), &st) == 0 && S_ISLNK(st.st_mode)) {
        ZtAddError(path + " is a symbolic link.");
        ok = false;
    } else {
        ok = ZtReplaceFile(path.chars(), [this](std::ostream& os) { return write(os); });
    }
    if (!ok)
        ZtError("Unable to save file \"%s\".", path.chars());
    ZtReportErrors();
}

// --- Reading

bool ZtDirConfig::read(std::istream& in, const ZtStr& path) {
    // Set before the header is read, so that the test after the body counts only errors added by
    // this read.
    ZtErrorMark mark;
    int64_t headerLine = 0;
    if (!readHeader(in, &headerLine)) {
        if (!ZtNoTextToJudge(in, mark, ZtGlobalErrorState)) {
            ZtError("Unable to validate datafile header.");
            ZtError("Not a valid %s.", ZtDirConfigFileId);
            ZtAddLineContext(headerLine);
            if (!path.isNull())
                ZtAddUnableToRead(path.chars());
        }
        return false;
    }
    const bool bodyRead = readBody(in);
    // A read that failed part way is said alone: the names read before it
    // are not the file's, nor is what was found wrong with them.
    if (mark.errorAdded() && ZtNoTextToJudge(in, mark, ZtGlobalErrorState))
        return false;
    if (!bodyRead && !path.isNull())
        ZtAddUnableToRead(path.chars());
    return bodyRead;
}

bool ZtDirConfig::readHeader(std::istream& in, int64_t* faultLine) {
    return ZtReadDataFileHeader(in, ZtDirConfigFileId, kVersion, nullptr, ZtGlobalErrorState,
                                ZtHeaderIdTest::StartsWith, faultLine);
}

bool ZtDirConfig::readBody(std::istream& in) {
    for (;;) {
        ZtStr tag, value;
        bool colonForm = false;
        ZtStreamPlace place;
        int64_t faultLine = 0;
        ZtReadTagOptions options;
        options.entryPlace = &place;
        options.faultLine = &faultLine;
        if (!ZtReadTag(in, tag, value, &colonForm, options)) {
            // The reader's own fault line is the more exact one; without it the line where the
            // entry began is named.
            ZtAddLineContext(faultLine > 0 ? faultLine : place.line(),
                             tag.isNull() ? nullptr : tag.chars());
            return false;
        }
        if (tag.isNull())
            return true;
        // Entries with other tags are skipped without an error. A second HIDDEN_FILES block
        // replaces the names of the first, because parseHiddenFiles clears the list.
        if (tag != "HIDDEN_FILES")
            continue;
        int failedAt = 0;
        if (!parseHiddenFiles(value, &failedAt)) {
            // A block's text starts on the line after its tag's; a value
            // keeps the lines of the file, comment lines as empty ones.
            const int64_t tagLine = place.line();
            const int64_t inValue = ZtCountLineEnds(value.chars(), value.chars() + failedAt);
            ZtAddLineContext(tagLine == 0 ? 0 : tagLine + (colonForm ? 0 : 1) + inValue,
                             tag.chars());
            return false;
        }
    }
}

bool ZtDirConfig::parseHiddenFiles(ZtStr text, int* failedAt) {
    clear();
    const int length = static_cast<int>(text.length());
    text.stripLeading();
    while (text.length() > 0) {
        ZtStr name;
        // The text is only shortened from the front, so the length lost so far is the offset. In a
        // 9-character text of two blanks, "a" in quotes, a line end, two blanks and x, the x is
        // reached with 1 character left: 9 - 1 = 8.
        const int at = length - static_cast<int>(text.length());
        if (!text.parseQuoted(&name)) {
            if (failedAt)
                *failedAt = at;
            return false;
        }
        text.stripLeading();
        append(name);
    }
    return true;
}

// --- Writing

bool ZtDirConfig::write(std::ostream& os) {
    writeHeader(os);
    if (ZtReportErrors())
        return false;
    // The result is kept apart from the reporting, so a warning about a name left out does not
    // make the write fail.
    bool ok = writeBody(os);
    ZtReportErrors();
    return ok;
}

bool ZtDirConfig::writeHeader(std::ostream& os) {
    return ZtWriteDataFileHeader(os, ZtDirConfigFileId, kVersion);
}

bool ZtDirConfig::writeBody(std::ostream& os) {
    os << "HIDDEN_FILES {\n";
    for (const ZtStr& name : items()) {
        ZtStr line = "  " + ZtQuoted(name);
        if (!ZtFitsInBlock(line)) {
            // It would end the block early or swallow the lines after it.
            ZtWarning("Hidden name \"%s\" cannot be stored and is left out of the file.",
                      name.chars());
            continue;
        }
        os << line.chars() << "\n";
    }
    os << "}\n";
    // A failed stream stays failed, so this one test covers the lines written above as well.
    return !os.fail();
}
