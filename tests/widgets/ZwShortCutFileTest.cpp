// The shortcut file: the exact text written, round trips, bad files with
// their messages (nothing applied), and saves that fail.
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/ShortCutTestSupport.h"

#include "widgets/ZwAccelerator.h"
#include "widgets/ZwShortCutFile.h"
#include "widgets/ZwShortCuts.h"

#include <X11/keysym.h>

#include <sys/stat.h>
#include <unistd.h>
#include <sstream>

namespace {

using vtest::A;
using vtest::C;
using vtest::S;

// Drives the writer, the reader and the header check of the shortcut file through the process-wide
// shortcut table and the global error state. A test defines records, saves or loads a text, then
// compares the exact messages and the table's text form from vtest::shortCutKeys(). Table, file id
// and error state outlive a single test, so the fixture empties the table on both sides and sets
// the file id again afterwards. Messages pile up until cleared, so they are cleared between two
// comparisons, as load() does for its callers.
class ZwShortCutFileTest : public vtest::GlobalErrorsCleared {
protected:
    void SetUp() override {
        vtest::GlobalErrorsCleared::SetUp();
        vtest::clearShortCuts();
    }
    void TearDown() override {
        vtest::clearShortCuts();
        // Some tests change the file id, which the writer and the header check both use; left in
        // place, it would make the next test write and expect a first line other than the one in
        // kHeader.
        ZwSetShortCutFileId(ZtStr());
        vtest::GlobalErrorsCleared::TearDown();
    }

    // Writes the table to a string stream, so no file is involved. A failed write marks the test
    // as failed but still returns whatever reached the stream.
    std::string written() {
        std::ostringstream os;
        EXPECT_TRUE(ZwWriteShortCuts(os));
        return os.str();
    }

    // Loads text from a file, returning the messages.
    std::string load(const std::string& text) {
        // The fixed name lets a caller build the expected "Unable to read" line from
        // dir.file("keys"); a second call overwrites the text of the first.
        std::string path = dir.file("keys");
        vtest::writeFile(path, text);
        ZwLoadShortCuts(path.c_str());
        std::string messages = vtest::messagesOf(ZtGlobalErrorState);
        // Cleared after the copy, so each call returns the messages of its own load. Callers must
        // judge the returned string, as the global state is empty by then.
        ZtGlobalErrorState.clear();
        return messages;
    }

    // GoogleTest builds a new fixture object for each test, so tests do not share this object.
    vtest::TempDir dir;
};

// The id line and the version line that must stand before the first block.
const char kHeader[] = "Zelk Short Cut File\nv1.00\n";

// The records cover the shapes a block can take: without modifiers there is no modifier line, one
// modifier gives a single MODIFIER line, two give a nested MODIFIERS section, and a record without
// a key is written with its FUNCTION alone. Blocks follow the order of definition.
TEST_F(ZwShortCutFileTest, WritesEachBlockAsTheFormatSays) {
    ZwDefineShortCut("help", XK_F1, 0);
    // The record holds the lower-case keysym, yet the file shows the key as "S".
    ZwDefineShortCut("save", XK_s, S | C);
    ZwDefineShortCut("jump", XK_Home, C | A);
    ZwDefineShortCut("select", XK_Left, S);
    ZwAddShortCut("quit");
    EXPECT_EQ(written(), std::string(kHeader) +
                             "SHORT_CUT {\n  FUNCTION: \"help\"\n  KEY: \"F1\"\n}\n"
                             "SHORT_CUT {\n  FUNCTION: \"save\"\n  KEY: \"S\"\n"
                             "  MODIFIERS {\n    KEY: \"Shift\"\n    KEY: \"Control\"\n  }\n}\n"
                             "SHORT_CUT {\n  FUNCTION: \"jump\"\n  KEY: \"Home\"\n"
                             "  MODIFIERS {\n    KEY: \"Control\"\n    KEY: \"Alt\"\n  }\n}\n"
                             "SHORT_CUT {\n  FUNCTION: \"select\"\n  KEY: \"Left\"\n"
                             "  MODIFIER: \"Shift\"\n}\n"
                             "SHORT_CUT {\n  FUNCTION: \"quit\"\n}\n");
    ZwSetShortCutFileId("Other Keys");
    // rfind with position 0 can match at the start only, so this is a prefix check: the id line
    // changes while the version line and the blocks stay the same.
    EXPECT_EQ(written().rfind("Other Keys\nv1.00\nSHORT_CUT {\n", 0), 0u);
}

TEST_F(ZwShortCutFileTest, RoundTripKeepsNamesWithQuotesAndBackslashes) {
    ZwDefineShortCut("say \"hi\"", XK_quotedbl, C);
    ZwDefineShortCut("back\\slash \\\"", XK_backslash, S | C | A);
    ZwDefineShortCut("help", XK_F1, 0);
    ZwDefineShortCut("keypad", XK_KP_Add, A);
    ZwAddShortCut("none");
    // The test has not made sub/dir, so the save must also create the parent directories.
    std::string path = dir.file("sub/dir/keys");
    ZwSaveShortCuts(path.c_str());
    ASSERT_EQ(vtest::messagesOf(ZtGlobalErrorState), "");
    std::string before = vtest::shortCutKeys();
    EXPECT_EQ(
        before,
        "say \"hi\"=Ctrl+\";back\\slash \\\"=Shift+Ctrl+Alt+\\;help=F1;keypad=Alt+Keypad +;none=;");
    // In the file a quote inside a value is preceded by a backslash, so the name say "hi" and the
    // key " both come out escaped; the table text above shows them plain.
    EXPECT_NE(vtest::readFile(path).find("  FUNCTION: \"say \\\"hi\\\"\"\n  KEY: \"\\\"\"\n"),
              std::string::npos);

    ZtArray<ZwShortCut> all;
    ZwGetShortCuts(all);
    // Emptying the keys first means that a load which did nothing could not pass the comparison
    // below.
    for (int i = 0; i < all.count; ++i)
        ZwClearShortCutKey(all.items[i].function);
    // "none" was saved without a KEY line, so loading has to take F9 away again, not just leave
    // the record alone.
    ZwSetShortCutKey("none", XK_F9, 0);
    ZwLoadShortCuts(path.c_str());
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), "");
    EXPECT_EQ(vtest::shortCutKeys(), before);
    EXPECT_TRUE(ZwCheckShortCutFile(path.c_str()));
}

// One load mixes the accepted variations: a comment line, keywords and modifier names in differing
// case, an alias that leads to its record, a name not yet in the table, and a block without a key.
// The unknown name becomes a transient record.
TEST_F(ZwShortCutFileTest, ReadingChangesOnlyKeysAndTakesCombinationsFromOthers) {
    ZwDefineShortCut("open", XK_o, C);
    ZwDefineShortCut("save", XK_s, C);
    ZwDefineShortCut("close", XK_w, C);
    ZwDefineShortCut("print", XK_p, C);
    ZwAddShortCutAlias("old print", "print");
    EXPECT_EQ(load(std::string(kHeader) +
                   "# a comment line\n"
                   "short_cut {\n  function: \"open\"\n  key: \"O\"\n  modifier: \"SHIFT\"\n"
                   "  Modifier: \"control\"\n}\n"
                   "SHORT_CUT {\n  FUNCTION: \"save\"\n  KEY: \"w\"\n  MODIFIER: \"Control\"\n}\n"
                   "SHORT_CUT {\n  FUNCTION: \"old print\"\n  KEY: \"F8\"\n}\n"
                   "SHORT_CUT {\n  FUNCTION: \"new one\"\n  KEY: \"Keypad 5\"\n"
                   "  MODIFIERS {\n    KEY: \"alt\"\n  }\n}\n"
                   "SHORT_CUT {\n  FUNCTION: \"close\"\n}\n"),
              "");
    // close lost Ctrl+W to save before its own block cleared it anyway;
    // the letter keeps the file's case.
    EXPECT_EQ(vtest::shortCutKeys(),
              "open=Shift+Ctrl+O;save=Ctrl+W;close=;print=F8;new one=Alt+Keypad 5(transient);");
    // The display text shows a capital W for either case, so the keysym itself is compared: the
    // file said "w".
    EXPECT_EQ(ZwShortCutRecords().items[1].key, static_cast<KeySym>(XK_w));
    // The defaults stay: a reset brings them back.
    ZwResetShortCuts();
    // "new one" came from the file and has no default, so the reset empties its key but keeps the
    // transient record.
    EXPECT_EQ(vtest::shortCutKeys(),
              "open=Ctrl+O;save=Ctrl+S;close=Ctrl+W;print=Ctrl+P;new one=(transient);");
}

// A key combination belongs to one record at a time. "a" moves from F2 to F4, then "b" takes F4
// and leaves "a" empty; "a" does not fall back to its default F2.
TEST_F(ZwShortCutFileTest, ALaterEntryWithTheSameKeyWins) {
    ZwDefineShortCut("a", XK_F2, 0);
    ZwDefineShortCut("b", XK_F3, 0);
    EXPECT_EQ(load(std::string(kHeader) + "SHORT_CUT {\n  FUNCTION: \"a\"\n  KEY: \"F4\"\n}\n"
                                          "SHORT_CUT {\n  FUNCTION: \"b\"\n  KEY: \"F4\"\n}\n"),
              "");
    EXPECT_EQ(vtest::shortCutKeys(), "a=;b=F4;");
}

// Each text also holds a valid block that would give "save" the key F2. Finding Ctrl+S afterwards
// shows that entries read before the error are dropped as well.
TEST_F(ZwShortCutFileTest, ABadFileChangesNothing) {
    const std::string good = "SHORT_CUT {\n  FUNCTION: \"save\"\n  KEY: \"F2\"\n}\n";
    // Messages run from the cause outwards: first the bad word, then the line, then the section.
    // The line naming the file comes last and is added in the loop.
    struct {
        std::string text;
        std::string messages;
    } cases[] = {
        {"Zelk Short Cut File\nv2.00\n" + good,
         "Unsupported datafile version 2.00.  Application uses version 1.00.\n"
         "Unable to validate datafile header.\nNot a valid Zelk Short Cut File.\n"},
        {"Zelk Long Cut File\nv1.00\n" + good,
         "Invalid datafile header id.\nUnable to validate datafile header.\n"
         "Not a valid Zelk Short Cut File.\n"},
        {std::string(kHeader) + good + "SHORT_CUT {\n  FUNCTION: \"x\"\n  KEY: \"S\"\n" +
             "  MODIFIER: \"meta\"\n}\n",
         "Unknown modifier \"meta\".\nUnable to read MODIFIER.\nUnable to read SHORT_CUT section.\n"},
        {std::string(kHeader) + good + "SHORT_CUT {\n  FUNCTION: \"x\"\n  KEY: \"S\"\n" +
             "  MODIFIERS {\n    KEY: \"Shift\"\n    KEY: \"Hyper\"\n  }\n}\n",
         "Unknown modifier \"Hyper\".\nUnable to read MODIFIER.\n\n"
         "Unable to read MODIFIERS section.\nUnable to read SHORT_CUT section.\n"},
        {std::string(kHeader) + good + "SHORT_CUT {\n  FUNCTION: \"x\"\n  KEY: \"S\"\n" +
             "  MODIFIERS {\n    WORD: \"Shift\"\n  }\n}\n",
         "Invalid keyword \"WORD\".\nUnable to read MODIFIERS section.\n"
         "Unable to read SHORT_CUT section.\n"},
        {std::string(kHeader) + good + "SHORT_CUT {\n  FUNCTION: \"x\"\n  KEY: \"xy\"\n}\n",
         "Invalid value for KEY in SHORT_CUT section.\nUnable to read SHORT_CUT section.\n"},
        {std::string(kHeader) + good + "SHORT_CUT {\n  FUNCTION: \"x\"\n  KEY: \"Left Shift\"\n}\n",
         "The modifier key \"Left Shift\" cannot be a short cut.\n"
         "Unable to read SHORT_CUT section.\n"},
        {std::string(kHeader) + good + "SHORT_CUT {\n  FUNCTION: \"x\"\n  KEY: F5\n}\n",
         "Unable to read value for KEY.\nUnable to read SHORT_CUT section.\n"},
        {std::string(kHeader) + good + "SHORT_CUT {\n  FUNCTION: x\n}\n",
         "Unable to read value for FUNCTION.\nUnable to read SHORT_CUT section.\n"},
        {std::string(kHeader) + good + "SHORT_CUT {\n  KEY: \"F5\"\n}\n",
         "No FUNCTION specified in SHORT_CUT section.\nUnable to read SHORT_CUT section.\n"},
        {std::string(kHeader) + good + "SHORT_CUT {\n  FUNCTION: \"x\"\n  COLOR: \"red\"\n}\n",
         "Invalid keyword \"COLOR\".\nUnable to read SHORT_CUT section.\n"},
        {std::string(kHeader) + good + "SHORTCUT {\n  FUNCTION: \"x\"\n}\n",
         "Invalid keyword \"SHORTCUT\".\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from the same single record, so a change made by one case cannot show
        // up in the next.
        vtest::clearShortCuts();
        ZwDefineShortCut("save", XK_s, C);
        std::string path = dir.file("keys");
        EXPECT_EQ(load(c.text), c.messages + "Unable to read \"" + path + "\".\n");
        EXPECT_EQ(vtest::shortCutKeys(), "save=Ctrl+S;");
    }
}

// A shortcut file that gives no text to judge: empty, refused at once,
// refused part way. Its one report stands alone and nothing is applied; an
// empty file was "Error reading file." with the header's context and the
// file's name, a refused read got its line twice, and the entries read
// before a failed read were applied.
TEST_F(ZwShortCutFileTest, AFileThatGivesNoTextIsReportedAlone_ItWasJudged) {
    // On Linux /proc/self/mem can be opened, but a read at offset 0 fails with an input/output
    // error because nothing is mapped there. That gives a file refused at the first read.
    const std::string empty = dir.file("empty"), refused = "/proc/self/mem";
    vtest::writeFile(empty, "");
    for (const auto& c :
         {std::make_pair(empty, "File \"" + empty + "\" is empty.\n"),
          std::make_pair(refused, "Input/output error\nUnable to read \"" + refused + "\".\n")}) {
        SCOPED_TRACE(c.first);
        vtest::clearShortCuts();
        ZwDefineShortCut("save", XK_s, C);
        ZwLoadShortCuts(c.first.c_str());
        EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), c.second);
        ZtGlobalErrorState.clear();
        // The header check must give the same single report as the load, hence the clearing in
        // between.
        EXPECT_FALSE(ZwCheckShortCutFile(c.first.c_str()));
        EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), c.second);
        ZtGlobalErrorState.clear();
        EXPECT_EQ(vtest::shortCutKeys(), "save=Ctrl+S;");
    }
    const std::string text = std::string(kHeader) +
                             "SHORT_CUT {\n  FUNCTION: \"save\"\n  KEY: \"F2\"\n}\n" +
                             "SHORT_CUT {\n  FUNCTION: \"open\"\n  KEY: \"F3\"\n}\n";
    // The cuts fall inside the id line (7 characters), right before the second block, and before
    // its closing brace. The header is 26 characters long, so a search from 40 skips the first
    // SHORT_CUT; dropping 3 characters removes the last brace and the line ends around it.
    for (const size_t cut : {size_t(7), text.find("SHORT_CUT", 40), text.size() - 3}) {
        SCOPED_TRACE(cut);
        vtest::clearShortCuts();
        ZwDefineShortCut("save", XK_s, C);
        vtest::ReadFailsAfter in(text.substr(0, cut), "keys", &ZtGlobalErrorState);
        // With the second cut a whole block has already been read when the stream fails, and
        // "save" must still keep Ctrl+S.
        EXPECT_FALSE(ZwReadShortCuts(in));
        EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState),
                  "Connection reset by peer\nUnable to read \"keys\".\n");
        ZtGlobalErrorState.clear();
        EXPECT_EQ(vtest::shortCutKeys(), "save=Ctrl+S;");
    }
}

TEST_F(ZwShortCutFileTest, HeaderChecks) {
    std::string path = dir.file("keys");
    // The id is matched as the start of the line and a different minor version passes, whereas the
    // major version 2 is refused in ABadFileChangesNothing.
    vtest::writeFile(path, "Zelk Short Cut File with more text\nv1.42\n");
    EXPECT_TRUE(ZwCheckShortCutFile(path.c_str()));
    vtest::writeFile(path, "Zelk Graphic Model File\nv1.00\n");
    EXPECT_FALSE(ZwCheckShortCutFile(path.c_str()));
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState),
              "Invalid datafile header id.\nUnable to validate datafile header.\n");
    ZtGlobalErrorState.clear();
    // The file refused a moment ago is now accepted, because the check compares with the current
    // id.
    ZwSetShortCutFileId("Zelk Graphic Model File");
    EXPECT_TRUE(ZwCheckShortCutFile(path.c_str()));
    EXPECT_FALSE(ZwCheckShortCutFile(dir.file("missing").c_str()));
    // Cleared so that the error found below must come from the load and not from the check.
    ZtGlobalErrorState.clear();
    ZwLoadShortCuts(dir.file("missing").c_str());
    EXPECT_TRUE(ZtGlobalErrorState.isError());
}

TEST_F(ZwShortCutFileTest, AFailedSaveLeavesTheOldFileAsItWas) {
    ZwDefineShortCut("save", XK_s, C);
    std::string path = dir.file("keys");
    // The file is made writable for everyone but its directory is not. A save that wrote straight
    // into the old file would succeed for the child's user, so the expected error also shows that
    // the save needs the directory.
    vtest::writeFile(path, "old contents\n");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(path.c_str(), 0666);
    // A child process is used because giving up the user id cannot be undone for the rest of the
    // test run.
    vtest::ChildResult r = vtest::runInChild([&] {
        // The group goes first: after setuid the process may no longer change its group. The
        // switch needs a process allowed to change ids, and code 100 sets its failure apart from
        // the 1 of a wrong result.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return 100;
        ZwSaveShortCuts(path.c_str());
        std::string m = vtest::messagesOf(ZtGlobalErrorState);
        // The child's error state is not visible to the parent, so the messages travel through its
        // output and appear if the exit code is wrong.
        std::printf("%s", m.c_str());
        return ZtGlobalErrorState.isError() && vtest::newestMessage(ZtGlobalErrorState) ==
                                                   "Unable to save \"" + path + "\"."
                   ? 0
                   : 1;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(vtest::readFile(path), "old contents\n");
    // No partly written file may stay behind next to the old one.
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"keys"});

    // A parent that cannot be made.
    vtest::writeFile(dir.file("plain"), "x");
    // "plain" is a regular file, so no directory can be made below it, whatever rights the process
    // has.
    ZwSaveShortCuts(dir.file("plain/sub/keys").c_str());
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState),
              "Unable to create parent directory for file \"" + dir.file("plain/sub/keys") + "\".");
}

}  // namespace
