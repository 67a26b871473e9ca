// The error state: failures are reported by adding messages to a chain of
// errors and warnings, newest first, and returning false or null; no
// exceptions. Callers that fail add their own context as a newer message (or
// a line of the newest), so the chain reads from the outermost context down to
// the first cause. Whether a state holds an error is decided by its newest
// message alone. ZtGlobalErrorState is the process-wide state that ZtError and
// ZtWarning add to.
//
// Text that comes from a file or the user is never a format string: pass it
// as an argument ("%s") or through the non-formatting adders (addError,
// ZtAddError, ...). Such text may hold any byte: every message keeps its
// control characters escaped (ZtEscapeControls), so that neither a terminal
// nor a dialog is handed an escape sequence or a carriage return from a file.
#pragma once

#include "base/ZtStr.h"

#include <cstdarg>
#include <iosfwd>

#define ZT_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))

// The text with each byte of a control character written as "\x" and two
// lower-case hex digits: "\x1b" for an escape. The controls are the bytes
// 0 to 31 other than the newline, 127, and the C1 controls U+0080 to
// U+009F, whether UTF-8 encoded ("\xc2\x9b" for a CSI) or a byte 0x80 to
// 0x9f that is no part of a valid UTF-8 sequence (as Latin-1 text holds
// them: "\x9b"). Other bytes, the backslash included, stay as they are: a
// valid UTF-8 sequence of any other character, and a byte 0xa0 to 0xff
// outside one (a Latin-1 letter). Escaping an escaped text changes
// nothing. A text shown on one line (a window title, a list item) has its
// newlines escaped too ("\x0a").
enum class ZtNewlines { Kept, Escaped };
ZtStr ZtEscapeControls(const ZtStr& text, ZtNewlines newlines = ZtNewlines::Kept);
// Whether the text holds a character that ZtEscapeControls, given the same
// newlines, escapes: the one rule for a text that must hold no control (a
// name typed by the user).
bool ZtHoldsControl(const ZtStr& text, ZtNewlines newlines);

class ZtErrorMessage {
public:
    ZtErrorMessage() = default;
    // The text is kept with its control characters escaped.
    ZtErrorMessage(bool isWarning, const ZtStr& text, ZtErrorMessage* next)
        : isWarning_(isWarning),
          text_(ZtEscapeControls(text)),
          next_(next),
          serial_(nextSerial()) {}
    // Copies the whole chain below this message.
    ZtErrorMessage(const ZtErrorMessage& other);
    ZtErrorMessage& operator=(const ZtErrorMessage&) = delete;
    // Destroys every older message.
    ~ZtErrorMessage();

    void setError() { isWarning_ = false; }
    void setWarning() { isWarning_ = true; }
    bool isError() const { return !isWarning_; }
    bool isWarning() const { return isWarning_; }
    ZtStr text() const { return text_; }
    ZtErrorMessage* next() const { return next_; }
    bool hasNext() const { return next_ != nullptr; }
    // Messages are numbered in the order they were made, process-wide; a
    // copy keeps the number of its original.
    unsigned long long serial() const { return serial_; }
    static unsigned long long lastSerial() { return serialCounter_; }

    // text + "\n" + line; line + "\n" + text.
    void appendLine(const ZtStr& line);
    void prependLine(const ZtStr& line);
    void deleteNext();

    // Mode 0 wraps the text at 70 columns; mode 1 leaves it as it is. Either
    // way continuation lines are indented to stand under the text after
    // "WARNING: " (headIsWarning) or "ERROR: ".
    static void printText(std::ostream& os, bool headIsWarning, const ZtStr& text, int mode);
    // Two empty lines, the prefix and the newest text, each older message
    // indented by the prefix's width, and one empty line.
    static void printChain(std::ostream& os, const ZtErrorMessage* m, const char* prefix,
                           int mode);
    void print(std::ostream& os, int mode) const;
    // What print with mode 0 writes.
    ZtStr format() const;

private:
    friend class ZtErrorState;  // unlinks messages from the middle of its chain

    bool isWarning_ = false;
    ZtStr text_;
    ZtErrorMessage* next_ = nullptr;   // the next older message, owned
    unsigned long long serial_ = nextSerial();

    static unsigned long long nextSerial() { return ++serialCounter_; }
    static unsigned long long serialCounter_;
};

class ZtErrorState {
public:
    constexpr ZtErrorState() = default;
    ZtErrorState(const ZtErrorState& other);
    ZtErrorState& operator=(const ZtErrorState& other);
    ~ZtErrorState();

    // Add a text as it is (never read as a format).
    void pushError(const ZtStr& text);
    void addError(const ZtStr& text) { pushError(text); }
    void pushWarning(const ZtStr& text);
    void addWarning(const ZtStr& text) { pushWarning(text); }

    // printf-style, at most 1023 characters.
    void error(const char* format, ...) ZT_PRINTF_FORMAT(2, 3);
    void verror(const char* format, va_list args) ZT_PRINTF_FORMAT(2, 0);
    void warning(const char* format, ...) ZT_PRINTF_FORMAT(2, 3);
    void vwarning(const char* format, va_list args) ZT_PRINTF_FORMAT(2, 0);
    // Adds a line after or before the newest message's text. On an empty
    // state the line becomes an error of its own, so the context is not lost.
    void appendLine(const char* format, ...) ZT_PRINTF_FORMAT(2, 3);
    void prependLine(const char* format, ...) ZT_PRINTF_FORMAT(2, 3);

    bool isError() const { return head_ && head_->isError(); }
    bool isWarning() const { return head_ && head_->isWarning(); }
    bool hasMessages() const { return head_ != nullptr; }
    ZtErrorMessage* message() const { return head_; }

    void clear();
    // Removes the messages made after message number `after`
    // (ZtErrorMessage::serial), except those numbered keepFirst to keepLast.
    void removeNewer(unsigned long long after, unsigned long long keepFirst = 0,
                     unsigned long long keepLast = 0);
    // Writes the chain ("WARNING: " or "ERROR: " by the newest message),
    // clears the state, and returns whether the newest message was an error.
    // An empty state writes nothing and returns false.
    bool reportTo(std::ostream& os);
    bool report();

private:
    ZtErrorMessage* head_ = nullptr;   // the newest message, owns the chain
};

// The process-wide state.
extern ZtErrorState ZtGlobalErrorState;

// Answers "did this call add an error?" for a reader or any other step that
// reports through a state: made at the start, asked at the end. An error
// added and then followed by warnings still counts, and whatever the state
// held before the mark (or a clear in between) does not.
class ZtErrorMark {
public:
    explicit ZtErrorMark(const ZtErrorState& state = ZtGlobalErrorState)
        : state_(state), serial_(ZtErrorMessage::lastSerial()) {}
    bool errorAdded() const;
    bool messageAdded() const;
    // Turns every message added since the mark into a warning: for a step
    // whose failure, or whose complaints, its caller lives with.
    void demoteAdded() const;
    // The number of the newest message when the mark was made.
    unsigned long long serial() const { return serial_; }

private:
    const ZtErrorState& state_;
    unsigned long long serial_;   // the newest serial when the mark was made
};

void ZtError(const char* format, ...) ZT_PRINTF_FORMAT(1, 2);
void ZtWarning(const char* format, ...) ZT_PRINTF_FORMAT(1, 2);
void ZtAddError(const ZtStr& text);
void ZtAddWarning(const ZtStr& text);
void ZtAddErrorTo(ZtErrorState& state, const char* format, ...) ZT_PRINTF_FORMAT(2, 3);
void ZtAddWarningTo(ZtErrorState& state, const char* format, ...) ZT_PRINTF_FORMAT(2, 3);
// Reports the global state on standard error; returns whether its newest
// message was an error.
bool ZtReportErrors();
// When the global state's newest message is an error, first adds the
// formatted text as a newer error; then ZtReportErrors.
bool ZtReportErrorsWith(const char* format, ...) ZT_PRINTF_FORMAT(1, 2);

// The checkpoint long readers call between records: when an installed hook
// answers true, "Canceled." is added as an error and the result is true.
using ZtCancelHook = bool (*)(void* clientData);
void ZtSetCancelHook(ZtCancelHook hook, void* clientData);
bool ZtCheckCanceled();
