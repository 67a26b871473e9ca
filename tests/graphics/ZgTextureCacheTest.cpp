// The texture cache and image sequences (loading needs no OpenGL; no context
// is current in this program, so cube maps are not offered here).
#include "graphics/ZgTextureCache.h"

#include "base/ZtErrorState.h"
#include "graphics/ZgTexture.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

class ZgTextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ZtGlobalErrorState.clear(); }
    void TearDown() override {
        ZgTextureCache::clear();
        ZtGlobalErrorState.clear();
    }

    std::string image(const std::string& name, int w = 2, int h = 2) {
        std::string path = dir.file(name);
        vimg::writePnm(path, w, h, 3, vimg::gradient(w, h));
        return path;
    }

    // The image paths of a sequence's frames, as names in the directory.
    std::vector<std::string> frameNames(const ZgTexture* t) {
        std::vector<std::string> names;
        for (int i = 0; i < t->frames().count; ++i) {
            auto* frame = static_cast<const ZgTexture2d*>(t->frames().items[i]);
            std::string path = frame->imageStamp().path.chars();
            names.push_back(path.substr(path.rfind('/') + 1));
        }
        return names;
    }

    vtest::TempDir dir;
};

}  // namespace

TEST_F(ZgTextureCacheTest, TheSameFilesGiveTheSameTextureUntilTheFileChanges) {
    std::string path = image("a.ppm");
    ASSERT_TRUE(vimg::setFileTime(path, 1000000));
    ZgTexture* first = ZgTextureKey(path.c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(first) << vtest::newestMessage(ZtGlobalErrorState);
    EXPECT_EQ(ZgTextureKey(path.c_str()).texture(ZgTexture::Type2d), first);
    EXPECT_EQ(ZgTextureCache::size(), 1);
    // Another kind asked with the same key gets the cached texture.
    EXPECT_EQ(ZgTextureKey(path.c_str()).texture(ZgTexture::TypeCube), first);
    EXPECT_EQ(first->type(), ZgTexture::Type2d);

    // A new modification time is a new key: a fresh texture, the old one stays.
    ASSERT_TRUE(vimg::setFileTime(path, 2000000));
    ZgTexture* second = ZgTextureKey(path.c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(ZgTextureCache::size(), 2);
    EXPECT_EQ(ZgTextureKey(path.c_str()).texture(ZgTexture::Type2d), second);

    // The alpha-override file is part of the key.
    std::string mask = dir.file("mask.pgm");
    vimg::writePnm(mask, 2, 2, 1, vimg::Bytes(4, 100));
    ZgTexture* masked = ZgTextureKey(path.c_str(), mask.c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(masked);
    EXPECT_NE(masked, second);
    EXPECT_EQ(ZgTextureKey(path.c_str(), mask.c_str()).texture(ZgTexture::Type2d), masked);
    EXPECT_EQ(ZgTextureKey(path.c_str(), ZtStr()).texture(ZgTexture::Type2d), second);
    EXPECT_EQ(static_cast<ZgTexture2d*>(masked)->components(), 4);

    ZgTextureCache::release(ZgTextureKey(path.c_str(), mask.c_str()));
    EXPECT_EQ(ZgTextureCache::size(), 2);
    ZgTextureCache::release(ZgTextureKey(dir.file("never.ppm").c_str()));
    EXPECT_EQ(ZgTextureCache::size(), 2);
    ZgTextureCache::clear();
    EXPECT_EQ(ZgTextureCache::size(), 0);
}

// Every spelling of one file was a key of its own: 16 materials naming one
// 4096 x 4096 image as "t4k.png", "./t4k.png", ".//t4k.png" ... read it 16
// times (about 150 MB each once uploaded). The file is the key now.
TEST_F(ZgTextureCacheTest, EverySpellingOfOneFileGivesOneTexture_EachSpellingWasReadAgain) {
    const std::string path = image("a.ppm");
    const std::string mask = dir.file("mask.pgm");
    vimg::writePnm(mask, 2, 2, 1, vimg::Bytes(4, 100));
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("a.ppm", dir.file("link.ppm").c_str()), 0);
    vtest::TempDir elsewhere;
    const std::string folderLink = elsewhere.file("linked");
    ASSERT_EQ(::symlink(dir.path().c_str(), folderLink.c_str()), 0);
    ASSERT_EQ(::setenv("VARKO_TEXTURE_TEST_DIR", dir.path().c_str(), 1), 0);
    const std::string saved = ZtCurrentDir().chars();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);

    ZgTexture* first = ZgTextureKey(path.c_str(), mask.c_str()).texture(ZgTexture::Type2d);
    ZgTexture* plain = ZgTextureKey(path.c_str()).texture(ZgTexture::Type2d);
    const std::string spellings[] = {
        "a.ppm",
        "./a.ppm",
        ".//a.ppm",
        dir.path() + "/./a.ppm",
        dir.path() + "//a.ppm",
        dir.path() + "/sub/../a.ppm",
        "link.ppm",
        folderLink + "/a.ppm",
        "$VARKO_TEXTURE_TEST_DIR/a.ppm",
    };
    std::vector<ZgTexture*> withMask, without;
    for (const std::string& spelt : spellings) {
        withMask.push_back(ZgTextureKey(spelt.c_str(), "./mask.pgm").texture(ZgTexture::Type2d));
        without.push_back(ZgTextureKey(spelt.c_str()).texture(ZgTexture::Type2d));
    }
    ASSERT_EQ(::chdir(saved.c_str()), 0);
    ::unsetenv("VARKO_TEXTURE_TEST_DIR");

    ASSERT_TRUE(first && plain) << vtest::messagesOf(ZtGlobalErrorState);
    EXPECT_NE(first, plain);  // the alpha override is part of the key
    for (size_t i = 0; i < std::size(spellings); ++i) {
        EXPECT_EQ(withMask[i], first) << spellings[i];
        EXPECT_EQ(without[i], plain) << spellings[i];
    }
    // One read each: the cache holds the two textures and nothing more.
    EXPECT_EQ(ZgTextureCache::size(), 2);
    // What was read is the path first asked for.
    EXPECT_EQ(vtest::str(plain->file), path);

    // Another file with the same pixels is another texture.
    const std::string copy = image("copy.ppm");
    EXPECT_NE(ZgTextureKey(copy.c_str()).texture(ZgTexture::Type2d), plain);
    EXPECT_EQ(ZgTextureCache::size(), 3);
    ZgTextureCache::release(ZgTextureKey((dir.path() + "/./a.ppm").c_str()));
    EXPECT_EQ(ZgTextureCache::size(), 2);

    // A sequence spelt two ways is one, and its frames are the textures of
    // their files whatever the name they were asked by.
    image("w1.ppm");
    image("w2.ppm");
    ZgTexture* sequence = ZgTextureKey(dir.file("w%N.ppm").c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(sequence) << vtest::messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(ZgTextureKey((dir.path() + "/.//w%N.ppm").c_str()).texture(ZgTexture::Type2d),
              sequence);
    ASSERT_EQ(sequence->frames().count, 2);
    EXPECT_EQ(ZgTextureKey((folderLink + "/w2.ppm").c_str()).texture(ZgTexture::Type2d),
              sequence->frames().items[1]);
}

// Hard links of one image were files of their own to the cache (a path
// resolved names each link apart): 8 hard-linked names of one 4096 x 4096
// PNG took 1300 MB and 16.7 s against 339 MB and 3.5 s for one name. The
// cache knows a file by its device and inode, so every link, in any folder,
// gives the one texture, unless its extension has another reader read it.
// What is read is the file the key opened: a file put in its place
// meanwhile is another file, for the next key.
TEST_F(ZgTextureCacheTest, HardLinksOfOneFileGiveOneTexture_EachLinkWasReadAgain) {
    const std::string path = image("a.ppm");
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    const std::string links[] = {dir.file("b.ppm"), dir.file("sub/c.ppm"), dir.file("d.PPM")};
    for (const std::string& link : links)
        ASSERT_EQ(::link(path.c_str(), link.c_str()), 0) << link;
    ZgTexture* first = ZgTextureKey(path.c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(first) << vtest::messagesOf(ZtGlobalErrorState);
    for (const std::string& link : links)
        EXPECT_EQ(ZgTextureKey(link.c_str()).texture(ZgTexture::Type2d), first) << link;
    const std::string asPng = dir.file("e.png");
    ASSERT_EQ(::link(path.c_str(), asPng.c_str()), 0);
    EXPECT_EQ(ZgTextureKey(asPng.c_str()).texture(ZgTexture::Type2d), nullptr);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "Unable to read texture '" + asPng + "'.");
    ZtGlobalErrorState.clear();
    const std::string mask = dir.file("mask.pgm"), maskLink = dir.file("sub/mask.pgm");
    vimg::writePnm(mask, 2, 2, 1, vimg::Bytes(4, 100));
    ASSERT_EQ(::link(mask.c_str(), maskLink.c_str()), 0);
    ZgTexture* masked = ZgTextureKey(links[0].c_str(), mask.c_str()).texture(ZgTexture::Type2d);
    EXPECT_EQ(ZgTextureKey(links[1].c_str(), maskLink.c_str()).texture(ZgTexture::Type2d), masked);
    EXPECT_EQ(ZgTextureCache::size(), 2);

    // A key opens its file as it is made; the file renamed over the name
    // before the load is not the one read.
    const std::string other = dir.file("other.ppm");
    vimg::writePnm(other, 3, 1, 3, vimg::gradient(3, 1));
    const ZgTextureKey opened(links[0].c_str());
    ZgTextureCache::clear();
    ASSERT_EQ(::rename(other.c_str(), links[0].c_str()), 0);
    ZgTexture* read = opened.texture(ZgTexture::Type2d);
    ASSERT_TRUE(read) << vtest::messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(static_cast<ZgTexture2d*>(read)->width(), 2);
    ZgTexture* replaced = ZgTextureKey(links[0].c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced, read);
    EXPECT_EQ(static_cast<ZgTexture2d*>(replaced)->width(), 3);
}

// A file rewritten in place with its modification time set back (cp -p
// over it, rsync --inplace -t, an archive unpacked over it) kept its
// device, inode and time, and so its key: the old texture was shown, and a
// file truncated that way gave the old texture and no word. Its size and
// its status change time, which no program sets back, are part of the key
// now.
TEST_F(ZgTextureCacheTest, AFileRewrittenInPlaceWithItsTimeSetBackIsReadAgain_TheOldOneWasShown) {
    const std::string path = dir.file("a.ppm");
    vimg::writePnm(path, 2, 2, 3, vimg::Bytes(12, 11));
    ASSERT_TRUE(vimg::setFileTime(path, 1000000));
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ZgTexture* first = ZgTextureKey(path.c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(first) << vtest::messagesOf(ZtGlobalErrorState);
    ASSERT_EQ(static_cast<ZgTexture2d*>(first)->pixels()[0], 11);

    // Other pixels of the same size, written into the same file; rewritten
    // until the clock the system stamps changes with has moved on (it
    // ticks in milliseconds).
    const vimg::Bytes others(12, 77);
    struct stat after;
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(vtest::kStateWaitMs);
    for (;;) {
        vimg::writePnm(path, 2, 2, 3, others);
        ASSERT_TRUE(vimg::setFileTime(path, 1000000));
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        if (after.st_ctim.tv_sec != before.st_ctim.tv_sec ||
            after.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
            break;
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the change time never moved";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ZgTexture* rewritten = ZgTextureKey(path.c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(rewritten) << vtest::messagesOf(ZtGlobalErrorState);
    EXPECT_NE(rewritten, first);
    EXPECT_EQ(static_cast<ZgTexture2d*>(rewritten)->pixels()[0], 77);

    // Cut short in place, the time set back again: read again, and refused.
    vtest::cutFile(path, 14);
    ASSERT_TRUE(vimg::setFileTime(path, 1000000));
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ZgTextureKey(path.c_str()).texture(ZgTexture::Type2d), nullptr);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "Unable to read texture '" + path + "'.");
}

TEST_F(ZgTextureCacheTest, TheFileOfAPathResolvesItsFolderAndItsLinkUnlessItNamesNoFile) {
    const std::string real = ZtAbsolutePath(dir.path().c_str()).chars();
    char* resolved = ::realpath(dir.path().c_str(), nullptr);
    ASSERT_TRUE(resolved);
    const std::string folder = resolved;
    std::free(resolved);
    image("a.ppm");
    ASSERT_EQ(::symlink("a.ppm", dir.file("w%N.ppm").c_str()), 0);
    ASSERT_EQ(::symlink("a.ppm", dir.file("link.ppm").c_str()), 0);
    struct Case {
        std::string path;
        std::string file;
    };
    const Case cases[] = {
        {real + "/./link.ppm", folder + "/a.ppm"},
        {real + "/./none.ppm", folder + "/none.ppm"},        // a missing file
        {real + "//sky.ppm", folder + "/sky.ppm"},           // a cube map's base name
        {real + "/./w%N.ppm", folder + "/w%N.ppm"},          // a sequence, never its link
        {real + "/a.ppm/", real + "/a.ppm/"},                // no file, ends in '/'
        {real + "/none/../a.ppm", real + "/none/../a.ppm"},  // no such folder
    };
    for (const Case& c : cases)
        EXPECT_EQ(vtest::str(ZgTextureFileOf(c.path.c_str())), c.file) << c.path;
    EXPECT_TRUE(ZgTextureFileOf(ZtStr()).isNull());
}

TEST_F(ZgTextureCacheTest, KeysExpandVariablesAndTellFilesByWhatOpensThenByName) {
    std::string path = image("b.ppm");
    ASSERT_EQ(::setenv("VARKO_TEXTURE_TEST_DIR", dir.path().c_str(), 1), 0);
    ZgTextureKey expanded("$VARKO_TEXTURE_TEST_DIR/b.ppm");
    ::unsetenv("VARKO_TEXTURE_TEST_DIR");
    EXPECT_EQ(vtest::str(expanded.imagePath), path);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(expanded.imageFile.opened);
    EXPECT_EQ(expanded.imageFile.device, static_cast<uint64_t>(st.st_dev));
    EXPECT_EQ(expanded.imageFile.inode, static_cast<uint64_t>(st.st_ino));
    EXPECT_EQ(expanded.imageFile.mtimeNs,
              int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    EXPECT_EQ(expanded.imageFile.size, int64_t(st.st_size));
    EXPECT_EQ(expanded.imageFile.ctimeNs,
              int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec);
    EXPECT_EQ(vtest::str(expanded.imageFile.extension), "ppm");
    EXPECT_FALSE(expanded.alphaFile.opened);
    EXPECT_TRUE(expanded.alphaFile.name.isNull());
    // A name that opens nothing (a missing file, a sequence's name even
    // where a file has it) is told by its text.
    image("s%N.ppm");
    for (const std::string& name : {dir.file("none.ppm"), dir.file("s%N.ppm")}) {
        ZgTextureKey named(name.c_str());
        EXPECT_FALSE(named.imageFile.opened) << name;
        EXPECT_EQ(named.imageFile.name, ZgTextureFileOf(name.c_str())) << name;
    }

    auto opened = [](uint64_t device, uint64_t inode, int64_t time, const char* extension = "ppm",
                     int64_t size = 0, int64_t changed = 0) {
        ZgTextureFileId id;
        id.opened = true;
        id.device = device;
        id.inode = inode;
        id.mtimeNs = time;
        id.size = size;
        id.ctimeNs = changed;
        id.extension = extension ? ZtStr(extension) : ZtStr();
        return id;
    };
    auto named = [](const char* name) {
        ZgTextureFileId id;
        id.name = name ? ZtStr(name) : ZtStr();
        return id;
    };
    // Each before the next.
    const std::vector<ZgTextureFileId> ordered = {
        opened(1, 5, 0, nullptr),
        opened(1, 5, 0, "png"),
        opened(1, 5, 0),
        opened(1, 5, 0, "ppm", 0, 3),
        opened(1, 5, 0, "ppm", 4, 0),
        opened(1, 5, 0, "ppm", 4, 3),
        opened(1, 5, 7),
        opened(1, 6, 0),
        opened(2, 0, 0),
        named(nullptr),
        named("/a"),
        named("/b"),
    };
    for (size_t i = 0; i < ordered.size(); ++i)
        for (size_t j = 0; j < ordered.size(); ++j)
            EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
    // An opened file's name plays no part.
    ZgTextureFileId spelt = opened(1, 5, 0);
    spelt.name = "/z";
    EXPECT_FALSE(spelt < opened(1, 5, 0));
    EXPECT_FALSE(opened(1, 5, 0) < spelt);
}

TEST_F(ZgTextureCacheTest, FailuresAreReportedAndNothingIsCached) {
    EXPECT_EQ(ZgTextureKey(image("c.ppm").c_str()).texture(7), nullptr);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "Not a valid texture type: 7");
    // No context is current: the cube-map extension is not there.
    ZtGlobalErrorState.clear();
    EXPECT_EQ(ZgTextureKey(image("d.ppm").c_str()).texture(ZgTexture::TypeCube), nullptr);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "System does not support cube mapping");

    ZtGlobalErrorState.clear();
    std::string missing = dir.file("missing.ppm");
    EXPECT_EQ(ZgTextureKey(missing.c_str()).texture(ZgTexture::Type2d), nullptr);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "Unable to open \"" + missing + "\".");
    EXPECT_EQ(ZgTextureCache::size(), 0);

    // An error already on the state before the request does not fail it.
    ZtError("an earlier failure");
    ZgTexture* t = ZgTextureKey(image("e.ppm").c_str()).texture(ZgTexture::TypeSphere);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type(), ZgTexture::TypeSphere);
    EXPECT_EQ(ZgTextureCache::size(), 1);
}

TEST_F(ZgTextureCacheTest, ASequenceTakesTheMatchingFilesInNaturalOrder) {
    for (const char* name : {"water10.ppm", "water2.ppm", "water1.ppm"})
        image(name);
    vtest::writeFile(dir.file("notes.txt"), "not a frame");
    ZgTexture* t = ZgTextureKey(dir.file("water%N.ppm").c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(t) << vtest::newestMessage(ZtGlobalErrorState);
    EXPECT_EQ(frameNames(t), (std::vector<std::string>{"water1.ppm", "water2.ppm", "water10.ppm"}));
    EXPECT_EQ(ZgTextureCache::size(), 4);  // the sequence and its frames
    EXPECT_FALSE(t->hasTransparency());
    EXPECT_TRUE(static_cast<ZgTexture2d*>(t)->imageStamp().path.isNull());
    // The frames are the cache's own textures of those files.
    EXPECT_EQ(t->frames().items[2],
              ZgTextureKey(dir.file("water10.ppm").c_str()).texture(ZgTexture::Type2d));

    // Zero digits match too; "%d" names no sequence.
    image("water.ppm");
    ZgTexture* again = ZgTextureKey(dir.file("water%N.ppm").c_str()).texture(ZgTexture::TypeSphere);
    EXPECT_EQ(again, t);  // same key: cached, whatever the kind asked
    ZgTextureCache::clear();
    t = ZgTextureKey(dir.file("water%N.ppm").c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(t);
    EXPECT_EQ(frameNames(t),
              (std::vector<std::string>{"water.ppm", "water1.ppm", "water2.ppm", "water10.ppm"}));

    std::string percentD = image("water%d.ppm");
    ZgTexture* plain = ZgTextureKey(percentD.c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->frames().count, 0);
    EXPECT_EQ(static_cast<ZgTexture2d*>(plain)->width(), 2);
}

TEST_F(ZgTextureCacheTest, ASequenceThatMatchesNothingIsLoadedAsAPlainName) {
    image("other1.ppm");
    std::string path = dir.file("water%N.ppm");
    EXPECT_EQ(ZgTextureKey(path.c_str()).texture(ZgTexture::Type2d), nullptr);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "Unable to open \"" + path + "\".");
}

TEST_F(ZgTextureCacheTest, AFailingFrameEmptiesTheSequence) {
    image("f1.ppm");
    vtest::writeFile(dir.file("f2.ppm"), "P6\nbroken");
    image("f3.ppm");
    EXPECT_EQ(ZgTextureKey(dir.file("f%N.ppm").c_str()).texture(ZgTexture::Type2d), nullptr);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState),
              "Unable to read texture '" + dir.file("f2.ppm") + "'.");
    // The frame before the failure went with the sequence that held it; the
    // one after was never tried.
    EXPECT_EQ(ZgTextureCache::size(), 0);
}

TEST_F(ZgTextureCacheTest, SequenceNamesMatchOnlyThemselvesAndNeverRecurse) {
    // Brackets in the name are literal, not a set of characters.
    image("[x]1.ppm");
    image("x1.ppm");
    ZgTexture* t = ZgTextureKey(dir.file("[x]%N.ppm").c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(t) << vtest::newestMessage(ZtGlobalErrorState);
    EXPECT_EQ(frameNames(t), std::vector<std::string>{"[x]1.ppm"});

    // "%N.ppm" matches a file of that very name, which is left out, and
    // "a%N.ppm", which is a frame (a plain file), not a sequence again.
    vtest::TempDir other;
    for (const char* name : {"%N.ppm", "a%N.ppm", "7.ppm", "a1.ppm"})
        vimg::writePnm(other.file(name), 1, 1, 3, vimg::gradient(1, 1));
    t = ZgTextureKey(other.file("%N.ppm").c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(t) << vtest::newestMessage(ZtGlobalErrorState);
    EXPECT_EQ(frameNames(t), (std::vector<std::string>{"7.ppm", "a%N.ppm", "a1.ppm"}));
    ASSERT_EQ(t->frames().count, 3);
    EXPECT_EQ(t->frames().items[1]->frames().count, 0);
}

TEST_F(ZgTextureCacheTest, ASequenceWithoutDirectoryListsTheCurrentOne) {
    image("w1.ppm");
    image("w2.ppm");
    std::string saved = ZtCurrentDir().chars();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    ZgTexture* t = ZgTextureKey("w%N.ppm").texture(ZgTexture::Type2d);
    ASSERT_EQ(::chdir(saved.c_str()), 0);
    ASSERT_TRUE(t) << vtest::newestMessage(ZtGlobalErrorState);
    ASSERT_EQ(t->frames().count, 2);
    EXPECT_EQ(static_cast<ZgTexture2d*>(t->frames().items[1])->imageStamp().path,
              ZtStr("./w2.ppm"));
}

TEST_F(ZgTextureCacheTest, NaturalOrder) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"frame9", "frame10", -1},
        {"frame010", "frame10", 0},
        {"frame10", "frame10", 0},
        {"frame10a", "frame10b", -1},
        {"frame", "frame1", -1},
        {"frame1", "frame", 1},
        {"", "", 0},
        {"a", "B", 1},  // by character value: 'a' after 'B'
        {"x2y10", "x2y9", 1},
        {"12345678901234567890123", "12345678901234567890124", -1},  // longer than any integer
        {"999999999999999999999", "1000000000000000000000", -1},
        {"\xe9t\xe9", "ete", -1},  // signed characters: bytes above 127 first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(ZgNaturalCompare(c.a, c.b)), c.order) << c.a << " " << c.b;
        EXPECT_EQ(sign(ZgNaturalCompare(c.b, c.a)), -c.order) << c.b << " " << c.a;
    }
}
