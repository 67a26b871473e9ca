/*
 * Checks a growable byte buffer, held between a begin and an end pointer, first in memory and then
 * against real files. The memory tests fill it through a helper that extends at the end and copies
 * bytes in, and compare the result as a string that may hold zero bytes. The file tests work in a
 * temporary directory and look at three things: the returned success, the messages gathered in the
 * global error state, and what is left on disk. That error state is shared, so a test that
 * provokes several failures clears it between them.
 */
#include "base/ZtByteBuffer.h"

#include "base/ZtErrorState.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Appends bytes at the end, the way the font decoder fills a buffer.
void append(ZtByteBuffer& b, const std::string& bytes) {
    // extend takes the position by reference and sets it to the same offset in the storage as it
    // is afterwards, so the copy goes through this variable; b.end would by then lie past the new
    // bytes.
    char* at = b.end;
    b.extend(at, static_cast<unsigned>(bytes.size()));
    // Extending an empty buffer by nothing leaves the position null, and memcpy must not be given
    // a null pointer even for zero bytes.
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
}

std::string contents(const ZtByteBuffer& b) {
    return std::string(b.begin, b.size());
}

std::string globalMessages() { return vtest::messagesOf(ZtGlobalErrorState); }

class ByteBufferFiles : public vtest::GlobalErrorsCleared {
protected:
    // GoogleTest builds a new fixture for each test, so names such as "empty" can recur without
    // clashing.
    vtest::TempDir dir;
};

}  // namespace

TEST(ZtByteBuffer, ExtendFromEmpty) {
    ZtByteBuffer b;
    EXPECT_EQ(b.begin, nullptr);
    EXPECT_EQ(b.end, nullptr);
    char* at = nullptr;
    b.extend(at, 10);
    ASSERT_NE(b.begin, nullptr);
    EXPECT_EQ(b.size(), 10u);
    EXPECT_EQ(at, b.begin);
}

TEST(ZtByteBuffer, AppendingKeepsThePiecesInOrder) {
    ZtByteBuffer b;
    append(b, "abc");
    append(b, std::string("d\0fgh", 5));
    EXPECT_EQ(b.size(), 8u);
    EXPECT_EQ(contents(b), std::string("abcd\0fgh", 8));
}

TEST(ZtByteBuffer, ExtendInsideDropsTheTail) {
    ZtByteBuffer b;
    append(b, "abcdef");
    char* at = b.begin + 2;
    // The new size is the offset plus the count, 2 + 1 = 3, so "cdef" goes and one writable byte
    // follows "ab".
    b.extend(at, 1);
    *at = 'X';
    EXPECT_EQ(contents(b), "abX");
    EXPECT_EQ(at, b.begin + 2);

    at = b.begin;
    // Offset 0 plus 0 bytes leaves nothing, and the pointers return to null as in a new buffer.
    b.extend(at, 0);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.begin, nullptr);
    EXPECT_EQ(at, nullptr);
}

TEST(ZtByteBufferDeathTest, ExtendOutsideTheBufferAborts) {
    ZtByteBuffer b;
    append(b, "abc");
    // The end itself is a valid position, the one appending uses, so the first refused is one past
    // it.
    char* wild = b.end + 1;
    EXPECT_DEATH(b.extend(wild, 1), "position outside the buffer");
    // Null is a position only while the buffer has no storage; here it holds three bytes.
    char* none = nullptr;
    EXPECT_DEATH(b.extend(none, 1), "position outside the buffer");
}

TEST_F(ByteBufferFiles, LoadReadsTheWholeFile) {
    std::string bytes;
    // As 7 is odd, i * 7 runs through all 256 byte values, zero and newline included.
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);
    vtest::writeFile(dir.file("data"), bytes);
    ZtByteBuffer b;
    append(b, "old contents");
    ASSERT_TRUE(b.loadFile(dir.file("data").c_str()));
    EXPECT_EQ(contents(b), bytes);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    vtest::writeFile(dir.file("empty"), "");
    ASSERT_TRUE(b.loadFile(dir.file("empty").c_str()));
    EXPECT_EQ(b.begin, b.end);
}

TEST_F(ByteBufferFiles, LoadFailuresLeaveTheBufferAsItWas) {
    ZtByteBuffer b;
    append(b, "keep");
    const std::string missing = dir.file("missing");
    EXPECT_FALSE(b.loadFile(missing.c_str()));
    EXPECT_EQ(globalMessages(), "File does not exist.\nUnable to open \"" + missing + "\".\n");
    EXPECT_EQ(contents(b), "keep");

    // Without this the error left by the missing file would satisfy the check below.
    ZtGlobalErrorState.clear();
    EXPECT_FALSE(b.loadFile(dir.path().c_str()));
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    EXPECT_EQ(contents(b), "keep");
}

TEST_F(ByteBufferFiles, SaveWritesTheBytes) {
    ZtByteBuffer b;
    append(b, std::string("\0binary\xff", 8));
    const std::string path = dir.file("out.bin");
    ASSERT_TRUE(b.saveFile(path.c_str()));
    EXPECT_EQ(vtest::readFile(path), std::string("\0binary\xff", 8));

    ZtByteBuffer empty;
    ASSERT_TRUE(empty.saveFile(dir.file("empty").c_str()));
    EXPECT_TRUE(vtest::fileExists(dir.file("empty")));
    EXPECT_EQ(vtest::readFile(dir.file("empty")), "");

    // Nothing but the two files is left in the directory.
    std::vector<std::string> names = vtest::listDirectory(dir.path());
    EXPECT_EQ(names.size(), 2u);
}

TEST_F(ByteBufferFiles, SaveKeepsPermissionsAndSymbolicLinks) {
    const std::string path = dir.file("private");
    vtest::writeFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ZtByteBuffer b;
    append(b, "new");
    ASSERT_TRUE(b.saveFile(path.c_str()));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(vtest::readFile(path), "new");

    // A new file gets the default mode less the umask.
    const mode_t old = ::umask(022);
    // 0666 less 022 gives the 0644 expected below.
    ASSERT_TRUE(b.saveFile(dir.file("fresh").c_str()));
    ::umask(old);
    ASSERT_EQ(::stat(dir.file("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    // Saving through a link writes the file it names; the link stays.
    const std::string link = dir.file("link");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    ZtByteBuffer c;
    append(c, "through the link");
    ASSERT_TRUE(c.saveFile(link.c_str()));
    // lstat describes the link itself, where stat would follow it to the file.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(vtest::readFile(path), "through the link");
}

TEST_F(ByteBufferFiles, SaveRefusedByTheWritabilityCheck) {
    ZtByteBuffer b;
    append(b, "x");
    EXPECT_FALSE(b.saveFile(dir.path().c_str()));
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    ZtGlobalErrorState.clear();
    const std::string nowhere = dir.file("no/such/dir/file");
    EXPECT_FALSE(b.saveFile(nowhere.c_str()));
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    EXPECT_FALSE(vtest::fileExists(nowhere));
}

TEST_F(ByteBufferFiles, FailedWriteNeverLosesTheOldFile) {
    // The file-size limit makes the write fail part way, as a full disk
    // would; the old file must stay whole and no temporary may be left.
    const std::string path = dir.file("precious");
    vtest::writeFile(path, "the user's work");
    const std::string dirPath = dir.path();
    vtest::ChildResult r = vtest::runInChild([&] {
        // By default this signal ends the process; ignored, it lets the write fail with the "File
        // too large" error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        // Each failing step has its own exit code, so the parent's check shows which one went
        // wrong.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        ZtByteBuffer b;
        append(b, std::string(100000, 'z'));
        if (b.saveFile(path.c_str())) return 3;
        return globalMessages() == "File too large\nUnable to write file.\n" ? 0 : 4;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(vtest::readFile(path), "the user's work");
    EXPECT_EQ(vtest::listDirectory(dirPath), std::vector<std::string>{"precious"});
}

TEST_F(ByteBufferFiles, DevicesAreRefused) {
    // Renaming over a device would replace it, and writing into one can
    // block or never end: it is no file to save into.
    ZtByteBuffer b;
    append(b, "bytes");
    for (const char* device : {"/dev/full", "/dev/null"}) {
        EXPECT_FALSE(b.saveFile(device));
        EXPECT_EQ(globalMessages(), std::string("File \"") + device +
                                        "\" is not a regular file.\nUnable to create file.\n");
        ZtGlobalErrorState.clear();
        struct stat st;
        // A file renamed over the device would show here as a regular one.
        ASSERT_EQ(::stat(device, &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}
