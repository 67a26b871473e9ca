/*
 * Stores the short cut table as a tagged text file and reads it back: a data file header, then one
 * SHORT_CUT block for each record. Saving runs from ZwSaveShortCuts through ZwWriteShortCuts to
 * blockOf, which turns a record into lines. Loading runs from ZwLoadShortCuts through
 * ZwReadShortCuts to readEntry, and the entries are applied only after the whole file has been
 * read. Failures are reported from the inside out, the exact cause first and the enclosing section
 * or file after it. Writing and reading share one file id, so a change of id also changes which
 * files are accepted.
 */
#include "widgets/ZwShortCutFile.h"

#include "base/ZtDataFileHeader.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtReadTag.h"
#include "base/ZtRegularFileStream.h"
#include "base/ZtSafeFileWriter.h"
#include "base/ZtStream.h"
#include "base/ZtTaggedFile.h"
#include "widgets/ZwAccelerator.h"
#include "widgets/ZwKeyNames.h"
#include "widgets/ZwShortCuts.h"

#include <sstream>
#include <vector>

namespace {

const double kVersion = 1.0;
ZtStr alternateId;  // null until set

// The pointer may lead into alternateId, so it should not be kept across a call of
// ZwSetShortCutFileId.
const char* fileId() { return alternateId.isNull() ? ZtShortCutFileId : alternateId.chars(); }

// One SHORT_CUT block as read.
struct Entry {
    ZtStr function;
    // NoSymbol remains when the block has no KEY line, and stands for a function without a key.
    KeySym key = NoSymbol;
    int modifiers = 0;
};

// One table serves both directions: reading looks words up in it, and writing emits them in this
// order.
const struct {
    int bit;
    const char* word;
} kModifierWords[] = {{ZwAccelShift, "Shift"}, {ZwAccelControl, "Control"}, {ZwAccelAlt, "Alt"}};

bool modifierBit(const ZtStr& word, int* bit) {
    // Case is ignored, so "shift" matches; for an unknown word the caller's bit is left untouched.
    for (const auto& m : kModifierWords)
        if (word.compareNoCase(m.word) == 0) {
            *bit = m.bit;
            return true;
        }
    return false;
}

bool isTag(const ZtStr& tag, const char* name) { return tag.compareNoCase(name) == 0; }

// The quoted value of a tag; the parser's own message is not the user's
// concern, the tag's is.
bool readQuoted(const ZtStr& value, const char* tag, ZtStr* out) {
    ZtStr text = value;
    ZtErrorState ignored;
    if (text.parseQuoted(out, ignored))
        return true;
    ZtError("Unable to read value for %s.", tag);
    return false;
}

// Calls onTag for every entry of a block's text; false at the first failure.
template <class OnTag>
bool forEachTag(const ZtStr& text, OnTag onTag) {
    // A null text is read as an empty block, since a string stream must not be built from a null
    // pointer.
    std::istringstream in(text.isNull() ? "" : text.chars());
    for (;;) {
        ZtStr tag, value;
        bool colonForm = false;
        // There are three outcomes: a false return is a read failure, a null tag is the normal end
        // of the block, and anything else is an entry to hand on.
        if (!ZtReadTag(in, tag, value, &colonForm))
            return false;
        if (tag.isNull())
            return true;
        if (!onTag(tag, value))
            return false;
    }
}

// The bit is added to those already found, so several words combine and a repeated word changes
// nothing. The failure text names the section that the caller is reading.
bool readModifierWord(const ZtStr& value, const char* tag, const char* failure, int* modifiers) {
    ZtStr word;
    if (!readQuoted(value, tag, &word))
        return false;
    int bit = 0;
    if (!modifierBit(word, &bit)) {
        ZtError("Unknown modifier \"%s\".", word.chars());
        ZtAddError(failure);
        return false;
    }
    *modifiers |= bit;
    return true;
}

bool readModifiers(const ZtStr& block, int* modifiers) {
    // Inside MODIFIERS each word stands under its own KEY tag, so KEY "Shift" and KEY "Control"
    // together set both bits.
    bool ok = forEachTag(block, [&](const ZtStr& tag, const ZtStr& value) {
        if (!isTag(tag, "KEY")) {
            ZtError("Invalid keyword \"%s\".", tag.chars());
            return false;
        }
        return readModifierWord(value, "KEY", "Unable to read MODIFIER.\n", modifiers);
    });
    if (!ok)
        ZtError("Unable to read MODIFIERS section.");
    return ok;
}

bool readKey(const ZtStr& value, KeySym* key) {
    ZtStr label;
    if (!readQuoted(value, "KEY", &label))
        return false;
    if (!ZwKeysymOfLabel(label, key)) {
        ZtError("Invalid value for KEY in SHORT_CUT section.");
        return false;
    }
    // Shift, Control and the like may only accompany a key, so a label that names a modifier key
    // is refused even though it is known.
    if (ZwIsModifierKey(*key)) {
        ZtError("The modifier key \"%s\" cannot be a short cut.", label.chars());
        return false;
    }
    return true;
}

bool readEntry(const ZtStr& block, Entry* entry) {
    bool hasFunction = false;
    // The bits are gathered apart from the entry because the tags may come in any order, and
    // whether there is a key is known only at the end.
    int modifiers = 0;
    bool ok = forEachTag(block, [&](const ZtStr& tag, const ZtStr& value) {
        if (isTag(tag, "FUNCTION")) {
            hasFunction = readQuoted(value, "FUNCTION", &entry->function);
            return hasFunction;
        }
        if (isTag(tag, "KEY"))
            return readKey(value, &entry->key);
        if (isTag(tag, "MODIFIER"))
            return readModifierWord(value, "MODIFIER", "Unable to read MODIFIER.", &modifiers);
        if (isTag(tag, "MODIFIERS"))
            return readModifiers(value, &modifiers);
        ZtError("Invalid keyword \"%s\".", tag.chars());
        return false;
    });
    if (ok && !hasFunction) {
        ZtError("No FUNCTION specified in SHORT_CUT section.");
        ok = false;
    }
    // Modifiers without a key mean nothing: a block with FUNCTION and MODIFIER "Shift" alone
    // yields NoSymbol and 0.
    entry->modifiers = entry->key == NoSymbol ? 0 : modifiers;
    return ok;
}

// The lines of one record's block; false when a line would not read back
// as written (a name holding a line break).
bool blockOf(const ZwShortCut& record, ZtStr* block) {
    std::vector<ZtStr> lines;
    lines.push_back("  FUNCTION: " +
                    ZtQuoted(record.function.isNull() ? ZtStr("") : record.function));
    // A record without a key is still written, with its FUNCTION line alone, and reads back as an
    // entry with NoSymbol.
    if (record.hasKey()) {
        lines.push_back("  KEY: " + ZtQuoted(ZwKeyLabel(record.key, true)));
        std::vector<const char*> words;
        for (const auto& m : kModifierWords)
            if (record.modifiers & m.bit)
                words.push_back(m.word);
        // Shift alone becomes a single MODIFIER line; Shift with Control becomes a MODIFIERS block
        // with two KEY lines. readEntry accepts both forms.
        if (words.size() == 1) {
            lines.push_back(ZtStr("  MODIFIER: \"") + words[0] + "\"");
        } else if (words.size() > 1) {
            lines.push_back("  MODIFIERS {");
            for (const char* w : words)
                lines.push_back(ZtStr("    KEY: \"") + w + "\"");
            lines.push_back("  }");
        }
    }
    // Only the FUNCTION and KEY lines carry outside text.
    for (size_t i = 0; i < lines.size() && i < 2; ++i)
        if (!ZtFitsInBlock(lines[i]))
            return false;
    *block = "SHORT_CUT {\n";
    for (const ZtStr& line : lines)
        *block += line + "\n";
    *block += "}\n";
    return true;
}

}  // namespace

bool ZwWriteShortCuts(std::ostream& os) {
    ZtWriteDataFileHeader(os, fileId(), kVersion);
    if (ZtGlobalErrorState.isError())
        return false;
    const ZtDArray<ZwWidgetShortCut>& records = ZwShortCutRecords();
    for (int i = 0; i < records.count; ++i) {
        ZtStr block;
        if (!blockOf(records.items[i], &block)) {
            // One record that cannot be written costs a warning only; the others still go into the
            // file.
            ZtWarning("The short cut of \"%s\" cannot be stored and is left out of the file.",
                      records.items[i].function.chars());
            continue;
        }
        os << block.chars();
    }
    // Flushing first brings out an error that buffered output would otherwise hide until after the
    // check.
    os.flush();
    return !os.fail();
}

bool ZwReadShortCuts(std::istream& in) {
    // The mark lets errors added by this read be told from those that were there before.
    ZtErrorMark mark;
    if (!ZtReadDataFileHeader(in, fileId(), kVersion, nullptr)) {
        if (!ZtNoTextToJudge(in, mark, ZtGlobalErrorState)) {
            ZtError("Unable to validate datafile header.");
            ZtError("Not a valid %s.", fileId());
        }
        return false;
    }
    // The entries are collected first, so a bad block late in the file leaves the current short
    // cuts as they were.
    std::vector<Entry> entries;
    bool ok = ZtForEachTag(in, [&](const ZtStr& tag, const ZtStr& value) {
        if (!isTag(tag, "SHORT_CUT")) {
            ZtError("Invalid keyword \"%s\".", tag.chars());
            return false;
        }
        Entry entry;
        if (!readEntry(value, &entry)) {
            ZtError("Unable to read SHORT_CUT section.");
            return false;
        }
        entries.push_back(entry);
        return true;
    });
    // Nothing of a file that failed anywhere is applied; a read that failed
    // part way is said alone.
    if (mark.errorAdded() && ZtNoTextToJudge(in, mark, ZtGlobalErrorState))
        return false;
    if (!ok)
        return false;
    // Entries are applied in file order, and functions the file does not name are not touched.
    for (const Entry& e : entries)
        ZwAssignShortCutKey(e.function, e.key, e.modifiers);
    return true;
}

void ZwLoadShortCuts(const ZtStr& path) {
    if (!ZtCheckReadable(path.chars()))
        return;
    ZtRegularFileIStream in(path.chars(), nullptr);
    if (!in.isOpen()) {
        ZtError("Unable to open \"%s\".", path.chars());
        return;
    }
    ZtErrorMark mark;
    ZwReadShortCuts(in);
    // The path is added only when this read reported something, so a good file leaves no message.
    if (mark.errorAdded() && !ZtNoTextToJudge(in, mark, ZtGlobalErrorState))
        ZtError("Unable to read \"%s\".", path.chars());
}

void ZwSaveShortCuts(const ZtStr& path) {
    // The parent directory has to exist before the write check and the replacement; a null
    // directory name skips this step.
    ZtStr dir = ZtDirName(path.chars());
    if (!dir.isNull()) {
        ZtStr reason;
        if (!ZtMakeDirectories(dir, &reason)) {
            if (!reason.isNull())
                ZtAddError(reason);
            ZtError("Unable to create parent directory for file \"%s\".", path.chars());
            return;
        }
    }
    if (!ZtCheckWritable(path.chars()))
        return;
    // The writer's result tells ZtReplaceFile whether the new contents were written completely.
    if (!ZtReplaceFile(path.chars(), [](std::ostream& os) { return ZwWriteShortCuts(os); }))
        ZtError("Unable to save \"%s\".", path.chars());
}

// Judges a file by its header alone and applies nothing; the SHORT_CUT blocks are not read, so a
// file that passes can still fail to load.
bool ZwCheckShortCutFile(const ZtStr& path) {
    if (!ZtCheckReadable(path.chars()))
        return false;
    ZtRegularFileIStream in(path.chars(), nullptr);
    if (!in.isOpen()) {
        ZtError("Unable to open \"%s\".", path.chars());
        return false;
    }
    ZtErrorMark mark;
    if (!ZtReadDataFileHeader(in, fileId(), kVersion, nullptr)) {
        if (!ZtNoTextToJudge(in, mark, ZtGlobalErrorState))
            ZtError("Unable to validate datafile header.");
        return false;
    }
    return true;
}

// The id counts from the next header written or checked; a null id brings back ZtShortCutFileId.
void ZwSetShortCutFileId(const ZtStr& id) { alternateId = id; }
