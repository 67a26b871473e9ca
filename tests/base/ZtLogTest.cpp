/*
 * Runs the logging calls in child processes and then checks, from the parent, the files they left
 * in a temporary directory and the text they printed. Path, name and size limit are process state,
 * so a child has to set its paths before it logs, and none of these settings reaches the next
 * child; only the files carry over between runs of one test. Time stamps vary, so isLine matches
 * their shape and compares the rest exactly.
 */
#include "base/ZtLog.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points the log at a private directory; every test runs in a child, as the
// settings belong to the process.
void useDir(const vtest::TempDir& t) {
    // Has to run before the first ZtLog of a child, or the line would go to the default path under
    // /var/tmp.
    ZtLogSetPath(ZtStr(t.file("default.log").c_str()));
    ZtLogSetLastPath(ZtStr(t.file("default.last_log").c_str()));
}

// prefix, "(mm/dd/yyyy hh:mm:ss) ", the message and a newline.
bool isLine(const std::string& text, const std::string& message, const std::string& prefix = "") {
    // A 'd' stands for a digit and any other character for itself; the shape is 22 characters
    // long.
    const std::string shape = "(dd/dd/dddd dd:dd:dd) ";
    // The length is compared first, which keeps the offsets used below inside the text. "hello 42"
    // without a prefix needs 22 + 8 + 1 = 31 characters, the last being the newline. An exact
    // length also rules out a second line.
    if (text.size() != prefix.size() + shape.size() + message.size() + 1 ||
        text.compare(0, prefix.size(), prefix) != 0 ||
        text.compare(prefix.size() + shape.size(), std::string::npos, message + "\n") != 0)
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        char c = text[prefix.size() + i];
        // std::isdigit is undefined for negative values other than EOF, which a plain char can
        // hold, hence the cast.
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i])
            return false;
    }
    return true;
}

}  // namespace

TEST(ZtLog, DefaultsLieInTheTemporaryDirectory) {
    // Read in the test process itself, which still has the defaults because the setters are called
    // only in children.
    EXPECT_STREQ(ZtLogPath().chars(), "/var/tmp/default.log");
    EXPECT_STREQ(ZtLogLastPath().chars(), "/var/tmp/default.last_log");
}

TEST(ZtLog, FirstLineCreatesAPrivateLog) {
    vtest::TempDir t;
    auto r = vtest::runInChild([&] {
        useDir(t);
        ZtLog("hello %d", 42);
        // The text is passed as an argument, so its percent sign is not read as a conversion.
        ZtLog("%s", "100% sure");
        return 0;
    });
    EXPECT_EQ(r.output, "");
    std::string log = vtest::readFile(t.file("default.log"));
    size_t nl = log.find('\n');
    ASSERT_NE(nl, std::string::npos);
    // The first piece keeps its newline, as isLine expects one. The remainder must then be exactly
    // the second line, which shows that the second call appended.
    EXPECT_TRUE(isLine(log.substr(0, nl + 1), "hello 42")) << log;
    EXPECT_TRUE(isLine(log.substr(nl + 1), "100% sure")) << log;
    EXPECT_EQ(vtest::fileMode(t.file("default.log")), 0600);
    EXPECT_FALSE(vtest::fileExists(t.file("default.last_log")));
}

TEST(ZtLog, NamePrefixAndLongMessages) {
    vtest::TempDir t;
    auto r = vtest::runInChild([&] {
        useDir(t);
        ZtLogSetName("varko");
        ZtLog("%s", std::string(2000, 'm').c_str());
        ZtLogWritePrefix(std::cerr);
        std::cerr << "|\n";
        return 0;
    });
    EXPECT_EQ(r.output, "varko: |\n");
    // Of the 2000 characters 1023 are kept; the time stamp, the name prefix and the newline are
    // not counted in that number.
    EXPECT_TRUE(isLine(vtest::readFile(t.file("default.log")), std::string(1023, 'm'), "varko: "));
}

TEST(ZtLog, MovedAsideOnlyPastTheLimit) {
    vtest::TempDir t;
    std::string log = t.file("default.log");
    std::string last = t.file("default.last_log");
    // Exactly the default limit of 100000 bytes: a log of this size is still appended to, and only
    // a longer one is moved.
    std::string full(100000, 'x');

    vtest::writeFile(log, full);
    ASSERT_EQ(chmod(log.c_str(), 0600), 0);
    auto r = vtest::runInChild([&] {
        useDir(t);
        ZtLog("at the limit");
        return 0;
    });
    EXPECT_EQ(r.output, "");
    std::string text = vtest::readFile(log);
    // Stops the test if nothing was appended, since the checks below split the text at the old
    // length.
    ASSERT_GT(text.size(), full.size());
    EXPECT_EQ(text.substr(0, full.size()), full);
    EXPECT_TRUE(isLine(text.substr(full.size()), "at the limit"));
    EXPECT_FALSE(vtest::fileExists(last));

    // One byte more: the log becomes the last log, replacing an older one.
    vtest::writeFile(log, full + "y");
    vtest::writeFile(last, "older");
    r = vtest::runInChild([&] {
        useDir(t);
        ZtLog("fresh");
        return 0;
    });
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(vtest::readFile(last), full + "y");
    EXPECT_TRUE(isLine(vtest::readFile(log), "fresh"));
    EXPECT_EQ(vtest::fileMode(log), 0600);

    // A smaller limit set by the program.
    r = vtest::runInChild([&] {
        useDir(t);
        // The log now holds the "fresh" line of 22 + 5 + 1 = 28 bytes, which is past 10, so it is
        // moved over the 100001-byte last log.
        ZtLogSetMaxSize(10);
        ZtLog("again");
        return 0;
    });
    EXPECT_TRUE(isLine(vtest::readFile(log), "again"));
    EXPECT_TRUE(isLine(vtest::readFile(last), "fresh"));

    r = vtest::runInChild([&] {
        useDir(t);
        ZtLogRemove();
        return 0;
    });
    EXPECT_FALSE(vtest::fileExists(log));
    EXPECT_FALSE(vtest::fileExists(last));
}

TEST(ZtLog, APlantedLinkIsNotFollowed) {
    vtest::TempDir t;
    std::string target = t.file("victim");
    vtest::writeFile(target, "precious");
    ASSERT_EQ(symlink(target.c_str(), t.file("default.log").c_str()), 0);
    auto r = vtest::runInChild([&] {
        useDir(t);
        ZtLog("redirected?");
        return 0;
    });
    EXPECT_EQ(r.output, "Unable to open log file.\n");
    EXPECT_EQ(vtest::readFile(target), "precious");

    // A link to a file that does not exist yet does not create it.
    ASSERT_EQ(unlink(t.file("default.log").c_str()), 0);
    ASSERT_EQ(symlink(t.file("new-victim").c_str(), t.file("default.log").c_str()), 0);
    r = vtest::runInChild([&] {
        useDir(t);
        ZtLogSetName("prog");
        ZtLog("redirected?");
        return 0;
    });
    EXPECT_EQ(r.output, "prog: Unable to open log file.\n");
    EXPECT_FALSE(vtest::fileExists(t.file("new-victim")));

    // Nor is a big link moved aside as if it were the log.
    EXPECT_TRUE(vtest::fileExists(t.file("default.log")));
    EXPECT_FALSE(vtest::fileExists(t.file("default.last_log")));
}

TEST(ZtLog, AFileOfAnotherUserOrKindIsNotWritten) {
    vtest::TempDir t;
    std::string log = t.file("default.log");
    // Giving a file to another user normally takes root, so this part is skipped for other users.
    if (geteuid() == 0) {
        // Twice the default limit, so the checks also show that a file of another owner is not
        // moved aside for its size.
        vtest::writeFile(log, std::string(200000, 'o'));
        ASSERT_EQ(chown(log.c_str(), 65534, 65534), 0);
        auto r = vtest::runInChild([&] {
            useDir(t);
            ZtLog("not here");
            return 0;
        });
        EXPECT_EQ(r.output, "Unable to open log file.\n");
        EXPECT_EQ(vtest::readFile(log), std::string(200000, 'o'));
        EXPECT_FALSE(vtest::fileExists(t.file("default.last_log")));
        // mkfifo fails if the path exists, so the file has to go first.
        ASSERT_EQ(unlink(log.c_str()), 0);
    }
    // A named pipe at the log path neither blocks nor takes the line.
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    auto r = vtest::runInChild([&] {
        useDir(t);
        ZtLog("into a pipe?");
        return 0;
    });
    EXPECT_EQ(r.output, "Unable to open log file.\n");
}

TEST(ZtLog, FailuresAreReportedOnStandardError) {
    vtest::TempDir t;
    auto r = vtest::runInChild([&] {
        // The directory does not exist, so the log cannot be created; two messages follow, the
        // first naming the path.
        ZtLogSetPath(ZtStr(t.file("no-dir/default.log").c_str()));
        ZtLog("lost");
        return 0;
    });
    EXPECT_EQ(r.output, "Unable to create \"" + t.file("no-dir/default.log") +
                            "\".\nUnable to create log file.\n");

    // The last log cannot be made: the full log is kept as it is.
    std::string log = t.file("default.log");
    vtest::writeFile(log, std::string(100001, 'z'));
    ASSERT_EQ(chmod(log.c_str(), 0600), 0);
    r = vtest::runInChild([&] {
        ZtLogSetPath(ZtStr(log.c_str()));
        ZtLogSetLastPath(ZtStr(t.file("no-dir/default.last_log").c_str()));
        ZtLog("kept?");
        return 0;
    });
    EXPECT_EQ(r.output, "Unable to rename log file.\n");
    // The contents are unchanged to the byte, so "kept?" was not appended to the full log either.
    EXPECT_EQ(vtest::readFile(log), std::string(100001, 'z'));
}
