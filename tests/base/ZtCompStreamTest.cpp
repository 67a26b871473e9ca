#include "base/ZtCompStream.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using vtest::messagesOf;
using vtest::newestMessage;

std::string readAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines of text that compress well but are not all alike.
std::string sampleText(int lines) {
    std::ostringstream os;
    for (int i = 0; i < lines; ++i) os << "body " << i << " TX " << (i * 37 % 101) << " 0.25\n";
    return os.str();
}

// "line 1" to "line 200000", a blank line after every seventh: many
// buffer loads whatever the kind of file.
std::string numberedLines() {
    std::string text;
    for (int i = 1; i <= 200000; ++i)
        text += "line " + std::to_string(i) + (i % 7 == 0 ? "\n\n" : "\n");
    return text;
}

bool writeThrough(const std::string& path, const std::string& text, ZtErrorState* es) {
    ZtCompOFStream os(path.c_str(), es);
    if (os.fail()) return false;
    os << text;
    return os.close();
}

std::set<std::string> entriesOf(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (struct dirent* e = ::readdir(d)) names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

bool noChildLeft() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

}  // namespace

// ---------------------------------------------------------------------------
// Round trips

TEST(ZtCompStream, RoundTripsThroughTheCommands) {
    vtest::TempDir dir;
    std::string text = sampleText(20000);
    struct Case {
        const char* name;
        std::string magic;
    } cases[] = {
        {"scene.dof.gz", "\x1f\x8b"},
        {"scene.dof.Z", "\x1f\x9d"},
        {"scene.dof", "body 0"},
    };
    for (const Case& c : cases) {
        std::string path = dir.file(c.name);
        ZtErrorState es;
        ASSERT_TRUE(writeThrough(path, text, &es)) << c.name << " " << newestMessage(es);
        // The command has finished once the stream is closed: the file is complete.
        std::string stored = vtest::readFile(path);
        EXPECT_EQ(stored.substr(0, c.magic.size()), c.magic) << c.name;

        ZtCompIFStream in(path.c_str(), &es);
        ASSERT_FALSE(in.fail()) << newestMessage(es);
        EXPECT_TRUE(in.is_open());
        EXPECT_EQ(in.isCompressed(), c.magic[0] == '\x1f') << c.name;
        EXPECT_EQ(readAll(in), text) << c.name;
        EXPECT_TRUE(in.close());
        EXPECT_FALSE(in.is_open());
        EXPECT_FALSE(es.hasMessages()) << newestMessage(es);
    }
    // gzip ran with -9: the header's extra flags say "maximum compression".
    EXPECT_EQ(vtest::readFile(dir.file("scene.dof.gz"))[8], '\x02');
    // Compressed for real.
    EXPECT_LT(vtest::readFile(dir.file("scene.dof.gz")).size(), text.size() / 4);
}

TEST(ZtCompStream, JpegThroughCjpegAndDjpeg) {
    vtest::TempDir dir;
    std::string path = dir.file("swatch.jpeg");
    std::string ppm = "P6\n2 2\n255\n";
    for (int i = 0; i < 4; ++i) ppm += std::string("\xc0\x40\x20", 3);
    ZtErrorState es;
    ASSERT_TRUE(writeThrough(path, ppm, &es)) << newestMessage(es);
    EXPECT_EQ(vtest::readFile(path).substr(0, 2), "\xff\xd8");
    ZtCompIFStream in(path.c_str(), &es);
    std::string back = readAll(in);
    EXPECT_TRUE(in.close());
    EXPECT_EQ(back.substr(0, ppm.size() - 12), "P6\n2 2\n255\n");
    EXPECT_EQ(back.size(), ppm.size());
    EXPECT_FALSE(es.hasMessages()) << newestMessage(es);
}

TEST(ZtCompStream, ReadsLikeAFileStream) {
    vtest::TempDir dir;
    std::string path = dir.file("numbers.gz");
    ZtErrorState es;
    ASSERT_TRUE(writeThrough(path, "v 1.25\n3 -7\n", &es));
    ZtCompIFStream in;
    EXPECT_FALSE(in.is_open());
    ASSERT_TRUE(in.open(path.c_str(), std::ios_base::in, &es));
    std::string tag;
    double version = 0;
    int a = 0, b = 0, extra = 0;
    in >> tag >> version >> a >> b;
    EXPECT_EQ(tag, "v");
    EXPECT_EQ(version, 1.25);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, -7);
    EXPECT_FALSE(in >> extra);
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(es.hasMessages());
}

TEST(ZtCompStream, CompressedTwinsOfAPlainName) {
    vtest::TempDir dir;
    std::string plain = dir.file("model.mdl");
    ZtErrorState es;
    ASSERT_TRUE(writeThrough(plain + ".Z", "from Z\n", &es));
    {
        ZtCompIFStream in(plain.c_str(), &es);
        EXPECT_TRUE(in.isCompressed());
        EXPECT_EQ(readAll(in), "from Z\n");
    }
    ASSERT_TRUE(writeThrough(plain + ".gz", "from gz\n", &es));
    {
        ZtCompIFStream in(plain.c_str(), &es);
        EXPECT_EQ(readAll(in), "from gz\n");
    }
    vtest::writeFile(plain, "plain\n");
    {
        ZtCompIFStream in(plain.c_str(), &es);
        EXPECT_FALSE(in.isCompressed());
        EXPECT_EQ(readAll(in), "plain\n");
    }
    EXPECT_FALSE(es.hasMessages()) << newestMessage(es);
    EXPECT_TRUE(ZtCheckCompReadable(dir.file("model.mdl").c_str(), &es));
    ::unlink(plain.c_str());
    EXPECT_TRUE(ZtCheckCompReadable(plain.c_str(), &es));
}

// ---------------------------------------------------------------------------
// Failures to open

TEST(ZtCompStream, OpenFailuresNameTheCallersPath) {
    vtest::TempDir dir;
    std::string missing = dir.file("none.dof");
    ZtErrorState es;
    ZtCompIFStream in(missing.c_str(), &es);
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(messagesOf(es), "File does not exist.\nUnable to open \"" + missing + "\".\n");
    EXPECT_FALSE(ZtCheckCompReadable(missing.c_str(), &es));

    es.clear();
    std::string missingGz = dir.file("none.dof.gz");
    ZtCompIFStream gz(missingGz.c_str(), &es);
    EXPECT_TRUE(gz.fail());
    EXPECT_EQ(newestMessage(es), "Unable to open \"" + missingGz + "\".");

    es.clear();
    std::string nowhere = "/no/such/dir/out.dof.gz";
    ZtCompOFStream out(nowhere.c_str(), &es);
    EXPECT_TRUE(out.fail());
    EXPECT_EQ(messagesOf(es), "Parent directory \"/no/such/dir\" does not exist.\nFile \"" +
                                  nowhere + "\" is unwritable.\n");

    // Without a state the global one is used.
    ZtGlobalErrorState.clear();
    ZtCompIFStream global(missing.c_str());
    EXPECT_TRUE(global.fail());
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    ZtGlobalErrorState.clear();
}

TEST(ZtCompStream, MissingCommands) {
    vtest::TempDir dir, emptyBin;
    std::string gz = dir.file("a.dof.gz"), z = dir.file("b.Z"), jpeg = dir.file("c.jpeg");
    ZtErrorState es;
    ASSERT_TRUE(writeThrough(gz, "x", &es));
    ASSERT_TRUE(writeThrough(z, "x", &es));
    vtest::writeFile(jpeg, "x");
    auto r = vtest::runInChild([&] {
        ::setenv("PATH", emptyBin.path().c_str(), 1);
        struct Case {
            std::string path;
            const char* command;
        } reads[] = {{z, "gzip"}, {jpeg, "djpeg"}};
        for (const Case& c : reads) {
            ZtErrorState e;
            ZtCompIFStream in(c.path.c_str(), &e);
            std::string want = std::string("Cannot find command '") + c.command +
                               "' to uncompress\n'" + c.path +
                               "'.\nThis command needs to be in your path.\n";
            if (!in.fail() || messagesOf(e) != want)
                return 1;
        }
        Case writes[] = {{dir.file("n.Z"), "compress"}, {dir.file("n.jpeg"), "cjpeg"}};
        for (const Case& c : writes) {
            ZtErrorState e;
            ZtCompOFStream out(c.path.c_str(), &e);
            std::string want = std::string("Cannot find command '") + c.command +
                               "' to compress\n'" + c.path +
                               "'.\nThis command needs to be in your path.\n";
            if (!out.fail() || messagesOf(e) != want)
                return 2;
            if (vtest::fileExists(c.path)) return 3;
        }
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// ---------------------------------------------------------------------------
// Commands that fail

TEST(ZtCompStream, DamagedGzipIsAnErrorNotAShorterFile) {
    vtest::TempDir dir;
    std::string text = sampleText(5000);
    std::string good = dir.file("good.gz");
    ZtErrorState es;
    ASSERT_TRUE(writeThrough(good, text, &es));
    std::string bytes = vtest::readFile(good);

    std::string truncated = dir.file("truncated.gz"), badCrc = dir.file("crc.gz");
    vtest::writeFile(truncated, bytes.substr(0, bytes.size() / 2));
    std::string damaged = bytes;
    damaged[damaged.size() - 6] ^= 0x55;  // in the CRC of the trailer
    vtest::writeFile(badCrc, damaged);

    // The decoder says what it found; it used to give zlib's words alone
    // ("incorrect data check"), which named no failure.
    const std::pair<std::string, std::string> damage[] = {{truncated, "unexpected end of file"},
                                                          {badCrc, "incorrect data check"}};
    for (const auto& [path, reason] : damage) {
        ZtErrorState e;
        ZtCompIFStream in(path.c_str(), &e);
        ASSERT_FALSE(in.fail()) << newestMessage(e);
        std::string line;
        int lines = 0;
        while (std::getline(in, line)) ++lines;
        // Reaching the end is where the failure shows: before the caller
        // judges what it read.
        EXPECT_EQ(messagesOf(e),
                  "Decompression failed: " + reason + ".\nUnable to read \"" + path + "\".\n");
        const std::string reported = messagesOf(e);
        EXPECT_FALSE(in.close());
        EXPECT_EQ(messagesOf(e), reported) << "reported once";
    }
}

// After a member comes the end of the file, another whole member, or zero
// bytes to the end (padding, which gzip reads without a word); any other
// bytes there are damage, reported as damaged data is. The decoder ended
// the text where such bytes began, without a word (a later member whose
// header is damaged, text appended), and so it did where a member began
// one byte before the end of a read of the file.
TEST(ZtCompStream, WhatFollowsAMemberIsAWholeMemberOrDamage_ItEndedTheTextThereSilently) {
    vtest::TempDir dir;
    const std::string first = sampleText(3000), second = "the second member\n" + sampleText(40);
    const std::string one = vtest::gzipMember(first), two = vtest::gzipMember(second);
    std::string damagedHeader = two;
    damagedHeader[0] ^= 0x01;
    // A member of stored blocks 65535 bytes long: the next member's first
    // byte is the last of a 64 KiB read.
    std::string storedText, stored;
    for (size_t n = 65400; n < 65535 && stored.size() != 65535; ++n) {
        storedText = sampleText(4000).substr(0, n);
        stored = vtest::gzipMember(storedText, 0);
    }
    ASSERT_EQ(stored.size(), 65535u);
    const struct {
        const char* what;
        std::string bytes;
        std::string text;    // what the stream hands out
        std::string damage;  // the decoder's reason; empty for a whole file
    } cases[] = {
        {"two members", one + two, first + second, ""},
        {"a member starting at the end of a read", stored + two, storedText + second, ""},
        {"zero bytes after the last member", one + two + std::string(3000, '\0'), first + second,
         ""},
        {"the second member's header damaged", one + damagedHeader, first,
         "incorrect header check"},
        {"text after the last member", one + two + "garbage\n", first + second,
         "incorrect header check"},
        {"a member's first byte after the last member", one + "\x1f", first,
         "unexpected end of file"},
        {"a member after zero bytes", one + std::string(4, '\0') + two, first,
         "trailing garbage after zero padding"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("members" + std::to_string(n++) + ".gz");
        vtest::writeFile(path, c.bytes);
        ZtErrorState e;
        ZtCompIFStream in(path.c_str(), &e);
        ASSERT_FALSE(in.fail()) << newestMessage(e);
        const std::string text = readAll(in);
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_TRUE(text == c.text);
        const std::string report = c.damage.empty() ? ""
                                                    : "Decompression failed: " + c.damage +
                                                          ".\nUnable to read \"" + path + "\".\n";
        EXPECT_EQ(messagesOf(e), report);
        EXPECT_EQ(in.close(), c.damage.empty());
        EXPECT_EQ(messagesOf(e), report) << "reported once";
    }
}

TEST(ZtCompStream, ReaderMayStopBeforeTheEnd) {
    vtest::TempDir dir;
    std::string path = dir.file("big.gz");
    ZtErrorState es;
    // Far more than a pipe holds, so gunzip is still writing when we stop.
    ASSERT_TRUE(writeThrough(path, sampleText(50000), &es));
    auto r = vtest::runInChild([&] {
        ZtErrorState e;
        {
            ZtCompIFStream in(path.c_str(), &e);
            std::string line;
            std::getline(in, line);
            if (line != "body 0 TX 0 0.25") return 1;
            if (!in.close()) return 2;
        }
        if (e.hasMessages()) return 3;
        return noChildLeft() ? 0 : 4;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(ZtCompStream, WriterSurvivesACommandThatGivesUp) {
    vtest::TempDir dir;
    std::string path = dir.file("notanimage.jpeg");
    auto r = vtest::runInChild([&] {
        ZtErrorState e;
        ZtCompOFStream out(path.c_str(), &e);
        if (out.fail()) return 1;
        // cjpeg rejects this at once; what follows meets a closed pipe.
        std::string junk(1 << 20, 'j');
        for (int i = 0; i < 4; ++i) out << junk;
        bool closed = out.close();
        if (closed || !out.bad()) return 2;
        if (newestMessage(e) != "Unable to write \"" + path + "\".")
            return 3;
        return noChildLeft() ? 0 : 4;
    });
    EXPECT_EQ(r.signal, 0) << "ended by a signal";
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// ---------------------------------------------------------------------------
// Names and processes

TEST(ZtCompStream, HostileFileNamesAreTakenLiterally) {
    vtest::TempDir dir;
    std::string marker = dir.file("marker");
    // Relative names (the child works in dir): a command run by a shell
    // would create dir/marker.
    const std::string names[] = {
        "with blank.gz",
        "it's \"quoted\".gz",
        "$(touch marker).gz",
        "`touch marker`.Z",
        "; touch marker ;.gz",
        "-n.gz",
        "--help.Z",
        "-outfile marker.jpeg",
        "$(touch marker).jpeg",
    };
    std::string ppm = "P6\n1 1\n255\n\x80\x80\x80";
    auto r = vtest::runInChild([&] {
        if (::chdir(dir.path().c_str()) != 0) return 100;
        int i = 0;
        for (const std::string& name : names) {
            ++i;
            bool jpeg = name.size() > 5 && name.compare(name.size() - 5, 5, ".jpeg") == 0;
            std::string text = jpeg ? ppm : "text of " + name + "\n";
            ZtErrorState e;
            if (!writeThrough(name, text, &e)) return i;
            ZtCompIFStream in(name.c_str(), &e);
            std::string back = readAll(in);
            if (!in.close() || e.hasMessages()) return 20 + i;
            if (jpeg ? back.compare(0, 11, "P6\n1 1\n255\n") != 0 : back != text) return 40 + i;
            // The plain name finds the compressed twin as well.
            if (!jpeg) {
                std::string plain = ZtStripCompressionSuffix(name.c_str()).chars();
                ZtCompIFStream twin(plain.c_str(), &e);
                if (readAll(twin) != text) return 60 + i;
            }
        }
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(vtest::fileExists(marker));
}

TEST(ZtCompStream, NoTemporaryFilesAndNoZombies) {
    vtest::TempDir dir;
    std::set<std::string> before = entriesOf(ZtTempDir());
    auto r = vtest::runInChild([&] {
        ZtErrorState e;
        std::string gz = dir.file("a.gz"), z = dir.file("b.Z");
        for (int round = 0; round < 3; ++round) {
            if (!writeThrough(gz, sampleText(100), &e) || !writeThrough(z, sampleText(100), &e)) return 1;
            ZtCompIFStream a(gz.c_str(), &e), b(z.c_str(), &e);
            if (a.streamNumber() == b.streamNumber()) return 2;
            readAll(a);  // b is destroyed without being read
        }
        {
            ZtCompOFStream unclosed(gz.c_str(), &e);
            unclosed << "written, then left to the destructor\n";
        }
        ZtCompIFStream check(gz.c_str(), &e);
        if (readAll(check) != "written, then left to the destructor\n") return 3;
        check.close();
        if (e.hasMessages()) return 4;
        return noChildLeft() ? 0 : 5;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::set<std::string> after = entriesOf(ZtTempDir());
    for (const std::string& name : after) {
        if (!before.count(name)) {
            EXPECT_EQ(name.find("stream"), std::string::npos) << name;
        }
    }
}

// Each kind of file stream tells the line of the character it reads next,
// so that a reader can say where it stopped: counted across the buffer
// loads of a plain file, of zlib's output and of a command's pipe alike.
TEST(ZtCompStream, TheLineOfTheNextCharacterInEveryKindOfFile) {
    vtest::TempDir dir;
    const std::string text = numberedLines();
    for (const char* name : {"plain.txt", "packed.gz", "packed.Z"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        ZtErrorState es;
        ASSERT_TRUE(writeThrough(path, text, &es)) << messagesOf(es);
        ZtCompIFStream in(path.c_str(), &es);
        ASSERT_TRUE(in) << messagesOf(es);
        EXPECT_EQ(ZtStreamLine(in), 1);
        std::string word;
        int64_t expected = 1;
        for (int i = 1; i <= 200000; ++i) {
            in >> word >> word;
            ASSERT_EQ(word, std::to_string(i));
            if (i % 25013 == 0 || i == 200000) {
                EXPECT_EQ(ZtStreamLine(in), expected) << "after line " << i;
            }
            expected += i % 7 == 0 ? 2 : 1;
        }
        in >> word;
        EXPECT_EQ(ZtStreamLine(in), expected) << "at the end";
        EXPECT_TRUE(in.close());
    }
    // A string stream counts from the start of its text.
    ZtISStream inMemory(text.data(), text.size());
    std::string word;
    inMemory >> word >> word >> word >> word;
    EXPECT_EQ(ZtStreamLine(inMemory), 2);
    std::istringstream other(text);
    EXPECT_EQ(ZtStreamLine(other), 0) << "a stream that counts no lines";
}

// A place noted in a file is read again from a stream that starts on its
// line, the file decoded again when compressed; from memory, where the
// place stands; from a text stream, which stands for a file, as from a
// file. Other streams cannot give their text again.
TEST(ZtCompStream, ReadAgainFromANotedLineInEveryKindOfFile) {
    vtest::TempDir dir;
    const std::string text = numberedLines();
    const int target = 150001;  // after many buffer loads
    const auto lineOf = [](int i) { return i + (i - 1) / 7; };
    const auto readTo = [&](std::istream& in, ZtStreamPlace& place) {
        std::string word;
        for (int i = 1; i < target; ++i)
            in >> word >> word;
        in >> std::ws;
        place.note(in);
        while (in >> word) {}
    };
    const auto againAt = [](const std::istream& in, const ZtStreamPlace& place, int64_t* line) {
        std::string words;
        const bool read = ZtReadAgainAt(in, place, [&](std::istream& again) {
            *line = ZtStreamLine(again);
            std::string word;
            again >> word;
            words = word;
            again >> word;
            words += " " + word;
        });
        return read ? words : std::string("not read");
    };
    for (const char* name : {"plain.txt", "packed.gz", "packed.Z"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        ZtErrorState es;
        ASSERT_TRUE(writeThrough(path, text, &es)) << messagesOf(es);
        ZtCompIFStream in(path.c_str(), &es);
        ZtStreamPlace place;
        readTo(in, place);
        EXPECT_EQ(place.line(), lineOf(target));
        int64_t line = 0;
        EXPECT_EQ(againAt(in, place, &line), "line " + std::to_string(target));
        EXPECT_EQ(line, lineOf(target));
        EXPECT_TRUE(in.close());
        EXPECT_FALSE(es.hasMessages()) << messagesOf(es);
    }
    ZtISStream inMemory(text.data(), text.size());
    ZtStreamPlace place;
    readTo(inMemory, place);
    int64_t line = 0;
    EXPECT_EQ(againAt(inMemory, place, &line), "line " + std::to_string(target));
    EXPECT_EQ(line, 1) << "a stream over the rest counts from its own start";
    vtest::TextStream copied(text, 4096);
    readTo(copied, place);
    EXPECT_EQ(againAt(copied, place, &line), "line " + std::to_string(target));
    EXPECT_EQ(line, lineOf(target));
    std::istringstream other(text);
    readTo(other, place);
    EXPECT_EQ(againAt(other, place, &line), "not read");
    // A file gone since is not read again, and says nothing.
    const std::string path = dir.file("gone.gz");
    ZtErrorState es;
    ASSERT_TRUE(writeThrough(path, text, &es));
    ZtCompIFStream in(path.c_str(), &es);
    readTo(in, place);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(againAt(in, place, &line), "not read");
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
    in.close();
}
