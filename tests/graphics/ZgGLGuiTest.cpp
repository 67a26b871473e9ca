// The OpenGL wrapper layer against a real context: what each wrapper leaves
// in OpenGL, read back with glGet, feedback mode and pixels.
#include "tests/graphics/GLTestSupport.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtMathConstants.h"
#include "graphics/ZgGLX.h"

#include <GL/glu.h>

#include <cmath>

namespace {

using vgl::GLTest;
using vgl::getMatrix;

class ZgGLGuiTest : public GLTest {};

// A matrix that differs for every k, so that a restore from the wrong slot
// shows.
void loadDistinctMatrix(int k) {
    // The matrix is replaced, not multiplied. For k = 1 it is a move by (1, 2, -3) after a turn of
    // 7 degrees about a slanted axis.
    glLoadIdentity();
    glTranslatef(static_cast<float>(k), 2.0f * k, -3.0f * k);
    glRotatef(7.0f * k, 0.3f, 0.5f, 0.8f);
}

TEST_F(ZgGLGuiTest, ModelviewPushesBeyondTheGLStackLiveOnTheHeap) {
    std::vector<std::array<float, 16>> saved;
    for (int k = 1; k <= 40; ++k) {
        loadDistinctMatrix(k);
        saved.push_back(getMatrix(GL_MODELVIEW_MATRIX));
        // The push returns its own number, counted from 1, and the matching pop has to be given
        // that number.
        EXPECT_EQ(ZgPushMatrix(), k);
        // OpenGL's stack holds pushes 1..31 and never grows past 32.
        EXPECT_EQ(ZgMatrixStackDepth(ZgModelviewMode), k < 32 ? k + 1 : 32) << "push " << k;
        EXPECT_EQ(getMatrix(GL_MODELVIEW_MATRIX), saved.back()) << "a push changed the matrix";
        // The current matrix is overwritten after each push; otherwise a pop that restored nothing
        // would go unnoticed.
        loadDistinctMatrix(100 + k);
    }
    // Forty pushes straight into a stack of 32 would have raised an overflow error by now.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (int k = 40; k >= 1; --k) {
        ZgPopMatrix(static_cast<uint16_t>(k));
        // saved[k - 1] is the matrix that was current at push k. The comparison is exact, since a
        // saved matrix must come back without any rounding, from the heap as well as from OpenGL's
        // stack.
        EXPECT_EQ(getMatrix(GL_MODELVIEW_MATRIX), saved[k - 1]) << "pop " << k;
        // Pops 40 to 32 take their matrix from the heap and leave the depth at 32. Pop 31 is the
        // first to shrink OpenGL's stack, to 31.
        EXPECT_EQ(ZgMatrixStackDepth(ZgModelviewMode), k <= 32 ? k : 32) << "pop " << k;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The counter is back at 0: the next push is number 1 again.
    EXPECT_EQ(ZgPushMatrix(), 1);
    ZgPopMatrix(1);
}

// A pop without its push is OpenGL's stack underflow, nothing worse: the
// layer's counter stays at 0 and no saved matrix is read.
TEST_F(ZgGLGuiTest, UnpairedPopIsOnlyAnUnderflow) {
    ZgPopMatrix(0);
    // glGetError also clears the error, so the later check for no error speaks only of the push
    // and pop in between.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_STACK_UNDERFLOW));
    // Had the unpaired pop counted below 0, this push would not be number 1.
    EXPECT_EQ(ZgPushMatrix(), 1);
    ZgPopMatrix(1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ZgGLGuiTest, ProjectionPushesAlwaysUseTheGLStack) {
    // Even with the model-view counter past the overflow depth.
    std::vector<uint16_t> modelview;
    // 35 pushes are four more than the 31 that fit on OpenGL's stack, so the model-view counter is
    // in its heap range while the projection is tested.
    for (int k = 0; k < 35; ++k) modelview.push_back(ZgPushMatrix());
    ZgSetMatrixMode(ZgProjectionMode);
    glLoadIdentity();
    glOrtho(-1, 1, -2, 2, -3, 3);
    auto projection = getMatrix(GL_PROJECTION_MATRIX);
    // The projection counts its pushes separately and starts at 1, although 35 model-view pushes
    // are still open.
    EXPECT_EQ(ZgPushMatrix(), 1);
    EXPECT_EQ(ZgPushMatrix(), 2);
    EXPECT_EQ(ZgMatrixStackDepth(ZgProjectionMode), 3);
    // The identity replaces the matrix so that the pops have something to bring back.
    glLoadIdentity();
    ZgPopMatrix(2);
    ZgPopMatrix(1);
    EXPECT_EQ(ZgMatrixStackDepth(ZgProjectionMode), 1);
    EXPECT_EQ(getMatrix(GL_PROJECTION_MATRIX), projection);
    // A pop acts on the selected mode, so model-view has to be chosen again before its 35 pushes
    // are undone, last one first.
    ZgSetMatrixMode(ZgModelviewMode);
    while (!modelview.empty()) {
        ZgPopMatrix(modelview.back());
        modelview.pop_back();
    }
    EXPECT_EQ(ZgMatrixStackDepth(ZgModelviewMode), 1);
}

TEST_F(ZgGLGuiTest, IndexTablesReachTheirOpenGLValues) {
    // The position in this array is the index the wrapper takes, so the order of the entries is
    // what is being tested. The same goes for the tables below.
    const GLenum depthFunctions[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                     GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    for (int i = 0; i < 8; ++i) {
        ZgSetDepthFunc(i);
        GLint value = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &value);
        EXPECT_EQ(static_cast<GLenum>(value), depthFunctions[i]) << "depth function " << i;
    }
    const GLenum blendFactors[] = {GL_ZERO,
                                   GL_ONE,
                                   GL_DST_COLOR,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_DST_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_SRC_ALPHA_SATURATE,
                                   GL_CONSTANT_COLOR};
    for (int i = 0; i < 12; ++i) {
        // i and 11 - i are never equal, so swapped arguments would show, and each factor is tried
        // both as source and as destination.
        int destination = 11 - i;
        ZgSetBlendFunc(i, destination);
        GLint source = 0, dest = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &dest);
        EXPECT_EQ(static_cast<GLenum>(source), blendFactors[i]) << "blend factor " << i;
        EXPECT_EQ(static_cast<GLenum>(dest), blendFactors[destination]) << "blend factor " << destination;
    }
    const GLenum matrixModes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    for (uint32_t i = 0; i < 3; ++i) {
        ZgSetMatrixMode(i);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(static_cast<GLenum>(mode), matrixModes[i]);
    }
    // The layer remembers the selected mode, and later pushes and matrix reads follow it, so the
    // loop must not leave it on texture.
    ZgSetMatrixMode(ZgModelviewMode);
    for (int i = 0; i < 3; ++i) {
        ZgSetPolygonMode(i);
        EXPECT_EQ(ZgPolygonMode(), i);
    }
    for (int n = 0; n < 8; ++n) {
        // Each light is switched off again before the next, and its state is read both from OpenGL
        // and through the wrapper.
        ZgEnableLight(n);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + n));
        EXPECT_TRUE(ZgIsLightEnabled(n));
        EXPECT_EQ(ZgLightEnumerant(n), static_cast<int>(GL_LIGHT0 + n));
        ZgDisableLight(n);
        EXPECT_FALSE(ZgIsLightEnabled(n));
    }
}

// The tables the scene's stencil, culling and light code reach OpenGL by.
TEST_F(ZgGLGuiTest, StencilFaceAndLightTablesReachTheirOpenGLValues) {
    const GLenum stencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};
    for (int i = 0; i < 6; ++i) {
        // The three operations are shifted against each other and so differ in every pass: i = 5
        // gives 5, 0 and 1. A mix-up between the fail, depth-fail and pass arguments cannot hide.
        const int depthFail = (i + 1) % 6, pass = (i + 2) % 6;
        ZgStencilOp(i, depthFail, pass);
        GLint fail = 0, zFail = 0, zPass = 0;
        glGetIntegerv(GL_STENCIL_FAIL, &fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &zFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &zPass);
        EXPECT_EQ(static_cast<GLenum>(fail), stencilOps[i]) << "stencil op " << i;
        EXPECT_EQ(static_cast<GLenum>(zFail), stencilOps[depthFail]) << "stencil op " << depthFail;
        EXPECT_EQ(static_cast<GLenum>(zPass), stencilOps[pass]) << "stencil op " << pass;
    }
    ZgStencilFunc(ZgDepthNotEqual, 3, 0x0fu);
    GLint function = 0, reference = 0, mask = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &function);
    glGetIntegerv(GL_STENCIL_REF, &reference);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &mask);
    EXPECT_EQ(static_cast<GLenum>(function), static_cast<GLenum>(GL_NOTEQUAL));
    EXPECT_EQ(reference, 3);
    EXPECT_EQ(mask, 0x0f);

    // Front comes first because back is OpenGL's initial value; testing back alone could pass
    // without the call doing anything.
    ZgCullFace(ZgFaceFront);
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(static_cast<GLenum>(face), static_cast<GLenum>(GL_FRONT));
    ZgCullFace(ZgFaceBack);
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(static_cast<GLenum>(face), static_cast<GLenum>(GL_BACK));

    // count is how many floats OpenGL returns for a parameter: four for a colour, three for the
    // spot direction, one for a scalar. Only that many are compared.
    const struct {
        int param;
        GLenum gl;
        int count;
    } params[] = {{ZgLightAmbient, GL_AMBIENT, 4},
                  {ZgLightDiffuse, GL_DIFFUSE, 4},
                  {ZgLightSpecular, GL_SPECULAR, 4},
                  {ZgLightSpotDirection, GL_SPOT_DIRECTION, 3},
                  {ZgLightConstantAttenuation, GL_CONSTANT_ATTENUATION, 1},
                  {ZgLightLinearAttenuation, GL_LINEAR_ATTENUATION, 1},
                  {ZgLightSpotExponent, GL_SPOT_EXPONENT, 1},
                  {ZgLightSpotCutoff, GL_SPOT_CUTOFF, 1}};
    for (const auto& p : params) {
        // These values are in range for each parameter in the table. OpenGL turns a spot direction
        // by the model-view matrix as it is set, so the exact comparison relies on that matrix
        // leaving directions as they are.
        const float values[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        ZgSetLightParam(5, p.param, values);
        float read[4] = {0, 0, 0, 0};
        glGetLightfv(GL_LIGHT5, p.gl, read);
        for (int k = 0; k < p.count; ++k)
            EXPECT_EQ(read[k], values[k]) << "light parameter " << p.param << " value " << k;
    }
}

TEST_F(ZgGLGuiTest, BlendingIsOffOnlyForOneAndZero) {
    // Source 1 and destination 0 are GL_ONE and GL_ZERO, which write the source unchanged, just as
    // without blending. Both such cases follow one that turned blending on, so the wrapper has to
    // turn it off actively.
    const struct {
        int source, destination;
        bool enabled;
    } cases[] = {{6, 7, true}, {1, 0, false}, {1, 1, true}, {0, 1, true}, {1, 0, false}};
    for (const auto& c : cases) {
        ZgSetBlendFunc(c.source, c.destination);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.enabled) << c.source << ", " << c.destination;
    }
}

TEST_F(ZgGLGuiTest, FlatColourGoesThroughTheOverrideAndTurnsLightingOff) {
    glEnable(GL_LIGHTING);
    // The first value is a mask of the bits to replace, the second supplies them. Here only the
    // alpha byte is covered: 255 becomes 0x3f, which is 63, and the colour bytes pass through.
    ZgSetColorOverride(0xff000000, 0x3f000000);
    ZgSetFlatColor(0x0000ff, 255);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // Red sits in the lowest byte, so 0x0000ff is pure red.
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.0f);
    EXPECT_FLOAT_EQ(colour[2], 0.0f);
    EXPECT_FLOAT_EQ(colour[3], 63 / 255.0f);
    // An empty mask switches the override off. It is kept between calls and would otherwise change
    // the colours set from here on.
    ZgSetColorOverride(0, 0);
    ZgSetOpaqueFlatColor(0xffff00);   // cyan
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.0f);
    EXPECT_FLOAT_EQ(colour[1], 1.0f);
    EXPECT_FLOAT_EQ(colour[2], 1.0f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
    ZgSetClearColor(0x80ff0000);   // blue, alpha 128
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_FLOAT_EQ(colour[2], 1.0f);
    EXPECT_FLOAT_EQ(colour[3], 128 / 255.0f);
}

TEST_F(ZgGLGuiTest, RasterPositionIsRemembered) {
    ZgRasterPos3(1, 2, 5);
    // The two-coordinate form has to set z to 0; the 5 from the call before must not remain.
    ZgRasterPos2(3, 4);
    float x = -1, y = -1, z = -1;
    ZgGetRasterPos(x, y, z);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(z, 0);
}

TEST_F(ZgGLGuiTest, ViewportBoundsAreInclusive) {
    // The order is left, right, bottom, top. The second case, 10 to 109 by 20 to 69, is 100 x 50
    // pixels at (10, 20), and the all-zero case is one pixel, not an empty viewport.
    const int cases[][4] = {{0, 99, 0, 49}, {10, 109, 20, 69}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        ZgSetViewport(c[0], c[1], c[2], c[3]);
        GLint v[4];
        glGetIntegerv(GL_VIEWPORT, v);
        EXPECT_EQ(v[0], c[0]);
        EXPECT_EQ(v[1], c[2]);
        EXPECT_EQ(v[2], c[1] - c[0] + 1);
        EXPECT_EQ(v[3], c[3] - c[2] + 1);
        int left, right, bottom, top;
        ZgGetViewport(left, right, bottom, top);
        EXPECT_EQ(left, c[0]);
        EXPECT_EQ(right, c[1]);
        EXPECT_EQ(bottom, c[2]);
        EXPECT_EQ(top, c[3]);
        int64_t w = 0, h = 0;
        ZgViewportSize(w, h);
        EXPECT_EQ(w, c[1] - c[0] + 1);
        EXPECT_EQ(h, c[3] - c[2] + 1);
    }
}

TEST_F(ZgGLGuiTest, LookAtMatrixIsWhatLookAtLoads) {
    const struct {
        float eye[3], center[3], twist;
    } cases[] = {
        {{0, 0, 173.823f}, {0, 0, 0}, 0},
        {{173.823f, 0, 0}, {0, 0, 0}, 90},
        {{3, -4, 5}, {1, 2, -1}, 30},
        {{-2, 7, 1}, {0.5f, 0.5f, 0.5f}, -45},
    };
    for (const auto& c : cases) {
        // Starting from the identity leaves the look-at transform alone in OpenGL's matrix, ready
        // to compare with the one computed without OpenGL.
        glLoadIdentity();
        ZgLookAt(c.eye[0], c.eye[1], c.eye[2], c.center[0], c.center[1], c.center[2], c.twist);
        auto gl = getMatrix(GL_MODELVIEW_MATRIX);
        float ours[16];
        ZgLookAtMatrix(ours, c.eye, c.center, c.twist);
        // The tolerance grows with the element: near 0 it is 2e-5, while for an eye distance of
        // 173.823 it is about 0.0035.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(ours[i], gl[i], 2e-5f * (1 + std::fabs(gl[i]))) << "element " << i;
    }
}

TEST_F(ZgGLGuiTest, ModelviewProjectionIsTheProductAndLeavesModelviewMode) {
    ZgSetMatrixMode(ZgProjectionMode);
    glLoadIdentity();
    glFrustum(-1, 1, -0.75, 0.75, 1, 100);
    ZgSetMatrixMode(ZgModelviewMode);
    loadDistinctMatrix(3);
    ZtCoordSystem projection(getMatrix(GL_PROJECTION_MATRIX).data());
    ZtCoordSystem modelview(getMatrix(GL_MODELVIEW_MATRIX).data());
    ZtCoordSystem expected;
    expected.setConcatenation(modelview, projection);   // projection x model-view

    ZgSetMatrixMode(ZgProjectionMode);  // it must not matter which mode was selected
    ZtCoordSystem product;
    ZgGetModelviewProjectionMatrix(product.s);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.s[i], expected.s[i], 1e-4f) << "element " << i;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // The bytes are compared: reading the product must not disturb the model-view matrix, not even
    // by rounding.
    EXPECT_EQ(std::memcmp(getMatrix(GL_MODELVIEW_MATRIX).data(), modelview.s, sizeof modelview.s), 0);
    // ZgGetCurrentMatrix follows the remembered mode.
    float current[16];
    ZgGetCurrentMatrix(current);
    EXPECT_EQ(std::memcmp(current, modelview.s, sizeof current), 0);
    ZgSetMatrixMode(ZgProjectionMode);
    ZgGetCurrentMatrix(current);
    EXPECT_EQ(std::memcmp(current, projection.s, sizeof current), 0);
    ZgSetMatrixMode(ZgModelviewMode);
}

TEST_F(ZgGLGuiTest, Ortho2DLoadsThePixelProjectionAndSelectsModelview) {
    // The half-pixel margins put whole coordinates on pixel centres: x = 0 is the middle of the
    // first column and x = Width - 1 that of the last.
    ZgOrtho2D(-0.5, Width - 0.5, -0.5, Height - 0.5);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    auto p = getMatrix(GL_PROJECTION_MATRIX);
    // The scale is 2 / (right - left), and the two bounds lie exactly Width apart.
    EXPECT_FLOAT_EQ(p[0], 2.0f / Width);
    EXPECT_FLOAT_EQ(p[5], 2.0f / Height);
    EXPECT_FLOAT_EQ(p[10], -1.0f);
    // The offset is -(right + left) / (right - left). The bounds add up to Width - 1, hence this
    // quotient.
    EXPECT_FLOAT_EQ(p[12], -(Width - 1.0f) / Width);
    // The layer's own counter follows: a push now is a model-view push.
    EXPECT_EQ(ZgPushMatrix(), 1);
    EXPECT_EQ(ZgMatrixStackDepth(ZgModelviewMode), 2);
    ZgPopMatrix(1);
}

TEST_F(ZgGLGuiTest, RotationsTakeRadians) {
    const struct {
        void (*rotate)(float);
        float axis[3];
    } cases[] = {{ZgRotateX, {1, 0, 0}}, {ZgRotateY, {0, 1, 0}}, {ZgRotateZ, {0, 0, 1}}};
    for (const auto& c : cases) {
        glLoadIdentity();
        // A quarter turn in radians has to match glRotatef with 90 degrees. Radians passed on
        // unconverted would turn by only about 1.57 degrees.
        c.rotate(ZtHalfPi);
        auto ours = getMatrix(GL_MODELVIEW_MATRIX);
        glLoadIdentity();
        glRotatef(90, c.axis[0], c.axis[1], c.axis[2]);
        auto gl = getMatrix(GL_MODELVIEW_MATRIX);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(ours[i], gl[i], 1e-6f);
    }
}

TEST_F(ZgGLGuiTest, BeginAndEndWrappersKeepTheInsideFlag) {
    EXPECT_EQ(ZgInsideBegin(), 0);
    vgl::pixelProjection(Width, Height);
    auto prims = vgl::feedback([] {
        ZgBeginPoints();
        EXPECT_EQ(ZgInsideBegin(), 1);
        ZgVertex2f(10, 10);
        ZgEndPoints();
        EXPECT_EQ(ZgInsideBegin(), 0);
        // The circle is begun and ended directly: the flag stays.
        ZgDrawCircle(50, 40, 20);
        EXPECT_EQ(ZgInsideBegin(), 0);
    });
    // The feedback buffer holds what was drawn in order: first the point, then the circle's closed
    // loop as separate line segments.
    ASSERT_EQ(prims.size(), 33u);   // one point, 32 sides
    EXPECT_EQ(prims[0].token, GL_POINT_TOKEN);
}

TEST_F(ZgGLGuiTest, CircleIsALoopOf32Vertices) {
    vgl::pixelProjection(Width, Height);
    auto prims = vgl::feedback([] { ZgDrawCircle(50, 40, 20); });
    ASSERT_EQ(prims.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        // The step is a full turn over 32, or 11.25 degrees, starting on the positive x axis and
        // running anticlockwise.
        double a = i * ZtPiD / 16;
        const auto& start = prims[i].vertices[0];
        // Feedback gives window coordinates, where pixel centres lie at halves, so the centre (50,
        // 40) appears at (50.5, 40.5). Vertex 0 is at (70.5, 40.5) and vertex 8 at (50.5, 60.5).
        EXPECT_NEAR(start.x, 50.5 + 20 * std::cos(a), 1e-3) << "vertex " << i;
        EXPECT_NEAR(start.y, 40.5 + 20 * std::sin(a), 1e-3) << "vertex " << i;
    }
    // The last side closes the loop at the first vertex.
    EXPECT_NEAR(prims[31].vertices[1].x, 70.5, 1e-3);
    EXPECT_NEAR(prims[31].vertices[1].y, 40.5, 1e-3);
}

TEST_F(ZgGLGuiTest, ReportedErrorsNameTheCaller) {
    glEnable(0x7fff);   // not a capability: GL_INVALID_ENUM
    std::string text;
    bool reported;
    {
        // The report goes to stderr, descriptor 2. This capture ends with its block, before the
        // second one begins.
        vgui::CaptureOutput err(2);
        reported = ZgReportGLErrors("drawing the floor");
        text = err.finish();
    }
    EXPECT_TRUE(reported);
    // The number is the error code in decimal: GL_INVALID_ENUM is 0x0500, which is 1280.
    EXPECT_EQ(text, "drawing the floor: (1280) invalid enumerant\n");
    vgui::CaptureOutput err(2);
    // Reporting takes the error out of OpenGL, so a second call finds nothing, returns false and
    // prints nothing.
    EXPECT_FALSE(ZgReportGLErrors("again"));
    EXPECT_EQ(err.finish(), "");
    glEnable(0x7fff);
    // This check consumes the error too, as the false on the next line shows. Whoever calls it
    // must act on the first answer.
    EXPECT_TRUE(ZgCheckGLError());
    EXPECT_FALSE(ZgCheckGLError());
    // The same lines as text, for a message that carries them.
    glEnable(0x7fff);
    EXPECT_STREQ(ZgTakeGLErrors("out of lists").chars(),
                 "out of lists: (1280) invalid enumerant\n");
    // With no error pending the result is an empty string, without the caller's name.
    EXPECT_STREQ(ZgTakeGLErrors("none").chars(), "");
}

TEST_F(ZgGLGuiTest, LineStateRoundTrips) {
    ZgSetLineWidth(3);
    EXPECT_EQ(ZgLineWidth(), 3);
    ZgSetLineWidth(1);
    EXPECT_EQ(ZgLineWidth(), 1);
    EXPECT_EQ(ZgStencilBits(), 8);
}

// Mesa's GLX under Xvfb hands out addresses for swap-interval functions it
// does not advertise; calling one would end the program with an X error.
TEST_F(ZgGLGuiTest, SwapIntervalFollowsTheExtensionString) {
    Display* display = vgui::display();
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    vgui::CaptureOutput err(2);
    ZgSetSwapInterval(display, window->drawable(), 0);
    // X reports errors asynchronously. The sync makes the server deal with the requests sent so
    // far, so an error from the swap call would surface here and not in some later test.
    XSync(display, False);
    EXPECT_EQ(err.finish(), "");
    // The expected answer is looked up in the same server's extension string, so the check holds
    // whether or not the extension is offered.
    EXPECT_EQ(ZgHasGLXExtension(display, DefaultScreen(display), "GLX_ARB_create_context"),
              ZgFindGLXExtensionToken(extensions, "GLX_ARB_create_context"));
}

}  // namespace
