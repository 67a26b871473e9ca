/*
 * Tests the directory history: named contexts, each with a list of directories, newest first, held
 * in memory and mirrored to a text file. Typically one object adds directories and a second one
 * loads the same file, so writer and reader are checked against each other. Errors collect in
 * ZtGlobalErrorState, which the tests share, so each test has to take its messages out before it
 * ends. Tests that change the data directory or the current workspace run in a child process,
 * because those settings belong to the whole process.
 */
#include "base/ZtDirHistory.h"

#include "base/ZtDirLayout.h"
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using V = std::vector<std::string>;

V dirsOf(const ZtDirHistLib& h, const char* context) {
    ZtList<ZtStr> out;
    // The list starts with an entry that must disappear: getDirs has to replace the contents, also
    // for a context that does not exist, and not append to them.
    out.append("stale");
    h.getDirs(context, out);
    V v;
    for (const ZtStr& d : out.items())
        v.push_back(d.chars());
    return v;
}

// Names come in stored order with duplicates kept, so tests can see both the order and a context
// that was read twice.
V contextNames(const ZtDirHistLib& h) {
    V v;
    for (const ZtDirHistContext& c : h.contexts.items())
        v.push_back(c.name.chars());
    return v;
}

// The global state's messages (vtest::messagesOf); the state is cleared.
std::string takeMessages() {
    // The text is copied out before clear, which would discard it.
    std::string messages = vtest::messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    return messages;
}

// Whether one of the messages is text.
bool has(const std::string& messages, const std::string& text) {
    // The newline put in front lets the first message match like the others. Framing text with
    // newlines makes it match a whole message and not a part of one.
    return ("\n" + messages).find("\n" + text + "\n") != std::string::npos;
}

bool endsWith(const std::string& s, const std::string& end) {
    // The size is compared first because s.size() - end.size() is unsigned and would wrap round
    // for a short s.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

const std::string kHistoryHeader = "Halvern Directory History File\nv1.00\n";

// A history of its own that reads and writes path.
struct FileHistory {
    // The constructor only sets the path. Tests call load themselves, so the file need not exist
    // yet.
    explicit FileHistory(const std::string& path) { h.setFile(path.c_str()); }
    ZtDirHistLib h;
};

}  // namespace

TEST(ZtDirHistory, NewestFirstWithoutDuplicates) {
    // The value ends in a slash, so $HISTTEST_A/b/ expands to /a//b/. It must still be recognised
    // as /a/b.
    setenv("HISTTEST_A", "/a/", 1);
    struct Case {
        V visits;
        // A trailing slash does not make a different directory, but the latest spelling is the one
        // kept: /a, /b, /a/ leaves /a/ and /b. Only the visit is expanded before the comparison,
        // not the stored entries. So $HISTTEST_A/b/ removes /a/b, while a later visit to /a/b/
        // leaves the stored reference where it is.
        V dirs;
    } cases[] = {
        {{"/a", "/b", "/a/"}, {"/a/", "/b"}},
        {{"/a", "/b", "/a/", "/b/", "/b"}, {"/b", "/a/"}},
        {{"/", "/x", "/"}, {"/", "/x"}},
        // A visit by reference replaces the directory it names; the stored
        // entries themselves are compared as they are.
        {{"/a/b", "/x", "$HISTTEST_A/b/"}, {"$HISTTEST_A/b/", "/x"}},
        {{"/a/b", "/x", "$HISTTEST_A/b/", "/a/b/"}, {"/a/b/", "$HISTTEST_A/b/", "/x"}},
    };
    for (const Case& c : cases) {
        ZtDirHistLib h;
        for (const std::string& d : c.visits)
            h.add("Default", d.c_str());
        EXPECT_EQ(dirsOf(h, "Default"), c.dirs) << c.visits.back();
    }
    ZtDirHistLib v;
    for (const char* d : {"/x", "$HISTTEST_A/b/"})
        v.add("c", d);
    EXPECT_TRUE(v.contains("c", "/x"));
    EXPECT_TRUE(v.contains("c", "$HISTTEST_A/b/"));
    // contains compares the stored text exactly, unlike add, which ignores the trailing slash.
    EXPECT_FALSE(v.contains("c", "/x/"));
    EXPECT_FALSE(v.contains("other", "/x"));
}

TEST(ZtDirHistory, Contexts) {
    ZtDirHistLib h;
    h.add("one", "/1");
    h.add("two", "/2");
    h.add("one", "/11");
    // Contexts keep the order in which they were first used; a later visit to "one" moves its
    // directory to the front but not the context.
    EXPECT_EQ(contextNames(h), V({"one", "two"}));
    EXPECT_EQ(dirsOf(h, "one"), V({"/11", "/1"}));
    EXPECT_EQ(dirsOf(h, "missing"), V());
    EXPECT_EQ(h.findContext("missing"), nullptr);

    ZtList<ZtStr> dirs;
    dirs.append("/p");
    dirs.append("/q");
    h.setDirs("three", dirs);
    // For a context that exists, setDirs replaces the list in place, so "one" stays first; an
    // unknown name is appended.
    h.setDirs("one", dirs);
    EXPECT_EQ(contextNames(h), V({"one", "two", "three"}));
    EXPECT_EQ(dirsOf(h, "one"), V({"/p", "/q"}));
    EXPECT_EQ(dirsOf(h, "three"), V({"/p", "/q"}));
    // A null context or directory is ignored and creates no context.
    h.add(nullptr, "/x");
    h.add("one", nullptr);
    EXPECT_EQ(contextNames(h), V({"one", "two", "three"}));
    h.clear();
    EXPECT_EQ(h.contexts.count(), 0);
}

TEST(ZtDirHistory, SavedFormatKeepsTheTwentyNewest) {
    vtest::TempDir t;
    FileHistory f(t.file("hist"));
    f.h.add("Default", "/only");
    // No save is called: add writes the file itself.
    EXPECT_EQ(vtest::readFile(t.file("hist")),
              kHistoryHeader + "CONTEXT {\n  NAME: \"Default\"\n  ENTRIES {\n    /only\n  }\n}\n");

    for (int i = 1; i <= 25; ++i)
        f.h.add("Many", ("/dir" + std::to_string(i)).c_str());
    // The limit of twenty applies to the file only; the list in memory keeps growing.
    EXPECT_EQ(dirsOf(f.h, "Many").size(), 25u);
    FileHistory back(t.file("hist"));
    back.h.load();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(contextNames(back.h), V({"Default", "Many"}));
    V many = dirsOf(back.h, "Many");
    ASSERT_EQ(many.size(), 20u);
    EXPECT_EQ(many.front(), "/dir25");
    // Of 25 entries the newest 20 are written, from /dir25 down to /dir6.
    EXPECT_EQ(many.back(), "/dir6");
    EXPECT_EQ(dirsOf(back.h, "Default"), V({"/only"}));
}

TEST(ZtDirHistory, PathsUnderTheVariableAreWrittenContracted) {
    setenv("HISTTEST_D", "/d", 1);
    vtest::TempDir t;
    FileHistory f(t.file("hist"));
    f.h.setVariable("HISTTEST_D");
    ZtList<ZtStr> dirs;
    // Only a whole leading path component counts. /d and /d/dof are contracted, but /dx/dof merely
    // begins with the same letters, and in /e/d/x the match is not at the start.
    for (const char* d : {"/d/dof", "/dx/dof", "/d", "/e/d/x"})
        dirs.append(d);
    f.h.setDirs("Default", dirs);
    f.h.save();
    EXPECT_EQ(vtest::readFile(t.file("hist")),
              kHistoryHeader +
                  "CONTEXT {\n  NAME: \"Default\"\n  ENTRIES {\n"
                  "    $HISTTEST_D/dof\n    /dx/dof\n    $HISTTEST_D\n    /e/d/x\n  }\n}\n");
    FileHistory back(t.file("hist"));
    back.h.load();
    // The second history was given no variable, yet gets full paths: the reference in the file
    // names its variable, and reading expands it.
    EXPECT_EQ(dirsOf(back.h, "Default"), V({"/d/dof", "/dx/dof", "/d", "/e/d/x"}));
}

TEST(ZtDirHistory, NamesAndDirectoriesThatDoNotFitTheFormat) {
    vtest::TempDir t;
    FileHistory f(t.file("hist"));
    // Quotes and backslashes in a context name are escaped and read back.
    const char* tricky = "say \"hi\" \\ end\\";
    // The name contains quotes, a backslash inside and one at its end. Unescaped, the last would
    // swallow the closing quote.
    f.h.add(tricky, "/t");
    // Directories the ENTRIES block could not take back stay in memory only.
    ZtList<ZtStr> dirs;
    // Each rejected entry would be read as syntax: a closing brace, a comment, the opening of a
    // block, two lines, or a line continued on the next. The good entries at both ends show that
    // the rest of the list survives.
    for (const char* d : {"/ok", "}", "#x", "/a/b {", "/two\nlines", "/end\\", "/also ok"})
        dirs.append(d);
    f.h.setDirs("odd", dirs);
    // A name that would open a block is left out with its context.
    f.h.add("bad{ #", "/lost");
    // A context after the rejected one shows that writing goes on past it.
    f.h.add("after", "/kept");
    // Leaving entries out puts nothing into the error state.
    EXPECT_TRUE(takeMessages().empty());

    FileHistory back(t.file("hist"));
    back.h.load();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(contextNames(back.h), V({tricky, "odd", "after"}));
    EXPECT_EQ(dirsOf(back.h, tricky), V({"/t"}));
    EXPECT_EQ(dirsOf(back.h, "odd"), V({"/ok", "/also ok"}));
    EXPECT_EQ(dirsOf(back.h, "after"), V({"/kept"}));
    // The history that wrote the file still holds the seven directories, including those the file
    // could not take.
    EXPECT_EQ(dirsOf(f.h, "odd").size(), 7u);
}

TEST(ZtDirHistory, ReadingVariants) {
    struct Case {
        const char* name;
        // The text that follows the two header lines. Two contexts of one name are both kept, and
        // a lookup finds the first. Inside ENTRIES each line is an entry with the blanks around it
        // trimmed, so blank and comment lines turn into empty ones.
        std::string body;
        V contexts;
        V firstDirs;
    } cases[] = {
        {"no newline after the last brace",
         "CONTEXT {\n  NAME: \"A\"\n  ENTRIES {\n    /x\n  }\n}", {"A"}, {"/x"}},
        {"same name twice", "CONTEXT {\n NAME: \"A\"\n ENTRIES {\n /1\n }\n}\n"
                            "CONTEXT {\n NAME: \"A\"\n ENTRIES {\n /2\n }\n}\n",
         {"A", "A"}, {"/1"}},
        {"blank and comment lines give empty entries",
         "CONTEXT {\n NAME: \"A\"\n ENTRIES {\n   /1  \n\n   # c\n /2\n }\n}\n", {"A"},
         {"/1", "", "", "/2"}},
        {"other tags skipped", "OTHER: x\nCONTEXT {\n NAME: \"A\"\n MORE: 1\n ENTRIES {\n /1\n }\n}\n",
         {"A"}, {"/1"}},
    };
    for (const Case& c : cases) {
        vtest::TempDir t;
        vtest::writeFile(t.file("hist"), kHistoryHeader + c.body);
        FileHistory f(t.file("hist"));
        f.h.load();
        EXPECT_TRUE(takeMessages().empty()) << c.name;
        EXPECT_EQ(contextNames(f.h), c.contexts) << c.name;
        // The lookup uses the first expected name, so a case needs at least one context.
        EXPECT_EQ(dirsOf(f.h, c.contexts[0].c_str()), c.firstDirs) << c.name;
    }
}

TEST(ZtDirHistory, LoadFailuresEmptyTheHistory) {
    struct Case {
        // The first 31 characters of the header are the id line with its newline, so the second
        // case pairs a valid id with another version. The last case ends inside a context and
        // lists no message of its own; only the closing one is checked.
        std::string text;
        V messages;   // expected among the messages
    } cases[] = {
        {"Halvern Directory Configuration File\nv1.00\n", {"Invalid datafile header id."}},
        {kHistoryHeader.substr(0, 31) + "v2.00\n",
         {"Unsupported datafile version 2.00.  Application uses version 1.00."}},
        {kHistoryHeader + "CONTEXT {\n NAME: Default\n ENTRIES {\n /1\n }\n}\n",
         {"Unable to read value for NAME.", "Unable to read entry from CONTEXT section."}},
        {kHistoryHeader + "CONTEXT {\n NAME: \"A\"\n", {}},
    };
    for (const Case& c : cases) {
        vtest::TempDir t;
        vtest::writeFile(t.file("hist"), c.text);
        ZtDirHistLib h;
        // This must come before setFile: add saves at once and would overwrite the damaged text
        // with a valid history.
        h.add("old", "/old");
        h.setFile(t.file("hist").c_str());
        h.load();
        std::string messages = takeMessages();
        EXPECT_EQ(h.contexts.count(), 0) << c.text;
        // Messages stand oldest first, so the one that names the file comes last, after the
        // causes.
        EXPECT_TRUE(endsWith(messages, "Unable to read \"" + t.file("hist") + "\".\n")) << messages;
        for (const std::string& m : c.messages)
            EXPECT_TRUE(has(messages, m)) << m;
    }

    // A missing file is not an error; a file that is not a regular file is.
    vtest::TempDir t;
    FileHistory f(t.file("none"));
    // The context is appended directly because add would save, and so create the file that has to
    // be missing.
    f.h.contexts.append(ZtDirHistContext());
    f.h.load();
    EXPECT_EQ(f.h.contexts.count(), 0);
    EXPECT_TRUE(takeMessages().empty());
    // Opening a named pipe for reading normally blocks until a writer appears, and here none ever
    // does; a load that did so would hang the test.
    ASSERT_EQ(mkfifo(t.file("pipe").c_str(), 0600), 0);
    f.h.setFile(t.file("pipe").c_str());
    f.h.contexts.append(ZtDirHistContext());
    f.h.load();   // must not wait for a writer
    EXPECT_EQ(f.h.contexts.count(), 0);
    EXPECT_EQ(takeMessages(), "File \"" + t.file("pipe") +
                                  "\" is not a regular file.\nUnable to open \"" + t.file("pipe") +
                                  "\".\n");

    // Without a file nothing changes.
    ZtDirHistLib memory;
    memory.add("m", "/m");
    // With no file set, load leaves the contents alone, where a missing file empties them.
    memory.load();
    EXPECT_EQ(dirsOf(memory, "m"), V({"/m"}));
}

// A damaged header said what was wrong and not where: its line is named
// between the cause and the file, as it is for the directory
// configuration, read from the file and from a text in memory alike.
TEST(ZtDirHistory, ADamagedHeaderNamesItsLine_ItNamedNone) {
    struct Case {
        const char* name;
        std::string text;
        std::string cause, where;  // the first message, the line's
    } cases[] = {
        {"a file of one newline", "\n", "Invalid datafile header id.", "At line 1."},
        {"a wrong first word",
         "Halvern Directory Configuration File\nv1.00\nCONTEXT {\n NAME: \"A\"\n}\n",
         "Invalid datafile header id.", "At line 1."},
        {"the id line alone", "Halvern Directory History File\n",
         "Unable to read datafile version number.", "At line 2."},
        {"a version that is no number", "Halvern Directory History File\nvx\n",
         "Unable to read datafile version number.", "At line 2."},
        {"a version of another format",
         "Halvern Directory History File\nv2.00\nCONTEXT {\n NAME: \"A\"\n}\n",
         "Unsupported datafile version 2.00.  Application uses version 1.00.", "At line 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtest::TempDir t;
        const std::string file = t.file("hist");
        vtest::writeFile(file, c.text);
        ZtDirHistLib h;
        // Added before the file is set, so that this visit does not overwrite the text under test.
        h.add("old", "/old");
        h.setFile(file.c_str());
        h.load();
        EXPECT_EQ(takeMessages(),
                  c.cause + "\n" + c.where + "\nUnable to read \"" + file + "\".\n");
        EXPECT_EQ(h.contexts.count(), 0);

        ZtISStream in(c.text.c_str());
        ZtDirHistLib fromText;
        EXPECT_FALSE(fromText.read(in));
        // read reports the cause and the line only. The message with the file name is missing
        // here, as it comes from load, which knows the path.
        EXPECT_EQ(takeMessages(), c.cause + "\n" + c.where + "\n");
    }
}

// A history file that gives no text to judge: empty, refused at once,
// refused part way. Its one report stands alone and the history is
// emptied; an empty file was "Error reading file." and the file's name, a
// refused read got both after its report, and the contexts read before a
// failed read were kept.
TEST(ZtDirHistory, AFileThatGivesNoTextIsReportedAlone_ItWasJudged) {
    vtest::TempDir t;
    // On Linux /proc/self/mem can be opened, but reading from offset 0 fails with an input/output
    // error, since nothing is mapped at that address. That gives a read error without special
    // hardware or permissions.
    const std::string empty = t.file("hist"), refused = "/proc/self/mem";
    vtest::writeFile(empty, "");
    for (const auto& c :
         {std::make_pair(empty, "File \"" + empty + "\" is empty.\n"),
          std::make_pair(refused, "Input/output error\nUnable to read \"" + refused + "\".\n")}) {
        SCOPED_TRACE(c.first);
        ZtDirHistLib h;
        h.add("old", "/old");
        h.setFile(c.first.c_str());
        h.load();
        EXPECT_EQ(takeMessages(), c.second);
        EXPECT_EQ(h.contexts.count(), 0);
    }
    const std::string text = kHistoryHeader + "CONTEXT {\n NAME: \"A\"\n ENTRIES {\n /1\n }\n}\n" +
                             "CONTEXT {\n NAME: \"B\"\n ENTRIES {\n /2\n }\n}\n";
    // The cuts fall inside the id line, at the start of the second context and just before /2. The
    // second is the delicate one: the text so far is a complete history, so a failed read could be
    // mistaken for the normal end of the file.
    for (const size_t cut : {size_t(12), text.find("CONTEXT", 40), text.size() - 8}) {
        SCOPED_TRACE(cut);
        vtest::ReadFailsAfter in(text.substr(0, cut), "hist", &ZtGlobalErrorState);
        ZtDirHistLib h;
        EXPECT_FALSE(h.read(in));
        // Just the stream's own report is expected. A further message about the header or a
        // section would blame the text for a failure of the read.
        EXPECT_EQ(takeMessages(), "Connection reset by peer\nUnable to read \"hist\".\n");
    }
}

TEST(ZtDirHistory, ReadKeepsContextsBeforeABadOne) {
    std::string text = kHistoryHeader + "CONTEXT {\n NAME: \"A\"\n ENTRIES {\n /1\n }\n}\n" +
                       "CONTEXT {\n NAME: B\n}\nCONTEXT {\n NAME: \"C\"\n}\n";
    ZtISStream in(text.c_str());
    ZtDirHistLib h;
    EXPECT_FALSE(h.read(in));
    takeMessages();
    // read keeps what it had before the damage and does not go on to "C". Emptying the history
    // after a failure is left to load.
    EXPECT_EQ(contextNames(h), V({"A"}));
}

TEST(ZtDirHistory, APendingErrorDoesNotCostTheHistory) {
    vtest::TempDir t;
    FileHistory f(t.file("hist"));
    f.h.add("Default", "/one");
    f.h.add("Default", "/two");
    // Someone else's error is pending while the history works.
    ZtError("Something else failed.");
    FileHistory back(t.file("hist"));
    back.h.load();
    EXPECT_EQ(dirsOf(back.h, "Default"), V({"/two", "/one"}));
    back.h.add("Default", "/three");
    // The foreign message is still there, alone and unchanged; the history neither cleared it nor
    // added to it.
    EXPECT_EQ(takeMessages(), "Something else failed.\n");
    FileHistory again(t.file("hist"));
    again.h.load();
    // /three is in the file, so add saved despite the pending error.
    EXPECT_EQ(dirsOf(again.h, "Default"), V({"/three", "/two", "/one"}));
}

TEST(ZtDirHistory, SaveFailureIsReportedAtOnce) {
    vtest::TempDir t;
    // The parent directory does not exist, and outside a workspace it is not created, so saving
    // must fail.
    FileHistory f(t.file("no-dir/hist"));
    testing::internal::CaptureStderr();
    f.h.add("Default", "/x");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unable to save file \"" + t.file("no-dir/hist") + "\"."), std::string::npos)
        << err;
    // The failure was printed at once and leaves nothing in the state for later code to trip over.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    // The visit stays in memory although it could not be saved.
    EXPECT_EQ(dirsOf(f.h, "Default"), V({"/x"}));
}

TEST(ZtDirHistory, SaveInsideTheWorkspaceMakesItsDirectory) {
    vtest::TempDir t;
    auto r = vtest::runInChild([&] {
        // Sets the data directory for the whole process, hence the child.
        ZtSetDataDir(ZtStr(t.file("ws").c_str()));
        FileHistory missing(t.file("ws/.workspace/dir_history"));
        missing.h.add("Default", "/x");   // the workspace is not there: no file
        std::printf("%d\n", vtest::fileExists(t.file("ws")) ? 1 : 0);
        // Only the outer directory is made here; saving has to create .workspace inside it.
        mkdir(t.file("ws").c_str(), 0755);
        // The file then holds /x as well, since a save writes the whole list and not just the
        // latest visit.
        missing.h.add("Default", "/y");
        std::printf("%s", vtest::readFile(t.file("ws/.workspace/dir_history")).c_str());
        return ZtGlobalErrorState.hasMessages() ? 1 : 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output,
              "0\n" + kHistoryHeader +
                  "CONTEXT {\n  NAME: \"Default\"\n  ENTRIES {\n    /y\n    /x\n  }\n}\n");
}

TEST(ZtDirHistory, FollowsTheWorkspace) {
    vtest::TempDir t;
    // Parents come before their children, because mkdir makes one level only.
    for (const char* d : {"old", "old/.workspace", "new", "new/.workspace"})
        ASSERT_EQ(mkdir(t.file(d).c_str(), 0755), 0);
    vtest::writeFile(
        t.file("new/.workspace/dir_history"),
        kHistoryHeader + "CONTEXT {\n NAME: \"Default\"\n ENTRIES {\n /from-new\n }\n}\n");
    auto r = vtest::runInChild([&] {
        ZtSetDataDir(ZtStr(t.file("old/").c_str()));
        ZtWorkspaceHandler handler;
        // The handler is made current before instance is first called, so that the history can
        // register with it.
        ZtWorkspaceHandler::setCurrent(&handler);
        ZtDirHistLib* h = ZtDirHistLib::instance();
        // instance must return the same object each time, already registered as a client. Exit
        // code 2 sets this failure apart from pending messages, which give 1.
        if (h != ZtDirHistLib::instance() || !handler.hasClient(h))
            return 2;
        h->setFile(ZtDirHistoryFile());
        h->add("Default", "/in-old");
        ZtDirHistLib elsewhere;   // a file outside the workspace stays put
        elsewhere.setFile(t.file("outside").c_str());
        handler.addClient(&elsewhere);
        // The handler passes the change on to its clients. The shared history moves to the file of
        // the new workspace and loads it, so /in-old gives way to /from-new; the other client
        // keeps its path.
        handler.setWorkspace(t.file("new").c_str());
        std::printf("%s\n%s\n", h->file.chars(), elsewhere.file.chars());
        ZtList<ZtStr> dirs;
        h->getDirs("Default", dirs);
        for (const ZtStr& d : dirs.items())
            std::printf("%s\n", d.chars());
        return ZtGlobalErrorState.hasMessages() ? 1 : 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, t.file("new/.workspace/dir_history") + "\n" + t.file("outside") + "\n" +
                            "/from-new\n");
    // The visit made before the switch is still in the old workspace's file.
    EXPECT_NE(vtest::readFile(t.file("old/.workspace/dir_history")).find("/in-old"),
              std::string::npos);
}
