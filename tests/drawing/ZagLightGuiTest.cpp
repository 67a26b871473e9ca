// Lights and lighting models applied to a real OpenGL context: the values
// each attribute kind gives OpenGL, intensity, lights that are off, and
// light numbers or attribute kinds that do not exist.
#include "tests/graphics/GLTestSupport.h"

#include "base/ZtErrorState.h"
#include "drawing/ZagLight.h"
#include "tests/support/ErrorStateSupport.h"

#include <array>
#include <string>

namespace {

using Values = std::array<float, 4>;

// OpenGL writes as many values as the parameter has: four for colours and position, three for the
// spot direction, one for the scalars. Slots it leaves alone keep -1.
Values lightValue(int n, GLenum what) {
    Values v{-1, -1, -1, -1};
    glGetLightfv(static_cast<GLenum>(GL_LIGHT0 + n), what, v.data());
    return v;
}

float lightNumber(int n, GLenum what) { return lightValue(n, what)[0]; }

// An attribute of a kind lights do not have.
class OddAttr : public Za_LightAttr {
public:
    // Passes 8 to the base as the attribute's kind, the number that the error message for unknown
    // types repeats.
    OddAttr() : Za_LightAttr(8) {}
    int fileCode() const override { return 0; }
    float* flatten(float* out) const override { return out; }
    Za_LightAttr* clone() const override { return new OddAttr; }
};

class ZagLightGuiTest : public vgl::GLTest {
protected:
    // The base goes first here and last in TearDown, because OpenGL calls need a current context.
    // The error state is global and is cleared so that one test's messages don't reach the next.
    void SetUp() override {
        GLTest::SetUp();
        ZtGlobalErrorState.clear();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        for (int i = 0; i < 8; ++i)
            glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
        ZtGlobalErrorState.clear();
        GLTest::TearDown();
    }
};

}  // namespace

TEST_F(ZagLightGuiTest, EveryAttributeKindReachesOpenGL) {
    ZaLight model;
    model.id = 3;
    model.on = true;
    model.castsShadows = true;
    model.sceneFlag = true;
    model.fixedToViewer = true;
    model.addAttribute(ZaLightDiffuseAttr(1, 1, 1));
    model.addAttribute(ZaLightAmbientAttr(0.5f, 0.25f, 1));
    model.addAttribute(ZaLightSpecularAttr(0.2f, 0.4f, 0.6f));
    model.addAttribute(ZaLightPosAttr(1, 2, 3, 0));
    model.addAttribute(ZaLightSpotDirectionAttr(0, -1, 0));
    model.addAttribute(ZaLightSpotLightAttr(10, 45));
    ZagLight light(model);
    EXPECT_TRUE(light.castsShadows);
    EXPECT_TRUE(light.sceneFlag);
    EXPECT_TRUE(light.fixedToViewer);
    EXPECT_EQ(light.glLight, -1);
    // Intensity scales the three colour parts and leaves alpha at 1: ambient (0.5, 0.25, 1)
    // becomes (0.25, 0.125, 0.5). Halving a float changes just its exponent, so the exact
    // comparisons below hold.
    light.intensity = 0.5f;
    light.addAttribute(ZaLightAttenuationAttr(2, 3, 4));

    // Position and direction go through the model-view matrix.
    glTranslatef(10, 0, 0);
    // The matrix must be set before apply, since OpenGL transforms a position at the moment it is
    // given and stores the result.
    ASSERT_TRUE(light.apply(2));
    EXPECT_EQ(light.glLight, GL_LIGHT2);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    EXPECT_EQ(lightValue(2, GL_DIFFUSE), (Values{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(lightValue(2, GL_AMBIENT), (Values{0.25f, 0.125f, 0.5f, 1}));
    EXPECT_EQ(lightValue(2, GL_SPECULAR), (Values{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(lightValue(2, GL_POSITION), (Values{1, 2, 3, 0}));  // directions ignore translation
    EXPECT_EQ(lightNumber(2, GL_CONSTANT_ATTENUATION), 2.0f);
    EXPECT_EQ(lightNumber(2, GL_LINEAR_ATTENUATION), 3.0f);
    // The attribute holds 4 here, but 0, OpenGL's default, is read back.
    EXPECT_EQ(lightNumber(2, GL_QUADRATIC_ATTENUATION), 0.0f);  // not applied
    EXPECT_EQ(lightNumber(2, GL_SPOT_EXPONENT), 10.0f);
    EXPECT_EQ(lightNumber(2, GL_SPOT_CUTOFF), 45.0f);
    Values direction = lightValue(2, GL_SPOT_DIRECTION);
    EXPECT_EQ(direction[1], -1.0f);

    ZagLight point;
    point.on = true;
    point.addAttribute(ZaLightPosAttr(1, 2, 3, 1));
    ASSERT_TRUE(point.apply(7));
    // With w = 1 the translation counts: 1 + 10 = 11. Index 7 is also the highest that apply
    // accepts.
    EXPECT_EQ(lightValue(7, GL_POSITION), (Values{11, 2, 3, 1}));
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    // A copy keeps where the light was applied and its intensity.
    ZagLight copy(light);
    EXPECT_EQ(copy.glLight, GL_LIGHT2);
    EXPECT_EQ(copy.intensity, 0.5f);
    EXPECT_TRUE(copy.castsShadows);
}

TEST_F(ZagLightGuiTest, OffLightsAndBadNumbersChangeNothing) {
    ZagLight off;
    off.addAttribute(ZaLightDiffuseAttr(0.5f, 0.5f, 0.5f));
    Values before = lightValue(1, GL_DIFFUSE);
    // An off light counts as success, not as an error, yet it touches neither OpenGL nor its own
    // glLight.
    EXPECT_TRUE(off.apply(1));
    EXPECT_EQ(off.glLight, -1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_EQ(lightValue(1, GL_DIFFUSE), before);

    struct Case {
        int index;
        bool oddAttribute;
        std::string message;
    };
    const Case cases[] = {
        {8, false, "Light 5 cannot be applied to OpenGL light 8: there are lights 0 to 7.\n"},
        {-1, false, "Light 5 cannot be applied to OpenGL light -1: there are lights 0 to 7.\n"},
        {1, true, "Light 5 has an attribute of unknown type 8.\n"},
    };
    for (const Case& c : cases) {
        ZtGlobalErrorState.clear();
        ZagLight light;
        light.id = 5;
        light.on = true;
        light.addAttribute(ZaLightDiffuseAttr(0.5f, 0.5f, 0.5f));
        if (c.oddAttribute)
            light.attributes.append(new OddAttr);
        EXPECT_FALSE(light.apply(c.index));
        EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), c.message);
        EXPECT_EQ(light.glLight, -1);
        EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
        // In the odd attribute case a valid diffuse colour comes first in the list. It must not
        // have reached OpenGL, so apply has to check all attributes before it sets the first
        // value.
        EXPECT_EQ(lightValue(1, GL_DIFFUSE), before);
    }
}

TEST_F(ZagLightGuiTest, TheLightingModelSetsTheGlobalAmbient) {
    auto ambient = [] {
        Values v{};
        glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v.data());
        return v;
    };
    ZagLightingModel none;
    // OpenGL starts with a global ambient of 0.2, so a model without an ambient attribute has to
    // write black itself; leaving the value alone would fail here.
    none.applyAmbient();
    EXPECT_EQ(ambient(), (Values{0, 0, 0, 1}));

    ZaLightingModel model;
    model.addAttribute(ZaLightAmbientAttr(0.25f, 0.5f, 0.75f));
    // The first ambient attribute wins: this second one must not replace it or add to it.
    model.addAttribute(ZaLightAmbientAttr(1, 1, 1));
    ZagLightingModel lit(model);
    lit.applyAmbient();
    EXPECT_EQ(ambient(), (Values{0.25f, 0.5f, 0.75f, 1}));
    lit.clear();
    // After clear() the earlier colour is still in OpenGL until applyAmbient overwrites it with
    // black.
    lit.applyAmbient();
    EXPECT_EQ(ambient(), (Values{0, 0, 0, 1}));
}
