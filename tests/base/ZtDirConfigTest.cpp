#include "base/ZtDirConfig.h"

#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using V = std::vector<std::string>;

V namesOf(const ZtDirConfig& c) {
    V v;
    for (const ZtStr& n : c.items())
        v.push_back(n.chars());
    return v;
}

const std::string kConfigHeader = "Halvern Directory Configuration File\nv1.00\n";

// What went to standard error with the message lines that the printer
// wraps at its width joined again, so that a message reads the same
// whatever the length of the temporary folder's path.
std::string unwrapped(std::string text) {
    const std::string wrap = "\n       ";
    for (size_t at; (at = text.find(wrap)) != std::string::npos;)
        text.replace(at, wrap.size(), " ");
    return text;
}

// Loads the configuration of dir and returns what went to standard error.
std::string loadCapturing(ZtDirConfig& c, const std::string& dir) {
    testing::internal::CaptureStderr();
    c.load(dir.c_str());
    return unwrapped(testing::internal::GetCapturedStderr());
}

std::string saveCapturing(ZtDirConfig& c, const std::string& dir) {
    testing::internal::CaptureStderr();
    c.save(dir.c_str());
    return unwrapped(testing::internal::GetCapturedStderr());
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(ZtDirConfig, FileName) {
    EXPECT_STREQ(ZtDirConfig::fileName().chars(), ".halvern_dir_config");
    EXPECT_STREQ(ZtDirConfig::filePath("/d").chars(), "/d/.halvern_dir_config");
    EXPECT_STREQ(ZtDirConfig::filePath("/d/").chars(), "/d/.halvern_dir_config");
}

TEST(ZtDirConfig, HiddenNames) {
    ZtDirConfig c;
    c.setHidden("a.dof", true);
    c.setHidden("a.dof", true);
    c.setHidden("dir/b.dof", true);   // the last component is stored
    c.setHidden("", true);
    EXPECT_EQ(namesOf(c), V({"a.dof", "b.dof"}));
    EXPECT_TRUE(c.isHidden("a.dof"));
    EXPECT_FALSE(c.isHidden("A.dof"));
    EXPECT_FALSE(c.isHidden("a.do"));
    c.append("a.dof");   // a duplicate, as a file may hold one
    c.setHidden("a.dof", false);
    EXPECT_EQ(namesOf(c), V({"b.dof"}));
    c.setHidden("never.dof", false);
    EXPECT_EQ(namesOf(c), V({"b.dof"}));
    c.clear();
    EXPECT_EQ(c.count(), 0);
}

TEST(ZtDirConfig, SavedFormatAndRoundTrip) {
    vtest::TempDir t;
    ZtDirConfig c;
    for (const char* n : {"a.dof", "my file.dof"})
        c.setHidden(n, true);
    EXPECT_EQ(saveCapturing(c, t.path()), "");
    EXPECT_EQ(vtest::readFile(t.file(".halvern_dir_config")),
              kConfigHeader + "HIDDEN_FILES {\n  \"a.dof\"\n  \"my file.dof\"\n}\n");

    // Quotes and backslashes are escaped so that every name reads back.
    const V tricky = {"say \"hi\".dof", "back\\slash", "end\\", "\\\"", "\"", "\\\\\"x",
                      "tab\tname", "caf\xc3\xa9", "  blanks  ", "#not a comment", "}"};
    ZtDirConfig d;
    for (const std::string& n : tricky)
        d.append(n.c_str());
    EXPECT_EQ(saveCapturing(d, t.path()), "");
    ZtDirConfig back;
    back.setHidden("stale", true);
    EXPECT_EQ(loadCapturing(back, t.path()), "");
    EXPECT_EQ(namesOf(back), tricky);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    // An empty list still writes the file.
    ZtDirConfig empty;
    EXPECT_EQ(saveCapturing(empty, t.path()), "");
    EXPECT_EQ(vtest::readFile(t.file(".halvern_dir_config")),
              kConfigHeader + "HIDDEN_FILES {\n}\n");
}

TEST(ZtDirConfig, NamesThatWouldBreakTheBlockAreLeftOut) {
    vtest::TempDir t;
    ZtDirConfig c;
    const V unstorable = {"two\nlines", "x\r\n}\nOTHER {", "open{ #c", "cr\r"};
    c.append("ok.dof");
    for (const std::string& n : unstorable)
        c.append(n.c_str());
    c.append("{fine} { x");
    c.append("open{");   // the closing quote follows the brace
    std::string err = saveCapturing(c, t.path());
    EXPECT_TRUE(contains(err, "cannot be stored")) << err;
    EXPECT_EQ(vtest::readFile(t.file(".halvern_dir_config")),
              kConfigHeader + "HIDDEN_FILES {\n  \"ok.dof\"\n  \"{fine} { x\"\n  \"open{\"\n}\n");
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    ZtDirConfig back;
    EXPECT_EQ(loadCapturing(back, t.path()), "");
    EXPECT_EQ(namesOf(back), V({"ok.dof", "{fine} { x", "open{"}));
}

TEST(ZtDirConfig, LoadingWithoutAFile) {
    vtest::TempDir t;
    ZtDirConfig c;
    c.setHidden("stale", true);
    EXPECT_EQ(loadCapturing(c, t.path()), "");
    EXPECT_EQ(c.count(), 0);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    EXPECT_EQ(loadCapturing(c, t.file("no-such-dir")), "");
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    // Something other than a regular file in the file's place: nothing is
    // read, a named pipe does not make the load wait, and it is refused with
    // the reason.
    ASSERT_EQ(mkfifo(t.file(".halvern_dir_config").c_str(), 0600), 0);
    c.setHidden("stale", true);
    EXPECT_EQ(loadCapturing(c, t.path()), "\n\nERROR: File \"" + t.file(".halvern_dir_config") +
                                              "\" is not a regular file.\n\n");
    EXPECT_EQ(c.count(), 0);
    ASSERT_EQ(unlink(t.file(".halvern_dir_config").c_str()), 0);
    ASSERT_EQ(mkdir(t.file(".halvern_dir_config").c_str(), 0755), 0);
    EXPECT_EQ(loadCapturing(c, t.path()), "");
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST(ZtDirConfig, ReadingVariants) {
    struct Case {
        const char* name;
        std::string body;
        V names;
        const char* error;   // a text of the report on standard error, or ""
    } cases[] = {
        {"several on a line", "HIDDEN_FILES {\n  \"a\" \"b\"\n\n  \"c\"\n}\n", {"a", "b", "c"}, ""},
        {"no newline after the last brace", "HIDDEN_FILES {\n  \"a\"\n}", {"a"}, ""},
        {"later block replaces", "HIDDEN_FILES {\n \"a\"\n}\nHIDDEN_FILES {\n \"b\"\n}\n", {"b"}, ""},
        {"other tags skipped", "OTHER: 1\nMORE {\n x\n}\nHIDDEN_FILES {\n \"a\"\n}\n", {"a"}, ""},
        {"unquoted name stops", "HIDDEN_FILES {\n  \"a\"\n  b\n  \"c\"\n}\n", {"a"}, "ERROR"},
        {"missing closing quote", "HIDDEN_FILES {\n  \"a\"\n  \"b\n}\n", {"a"}, "No closing"},
        {"comment lines", "# note\nHIDDEN_FILES {\n  # inside\n  \"a\"\n}\n", {"a"}, ""},
    };
    for (const Case& c : cases) {
        vtest::TempDir t;
        vtest::writeFile(t.file(".halvern_dir_config"), kConfigHeader + c.body);
        ZtDirConfig config;
        std::string err = loadCapturing(config, t.path());
        EXPECT_EQ(namesOf(config), c.names) << c.name;
        if (*c.error)
            EXPECT_TRUE(contains(err, c.error)) << c.name << ": " << err;
        else
            EXPECT_EQ(err, "") << c.name;
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << c.name;
    }
}

// A damaged entry after the header said what was wrong and nothing of
// where: the file and the line are named after it, as the model readers
// name theirs; the names before it are kept.
TEST(ZtDirConfig, ADamagedEntryNamesTheFileAndTheLine_ItNamedNeither) {
    struct Case {
        const char* name;
        std::string body;          // after the header's two lines
        V names;                   // what was read before the damage
        std::string cause, where;  // the first message, the line's
    } cases[] = {
        {"an unquoted name",
         "HIDDEN_FILES {\n  \"a\"\n  b\n  \"c\"\n}\n",
         {"a"},
         "'\"' expected.",
         "At line 5, in the HIDDEN_FILES section."},
        {"a name without its closing quote after comment and blank lines",
         "# note\n\nHIDDEN_FILES {\n  # inside\n\n  \"a\" \"b\n}\n",
         {"a"},
         "No closing '\"' found.",
         "At line 8, in the HIDDEN_FILES section."},
        {"the second block",
         "HIDDEN_FILES {\n \"a\"\n}\nHIDDEN_FILES {\n \"b\"\n x\n}\n",
         {"b"},
         "'\"' expected.",
         "At line 8, in the HIDDEN_FILES section."},
        {"a continued colon value",
         "HIDDEN_FILES: \"a\" \\\n  b\n",
         {"a"},
         "'\"' expected.",
         "At line 4, in the HIDDEN_FILES section."},
        {"a block the file ends in",
         "OTHER: 1\nHIDDEN_FILES {\n  \"a\"\n",
         {},
         "Hit end of file without reading '}' for tag HIDDEN_FILES",
         "At line 4, in the HIDDEN_FILES section."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtest::TempDir t;
        const std::string file = t.file(".halvern_dir_config");
        vtest::writeFile(file, kConfigHeader + c.body);
        ZtDirConfig config;
        // The newest message first, as the report prints the chain.
        EXPECT_EQ(loadCapturing(config, t.path()), "\n\nERROR: Unable to read \"" + file + "\". " +
                                                       c.where + " " + c.cause + "\n\n");
        EXPECT_EQ(namesOf(config), c.names);
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    }
}

// A damaged header said what was wrong and nothing of where: the file and
// the header's line are named after it, as they are for a damaged entry.
TEST(ZtDirConfig, ADamagedHeaderNamesTheFileAndTheLine_ItNamedNeither) {
    struct Case {
        const char* name;
        std::string text;
        std::string where, cause;  // the line's message, the first message
    } cases[] = {
        {"a file of one newline", "\n", "At line 1.", "Invalid datafile header id."},
        {"a wrong first word", "Halvern Directory History File\nv1.00\nHIDDEN_FILES {\n \"a\"\n}\n",
         "At line 1.", "Invalid datafile header id."},
        {"the id line alone", "Halvern Directory Configuration File\n", "At line 2.",
         "Unable to read datafile version number."},
        {"a version that is no number", "Halvern Directory Configuration File\nvx\n", "At line 2.",
         "Unable to read datafile version number."},
        {"a version of another format",
         "Halvern Directory Configuration File\nv2.00\nHIDDEN_FILES {\n \"a\"\n}\n", "At line 2.",
         "Unsupported datafile version 2.00.  Application uses version 1.00."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtest::TempDir t;
        const std::string file = t.file(".halvern_dir_config");
        vtest::writeFile(file, c.text);
        ZtDirConfig config;
        config.setHidden("stale", true);
        // The newest message first, as the report prints the chain.
        EXPECT_EQ(loadCapturing(config, t.path()),
                  "\n\nERROR: Unable to read \"" + file + "\". " + c.where +
                      " Not a valid Halvern Directory Configuration File. Unable to validate "
                      "datafile header. " +
                      c.cause + "\n\n");
        EXPECT_EQ(config.count(), 0);
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    }
}

TEST(ZtDirConfig, HeaderErrors) {
    struct Case {
        std::string text;
        const char* first;
    } cases[] = {
        {"Halvern Directory History File\nv1.00\nHIDDEN_FILES {\n \"a\"\n}\n",
         "Invalid datafile header id."},
        {"Halvern Directory Configuration File\nv2.00\nHIDDEN_FILES {\n \"a\"\n}\n",
         "Unsupported datafile version 2.00.  Application uses version 1.00."},
        {"Halvern Directory Configuration File\nvx\n", "Unable to read datafile version number."},
    };
    for (const Case& c : cases) {
        vtest::TempDir t;
        vtest::writeFile(t.file(".halvern_dir_config"), c.text);
        ZtDirConfig config;
        config.setHidden("stale", true);
        std::string err = loadCapturing(config, t.path());
        EXPECT_EQ(config.count(), 0) << c.first;
        EXPECT_TRUE(contains(err, c.first)) << err;
        EXPECT_TRUE(contains(err, "Unable to validate datafile header.")) << err;
        EXPECT_TRUE(contains(err, "Not a valid Halvern Directory Configuration File.")) << err;
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    }
}

TEST(ZtDirConfig, SaveDoesNotWriteThroughALinkOrIntoNothing) {
    vtest::TempDir t;
    vtest::writeFile(t.file("victim"), "precious");
    ASSERT_EQ(symlink(t.file("victim").c_str(), t.file(".halvern_dir_config").c_str()), 0);
    ZtDirConfig c;
    c.setHidden("a.dof", true);
    std::string err = saveCapturing(c, t.path());
    EXPECT_TRUE(contains(err, "is a symbolic link.")) << err;
    EXPECT_TRUE(contains(err, "Unable to save file \"" + t.file(".halvern_dir_config") + "\".")) << err;
    EXPECT_EQ(vtest::readFile(t.file("victim")), "precious");
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    err = saveCapturing(c, t.file("no-such-dir"));
    EXPECT_TRUE(contains(err, "does not exist")) << err;
    EXPECT_FALSE(vtest::fileExists(t.file("no-such-dir")));
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    // Saving over an old file leaves no temporary beside it.
    vtest::TempDir u;
    EXPECT_EQ(saveCapturing(c, u.path()), "");
    EXPECT_EQ(saveCapturing(c, u.path()), "");
    EXPECT_TRUE(vtest::fileExists(u.file(".halvern_dir_config")));
    int entries = 0;
    if (DIR* d = opendir(u.path().c_str())) {
        while (struct dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                ++entries;
        closedir(d);
    }
    EXPECT_EQ(entries, 1);
}

TEST(ZtDirConfig, StreamWriterReportsAFailedStream) {
    ZtDirConfig c;
    c.setHidden("a", true);
    ZtOSStream ok;
    EXPECT_TRUE(c.write(ok));
    EXPECT_EQ(std::string(ok.str().chars()), kConfigHeader + "HIDDEN_FILES {\n  \"a\"\n}\n");

    ZtOSStream broken;
    broken.setstate(std::ios_base::badbit);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.write(broken));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(err, "Unable to write data file id.")) << err;
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

// A configuration file that gives no text to judge: empty, refused at once,
// refused part way. Its one report is printed alone; an empty file was
// "Error reading file." with the header's context, a refused read followed
// by it, and the names read before a failed read were taken.
TEST(ZtDirConfig, AFileThatGivesNoTextIsReportedAlone_ItWasJudged) {
    const std::string refused = "/proc/self/mem";
    struct Case {
        const char* what;
        std::string text;  // written to the file; null: a link to the refused file
        bool link;
    } cases[] = {{"empty", "", false}, {"refused at once", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vtest::TempDir t;
        const std::string path = ZtDirConfig::filePath(t.path().c_str()).chars();
        if (c.link)
            ASSERT_EQ(symlink(refused.c_str(), path.c_str()), 0);
        else
            vtest::writeFile(path, c.text);
        ZtDirConfig config;
        config.setHidden("stale", true);
        const std::string expected =
            c.link ? "\n\nERROR: Unable to read \"" + path + "\". Input/output error\n\n"
                   : "\n\nERROR: File \"" + path + "\" is empty.\n\n";
        EXPECT_EQ(loadCapturing(config, t.path()), expected);
        EXPECT_EQ(config.count(), 0);
    }

    const std::string text = kConfigHeader + "HIDDEN_FILES {\n \"a\"\n \"b\"\n}\n";
    for (const size_t cut : {size_t(10), kConfigHeader.size(), text.size() - 4}) {
        SCOPED_TRACE(cut);
        vtest::ReadFailsAfter in(text.substr(0, cut), "config", &ZtGlobalErrorState);
        ZtDirConfig config;
        EXPECT_FALSE(config.read(in));
        EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState),
                  "Connection reset by peer\nUnable to read \"config\".\n");
        ZtGlobalErrorState.clear();
    }
}
