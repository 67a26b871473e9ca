/*
 * Collects errors and warnings in a chain that a state owns through its head, newest message
 * first, and prints them together when asked. The printf-like calls format into a fixed buffer and
 * then push a new head, while the line calls change the text of the head already there. Serial
 * numbers tell how new a message is, so marks and selective removal walk from the head and stop at
 * the first one old enough. Reporting prints the chain and then frees it. The free functions at
 * the end work on one global state or on a state passed in, and a cancel hook can add its own
 * error.
 */
#include "base/ZtErrorState.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

ZtErrorState ZtGlobalErrorState;

// One counter for the whole class, not one for each state. The walks by serial need a larger
// number to mean a newer message.
unsigned long long ZtErrorMessage::serialCounter_ = 0;

namespace {

const int kFormatBufferSize = 1024;

ZtStr formatText(const char* format, va_list args) ZT_PRINTF_FORMAT(1, 0);
// Text beyond 1023 bytes is cut, since vsnprintf keeps the last byte of the buffer for the
// terminator. pushError and pushWarning take a finished string and have no such limit.
ZtStr formatText(const char* format, va_list args) {
    char buf[kFormatBufferSize];
    std::vsnprintf(buf, sizeof buf, format, args);
    return ZtStr(buf);
}

const char* const kWarningPrefix = "WARNING: ";
const char* const kErrorPrefix = "ERROR: ";

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at p, 0 when none does (an ASCII byte, a lone continuation byte,
// an overlong form, a surrogate, a code point past U+10FFFF, a sequence
// the text ends in).
int utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    unsigned char low = 0x80, high = 0xbf;  // the bounds of the second byte
    int n;
    // 0xc0 and 0xc1 match no branch, as they could only begin overlong forms. The narrowed
    // second-byte bounds do the rest: e0 9f bf would be U+07FF, which fits in two bytes, ed a0 80
    // would be the surrogate U+D800, and f4 90 80 80 would be U+110000.
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        if (c == 0xe0)
            low = 0xa0;
        else if (c == 0xed)
            high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        if (c == 0xf0)
            low = 0x90;
        else if (c == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    // The length test must come first: it keeps p[1] and the later bytes from being read past the
    // end.
    if (end - p < n || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xbf)
            return 0;
    return n;
}

// The length of the character at p (a byte, or a whole UTF-8 sequence),
// and whether it is a control to escape.
int characterAt(const unsigned char* p, const unsigned char* end, ZtNewlines newlines,
                bool* control) {
    const unsigned char c = *p;
    if (c < 0x80) {
        *control = (c < 32 && (c != '\n' || newlines == ZtNewlines::Escaped)) || c == 127;
        return 1;
    }
    // The bytes c2 85 (U+0085) count as one control of length 2, while c2 a0 is ordinary text.
    // Bytes that form no valid sequence are taken singly: a lone 9b is a control, a lone e9 is
    // not.
    const int n = utf8SequenceLength(p, end);
    if (n > 0) {
        *control = c == 0xc2 && p[1] <= 0x9f;  // U+0080 to U+009F
        return n;
    }
    *control = c <= 0x9f;  // a lone byte: a C1 control as Latin-1 has it
    return 1;
}

// Where the first control character of the text from p to end starts; end
// when it holds none.
const unsigned char* firstControl(const unsigned char* p, const unsigned char* end,
                                  ZtNewlines newlines) {
    bool control = false;
    int n = 0;
    // The end is tested before characterAt reads, and a control stops the loop before p moves, so
    // p is left on its first byte.
    while (p < end && (n = characterAt(p, end, newlines, &control), !control))
        p += n;
    return p;
}

// Unsigned bytes are needed because the range tests above would fail for values from 0x80 up where
// char is signed.
const unsigned char* bytesOf(const ZtStr& text) {
    return reinterpret_cast<const unsigned char*>(text.chars());
}

}  // namespace

bool ZtHoldsControl(const ZtStr& text, ZtNewlines newlines) {
    const unsigned char* const end = bytesOf(text) + text.length();
    return firstControl(bytesOf(text), end, newlines) != end;
}

// Each byte of a control becomes four characters: 1b turns into \x1b, and c2 85 into \xc2\x85.
// Backslashes already in the text stay as they are, so the result cannot be turned back
// unambiguously.
ZtStr ZtEscapeControls(const ZtStr& text, ZtNewlines newlines) {
    const unsigned char* const t = bytesOf(text);
    const unsigned char* const end = t + text.length();
    const unsigned char* p = firstControl(t, end, newlines);
    if (p == end)
        return text;
    std::string escaped(t, p);
    while (p < end) {
        bool control = false;
        const int n = characterAt(p, end, newlines, &control);
        if (control) {
            static const char hex[] = "0123456789abcdef";
            for (int i = 0; i < n; ++i) {
                escaped += "\\x";
                escaped += hex[p[i] >> 4];
                escaped += hex[p[i] & 15];
            }
        } else {
            escaped.append(p, p + n);
        }
        p += n;
    }
    return ZtStr(escaped.data(), static_cast<int>(escaped.size()));
}

// ---------------------------------------------------------------------------
// ZtErrorMessage

ZtErrorMessage::ZtErrorMessage(const ZtErrorMessage& other)
    : isWarning_(other.isWarning_), text_(other.text_), serial_(other.serial_) {
    // Iterative, so that a long chain cannot exhaust the stack.
    ZtErrorMessage** tail = &next_;
    for (const ZtErrorMessage* m = other.next_; m; m = m->next_) {
        *tail = new ZtErrorMessage(m->isWarning_, m->text_, nullptr);
        (*tail)->serial_ = m->serial_;
        // The copy keeps the source's serial, set just above, so comparisons by serial give the
        // same answer on both chains.
        tail = &(*tail)->next_;
    }
}

ZtErrorMessage::~ZtErrorMessage() { deleteNext(); }

void ZtErrorMessage::deleteNext() {
    ZtErrorMessage* m = next_;
    next_ = nullptr;
    while (m) {
        ZtErrorMessage* older = m->next_;
        // Detaching the node first leaves its destructor nothing to follow. Otherwise each delete
        // would start on the rest of the chain, which this loop still walks.
        m->next_ = nullptr;
        delete m;
        m = older;
    }
}

// Only the new line is escaped; the text already held is joined unchanged. A null text counts as
// empty, so the result then starts with a newline.
void ZtErrorMessage::appendLine(const ZtStr& line) {
    ZtStr t = text_.isNull() ? ZtStr("") : text_;
    t += "\n";
    t += ZtEscapeControls(line);
    text_ = t;
}

void ZtErrorMessage::prependLine(const ZtStr& line) {
    ZtStr t = line.isNull() ? ZtStr("") : ZtEscapeControls(line);
    t += "\n";
    if (!text_.isNull())
        t += text_;
    text_ = t;
}

// Wrapping applies in mode 0 alone and must precede the replacement, so that the breaks it inserts
// are indented too. The indent is as wide as the head's prefix: 9 spaces for "WARNING: ", 7 for
// "ERROR: ".
void ZtErrorMessage::printText(std::ostream& os, bool headIsWarning, const ZtStr& text,
                               int mode) {
    ZtStr t = text.isNull() ? ZtStr("") : text;
    if (mode == 0)
        t = ZtStr::wordWrap(t, 70, 8);
    t.replaceAll("\n", headIsWarning ? "\n         " : "\n       ");
    os << t.chars();
}

void ZtErrorMessage::printChain(std::ostream& os, const ZtErrorMessage* m, const char* prefix,
                                int mode) {
    os << std::endl << std::endl;
    if (prefix)
        os << prefix;
    else
        os.setstate(std::ios::badbit);
    bool headIsWarning = m->isWarning();
    printText(os, headIsWarning, m->text_, mode);
    os << std::endl;
    // Older messages get blanks in place of a prefix, so they line up under the head's text. Their
    // own kind is not shown: a warning below an error looks like part of that error.
    std::string indent(prefix ? std::strlen(prefix) : 0, ' ');
    for (const ZtErrorMessage* older = m->next_; older; older = older->next_) {
        os << indent;
        printText(os, headIsWarning, older->text_, mode);
        os << std::endl;
    }
    os << std::endl;
}

void ZtErrorMessage::print(std::ostream& os, int mode) const {
    printChain(os, this, isWarning_ ? kWarningPrefix : kErrorPrefix, mode);
}

ZtStr ZtErrorMessage::format() const {
    std::ostringstream os;
    print(os, 0);
    return ZtStr(os.str().c_str());
}

// ---------------------------------------------------------------------------
// ZtErrorMark

bool ZtErrorMark::errorAdded() const {
    // Newer messages stand before older ones, so the walk stops at the first
    // message that was there when the mark was made.
    for (const ZtErrorMessage* m = state_.message(); m && m->serial() > serial_; m = m->next())
        if (m->isError())
            return true;
    // Reached when nothing was added since the mark or when all of it was warnings.
    return false;
}

// Afterwards errorAdded no longer finds these messages, while messageAdded still does.
void ZtErrorMark::demoteAdded() const {
    for (ZtErrorMessage* m = state_.message(); m && m->serial() > serial_; m = m->next())
        m->setWarning();
}

bool ZtErrorMark::messageAdded() const {
    const ZtErrorMessage* m = state_.message();
    return m && m->serial() > serial_;
}

// ---------------------------------------------------------------------------
// ZtErrorState

ZtErrorState::ZtErrorState(const ZtErrorState& other)
    : head_(other.head_ ? new ZtErrorMessage(*other.head_) : nullptr) {}

ZtErrorState& ZtErrorState::operator=(const ZtErrorState& other) {
    // Without this test, self-assignment would free the chain before copying it.
    if (this != &other) {
        clear();
        if (other.head_)
            head_ = new ZtErrorMessage(*other.head_);
    }
    return *this;
}

ZtErrorState::~ZtErrorState() { clear(); }

void ZtErrorState::clear() {
    // The head's destructor frees the older messages as well.
    delete head_;
    head_ = nullptr;
}

void ZtErrorState::removeNewer(unsigned long long after, unsigned long long keepFirst,
                               unsigned long long keepLast) {
    // Newer messages stand first: the walk ends at the first one that is
    // not newer.
    ZtErrorMessage** link = &head_;
    // link points at the pointer that leads to the current message, so unlinking the head needs no
    // special case. With serials 9 8 7 6 5, after = 5 and a kept range of 7 to 8, messages 9 and 6
    // go and 8 7 5 remain. A range with keepFirst above keepLast keeps nothing.
    while (*link && (*link)->serial() > after) {
        ZtErrorMessage* m = *link;
        if (m->serial() >= keepFirst && m->serial() <= keepLast) {
            link = &m->next_;
            continue;
        }
        *link = m->next_;
        // m must let go of its successor before the delete, or its destructor would free the rest
        // of the chain.
        m->next_ = nullptr;
        delete m;
    }
}

// The new message takes over the old chain as its older messages.
void ZtErrorState::pushError(const ZtStr& text) { head_ = new ZtErrorMessage(false, text, head_); }

void ZtErrorState::pushWarning(const ZtStr& text) {
    head_ = new ZtErrorMessage(true, text, head_);
}

void ZtErrorState::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    verror(format, args);
    va_end(args);
}

void ZtErrorState::verror(const char* format, va_list args) {
    pushError(formatText(format, args));
}

void ZtErrorState::warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vwarning(format, args);
    va_end(args);
}

void ZtErrorState::vwarning(const char* format, va_list args) {
    pushWarning(formatText(format, args));
}

void ZtErrorState::appendLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ZtStr line = formatText(format, args);
    va_end(args);
    // The line joins the newest message, whether error or warning; with no message it becomes an
    // error of its own.
    if (head_)
        head_->appendLine(line);
    else
        pushError(line);
}

void ZtErrorState::prependLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ZtStr line = formatText(format, args);
    va_end(args);
    if (head_)
        head_->prependLine(line);
    else
        pushError(line);
}

bool ZtErrorState::reportTo(std::ostream& os) {
    if (!head_)
        return false;
    // Read before clear() frees the head. The result reflects the newest message alone: an error
    // below a newer warning is printed, yet the call returns false.
    bool wasError = head_->isError();
    head_->print(os, 0);
    clear();
    return wasError;
}

bool ZtErrorState::report() { return reportTo(std::cerr); }

// ---------------------------------------------------------------------------
// Free functions

void ZtError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ZtGlobalErrorState.verror(format, args);
    va_end(args);
}

void ZtWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ZtGlobalErrorState.vwarning(format, args);
    va_end(args);
}

void ZtAddError(const ZtStr& text) { ZtGlobalErrorState.pushError(text); }

void ZtAddWarning(const ZtStr& text) { ZtGlobalErrorState.pushWarning(text); }

void ZtAddErrorTo(ZtErrorState& state, const char* format, ...) {
    va_list args;
    va_start(args, format);
    state.verror(format, args);
    va_end(args);
}

void ZtAddWarningTo(ZtErrorState& state, const char* format, ...) {
    va_list args;
    va_start(args, format);
    state.vwarning(format, args);
    va_end(args);
}

bool ZtReportErrors() { return ZtGlobalErrorState.report(); }

// The formatted text is added only if the state already counts as an error; being newest, it then
// heads the printout and makes the result true. Otherwise the arguments go unused, and pending
// warnings are still printed and cleared.
bool ZtReportErrorsWith(const char* format, ...) {
    if (ZtGlobalErrorState.isError()) {
        va_list args;
        va_start(args, format);
        ZtGlobalErrorState.verror(format, args);
        va_end(args);
    }
    return ZtReportErrors();
}

namespace {

ZtCancelHook cancelHook = nullptr;
void* cancelClientData = nullptr;

}  // namespace

// There is one hook at a time: a new one replaces the last, and null turns the check off.
void ZtSetCancelHook(ZtCancelHook hook, void* clientData) {
    cancelHook = hook;
    cancelClientData = clientData;
}

// Each call in which the hook answers true pushes another "Canceled." error, so repeated polling
// after a cancel adds repeated messages.
bool ZtCheckCanceled() {
    if (!cancelHook || !cancelHook(cancelClientData))
        return false;
    ZtError("Canceled.");
    return true;
}
