#include "base/ZtFileInBuf.h"

#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "base/ZtNumberReader.h"
#include "base/ZtRegularFileStream.h"
#include "base/ZtStream.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <functional>
#include <sstream>
#include <string>

namespace {

using vtest::messagesOf;

// A regular file whose first read the system refuses with EIO, as a file on
// a bad disk block or a network mount that went away refuses it.
const char* const kRefusesReads = "/proc/self/mem";

}  // namespace

// The standard file buffer threw std::ios_failure on a failed read(2), and
// what reads the buffer directly (a text read whole through sgetn, the
// number and tag readers through sgetc and snextc) let it end the program.
// Each way of reading a file sees the end of its input instead, with the
// system's reason and the file's name on the error state, once.
TEST(ZtFileInBuf, ARefusedReadEndsTheInputWithTheSystemsReason_ItEndedTheProgram) {
    vtest::TempDir dir;
    const std::string gz = dir.file("mem.gz"), z = dir.file("mem.Z");
    for (const std::string& link : {gz, z})
        ASSERT_EQ(::symlink(kRefusesReads, link.c_str()), 0);
    const auto refused = [](const std::string& path) {
        return "Input/output error\nUnable to read \"" + path + "\".\n";
    };

    using Read = std::function<void(std::istream&)>;
    const Read whole = [](std::istream& in) {
        ZtStreamText text(in, 0);
        EXPECT_EQ(text.size(), 0u);
    };
    const Read number = [](std::istream& in) {
        ZtNumberReader numbers(in);
        int n = 0;
        EXPECT_FALSE(numbers.read(n));
    };
    const Read line = [](std::istream& in) {
        std::string text;
        EXPECT_EQ(ZtReadLine(in, text), ZtLineRead::Last);
        EXPECT_EQ(text, "");
    };
    const struct {
        const char* how;
        std::string path;
        Read read;
        std::string messages;
    } cases[] = {
        {"read whole", kRefusesReads, whole, refused(kRefusesReads)},
        {"a number", kRefusesReads, number, refused(kRefusesReads)},
        {"a line", kRefusesReads, line, refused(kRefusesReads)},
        {"through zlib", gz, whole, refused(gz)},
        // The decoder reads the file: what the system told it is the last
        // line it wrote to its standard error.
        {"through gzip", z, line,
         "gzip: stdin: Input/output error\nThe command 'gzip' failed with exit status 1.\n"
         "Unable to read \"" +
             z + "\".\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " from " + c.path);
        ZtErrorState es;
        ZtCompIFStream in(c.path.c_str(), &es);
        ASSERT_TRUE(in.is_open()) << messagesOf(es);
        c.read(in);
        EXPECT_EQ(messagesOf(es), c.messages);
        EXPECT_FALSE(in.close()) << "the text read is not the file";
        EXPECT_EQ(messagesOf(es), c.messages) << "reported once";
    }
    // The stream of the toolkit's own small files, by its lines.
    ZtErrorState es;
    {
        ZtRegularFileIStream in(kRefusesReads, &es);
        ASSERT_TRUE(in.isOpen()) << messagesOf(es);
        std::string text;
        EXPECT_FALSE(std::getline(in, text));
    }
    EXPECT_EQ(messagesOf(es), refused(kRefusesReads));
}

// A reader that failed asks whether its file gave it no text to judge: the
// report of a failed read, or of an empty input, then stands alone. What
// was said before the reader started stays; what the reader said after the
// report goes; an empty input noted before the reader started is another
// reader's.
TEST(ZtFileInBuf, AReaderThatFailedTakesBackWhatItSaidAfterAFailedRead) {
    ZtErrorState es;
    es.addError("Before the read.");
    {
        const ZtErrorMark mark(es);
        vtest::ReadFailsAfter in("1 2 3", "cut", &es);
        std::string text;
        std::getline(in, text);
        es.addError("What the reader found wrong.");
        EXPECT_TRUE(ZtNoTextToJudge(in, mark, es));
        EXPECT_EQ(messagesOf(es),
                  "Before the read.\nConnection reset by peer\nUnable to read \"cut\".\n");
    }
    es.clear();
    std::istringstream empty("");
    ZtAddEmptyInput(empty, es);
    const ZtErrorMark later(es);
    es.addError("A later reader's own complaint.");
    EXPECT_FALSE(ZtNoTextToJudge(empty, later, es));
    EXPECT_EQ(messagesOf(es), "File is empty.\nA later reader's own complaint.\n");
}
