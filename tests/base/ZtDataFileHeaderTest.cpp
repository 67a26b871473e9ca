/*
 * Exercises reading and writing the two-line header of a data file: an id line, then "v" and a
 * version number. The reader tables run each input with a fresh error state and a version preset
 * to -1, then compare result, messages and version, so a refused header must report its one
 * message and leave the version alone. Writers are checked by their exact text, by reading it back
 * and through buffers that stop taking characters at a chosen point. The last test covers input
 * that fails or is empty, where the message naming the file must stand alone.
 */
#include "base/ZtDataFileHeader.h"

#include "base/ZtRegularFileStream.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

using vtest::messagesOf;

// What messagesOf gives for a state holding just this message ("": none).
std::string asMessages(const char* message) { return *message ? std::string(message) + "\n" : ""; }

// The id followed by filler up to n characters.
std::string lineOf(const char* id, size_t n) {
    // resize would also cut an id longer than n, so n must be at least the length of the id.
    std::string s(id);
    s.resize(n, 'x');
    return s;
}

}  // namespace

TEST(ZtDataFileHeader, StreamReader) {
    const char* hist = ZtDirHistoryFileId;
    struct Case {
        std::string input;
        ZtHeaderIdTest test;
        const char* id;
        const char* message;   // "" when accepted
        float version;
    };
    // The id line may have 80 characters; 81 is refused. With 1.0 as the application's version,
    // 1.00 and 1.99 pass while 0.99 and 2.0 do not, so the whole part has to match. StartsWith
    // respects case and allows text after the id; WholeLine refuses even one trailing blank.
    const Case cases[] = {
        {std::string(hist) + "\nv1.00\n", ZtHeaderIdTest::StartsWith, hist, "", 1.0f},
        {std::string(hist) + " extra text\nv1.5\n", ZtHeaderIdTest::StartsWith, hist, "", 1.5f},
        {lineOf(hist, 80) + "\nv1.00\n", ZtHeaderIdTest::StartsWith, hist, "", 1.0f},
        {lineOf(hist, 81) + "\nv1.00\n", ZtHeaderIdTest::StartsWith, hist, "Error reading file.",
         0},
        {"", ZtHeaderIdTest::StartsWith, hist, "File is empty.", 0},
        {"halvern directory history file\nv1.00\n", ZtHeaderIdTest::StartsWith, hist,
         "Invalid datafile header id.", 0},
        {"Halvern Directory\nv1.00\n", ZtHeaderIdTest::StartsWith, hist,
         "Invalid datafile header id.", 0},
        {std::string(hist) + "\nv1.99\n", ZtHeaderIdTest::StartsWith, hist, "", 1.99f},
        {std::string(hist) + "\nv2.0\n", ZtHeaderIdTest::StartsWith, hist,
         "Unsupported datafile version 2.00.  Application uses version 1.00.", 0},
        {std::string(hist) + "\nv0.99\n", ZtHeaderIdTest::StartsWith, hist,
         "Unsupported datafile version 0.99.  Application uses version 1.00.", 0},
        {std::string(hist) + "\nvx\n", ZtHeaderIdTest::StartsWith, hist,
         "Unable to read datafile version number.", 0},
        {std::string(hist) + "\n", ZtHeaderIdTest::StartsWith, hist,
         "Unable to read datafile version number.", 0},
        // The mapping file: 1.9 is version 1.
        {std::string(ZtMappingFileId) + "\nv1.9\n", ZtHeaderIdTest::StartsWith, ZtMappingFileId, "",
         1.9f},
        // Sysvar files compare the whole line.
        {std::string(ZtSysVarFileId) + "\nv1.00\n", ZtHeaderIdTest::WholeLine, ZtSysVarFileId, "",
         1.0f},
        {std::string(ZtSysVarFileId) + " \nv1.00\n", ZtHeaderIdTest::WholeLine, ZtSysVarFileId,
         "Invalid datafile header id.", 0},
        {std::string(ZtSysVarBinaryFileId) + "\nv1.00\n", ZtHeaderIdTest::WholeLine, ZtSysVarFileId,
         "Invalid datafile header id.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::istringstream in(c.input);
        ZtErrorState es;
        // -1 is not a version any case expects, so it shows whether a failing read has touched the
        // caller's variable.
        float version = -1;
        bool ok = *c.message == '\0';
        EXPECT_EQ(ZtReadDataFileHeader(in, c.id, 1.0, &version, es, c.test), ok);
        EXPECT_EQ(messagesOf(es), asMessages(c.message));
        EXPECT_EQ(version, ok ? c.version : -1);
    }

    // The rest of the version line stays in the stream; the global state is
    // the default.
    ZtGlobalErrorState.clear();
    std::istringstream in(std::string(ZtShortCutFileId) + "\nv1.00 rest\nnext\n");
    // The version pointer may be null when the caller does not need the number.
    EXPECT_TRUE(ZtReadDataFileHeader(in, ZtShortCutFileId, 1.0, nullptr));
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, " rest");
    std::istringstream bad("nothing\n");
    EXPECT_FALSE(ZtReadDataFileHeader(bad, ZtShortCutFileId, 1.0, nullptr));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Invalid datafile header id.\n");
    ZtGlobalErrorState.clear();

    // The steps on their own, for formats that tell ids apart.
    std::istringstream two(std::string(ZtSysVarBinaryFileId) + "\nv1.00\n");
    ZtStr line;
    float v = 0;
    // A caller can read the id line first, choose the format by it and then check the version. The
    // line arrives without its line end, and the version read stops directly before the next one,
    // as the final get shows.
    EXPECT_TRUE(ZtReadDataFileIdLine(two, &line));
    EXPECT_TRUE(line == ZtSysVarBinaryFileId);
    EXPECT_TRUE(ZtReadDataFileVersion(two, 1.0, &v));
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(two.get(), '\n');
}

TEST(ZtDataFileHeader, CStdioReader) {
    const char* id = ZtMappingFileId;
    struct Case {
        std::string input;
        const char* message;
        float version;
    };
    // This reader takes at most 30 characters of the id line, skips one more without looking at it
    // and then reads a number. After 29 characters and the line end, the skipped one is the "v".
    // After 31 characters it is the last "x", so the number that follows the line end is read
    // although no "v" precedes it.
    const Case cases[] = {
        {std::string(id) + "\nv1.0\n", "", 1.0f},
        // 29 characters and the line end fill the buffer.
        {lineOf(id, 29) + "\nv1.0\n", "", 1.0f},
        // One more: the line end is the skipped character and the "v" cannot
        // be read as a number.
        {lineOf(id, 30) + "\nv1.0\n", "Unable to read datafile version number.", 0},
        {lineOf(id, 31) + "\n1.5\n", "", 1.5f},
        {"", "Unable to read file.", 0},
        {"Zelk Graphic Model File\nv1.0\n", "Invalid datafile header id.", 0},
        {std::string(id) + "\nv2.0\n",
         "Unsupported datafile version 2.00.  Application uses version 1.00.", 0},
        {std::string(id) + "\nv1.99\n", "", 1.99f},
        {std::string(id) + "\nvv\n", "Unable to read datafile version number.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // fmemopen wants a writable pointer and reads from this very buffer until the stream is
        // closed. The const input is therefore copied, and the copy must outlive f.
        std::string text = c.input;
        // A size of zero may be refused by fmemopen. An empty input gets a one-byte buffer
        // allocated by the call instead, and the fgetc below uses up that byte so that the reader
        // starts at the end.
        FILE* f = fmemopen(text.empty() ? nullptr : &text[0], text.size() + (text.empty() ? 1 : 0),
                           "r");
        ASSERT_NE(f, nullptr);
        if (text.empty())
            std::fgetc(f);   // an empty stream
        ZtErrorState es;
        float version = -1;
        bool ok = *c.message == '\0';
        EXPECT_EQ(ZtReadDataFileHeader(f, id, 1.0, &version, es), ok);
        EXPECT_EQ(messagesOf(es), asMessages(c.message));
        EXPECT_EQ(version, ok ? c.version : -1);
        std::fclose(f);
    }
}

TEST(ZtDataFileHeader, Writer) {
    std::ostringstream os;
    // Precision 3 marks the stream's own format. The header needs fixed notation with two digits
    // for "v1.00", and unless that is undone afterwards 1.0 / 3 would print as 0.33 and not as
    // 0.333.
    os.precision(3);
    EXPECT_TRUE(ZtWriteDataFileHeader(os, ZtDirConfigFileId, 1.0));
    EXPECT_EQ(os.str(), "Halvern Directory Configuration File\nv1.00\n");
    os << 2.5 << ' ' << 1.0 / 3;   // the stream's own format is kept
    EXPECT_EQ(os.str(), "Halvern Directory Configuration File\nv1.00\n2.5 0.333");

    std::ostringstream fixed;
    ZtErrorState es;
    // LeaveFixed skips the restoring, so numbers written after the header keep two decimals: 2.5
    // becomes 2.50.
    EXPECT_TRUE(ZtWriteDataFileHeader(fixed, ZtSysVarFileId, 1.0, es,
                                      ZtHeaderStreamFormat::LeaveFixed));
    fixed << 2.5;
    EXPECT_EQ(fixed.str(), "Zelk System Variable File\nv1.00\n2.50");

    std::ostringstream dof;
    // The last argument is the number of decimals in the version, so 1 gives "v1.0".
    EXPECT_TRUE(ZtWriteDataFileHeader(dof, ZtMappingFileId, 1.0, es,
                                      ZtHeaderStreamFormat::Restore, 1));
    EXPECT_EQ(dof.str(), "Zelk Graphic Mapping File\nv1.0\n");
    EXPECT_FALSE(es.hasMessages());

    // What is written reads back.
    std::istringstream back(os.str());
    float v = 0;
    EXPECT_TRUE(ZtReadDataFileHeader(back, ZtDirConfigFileId, 1.0, &v, es));
    EXPECT_EQ(v, 1.0f);

    struct Failure {
        size_t room;
        const char* message;
    };
    // The id has 25 characters and its line end makes 26. Room for 0 or 10 characters fails within
    // the id; room for 26 takes that line exactly, so the version is the first thing refused.
    const Failure failures[] = {{0, "Unable to write data file id."},
                                {10, "Unable to write data file id."},
                                {26, "Unable to write data file version."}};
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.room);
        vtest::FailingBuf buf(f.room);
        std::ostream limited(&buf);
        ZtErrorState failed;
        EXPECT_FALSE(ZtWriteDataFileHeader(limited, ZtMappingFileId, 1.0, failed));
        EXPECT_EQ(messagesOf(failed), asMessages(f.message));
    }
}

TEST(ZtDataFileHeader, GraphicReaders) {
    using K = ZtGraphicFileHeader;
    const std::string scaling = ZtScalingFileId, model = ZtModelFileId;
    struct Case {
        // Both model kinds share one id, so the version decides: 2.00 is accepted by either, while
        // ModelV2 refuses 1.99. The caller has to say which format it is about to read.
        K kind;
        std::string input;
        const char* message;
        float version;
    };
    // The graphic readers stop at 79 characters in the id line, one fewer than the common reader.
    // Blanks before and after the "v" are skipped, but a capital "V" is refused. Their version
    // messages have one blank before "Application" where the common reader has two, and the
    // comparison is exact, so the two wordings have to stay apart.
    const Case cases[] = {
        // The scaling file: exactly 1.00.
        {K::Scaling, scaling + "\nv1.00\n", "", 1.0f},
        {K::Scaling, lineOf(ZtScalingFileId, 79) + "\nv1.00\n", "", 1.0f},
        {K::Scaling, lineOf(ZtScalingFileId, 80) + "\nv1.00\n", "Unable to read from file.", 0},
        {K::Scaling, "", "File is empty.", 0},
        {K::Scaling, model + "\nv1.00\n", "Invalid datafile header id.", 0},
        {K::Scaling, scaling + "\n  v 1\n", "", 1.0f},
        {K::Scaling, scaling + "\nv1.01\n",
         "Unsupported datafile version 1.01. Application uses version 1.00.", 0},
        {K::Scaling, scaling + "\nv0.99\n",
         "Unsupported datafile version 0.99. Application uses version 1.00.", 0},
        {K::Scaling, scaling + "\nV1.00\n", "Version identifier not found.", 0},
        {K::Scaling, scaling + "\n", "Unable to read version identifier.", 0},
        {K::Scaling, scaling + "\nvx\n", "Unable to read datafile version number.", 0},
        // The version-1 model file: 1.00 through 2.00.
        {K::ModelV1, model + "\nv1.30\n", "", 1.3f},
        {K::ModelV1, model + " with more\nv1.00\n", "", 1.0f},
        {K::ModelV1, model + "\nv2.00\n", "", 2.0f},
        {K::ModelV1, model + "\nv0.99\n",
         "Unsupported datafile version 0.99. Application supports versions 1.00 through 2.00.", 0},
        {K::ModelV1, model + "\nv2.01\n",
         "Unsupported datafile version 2.01. Application supports versions 1.00 through 2.00.", 0},
        {K::ModelV1, "\nv1.00\n", "Invalid datafile type.", 0},
        {K::ModelV1, "Zelk Graphic\nv1.00\n", "Invalid datafile type.", 0},
        {K::ModelV1, lineOf(ZtModelFileId, 80) + "\nv1.00\n", "Unable to read from file.", 0},
        // The version-2 model file: exactly 2.00.
        {K::ModelV2, model + "\nv2\n", "", 2.0f},
        {K::ModelV2, model + "\nv 2.0\n", "", 2.0f},
        {K::ModelV2, model + "\nv2.00\n", "", 2.0f},
        {K::ModelV2, model + "\nv1.99\n",
         "Unsupported datafile version 1.99. Application supports version 2.00.", 0},
        {K::ModelV2, model + "\nv2.01\n",
         "Unsupported datafile version 2.01. Application supports version 2.00.", 0},
        {K::ModelV2, model + "\nv3.0\n",
         "Unsupported datafile version 3.00. Application supports version 2.00.", 0},
        {K::ModelV2, model + "\nV2.00\n", "Version identifier not found.", 0},
    };
    // Starting from an empty global state lets the check after the loop show that a reader given
    // its own error state reports nothing globally.
    ZtGlobalErrorState.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::istringstream in(c.input);
        ZtErrorState es;
        float version = -1;
        bool ok = *c.message == '\0';
        EXPECT_EQ(ZtReadGraphicFileHeader(in, c.kind, &version, es), ok);
        EXPECT_EQ(messagesOf(es), asMessages(c.message));
        EXPECT_EQ(version, ok ? c.version : -1);
    }
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    // The scaling reader skips the rest of the version line; the model
    // readers leave it.
    std::istringstream s(scaling + "\nv1.00 rest\nnext\n");
    EXPECT_TRUE(ZtReadGraphicFileHeader(s, K::Scaling, nullptr));
    std::string rest;
    // The scaling reader has used up " rest" and its line end, so reading by lines can go on at
    // once.
    std::getline(s, rest);
    EXPECT_EQ(rest, "next");
    std::istringstream m(model + "\nv1.30 rest\n");
    EXPECT_TRUE(ZtReadGraphicFileHeader(m, K::ModelV1, nullptr));
    // A model header ends right after the number. A caller that reads by lines gets the remainder
    // of the version line first, which is an empty string when nothing follows the number.
    std::getline(m, rest);
    EXPECT_EQ(rest, " rest");
}

TEST(ZtDataFileHeader, GraphicWriters) {
    using K = ZtGraphicFileHeader;
    struct Case {
        K kind;
        const char* text;
    };
    // The version written depends on the kind. Each text must also pass its own reader, so 1.30
    // has to stay within the 1.00 to 2.00 that ModelV1 accepts, and the other two must match
    // exactly.
    const Case cases[] = {{K::Scaling, "Zelk Graphic Scaling File\nv1.00\n"},
                          {K::ModelV1, "Zelk Graphic Model File\nv1.30\n"},
                          {K::ModelV2, "Zelk Graphic Model File\nv2.00\n"}};
    for (const Case& c : cases) {
        std::ostringstream os;
        ZtErrorState es;
        EXPECT_TRUE(ZtWriteGraphicFileHeader(os, c.kind, es));
        EXPECT_EQ(os.str(), c.text);
        std::istringstream back(os.str());
        EXPECT_TRUE(ZtReadGraphicFileHeader(back, c.kind, nullptr, es));
        EXPECT_FALSE(es.hasMessages());
    }
    std::ostringstream v1;
    ZtWriteGraphicFileHeader(v1, K::ModelV1);
    // The graphic writer leaves fixed notation with two decimals on the stream, where the common
    // writer restores the format unless told otherwise. Numbers that follow the header depend on
    // this.
    v1 << 0.5;
    EXPECT_EQ(v1.str(), "Zelk Graphic Model File\nv1.30\n0.50");   // fixed notation stays

    // The scaling id has 25 characters, one more than fits, so that write leaves the stream failed
    // although it returns true. The model id with its line end would take exactly 24; it is
    // refused because the same stream has already failed. The order of the two calls therefore
    // matters.
    vtest::FailingBuf idOnly(24);
    std::ostream limited(&idOnly);
    ZtErrorState es;
    EXPECT_TRUE(ZtWriteGraphicFileHeader(limited, K::Scaling, es));   // untested stream
    EXPECT_FALSE(ZtWriteGraphicFileHeader(limited, K::ModelV1, es));
    EXPECT_EQ(messagesOf(es), "Unable to write header id.\n");
    // The model id and its line end take 24 of the 26 characters, so the write breaks off inside
    // "v2.00" and the version is what gets reported.
    vtest::FailingBuf noVersion(26);
    std::ostream limited2(&noVersion);
    ZtErrorState es2;
    EXPECT_FALSE(ZtWriteGraphicFileHeader(limited2, K::ModelV2, es2));
    EXPECT_EQ(messagesOf(es2), "Unable to write header version.\n");
}

// A file that gives no text to judge: a read the system refuses, at once or
// after part of the header, and an empty file. The failed read was followed
// by what the header reader found wrong with the part read, and an empty
// file was "Error reading file." or "Unable to read from file.".
TEST(ZtDataFileHeader, AFileThatGivesNoTextIsSaidAlone_ItWasAnErrorInTheHeader) {
    vtest::TempDir dir;
    const std::string empty = dir.file("empty");
    vtest::writeFile(empty, "");
    // On Linux this file can be opened, but a read at its start fails with an input/output error
    // because nothing is mapped at address 0. That gives a real failing read without special
    // equipment.
    const std::string mem = "/proc/self/mem";
    using Open = std::function<std::unique_ptr<std::istream>(ZtErrorState&)>;
    const auto file = [](const std::string& path) -> Open {
        // The path is captured by value because the returned function runs later, when the
        // parameter may refer to a string that is gone. The same holds for the text in cutAfter,
        // which is often a temporary.
        return [path](ZtErrorState& es) {
            return std::make_unique<ZtRegularFileIStream>(path.c_str(), &es);
        };
    };
    const auto cutAfter = [](const std::string& text) -> Open {
        return [text](ZtErrorState& es) {
            return std::make_unique<vtest::ReadFailsAfter>(text, "cut", &es);
        };
    };
    using Read = std::function<bool(std::istream&, ZtErrorState&)>;
    // The two reader families get one signature here, so the table can pair either of them with
    // any kind of input.
    const Read common = [](std::istream& in, ZtErrorState& es) {
        return ZtReadDataFileHeader(in, ZtDirHistoryFileId, 1.0, nullptr, es);
    };
    const auto graphic = [](ZtGraphicFileHeader kind) -> Read {
        return [kind](std::istream& in, ZtErrorState& es) {
            return ZtReadGraphicFileHeader(in, kind, nullptr, es);
        };
    };
    // These texts are the system's reason, if there is one, and a line naming the file. A further
    // line about the header, such as "Invalid datafile header id.", would make the comparison
    // fail.
    const std::string ioError = "Input/output error\nUnable to read \"" + mem + "\".\n";
    const std::string emptyFile = "File \"" + empty + "\" is empty.\n";
    const std::string reset = "Connection reset by peer\nUnable to read \"cut\".\n";
    // The cuts fall at different stages. "Halvern Direct" ends inside the id, an id with its line
    // end passes the id check and fails when the version is read, and the added "v" fails where
    // the number should follow.
    const struct {
        const char* what;
        Read read;
        Open open;
        std::string messages;
    } cases[] = {
        {"refused at once", common, file(mem), ioError},
        {"empty", common, file(empty), emptyFile},
        {"refused in the id", common, cutAfter("Halvern Direct"), reset},
        {"refused before the version", common, cutAfter(std::string(ZtDirHistoryFileId) + "\n"),
         reset},
        {"scaling refused at once", graphic(ZtGraphicFileHeader::Scaling), file(mem), ioError},
        {"scaling empty", graphic(ZtGraphicFileHeader::Scaling), file(empty), emptyFile},
        {"scaling refused before the version", graphic(ZtGraphicFileHeader::Scaling),
         cutAfter(std::string(ZtScalingFileId) + "\n"), reset},
        {"model refused in the id", graphic(ZtGraphicFileHeader::ModelV1), cutAfter("Zelk"), reset},
        {"model empty", graphic(ZtGraphicFileHeader::ModelV2), file(empty), emptyFile},
        {"model refused in the version", graphic(ZtGraphicFileHeader::ModelV2),
         cutAfter(std::string(ZtModelFileId) + "\nv"), reset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZtErrorState es;
        // The stream is given the address of es, so es is declared first and is destroyed after
        // the stream.
        const std::unique_ptr<std::istream> in = c.open(es);
        EXPECT_FALSE(c.read(*in, es));
        // The whole list of messages is compared, so both a missing message and an extra one show.
        EXPECT_EQ(messagesOf(es), c.messages);
    }
}
