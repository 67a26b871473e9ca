// A file whose reads the system refuses (a bad disk block, a network mount
// gone), through every reader of the program: the read is refused with the
// system's reason and the file's name, the reader fails, and nothing ends
// the program. /proc/self/mem stands for such a file: it opens as a regular
// file and its first read fails with EIO.
#include "base/ZtBlockPool.h"
#include "base/ZtDirConfig.h"
#include "base/ZtDirHistory.h"
#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "drawing/ZagModel.h"
#include "graphics/ZgImage.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "model/ZaScaling.h"
#include "tests/model/HumanoidModel.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/MemoryGroup.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using vtest::messagesOf;

const char* const kRefusesReads = "/proc/self/mem";

// What the printer wrote to standard error, its wrapped lines joined.
std::string unwrappedOutput(std::string text) {
    const std::string wrap = "\n       ";
    for (size_t at; (at = text.find(wrap)) != std::string::npos;)
        text.replace(at, wrap.size(), " ");
    return text;
}

// A graphic model loaded from path; whether no error was added.
std::function<bool()> loadsGraphicModel(const std::string& path) {
    return [path] {
        ZagModel m;
        m.load(path.c_str());
        return !ZtGlobalErrorState.isError();
    };
}

// A texture image read from path; whether it was read.
std::function<bool()> readsImage(const std::string& path) {
    return [path] {
        int w = 0, h = 0, c = 0;
        unsigned char* pixels = ZgReadImage(path.c_str(), w, h, c, true);
        ZgFreeImageBuffer(pixels);
        return pixels != nullptr;
    };
}

}  // namespace

// The model readers ended the program with an uncaught std::ios_failure
// (the file read whole through the standard file buffer), the DOF reader
// said only "Error reading file.", the texture reader gave no reason; the
// graphic model and directory history readers said the failed read's line
// twice in a row; the texture readers ended on "Unable to open" for a file
// that had opened.
TEST(RefusedRead, EveryReaderRefusesTheFileWithTheSystemsReason_ItEndedTheProgram) {
    vtest::TempDir dir;
    const std::string mem = kRefusesReads;
    // Names that lead to the file where a reader wants an extension or a
    // name of its own.
    const std::string gz = dir.file("mem.gz"), tif = dir.file("mem.tif"), png = dir.file("mem.png");
    for (const std::string& link : {gz, tif, png})
        ASSERT_EQ(::symlink(kRefusesReads, link.c_str()), 0);
    const std::string includingDof = dir.file("including.dof");
    vtest::writeFile(
        includingDof,
        "Zelk Graphic Mapping File\nv1.0\n0\n0\nINCLUDE {\n  FILE_NAME: " + mem + "\n}\n");
    const std::string includingModel = dir.file("including.mdl");
    vtest::writeFile(includingModel,
                     "Zelk Graphic Model File\nv2.00\nINCLUDE {\n  FILE_NAME: " + mem + "\n}\n");
    const std::string includingScaling = dir.file("including.scl");
    vtest::writeFile(includingScaling,
                     "Zelk Graphic Scaling File\nv1.00\nINCLUDE {\n  FILE_NAME: " + mem + "\n}\n");

    // A file read on its own is refused in the stream's two lines alone; an
    // included one gets the context of the file that includes it.
    const std::string alone = "Unable to read \"" + mem + "\".";
    const struct {
        const char* reader;
        std::string file;            // the file whose read is refused
        std::function<bool()> read;  // true when the reader succeeded
        std::string outerContext;    // the reader's own last message
    } cases[] = {
        {"DOF", mem, [&] { return ZaMapping().read(ZtStr(mem.c_str()), true); }, alone},
        {"DOF include", mem, [&] { return ZaMapping().read(ZtStr(includingDof.c_str()), true); },
         "Unable to read file '" + includingDof + "'."},
        {"model", mem, [&] { return ZaModel().read(mem.c_str()); }, alone},
        {"model data", mem, [&] { return ZaModelData().readFile(mem.c_str(), true); }, alone},
        {"model include", mem, [&] { return ZaModel().read(includingModel.c_str()); },
         "Unable to read '" + includingModel + "'."},
        {"graphic model", mem, loadsGraphicModel(mem), "Unable to read \"" + mem + "\"."},
        {"gzipped graphic model", gz, loadsGraphicModel(gz), "Unable to read \"" + gz + "\"."},
        {"scaling", mem, [&] { return ZaScaling().readFile(mem.c_str(), true); },
         "Unable to read \"" + mem + "\"."},
        {"scaling include", mem,
         [&] { return ZaScaling().readFile(includingScaling.c_str(), true); },
         "Unable to read \"" + includingScaling + "\"."},
        {"sysvar", mem,
         [&] {
             ZaMotion motion;
             motion.read(mem.c_str());
             return !ZtGlobalErrorState.isError();
         },
         alone},
        {"directory history", mem,
         [&] {
             ZtDirHistLib history;
             history.setFile(ZtStr(mem.c_str()));
             history.load();
             return !ZtGlobalErrorState.isError();
         },
         "Unable to read \"" + mem + "\"."},
        {"TIFF texture", tif, readsImage(tif), "Unable to read \"" + tif + "\"."},
        {"PNG texture", png, readsImage(png), "Unable to read \"" + png + "\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        ZtGlobalErrorState.clear();
        EXPECT_FALSE(c.read());
        const std::string messages = messagesOf(ZtGlobalErrorState);
        const std::string refusal = "Input/output error\nUnable to read \"" + c.file + "\".\n";
        EXPECT_EQ(messages.substr(0, refusal.size()), refusal) << messages;
        EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), c.outerContext) << messages;
        // Neither a reader's own context nor a library's complaint after the
        // refusal says the refused read's line again.
        const std::string line = "Unable to read \"" + c.file + "\".\n";
        EXPECT_EQ(messages.find(line, messages.find(line) + 1), std::string::npos) << messages;
    }
    ZtGlobalErrorState.clear();

    // A directory's configuration file reports what it could not read on
    // standard error.
    const std::string config = ZtDirConfig::filePath(ZtStr(dir.path().c_str())).chars();
    ASSERT_EQ(::symlink(kRefusesReads, config.c_str()), 0);
    ZtDirConfig hidden;
    testing::internal::CaptureStderr();
    hidden.load(ZtStr(dir.path().c_str()));
    const std::string printed = unwrappedOutput(testing::internal::GetCapturedStderr());
    EXPECT_NE(printed.find("Input/output error"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Unable to read \"" + config + "\"."), std::string::npos) << printed;
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

// A model whose compressed data is cut short or damaged, read by each
// reader of a model file: the decoder's report stands alone. The readers
// judged what the data decoded to before the decoder found the damage (a
// flipped byte was blamed on the text at the line it garbled, the damage
// never found) or after it (a parse error at a line that is not damaged),
// and said the file's name again in their own quoting. An empty file is
// said to be empty; it was "Unable to read from file." and two more lines.
TEST(RefusedRead, ACompressedModelThatFailsPartWayIsReportedAlone_ItWasBlamedOnItsText) {
    vtest::TempDir dir;
    // The sections, then far more comment lines than one load of the
    // decoder: a reader that stops in the sections never reaches the
    // checksum at the end.
    std::string text = vtest::readFile(vtest::dataPath("model/humanoid.mdl"));
    for (int i = 0; text.size() < 330000; ++i)
        text += "# note " + std::to_string(i * 7919 % 100003) + " of the generated model\n";
    const std::string cutGz = vtest::writeCompressed(dir.file("cut.mdl.gz"), text);
    vtest::cutFile(cutGz, vtest::readFile(cutGz).size() * 3 / 4);
    // The bit flipped garbles a body's translation in the text decoded and
    // leaves the data well formed: only the checksum at the end tells.
    const std::string flippedGz = vtest::writeCompressed(dir.file("flipped.mdl.gz"), text);
    vtest::flipBits(flippedGz, 851, 0x10);
    // Two members split before the geometry, the second one's header
    // damaged: the bodies before it read as the whole model.
    const size_t geometryAt = text.find("GEOMETRY {");
    std::string geometryMember = vtest::gzipMember(text.substr(geometryAt));
    geometryMember[0] ^= 0x01;
    const std::string partedGz = dir.file("parted.mdl.gz");
    vtest::writeFile(partedGz, vtest::gzipMember(text.substr(0, geometryAt)) + geometryMember);
    // A decoding command that the system refuses the read: gzip says why.
    const std::string refusedZ = dir.file("refused.mdl.Z");
    EXPECT_EQ(::symlink(kRefusesReads, refusedZ.c_str()), 0);
    const std::string empty = dir.file("empty.mdl");
    vtest::writeFile(empty, "");
    const std::string emptyGz = vtest::writeCompressed(dir.file("empty.mdl.gz"), "");
    const auto unableToRead = [](const std::string& path) {
        return "Unable to read \"" + path + "\".\n";
    };
    const struct {
        const char* what;
        std::string path, messages;
    } files[] = {
        {"gzip cut short", cutGz,
         "Decompression failed: unexpected end of file.\n" + unableToRead(cutGz)},
        {"gzip with a flipped bit", flippedGz,
         "Decompression failed: incorrect data check.\n" + unableToRead(flippedGz)},
        {"gzip whose second member's header is damaged", partedGz,
         "Decompression failed: incorrect header check.\n" + unableToRead(partedGz)},
        {"compress, refused at once", refusedZ,
         "gzip: stdin: Input/output error\nThe command 'gzip' failed with exit status 1.\n" +
             unableToRead(refusedZ)},
        {"empty", empty, "File \"" + empty + "\" is empty.\n"},
        {"empty when decompressed", emptyGz, "File \"" + emptyGz + "\" is empty.\n"},
    };
    const struct {
        const char* name;
        std::function<bool(const std::string&)> read;  // true when the reader succeeded
    } readers[] = {
        {"model", [](const std::string& path) { return ZaModel().read(path.c_str()); }},
        {"model data",
         [](const std::string& path) { return ZaModelData().readFile(path.c_str(), true); }},
        {"graphic model", [](const std::string& path) { return loadsGraphicModel(path)(); }},
    };
    for (const auto& r : readers)
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(r.name) + ", " + f.what);
            ZtGlobalErrorState.clear();
            EXPECT_FALSE(r.read(f.path));
            EXPECT_EQ(messagesOf(ZtGlobalErrorState), f.messages);
        }
    ZtGlobalErrorState.clear();
}

namespace {

// The three readers of a model file by path; each true when it succeeded.
struct ModelReader {
    const char* name;
    std::function<bool(const std::string&)> read;
    // The reader's own last line after a refusal of path.
    std::function<std::string(const std::string&)> context;
};
const ModelReader kModelReaders[] = {
    {"model", [](const std::string& path) { return ZaModel().read(path.c_str()); },
     [](const std::string& path) { return "Unable to read '" + path + "'."; }},
    {"model data",
     [](const std::string& path) { return ZaModelData().readFile(path.c_str(), true); },
     [](const std::string& path) { return "Unable to read '" + path + "'."; }},
    {"graphic model", [](const std::string& path) { return loadsGraphicModel(path)(); },
     [](const std::string& path) { return "Unable to read \"" + path + "\"."; }},
};

// Reads the file with the reader named: one of kModelReaders, or "DOF";
// whether it was read.
bool readWith(const std::string& reader, const std::string& path) {
    if (reader == "DOF")
        return ZaMapping().read(ZtStr(path.c_str()), false);
    for (const ModelReader& r : kModelReaders)
        if (reader == r.name)
            return r.read(path);
    std::printf("No reader named \"%s\".\n", reader.c_str());
    return false;
}

// The children of these tests limit their address space, and start fresh
// (vtest::runInFreshChild): a forked child would find, besides its room,
// the heap the tests before it freed.
//
// Reads a file under an address space of roomMb more than the child maps:
// arguments the room, the reader (readWith) and the path. Exit code 0 when
// read, 1 when refused (the messages printed), 2 without the limit.
const vtest::FreshChild kRefusedReadUnderRoom(
    "RefusedRead.readUnderRoom", [](const std::vector<std::string>& args) {
        if (args.size() != 3 || !vtest::limitAddressSpace(std::stol(args[0]) * 1024))
            return 2;
        const bool read = readWith(args[1], args[2]);
        std::printf("%s", messagesOf(ZtGlobalErrorState).c_str());
        return read ? 0 : 1;
    });

vtest::ChildResult readUnderRoom(long roomMb, const std::string& reader, const std::string& path) {
    return vtest::runInFreshChild("RefusedRead.readUnderRoom",
                                  {std::to_string(roomMb), reader, path});
}

}  // namespace

// Ctrl+O of a name that no file has, with no room left for a read (0 MB
// in a memory group), said "Unable to allocate memory to read ...: it
// needs more than the 20.0 KB ..." and, with a megabyte or more, "File
// does not exist.": the memory was judged before the file. In a child in
// a group of its own that leaves less room than the memory it holds mapped
// and has not touched (which a read would take first), a file that is
// there is refused for memory at once; what a name leads to (no file, a
// folder) is told as with room, by the readers the editor opens files with
// (Open DOF, Open Model) and the model readers alike.
TEST(RefusedRead, AMissingFileIsToldBeforeTheMemory_ItWasRefusedForMemoryWithNoRoom) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the group's limit";
    const uint64_t megabyte = uint64_t(1) << 20;
    vtest::MemoryGroup group(256 * megabyte);
    if (!group.made())
        GTEST_SKIP() << group.whyNot();
    vtest::TempDir dir;
    const std::string there = dir.file("there.dof");
    vtest::writeFile(there, vtest::manyMapsDofText(3));
    const std::string missing = dir.file("missing.dof"), missingGz = dir.file("missing.mdl.gz");
    // The read in a child whose group leaves 24 MB, less than the 96 MB of
    // the block pool's chunks it holds reserved and untouched: its
    // messages, and whether it read.
    const auto readWithNoRoom = [&](const char* reader, const std::string& path) {
        return vtest::runInChild([&] {
            ZtBlockPool::setEnabled(true);
            for (size_t held = 0; held < 96 * megabyte; held += ZtBlockPool::kChunk)
                if (!ZtBlockPool::reserveChunk())
                    return 2;
            if (!group.join() || !group.setLimit(group.usage() + 24 * megabyte))
                return 2;
            ZtGlobalErrorState.clear();
            const bool read = readWith(reader, path);
            // Room again for what the child writes.
            group.setLimit(256 * megabyte);
            std::printf("%s", messagesOf(ZtGlobalErrorState).c_str());
            return read ? 0 : 1;
        });
    };
    for (const char* reader : {"DOF", "graphic model", "model", "model data"}) {
        SCOPED_TRACE(reader);
        const vtest::ChildResult refused = readWithNoRoom(reader, there);
        ASSERT_EQ(refused.exitCode, 1) << refused.output;
        ASSERT_EQ(refused.output.rfind("Unable to allocate memory to read \"" + there + "\"", 0),
                  0u)
            << "the group left room: " << refused.output;
        for (const std::string& path : {missing, missingGz, dir.path()}) {
            SCOPED_TRACE(path);
            ZtGlobalErrorState.clear();
            ASSERT_FALSE(readWith(reader, path));
            const std::string withRoom = messagesOf(ZtGlobalErrorState);
            ZtGlobalErrorState.clear();
            const vtest::ChildResult child = readWithNoRoom(reader, path);
            EXPECT_EQ(child.exitCode, 1) << child.output;
            EXPECT_EQ(child.output, withRoom);
            if (path != dir.path()) {
                EXPECT_EQ(child.output.rfind("File does not exist.\n", 0), 0u) << child.output;
            }
        }
    }
    EXPECT_EQ(group.oomKills(), 0);
}

// A file larger than the memory ended the program: its text was read whole
// until the system refused memory for it ("Unable to allocate ... bytes for
// the text of a stream." and an abort), and a file of zeros took seconds
// and gigabytes before its first line was found to be no model. Each reader
// refuses a file that starts as a model before reading on, naming the file
// and its size, and any other file by its first line; neither takes more
// than a few megabytes. The files are sparse: they take no disk.
TEST(RefusedRead, AFileLargerThanTheMemoryIsRefusedBeforeItIsRead_TheProgramEnded) {
    vtest::TempDir dir;
    const uint64_t size = uint64_t(1) << 42;  // 4 TB
    const std::string model = dir.file("huge.mdl"), zeros = dir.file("zeros.mdl");
    vtest::writeFile(model, "Zelk Graphic Model File\nv2.00\n");
    vtest::writeFile(zeros, "");
    for (const std::string& path : {model, zeros})
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
    for (const ModelReader& r : kModelReaders) {
        SCOPED_TRACE(r.name);
        ZtGlobalErrorState.clear();
        const long peakBefore = vtest::processStatusKb("VmHWM:");
        EXPECT_FALSE(r.read(model));
        std::string messages = messagesOf(ZtGlobalErrorState);
        const std::string tooLarge =
            "File \"" + model +
            "\" is too large to read: reading its 4.0 TB (4398046511104 bytes) takes ";
        EXPECT_EQ(messages.compare(0, tooLarge.size(), tooLarge), 0) << messages;
        EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), r.context(model)) << messages;

        ZtGlobalErrorState.clear();
        EXPECT_FALSE(r.read(zeros));
        messages = messagesOf(ZtGlobalErrorState);
        EXPECT_NE(messages.find("File is not a valid Zelk Graphic Model File.\n"),
                  std::string::npos)
            << messages;
        EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), r.context(zeros)) << messages;
        EXPECT_LT(vtest::processStatusKb("VmHWM:") - peakBefore, 32 * 1024)
            << "kB more at the peak";
    }
    ZtGlobalErrorState.clear();
}

// Memory refused while a model was read ended the program. In a child whose
// address space leaves less room than a valid model needs, each reader
// refuses it and the child goes on; with room enough, each reads it.
TEST(RefusedRead, AModelTheAddressSpaceCannotHoldIsRefused_TheProgramEnded) {
    vtest::TempDir dir;
    std::string text = vtest::readFile(vtest::dataPath("model/humanoid.mdl"));
    const std::string note = "COMMENT: " + std::string(100, 'n') + "\n";
    while (text.size() < (size_t(40) << 20))
        text += note;
    const std::string path = dir.file("padded.mdl");
    vtest::writeFile(path, text);
    for (const long roomMb : {24L, 2048L})
        for (const ModelReader& r : kModelReaders) {
            SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(roomMb) + " MB of room");
            const vtest::ChildResult child = readUnderRoom(roomMb, r.name, path);
            ASSERT_EQ(child.signal, 0) << child.output;
            if (roomMb < 40) {
                EXPECT_EQ(child.exitCode, 1) << child.output;
                const std::string tooLarge = "File \"" + path + "\" is too large to read: ";
                EXPECT_EQ(child.output.compare(0, tooLarge.size(), tooLarge), 0) << child.output;
            } else {
                EXPECT_EQ(child.exitCode, 0) << child.output;
            }
        }
}

// A compressed model decodes to a text of its own size, which the file's
// size does not tell: one that decoded to more than the memory ended the
// program once the reader's buffers could not grow. In a child whose
// address space leaves less room than the text takes, each reader refuses
// it once the text decoded passes what the room can hold, whether zlib or
// the decoding command decodes it.
TEST(RefusedRead, ACompressedModelThatDecodesPastTheMemoryIsRefused_TheProgramEnded) {
    vtest::TempDir dir;
    std::string text = vtest::readFile(vtest::dataPath("model/humanoid.mdl"));
    text += "VERTICES {\n    NAME: padding\n    COORDINATES {\n";
    const std::string vertex = "        1.2500 -2.5000 3.7500\n";
    while (text.size() < (size_t(200) << 20))
        text += vertex;
    text += "    }\n}\n";
    const std::string gz = vtest::writeCompressed(dir.file("padded.mdl.gz"), text);
    const std::string z = vtest::writeCompressed(dir.file("padded.mdl.Z"), text);
    text.clear();
    for (const std::string& path : {gz, z})
        for (const ModelReader& r : kModelReaders) {
            SCOPED_TRACE(std::string(r.name) + ", " + path);
            const vtest::ChildResult child = readUnderRoom(128, r.name, path);
            ASSERT_EQ(child.signal, 0) << child.output;
            EXPECT_EQ(child.exitCode, 1) << child.output;
            const std::string tooLarge =
                "File \"" + path + "\" is too large to read: its text runs past ";
            EXPECT_EQ(child.output.compare(0, tooLarge.size(), tooLarge), 0) << child.output;
            EXPECT_NE(child.output.find("Unable to read \"" + path + "\".\n"), std::string::npos)
                << child.output;
        }
}

namespace {

// Whether a child's output holds a refusal of the file for its memory: the
// check before reading or the decoding's bound ("is too large to read"),
// memory refused on the way ("Unable to allocate memory to read"), or the
// memory for a buffer or a text refused ("Unable to allocate ... bytes").
bool refusedForMemory(const std::string& output, const std::string& path) {
    return output.find(path) != std::string::npos &&
           (output.find("\" is too large to read: ") != std::string::npos ||
            output.find("Unable to allocate memory to read \"" + path + "\"") !=
                std::string::npos ||
            output.find("Unable to allocate ") != std::string::npos);
}

// Writes the text to path; the path.
std::string written(const std::string& path, const std::string& text) {
    vtest::writeFile(path, text);
    return path;
}

}  // namespace

// Memory refused while a model was built ended the program ("Unable to
// allocate memory!" and an abort), where the check before reading had let
// the file through: it took 4 bytes built per byte of text, and polygons of
// three corners build 25, bones 180, a body of a large id a table of all
// ids. In children whose address space leaves room in steps from too
// little to enough, each reader of each file either reads it or refuses it
// with a message naming it; none ends by a signal.
TEST(RefusedRead, DenseModelsAreReadOrRefusedAtEveryRoom_TheBuildEndedTheProgram) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    vtest::TempDir dir;
    const std::vector<long> steps{4, 12, 32, 80, 200, 500};
    const struct {
        const char* what;
        std::string path;
        bool buildsOnly = false;  // model data holds little of it: only a build runs out
        std::vector<long> roomsMb;
    } files[] = {
        {"polygons of three corners",
         written(dir.file("polygons.mdl"), vtest::denseModelText("POLYGONS", "1 2 3\n", 400000)),
         false, steps},
        {"bones",
         written(dir.file("bones.mdl"), vtest::denseModelText("BONES", "0 0 0 0 0 1\n", 40000)),
         false, steps},
        {"a body of the largest id",
         written(dir.file("largest-id.mdl"),
                 "Zelk Graphic Model File\nv2.00\nBODY {\n NAME: b\n ID: 1000000\n"
                 " COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n"
                 " }\n PARENT_NAME: GLOBAL\n}\n"),
         true, steps},
        {"the generated humanoid",
         written(dir.file("humanoid.mdl"), vtest::humanoidModelText(32, 60)), false, steps},
        // 61 MB: refused below the memory its text and records take, read
        // with room for them.
        {"the generated humanoid of 61 MB",
         written(dir.file("humanoid-61.mdl"), vtest::humanoidModelText(64, 700)),
         false,
         {256, 1600}},
    };
    for (const auto& f : files)
        for (const ModelReader& r : kModelReaders) {
            if (f.buildsOnly && std::string(r.name) == "model data")
                continue;
            int refused = 0, read = 0;
            SCOPED_TRACE(std::string(f.what) + ", " + r.name);
            for (const long roomMb : f.roomsMb) {
                SCOPED_TRACE(std::string(f.what) + ", " + r.name + ", " + std::to_string(roomMb) +
                             " MB of room");
                const vtest::ChildResult child = readUnderRoom(roomMb, r.name, f.path);
                ASSERT_EQ(child.signal, 0) << child.output;
                ASSERT_TRUE(child.exitCode == 0 || child.exitCode == 1) << child.output;
                if (child.exitCode == 1) {
                    EXPECT_TRUE(refusedForMemory(child.output, f.path)) << child.output;
                    ++refused;
                } else {
                    ++read;
                }
            }
            EXPECT_GT(refused, 0) << "never refused";
            EXPECT_GT(read, 0) << "never read";
        }
}

// Memory refused while a DOF was read ended the program, and its text had no
// check at all. In children whose address space leaves room in steps, a DOF
// of 200,000 body maps is read or refused with a message naming it; none
// ends by a signal.
TEST(RefusedRead, ALargeDofIsReadOrRefusedAtEveryRoom_ItEndedTheProgram) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    vtest::TempDir dir;
    const std::string path = written(dir.file("large.dof"), vtest::manyMapsDofText(200000));
    int refused = 0, read = 0;
    for (const long roomMb : {4L, 16L, 48L, 120L, 300L}) {
        SCOPED_TRACE(std::to_string(roomMb) + " MB of room");
        const vtest::ChildResult child = readUnderRoom(roomMb, "DOF", path);
        ASSERT_EQ(child.signal, 0) << child.output;
        ASSERT_TRUE(child.exitCode == 0 || child.exitCode == 1) << child.output;
        if (child.exitCode == 1) {
            EXPECT_TRUE(refusedForMemory(child.output, path)) << child.output;
            EXPECT_NE(child.output.find("Unable to read file '" + path + "'."), std::string::npos)
                << child.output;
            ++refused;
        } else {
            ++read;
        }
    }
    EXPECT_GT(refused, 0) << "never refused";
    EXPECT_GT(read, 0) << "never read";
}

// A compressed DOF was decoded to its end whatever it held: gigabytes of line
// ends kept the editor for minutes. Its decoded text is now bounded by the
// memory its document may take; past the bound the file is refused, whether
// zlib or the decoding command decodes it.
TEST(RefusedRead, ACompressedDofThatDecodesPastTheMemoryIsRefused_ItWasDecodedToItsEnd) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    vtest::TempDir dir;
    const std::string text = vtest::manyMapsDofText(10) + std::string(size_t(24) << 20, '\n');
    for (const std::string& path : {vtest::writeCompressed(dir.file("lines.dof.gz"), text),
                                    vtest::writeCompressed(dir.file("lines.dof.Z"), text)}) {
        SCOPED_TRACE(path);
        // 64 MB of room: the document may take about 17 bytes a byte of
        // text, so its text may run to less than 4 MB.
        const vtest::ChildResult child = readUnderRoom(64, "DOF", path);
        ASSERT_EQ(child.signal, 0) << child.output;
        EXPECT_EQ(child.exitCode, 1) << child.output;
        const std::string tooLarge =
            "File \"" + path + "\" is too large to read: its text runs past ";
        EXPECT_EQ(child.output.compare(0, tooLarge.size(), tooLarge), 0) << child.output;
    }
}

// A reader that refused a compressed file had the rest of it decoded to its
// end, to look for damage that shows only there: a DOF refused at its third
// line held the editor for as long as its gigabytes of line ends took. At
// most 64 MB past the refusal are decoded now: damage beyond that is not
// looked for, and the reader's own refusal stands.
TEST(RefusedRead, AfterARefusalTheRestIsDecodedOnlySoFar_ItWasDecodedToItsEnd) {
    vtest::TempDir dir;
    const std::string start = "Zelk Graphic Mapping File\nv1.0\nx\n";
    const struct {
        const char* what;
        size_t lineEnds;
        std::string messages;
    } cases[] = {
        // Damage within the bound is found and reported alone, as before.
        {"damage near", size_t(1) << 20, "Decompression failed: incorrect data check.\n"},
        {"damage far", size_t(96) << 20, "Error reading number of variables\nAt line 3.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file(std::string(c.what) + ".dof.gz");
        vtest::writeCompressed(path, start + std::string(c.lineEnds, '\n'));
        // The checksum at the end of the member, garbled.
        const size_t size = vtest::readFile(path).size();
        vtest::flipBits(path, size - 6, 0x10);
        ZtGlobalErrorState.clear();
        EXPECT_FALSE(ZaMapping().read(ZtStr(path.c_str()), false));
        const std::string messages = messagesOf(ZtGlobalErrorState);
        EXPECT_EQ(messages.compare(0, c.messages.size(), c.messages), 0) << messages;
    }
    ZtGlobalErrorState.clear();
}

// A failed read of a file that was opened left what it had read: the model
// library's model kept the model read before when the file was refused by
// its header or its size, and a DOF document kept the body maps read before
// a compressed file was refused at its end. Whatever refuses an opened file
// now, the model and the document are left empty; a file that cannot be
// opened leaves them as they were.
TEST(RefusedRead, AFailedReadLeavesNothingOfTheFile_ItLeftTheOldModelOrThePartRead) {
    vtest::TempDir dir;
    const std::string goodModel = vtest::dataPath("model/humanoid.mdl");
    const std::string goodDof = written(dir.file("good.dof"), vtest::manyMapsDofText(3));
    const std::string sparseModel =
        written(dir.file("sparse.mdl"), "Zelk Graphic Model File\nv2.00\n");
    const std::string sparseDof =
        written(dir.file("sparse.dof"), "Zelk Graphic Mapping File\nv1.0\n");
    for (const std::string& path : {sparseModel, sparseDof})
        ASSERT_EQ(::truncate(path.c_str(), off_t(1) << 42), 0);
    // Body maps, then text after the last gzip member.
    const std::string trailingDof = dir.file("trailing.dof.gz");
    vtest::writeFile(trailingDof,
                     vtest::gzipMember(vtest::manyMapsDofText(3)) + "garbage after the member");
    const std::string trailingModel = dir.file("trailing.mdl.gz");
    vtest::writeFile(trailingModel,
                     vtest::gzipMember(vtest::readFile(goodModel)) + "garbage after the member");
    const struct {
        const char* what;
        std::string model, dof;  // the file each reader is given
        bool keeps;              // the reader leaves what it held
    } cases[] = {
        {"a header of another version",
         written(dir.file("v3.mdl"), "Zelk Graphic Model File\nv3.00\n"),
         written(dir.file("v9.dof"), "Zelk Graphic Mapping File\nv9.0\n0\n0\n"), false},
        {"a first line of another kind", written(dir.file("other.mdl"), "Some Other File\n"),
         written(dir.file("other.dof"), "Some Other File\n"), false},
        {"a size beyond the memory", sparseModel, sparseDof, false},
        {"damaged compressed data", trailingModel, trailingDof, false},
        {"a file that does not exist", dir.file("missing.mdl"), dir.file("missing.dof"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZaModel model;
        ASSERT_TRUE(model.read(goodModel.c_str())) << messagesOf(ZtGlobalErrorState);
        const int bodies = model.numBodies();
        EXPECT_FALSE(model.read(c.model.c_str()));
        EXPECT_EQ(model.numBodies(), c.keeps ? bodies : 0) << messagesOf(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();

        ZaMapping mapping;
        ASSERT_TRUE(mapping.read(ZtStr(goodDof.c_str()), false)) << messagesOf(ZtGlobalErrorState);
        EXPECT_FALSE(mapping.read(ZtStr(c.dof.c_str()), false));
        EXPECT_EQ(mapping.numBodyMaps(), c.keeps ? 3 : 0) << messagesOf(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
    }
}

namespace {

// Reads a model and a DOF that fit, then under an address space of 6 MB
// more, a model and a DOF that do not: arguments the four paths. Exit code
// 0 when the last two were refused and left the model and the document
// empty.
const vtest::FreshChild kRefusedReadLeavesNothing(
    "RefusedRead.leavesNothing", [](const std::vector<std::string>& args) {
        ZaModel model;
        ZaMapping mapping;
        if (args.size() != 4 || !model.read(args[0].c_str()) ||
            !mapping.read(ZtStr(args[1].c_str()), false))
            return 2;
        if (!vtest::limitAddressSpace(6 * 1024))
            return 3;
        const bool modelRead = model.read(args[2].c_str());
        const bool dofRead = mapping.read(ZtStr(args[3].c_str()), false);
        std::printf("%s", messagesOf(ZtGlobalErrorState).c_str());
        return !modelRead && !dofRead && model.numBodies() == 0 && mapping.numBodyMaps() == 0 ? 0
                                                                                              : 1;
    });

}  // namespace

// The same when memory runs out: a file whose largest body id needs a table
// of a million slots, read in a child whose address space leaves too little
// room for it, leaves the model and the document empty.
TEST(RefusedRead, AReadRefusedForMemoryLeavesNothingOfTheFile) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    vtest::TempDir dir;
    const std::string goodModel = vtest::dataPath("model/humanoid.mdl");
    const std::string goodDof = written(dir.file("good.dof"), vtest::manyMapsDofText(3));
    const std::string largeModel = written(
        dir.file("largest-id.mdl"),
        "Zelk Graphic Model File\nv2.00\nBODY {\n NAME: b\n ID: 1000000\n COORDINATE_SYSTEM {\n"
        "  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n }\n PARENT_NAME: GLOBAL\n}\n");
    const std::string largeDof =
        written(dir.file("largest-id.dof"),
                "Zelk Graphic Mapping File\nv1.0\n1\n1\n1000000\n1 2 3 6 5 4\n1\n0\n0\n0\n0\n0\n");
    const vtest::ChildResult child = vtest::runInFreshChild(
        "RefusedRead.leavesNothing", {goodModel, goodDof, largeModel, largeDof});
    ASSERT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("Unable to allocate memory to read \"" + largeModel + "\""),
              std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("Unable to allocate memory to read \"" + largeDof + "\""),
              std::string::npos)
        << child.output;
}

namespace {

// With the block pool on, loads a graphic model, then under an address
// space of 100 MB more one that does not fit: arguments the two paths.
// Exit code 0 when the second was refused and the pool holds no more than
// before it.
const vtest::FreshChild kRefusedReadPoolGivesBack(
    "RefusedRead.poolGivesBack", [](const std::vector<std::string>& args) {
        ZtBlockPool::setEnabled(true);
        ZagModel shown;
        if (args.size() != 2)
            return 2;
        shown.load(args[0].c_str());
        if (ZtGlobalErrorState.isError() || ZtBlockPool::chunkBytes() == 0)
            return 2;
        ZtGlobalErrorState.clear();  // its textures' warnings
        const size_t poolBefore = ZtBlockPool::chunkBytes();
        if (!vtest::limitAddressSpace(100 * 1024))
            return 3;
        ZagModel refused;
        refused.load(args[1].c_str());
        std::printf("%s", messagesOf(ZtGlobalErrorState).c_str());
        std::printf("pool %zu MB before, %zu MB after\n", poolBefore >> 20,
                    ZtBlockPool::chunkBytes() >> 20);
        if (!ZtGlobalErrorState.isError())
            return 4;
        return ZtBlockPool::chunkBytes() <= poolBefore ? 0 : 1;
    });

}  // namespace

// What a refused build had taken stayed with the program: the graphic
// model's bodies were let go only after the memory was given back, and the
// block pool kept every chunk it had mapped, so that a model refused for
// memory left the editor hundreds of MB larger and the next file was
// checked against less. In a child with the pool on (as in the editor) and
// a model open, a model of bones that passes the check before reading and
// runs out while it is built is refused, and the pool holds no more than
// it held before.
TEST(RefusedRead, AModelRefusedWhileBuiltGivesBackWhatItTook_ThePoolKeptIt) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    vtest::TempDir dir;
    const std::string open = vtest::dataPath("model/humanoid.mdl");
    // 1.2 MB of text: about 25 MB to read, about 200 MB to build.
    const std::string bones =
        written(dir.file("bones.mdl"), vtest::denseModelText("BONES", "0 0 0 0 0 1\n", 100000));
    const vtest::ChildResult child =
        vtest::runInFreshChild("RefusedRead.poolGivesBack", {open, bones});
    ASSERT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(child.output.rfind("Unable to allocate memory to read \"" + bones + "\"", 0), 0u)
        << child.output;
}

namespace {

// AddressSanitizer's allocator keeps the address space of its size classes
// and of the freed blocks it holds back from reuse: under it, a refusal
// leaves tens of MB more mapped, whatever the program gives back.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAllocatorKeepsAddressSpace = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAllocatorKeepsAddressSpace = true;
#else
constexpr bool kAllocatorKeepsAddressSpace = false;
#endif
#else
constexpr bool kAllocatorKeepsAddressSpace = false;
#endif

// Under an address space of roomMb more than it maps (the first argument),
// with the block pool on or off as the second says ("pool", "heap"), the
// graphic model reader refuses the third file for memory and then reads
// the fourth. It prints the refusal, "address space <n> kB more after the
// refusal", and "read" or the fourth file's refusal. Exit code 0 when the
// third was refused and the fourth read.
const vtest::FreshChild kRefusedReadThenAFileThatFits(
    "RefusedRead.thenAFileThatFits", [](const std::vector<std::string>& args) {
        if (args.size() != 4)
            return 2;
        ZtBlockPool::setEnabled(args[1] == "pool");
        if (!vtest::limitAddressSpace(std::stol(args[0]) * 1024))
            return 2;
        const long before = vtest::processStatusKb("VmSize:");
        if (loadsGraphicModel(args[2])())
            return 3;
        std::printf("%s", messagesOf(ZtGlobalErrorState).c_str());
        std::printf("address space %ld kB more after the refusal\n",
                    vtest::processStatusKb("VmSize:") - before);
        ZtGlobalErrorState.clear();
        const bool read = loadsGraphicModel(args[3])();
        std::printf("%s\n", read ? "read" : messagesOf(ZtGlobalErrorState).c_str());
        return read ? 0 : 1;
    });

}  // namespace

// A read refused for memory kept the address space it had taken, and the
// next file, one a fresh editor reads under the same limit, was refused for
// the room the refused one still held: the exception that refused the read
// was made at the top of the heap, where the read's memory ended, and the
// allocator kept it among its small freed blocks; the block pool's lists,
// grown during the read, lay up there too. The heap could not shrink below
// them. In a fresh child under an address space of 150 MB more, a model of
// bones is refused while it is built, the address space is back within 4 MB
// of where it was (not under AddressSanitizer, kAllocatorKeepsAddressSpace),
// and a model of polygons that takes about 50 MB (100 MB under the
// sanitizer) is read, with the block pool on (as in the editor) and off.
TEST(RefusedRead, AfterARefusalAFileThatFitsIsRead_TheRefusedReadKeptItsAddressSpace) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "the children, which run without valgrind, are the test";
    vtest::TempDir dir;
    // 1.2 MB of text, about 200 MB to build; 2.4 MB of text, about 50 MB.
    const std::string bones =
        written(dir.file("bones.mdl"), vtest::denseModelText("BONES", "0 0 0 0 0 1\n", 100000));
    const std::string polygons =
        written(dir.file("polygons.mdl"), vtest::denseModelText("POLYGONS", "1 2 3\n", 400000));
    const long roomMb = 150;
    const vtest::ChildResult alone = readUnderRoom(roomMb, "graphic model", polygons);
    ASSERT_EQ(alone.exitCode, 0) << "a fresh process does not read it: " << alone.output;
    for (const char* allocator : {"pool", "heap"}) {
        SCOPED_TRACE(allocator);
        const vtest::ChildResult child = vtest::runInFreshChild(
            "RefusedRead.thenAFileThatFits", {std::to_string(roomMb), allocator, bones, polygons});
        ASSERT_EQ(child.signal, 0) << child.output;
        EXPECT_EQ(child.output.rfind("Unable to allocate memory to read \"" + bones + "\"", 0), 0u)
            << child.output;
        const size_t at = child.output.find("address space ");
        long moreKb = -1;
        ASSERT_NE(at, std::string::npos) << child.output;
        ASSERT_EQ(std::sscanf(child.output.c_str() + at, "address space %ld", &moreKb), 1);
        if (!kAllocatorKeepsAddressSpace) {
            EXPECT_LE(moreKb, 4 * 1024) << child.output;
        }
        EXPECT_EQ(child.exitCode, 0) << child.output;
    }
}
