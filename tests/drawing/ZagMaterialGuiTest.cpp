// Materials in a real OpenGL context (Xvfb with Mesa): the values the
// display list gives OpenGL, flat override colours, texture units through
// the texture cache (sequences included), textures that cannot be read,
// and the current material across copies and deletion.
#include "tests/graphics/GLTestSupport.h"

#include "base/ZtErrorState.h"
#include "drawing/ZagDisplayList.h"
#include "drawing/ZagMaterial.h"
#include "graphics/ZgTexture.h"
#include "graphics/ZgTextureCache.h"
#include "model/ZaMDMaterial.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <sys/stat.h>

#include <array>
#include <memory>
#include <string>

namespace {

using Color4 = std::array<float, 4>;

// The fill of -1 is a value no test here expects, so a query that OpenGL refuses, and which writes
// nothing, shows up as a mismatch instead of a believable colour. Only the front face is read.
Color4 materialValue(GLenum what) {
    Color4 v{-1, -1, -1, -1};
    glGetMaterialfv(GL_FRONT, what, v.data());
    return v;
}

// This reads the back face where materialValue() reads the front, so a list that set shininess on
// the front alone would leave the 77 of scrambleMaterial() to be found here.
float shininessValue() {
    GLfloat v = -1;
    glGetMaterialfv(GL_BACK, GL_SHININESS, &v);
    return v;
}

Color4 currentColor() {
    Color4 v{};
    glGetFloatv(GL_CURRENT_COLOR, v.data());
    return v;
}

// The tolerance of 1e-6 absorbs float rounding in blends but is far below one byte step (1/255,
// about 0.0039), so a flat colour rounded to the neighbouring byte still fails. Every channel is
// reported, since EXPECT does not stop at the first miss.
void expectColor(const Color4& got, const Color4& want, const char* what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << what << " channel " << i;
}

// Sets every material value to something no material compiles, so that a
// value read back after glCallList comes from the list.
void scrambleMaterial() {
    // The four channels differ from each other, so values that arrive swapped are noticed too.
    const GLfloat odd[4] = {0.31f, 0.32f, 0.33f, 0.34f};
    for (GLenum what : {GL_EMISSION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR})
        glMaterialfv(GL_FRONT_AND_BACK, what, odd);
    // The value must lie within OpenGL's range of 0 to 128: outside it the call is an error and
    // the old shininess stays in place, leaving the scramble incomplete.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 77);
    // With lighting off beforehand, a test that finds it on after bind() knows that binding turned
    // it on.
    glDisable(GL_LIGHTING);
}

// The current material, the bound texture units, the texture cache and the error state are globals
// that outlive a test. The fixture puts them back itself, so that each test starts from nothing
// bound, nothing cached and no messages.
class ZagMaterialGuiTest : public vgl::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ZtGlobalErrorState.clear();
    }
    void TearDown() override {
        // The test's local materials are already destroyed here. Bindings are let go before the
        // cache is emptied, and all of it happens before the base class tears down, because
        // unbinding makes OpenGL calls that need the context.
        ZagMaterial::unbindCurrent();
        ZgUnbindAllTextures();
        ZgTextureCache::clear();
        ZtGlobalErrorState.clear();
        GLTest::TearDown();
    }

    // Writes a 2 x 2 gradient and returns its full path. With 4 components it is a TIFF whose
    // alpha is 128 of 255, hence partly transparent; any other count gives a three-channel PNM.
    // The caller picks a name whose ending suits the format.
    std::string image(const std::string& name, int components = 3) {
        std::string path = dir.file(name);
        if (components == 4)
            vimg::writeTiff(path, 2, 2, 4, vimg::withAlpha(vimg::gradient(2, 2), 3, 128));
        else
            vimg::writePnm(path, 2, 2, 3, vimg::gradient(2, 2));
        return path;
    }

    // Compiles and binds the material after scrambling OpenGL's values.
    static void compileAndBind(ZagMaterial& m) {
        // Scrambling has to come first: done after bind() it would overwrite the very values the
        // test wants to read.
        scrambleMaterial();
        m.makeGLResources();
        m.bind();
    }

    vtest::TempDir dir;
};

}  // namespace

TEST_F(ZagMaterialGuiTest, AnEmptyMaterialCompilesTheDefaults) {
    // The values expected below are also OpenGL's own initial material values, so without the
    // scramble a list that set nothing at all would pass.
    ZagMaterial m;
    compileAndBind(m);
    // Zero stands for "no list", as a copy of an uncompiled material shows further down.
    EXPECT_GT(m.displayList, 0);
    EXPECT_EQ(ZagCurrentMaterial, &m);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    expectColor(materialValue(GL_EMISSION), {0, 0, 0, 1}, "emission");
    expectColor(materialValue(GL_AMBIENT), {0.2f, 0.2f, 0.2f, 1}, "ambient");
    expectColor(materialValue(GL_DIFFUSE), {0.8f, 0.8f, 0.8f, 1}, "diffuse");
    expectColor(materialValue(GL_SPECULAR), {0, 0, 0, 1}, "specular");
    EXPECT_EQ(shininessValue(), 0.0f);
    EXPECT_FALSE(m.isTransparent());

    ZagMaterial::unbindCurrent();
    EXPECT_EQ(ZagCurrentMaterial, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(ZagMaterialGuiTest, AttributesTintAndAlphaReachTheList) {
    struct Case {
        const char* what;
        // Runs on a fresh material before anything is compiled. Some cases also check the setters'
        // return values in here, which tell whether the call changed anything.
        std::function<void(ZagMaterial&)> fill;
        Color4 diffuse;
        float shininess;
        bool transparent;
    };
    std::vector<Case> cases = {
        {"shininess above the range",
         [](ZagMaterial& m) { m.addShininessAttr()->value = 200; },
         {0.8f, 0.8f, 0.8f, 1},
         128,
         false},
        {"shininess below it",
         [](ZagMaterial& m) { m.addShininessAttr()->value = -5; },
         {0.8f, 0.8f, 0.8f, 1},
         0,
         false},
        {"two diffuse colours: the later one",
         [](ZagMaterial& m) {
             // Assigning through the ZtFColor reference replaces the colour alone and leaves the
             // rest of the attribute, such as its type, as addDiffuseAttr() made it.
             static_cast<ZtFColor&>(*m.addDiffuseAttr()) = ZtFColor(0.1f, 0.2f, 0.3f);
             static_cast<ZtFColor&>(*m.addDiffuseAttr()) = ZtFColor(0.4f, 0.5f, 0.6f);
             m.addShininessAttr()->value = 20;
         },
         {0.4f, 0.5f, 0.6f, 1},
         20,
         false},
        {"a tint blended into diffuse",
         [](ZagMaterial& m) {
             static_cast<ZtFColor&>(*m.addDiffuseAttr()) = ZtFColor(1, 0, 0);
             // The weight is the tint's share: red 1 * 0.75 + 0 * 0.25 = 0.75 and blue 0 * 0.75 +
             // 1 * 0.25 = 0.25.
             EXPECT_TRUE(m.setTint(0, 0, 1, 0.25f));
         },
         {0.75f, 0, 0.25f, 1},
         0,
         false},
        {"alpha in diffuse",
         [](ZagMaterial& m) {
             m.addAlphaAttr()->value = 0.3f;
             // The alpha was written straight into the attribute, past the material, so the stored
             // transparent flag has to be worked out again by hand.
             m.updateTransparency();
         },
         {0.8f, 0.8f, 0.8f, 0.3f},
         0,
         true},
        {"an alpha override of 1 over alpha 0.3",
         [](ZagMaterial& m) {
             m.addAlphaAttr()->value = 0.3f;
             // The override replaces the attribute's alpha. Were the two multiplied, 0.3 * 1 would
             // leave the material transparent.
             EXPECT_TRUE(m.setAlphaOverride(1));
         },
         {0.8f, 0.8f, 0.8f, 1},
         0,
         false},
        {"an alpha override of 0.5 alone",
         [](ZagMaterial& m) {
             EXPECT_TRUE(m.setAlphaOverride(0.5f));
             EXPECT_FALSE(m.setAlphaOverride(0.5f));
         },
         {0.8f, 0.8f, 0.8f, 0.5f},
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZagMaterial m;
        c.fill(m);
        compileAndBind(m);
        expectColor(materialValue(GL_DIFFUSE), c.diffuse, "diffuse");
        EXPECT_EQ(shininessValue(), c.shininess);
        // The stored flag and the query are checked apart because the query also follows
        // texturesEnabled, as the test of textures with alpha shows.
        EXPECT_EQ(m.transparent, c.transparent);
        EXPECT_EQ(m.isTransparent(), c.transparent);
    }

    // The first of two diffuse attributes is the one found.
    ZagMaterial m;
    Za_MatAttr* first = m.addDiffuseAttr();
    m.addDiffuseAttr();
    // The lookup stops at the first match although the later colour is the one that reaches
    // OpenGL, so with two attributes of a type the one found is not the one drawn.
    EXPECT_EQ(m.findAttribute(2), first);
    EXPECT_EQ(m.findAttribute(4), nullptr);
    // A tint of weight 0 over none changes nothing, whatever its colour.
    EXPECT_FALSE(m.setTint(1, 1, 1, 0));
    EXPECT_TRUE(m.setTint(1, 1, 1, 0.5f));
    EXPECT_FALSE(m.setTint(1, 1, 1, 0.5f));
    // Going back to weight 0 counts as a change this time, because a tint of 0.5 was in force.
    EXPECT_TRUE(m.setTint(1, 1, 1, 0));
    EXPECT_FALSE(m.clearAlphaOverride());
}

TEST_F(ZagMaterialGuiTest, AnOverrideColourBindsAFlatColourAndNoMaterial) {
    ZagMaterial other;
    other.makeGLResources();
    // Another material is made current first; otherwise the null pointer expected after m.bind()
    // would prove nothing.
    other.bind();
    ASSERT_EQ(ZagCurrentMaterial, &other);

    ZagMaterial m;
    // Red sits in the lowest byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33. The alpha of
    // 0.5 becomes a byte as well, 127.5 rounded to 128.
    m.setOverrideColor(0x336699);
    m.setAlphaOverride(0.5f);
    compileAndBind(m);
    EXPECT_EQ(ZagCurrentMaterial, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    expectColor(currentColor(), {0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 128 / 255.0f},
                "flat");
    // Its list is empty: calling it leaves the material values alone.
    scrambleMaterial();
    glCallList(static_cast<GLuint>(m.displayList));
    expectColor(materialValue(GL_DIFFUSE), {0.31f, 0.32f, 0.33f, 0.34f}, "untouched");

    // Floats take the same way through bytes: 0.5 becomes 128 / 255, and the alpha of 2 is held to
    // 1.
    ZagSetFlatColor(1, 0.5f, 0, 2);
    expectColor(currentColor(), {1, 128 / 255.0f, 0, 1}, "flat from floats");
}

TEST_F(ZagMaterialGuiTest, TexturesBindOnTheUnitsOfTheirPlaces) {
    // A plain image, then a sequence of two frames: both frames bind on the
    // sequence's unit.
    std::string plain = image("plain.ppm");
    // The paths of the two frames are not needed: the record names them together as "seq%N.ppm",
    // with %N in the place of the frame number.
    image("seq1.ppm");
    image("seq2.ppm");
    ZaMDMaterial record;
    record.name = "skin";
    for (const std::string& name : {plain, dir.file("seq%N.ppm")}) {
        ZaMDTexture t;
        t.name = name.c_str();
        t.unit = 3;  // as written; the material's order decides
        record.textures.append(t);
    }
    // The constructor already reads the images, so failures and counts can be checked before any
    // OpenGL resource is made.
    ZagMaterial m(record, 4);
    ASSERT_FALSE(ZtGlobalErrorState.hasMessages()) << vtest::messagesOf(ZtGlobalErrorState);
    ASSERT_EQ(m.textures.count, 2);
    ZgTexture* sequence = m.textures.items[1];
    ASSERT_EQ(sequence->frames().count, 2);
    EXPECT_STREQ(m.textureNames.items[0].chars(), plain.c_str());

    // Units are handed out here by position, 0 for the plain image and 1 for the sequence,
    // replacing the 3 in the record. A sequence passes its unit on to its frames.
    m.makeGLResources();
    EXPECT_EQ(m.textures.items[0]->unit, 0);
    EXPECT_EQ(sequence->unit, 1);
    EXPECT_EQ(sequence->frames().items[0]->unit, 1);
    EXPECT_EQ(sequence->frames().items[1]->unit, 1);
    EXPECT_TRUE(m.textures.items[0]->isUploaded());

    // Frames count from 0, and bind() looks up the chosen frame when it is called, so the choice
    // must come first. What gets bound is the frame's own texture, not the sequence object.
    sequence->setFrame(1);
    m.bind();
    EXPECT_EQ(ZgBoundTextures[0], m.textures.items[0]);
    EXPECT_EQ(ZgBoundTextures[1], sequence->frames().items[1]);
    GLint active = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // Binding has to end on unit 0, or later texture calls that assume the first unit would act on
    // the second.
    EXPECT_EQ(active, GL_TEXTURE0);

    // Textures switched off: bound units are released, none bound.
    m.texturesEnabled = false;
    // The same material is already current, yet bind() must still do its work for the switch to
    // take effect.
    m.bind();
    EXPECT_EQ(ZgBoundTextures[0], nullptr);
    EXPECT_EQ(ZgBoundTextures[1], nullptr);
    m.texturesEnabled = true;
    m.bind();
    ZagMaterial::unbindCurrent();
    EXPECT_EQ(ZgBoundTextures[0], nullptr);
    // This state belongs to the active unit, which the check above showed to be unit 0.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // The record back: names, types and units of the textures.
    ZaMDMaterial back;
    m.toModelRecord(back);
    ASSERT_EQ(back.textures.count, 2);
    EXPECT_EQ(back.textures.items[1].unit, 1);
    EXPECT_STREQ(back.name.chars(), "skin");
}

TEST_F(ZagMaterialGuiTest, ATextureWithAlphaMakesTheMaterialTransparent) {
    ZaMaterial model;
    model.id = 2;
    model.name = "glass";
    ZaTexture t;
    t.fileName = image("alpha.tif", 4).c_str();
    model.textures.append(t);
    ZagMaterial m(model);
    ASSERT_EQ(m.textures.count, 1);
    EXPECT_TRUE(m.texturesTransparent);
    EXPECT_TRUE(m.transparent);
    m.texturesEnabled = false;
    EXPECT_FALSE(m.isTransparent());
    m.texturesEnabled = true;
    // An override of 1 wins over the alpha in the texture too, though texturesTransparent stays a
    // separate flag that only the textures decide.
    EXPECT_TRUE(m.setAlphaOverride(1));
    EXPECT_FALSE(m.transparent);
    m.removeTexture(m.textures.items[0]);
    EXPECT_FALSE(m.texturesTransparent);
}

TEST_F(ZagMaterialGuiTest, UnreadableTexturesBecomeWarningsAndTheMaterialStillDraws) {
    std::string good = image("good.ppm");
    std::string fifo = dir.file("pipe.ppm");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
    // reader that did not look at the file type first would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string cases[] = {"pgm:" + good, fifo, dir.file("missing.ppm"), dir.path()};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        ZtGlobalErrorState.clear();
        ZaMDMaterial record;
        record.name = "m";
        // Green differs from the default grey, so the later check shows that the record's own
        // colour survived the lost texture.
        record.diffuse = ZtFColor(0, 1, 0);
        ZaMDTexture t;
        t.name = path.c_str();
        record.textures.append(t);
        ZagMaterial m(record, 1);
        EXPECT_EQ(m.textures.count, 0);
        // Warnings only: the reasons first, then the material's own.
        EXPECT_FALSE(ZtGlobalErrorState.isError());
        for (ZtErrorMessage* msg = ZtGlobalErrorState.message(); msg; msg = msg->next())
            EXPECT_TRUE(msg->isWarning()) << msg->text().chars();
        EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "Could not read texture.");
        // message() gives the newest message and next() an older one, so this asks for at least
        // one reason beneath the material's own warning.
        EXPECT_NE(ZtGlobalErrorState.message()->next(), nullptr);
        compileAndBind(m);
        expectColor(materialValue(GL_DIFFUSE), {0, 1, 0, 1}, "diffuse");
    }

    // An error the state held before is left as it was.
    ZtGlobalErrorState.clear();
    ZtError("Earlier trouble.");
    ZaTexture t;
    t.fileName = dir.file("missing.ppm").c_str();
    ZaMaterial model;
    model.textures.append(t);
    ZagMaterial m(model);
    ZtErrorMessage* oldest = ZtGlobalErrorState.message();
    // Walks to the end of the chain, which is the oldest message. Turning read failures into
    // warnings must stop short of it.
    while (oldest->next())
        oldest = oldest->next();
    EXPECT_TRUE(oldest->isError());
    EXPECT_STREQ(oldest->text().chars(), "Earlier trouble.");
}

TEST_F(ZagMaterialGuiTest, CopiesCompileTheirOwnListAndADeletedCurrentMaterialUnbinds) {
    // Held by pointer so that it can be destroyed in mid-test while it is the current material.
    auto m = std::make_unique<ZagMaterial>();
    static_cast<ZtFColor&>(*m->addAmbientAttr()) = ZtFColor(0.5f, 0, 0);
    m->id = 7;
    m->name = "red";
    ZagMaterial plainCopy(*m);
    EXPECT_EQ(plainCopy.displayList, 0);
    m->makeGLResources();
    ZagMaterial copy(*m);
    // Copying a compiled material compiles the copy at once into a list of its own. With a shared
    // number, deleting the original would take the copy's list away.
    EXPECT_GT(copy.displayList, 0);
    EXPECT_NE(copy.displayList, m->displayList);
    EXPECT_EQ(copy.id, 7);
    EXPECT_NE(copy.findAttribute(1), m->findAttribute(1));

    m->bind();
    ASSERT_EQ(ZagCurrentMaterial, m.get());
    // Noted before reset(), since the material can no longer be asked afterwards.
    int list = m->displayList;
    m.reset();
    EXPECT_EQ(ZagCurrentMaterial, nullptr);
    EXPECT_FALSE(glIsList(static_cast<GLuint>(list)));
    scrambleMaterial();
    copy.bind();
    expectColor(materialValue(GL_AMBIENT), {0.5f, 0, 0, 1}, "copy's ambient");

    // Back to model records.
    ZaMaterial out;
    copy.toMaterial(out);
    EXPECT_EQ(out.id, 7);
    ASSERT_EQ(out.attributes.count, 1);
    EXPECT_EQ(out.attributes.items[0]->typeId, 1);
    // makeContrasting() returns a bare pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<ZagMaterial> contrast(copy.makeContrasting(9, "contrast"));
    EXPECT_EQ(contrast->id, 9);
    EXPECT_EQ(contrast->findAttribute(2), nullptr);
}

TEST_F(ZagMaterialGuiTest, DisplayListsAreDeletedOnlyWithAContextCurrent) {
    int list = ZagNewDisplayList();
    ASSERT_GT(list, 0);
    glNewList(static_cast<GLuint>(list), GL_COMPILE);
    glEndList();
    // Context and drawable are saved while they are current; after the release there would be
    // nothing to query and no way to restore them.
    GLXContext context = glXGetCurrentContext();
    GLXDrawable drawable = glXGetCurrentDrawable();
    glXMakeCurrent(vgui::display(), None, nullptr);
    EXPECT_FALSE(ZagDeleteDisplayList(list));
    glXMakeCurrent(vgui::display(), drawable, context);
    // The refused deletion left the list intact, so its owner can still delete it once a context
    // is back.
    EXPECT_TRUE(glIsList(static_cast<GLuint>(list)));
    EXPECT_FALSE(ZagDeleteDisplayList(0));
    EXPECT_TRUE(ZagDeleteDisplayList(list));
    EXPECT_FALSE(glIsList(static_cast<GLuint>(list)));
}
