// Embedded files: decoding single uuencoded lines (with the lines the
// classic tool writes as the reference), decoding whole tables, the faces
// compiled into the program against Debian's font files, and writing a
// table out as a file (directories, gzip unpacking, refusals).
#include "graphics/ZgEmbeddedFile.h"

#include "base/ZtErrorState.h"
#include "graphics/ZtFontData.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The output buffer has 8 spare bytes beyond the longest line and is filled with 0xAA beforehand,
// so a decoder that writes past its returned count changes a marker byte and fails the check. The
// count goes to written only if the caller asks for it.
std::string decodeLine(const char* line, int* written = nullptr) {
    unsigned char out[ZgUuLineMaxBytes + 8];
    std::fill(std::begin(out), std::end(out), 0xAA);
    int n = ZtUudecodeLine(line, out);
    if (written)
        *written = n;
    // Nothing past the line's bytes is touched.
    for (int i = n; i < static_cast<int>(sizeof out); ++i)
        EXPECT_EQ(out[i], 0xAA) << "byte " << i;
    // The length is passed explicitly because decoded data may contain zero bytes.
    return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

// The classic uuencode format, as the test's own reference: "`" for 0.
std::vector<std::string> uuencode(const std::string& header, const std::string& bytes) {
    // Values 1 to 63 become the characters from "!" to "_". Zero would be a space, and is written
    // as a backquote instead.
    auto ch = [](unsigned v) { return v == 0 ? '`' : static_cast<char>(32 + v); };
    std::vector<std::string> lines{header};
    // A full line carries 45 bytes, so its count character is 32 + 45 = 77, "M"; the last line may
    // carry fewer.
    for (size_t at = 0; at < bytes.size(); at += 45) {
        size_t n = std::min<size_t>(45, bytes.size() - at);
        std::string line(1, ch(static_cast<unsigned>(n)));
        for (size_t i = 0; i < n; i += 3) {
            // Bytes past the end read as 0, so the last group still fills four characters; the
            // count at the start of the line tells which bytes are real. The cast to unsigned char
            // keeps bytes above 127 from becoming negative and spilling ones into the shifts.
            auto b = [&](size_t k) {
                return k < n ? static_cast<unsigned char>(bytes[at + k]) : 0u;
            };
            unsigned b0 = b(i), b1 = b(i + 1), b2 = b(i + 2);
            // Three bytes are split into four groups of 6 bits. "Cat" is 67, 97, 116, which gives
            // 16, 54, 5, 52 and so the characters "0V%T".
            line += ch(b0 >> 2);
            line += ch(((b0 << 4) | (b1 >> 4)) & 63);
            line += ch(((b1 << 2) | (b2 >> 6)) & 63);
            line += ch(b2 & 63);
        }
        lines.push_back(line);
    }
    // A line with count zero closes the data, followed by the end line.
    lines.push_back("`");
    lines.push_back("end");
    return lines;
}

// A null-terminated table over lines that outlive it.
std::vector<const char*> tableOf(const std::vector<std::string>& lines) {
    // The table stores pointers into the strings, so changing or moving the lines afterwards would
    // leave it dangling.
    std::vector<const char*> table;
    for (const std::string& l : lines)
        table.push_back(l.c_str());
    table.push_back(nullptr);
    return table;
}

// The global state's messages (vtest::messagesOf), which are then cleared.
std::string messages() {
    std::string out = vtest::messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    return out;
}

// Packs the bytes in a single deflate call. Adding 16 to the window bits makes zlib write a gzip
// header and trailer instead of its own.
std::string gzipped(const std::string& bytes) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Room for the worst case, so that Z_FINISH can complete in one call; anything but
    // Z_STREAM_END below would mean the output did not fit.
    std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer from its worst-case size to the bytes really produced.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string bytesOf(const ZtByteBuffer& b) { return std::string(b.begin, b.size()); }

// ---------------------------------------------------------------------------
// One line

TEST(ZtUudecodeLine, LinesOfTheClassicTool) {
    struct Case {
        const char* line;
        std::string bytes;
    };
    std::string fortyFive;
    // The bytes 0 to 44 make one full line, the longest that the format's count of 45 allows here.
    for (int i = 0; i < 45; ++i)
        fortyFive += static_cast<char>(i);
    const Case cases[] = {
        {"`", ""},
        {"!00``", "A"},
        {"\"2&D`", "Hi"},
        {"#0V%T", "Cat"},
        {"#````", std::string(3, '\0')},
        {"\"__X`", "\xff\xfe"},
        {"M``$\"`P0%!@<(\"0H+#`T.#Q`1$A,4%187&!D:&QP='A\\@(2(C)\"4F)R@I*BLL", fortyFive},
    };
    for (const Case& c : cases) {
        // Starts at -1, which no case expects, so a count that was never stored cannot pass.
        int n = -1;
        EXPECT_EQ(decodeLine(c.line, &n), c.bytes) << c.line;
        EXPECT_EQ(n, static_cast<int>(c.bytes.size())) << c.line;
    }
}

// The short line "#0V" announces 3 bytes but has only the values 16 and 54. The first byte is 16 *
// 4 + 3 = 67, "C"; the low four bits of 54 give 6 * 16 = 96, a backquote; the third byte is zero.
TEST(ZtUudecodeLine, MalformedLinesStayInsideTheirBuffers) {
    int n = -1;
    // An empty line carries nothing.
    EXPECT_EQ(decodeLine("", &n), "");
    EXPECT_EQ(n, 0);
    // A count character above 45 ("_" gives 63) is held to 45 bytes.
    decodeLine("_", &n);
    EXPECT_EQ(n, 45);
    // A line shorter than its count: what its characters give, then zeros;
    // nothing past the terminator is read.
    EXPECT_EQ(decodeLine("#0V", &n), std::string("C`\0", 3));
    EXPECT_EQ(decodeLine("M", &n), std::string(45, '\0'));
}

// ---------------------------------------------------------------------------
// Whole tables

TEST(ZtDecodeEmbeddedFile, YieldsExactlyTheFileBytes) {
    // The sizes surround the line length: 44 is one short line, 45 one full line, 46 spills a
    // single byte into a second, and 90 fills two exactly. 1000 gives 22 full lines and one of 10
    // bytes, and 0 has no data line.
    for (size_t size : {0u, 1u, 44u, 45u, 46u, 90u, 1000u}) {
        std::string bytes;
        // As 37 is odd, the pattern passes through all 256 byte values before it repeats, so the
        // largest size covers every value.
        for (size_t i = 0; i < size; ++i)
            bytes += static_cast<char>((i * 37 + 11) & 0xff);
        std::vector<std::string> lines = uuencode("begin 644 some file.bin", bytes);
        std::vector<const char*> table = tableOf(lines);
        ZtStr name;
        ZtByteBuffer out;
        ASSERT_TRUE(ZtDecodeEmbeddedFile(name, out, table.data()));
        EXPECT_STREQ(name.chars(), "some") << "the third word";
        EXPECT_EQ(bytesOf(out), bytes) << size << " bytes";
    }
}

TEST(ZtDecodeEmbeddedFile, AppendsAndPassesOverEnd) {
    std::vector<std::string> lines = uuencode("begin 444 x.ttf", "Cat");
    std::vector<const char*> table = tableOf(lines);
    ZtStr name;
    ZtByteBuffer out;
    ASSERT_TRUE(ZtDecodeEmbeddedFile(name, out, table.data()));
    // Decoding again into the same buffer doubles the bytes, but the name is replaced rather than
    // extended.
    ASSERT_TRUE(ZtDecodeEmbeddedFile(name, out, table.data()));
    EXPECT_EQ(bytesOf(out), "CatCat");
    EXPECT_STREQ(name.chars(), "x.ttf");
}

TEST(ZtDecodeEmbeddedFile, TableWithoutHeaderIsAnError) {
    ZtGlobalErrorState.clear();
    ZtStr name;
    ZtByteBuffer out;
    // A table with nothing but its terminator and a null table pointer are refused alike, each
    // adding its own message.
    const char* empty[] = {nullptr};
    EXPECT_FALSE(ZtDecodeEmbeddedFile(name, out, empty));
    EXPECT_FALSE(ZtDecodeEmbeddedFile(name, out, nullptr));
    EXPECT_EQ(messages(),
              "The embedded file has no header line.\nThe embedded file has no header line.\n");
}

// ---------------------------------------------------------------------------
// The faces compiled into the program

TEST(ZtFontData, EveryFaceEqualsDebiansFile) {
    // The first index is the mono flag and the second the style number: 0 regular, 1 bold, 2
    // italic, 3 bold italic. The order must match the numbering that ZgEmbeddedFontTable uses.
    const char* const names[2][4] = {
        {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
         "LiberationSans-BoldItalic.ttf"},
        {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
         "LiberationMono-BoldItalic.ttf"},
    };
    ASSERT_EQ(ZgEmbeddedFontTableCount, 8);
    for (int mono = 0; mono < 2; ++mono)
        for (int style = 0; style < 4; ++style) {
            const char* name = names[mono][style];
            const char* const* table = ZgEmbeddedFontTable(style, mono != 0);
            ASSERT_NE(table, nullptr) << name;
            ZtStr headerName;
            ZtByteBuffer fromTable;
            ASSERT_TRUE(ZtDecodeEmbeddedFile(headerName, fromTable, table));
            EXPECT_STREQ(headerName.chars(), name);
            EXPECT_EQ(std::string(table[0]).substr(0, 6), "begin ");

            // The bytes are fetched a second way, through ZtFontData, and both results must equal
            // the installed file.
            ZtByteBuffer bytes;
            ASSERT_TRUE(ZtFontData(style, mono != 0, bytes)) << name;
            const std::string debian =
                vtest::readFile(std::string("/usr/share/fonts/truetype/liberation/") + name);
            // The font files must be installed under this path; if one is missing the test fails
            // here with its name.
            ASSERT_FALSE(debian.empty()) << name;
            EXPECT_EQ(bytes.size(), debian.size()) << name;
            // Compared inside EXPECT_TRUE so that a mismatch does not print whole font files.
            EXPECT_TRUE(bytesOf(bytes) == debian) << name << " differs from Debian's file";
            EXPECT_TRUE(bytesOf(fromTable) == debian) << name;
        }
}

TEST(ZtFontData, OtherStylesHaveNoFace) {
    ZtGlobalErrorState.clear();
    ZtByteBuffer bytes;
    EXPECT_EQ(ZgEmbeddedFontTable(4, false), nullptr);
    EXPECT_EQ(ZgEmbeddedFontTable(-1, true), nullptr);
    EXPECT_FALSE(ZtFontData(4, true, bytes));
    EXPECT_EQ(bytes.size(), 0u);
    // Three lookups failed but only one message exists: the table lookup returns null silently,
    // and ZtFontData is the one that reports.
    EXPECT_EQ(messages(), "No embedded font for style 4.\n");
}

// ---------------------------------------------------------------------------
// Writing a table out

class ZtExtractEmbeddedFile : public ::testing::Test {
protected:
    // The header names are relative paths, so each test works inside its own temporary directory.
    // The old directory is remembered because TearDown must return to it before dir_ is destroyed.
    void SetUp() override {
        ZtGlobalErrorState.clear();
        ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(saved_), 0);
        ZtGlobalErrorState.clear();
    }
    // Lines and table are kept in members because the table points into the lines; they must be
    // assigned in this order.
    bool extract(const std::string& header, const std::string& bytes, bool decompress) {
        lines_ = uuencode(header, bytes);
        table_ = tableOf(lines_);
        // The leading colons are needed: inside this class the plain name means the fixture, not
        // the function under test.
        return ::ZtExtractEmbeddedFile(table_.data(), decompress);
    }

    vtest::TempDir dir_;
    char saved_[4096] = {};
    std::vector<std::string> lines_;
    std::vector<const char*> table_;
};

TEST_F(ZtExtractEmbeddedFile, GzipInAMissingDirectoryIsUnpackedReadableByAll) {
    const std::string content = "The quick brown fox\n" + std::string(500, 'x');
    // This mask would strip all group and other permissions from a new file, so the check for 0444
    // below passes only if read permission is granted regardless of the mask.
    const mode_t oldMask = umask(077);
    const bool ok = extract("begin 644 fonts/sub/Face.ttf.gz", gzipped(content), true);
    // Restored before the first assertion, since a failing ASSERT leaves the test at once and the
    // mask belongs to the whole process.
    umask(oldMask);
    ASSERT_TRUE(ok) << messages();
    EXPECT_EQ(vtest::readFile("fonts/sub/Face.ttf"), content);
    EXPECT_FALSE(vtest::fileExists("fonts/sub/Face.ttf.gz")) << "the packed file is removed";
    struct stat st {};
    ASSERT_EQ(stat("fonts/sub/Face.ttf", &st), 0);
    EXPECT_EQ(st.st_mode & 0444, 0444u) << std::oct << st.st_mode;
    EXPECT_EQ(messages(), "");
}

// With decompress false the .gz ending has no effect: the packed bytes land unchanged under the
// full name, and no unpacked file appears.
TEST_F(ZtExtractEmbeddedFile, WithoutDecompressingTheNameIsKept) {
    const std::string packed = gzipped("abc");
    ASSERT_TRUE(extract("begin 644 Face.ttf.gz", packed, false));
    EXPECT_EQ(vtest::readFile("Face.ttf.gz"), packed);
    EXPECT_FALSE(vtest::fileExists("Face.ttf"));
}

TEST_F(ZtExtractEmbeddedFile, PlainFileIsWrittenAsItIs) {
    // Decompression is requested, but the name does not end in .gz. The explicit length keeps the
    // leading zero byte in the string.
    ASSERT_TRUE(extract("begin 644 plain.bin", std::string("\0\1\2", 3), true));
    EXPECT_EQ(vtest::readFile("plain.bin"), std::string("\0\1\2", 3));
}

TEST_F(ZtExtractEmbeddedFile, AnExistingTargetIsNeverReplaced) {
    // The file in the way has the unpacked name, not the one in the header. The refusal leaves no
    // packed file behind and adds no message.
    vtest::writeFile("Face.ttf", "mine");
    EXPECT_FALSE(extract("begin 644 Face.ttf.gz", gzipped("theirs"), true));
    EXPECT_EQ(vtest::readFile("Face.ttf"), "mine");
    EXPECT_FALSE(vtest::fileExists("Face.ttf.gz"));
    EXPECT_EQ(messages(), "");
}

TEST_F(ZtExtractEmbeddedFile, RefusalsAndTheirMessages) {
    // A plain file stands where a directory is needed. As the direct parent it is reported as
    // being in the way; one level higher, it is the creation of the subdirectory that fails.
    vtest::writeFile("blocker", "a file");
    EXPECT_FALSE(extract("begin 644 blocker/Face.ttf", "x", true));
    EXPECT_EQ(messages(), "File blocker is in the way.\n");
    EXPECT_FALSE(extract("begin 644 blocker/sub/Face.ttf", "x", true));
    EXPECT_EQ(messages(), "Unable to create blocker/sub.\n");

    // The ending promises gzip but the content is not, so unpacking fails, and no partial output
    // may remain under the unpacked name.
    EXPECT_FALSE(extract("begin 644 broken.gz", "not gzip data", true));
    EXPECT_EQ(messages(), "Unable to decompress broken.gz.\n");
    EXPECT_FALSE(vtest::fileExists("broken"));

    // This header has only two words, so the third, the file name, is absent; that is a different
    // error from a table with no header at all.
    EXPECT_FALSE(extract("begin 644", "x", true));
    EXPECT_EQ(messages(), "The embedded file names no file.\n");
}

}  // namespace
