// GLX contexts with a shared context cell, and OpenGL text drawn with X
// fonts: the display lists per context and size, and their deletion.
#include "tests/graphics/GLTestSupport.h"

#include "base/ZtErrorState.h"
#include "graphics/ZgxFont.h"

#include <string>
#include <vector>

namespace {

using vgl::TestWindow;

class ZgxGLContextGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        ZgxSetDisplay(vgui::display());
        ZgSetFontSize(0);
        ZgSetMatrixMode(ZgModelviewMode);
    }
    void TearDown() override {
        glXMakeCurrent(vgui::display(), None, nullptr);
        ZgSetFontSize(0);
        vgui::GuiTest::TearDown();
    }
    static void makeCurrent(TestWindow& w) {
        ASSERT_TRUE(ZgxMakeCurrent(w.drawable(), w.contextRecord().context));
    }
};

TEST_F(ZgxGLContextGuiTest, ContextsOfOneCellShareDisplayLists) {
    ZgxSharedContextCell cell = nullptr;
    TestWindow first(40, 30, &cell);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(cell, first.contextRecord().context);   // the first one is kept
    TestWindow second(40, 30, &cell);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(cell, first.contextRecord().context);
    TestWindow alone(40, 30);
    ASSERT_TRUE(alone.ok());
    EXPECT_EQ(ZgxDisplay(), vgui::display());

    makeCurrent(first);
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    makeCurrent(second);
    EXPECT_TRUE(glIsList(list));
    makeCurrent(alone);
    EXPECT_FALSE(glIsList(list));
    makeCurrent(first);
    glDeleteLists(list, 1);
}

TEST_F(ZgxGLContextGuiTest, CreationReportsTheRenderingKindAndReleaseEmpties) {
    XVisualInfo* visual = vgl::chooseVisual();
    ASSERT_NE(visual, nullptr);
    ZgxGLContext record;
    EXPECT_FALSE(record.valid);
    std::string text;
    {
        vgui::CaptureOutput err(2);
        ASSERT_TRUE(record.create(vgui::display(), visual, true, nullptr));
        text = err.finish();
    }
    bool direct = glXIsDirect(vgui::display(), record.context);
    EXPECT_EQ(text, direct ? "" : "GLX: direct rendering context requested, but not granted.\n");
    EXPECT_TRUE(record.valid);
    record.release();
    EXPECT_FALSE(record.valid);
    EXPECT_EQ(record.context, nullptr);
    record.release();   // empty: nothing happens
    XFree(visual);
}

// The test server (Xvfb without +iglx) refuses indirect rendering: the
// record stays empty and the error state says why. A server that grants it
// gets the note that no direct context was asked for.
TEST_F(ZgxGLContextGuiTest, IndirectContextIsNotedOrRefusedCleanly) {
    XVisualInfo* visual = vgl::chooseVisual();
    ASSERT_NE(visual, nullptr);
    ZtGlobalErrorState.clear();
    ZgxSharedContextCell cell = nullptr;
    ZgxGLContext record;
    std::string text;
    bool created;
    {
        vgui::CaptureOutput err(2);
        created = record.create(vgui::display(), visual, false, &cell);
        XSync(vgui::display(), False);
        text = err.finish();
    }
    if (created) {
        EXPECT_EQ(text, "GLX: not requesting a direct rendering context.\n");
        EXPECT_EQ(cell, record.context);
        record.release();
    } else {
        EXPECT_EQ(text, "");
        EXPECT_FALSE(record.valid);
        EXPECT_EQ(record.context, nullptr);
        EXPECT_EQ(cell, nullptr) << "a failed creation leaves the cell empty";
        ASSERT_TRUE(ZtGlobalErrorState.isError());
        char expected[80];
        std::snprintf(expected, sizeof expected, "Unable to create an OpenGL context for visual 0x%lx.",
                      static_cast<unsigned long>(visual->visualid));
        EXPECT_STREQ(ZtGlobalErrorState.message()->text().chars(), expected);
        ZtGlobalErrorState.clear();
        EXPECT_FALSE(vgui::takeXErrors().empty());
    }
    XFree(visual);
}

TEST_F(ZgxGLContextGuiTest, ReleasingTheProcessDisplayContextNeedsADisplay) {
    ZgxSetDisplay(nullptr);
    EXPECT_FALSE(ZgxMakeCurrent(0, nullptr));
    ZgxSetDisplay(vgui::display());
    EXPECT_TRUE(ZgxMakeCurrent(0, nullptr));
}

// What the context-destroyed listeners of one test saw, in order.
struct Heard {
    std::vector<std::string> calls;
    void* removeWhenCalled = nullptr;  // data of the listener A to take out from inside
};
Heard heard;

void listenerA(GLXContext context, void* data) {
    // Still alive and current: its display lists can be deleted now.
    const bool alive = glXGetCurrentContext() == context && glIsList(*static_cast<GLuint*>(data));
    heard.calls.push_back(alive ? "A alive" : "A");
}
void listenerB(GLXContext, void* data) {
    heard.calls.push_back("B " + std::string(static_cast<const char*>(data)));
    // Removing a later listener while the listeners run: it is not called.
    ZgxRemoveContextDestroyedListener(listenerA, heard.removeWhenCalled);
}

TEST_F(ZgxGLContextGuiTest, DestroyedContextsAreAnnouncedToTheirListeners) {
    heard = {};
    TestWindow first(20, 20), second(20, 20);
    ASSERT_TRUE(first.ok() && second.ok());
    makeCurrent(first);
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    char one[] = "one", two[] = "two";
    // Whatever happens, no listener outlives the data it was given.
    struct Unregister {
        void* a;
        void* b1;
        void* b2;
        ~Unregister() {
            ZgxRemoveContextDestroyedListener(listenerA, a);
            ZgxRemoveContextDestroyedListener(listenerB, b1);
            ZgxRemoveContextDestroyedListener(listenerB, b2);
        }
    } unregister{&list, one, two};
    ZgxAddContextDestroyedListener(listenerA, &list);
    ZgxAddContextDestroyedListener(listenerB, one);
    ZgxAddContextDestroyedListener(listenerA, &list);  // there already
    ZgxAddContextDestroyedListener(listenerB, two);    // other data: a listener of its own
    first.contextRecord().release();
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"A alive", "B one", "B two"}));

    // Taken out by an earlier listener of the same run: not called.
    heard = {};
    heard.removeWhenCalled = &list;
    ZgxRemoveContextDestroyedListener(listenerA, &list);
    ZgxAddContextDestroyedListener(listenerB, one);  // there already, still first
    ZgxAddContextDestroyedListener(listenerA, &list);
    ZgxRemoveContextDestroyedListener(listenerB, two);
    heard.calls.clear();
    makeCurrent(second);
    second.contextRecord().release();
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"B one"}));

    ZgxRemoveContextDestroyedListener(listenerB, one);
    ZgxRemoveContextDestroyedListener(listenerA, &list);  // gone already: nothing happens
    ZgxDestroyContext(nullptr);
    TestWindow third(20, 20);
    ASSERT_TRUE(third.ok());
    heard.calls.clear();
    third.contextRecord().release();
    EXPECT_TRUE(heard.calls.empty());
}

TEST_F(ZgxGLContextGuiTest, AscentIsTwoLessOnlyAtTheSmallestSize) {
    for (int size = 0; size < 7; ++size) {
        ZgSetFontSize(size);
        XFontStruct* font = ZgxFont();
        ASSERT_NE(font, nullptr) << ZgxFontName(size);
        EXPECT_EQ(ZgxTextMaxAscent(), font->ascent);
        EXPECT_EQ(ZgxTextAscent(), font->ascent - (size == 0 ? 2 : 0)) << "size " << size;
        EXPECT_EQ(ZgxTextHeight(), font->ascent + font->descent);
        EXPECT_EQ(ZgxTextDescent(), font->descent);
        EXPECT_EQ(ZgxTextWidth("Wide"), XTextWidth(font, "Wide", 4));
        EXPECT_EQ(ZgxFont(), font) << "loaded once";
    }
    // Bigger sizes are bigger fonts.
    ZgSetFontSize(0);
    int small = ZgxTextHeight();
    ZgSetFontSize(6);
    EXPECT_GT(ZgxTextHeight(), 2 * small);
}

// Counts the white pixels of the window's back buffer in a rectangle.
int whitePixels(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (vgl::pixelAt(x, y) == 0xffffffu) ++n;
    return n;
}

TEST_F(ZgxGLContextGuiTest, TextIsDrawnWithDisplayListsBuiltOncePerContextAndSize) {
    ZgxSharedContextCell cell = nullptr;
    TestWindow first(120, 40, &cell), second(120, 40, &cell);
    ASSERT_TRUE(first.ok() && second.ok());
    ZgTextCallbacks saved = ZgGetTextCallbacks();
    ZgSetTextCallbacks(ZgxTextCallbacks());
    ZgSetFontSize(2);

    makeCurrent(first);
    glViewport(0, 0, 120, 40);
    glClear(GL_COLOR_BUFFER_BIT);
    vgl::pixelProjection(120, 40);
    glColor3f(1, 1, 1);
    ZgRasterPos2(5, 10);
    ZgDrawText("Hello");
    GLuint firstBase = ZgxFontListBase(first.contextRecord().context, 2);
    ASSERT_NE(firstBase, 0u);
    EXPECT_TRUE(glIsList(firstBase + 'H'));
    int drawn = whitePixels(0, 0, 119, 39);
    EXPECT_GT(drawn, 30);
    EXPECT_EQ(whitePixels(0, 0, 4, 39), 0) << "text starts at the raster position";
    // Again in the same context and size: the same lists, the same picture.
    glClear(GL_COLOR_BUFFER_BIT);
    ZgRasterPos2(5, 10);
    ZgDrawText("Hello");
    EXPECT_EQ(ZgxFontListBase(first.contextRecord().context, 2), firstBase);
    EXPECT_EQ(whitePixels(0, 0, 119, 39), drawn);
    EXPECT_EQ(ZgxFontListBase(first.contextRecord().context, 1), 0u);

    makeCurrent(second);
    ZgDrawText("Hello");
    GLuint secondBase = ZgxFontListBase(second.contextRecord().context, 2);
    ASSERT_NE(secondBase, 0u);
    EXPECT_NE(secondBase, firstBase);   // its own entry, in the shared name space

    // Destroying the first context (current) deletes only its own lists.
    makeCurrent(first);
    first.contextRecord().release();
    EXPECT_EQ(ZgxFontListBase(first.contextRecord().context, 2), 0u);
    makeCurrent(second);
    EXPECT_FALSE(glIsList(firstBase + 'H'));
    EXPECT_TRUE(glIsList(secondBase + 'H'));
    EXPECT_EQ(ZgxFontListBase(second.contextRecord().context, 2), secondBase);

    ZgSetTextCallbacks(saved);
}

TEST_F(ZgxGLContextGuiTest, MissingFontEndsTheProgramWithAnError) {
    vgui::ChildResult r = vgui::runInChildSession([] {
        ZgxLoadFontOrExit(vgui::display(), "-nobody-nofont-medium-r-normal-*-*-120-*-*-*-*-*-*");
        return 0;
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output,
              "Font not found: -nobody-nofont-medium-r-normal-*-*-120-*-*-*-*-*-*\n"
              "No font found for GL\n");
}

}  // namespace
