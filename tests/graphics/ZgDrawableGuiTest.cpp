// Drawables, the overlay pass and the rubber band, in a real OpenGL window.
#include "tests/graphics/GLTestSupport.h"

#include "graphics/ZgDrawable.h"

#include <sstream>
#include <string>

namespace {

using vgl::getMatrix;
using vgl::pixelAt;

// Records each call with its flag and what OpenGL holds while it draws.
std::string calls;

// Each draw() appends the name and the flag to the shared calls string ("a+ " when more follow,
// "a. " when none do), so comparing one string checks order, count and flag together. The two
// snapshots are kept per object and hold the state of its latest draw.
class RecordingDrawable : public ZgDrawable {
public:
    explicit RecordingDrawable(const char* n) { name = n; }
    void draw(bool moreFollow) override {
        calls += name.chars();
        calls += moreFollow ? "+ " : ". ";
        depthTestWhileDrawing = glIsEnabled(GL_DEPTH_TEST);
        projectionWhileDrawing = getMatrix(GL_PROJECTION_MATRIX);
    }
    // Starts as true so that a later check for false passes only if draw() ran and found the depth
    // test off.
    bool depthTestWhileDrawing = true;
    std::array<float, 16> projectionWhileDrawing{};
};

class ZgDrawableGuiTest : public vgl::GLTest {
protected:
    // The calls string outlives a single test, so it is emptied here. The list holds plain
    // pointers to the fixture's own members, in the order in which the tests expect them to be
    // drawn.
    void SetUp() override {
        GLTest::SetUp();
        calls.clear();
        for (RecordingDrawable* d : {&a, &b, &c}) list.append(d);
    }
    RecordingDrawable a{"a"}, b{"b"}, c{"c"};
    ZtList<ZgDrawable*> list;
};

TEST_F(ZgDrawableGuiTest, EachVisibleDrawableIsToldWhetherMoreFollow) {
    ZgDrawOverlay(*window, list);
    EXPECT_EQ(calls, "a+ b+ c. ");
    calls.clear();
    // With the last one hidden, b must get the closing flag: it depends on the visible drawables
    // that remain, not on the position in the list.
    c.hidden = true;
    ZgDrawOverlay(*window, list);
    EXPECT_EQ(calls, "a+ b. ");
    calls.clear();
    a.hidden = true;
    c.hidden = false;
    ZgDrawOverlay(*window, list);
    EXPECT_EQ(calls, "b+ c. ");
}

TEST_F(ZgDrawableGuiTest, PassDrawsInPixelsWithoutDepthTestAndRestoresTheMatrices) {
    ZgSetMatrixMode(ZgProjectionMode);
    glLoadIdentity();
    // A perspective and a translation differ from both the identity and the pixel setup, so a
    // matrix that was not restored would show.
    glFrustum(-1, 1, -1, 1, 1, 10);
    ZgSetMatrixMode(ZgModelviewMode);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    auto projection = getMatrix(GL_PROJECTION_MATRIX);
    auto modelview = getMatrix(GL_MODELVIEW_MATRIX);
    glDisable(GL_DEPTH_TEST);
    ZgDrawOverlay(*window, list);
    EXPECT_FALSE(a.depthTestWhileDrawing);
    // Width pixels span the range -1 to 1, hence a scale of 2 / Width. Matrices are stored by
    // column, so element 12 is the x translation: pixel 0 lands at -1 + 1 / Width, the centre of
    // the first column.
    EXPECT_FLOAT_EQ(a.projectionWhileDrawing[0], 2.0f / Width);
    EXPECT_FLOAT_EQ(a.projectionWhileDrawing[12], -(Width - 1.0f) / Width);
    EXPECT_EQ(getMatrix(GL_PROJECTION_MATRIX), projection);
    EXPECT_EQ(getMatrix(GL_MODELVIEW_MATRIX), modelview);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));   // on afterwards, whatever it was
    // Equal matrices alone would not reveal a push without its pop; a depth of 1 does.
    EXPECT_EQ(ZgMatrixStackDepth(ZgModelviewMode), 1);
    EXPECT_EQ(ZgMatrixStackDepth(ZgProjectionMode), 1);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(ZgDrawableGuiTest, AllHiddenLeavesOpenGLUntouched) {
    a.hidden = b.hidden = c.hidden = true;
    // Both settings are the opposite of what a pass leaves behind, so any setup done for an
    // all-hidden list would be noticed.
    ZgSetMatrixMode(ZgProjectionMode);  // projection selected, depth test off
    glDisable(GL_DEPTH_TEST);
    auto projection = getMatrix(GL_PROJECTION_MATRIX);
    ZgDrawOverlay(*window, list);
    EXPECT_EQ(calls, "");
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getMatrix(GL_PROJECTION_MATRIX), projection);
    ZgSetMatrixMode(ZgModelviewMode);

    ZtList<ZgDrawable*> empty;
    glDisable(GL_DEPTH_TEST);
    ZgDrawOverlay(*window, empty);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(ZgDrawableGuiTest, RubberBandOutlinesItsCornersInCyan) {
    ZgRectSelectDrawable band;
    band.x0 = 10;
    band.y0 = 10;
    band.x1 = 50;
    band.y1 = 30;
    ZtList<ZgDrawable*> overlay;
    overlay.append(&band);
    // The band must choose its own width: 4 here would spoil the one-pixel checks below.
    ZgSetLineWidth(4);

    // The corners in order (10, 10), (50, 10), (50, 30), (10, 30), closed.
    auto prims = vgl::feedback([&] { ZgDrawOverlay(*window, overlay); });
    ASSERT_EQ(prims.size(), 4u);
    // The first corner is repeated at the end so that side 3 can read its end point at index 3 +
    // 1.
    const float corners[5][2] = {{10, 10}, {50, 10}, {50, 30}, {10, 30}, {10, 10}};
    for (int i = 0; i < 4; ++i) {
        for (int end = 0; end < 2; ++end) {
            // Whole numbers are pixel centres in the overlay, so x = 10 arrives at window position
            // 10.5.
            EXPECT_FLOAT_EQ(prims[i].vertices[end].x, corners[i + end][0] + 0.5f) << "side " << i;
            EXPECT_FLOAT_EQ(prims[i].vertices[end].y, corners[i + end][1] + 0.5f) << "side " << i;
        }
    }

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ZgDrawOverlay(*window, overlay);
    EXPECT_EQ(ZgLineWidth(), 1);
    EXPECT_EQ(pixelAt(30, 10), 0x00ffffu);   // bottom side
    EXPECT_EQ(pixelAt(50, 20), 0x00ffffu);   // right side
    EXPECT_EQ(pixelAt(30, 30), 0x00ffffu);   // top side
    EXPECT_EQ(pixelAt(10, 20), 0x00ffffu);   // left side
    EXPECT_EQ(pixelAt(30, 20), 0u);          // inside: only the outline
    EXPECT_EQ(pixelAt(30, 11), 0u);          // one pixel wide
    EXPECT_EQ(pixelAt(30, 9), 0u);

    // Hidden, it draws nothing even when drawn directly.
    glClear(GL_COLOR_BUFFER_BIT);
    band.hidden = true;
    // Without the pass the test must set up pixel coordinates itself; otherwise a wrongly drawn
    // outline could miss the pixel that is checked.
    vgl::pixelProjection(Width, Height);
    band.draw(false);
    EXPECT_EQ(pixelAt(30, 10), 0u);
}

TEST(ZgDrawableTest, DumpNamesTheDrawable) {
    RecordingDrawable named("floor");
    std::ostringstream os;
    named.dump(os);
    EXPECT_EQ(os.str(), "drawable name = [floor]");
    // A name that was never set prints as NULL, while an empty one prints as nothing between the
    // brackets.
    ZgRectSelectDrawable unnamed;
    std::ostringstream os2;
    EXPECT_EQ(&unnamed.dump(os2), &os2);
    EXPECT_EQ(os2.str(), "drawable name = [NULL]");
    named.name = "";
    std::ostringstream os3;
    named.dump(os3);
    EXPECT_EQ(os3.str(), "drawable name = []");
    EXPECT_EQ(unnamed.magic, ZgDrawable::Magic);
    EXPECT_FALSE(unnamed.hidden);
    EXPECT_FALSE(unnamed.inOverlay);
}

}  // namespace
