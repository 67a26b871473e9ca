// Every writer and reader of named files in base under the faults a user
// meets: a named pipe or a device where the file should be, a file-size
// limit, a symbolic link that leads nowhere yet, a directory or file that
// cannot be written. Each must fail at once with the reason, leave the old
// file byte-identical and no temporary behind, and never end the process.
#include "base/ZtByteBuffer.h"
#include "base/ZtCompStream.h"
#include "base/ZtDirConfig.h"
#include "base/ZtDirHistory.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtSafeFileWriter.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Text that compresses badly, so that a compressed file is large too.
std::string noise(size_t n) {
    std::string s;
    unsigned x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s += static_cast<char>('a' + (x >> 16) % 26);
    }
    return s;
}

// A writer saving a large text to the file at path. Failures are reported on
// the global error state or (the directory files) printed on standard error.
struct Writer {
    const char* name;
    const char* file;  // the name it writes in its directory
    std::function<void(const std::string& dir, const std::string& path)> save;
};

void replaceWith(const std::string& path, const std::string& text) {
    ZtReplaceFile(path.c_str(), [&](std::ostream& os) { return bool(os << text); });
}

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"plain", "doc.txt",
         [](const std::string&, const std::string& p) { replaceWith(p, noise(100000)); }},
        {"gzip", "doc.txt.gz",
         [](const std::string&, const std::string& p) { replaceWith(p, noise(100000)); }},
        {"compress", "doc.txt.Z",
         [](const std::string&, const std::string& p) { replaceWith(p, noise(100000)); }},
        {"byte buffer", "bytes.bin",
         [](const std::string&, const std::string& p) {
             ZtByteBuffer b;
             const std::string text = noise(100000);
             char* at = b.end;
             b.extend(at, static_cast<unsigned>(text.size()));
             std::copy(text.begin(), text.end(), at);
             b.saveFile(p.c_str());
         }},
        {"directory configuration", ".halvern_dir_config",
         [](const std::string& dir, const std::string&) {
             ZtDirConfig c;
             for (int i = 0; i < 400; ++i)
                 c.append(ZtStr(noise(40 + i).substr(i).c_str()));
             c.save(dir.c_str());
         }},
        {"directory history", "history",
         [](const std::string&, const std::string& p) {
             ZtDirHistLib h;
             h.setFile(p.c_str());
             ZtList<ZtStr> dirs;
             for (int i = 0; i < 19; ++i)
                 dirs.append(ZtStr(("/" + noise(500 + i).substr(i)).c_str()));
             h.setDirs("Default", dirs);
             h.add("Default", "/last");
         }},
    };
    return all;
}

// Runs the writer in a child after prepare(); the child prints the global
// state's messages after its own output. It must not end by a signal: an
// alarm catches a writer that waits for ever.
vtest::ChildResult saveInChild(
    const Writer& w, const std::string& dir,
    const std::function<bool()>& prepare = [] { return true; }) {
    return vtest::runInChild([&] {
        ::alarm(20);
        if (!prepare())
            return 100;
        ZtGlobalErrorState.clear();
        w.save(dir, dir + "/" + w.file);
        std::fputs(vtest::messagesOf(ZtGlobalErrorState).c_str(), stdout);
        return 0;
    });
}

// Whether part occurs in text once both have each run of white space made
// one blank (the report on standard error breaks long lines).
bool containsAcrossWraps(const std::string& text, const std::string& part) {
    return vtest::collapseBlanks(text).find(vtest::collapseBlanks(part)) != std::string::npos;
}

}  // namespace

TEST(ZtSaveFaults, NamedPipeOrDeviceAtTheSavePathIsRefusedAtOnce) {
    for (const Writer& w : writers()) {
        vtest::TempDir dir;
        const std::string path = dir.file(w.file);
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
        vtest::ChildResult r = saveInChild(w, dir.path());
        EXPECT_EQ(r.signal, 0) << w.name << ": hangs or dies";
        EXPECT_EQ(r.exitCode, 0) << w.name << r.output;
        EXPECT_TRUE(containsAcrossWraps(r.output, "File \"" + path + "\" is not a regular file.\n"))
            << w.name << "\n"
            << r.output;
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << w.name;
        EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{w.file}) << w.name;
    }
    // A device is no file to replace either.
    ZtErrorState es;
    EXPECT_FALSE(ZtReplaceFile(
        "/dev/null", [](std::ostream&) { return true; }, &es));
    EXPECT_EQ(vtest::messagesOf(es),
              "File \"/dev/null\" is not a regular file.\nUnable to write \"/dev/null\".\n");
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(ZtSaveFaults, NamedPipeInAFilesPlaceIsNotReadButRefused) {
    vtest::TempDir dir;
    struct Reader {
        const char* file;
        std::function<void(const std::string& path)> read;
    } readers[] = {
        {"plain.txt", [](const std::string& p) { ZtCompIFStream in(p.c_str()); }},
        {"packed.gz", [](const std::string& p) { ZtCompIFStream in(p.c_str()); }},
        {"packed.Z", [](const std::string& p) { ZtCompIFStream in(p.c_str()); }},
        {"bytes.bin", [](const std::string& p) { ZtByteBuffer().loadFile(p.c_str()); }},
        {".halvern_dir_config",
         [](const std::string& p) { ZtDirConfig().load(ZtDirName(p.c_str())); }},
        {"history",
         [](const std::string& p) {
             ZtDirHistLib h;
             h.setFile(p.c_str());
             h.load();
         }},
    };
    for (const Reader& reader : readers) {
        const std::string path = dir.file(reader.file);
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
        vtest::ChildResult r = vtest::runInChild([&] {
            ::alarm(20);
            ZtGlobalErrorState.clear();
            reader.read(path);
            std::fputs(vtest::messagesOf(ZtGlobalErrorState).c_str(), stdout);
            return 0;
        });
        EXPECT_EQ(r.signal, 0) << reader.file << ": hangs or dies";
        EXPECT_TRUE(containsAcrossWraps(r.output, "File \"" + path + "\" is not a regular file.\n"))
            << reader.file << "\n"
            << r.output;
    }
}

TEST(ZtSaveFaults, FileSizeLimitIsAWriteErrorWithItsReason) {
    for (const Writer& w : writers()) {
        vtest::TempDir dir;
        const std::string path = dir.file(w.file);
        vtest::writeFile(path, "the user's work\n");
        // SIGXFSZ keeps its default: ending the process is what the library
        // must prevent.
        vtest::ChildResult r = saveInChild(w, dir.path(), [] {
            std::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit = {4096, 4096};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        });
        EXPECT_EQ(r.signal, 0) << w.name << " was ended by a signal";
        EXPECT_EQ(r.exitCode, 0) << w.name << r.output;
        // compress writes the file itself and says only that it failed.
        const bool command = containsAcrossWraps(w.file, ".Z");
        EXPECT_TRUE(containsAcrossWraps(
            r.output, command ? "The command 'compress' failed" : "File too large"))
            << w.name << "\n"
            << r.output;
        EXPECT_TRUE(containsAcrossWraps(r.output, "Unable to write")) << w.name << "\n" << r.output;
        EXPECT_EQ(vtest::readFile(path), "the user's work\n") << w.name;
        EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{w.file}) << w.name;
    }
}

TEST(ZtSaveFaults, UnwritableDirectoryOrFileIsReportedWithTheReason) {
    for (const Writer& w : writers()) {
        for (bool fileExists : {false, true}) {
            vtest::TempDir dir;
            const std::string path = dir.file(w.file);
            if (fileExists) {
                vtest::writeFile(path, "kept\n");
                ::chmod(path.c_str(), 0444);
            }
            // ZtReplaceFile leaves the check of an existing file to its
            // callers.
            const bool raw = containsAcrossWraps(w.file, "doc.txt");
            if (fileExists && raw)
                continue;
            ::chmod(dir.path().c_str(), fileExists ? 0777 : 0555);
            vtest::ChildResult r = saveInChild(
                w, dir.path(), [] { return ::setgid(65534) == 0 && ::setuid(65534) == 0; });
            ::chmod(dir.path().c_str(), 0755);
            EXPECT_EQ(r.exitCode, 0) << w.name << r.output;
            EXPECT_TRUE(containsAcrossWraps(r.output, raw ? "Permission denied: directory"
                                                      : fileExists
                                                          ? "Insufficient access to write"
                                                          : "Insufficient access to create"))
                << w.name << " " << fileExists << "\n"
                << r.output;
            if (fileExists) {
                EXPECT_EQ(vtest::readFile(path), "kept\n") << w.name;
            }
            EXPECT_EQ(vtest::listDirectory(dir.path()),
                      fileExists ? std::vector<std::string>{w.file} : std::vector<std::string>{})
                << w.name;
        }
    }
}

TEST(ZtSaveFaults, LinkToAFileNotYetThereIsWrittenThrough) {
    for (const Writer& w : writers()) {
        // The directory configuration never writes through a link (it lies
        // in folders others may write to).
        if (std::string(w.file) == ".halvern_dir_config")
            continue;
        vtest::TempDir dir;
        const std::string path = dir.file(w.file);
        ASSERT_EQ(::symlink("target", path.c_str()), 0);
        vtest::ChildResult r = saveInChild(w, dir.path());
        EXPECT_EQ(r.output, "") << w.name;
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << w.name;
        EXPECT_GT(vtest::readFile(dir.file("target")).size(), 100u) << w.name;
        EXPECT_EQ(vtest::listDirectory(dir.path()), (std::vector<std::string>{w.file, "target"}))
            << w.name;
    }
}

TEST(ZtSaveFaults, GzipFilesNeedNoProgram) {
    vtest::TempDir dir, emptyBin;
    const std::string path = dir.file("scene.dof.gz");
    vtest::ChildResult r = vtest::runInChild([&] {
        ::setenv("PATH", emptyBin.path().c_str(), 1);
        ZtErrorState es;
        const std::string text = "body 1 TX 0.25\n" + noise(5000);
        if (!ZtReplaceFile(
                path.c_str(), [&](std::ostream& os) { return bool(os << text); }, &es))
            return 1;
        ZtCompIFStream in(path.c_str(), &es);
        std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (back != text || !in.close() || es.hasMessages())
            return 2;
        // No process was started: none is left to wait for.
        return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD ? 0 : 3;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(vtest::readFile(path).substr(0, 2), "\x1f\x8b");
}

TEST(ZtSaveFaults, TemporaryNamesAreNotPadded) {
    vtest::TempDir dir;
    ZtSafeFileWriter w;
    ASSERT_TRUE(w.open(dir.file("doc").c_str()));
    const std::string temp = w.writingPath().chars();
    EXPECT_EQ(temp.size(), dir.file(".doc.XXXXXX").size()) << "\"" << temp << "\"";
    EXPECT_EQ(temp.find(' '), std::string::npos);
}
