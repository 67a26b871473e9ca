// In-memory and file streams: ZtOSStream collects standard-stream output in a
// growable buffer and hands it back as a ZtStr, ZtISStream reads in place from
// a text the caller keeps alive, ZtOFStream is the output file stream. Also
// the helpers that write numbers with a fixed or round-trip precision.
// All of them format numbers in the classic "C" locale.
#pragma once

#include "base/ZtStr.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

class ZtErrorMark;
class ZtErrorState;

// --- Bounds and places of the text a reader reads

// The longest line, name or word the readers of text files take, in
// characters: far beyond any real file, it keeps a small compressed file
// (a gigabyte of one comment line packs into a megabyte) from making a
// reader hold gigabytes. Every line and word reader stops at it with an
// error (ZtReadLine, ZtStr::getLine, ZtStr::readWord, the number readers).
inline constexpr int64_t ZtMaxTextLine = int64_t(4) << 20;

// Adds "<what> longer than <ZtMaxTextLine> characters: \"<its start>...\"."
// to the global error state (what: "Line", "Word", "Number"); start holds
// the first n characters of the text.
void ZtAddTextTooLong(const char* what, const char* start, size_t n);

// Reads one line into line, without its '\n', in chunks that the stream
// searches in bulk. Line: a line ended by '\n'. Last: the input ended after
// the characters in line (none: nothing was left, eofbit and failbit set).
// TooLong: the line runs past ZtMaxTextLine characters: nothing more of it
// is read, line is emptied, failbit is set (eofbit not) and the error is on
// the global error state (ZtAddTextTooLong).
enum class ZtLineRead { Line, Last, TooLong };
ZtLineRead ZtReadLine(std::istream& in, std::string& line);

// Adds where a reader stopped as an error of its own, for the line of a
// message chain between the reader's own cause and its outer context: "At
// line N." or, with a section, "At line N, in the <section> section.";
// nothing when line is 0 (not known).
void ZtAddLineContext(int64_t line, const char* section = nullptr);

// The '\n' characters from p up to end.
int64_t ZtCountLineEnds(const char* p, const char* end);

// What a stream buffer that knows the line of the character it hands out
// next implements, so that a reader's message can say where it stopped.
class ZtLineSource {
public:
    virtual ~ZtLineSource() = default;
    // The 1-based line of the next character; 0 when it cannot be told.
    virtual int64_t lineOfNext() const = 0;
};

// The line of the stream's next character, 1 for the first; 0 when its
// buffer is no ZtLineSource or cannot tell. A string stream over part of a
// file counts from the start of its own text.
int64_t ZtStreamLine(const std::istream& in);

// --- Files that give no text to judge

// The messages that reported a failed read, by their numbers
// (ZtErrorMessage::serial): the first and the newest; both 0 while no read
// failed.
struct ZtReadFailureReport {
    unsigned long long first = 0;
    unsigned long long last = 0;
    bool failed() const { return last != 0; }
};

// What the stream buffer of a named file implements (the file itself, a
// decoder of it in this process, the pipe from a decoding command). A read
// that fails ends its input like the end of the file, reported once on an
// error state: the reason, then "Unable to read \"<path>\".". The text
// read before it is not the file's, and nothing a reader finds wrong with
// it is.
class ZtFileSource {
public:
    virtual ~ZtFileSource() = default;
    // The name the messages give the file.
    virtual const ZtStr& fileName() const = 0;
    virtual const ZtReadFailureReport& readFailure() const = 0;
    // Whether damage may show only at the end of the input (a checksum, a
    // command's exit status): a reader that stops before it has not learnt
    // whether the file was whole.
    virtual bool checkedAtEnd() const { return false; }
};

// Adds "Unable to allocate memory to read \"<path>\"." to es: the memory
// for a file's stream buffer was refused, and the file is not read.
void ZtAddReadMemoryRefused(const char* path, ZtErrorState& es);

// The stream's buffer as a ZtFileSource; null for any other buffer.
const ZtFileSource* ZtStreamFileSource(const std::istream& in);
// Whether a read of the stream's file failed (and was reported).
bool ZtStreamReadFailed(const std::istream& in);

// What a reader that finds no text at all where it wants its first line
// says, in one error on es: "File \"<path>\" is empty." for a file
// (ZtFileSource), "File is empty." for any other stream. The stream keeps
// the message's number for ZtNoTextToJudge.
void ZtAddEmptyInput(std::istream& in, ZtErrorState& es);

// The most of a decoder's input ZtNoTextToJudge decodes past where a
// reader stopped, to look for damage that shows only at its end.
inline constexpr uint64_t ZtMostDecodedForDamage = uint64_t(64) << 20;

// Asked by a reader that failed on the text of `in` (its messages and its
// callers' added to es since `since`), before it adds a message of its
// own: whether there was no text to judge, because a read of the file
// failed or the input was empty (ZtAddEmptyInput). A decoder's input is
// first read on to its end, where damage may show only, when that end
// lies within ZtMostDecodedForDamage bytes; past that, the rest is not
// looked at and the reader's own messages stand. When so, every
// message added since the mark is removed but that one report, which then
// stands alone: what was found wrong with a text that is not the file's is
// not said, and the reader adds nothing more.
bool ZtNoTextToJudge(std::istream& in, const ZtErrorMark& since, ZtErrorState& es);

class ZtLineCountingBuf;

// Where a stream stood, for a message that may come to name its line: a
// reader notes the place of each entry it starts and asks for the line
// only when it fails. A stream reading a text in memory (ZtISStream) has
// only the place noted, its line ends counted when asked; the line of any
// other stream is taken at once (ZtStreamLine), since its buffer moves on.
class ZtStreamPlace {
public:
    // Notes the place of the stream's next character.
    void note(const std::istream& in);
    // Its 1-based line; 0 when the stream could not tell or nothing was
    // noted. For a text in memory: asked while the stream still reads that
    // text.
    int64_t line() const;
    // The place noted in a text in memory, for reading there again; null
    // for any other stream.
    const char* textPlace() const { return at_; }

private:
    const ZtLineCountingBuf* buf_ = nullptr;  // counted when asked, or null
    const char* at_ = nullptr;                // the place in buf_'s text
    int64_t line_ = 0;                        // the line taken at once
};

// A stream buffer that counts the line ends of what it hands out: each
// load's when the next load replaces it (countLoad, which underflow calls
// first), the current load's up to the position when asked.
//
// It also keeps, when asked, what it hands out from a mark on: a reader of
// records that may have to look at the record it is reading again, to name
// the line of its damage, marks where the record starts. Only the part of
// a load that the next load replaces is copied, so a record of a few
// lines costs nothing until it is asked for.
class ZtLineCountingBuf : public std::streambuf, public ZtLineSource {
public:
    int64_t lineOfNext() const override;
    // The 1-based line of the character at `at` of the current load
    // (its end included); 0 when at lies outside it.
    int64_t lineAt(const char* at) const;

    // Keeps what is handed out from the next character on, up to
    // kMostKept characters (past that, nothing), until the next mark.
    void keepFromNext() {
        keeping_ = true;
        keptFrom_ = gptr();
        kept_.clear();
        keptBefore_ = 0;
    }
    // The characters handed out since the mark (kept or not).
    size_t keptSize() const {
        const char* from = keptFrom();
        return keptBefore_ + (from && gptr() > from ? static_cast<size_t>(gptr() - from) : 0);
    }
    // Appends the kept text, from the mark up to the next character, to
    // out; false (out as it was) when nothing was marked or it ran past
    // kMostKept.
    bool appendKept(std::string& out) const;
    static constexpr size_t kMostKept = size_t(1) << 20;

    // Passes the next n line ends, their lines counted in bulk, load by
    // load: for a reader that goes to a line it noted. False when the
    // input ends before.
    bool skipLines(int64_t n);

    // Bounds the text handed out, for a decoder whose reader holds or
    // builds from what it decodes: a small compressed file can decode to
    // more than the memory. Past `bytes` in all, the buffer ends its input
    // as a failed read ("File ... is too large to read", then "Unable to
    // read"); available: the memory the bound was taken from, for that
    // message. 0 bytes: no bound.
    void limitText(uint64_t bytes, uint64_t available) {
        textLimit_ = bytes;
        availableForText_ = available;
    }

protected:
    // Counts the line ends of the whole get area and empties it; called
    // before a new load is written over the buffer.
    void countLoad();
    // The loads counted so far (countLoad) passed the bound of limitText.
    bool pastTextLimit() const { return textLimit_ != 0 && handedOut_ > textLimit_; }
    // Reports on es that the text ran past its bound (pastTextLimit) and
    // "Unable to read \"<path>\"."; the numbers of the two messages.
    ZtReadFailureReport reportPastTextLimit(const char* path, ZtErrorState& es) const;
    // The get area is a new text: counting starts again at line 1.
    void restartCount();

private:
    // The start of the kept part of the current load.
    const char* keptFrom() const { return keptFrom_ ? keptFrom_ : eback(); }

    int64_t linesBefore_ = 0;                    // line ends of the loads gone
    mutable const char* countedFrom_ = nullptr;  // the load counted in, or null
    mutable const char* countedTo_ = nullptr;    // counted up to here in it
    mutable int64_t countedLines_ = 0;           // line ends from countedFrom_ to countedTo_
    bool keeping_ = false;                       // a mark was made
    const char* keptFrom_ = nullptr;             // the mark in the current load; null: its start
    std::string kept_;                           // the kept part of the loads gone
    size_t keptBefore_ = 0;                      // handed out from the mark in the loads gone
    uint64_t handedOut_ = 0;                     // the bytes of the loads counted
    uint64_t textLimit_ = 0;                     // the most to hand out; 0: no bound
    uint64_t availableForText_ = 0;              // the memory textLimit_ was taken from
};

// An input stream over its own copy of a text, handed out `load` bytes per
// buffer load as a file or a pipe hands out its text, its lines counted as
// the file streams count theirs: a reader reads it as it reads a file
// (blocks copied, never taken in place), and, as a file is opened again, it
// can be read again (ZtReadAgainAt). For tests and fuzz targets that read a
// text both ways.
class ZtTextStream : public std::istream {
public:
    explicit ZtTextStream(std::string text, size_t load = 7);

    // When in reads through a ZtTextStream's buffer, hands read a new
    // ZtTextStream over the same text from its start, with the same loads,
    // and answers true; false, and read not called, for any other stream.
    static bool readAgain(const std::istream& in,
                          const std::function<void(std::istream& again)>& read);

private:
    class Buf : public ZtLineCountingBuf {
    public:
        Buf(std::string text, size_t load) : text_(std::move(text)), load_(load ? load : 1) {}
        const std::string& text() const { return text_; }
        size_t load() const { return load_; }

    protected:
        int_type underflow() override;

    private:
        std::string text_;
        size_t load_;
        size_t next_ = 0;  // the first byte not loaded yet
    };
    Buf buf_;
};

// The buffer under both string streams. Output goes into malloc'ed memory
// that grows 1024 bytes at a time; input reads a caller's text in place.
class ZtSStreamBuf : public ZtLineCountingBuf {
public:
    static const int kStep = 1024;  // first size and growth step of the buffer

    ZtSStreamBuf() = default;
    ~ZtSStreamBuf() override;
    ZtSStreamBuf(const ZtSStreamBuf&) = delete;
    ZtSStreamBuf& operator=(const ZtSStreamBuf&) = delete;

    // Output: allocates the first kStep bytes and makes them the put area;
    // on failure the buffer stays without data.
    void startOutput();
    // Input: the get area is text up to its terminator, used without a copy.
    void startInput(const char* text);
    // Input: the get area is the n characters at text, used without a copy.
    void startInput(const char* text, size_t n);
    // The input not read yet, in place: from inputNext() to inputEnd(). For
    // readers that take a large piece of text where it stands instead of
    // copying it out of the stream; skipInput(n) then moves past it (n at
    // most the characters left).
    const char* inputNext() const { return gptr(); }
    const char* inputEnd() const { return egptr(); }
    void skipInput(size_t n) { setg(eback(), gptr() + n, egptr()); }

    // Reallocates the buffer to size() bytes. Failure returns false, or with
    // abortOnFailure prints a message and aborts.
    bool grow();
    // Adds kStep bytes; the put area continues in the new part, after c when
    // c is not end-of-file.
    bool extend(int c);
    // Replaces the written text by s; the put area continues after it.
    void setText(const char* s);
    // Writes the text of the current put area to standard error (debugging).
    void dump() const;

    const char* data() const { return data_; }
    int size() const { return size_; }
    // The text written so far, zero-terminated (extends the buffer when full).
    ZtStr text();

    bool abortOnFailure = true;  // fail by message and abort instead of quietly

protected:
    int sync() override { return 0; }
    int_type underflow() override { return traits_type::eof(); }
    int_type overflow(int_type c) override;

private:
    char* data_ = nullptr;  // owned, malloc'ed; null when there is none
    int size_ = 0;          // bytes allocated at data_
};

// Holds the buffer and attaches it to the stream (a virtual base shared with
// std::ostream or std::istream).
class ZtSStreamBase : virtual public std::basic_ios<char> {
public:
    ZtSStreamBuf* sbuf() { return &buf_; }

protected:
    ZtSStreamBase();
    ZtSStreamBuf buf_;
};

class ZtOSStream : public ZtSStreamBase, public std::ostream {
public:
    ZtOSStream();
    // The text written so far as a new string.
    ZtStr str() { return buf_.text(); }
};

class ZtISStream : public ZtSStreamBase, public std::istream {
public:
    // The text must outlive the stream.
    explicit ZtISStream(const char* text);
    // The n characters at text (a zero byte among them is read like any other).
    ZtISStream(const char* text, size_t n);
};

// The rest of a stream read whole into memory of its own, for reading it in
// place afterwards (a ZtISStream over text() and size()). A large text has
// a mapping of its own (in huge pages where the system gives them). The
// text ends where the stream's buffer ends its input: a file's buffer
// (ZtFileInBuf) that the system refused a read has then reported it.
// Memory the system refuses ends the text too, with an error: never the
// program.
class ZtStreamText {
public:
    // An empty text, to be read with readOn.
    ZtStreamText() = default;
    // Reads the rest of in (readOn up to its end); sizeHint: the bytes
    // expected, a file's size say (0: unknown). Memory refused is reported
    // on the global error state.
    ZtStreamText(std::istream& in, size_t sizeHint);
    ~ZtStreamText();
    ZtStreamText(const ZtStreamText&) = delete;
    ZtStreamText& operator=(const ZtStreamText&) = delete;

    // Reads on from in until its input ends or the text holds upTo bytes,
    // asking for no more memory than that; sizeHint as above, for the whole
    // text. False when the memory for the text could not be had: the text
    // holds what was read before, and es has "Unable to allocate <n> bytes
    // for the text of \"<file>\"." (the stream's file, ZtFileSource).
    bool readOn(std::istream& in, size_t sizeHint, size_t upTo, ZtErrorState& es);

    const char* text() const { return text_; }
    size_t size() const { return size_; }
    // The input ended: the text is all there is.
    bool ended() const { return ended_; }
    // Its mapping is not kept for the next text when this one goes.
    void keepNothing() { keep_ = false; }
    // Gives back the mapping kept from the last large text that went.
    static void releaseKept();

private:
    bool grow(size_t capacity);

    char* text_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;  // the bytes text_ holds room for
    size_t mapped_ = 0;    // the size of text_'s own mapping; 0 for a heap block
    bool ended_ = false;
    bool keep_ = true;
};

// What a reader that reads its text whole (ZtReadWhole) says of it before
// any of it is read.
struct ZtWholeTextPlan {
    size_t sizeHint = 0;      // the bytes expected, a file's size (0: unknown)
    double builtPerByte = 0;  // memory the reader builds from a byte of text, besides the text
    // Judges the start of the text, a stream over its first
    // ZtJudgedTextStart bytes (all of it when shorter): false refuses the
    // file as it stands, the judge having said why. Where the judge ran out
    // of that start before it could tell, its messages are taken back and
    // the whole text is read. Null: nothing is judged.
    std::function<bool(std::istream& start)> judgeStart;
};
inline constexpr size_t ZtJudgedTextStart = size_t(64) << 10;

// Reads the rest of `in` whole (ZtStreamText) and hands `read` a stream over
// the text and a call that frees the text once the reader holds what it
// needs. In order, each step a refusal that ends the read:
// 1. the start of the text is read and judged (plan.judgeStart), so that a
//    file that is not what the reader reads is refused in the time its
//    first lines take, whatever its size;
// 2. a text of plan.sizeHint bytes, with what the reader builds from it,
//    must fit the memory available (ZtCheckMemoryFor);
// 3. the rest is read; memory refused on the way is reported.
// A read the stream refused was reported by the stream: the part read is
// not judged and `read` is not called; an empty input is said to be empty
// (ZtAddEmptyInput). After any refusal, the reader's included, no memory
// of the text is kept for the next one.
using ZtWholeTextReader =
    std::function<void(std::istream& text, const std::function<void()>& textDone)>;
void ZtReadWhole(std::istream& in, const ZtWholeTextPlan& plan, ZtErrorState& es,
                 const ZtWholeTextReader& read);

class ZtOFStream : public std::ofstream {
public:
    ZtOFStream();
    explicit ZtOFStream(const char* path, std::ios_base::openmode mode = std::ios_base::out);
};

// Number writers; each restores the stream's precision and format flags.
void ZtWriteFixed(std::ostream& os, int precision, float value);
void ZtWriteFixed(std::ostream& os, int precision, double value);
// Nine significant digits: enough to read the same float back.
void ZtWriteFloatExact(std::ostream& os, float value);
// "%.*g" with 16 significant digits.
void ZtPrintPrecise(std::ostream& os, double value);
