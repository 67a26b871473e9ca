// MATERIAL and TEXTURE sections: their messages, the resolution of texture
// paths, the written form, and records made from body-level materials.
#include "model/ZaMDMaterial.h"

#include "model/ZaMaterial.h"
#include "model/ZaModelData.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using vtest::messagesOf;
using vtest::readMessages;

using ZaMDMaterialTest = vtest::ModelTest;

// Parses the inside of a MATERIAL section directly, without the section's own braces, so a test
// can look at the record itself rather than at messages alone. A null directory leaves relative
// texture names as they were given.
bool readMaterial(ZaMDMaterial& m, const std::string& text, const char* directory = nullptr,
                  std::string* messages = nullptr) {
    bool ok = m.read(ZtStr(text.c_str()), ZtStr(directory));
    if (messages)
        *messages = messagesOf(ZtGlobalErrorState);
    // The error state is global, so messages left here would be counted with those of the next
    // read. They are copied above first, because clearing drops them.
    ZtGlobalErrorState.clear();
    return ok;
}

// EXPECT is used because gtest's ASSERT macros return without a value and so can't stand in a
// function that returns a string.
std::string written(const ZaMDMaterial& m) {
    std::ostringstream os;
    EXPECT_TRUE(m.write(os));
    return os.str();
}

}  // namespace

TEST_F(ZaMDMaterialTest, ErrorTable) {
    struct Case {
        int line;  // the line the refusal names
        const char* block;
        const char* messages;
    };
    // The last row lists no messages: a word after the third EMISSION number and both shader keys,
    // one as a block and one as a plain value, are passed over.
    const Case cases[] = {
        {3, "DIFFUSE: 1 1 1\n",
         "No NAME specified in MATERIAL section.\nUnable to read MATERIAL section.\n"},
        {4, "NAME: red shiny\n",
         "Material names cannot contain spaces.\nInvalid value for NAME in MATERIAL section.\n"
         "Unable to read MATERIAL section.\n"},
        {4, "NAME {\n}\n",
         "Invalid value for NAME in MATERIAL section.\nUnable to read MATERIAL section.\n"},
        {5, "NAME: m\nDIFFUSE: 1 0.5\n",
         "No value given.\nInvalid Z component\nUnable to read value for DIFFUSE.\n"
         "Unable to read MATERIAL section.\n"},
        {5, "NAME: m\nEMISSION: red\n",
         "Invalid floating point value.\nInvalid X component\nUnable to read value for EMISSION.\n"
         "Unable to read MATERIAL section.\n"},
        {5, "NAME: m\nSHININESS:\n",
         "No value given.\nUnable to read value for SHININESS.\nUnable to read MATERIAL section.\n"},
        {5, "NAME: m\nALPHA: nan\n",
         "Invalid floating point value.\nUnable to read value for ALPHA.\nUnable to read MATERIAL section.\n"},
        {5, "NAME: m\nGLOW: 1\n",
         "Unrecognized key word \"GLOW\".\nUnable to read MATERIAL section.\n"},
        {5, "NAME: m\nTEXTURE {\n  UNIT: 1\n}\n",
         "No NAME specified in TEXTURE section.\nUnable to read TEXTURE section.\n"
         "Unable to read MATERIAL section.\n"},
        {6, "NAME: m\nTEXTURE {\n  NAME: my tex.tif\n}\n",
         "TEXTURE names cannot contain spaces.\nInvalid value for NAME in TEXTURE section.\n"
         "Unable to read TEXTURE section.\nUnable to read MATERIAL section.\n"},
        {7, "NAME: m\nTEXTURE {\n  NAME: a.tif\n  TYPE: 3D\n}\n",
         "Invalid value for TYPE in TEXTURE section.\nUnable to read TEXTURE section.\n"
         "Unable to read MATERIAL section.\n"},
        {7, "NAME: m\nTEXTURE {\n  NAME: a.tif\n  TYPE {\n  }\n}\n",
         "Invalid value for TYPE in TEXTURE section.\nUnable to read TEXTURE section.\n"
         "Unable to read MATERIAL section.\n"},
        {7, "NAME: m\nTEXTURE {\n  NAME: a.tif\n  UNIT: one\n}\n",
         "Invalid integer value.\nUnable to read value for UNIT in TEXTURE section.\n"
         "Unable to read TEXTURE section.\nUnable to read MATERIAL section.\n"},
        {7, "NAME: m\nTEXTURE {\n  NAME: a.tif\n  UNIT {\n  }\n}\n",
         "Invalid value for UNIT in TEXTURE section.\nUnable to read TEXTURE section.\n"
         "Unable to read MATERIAL section.\n"},
        {7, "NAME: m\nTEXTURE {\n  NAME: a.tif\n  ALPHA_OVERRIDE_IMAGE {\n  }\n}\n",
         "Invalid value for ALPHA_OVERRIDE_IMAGE in TEXTURE section.\nUnable to read TEXTURE section.\n"
         "Unable to read MATERIAL section.\n"},
        {7, "NAME: m\nTEXTURE {\n  NAME: a.tif\n  WRAP: clamp\n}\n",
         "Unrecognized key word \"WRAP\".\nUnable to read TEXTURE section.\nUnable to read MATERIAL section.\n"},
        {3,
         "NAME: m\nEMISSION: 1 2 3 bright\nVERTEX_SHADER {\n  void main() {}\n}\nFRAGMENT_SHADER: x\n",
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readMessages(std::string("MATERIAL {\n") + c.block + "}\n"),
                  vtest::failedAt(c.messages, c.line, "MATERIAL"))
            << c.block;
    EXPECT_EQ(readMessages("MATERIAL {\n  NAME: m\n}\nMATERIAL {\n  NAME: m\n}\n"),
              "Multiple materials have name \"m\".\nAt line 7, in the MATERIAL section.\n");
}

TEST_F(ZaMDMaterialTest, WrittenFormAndLaterValuesWin) {
    ZaMDMaterial only;
    // An attribute that was not given stays empty and is left out when writing, so a material with
    // only a name gives back just that name.
    ASSERT_TRUE(readMaterial(only, "NAME: skin\n"));
    EXPECT_TRUE(only.diffuse.isEmpty());
    EXPECT_EQ(written(only), "MATERIAL {\n  NAME: skin\n}\n");

    ZaMDMaterial m;
    // Key words match in any case, so "shininess: 40" replaces "SHININESS: 10". TEXTURE sections
    // add up instead of replacing one another.
    ASSERT_TRUE(readMaterial(m, "Name: m\nSHININESS: 10\nSPECULAR: 0.1 0.2 0.3\nshininess: 40\n"
                                "ALPHA: 0.5\nEMISSION: 0 0 1\nAMBIENT: 0.25 0.25 0.25\nDIFFUSE: 1 1 1\n"
                                "TEXTURE {\n  NAME: /lib/a.tif\n  UNIT: 0\n  S_ATTRIBUTES: repeat\n}\n"
                                "TEXTURE {\n  NAME: b.tif\n  TYPE: cube_env\n  UNIT: 2\n"
                                "  ALPHA_OVERRIDE_IMAGE: b alpha.tif\n}\n"
                                "TEXTURE {\n  NAME: c.tif\n  TYPE: 2D_DECAL\n}\n",
                             "/models/car"));
    EXPECT_EQ(m.shininess.value(), 40.0f);
    ASSERT_EQ(m.textures.count, 3);
    EXPECT_EQ(m.textures.items[0].unit, 0);
    // Unlike NAME, the override image may contain a space, and it is resolved against the
    // directory in the same way.
    EXPECT_EQ(m.textures.items[1].alphaOverrideImage, "/models/car/b alpha.tif");
    // Attributes come out in a fixed order, whatever their order in the input. The first texture
    // had UNIT 0 and no TYPE: it is written as 2D_ENV without its unit, and its S_ATTRIBUTES are
    // not kept in the text. The second writes its unit 2 and its type in capitals. The third is
    // 2D_DECAL, which is expressed by writing no TYPE.
    EXPECT_EQ(written(m),
              "MATERIAL {\n  NAME: m\n  EMISSION: 0 0 1\n  AMBIENT: 0.25 0.25 0.25\n  DIFFUSE: 1 1 1\n"
              "  SPECULAR: 0.1 0.2 0.3\n  SHININESS: 40\n  ALPHA: 0.5\n"
              "  TEXTURE {\n    NAME: /lib/a.tif\n    TYPE: 2D_ENV\n  }\n"
              "  TEXTURE {\n    NAME: /models/car/b.tif\n    ALPHA_OVERRIDE_IMAGE: /models/car/b alpha.tif\n"
              "    UNIT: 2\n    TYPE: CUBE_ENV\n  }\n"
              "  TEXTURE {\n    NAME: /models/car/c.tif\n  }\n}\n");
}

TEST_F(ZaMDMaterialTest, TexturePathsAreExpandedAndResolved) {
    // The value ends in a slash and the name continues with one, yet the stored path must have a
    // single slash: "/textures/a.tif".
    vtest::ScopedEnv tex("VARKO_TEST_TEXDIR", "/textures/");
    vtest::ScopedEnv unset("VARKO_TEST_UNSET", nullptr);
    vtest::ScopedEnv data("HALVERN_DATA_DIR", "/data/ws");
    struct Case {
        const char* name;
        const char* directory;
        const char* stored;
        const char* written;
    };
    // Variables are expanded before the path is judged relative or absolute. An unset one stays as
    // literal text, which makes the name relative, so it gets the directory in front. In the last
    // row the stored path is the full one, and only the written form puts the variable back for
    // the leading "/data/ws".
    const Case cases[] = {
        {"tex/paint.tif", "/models/car", "/models/car/tex/paint.tif", "/models/car/tex/paint.tif"},
        {"/lib/tex/a.tif", "/models/car", "/lib/tex/a.tif", "/lib/tex/a.tif"},
        {"tex/paint.tif", nullptr, "tex/paint.tif", "tex/paint.tif"},
        {"$VARKO_TEST_TEXDIR/a.tif", "/m", "/textures/a.tif", "/textures/a.tif"},
        {"$VARKO_TEST_UNSET/a.tif", "/m", "/m/$VARKO_TEST_UNSET/a.tif", "/m/$VARKO_TEST_UNSET/a.tif"},
        {"tex/a.tif", "/data/ws/model", "/data/ws/model/tex/a.tif", "$HALVERN_DATA_DIR/model/tex/a.tif"},
    };
    for (const Case& c : cases) {
        ZaMDMaterial m;
        ASSERT_TRUE(readMaterial(m, std::string("NAME: m\nTEXTURE {\n  NAME: ") + c.name + "\n}\n",
                                 c.directory));
        EXPECT_EQ(std::string(m.textures.items[0].name.chars()), c.stored) << c.name;
        // Four blanks pick the NAME of the texture, since the material's own has two, and the line
        // end makes sure that nothing follows the path.
        EXPECT_NE(written(m).find(std::string("    NAME: ") + c.written + "\n"), std::string::npos)
            << written(m);
    }
}

TEST_F(ZaMDMaterialTest, RecordsFromBodyLevelMaterials) {
    ZaMaterial material;
    material.name = "skin";
    material.addDiffuseAttr()->red = 0.25f;
    // A body-level material can hold several diffuse attributes, but a record has room for one:
    // the last, 0.5, must replace 0.25.
    ZaMatDiffuseAttr* second = material.addDiffuseAttr();
    second->red = 0.5f;
    material.addAlphaAttr()->value = 0.75f;
    ZaTexture texture;
    texture.fileName = "/t/a.tif";
    texture.type = ZaTextureCubeEnv;
    texture.unit = 3;
    texture.alphaOverrideImage = "/t/alpha.tif";
    material.textures.append(texture);

    ZaModelData md;
    const ZaMDMaterial* m = md.addMaterial(material);
    EXPECT_EQ(m->name, "skin");
    EXPECT_EQ(m->diffuse.value().red, 0.5f);
    EXPECT_TRUE(m->ambient.isEmpty());
    EXPECT_EQ(m->alpha.value(), 0.75f);
    ASSERT_EQ(m->textures.count, 1);
    // The type arrives as the number 2, while the unit 3 set above is not taken over and the
    // record holds -1.
    EXPECT_EQ(m->textures.items[0].type, 2);
    EXPECT_EQ(m->textures.items[0].unit, -1);
    EXPECT_EQ(m->textures.items[0].alphaOverrideImage, "/t/alpha.tif");

    // A record can be added as well as a body-level material, and here the repeated name "skin"
    // does not stop it. With both records in place the list has two names, the second being the
    // texture's file.
    md.addMaterial(*m);
    ZtDArray<ZtStr> names;
    md.textureFileNames(names);
    ASSERT_EQ(names.count, 2);
    EXPECT_EQ(names.items[1], "/t/a.tif");
}
