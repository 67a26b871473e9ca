// Reading textures never starts a process and leaves the temporary folder
// as it found it, whatever the files beside a texture are named and
// whatever a file holds. Every way a library in this program could start a
// process (fork, vfork, the exec family, posix_spawn, system, popen) is
// replaced by a spy that counts the attempt and fails it; the temporary
// folder is a private one from the start of the program.
#include "graphics/ZgImageLibrary.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "graphics/ZgImage.h"
#include "graphics/ZgTexture.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/support/RunFolder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <magick/MagickCore.h>

#include <dlfcn.h>
#include <spawn.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// --- The process spy

namespace {
int processAttempts = 0;
std::vector<std::string> attempted;

int refuse(const char* what, const char* detail) {
    ++processAttempts;
    attempted.push_back(std::string(what) + " " + (detail ? detail : ""));
    errno = EPERM;
    return -1;
}
}  // namespace

extern "C" {
pid_t fork() noexcept { return refuse("fork", nullptr); }
pid_t vfork() noexcept { return refuse("vfork", nullptr); }
int execve(const char* path, char* const[], char* const[]) noexcept {
    return refuse("execve", path);
}
int execv(const char* path, char* const[]) noexcept { return refuse("execv", path); }
int execvp(const char* file, char* const[]) noexcept { return refuse("execvp", file); }
int execvpe(const char* file, char* const[], char* const[]) noexcept {
    return refuse("execvpe", file);
}
int posix_spawn(pid_t*, const char* path, const posix_spawn_file_actions_t*,
                const posix_spawnattr_t*, char* const[], char* const[]) {
    refuse("posix_spawn", path);
    return EPERM;
}
int posix_spawnp(pid_t*, const char* file, const posix_spawn_file_actions_t*,
                 const posix_spawnattr_t*, char* const[], char* const[]) {
    refuse("posix_spawnp", file);
    return EPERM;
}
int system(const char* command) {
    refuse("system", command);
    return -1;
}
FILE* popen(const char* command, const char*) {
    refuse("popen", command);
    return nullptr;
}
}

namespace {

// --- A private temporary folder, in force before MagickCore starts

std::string makePrivateTemporaryFolder() {
    std::string templ = vtest::runFolder() + "/magick-tmp-XXXXXX";
    if (!::mkdtemp(templ.data()))
        return "";
    ::setenv("TMPDIR", templ.c_str(), 1);
    ::setenv("MAGICK_TEMPORARY_PATH", templ.c_str(), 1);
    return templ;
}
const std::string privateTemporaryFolder = makePrivateTemporaryFolder();

using vimg::Bytes;

std::vector<std::string> globalMessages() {
    std::vector<std::string> v;
    for (ZtErrorMessage* m = ZtGlobalErrorState.message(); m; m = m->next())
        v.insert(v.begin(), m->text().chars());
    return v;
}

class ZgImageLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZtGlobalErrorState.clear();
        processAttempts = 0;
        attempted.clear();
        before_ = ZtCurrentDir();
    }
    void TearDown() override {
        EXPECT_TRUE(ZtChangeDir(before_));
        ZtGlobalErrorState.clear();
    }

    vtest::TempDir dir;

private:
    ZtStr before_;
};

// Files whose contents other coders of the image library would take:
// scalable vector graphics (read through an outside program), its own
// drawing and scripting languages, PostScript.
const char* const Svg =
    "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" "
    "height=\"4\"><rect width=\"4\" height=\"4\" fill=\"red\"/></svg>\n";
const char* const Mvg =
    "push graphic-context\nviewbox 0 0 4 4\nfill red\nrectangle 0 0 4 4\n"
    "pop graphic-context\n";
const char* const Msl = "<?xml version=\"1.0\"?>\n<image><read filename=\"x.png\"/></image>\n";
const char* const PostScript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 4 4\nshowpage\n";

}  // namespace

TEST_F(ZgImageLibraryTest, TheSpyIsWhatEveryLibraryCalls) {
    // The program's own definitions come first in the search order of every
    // library loaded, the image library's among them.
    struct Entry {
        const char* name;
        void* spy;
    };
    const Entry entries[] = {
        {"fork", reinterpret_cast<void*>(&fork)},
        {"vfork", reinterpret_cast<void*>(&vfork)},
        {"execve", reinterpret_cast<void*>(&execve)},
        {"execv", reinterpret_cast<void*>(&execv)},
        {"execvp", reinterpret_cast<void*>(&execvp)},
        {"execvpe", reinterpret_cast<void*>(&execvpe)},
        {"posix_spawn", reinterpret_cast<void*>(&posix_spawn)},
        {"posix_spawnp", reinterpret_cast<void*>(&posix_spawnp)},
        {"system", reinterpret_cast<void*>(&system)},
        {"popen", reinterpret_cast<void*>(&popen)},
    };
    for (const Entry& e : entries)
        EXPECT_EQ(dlsym(RTLD_DEFAULT, e.name), e.spy) << e.name;
    EXPECT_EQ(system("true"), -1);
    EXPECT_EQ(processAttempts, 1);
}

TEST_F(ZgImageLibraryTest, TextureReadsBesideCoderNamedFilesStartNothing) {
    ASSERT_TRUE(ZtChangeDir(dir.path().c_str()));
    // Names the image library reads as coder prefixes, and a texture beside
    // them with each kind of foreign contents under each image extension.
    for (const char* name : {"PNG:", "png:", "SVG:", "MVG:", "MSL:", "PS:", "JPEG:", "GIF:", "TGA:",
                             "PNG:a.png", "svg:a.png"})
        vtest::writeFile(dir.file(name), Svg);
    ASSERT_TRUE(
        vimg::writeWithMagick(dir.file("real.png"), "PNG", 2, 1, "RGB", vimg::gradient(2, 1)));
    struct Case {
        const char* name;
        const char* contents;
        const char* coder;
    };
    const Case cases[] = {
        {"a.png", Svg, "PNG"},
        {"b.jpg", PostScript, "JPEG"},
        {"c.png", Mvg, "PNG"},
        {"d.gif", Svg, "GIF"},
        {"e.bmp", Msl, "BMP"},
        {"f.tga", Svg, "TGA"},
        {"g.ppm", PostScript, "PPM"},
        {"h.sgi", Mvg, "SGI"},
        {"i.pgm", Msl, "PGM"},
        {"j.jpeg",
         "\xff\xd8\xff"
         "<svg/>",
         nullptr},  // a JPEG's signature, then no JPEG
    };
    for (const Case& c : cases) {
        vtest::writeFile(dir.file(c.name), c.contents);
        ZtGlobalErrorState.clear();
        ZgTexture2d texture;
        texture.loadFiles(c.name, ZtStr());
        std::vector<std::string> messages = globalMessages();
        ASSERT_FALSE(messages.empty()) << c.name;
        EXPECT_EQ(messages.back(), std::string("Unable to read texture '") + c.name + "'.");
        if (c.coder) {
            std::vector<std::string> expected = {
                std::string("The image file \"") + c.name + "\" does not start as a " + c.coder +
                    " file does.",
                std::string("Unable to open \"") + c.name + "\".",
                std::string("Unable to read texture '") + c.name + "'."};
            EXPECT_EQ(messages, expected);
        }
        EXPECT_EQ(texture.pixels(), nullptr) << c.name;
    }
    // A real image in the same folder reads as usual.
    ZtGlobalErrorState.clear();
    ZgTexture2d real;
    real.loadFiles("real.png", ZtStr());
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << globalMessages().back();
    EXPECT_EQ(real.width(), 2);
    EXPECT_EQ(processAttempts, 0) << attempted.front();
}

TEST_F(ZgImageLibraryTest, ThePolicyRefusesOtherCodersDelegatesAndCommandsToEveryCaller) {
    // Whatever in the program calls the image library by a name, after the
    // start no other coder reads, no delegate runs and no command starts.
    ASSERT_TRUE(ZgStartImageLibrary());
    std::string svg = dir.file("a.svg"), mvg = dir.file("a.mvg"), ps = dir.file("a.ps"),
                msl = dir.file("a.msl"), list = dir.file("list.txt");
    vtest::writeFile(svg, Svg);
    vtest::writeFile(mvg, Mvg);
    vtest::writeFile(ps, PostScript);
    vtest::writeFile(msl, Msl);
    vtest::writeFile(list, svg + "\n");
    std::string marker = dir.file("ran");
    for (std::string name : {svg, "svg:" + svg, "msvg:" + svg, "mvg:" + mvg, "ps:" + ps,
                             "msl:" + msl, "@" + list, "|touch " + marker, "txt:" + list}) {
        ImageInfo* info = AcquireImageInfo();
        CopyMagickString(info->filename, name.c_str(), MaxTextExtent);
        ExceptionInfo* exception = AcquireExceptionInfo();
        Image* image = ReadImage(info, exception);
        EXPECT_EQ(image, nullptr) << name;
        if (image)
            DestroyImageList(image);
        EXPECT_GE(exception->severity, ErrorException) << name;
        DestroyExceptionInfo(exception);
        DestroyImageInfo(info);
    }
    EXPECT_FALSE(vtest::fileExists(marker));
    EXPECT_EQ(processAttempts, 0) << attempted.front();
}

TEST_F(ZgImageLibraryTest, ImageReadsLeaveTheTemporaryFolderAsTheyFoundIt) {
    ASSERT_FALSE(privateTemporaryFolder.empty());
    ASSERT_TRUE(ZtChangeDir(dir.path().c_str()));
    vtest::writeFile(dir.file("PNG:"), Svg);
    const Bytes rgb = vimg::gradient(3, 2);
    ASSERT_TRUE(vimg::writeWithMagick(dir.file("good.png"), "PNG", 3, 2, "RGB", rgb));
    ASSERT_TRUE(vimg::writeWithMagick(dir.file("good.jpg"), "JPEG", 3, 2, "RGB", rgb));
    ASSERT_TRUE(vimg::writeWithMagick(dir.file("good.gif"), "GIF", 3, 2, "RGB", rgb));
    ASSERT_TRUE(vimg::writeWithMagick(dir.file("good.bmp"), "BMP", 3, 2, "RGB", rgb));
    ASSERT_TRUE(vimg::writeWithMagick(dir.file("good.tga"), "TGA", 3, 2, "RGB", rgb));
    ASSERT_TRUE(vimg::writeWithMagick(dir.file("good.sgi"), "SGI", 3, 2, "RGB", rgb));
    vimg::writePnm(dir.file("good.ppm"), 3, 2, 3, rgb);
    ASSERT_TRUE(vimg::writeTiff(dir.file("good.tif"), 3, 2, 3, rgb));
    std::string png = vtest::readFile(dir.file("good.png"));
    vtest::writeFile(dir.file("cut.png"), png.substr(0, png.size() / 2));
    std::string jpg = vtest::readFile(dir.file("good.jpg"));
    vtest::writeFile(dir.file("cut.jpg"), jpg.substr(0, jpg.size() / 2));
    vtest::writeFile(dir.file("svg.png"), Svg);
    vtest::writeFile(dir.file("mvg.gif"), Mvg);
    vtest::writeFile(dir.file("ps.jpg"), PostScript);
    vtest::writeFile(dir.file("text.tif"), "no image");

    const std::vector<std::string> found = vtest::listDirectory(privateTemporaryFolder);
    for (const char* name : {"good.png", "good.jpg", "good.gif", "good.bmp", "good.tga", "good.sgi",
                             "good.ppm", "good.tif"}) {
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = ZgReadImage(name, w, h, n, false);
        EXPECT_NE(pixels, nullptr) << name << ": " << globalMessages().back();
        EXPECT_EQ(w, 3) << name;
        ZgFreeImageBuffer(pixels);
    }
    for (const char* name : {"cut.png", "cut.jpg", "svg.png", "mvg.gif", "ps.jpg", "text.tif"}) {
        int w = 0, h = 0, n = 0;
        EXPECT_EQ(ZgReadImage(name, w, h, n, false), nullptr) << name;
    }
    EXPECT_EQ(vtest::listDirectory(privateTemporaryFolder), found);
    EXPECT_EQ(processAttempts, 0) << attempted.front();
}
