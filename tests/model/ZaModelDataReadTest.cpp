// Opening version-2 model files by path and resolving their includes: a
// table of include trees written to a private directory (offsets and
// suffixes, clashes, missing and broken files, loops, deep chains, a named
// pipe) with the messages in order; the humanoid fixture from plain, .gz
// and .Z files and a damaged .gz; the model-data cache serving a file until
// its time or size changes.
#include "model/ZaModelData.h"
#include "model/ZaModelDataCache.h"

#include "base/ZtCompStream.h"
#include "base/ZtFiles.h"

#include "tests/model/ModelSections.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::bodySection;
using vtest::includeSection;
using vtest::materialSection;
using vtest::messagesOf;

using ZaModelDataReadTest = vtest::ModelTest;

const std::string kModelHeader = "Zelk Graphic Model File\nv2.00\n";

// "name:id" of every BODY record ("-" without ID), then the MATERIAL
// names, then the INCLUDE file names.
std::string summaryOf(const ZaModelData& md) {
    // Each body leaves a space behind it, which is why the first bar is added without one and the
    // second with one. One body "a" with ID 1 under GLOBAL and a material "skin" give "a:1<GLOBAL
    // | skin |", and model data with nothing in it gives "| |".
    std::string s;
    for (int i = 0; i < md.bodies.count; ++i) {
        const ZaMDBody& b = *md.bodies.items[i];
        s += std::string(b.name.chars()) + ":" +
             (b.id.isEmpty() ? "-" : std::to_string(b.id.value())) + "<" + b.parentName.chars() +
             " ";
    }
    s += "|";
    for (int i = 0; i < md.materials.count; ++i)
        s += std::string(" ") + md.materials.items[i]->name.chars();
    s += " |";
    for (int i = 0; i < md.includes.count; ++i)
        s += std::string(" ") + md.includes.items[i]->fileName.chars();
    return s;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    // The search goes on behind the text just put in, so a replacement that itself holds the
    // searched text is not replaced again. The searched text must not be empty, or the loop would
    // find a match at every step and never end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The sub-model most cases include. Its "skin" has the same name as the material of the main file,
// so a summary shows whether the two are shared, and "finger" has no ID, so it shows that an
// offset leaves such a body without one.
const std::string kHand = kModelHeader + bodySection("hand", "GLOBAL", 1) +
                          bodySection("finger", "hand") + materialSection("skin") +
                          materialSection("nail", "", "1 1 1");

}  // namespace

// Offsets and suffixes add up from the innermost include outwards. In the nested case "hand" has
// ID 1, gets 10 and "_x" from arm.mdl, then 100 and "_L" from main.mdl, and ends as hand_x_L with
// ID 111. The range is checked on the sum: -4 with offset 2 is reported as -2, and 1 with offset
// 1000000 as 1000001, one above the limit.
TEST_F(ZaModelDataReadTest, IncludeTable) {
    const std::string mainStart =
        kModelHeader + bodySection("a", "GLOBAL", 1) + materialSection("skin");
    // A summary may be given for a failing case too, and then pins what is left after the error.
    // With a duplicate ID the first include adds nothing while the second one, shifted by 50,
    // still comes in. A file that is not found leaves its INCLUDE record in the list.
    const struct {
        const char* name;
        std::map<std::string, std::string> files;  // main.mdl among them
        bool result;
        const char* summary;   // null: not compared
        const char* messages;  // {dir} stands for the directory
    } cases[] = {
        {"offsetsAndSuffixesMaterialsShared",
         {{"main.mdl",
           mainStart + includeSection("hand.mdl", 10, "_L") + includeSection("hand.mdl", 20, "_R")},
          {"hand.mdl", kHand}},
         true,
         "a:1<GLOBAL hand_L:11<GLOBAL finger_L:-<hand_L hand_R:21<GLOBAL finger_R:-<hand_R | skin nail |",
         ""},
        {"nestedIncludesShiftTwice",
         {{"main.mdl", mainStart + includeSection("arm.mdl", 100, "_L")},
          {"arm.mdl",
           kModelHeader + bodySection("arm", "GLOBAL", 1) + includeSection("hand.mdl", 10, "_x")},
          {"hand.mdl", kHand}},
         true,
         "a:1<GLOBAL arm_L:101<GLOBAL hand_x_L:111<GLOBAL finger_x_L:-<hand_x_L | skin nail |",
         ""},
        {"idZeroIsShiftedByTheOffset",
         {{"main.mdl", mainStart + includeSection("sub.mdl", 100)},
          {"sub.mdl", kModelHeader + bodySection("s", "GLOBAL", 0) + bodySection("t", "s", -1)}},
         true,
         "a:1<GLOBAL s:100<GLOBAL t:-<s | skin |",
         ""},
        {"negativeIdStillOutOfRangeAfterTheOffset",
         {{"main.mdl", mainStart + includeSection("sub.mdl", 2)},
          {"sub.mdl", kModelHeader + bodySection("s", "GLOBAL", 0) +
                          "BODY {\n  NAME: n\n  ID: -4\n"
                          "  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n"
                          "    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: GLOBAL\n}\n"}},
         false,
         nullptr,
         "Invalid body id -2: body ids must lie between 1 and 1000000.\nUnable to include file "
         "sub.mdl.\nUnable to read '{dir}/main.mdl'.\n"},
        {"duplicateIdAcrossFiles",
         {{"main.mdl",
           mainStart + includeSection("hand.mdl") + includeSection("hand.mdl", 50, "_2")},
          {"hand.mdl", kHand}},
         false,
         "a:1<GLOBAL hand_2:51<GLOBAL finger_2:-<hand_2 | skin nail |",
         "Duplicate body id 1.\nUnable to include file hand.mdl.\nUnable to read '{dir}/main.mdl'.\n"},
        {"duplicateName",
         {{"main.mdl", mainStart + includeSection("hand.mdl", 10) + includeSection("hand.mdl", 20)},
          {"hand.mdl", kHand}},
         false,
         nullptr,
         "Duplicate body name hand.\nUnable to include file hand.mdl.\nUnable to read '{dir}/main.mdl'.\n"},
        {"idBeyondTheLimit",
         {{"main.mdl", mainStart + includeSection("hand.mdl", 1000000)}, {"hand.mdl", kHand}},
         false,
         nullptr,
         "Invalid body id 1000001: body ids must lie between 1 and 1000000.\nUnable to include file "
         "hand.mdl.\nUnable to read '{dir}/main.mdl'.\n"},
        {"missingInclude",
         {{"main.mdl", mainStart + includeSection("nothere.mdl")}},
         false,
         "a:1<GLOBAL | skin | nothere.mdl",
         "File does not exist.\nUnable to open \"nothere.mdl\".\nUnable to include sub-model.\n"
         "Unable to read '{dir}/main.mdl'.\n"},
        {"includeOfTheWrongVersion",
         {{"main.mdl", mainStart + includeSection("old.mdl")},
          {"old.mdl", "Zelk Graphic Model File\nv1.00\n"}},
         false,
         nullptr,
         "Unsupported datafile version 1.00. Application supports version 2.00.\n"
         "File is not a valid Zelk Graphic Model File.\nUnable to read '{dir}/old.mdl'.\n"
         "Unable to include sub-model.\nUnable to read '{dir}/main.mdl'.\n"},
        {"selfInclude",
         {{"main.mdl", mainStart + includeSection("main.mdl")}},
         false,
         nullptr,
         "The file \"{dir}/main.mdl\" includes itself through its INCLUDE sections.\n"
         "Unable to include sub-model.\nUnable to read '{dir}/main.mdl'.\n"},
        {"twoFileLoop",
         {{"main.mdl", mainStart + includeSection("b.mdl")},
          {"b.mdl",
           kModelHeader + bodySection("b", "GLOBAL") + includeSection("{dir}/./main.mdl")}},
         false,
         nullptr,
         "The file \"{dir}/./main.mdl\" includes itself through its INCLUDE sections.\n"
         "Unable to include sub-model.\nUnable to read '{dir}/b.mdl'.\nUnable to include sub-model.\n"
         "Unable to read '{dir}/main.mdl'.\n"},
        {"namedPipe",
         {{"main.mdl", mainStart + includeSection("pipe.mdl")}},
         false,
         nullptr,
         "File \"{dir}/pipe.mdl\" is not a regular file.\nUnable to open '{dir}/pipe.mdl'.\n"
         "Unable to include sub-model.\nUnable to read '{dir}/main.mdl'.\n"},
    };
    for (const auto& c : cases) {
        // A new directory for each case keeps the files of one case from being found by the
        // includes of the next, as several cases use the names main.mdl and hand.mdl for different
        // texts.
        vtest::TempDir dir;
        // The directory's path is known only now, so {dir} is filled in while writing. The
        // two-file loop needs this, because its b.mdl includes main.mdl by an absolute path with
        // "/./" in it, which must still be seen as the same file.
        for (const auto& f : c.files)
            vtest::writeFile(dir.file(f.first), replaced(f.second, "{dir}", dir.path()));
        // The map can describe only regular files, so the pipe is made here, chosen by the name of
        // the case. If the case were renamed, the pipe would not exist and the messages would be
        // those of a file not found. Opening a pipe for reading normally waits for a writer, so
        // the reader has to refuse it by its kind.
        if (std::string(c.name) == "namedPipe") {
            ASSERT_EQ(mkfifo(dir.file("pipe.mdl").c_str(), 0600), 0);
        }
        ZaModelData md;
        EXPECT_EQ(md.readFile(dir.file("main.mdl").c_str(), true), c.result) << c.name;
        // The whole text is compared, so the order counts: the cause comes first, then one report
        // after another from the innermost file out to main.mdl.
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), replaced(c.messages, "{dir}", dir.path()))
            << c.name;
        if (c.summary) {
            EXPECT_EQ(summaryOf(md), c.summary) << c.name;
        }
        // The error state is global and collects messages, so without this the next case would be
        // compared with the messages of this one as well.
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaModelDataReadTest, DeepChainsStopAtTheNestingLimit) {
    // The two lengths lie on both sides of the limit. A chain of 32 files is read whole, and in
    // one of 33 the last file, f33.mdl, is the one refused.
    for (int files : {32, 33}) {
        vtest::TempDir dir;
        for (int i = 1; i <= files; ++i) {
            // Each file has one body with a name of its own and no ID, so neither duplicate names
            // nor duplicate IDs can make the chain fail before the limit does.
            std::string text =
                kModelHeader + bodySection(("b" + std::to_string(i)).c_str(), "GLOBAL");
            // The last file includes nothing, which makes the chain end and keeps the loop check
            // out of this test.
            if (i < files)
                text += includeSection("f" + std::to_string(i + 1) + ".mdl");
            vtest::writeFile(dir.file("f" + std::to_string(i) + ".mdl"), text);
        }
        ZaModelData md;
        bool ok = md.readFile(dir.file("f1.mdl").c_str(), true);
        if (files == 32) {
            EXPECT_TRUE(ok) << messagesOf(ZtGlobalErrorState);
            EXPECT_EQ(md.bodies.count, 32);
        } else {
            EXPECT_FALSE(ok);
            // Only the first line is compared. It names the file at which the limit was met, and
            // the reports of the enclosing files come after it.
            std::string m = messagesOf(ZtGlobalErrorState);
            EXPECT_EQ(m.substr(0, m.find('\n')),
                      "INCLUDE sections are nested more than 32 deep at \"" + dir.file("f33.mdl") +
                          "\".");
        }
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaModelDataReadTest,
       ARelativeIncludeIsTakenFromTheWorkingDirectoryBeforeTheIncludingFolder) {
    vtest::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("models").c_str(), 0755), 0);
    // The main file asks for hand.mdl by its bare name, and two files could answer: one in the
    // working directory with body "cwd", one beside the main file with body "beside". The name of
    // the body in the summary tells which one was read.
    vtest::writeFile(dir.file("models/main.mdl"),
                     kModelHeader + bodySection("a", "GLOBAL", 1) + includeSection("hand.mdl", 10));
    vtest::writeFile(dir.file("hand.mdl"), kModelHeader + bodySection("cwd", "GLOBAL", 1));
    vtest::writeFile(dir.file("models/hand.mdl"),
                     kModelHeader + bodySection("beside", "GLOBAL", 1));
    // The working directory belongs to the whole process, so it is kept here and set back at the
    // end for the tests that run after this one.
    const ZtStr before = ZtCurrentDir();
    ASSERT_TRUE(ZtChangeDir(dir.path().c_str()));
    // The main file is opened by a relative path, so the folder of the including file is relative
    // as well. The error text is printed only when the read fails.
    auto bodies = [] {
        ZaModelData md;
        EXPECT_TRUE(md.readFile("models/main.mdl", true)) << messagesOf(ZtGlobalErrorState);
        return summaryOf(md);
    };
    EXPECT_EQ(bodies(), "a:1<GLOBAL cwd:11<GLOBAL | |");
    // Only when the working directory has no such file, the one beside.
    ASSERT_EQ(::unlink(dir.file("hand.mdl").c_str()), 0);
    // Offset 10 applies to whichever file is found, so both summaries show ID 11 and differ only
    // in the name of the body.
    EXPECT_EQ(bodies(), "a:1<GLOBAL beside:11<GLOBAL | |");
    ASSERT_TRUE(ZtChangeDir(before));
}

TEST_F(ZaModelDataReadTest, StreamsAndIncludeFlags) {
    // Without include resolution the INCLUDE records stay; from a stream a
    // relative name is taken from the working directory.
    std::istringstream in(kModelHeader + bodySection("a", "GLOBAL") +
                          includeSection("nowhere/x.mdl"));
    ZaModelData md;
    // The null file name means there is no including folder to search. The third argument switches
    // the resolving of includes off, so the read succeeds although nowhere/x.mdl does not exist.
    EXPECT_TRUE(md.readWithHeader(in, ZtStr(), false));
    EXPECT_EQ(summaryOf(md), "a:-<GLOBAL | | nowhere/x.mdl");
    // The step that was left out above, now called by itself. It fails with the same three lines
    // as a missing include of a file, but without the closing "Unable to read" line, which comes
    // from reading a file by path.
    EXPECT_FALSE(md.resolveIncludes());
    EXPECT_EQ(
        messagesOf(ZtGlobalErrorState),
        "File does not exist.\nUnable to open \"nowhere/x.mdl\".\nUnable to include sub-model.\n");
    ZtGlobalErrorState.clear();

    // The version line is right and only the kind of file in the first line differs, so the
    // refusal must come from the title.
    std::istringstream wrong("Zelk Graphic Motion File\nv2.00\n");
    EXPECT_FALSE(md.readWithHeader(wrong, ZtStr(), true));
    std::string m = messagesOf(ZtGlobalErrorState);
    // This cuts out the last line. The search for a line break starts before the one that ends the
    // text, and the result begins just behind the break found. With a single line nothing is
    // found, npos plus 1 is 0, and the whole text is compared.
    EXPECT_EQ(m.substr(m.rfind('\n', m.size() - 2) + 1),
              "File is not a valid Zelk Graphic Model File.\n");
}

TEST_F(ZaModelDataReadTest, CompressedFilesReadAsThePlainOne) {
    ZaModelData plain;
    ASSERT_TRUE(plain.readFile(vtest::dataPath("model/humanoid.mdl").c_str(), true))
        << messagesOf(ZtGlobalErrorState);
    // The full dump serves as the reference, so the compressed files must agree with the plain one
    // in everything the dump prints and not just in the counts.
    const std::string expected = vtest::dumpOf(plain);
    for (const char* name : {"model/humanoid.mdl.gz", "model/humanoid.mdl.Z"}) {
        ZaModelData md;
        EXPECT_TRUE(md.readFile(vtest::dataPath(name).c_str(), true))
            << name << messagesOf(ZtGlobalErrorState);
        EXPECT_EQ(vtest::dumpOf(md), expected) << name;
    }
    // A plain name that is missing is tried with .gz.
    vtest::TempDir dir;
    // Only h.mdl.gz is written here, and the read below asks for h.mdl. The directory is new, so
    // no plain file can be picked up by mistake.
    vtest::writeFile(dir.file("h.mdl.gz"),
                     vtest::readFile(vtest::dataPath("model/humanoid.mdl.gz")));
    ZaModelData found;
    EXPECT_TRUE(found.readFile(dir.file("h.mdl").c_str(), true)) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(found.bodies.count, 21);
    EXPECT_EQ(found.geometries.count, plain.geometries.count);

    // A damaged .gz is an error, never a shorter model; the decoder's
    // report stands alone.
    ZaModelData damaged;
    const std::string damagedPath = vtest::dataPath("model/damaged.mdl.gz");
    // Data that ends too early must make the read fail even if the text unpacked so far would
    // parse. The comparison below also shows that no message about an unfinished section is added
    // to the decoder's two lines.
    EXPECT_FALSE(damaged.readFile(damagedPath.c_str(), true));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Decompression failed: unexpected end of file.\n"
              "Unable to read \"" +
                  damagedPath + "\".\n");
}

namespace {

// Counts what the cache asks of the file system.
class CountingCache : public ZaDefaultModelDataCache {
public:
    // Counts the calls of the hook below. It goes up when a file was read and put into the cache
    // and stays as it is when a copy is served, so it tells a hit from a new read where the model
    // data alone could not.
    int storedCount = 0;

protected:
    void stored(const char*) override { ++storedCount; }
};

// Sets access and modification time to the same whole second, so a test can give a rewritten file
// its old time back. The ASSERT leaves only this helper when it fails, not the test that called
// it.
void setModTime(const std::string& path, time_t t) {
    struct utimbuf times = {t, t};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// Keeps a cache installed for one scope. The destructor installs null and does not bring back an
// earlier cache, so these guards must not be nested. Declare the guard after the cache it is
// given: it is then destroyed first, and no pointer to a dead cache stays installed.
struct CacheInstalled {
    explicit CacheInstalled(ZaModelDataCache* c) { ZaModelDataCache::install(c); }
    ~CacheInstalled() { ZaModelDataCache::install(nullptr); }
};

}  // namespace

TEST_F(ZaModelDataReadTest, TheCacheServesAFileUntilItsTimeOrSizeChanges) {
    vtest::TempDir dir;
    const std::string path = dir.file("m.mdl");
    vtest::writeFile(path, kModelHeader + bodySection("first", "GLOBAL"));
    // A fixed time lets the later steps change time and size one by one. With the real clock a
    // quick rewrite could land in the same second or in the next one.
    setModTime(path, 1000000000);

    // Nothing is cached while no cache is installed.
    ZaModelData before;
    ZaStoreModelDataInCache(ZtStr(path.c_str()), before);

    CountingCache cache;
    CacheInstalled installed(&cache);
    // Each call reads into new model data, so the name returned can only come from this read,
    // whether from the disk or from the cache. It is empty when no body was read.
    auto bodyName = [&](const std::string& file) {
        ZaModelData md;
        EXPECT_TRUE(md.readFile(file.c_str(), true)) << messagesOf(ZtGlobalErrorState);
        return md.bodies.count ? std::string(md.bodies.items[0]->name.chars()) : std::string();
    };
    EXPECT_EQ(bodyName(path), "first");
    EXPECT_EQ(cache.storedCount, 1);
    EXPECT_EQ(cache.count(), 1);

    // Other text of the same size and time: the copy is served (another
    // spelling of the path included).
    vtest::writeFile(path, kModelHeader + bodySection("other", "GLOBAL"));
    // "first" and "other" have five letters each, so the size stays the same, and this call brings
    // back the time. The file on disk now says "other" while time and size still match the stored
    // copy.
    setModTime(path, 1000000000);
    EXPECT_EQ(bodyName(path), "first");
    EXPECT_EQ(bodyName(dir.path() + "/./m.mdl"), "first");
    EXPECT_EQ(cache.storedCount, 1);

    // A new time: read again and stored again.
    setModTime(path, 1000000001);
    // The text was already on disk before this step and only the time moved by one second, so the
    // time alone makes the copy stale.
    EXPECT_EQ(bodyName(path), "other");
    EXPECT_EQ(cache.storedCount, 2);
    // A new size at the same time.
    vtest::writeFile(path, kModelHeader + bodySection("longer", "GLOBAL"));
    setModTime(path, 1000000001);
    // "longer" has one letter more than "other", so the size differs while the time is the same.
    // The count below stays 1 because the new copy takes the place of the old one.
    EXPECT_EQ(bodyName(path), "longer");
    EXPECT_EQ(cache.count(), 1);

    // A file that is gone: the entry is dropped.
    ASSERT_EQ(unlink(path.c_str()), 0);
    // The lookup itself notices that the file is gone, returns null and drops the entry. No
    // separate call to clean up is needed.
    EXPECT_EQ(cache.lookup(path.c_str()), nullptr);
    EXPECT_EQ(cache.count(), 0);

    // Storing a missing file says so and stores nothing.
    testing::internal::CaptureStderr();
    cache.store(path.c_str(), before);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Model " + path + " is not on disk\n");
    EXPECT_EQ(cache.count(), 0);

    // Includes are resolved after every hit: the cache holds the file as
    // read, INCLUDE records and all.
    vtest::writeFile(dir.file("hand.mdl"), kHand);
    vtest::writeFile(path,
                     kModelHeader + bodySection("a", "GLOBAL", 1) + includeSection("hand.mdl", 10));
    // The first round reads the file and stores it, the second is served the copy. Both must show
    // the hand with ID 11, from ID 1 and offset 10, so the includes are resolved on the served
    // copy as well.
    for (int i = 0; i < 2; ++i) {
        ZaModelData md;
        EXPECT_TRUE(md.readFile(path.c_str(), true)) << messagesOf(ZtGlobalErrorState);
        EXPECT_EQ(summaryOf(md), "a:1<GLOBAL hand:11<GLOBAL finger:-<hand | skin nail |");
    }
    // The stored copy has neither the bodies nor the materials of hand.mdl. Were it stored after
    // resolving, a later change of hand.mdl would go unnoticed as long as this file stayed the
    // same.
    EXPECT_EQ(summaryOf(*cache.lookup(path.c_str())), "a:1<GLOBAL | | hand.mdl");
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
}

TEST_F(ZaModelDataReadTest, ACachedReadPointsWhereAFreshReadOfThatSpellingPoints) {
    // Two folders hold tex/a.tif; the model in rel1 names it relatively.
    // Each spelling, read from each folder, must find the texture a fresh
    // read of that spelling finds, whatever spellings were cached before.
    vtest::TempDir dir;
    // Parents come before their subfolders, since mkdir makes only the last part of a path.
    for (const char* folder : {"rel1", "rel1/tex", "rel2", "rel2/tex"})
        ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0755), 0);
    vtest::writeFile(dir.file("rel1/tex/a.tif"), "one");
    vtest::writeFile(dir.file("rel2/tex/a.tif"), "two");
    vtest::writeFile(dir.file("rel1/m.mdl"),
                     kModelHeader +
                         materialSection("skin", "  TEXTURE {\n    NAME: tex/a.tif\n  }\n") +
                         bodySection("a", "GLOBAL", 1));
    const std::string model = dir.file("rel1/m.mdl");
    struct Spelling {
        const char* folder;  // the working directory, under dir
        std::string path;
    };
    // The order matters, because each spelling meets the entries left by those before it. The
    // first and the last are both "m.mdl" but are read from different folders, and only rel1 has
    // such a file, so a cache that knew entries by the bare spelling would serve a model in rel2.
    const Spelling spellings[] = {
        {"rel1", "m.mdl"},         {"rel2", model},    {"rel2", "../rel1/m.mdl"},
        {"rel1", "./m.mdl"},       {"", "rel1/m.mdl"}, {"rel2", dir.file("rel1/./m.mdl")},
        {"rel1", "../rel1/m.mdl"}, {"rel2", "m.mdl"},
    };
    // Turns one read into a text that can be compared: the absolute path of the texture, or the
    // messages when the read fails. The error state is cleared first so that the text holds the
    // messages of this read alone.
    auto textureOf = [](const std::string& path) -> std::string {
        ZaModelData md;
        ZtGlobalErrorState.clear();
        if (!md.readFile(path.c_str(), true) || md.materials.count != 1 ||
            md.materials.items[0]->textures.count != 1)
            return "(no read: " + messagesOf(ZtGlobalErrorState) + ")";
        const char* name = md.materials.items[0]->textures.items[0].name.chars();
        char resolved[PATH_MAX];
        // A relative name is resolved against the working directory of the moment, so this must
        // run before the folder is changed again. The buffer needs PATH_MAX bytes because realpath
        // writes into it without knowing its size.
        return realpath(name, resolved) ? resolved : std::string("(missing ") + name + ")";
    };
    const ZtStr before = ZtCurrentDir();
    ZaDefaultModelDataCache cache;
    for (int round = 0; round < 2; ++round)
        for (const Spelling& s : spellings) {
            ASSERT_TRUE(ZtChangeDir(dir.file(s.folder).c_str()));
            // Read while no cache is installed, since the guard of the previous round has already
            // ended. This is what a plain read of the file gives and what the cached read must
            // match, failures included.
            std::string fresh = textureOf(s.path);
            CacheInstalled installed(&cache);
            EXPECT_EQ(textureOf(s.path), fresh) << s.folder << " " << s.path << " round " << round;
        }
    ASSERT_TRUE(ZtChangeDir(before));
    // rel2 has no model: that spelling reads nothing, and nothing is served.
    EXPECT_NE(textureOf(dir.file("rel2/m.mdl")).find("no read"), std::string::npos);
}

// A small compressed file whose text is one comment line or one body name
// of more characters than any file holds is refused after the bound, with
// the file, the line and the section named: the reader never gathers the
// whole line (a 1.2 MB file of a 1.2 GB line took 2.4 GB and 20 s). A file
// of blank lines reads as the model it ends with.
TEST_F(ZaModelDataReadTest, LinesLongerThanAnyFileHoldsAreRefusedWithTheirPlace) {
    vtest::TempDir dir;
    // The text alone is longer than the limit, so the line is too long whatever keyword stands
    // before it.
    const std::string longText(ZtMaxTextLine + 1000, 'n');
    struct Case {
        const char* name;
        std::string text, messages;
    };
    const Case cases[] = {
        {"comment.mdl.gz", kModelHeader + "COMMENT: " + longText + "\n",
         "Line longer than 4194304 characters: \"COMMENT: " + std::string(31, 'n') +
             "...\".\nAt line 3.\n"},
        {"name.mdl.gz", kModelHeader + "\n\nBODY {\n  NAME: " + longText + "\n}\n",
         "Line longer than 4194304 characters: \"NAME: " + std::string(34, 'n') +
             "...\".\nAt line 6, in the BODY section.\n"},
        {"blanks.mdl.gz",
         kModelHeader + std::string(3000000, '\n') + std::string(3000000, ' ') + "\n" +
             bodySection("a", "GLOBAL"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        ZtCompOFStream out(path.c_str());
        out << c.text;
        // The file must be closed before it is read, as the end of the compressed data may still
        // be held back in the stream until then.
        ASSERT_TRUE(out.close());
        ZaModelData md;
        // A case without messages is one that must succeed, so the expected result follows from
        // the text and needs no field of its own.
        EXPECT_EQ(md.readFile(path.c_str(), true), c.messages.empty());
        EXPECT_EQ(messagesOf(ZtGlobalErrorState),
                  c.messages.empty() ? "" : c.messages + "Unable to read '" + path + "'.\n");
        ZtGlobalErrorState.clear();
        if (c.messages.empty()) {
            ASSERT_EQ(md.bodies.count, 1);
            EXPECT_EQ(md.bodies.items[0]->name, "a");
        }
    }
}
