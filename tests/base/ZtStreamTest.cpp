#include "base/ZtStream.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtChunkBuffer.h"
#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>

namespace {
using vtest::bytesOf;
}  // namespace

TEST(ZtOSStream, GrowsByStepsAndReturnsTheText) {
    ZtOSStream os;
    EXPECT_EQ(os.sbuf()->size(), 1024);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        os << c;
        expected += c;
    }
    EXPECT_EQ(os.sbuf()->size(), 3072);
    EXPECT_EQ(bytesOf(os.str()), expected);
    // Taking the text does not end the stream: writing continues after it.
    os << 42 << ' ' << 2.5;
    EXPECT_EQ(bytesOf(os.str()), expected + "42 2.5");
}

TEST(ZtOSStream, ExactlyFullBufferIsExtendedForTheTerminator) {
    ZtOSStream os;
    os << std::string(1024, 'x');
    EXPECT_EQ(os.sbuf()->size(), 1024);
    ZtStr s = os.str();
    EXPECT_EQ(os.sbuf()->size(), 2048);
    EXPECT_EQ(s.length(), 1024);
    EXPECT_EQ(bytesOf(s), std::string(1024, 'x'));
    // An empty stream gives the empty string.
    ZtOSStream empty;
    EXPECT_FALSE(empty.str().isNull());
    EXPECT_EQ(empty.str().length(), 0);
}

TEST(ZtOSStream, SetTextReplacesWhatWasWritten) {
    ZtOSStream os;
    os << "something long";
    os.sbuf()->setText("ab");
    os << "cd";
    EXPECT_EQ(bytesOf(os.str()), "abcd");

    // A text longer than the buffer grows it first.
    std::string big(1500, 'q');
    os.sbuf()->setText(big.c_str());
    EXPECT_GE(os.sbuf()->size(), 1500);
    os << "!";
    EXPECT_EQ(bytesOf(os.str()), big + "!");
}

TEST(ZtOSStream, DumpShowsThePutArea) {
    auto r = vtest::runInChild([] {
        ZtOSStream os;
        os << "hello";
        os.sbuf()->dump();
        return 0;
    });
    EXPECT_EQ(r.output, "Buffer is 'hello'\n");
}

TEST(ZtOSStream, WritingWithoutABufferIsFatal) {
    auto r = vtest::runInChild([] {
        ZtSStreamBuf buf;  // never given memory, as when the first malloc fails
        std::ostream os(&buf);
        os << "x";
        os.flush();
        return 0;
    });
    EXPECT_EQ(r.signal, SIGABRT);
    EXPECT_EQ(r.output, "\nUnable to allocate stream buffer, aborting.\n");

    // Without abortOnFailure the write fails quietly through the stream state.
    ZtSStreamBuf quiet;
    quiet.abortOnFailure = false;
    std::ostream os(&quiet);
    os << "x";
    EXPECT_TRUE(os.bad());
}

TEST(ZtISStream, ReadsTheCallersTextInPlace) {
    const char* text = "alpha 12  -3.5\nlast";
    ZtISStream is(text);
    std::string word;
    int i = 0;
    double d = 0;
    is >> word >> i >> d;
    EXPECT_EQ(word, "alpha");
    EXPECT_EQ(i, 12);
    EXPECT_EQ(d, -3.5);
    EXPECT_EQ(is.sbuf()->data(), nullptr);  // nothing copied
    is >> word;
    EXPECT_EQ(word, "last");
    EXPECT_TRUE(is.eof());
    is.clear();
    EXPECT_EQ(is.get(), std::char_traits<char>::eof());

    // Characters can be put back within the text.
    ZtISStream again("xy");
    EXPECT_EQ(again.get(), 'x');
    again.unget();
    EXPECT_EQ(again.get(), 'x');
    ZtISStream empty("");
    EXPECT_EQ(empty.peek(), std::char_traits<char>::eof());
}

// The rest of a stream, whatever the size expected: exact, too small (the
// text grows), too large, unknown; zero bytes kept; an empty rest.
TEST(ZtStreamText, HoldsTheRestOfTheStreamWhateverTheSizeExpected) {
    const std::string text = std::string("head\n") + std::string(100000, 'x') + '\0' + "tail";
    for (size_t hint : {text.size() - 5, size_t(0), size_t(7), text.size() * 3}) {
        std::istringstream in(text);
        std::string head;
        std::getline(in, head);
        const ZtStreamText rest(in, hint);
        EXPECT_EQ(std::string(rest.text(), rest.size()), text.substr(5)) << "hint " << hint;
    }
    std::istringstream empty("");
    const ZtStreamText none(empty, 100);
    EXPECT_EQ(none.size(), 0u);
}

// A text of several MB lives in a mapping of its own: the same bytes when
// it starts there, when it grows into one from a heap block and when the
// mapping grows.
TEST(ZtStreamText, LargeTextsWhateverTheSizeExpected) {
    std::string text(9u << 20, 'x');
    for (size_t i = 0; i < text.size(); i += 4093)
        text[i] = static_cast<char>('a' + i % 23);
    text[text.size() - 1] = '\0';
    for (size_t hint : {text.size(), size_t(0), size_t(5) << 20, text.size() * 2}) {
        std::istringstream in(text);
        const ZtStreamText whole(in, hint);
        ASSERT_EQ(whole.size(), text.size()) << "hint " << hint;
        EXPECT_EQ(std::memcmp(whole.text(), text.data(), text.size()), 0) << "hint " << hint;
    }
}

// Reading one large file after another must not ask the system for fresh
// memory each time: the mapping of a large text that went serves the next
// large text that fits in it (here a shorter one, which must hold exactly
// its own bytes) without a page fault, where fresh memory takes one per
// page or at least one per huge page; a text larger than it gets a mapping
// of its own.
TEST(ZtStreamText, ALargeTextThatWentLeavesItsMemoryToTheNext) {
    const std::string first(12u << 20, 'a');
    const std::string second(6u << 20, 'b');
    const std::string third(24u << 20, 'c');
    auto pageFaults = [] {
        struct rusage use;
        getrusage(RUSAGE_SELF, &use);
        return use.ru_minflt;
    };
    {
        ZtISStream in(first.data(), first.size());
        const ZtStreamText text(in, first.size());
        ASSERT_EQ(text.size(), first.size());
    }
    {
        ZtISStream in(second.data(), second.size());
        const long before = pageFaults();
        const ZtStreamText text(in, second.size());
        EXPECT_LT(pageFaults() - before, 3);
        ASSERT_EQ(text.size(), second.size());
        EXPECT_EQ(std::string(text.text(), text.size()), second);
    }
    ZtISStream in(third.data(), third.size());
    const ZtStreamText text(in, 0);
    ASSERT_EQ(text.size(), third.size());
    EXPECT_EQ(std::string(text.text(), text.size()), third);
}

namespace {

// A stream buffer that hands out `size` bytes, a start of the caller's
// followed by blanks, without holding them, and counts what it handed out:
// a file of any size, as far as a reader can tell.
class GeneratedTextBuf : public std::streambuf {
public:
    GeneratedTextBuf(std::string start, uint64_t size) : start_(std::move(start)), size_(size) {
        fill_.assign(1 << 16, ' ');
    }
    uint64_t handedOut() const { return next_ - static_cast<uint64_t>(egptr() - gptr()); }

protected:
    int_type underflow() override {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (next_ >= size_)
            return traits_type::eof();
        char* from;
        size_t n;
        if (next_ < start_.size()) {
            from = &start_[next_];
            n = start_.size() - next_;
        } else {
            from = &fill_[0];
            n = fill_.size();
        }
        n = static_cast<size_t>(std::min<uint64_t>(n, size_ - next_));
        next_ += n;
        setg(from, from, from + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string start_, fill_;
    uint64_t size_;
    uint64_t next_ = 0;  // the bytes loaded so far
};

// A judge of a text's start: its first line must be "HEAD", and then a word
// must follow (after any blank lines) that is "go".
bool headThenGo(std::istream& start) {
    std::string line, word;
    if (!std::getline(start, line) || line != "HEAD") {
        ZtError("Not a HEAD file.");
        return false;
    }
    if (!(start >> word) || word != "go") {
        ZtError("No go.");
        return false;
    }
    return true;
}

class ZtReadWholeTest : public vtest::GlobalErrorsCleared {};

}  // namespace

// A text that does not start as the reader wants was read whole before its
// first line was looked at: seconds and gigabytes for a large file of
// anything. It is refused once its start is judged, the rest never read; a
// start the judge cannot tell by (the word it waits for comes later) is
// read whole as before.
TEST_F(ZtReadWholeTest, JudgesTheStartFirst_ItReadEverythingBeforeTheFirstLine) {
    const uint64_t size = uint64_t(256) << 20;
    const struct {
        const char* start;
        bool read;
        const char* messages;
    } cases[] = {
        {"garbage\n", false, "Not a HEAD file.\n"},
        {"HEAD\nstop\n", false, "No go.\n"},
        {"HEAD\ngo\n", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        GeneratedTextBuf buf(c.start, size);
        std::istream in(&buf);
        ZtWholeTextPlan plan;
        plan.sizeHint = size;
        plan.judgeStart = headThenGo;
        bool read = false;
        ZtReadWhole(in, plan, ZtGlobalErrorState,
                    [&](std::istream&, const std::function<void()>&) { read = true; });
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), c.messages);
        if (!c.read)
            EXPECT_LE(buf.handedOut(), ZtJudgedTextStart);
        else
            EXPECT_EQ(buf.handedOut(), size);
        ZtGlobalErrorState.clear();
    }

    // The word the judge waits for comes after the start it is given.
    const std::string late = "HEAD\n" + std::string(ZtJudgedTextStart, '\n') + "go\n";
    ZtISStream in(late.data(), late.size());
    ZtWholeTextPlan plan;
    plan.sizeHint = late.size();
    plan.judgeStart = headThenGo;
    size_t readSize = 0;
    ZtReadWhole(in, plan, ZtGlobalErrorState,
                [&](std::istream& text, const std::function<void()>&) {
                    readSize = std::string(std::istreambuf_iterator<char>(text), {}).size();
                });
    EXPECT_EQ(readSize, late.size());
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), "");
}

// A file larger than the memory was read until the system refused memory,
// and then the program ended (or the kernel ended it): the edits of the
// user with it. A file whose text and what its reader builds from it
// cannot fit the memory available is refused before it is read, with its
// name and its size; a file that fits is read.
TEST_F(ZtReadWholeTest, RefusesAFileLargerThanTheMemory_TheProgramEnded) {
    vtest::TempDir dir;
    const std::string path = dir.file("huge.txt");
    vtest::writeFile(path, "HEAD\ngo\n");
    // Sparse: no disk is taken, and the text is blanks as far as a reader
    // can tell.
    const uint64_t huge = uint64_t(1) << 42;  // 4 TB
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(huge)), 0);
    const long peakBefore = vtest::processStatusKb("VmHWM:");
    ZtCompIFStream in(path.c_str());
    ASSERT_TRUE(in);
    ZtWholeTextPlan plan;
    plan.sizeHint = huge;
    plan.builtPerByte = 2;
    plan.judgeStart = headThenGo;
    bool read = false;
    ZtReadWhole(in, plan, ZtGlobalErrorState,
                [&](std::istream&, const std::function<void()>&) { read = true; });
    EXPECT_FALSE(read);
    const std::string messages = vtest::messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(
        messages.rfind("File \"" + path +
                           "\" is too large to read: reading its 4.0 TB (4398046511104 bytes) "
                           "takes about 12.0 TB (13194139533312 bytes) of memory, and ",
                       0),
        0u)
        << messages;
    EXPECT_NE(messages.find(" are available.\n"), std::string::npos) << messages;
    EXPECT_LT(vtest::processStatusKb("VmHWM:") - peakBefore, 16 * 1024) << "kB more at the peak";
    ZtGlobalErrorState.clear();

    // The memory available is the bound: a text that fits it is read.
    const uint64_t fits = std::min<uint64_t>(ZtAvailableMemory() / 8, uint64_t(1) << 20);
    GeneratedTextBuf small("HEAD\ngo\n", fits);
    std::istream smallIn(&small);
    plan.sizeHint = fits;
    ZtReadWhole(smallIn, plan, ZtGlobalErrorState,
                [&](std::istream&, const std::function<void()>&) { read = true; });
    EXPECT_TRUE(read);
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), "");
}

// The system refusing memory for a text of unknown size (a pipe, a file
// that says it is empty) ended the program ("Unable to allocate ... for the
// text of a stream."). It ends the text with an error; in a child whose
// address space is nearly full.
TEST(ZtStreamText, MemoryRefusedIsAnErrorOfTheRead_ItEndedTheProgram) {
    const vtest::ChildResult r = vtest::runInChild([] {
        if (!vtest::limitAddressSpace(64 * 1024))
            return 2;
        GeneratedTextBuf buf("text", uint64_t(1) << 30);
        std::istream in(&buf);
        ZtErrorState es;
        ZtStreamText text;
        if (text.readOn(in, 0, SIZE_MAX, es))
            return 3;
        std::printf("%s|%zu", vtest::messagesOf(es).c_str(), text.size());
        return 0;
    });
    ASSERT_EQ(r.signal, 0) << r.output;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.rfind("Unable to allocate ", 0), 0u) << r.output;
    EXPECT_NE(r.output.find(" bytes for a text.\n|"), std::string::npos) << r.output;
}

// A large text whose reader refused it left its memory kept for the next
// text (hundreds of megabytes resident after a refused file). After a
// refusal nothing is kept; after a read the reader took, the memory stays
// for the next one.
TEST_F(ZtReadWholeTest, KeepsNoMemoryAfterARefusal_ItKeptTheRefusedText) {
    const uint64_t size = uint64_t(64) << 20;
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "taken");
        ZtStreamText::releaseKept();
        const long before = vtest::processStatusKb("VmSize:");
        GeneratedTextBuf buf("HEAD\ngo\n", size);
        std::istream in(&buf);
        ZtWholeTextPlan plan;
        plan.sizeHint = size;
        ZtReadWhole(in, plan, ZtGlobalErrorState, [&](std::istream&, const std::function<void()>&) {
            if (refuse)
                ZtError("Refused.");
        });
        const long kept = vtest::processStatusKb("VmSize:") - before;
        if (refuse)
            EXPECT_LT(kept, 8 * 1024) << "kB still mapped";
        else
            EXPECT_GE(kept, static_cast<long>(size / 1024)) << "kB still mapped";
        ZtGlobalErrorState.clear();
    }
    ZtStreamText::releaseKept();
}

TEST(ZtOFStream, WritesAFile) {
    vtest::TempDir dir;
    std::string path = dir.file("out.txt");
    {
        ZtOFStream out(path.c_str());
        ASSERT_TRUE(out.good());
        out << "line " << 1.25 << '\n';
    }
    EXPECT_EQ(vtest::readFile(path), "line 1.25\n");
    ZtOFStream bad((dir.path() + "/missing/x").c_str());
    EXPECT_FALSE(bad.is_open());
}

TEST(ZtNumberWriters, PrecisionAndRestoredFlags) {
    struct Case {
        void (*write)(std::ostream&);
        const char* expected;
    };
    const Case cases[] = {
        {[](std::ostream& os) { ZtPrintPrecise(os, 0.1); }, "0.1"},
        {[](std::ostream& os) { ZtPrintPrecise(os, 1.0 / 3.0); }, "0.3333333333333333"},
        {[](std::ostream& os) { ZtPrintPrecise(os, 1e20); }, "1e+20"},
        {[](std::ostream& os) { ZtPrintPrecise(os, -2.0); }, "-2"},
        {[](std::ostream& os) { ZtWriteFloatExact(os, 0.1f); }, "0.100000001"},
        {[](std::ostream& os) { ZtWriteFloatExact(os, 1.0f / 3.0f); }, "0.333333343"},
        {[](std::ostream& os) { ZtWriteFloatExact(os, 16777216.0f); }, "16777216"},
        {[](std::ostream& os) { ZtWriteFixed(os, 3, 2.0); }, "2.000"},
        {[](std::ostream& os) { ZtWriteFixed(os, 2, 1.0f / 3.0f); }, "0.33"},
        {[](std::ostream& os) { ZtWriteFixed(os, 0, 2.5e6); }, "2500000"},
    };
    for (const Case& c : cases) {
        ZtOSStream os;
        c.write(os);
        EXPECT_EQ(bytesOf(os.str()), c.expected);
    }

    // The stream's own settings come back after each writer.
    std::ostringstream os;
    os << std::setprecision(3) << std::fixed;
    ZtWriteFixed(os, 5, 1.0);
    os << ' ';
    ZtWriteFloatExact(os, 1.5f);
    os << ' ' << 1234.5;
    EXPECT_EQ(os.str(), "1.00000 1.5 1234.500");
    EXPECT_EQ(os.precision(), 3);
    EXPECT_TRUE(os.flags() & std::ios_base::fixed);

    // Read back, the exact float is the same float.
    for (float f : {0.1f, 1.0f / 3.0f, 3.4028235e38f, 1.17549435e-38f, -123.456f}) {
        ZtOSStream out;
        ZtWriteFloatExact(out, f);
        float back = 0;
        ASSERT_TRUE(out.str().toFloat(&back));
        EXPECT_EQ(back, f);
    }
}

TEST(ZtChunkBuffer, CollectsTextAcrossChunks) {
    ZtChunkBuffer empty;
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.chunkCount(), 1);
    ZtStr none = empty.toStr();
    EXPECT_FALSE(none.isNull());
    EXPECT_EQ(none.length(), 0);

    ZtChunkBuffer b;
    std::string expected;
    for (int i = 0; i < 2500; ++i) {
        char c = static_cast<char>('0' + i % 10);
        b.put(c);
        expected += c;
    }
    EXPECT_EQ(b.chunkCount(), 3);
    EXPECT_EQ(b.length(), 2500);
    EXPECT_EQ(bytesOf(b.toStr()), expected);

    // Exactly one chunk full: the next character starts the second one.
    ZtChunkBuffer full;
    for (int i = 0; i < 1024; ++i) full.put('z');
    EXPECT_EQ(full.chunkCount(), 1);
    EXPECT_EQ(full.length(), 1024);
    full.put('!');
    EXPECT_EQ(full.chunkCount(), 2);
    std::string copy(1025, '\0');
    full.copyTo(&copy[0]);
    EXPECT_EQ(copy, std::string(1024, 'z') + "!");
}

namespace {
// A numeric punctuation that groups thousands and uses a decimal comma.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
}  // namespace

TEST(ZtStreams, NumbersIgnoreTheGlobalLocale) {
    auto r = vtest::runInChild([] {
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
        ZtOSStream os;
        os << 1234567 << ' ' << 2.5 << ' ';
        ZtWriteFixed(os, 1, 1234.25);
        int i = 0;
        double d = 0;
        ZtISStream is("7654321 0.75");
        is >> i >> d;
        os << ' ' << i << ' ' << d;
        vtest::TempDir dir;
        {
            ZtOFStream out(dir.file("n").c_str());
            out << 1234567 << ' ' << 0.5;
        }
        os << ' ' << vtest::readFile(dir.file("n"));
        std::fputs(os.str().chars(), stdout);
        return 0;
    });
    EXPECT_EQ(r.output, "1234567 2.5 1234.2 7654321 0.75 1234567 0.5");
}

// ZtReadLine: a line ended by '\n', the last line without one, the end of
// the input, and a line longer than the bound, which is not gathered past
// it.
TEST(ZtReadLine, LinesTheLastLineAndTheBound) {
    ZtGlobalErrorState.clear();
    const std::string chunkSized(4095, 'c'), twoChunks(8190, 'd');
    struct Case {
        std::string text;
        std::string read;  // each read as "Line:<text>", "Last:<text>" or "TooLong"
    };
    const Case cases[] = {
        {"a\n\nb", "Line:a Line: Last:b Last:"},
        {"a\n", "Line:a Last:"},
        {"", "Last:"},
        {chunkSized + "\n" + twoChunks + "\nx",
         "Line:" + chunkSized + " Line:" + twoChunks + " Last:x Last:"},
        {chunkSized, "Last:" + chunkSized + " Last:"},
        {"r\r\n", "Line:r\r Last:"},
        {std::string(ZtMaxTextLine, 'm') + "\nnext\n",
         "Line:" + std::string(ZtMaxTextLine, 'm') + " Line:next Last:"},
        {std::string(ZtMaxTextLine + 1, 'm') + "\nnext\n", "TooLong"},
        {std::string(ZtMaxTextLine + 5000, 'm'), "TooLong"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::string read, line;
        for (int i = 0; i < 10; ++i) {
            const ZtLineRead r = ZtReadLine(in, line);
            read += read.empty() ? "" : " ";
            if (r == ZtLineRead::TooLong) {
                read += "TooLong";
                EXPECT_TRUE(line.empty());
                EXPECT_TRUE(in.fail() && !in.eof());
                EXPECT_EQ(
                    std::string(ZtGlobalErrorState.message()->text().chars()),
                    "Line longer than 4194304 characters: \"" + std::string(40, 'm') + "...\".");
                ZtGlobalErrorState.clear();
                break;
            }
            read += (r == ZtLineRead::Line ? "Line:" : "Last:") + line;
            if (r == ZtLineRead::Last) {
                EXPECT_EQ(in.fail(), line.empty());
                if (line.empty())
                    break;
            }
        }
        EXPECT_EQ(read, c.read) << c.text.substr(0, 20);
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    }
}

// The line and word readers of ZtStr stop at the bound with a message and
// a null string, the stream failed.
TEST(ZtReadLine, StringLinesAndWordsStopAtTheBound) {
    ZtGlobalErrorState.clear();
    const std::string huge(ZtMaxTextLine + 1, 'w');
    std::istringstream lines(huge + "\nnext\n");
    ZtStr s("before");
    s.getLine(lines);
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(lines.fail());
    EXPECT_EQ(std::string(ZtGlobalErrorState.message()->text().chars()),
              "Line longer than 4194304 characters: \"" + std::string(40, 'w') + "...\".");
    ZtGlobalErrorState.clear();

    std::istringstream words("  " + huge + " next");
    s = "before";
    s.readWord(words);
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(words.fail());
    EXPECT_EQ(std::string(ZtGlobalErrorState.message()->text().chars()),
              "Word longer than 4194304 characters: \"" + std::string(40, 'w') + "...\".");
    ZtGlobalErrorState.clear();

    // Within the bound a zero byte ends the string as it ends its text.
    std::istringstream zero(std::string("ab\0cd\r\nnext", 11));
    s.getLine(zero);
    EXPECT_EQ(bytesOf(s), "ab");
    s.getLine(zero);
    EXPECT_EQ(bytesOf(s), "next");
    EXPECT_TRUE(zero.good());
}

TEST(ZtCountLineEnds, EveryPlaceAndLength) {
    std::string text(100, 'x');
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = '\n';
    for (size_t from = 0; from < 20; ++from)
        for (size_t to = from; to <= text.size(); to += 3) {
            int64_t expected = 0;
            for (size_t i = from; i < to; ++i)
                expected += text[i] == '\n';
            EXPECT_EQ(ZtCountLineEnds(text.data() + from, text.data() + to), expected)
                << from << " " << to;
        }
}

// Texts long enough that the counts of many rounds add up: every byte a
// line end (a per-byte sum that wrapped would lose multiples of 256), and
// every other.
TEST(ZtCountLineEnds, LongTexts) {
    const std::string allEnds(100003, '\n');
    EXPECT_EQ(ZtCountLineEnds(allEnds.data(), allEnds.data() + allEnds.size()), 100003);
    std::string everyOther(200001, 'x');
    for (size_t i = 1; i < everyOther.size(); i += 2)
        everyOther[i] = '\n';
    EXPECT_EQ(ZtCountLineEnds(everyOther.data(), everyOther.data() + everyOther.size()), 100000);
    EXPECT_EQ(ZtCountLineEnds(everyOther.data() + 1, everyOther.data() + 16 * 255 * 3 + 1),
              16 * 255 * 3 / 2);
}

// A buffer that loads a few bytes at a time keeps what it hands out from a
// mark on, across its loads, until the next mark, and nothing past the
// bound.
TEST(ZtLineCountingBuf, KeepsTheTextFromAMarkAcrossLoads) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word" + std::to_string(i) + (i % 3 == 0 ? "\n" : " ");
    for (size_t load : {size_t(1), size_t(7), text.size()}) {
        SCOPED_TRACE(load);
        ZtTextStream in(text, load);
        auto& buf = dynamic_cast<ZtLineCountingBuf&>(*in.rdbuf());
        std::string kept = "before ";
        EXPECT_FALSE(buf.appendKept(kept)) << "nothing marked";
        EXPECT_EQ(kept, "before ");
        std::string word;
        in >> word >> word;
        buf.keepFromNext();
        const size_t from = text.find(" word2");
        in >> word >> word >> word;
        EXPECT_EQ(buf.keptSize(), text.find(" word5") - from);
        EXPECT_TRUE(buf.appendKept(kept));
        EXPECT_EQ(kept, "before " + text.substr(from, text.find(" word5") - from));
        // A new mark starts again.
        buf.keepFromNext();
        in >> word;
        kept.clear();
        EXPECT_TRUE(buf.appendKept(kept));
        EXPECT_EQ(kept, " word5");
    }
    // Past the bound nothing is kept, until the next mark.
    const std::string lines = std::string(ZtLineCountingBuf::kMostKept, 'x') + "\nlast\n";
    ZtTextStream in(lines, 4096);
    auto& buf = dynamic_cast<ZtLineCountingBuf&>(*in.rdbuf());
    buf.keepFromNext();
    std::string line, kept;
    std::getline(in, line);
    EXPECT_EQ(buf.keptSize(), ZtLineCountingBuf::kMostKept + 1);
    EXPECT_FALSE(buf.appendKept(kept));
    EXPECT_TRUE(kept.empty());
    buf.keepFromNext();
    std::getline(in, line);
    EXPECT_TRUE(buf.appendKept(kept));
    EXPECT_EQ(kept, "last\n");
}

// Skipping lines in bulk leaves the buffer at the start of the line asked
// for, its line counted, whatever the loads; the end of the input comes
// first when there are fewer lines.
TEST(ZtLineCountingBuf, SkipsLinesInBulk) {
    std::string text;
    for (int i = 1; i <= 1000; ++i)
        text += std::to_string(i) + (i % 10 == 0 ? "\n\n" : "\n");
    for (size_t load : {size_t(1), size_t(13), size_t(4096)}) {
        SCOPED_TRACE(load);
        ZtTextStream in(text, load);
        auto& buf = dynamic_cast<ZtLineCountingBuf&>(*in.rdbuf());
        std::string word;
        in >> word;  // "1", on line 1
        ASSERT_TRUE(buf.skipLines(12));
        EXPECT_EQ(ZtStreamLine(in), 13);
        in >> word;
        EXPECT_EQ(word, "12");  // line 11 is the blank after 10
        ASSERT_TRUE(buf.skipLines(1000));
        EXPECT_EQ(ZtStreamLine(in), 1013);
        EXPECT_FALSE(buf.skipLines(200)) << "fewer lines left";
    }
}
