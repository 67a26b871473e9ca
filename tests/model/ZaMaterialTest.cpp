// Body-level materials and texture records: the version-1 material record
// read and written byte for byte, attribute copies and comparisons, and
// the check a texture path passes before anything opens it.
#include "model/ZaMaterial.h"

#include "base/ZtFiles.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

using vtest::messagesOf;

using ZaMaterialTest = vtest::ModelTest;

// Reads a record (after its "M") in a file of the given version.
bool readV1(ZaMaterial& m, const std::string& text, float version, std::string* messages) {
    m.fileVersion = version;
    std::istringstream in(text);
    bool ok = m.readV1(in);
    *messages = messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    return ok;
}

std::string writtenV1(const ZaMaterial& m) {
    std::ostringstream os;
    EXPECT_TRUE(m.writeV1(os));
    return os.str();
}

}  // namespace

TEST_F(ZaMaterialTest, VersionOneRecordIsWrittenByteForByte) {
    ZaMaterial m;
    std::string messages;
    ASSERT_TRUE(readV1(m, " 3  dark skin \n3 0.8 0.6 0.5\n5 10\n0\n", 1.3f, &messages)) << messages;
    EXPECT_EQ(m.name, "darkskin");
    EXPECT_EQ(writtenV1(m), "M   3  darkskin\n3   0.800000   0.600000   0.500000\n5   10.000000\n0\n");

    ZaMaterial all;
    ASSERT_TRUE(readV1(all, "7 \n1 0 0 0\n2 .1 .2 .3\n4 1 1 1\n7 0.5\n100 1 \"tex/a b.tif\" 3 4 -1\n"
                            "100 1 |x\\|y| -1\n101 5\n0\n",
                       1.1f, &messages))
        << messages;
    EXPECT_EQ(all.name, "material_7");
    EXPECT_TRUE(all.transparent);
    ASSERT_EQ(all.textures.count, 2);
    EXPECT_EQ(all.textures.items[0].fileName, "tex/a b.tif");
    EXPECT_EQ(all.textures.items[1].fileName, "x|y");
    EXPECT_EQ(writtenV1(all),
              "M   7  material_7\n1   0.000000   0.000000   0.000000\n"
              "2   0.100000   0.200000   0.300000\n4   1.000000   1.000000   1.000000\n7   0.500000\n"
              "100 1 \"tex/a b.tif\"\n-1\n100 1 \"x|y\"\n-1\n101 1\n0\n");

    // A name the reader would change (empty, or with white space, as model
    // data can hold; found by the fuzzer) is written as it reads back.
    ZaMaterial unnamed;
    unnamed.id = 2;
    unnamed.name = "";
    EXPECT_EQ(writtenV1(unnamed), "M   2  material_2\n0\n");
    unnamed.name = "a\vb";
    EXPECT_EQ(writtenV1(unnamed), "M   2  ab\n0\n");
}

TEST_F(ZaMaterialTest, VersionOneErrorTable) {
    struct Case {
        const char* text;
        float version;
        const char* messages;
    };
    const Case cases[] = {
        {"x", 1.3f, "Unable to read id.\n"},
        {"3", 1.3f, "Unable to read material name.\n"},
        {"3 m\n3 1 1\n", 1.3f, "Unable to read material diffuse attribute.\n"},
        {"3 m\n5 x\n", 1.3f, "Unable to read material shininess attribute.\n"},
        {"3 m\n7\n", 1.3f, "Unable to read material alpha attribute.\n"},
        {"3 m\n6 1\n", 1.3f, "Unknown material attribute 6.\n"},
        {"3 m\nfoo\n", 1.3f, "Unable to read material attribute type.\n"},
        {"3 m\n100 1 \"a.tif\" -1\n0\n", 1.0f,
         "The data file version (1.00) does not support textures. Support for textures began with "
         "version 1.10.\n"},
        {"3 m\n100 2\n", 1.3f,
         "Explicit texture images not implemented.\nUnable to read texture data.\n"},
        {"3 m\n100 9\n", 1.3f, "Unknown texture image specification.\nUnable to read texture data.\n"},
        {"3 m\n100 x\n", 1.3f, "Unable to read texture data type.\nUnable to read texture data.\n"},
        {"3 m\n100 1 \"a.tif\n-1\n", 1.3f,
         "Unterminated texture file name.\nUnable to read texture data.\n"},
        {"3 m\n100 1 \"a.tif", 1.3f,
         "Unable to read character.\nUnable to read texture file name.\nUnable to read texture data.\n"},
        {"3 m\n100 1 \"a.tif\" 4 x\n", 1.3f,
         "Unable to read texture parameter type.\nUnable to read texture data.\n"},
        {"3 m\n101 0\n0\n", 1.3f, ""},
    };
    for (const Case& c : cases) {
        ZaMaterial m;
        std::string messages;
        bool ok = readV1(m, c.text, c.version, &messages);
        EXPECT_EQ(messages, c.messages) << c.text;
        EXPECT_EQ(ok, *c.messages == '\0') << c.text;
    }
    // A texture whose reading failed is still appended.
    ZaMaterial m;
    std::string messages;
    readV1(m, "3 m\n100 1 \"a.tif\n", 1.3f, &messages);
    EXPECT_EQ(m.textures.count, 1);
}

TEST_F(ZaMaterialTest, CopiesAndComparisons) {
    ZaMaterial a;
    a.id = 3;
    a.name = "a";
    a.addDiffuseAttr()->green = 0.5f;
    a.addShininessAttr()->value = 10;
    ZaMaterial b(a);
    b.id = 9;
    b.name = "b";
    EXPECT_TRUE(a.sameAttributes(b));
    EXPECT_NE(a.attributes.items[0], b.attributes.items[0]);

    ZaMaterial swapped;
    swapped.addShininessAttr()->value = 10;
    swapped.addDiffuseAttr()->green = 0.5f;
    EXPECT_FALSE(a.sameAttributes(swapped));
    b.transparent = true;
    EXPECT_FALSE(a.sameAttributes(b));

    ZaMatEmissionAttr odd(6);
    EXPECT_EQ(a.addAttribute(odd), a.attributes.items[1]);   // type 6 adds nothing
    EXPECT_EQ(a.attributes.count, 2);
    float flat[8];
    EXPECT_EQ(a.attributes.items[0]->flatten(flat) - flat, 4);
    EXPECT_EQ(flat[0], 3.0f);
    EXPECT_EQ(a.attributes.items[1]->flatten(flat) - flat, 2);

    ZaTexture t;
    t.fileName = "a.tif";
    ZaMaterial withUnit(a), withOtherUnit(a);
    withUnit.textures.append(t);
    t.unit = 2;
    withOtherUnit.textures.append(t);
    ZtList<ZaMaterial*> list;
    list.append(&withOtherUnit);
    EXPECT_EQ(ZaFindEqualMaterial(list, withUnit, false), &withOtherUnit);
    EXPECT_EQ(ZaFindEqualMaterial(list, withUnit, true), nullptr);

    ZaMaterial assigned;
    assigned = withUnit;
    EXPECT_EQ(assigned.textures.count, 1);
    EXPECT_TRUE(assigned.sameAttributes(withUnit));
    assigned.clear();
    EXPECT_EQ(assigned.attributes.count, 0);
    EXPECT_EQ(assigned.textures.count, 1);   // clear keeps the textures
}

TEST_F(ZaMaterialTest, TexturePathsMustNameRegularFiles) {
    vtest::TempDir dir;
    vtest::writeFile(dir.file("a.tif"), "data");
    ASSERT_EQ(::mkfifo(dir.file("pipe.tif").c_str(), 0600), 0);
    ZtStr open;
    ZtErrorState es;
    EXPECT_TRUE(ZaCheckTexturePath(dir.file("a.tif").c_str(), &open, es));
    EXPECT_EQ(std::string(open.chars()), dir.file("a.tif"));
    const std::string refused = " is refused: it starts with '|', '@' or a prefix ending in ':'.\n";
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {dir.file("pipe.tif"),
         "Texture file \"" + dir.file("pipe.tif") + "\" is not a regular file.\n"},
        {"/dev/null", "Texture file \"/dev/null\" is not a regular file.\n"},
        {dir.path(), "Texture file \"" + dir.path() + "\" is not a regular file.\n"},
        {"pgm:missing.tif", "The file name \"pgm:missing.tif\"" + refused},
        {"|cat a.tif", "The file name \"|cat a.tif\"" + refused},
        {"@list.tif", "The file name \"@list.tif\"" + refused},
        {"", "No texture file name given.\n"},
    };
    for (const Case& c : cases) {
        ZtErrorState state;
        EXPECT_FALSE(ZaCheckTexturePath(c.path.c_str(), &open, state)) << c.path;
        EXPECT_EQ(messagesOf(state), c.message);
    }
    // A relative name that looks like a coder prefix is refused even when
    // such a file exists: the image files' one rule, which the texture
    // reader applies too.
    vtest::writeFile(dir.file("pgm:x.tif"), "data");
    vtest::writeFile(dir.file("b.tif"), "data");
    ZtStr before = ZtCurrentDir();
    ASSERT_TRUE(ZtChangeDir(dir.path().c_str()));
    ZtErrorState coder;
    EXPECT_FALSE(ZaCheckTexturePath("pgm:x.tif", &open, coder));
    EXPECT_EQ(messagesOf(coder), "The file name \"pgm:x.tif\"" + refused);
    EXPECT_TRUE(ZaCheckTexturePath("b.tif", &open, es));
    EXPECT_EQ(open, "./b.tif");
    ASSERT_TRUE(ZtChangeDir(before));
}
