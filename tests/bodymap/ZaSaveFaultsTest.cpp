// The DOF file and sysvar file writers and readers under the faults a user
// meets: a named pipe where the file or an included file should be, a
// file-size limit, a symbolic link that leads nowhere yet. Each must fail at
// once with the reason and leave the old file byte-identical, or (the link)
// write the file the link names.
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"

#include "base/ZtErrorState.h"
#include "tests/bodymap/DofTextSupport.h"
#include "tests/bodymap/FrameSupport.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using vtest::dofText;
using vtest::simpleRecord;

// The saved file has to exceed the 200 byte limit set below even when compressed, hence the 400
// records; a short mapping would be saved without meeting the fault.
ZaMapping manyBodies() {
    std::string records;
    for (int id = 1; id <= 400; ++id)
        records += simpleRecord(id, id, 0, 0, 0, 0, 0);
    return vtest::docOf(dofText(400, 400, records));
}

ZaMotion manyFrames() {
    ZaMotion m;
    for (int id = 1; id <= 400; ++id)
        m.appendFrame(vtest::frameOf({0.5f, -2, 3, 4}, id));
    return m;
}

// One way of saving, so that each fault test can run the same steps over all formats.
struct Writer {
    const char* name;
    const char* file;
    // Saves to path; the messages added are printed on standard output.
    std::function<void(const std::string& path)> save;
};

// Built once on the first call and kept until the program ends, so the returned reference stays
// valid. The two DOF entries make the same call and differ in the file name alone.
const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"DOF file", "walk.dof", [](const std::string& p) { manyBodies().write(p.c_str()); }},
        {"compressed DOF file", "walk.dof.gz",
         [](const std::string& p) { manyBodies().write(p.c_str()); }},
        {"sysvar file", "walk.sv",
         [](const std::string& p) {
             // This writer reports into the state it is given, not the global one, so its messages
             // are printed here; saveInChild prints the global ones.
             ZtErrorState es;
             manyFrames().save(p.c_str(), es);
             std::fputs(vtest::messagesOf(es).c_str(), stdout);
         }},
    };
    return all;
}

// Runs prepare and then the save in a child process, so that a changed signal action, a resource
// limit or a hang stays out of the test process. A save that blocks is ended by SIGALRM after 20
// seconds and shows up as r.signal. Exit code 100 means prepare failed; 0 means only that save
// returned, so success or failure has to be read from the output.
vtest::ChildResult saveInChild(
    const Writer& w, const std::string& path,
    const std::function<bool()>& prepare = [] { return true; }) {
    return vtest::runInChild([&] {
        ::alarm(20);
        if (!prepare())
            return 100;
        // Drops messages from before the save, which would otherwise be printed as if the save had
        // caused them.
        ZtGlobalErrorState.clear();
        w.save(path);
        std::fputs(vtest::messagesOf(ZtGlobalErrorState).c_str(), stdout);
        return 0;
    });
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(ZaSaveFaults, FileSizeLimitIsAWriteErrorWithItsReason) {
    for (const Writer& w : writers()) {
        vtest::TempDir dir;
        const std::string path = dir.file(w.file);
        vtest::writeFile(path, "the user's work\n");
        vtest::ChildResult r = saveInChild(w, path, [] {
            // By default SIGXFSZ kills the process. Setting that action explicitly rules out an
            // inherited "ignore", so the save has to cope with the signal itself to end with "File
            // too large" and r.signal 0.
            std::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit = {200, 200};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        });
        EXPECT_EQ(r.signal, 0) << w.name << " was ended by a signal";
        EXPECT_EQ(r.exitCode, 0) << w.name << r.output;
        EXPECT_TRUE(contains(r.output, "File too large\n")) << w.name << "\n" << r.output;
        EXPECT_EQ(vtest::readFile(path), "the user's work\n") << w.name;
        // The saved name must be the sole entry: a failed save leaves no partial or temporary file
        // beside it.
        EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{w.file}) << w.name;
    }
}

// Opening a pipe for writing normally blocks until someone reads from it. The save must therefore
// find out what the path is without waiting, and must leave the pipe in place instead of putting a
// regular file there.
TEST(ZaSaveFaults, NamedPipeAtTheSavePathIsRefusedAtOnce) {
    for (const Writer& w : writers()) {
        vtest::TempDir dir;
        const std::string path = dir.file(w.file);
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
        vtest::ChildResult r = saveInChild(w, path);
        EXPECT_EQ(r.signal, 0) << w.name << ": hangs or dies";
        EXPECT_TRUE(contains(r.output, "File \"" + path + "\" is not a regular file.\n"))
            << w.name << "\n"
            << r.output;
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << w.name;
    }
}

TEST(ZaSaveFaults, LinkToAFileNotYetThereIsWrittenThrough) {
    for (const Writer& w : writers()) {
        vtest::TempDir dir;
        const std::string path = dir.file(w.file);
        const std::string target = std::string("target-") + w.file;
        // The link text is relative, so it resolves against the directory that holds the link;
        // that is why the result is looked up as dir.file(target).
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        vtest::ChildResult r = saveInChild(w, path);
        EXPECT_EQ(r.output, "") << w.name;
        struct stat st;
        // lstat looks at the link itself, where stat would follow it and report the target. A save
        // that replaced the link with a file would fail here.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << w.name;
        EXPECT_GT(vtest::readFile(dir.file(target)).size(), 100u) << w.name;
    }
}

// Three readers meet the same pipe in one child: a mapping that includes it, the header check and
// the motion reader. Their messages gather in the global state in call order, and the expected
// text starts with the include's cause and works outwards to main.dof.
TEST(ZaSaveFaults, IncludeOrFileNamingANamedPipeIsRefused) {
    vtest::TempDir dir;
    const std::string pipe = dir.file("hand.dof");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const std::string main = dir.file("main.dof");
    vtest::writeFile(main, dofText(2, 1, simpleRecord(1, 1, 2, 0, 0, 0, 0)) +
                               "INCLUDE {\n  FILE_NAME: " + pipe + "\n}\n");
    vtest::ChildResult r = vtest::runInChild([&] {
        ::alarm(20);
        ZaMapping doc;
        const bool read = doc.read(ZtStr(main.c_str()), true);
        const bool checked = ZaCheckMappingFileHeader(pipe.c_str());
        ZaMotion motion;
        motion.read(pipe.c_str());
        std::fputs(vtest::messagesOf(ZtGlobalErrorState).c_str(), stdout);
        // Exit code 1 if the mapping read or the header check claims success; the motion read is
        // judged by its messages alone.
        return read || checked ? 1 : 0;
    });
    EXPECT_EQ(r.signal, 0) << "hangs or dies";
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "File \"" + pipe + "\" is not a regular file.\n" + "Unable to read \"" +
                            pipe + "\".\n" + "Unable to include sub-mapping.\n" +
                            "Unable to read file '" + main + "'.\n" + "Unable to open file '" +
                            pipe + "'.\n" + "File \"" + pipe + "\" is not a regular file.\n" +
                            "Unable to read \"" + pipe + "\".\n");
}
