// Extensions looked up at run time against Mesa's OpenGL under Xvfb.
#include "tests/graphics/GLTestSupport.h"

#include "graphics/ZgGLExtensions.h"

#include <cstring>

namespace {

// The extension layer keeps its answers between calls, so each test starts and ends with a reset.
// Without it, a test that names a library that cannot be opened would pass its answers on to the
// next one.
class ZgGLExtensionsGuiTest : public vgl::GLTest {
protected:
    void SetUp() override {
        vgl::GLTest::SetUp();
        ZgResetGLExtensions();
    }
    void TearDown() override {
        // The reset comes before the base class takes its part down, the reverse of the order in
        // SetUp.
        ZgResetGLExtensions();
        vgl::GLTest::TearDown();
    }
};

using vgl::activeUnit;

}  // namespace

TEST_F(ZgGLExtensionsGuiTest, MesaOffersTheThreeFeatures) {
    EXPECT_TRUE(ZgHasGLExtension("GL_ARB_multitexture"));
    EXPECT_TRUE(ZgHasGLExtension("gl_arb_texture_cube_map"));
    EXPECT_TRUE(ZgHasFeature(ZgFeatureCubeMap));
    EXPECT_TRUE(ZgHasFeature(ZgFeatureMultitexture));
    EXPECT_TRUE(ZgHasFeature(ZgFeatureStencilTwoSide));
    // Numbers on either side of the three features simply answer false.
    EXPECT_FALSE(ZgHasFeature(3));
    EXPECT_FALSE(ZgHasFeature(-1));
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    EXPECT_EQ(ZgMaxTextureUnits(), units);
    EXPECT_GE(ZgMaxTextureUnits(), 5);

    int major = 0, minor = 0, release = 0;
    ZgGLVersion(major, minor, release);
    int wantMajor = 0, wantMinor = 0, wantRelease = 0;
    // The expected version is parsed from the string OpenGL reports, so the test is not tied to
    // one Mesa version.
    ZgParseGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), wantMajor, wantMinor,
                     wantRelease);
    EXPECT_GE(major, 1);
    EXPECT_EQ(major, wantMajor);
    EXPECT_EQ(minor, wantMinor);

    // The swap-control names are GLX extensions: never in GL's own string.
    EXPECT_FALSE(ZgHasGLXEXTSwapControl());
    EXPECT_FALSE(ZgHasGLXSGISwapControl());
    EXPECT_FALSE(ZgHasGLXMESASwapControl());
}

TEST_F(ZgGLExtensionsGuiTest, ActiveTextureAndTextureCoordinatesReachTheUnit) {
    ZgActiveTexture(3);
    EXPECT_EQ(activeUnit(), 3);
    ZgActiveTexture(5);  // not one of the five units: nothing happens
    // The unit must still be 3 after each refused number. Clamping would show here: 5 would end at
    // the last unit and -1 at unit 0.
    EXPECT_EQ(activeUnit(), 3);
    ZgActiveTexture(-1);
    EXPECT_EQ(activeUnit(), 3);
    ZgActiveTexture(0);
    EXPECT_EQ(activeUnit(), 0);

    // The coordinates are sent to unit 2 while unit 0 is active, so the call has to address the
    // unit by its argument.
    ZgMultiTexCoord2f(2, 0.25f, 0.75f);
    ZgMultiTexCoord2f(5, 9.0f, 9.0f);
    // GL_CURRENT_TEXTURE_COORDS reads the active unit, so unit 2 is selected before the query and
    // unit 0 again after it.
    ZgActiveTexture(2);
    GLfloat coords[4] = {};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coords);
    ZgActiveTexture(0);
    EXPECT_FLOAT_EQ(coords[0], 0.25f);
    EXPECT_FLOAT_EQ(coords[1], 0.75f);
}

TEST_F(ZgGLExtensionsGuiTest, WithoutTheLibraryOnlyTheCubeMapAnswerRemains) {
    // Stderr is captured before the library is named, so that the loader's message cannot slip out
    // ahead of the capture.
    vgui::CaptureOutput err(2);
    ZgResetGLExtensions("libvarko-no-such-gl.so.1");
    EXPECT_FALSE(ZgHasFeature(ZgFeatureMultitexture));
    EXPECT_FALSE(ZgHasFeature(ZgFeatureStencilTwoSide));
    EXPECT_TRUE(ZgHasFeature(ZgFeatureCubeMap));  // needs no entry point
    // Without the entry points one unit is left, whatever number OpenGL itself reports, and a
    // request for unit 2 is then ignored.
    EXPECT_EQ(ZgMaxTextureUnits(), 1);
    ZgActiveTexture(2);
    EXPECT_EQ(activeUnit(), 0);
    ZgMultiTexCoord2f(0, 1, 1);  // no entry point: nothing is called
    std::string text = err.finish();
    EXPECT_EQ(text.rfind("ERROR: libvarko-no-such-gl.so.1:", 0), 0u) << text;
    // The search starts at 1 to skip the message matched at position 0. Finding no other means
    // that several questions led to a single report.
    EXPECT_EQ(text.find("ERROR:", 1), std::string::npos) << text;
}

TEST_F(ZgGLExtensionsGuiTest, AnswersAreKeptOnceDecided) {
    EXPECT_TRUE(ZgHasFeature(ZgFeatureMultitexture));
    int units = ZgMaxTextureUnits();
    // Later requests do not look again, even with no context current.
    GLXContext context = glXGetCurrentContext();
    glXMakeCurrent(vgui::display(), None, nullptr);
    EXPECT_TRUE(ZgHasFeature(ZgFeatureMultitexture));
    EXPECT_EQ(ZgMaxTextureUnits(), units);
    EXPECT_FALSE(ZgHasFeature(ZgFeatureCubeMap));  // first asked now: no extension string
    glXMakeCurrent(vgui::display(), window->window(), context);
    // A negative answer is kept as well: the context is back, yet the feature stays off until a
    // reset. A feature must therefore not be asked for before a context is current.
    EXPECT_FALSE(ZgHasFeature(ZgFeatureCubeMap));
}
