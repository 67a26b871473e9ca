// The OpenGL widget on a real Motif tree under Xvfb with Mesa's software
// OpenGL: the frame, GL initialisation, deferred redraws (many requests and
// exposures draw once), resizes, pointer crossing, the image region and the
// view translation, pixels read back from GL, the refusals of the overlay
// and colour-index paths, and widgets destroyed while a redraw waits.
#include "tests/graphics/GLTestSupport.h"
#include "tests/support/TestSupport.h"

#include "base/ZtErrorState.h"
#include "base/ZtLog.h"
#include "glwidgets/ZgwGLXWidget.h"
#include "glwidgets/ZgwGLwDrawingArea.h"
#include "graphics/ZgFontText.h"
#include "graphics/ZgLRect.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwShortCuts.h"

#include <X11/extensions/XTest.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vgl::waitIdle;

// A view that counts its calls, logs their order and fills itself with one
// colour (two halves when split).
class TestView : public ZgwGLXWidget {
public:
    int draws = 0, resizes = 0, initGLs = 0, inputs = 0, enters = 0, leaves = 0;
    std::vector<std::string> log;
    GLint viewport[4] = {0, 0, 0, 0};  // as draw found it
    uint32_t color = 0x3366cc;         // 0xRRGGBB
    bool split = false;                // left half red, right half blue

    TestView() = default;
    TestView(const TestView& other) : ZgGLConfig(other), ZgwGLXWidget(other) {}
    TestView& operator=(const TestView& other) {
        ZgwGLXWidget::operator=(other);
        return *this;
    }

    void draw() override {
        ++draws;
        glGetIntegerv(GL_VIEWPORT, viewport);
        const int w = mainWindow().width, h = mainWindow().height;
        vgl::pixelProjection(w, h);
        if (split) {
            glColor3ub(255, 0, 0);
            glRecti(0, 0, w / 2, h);
            glColor3ub(0, 0, 255);
            glRecti(w / 2, 0, w, h);
        } else {
            glColor3ub((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff);
            glRecti(0, 0, w, h);
        }
    }
    void resize() override {
        ++resizes;
        log.push_back("resize");
    }
    void initGL() override {
        ++initGLs;
        if (afterInitGL)
            afterInitGL();
    }
    std::function<void()> afterInitGL;
    void input(XEvent*) override { ++inputs; }
    void setupProjection() override {
        log.push_back("projection " + std::to_string(mainWindow().width) + "x" +
                      std::to_string(mainWindow().height));
        ZgwGLXWidget::setupProjection();
    }
    void enter() override { ++enters; }
    void leave() override { ++leaves; }
};

// 0xRRGGBB of a pixel of a rectangle read from GL.
uint32_t rgbOf(const ZgLRect& rect, int x, int y) { return (rect.pixel(x, y) >> 8) & 0xffffff; }

uint32_t glPixel(TestView& view, int x, int y) {
    ZgLRect rect;
    if (!view.mainWindow().readPixels(rect))
        return 0xdeadbe;
    return rgbOf(rect, x, y);
}

class ZgwGLXWidgetGuiTest : public vgui::GuiTest {
protected:
    static constexpr int AreaWidth = 200;
    static constexpr int AreaHeight = 150;

    void SetUp() override {
        vgui::GuiTest::SetUp();
        ZtGlobalErrorState.clear();
        shell = makeShell("glShell", "GL Widget");
        form = XmCreateForm(shell, const_cast<char*>("glForm"), nullptr, 0);
        XtManageChild(form);
    }
    void TearDown() override {
        views.clear();
        vgui::GuiTest::TearDown();
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
        ZtGlobalErrorState.clear();
    }

    // A view in the form, shown, with its first picture drawn.
    TestView& makeView(const char* name = "view", TestView* copyOf = nullptr) {
        views.push_back(copyOf ? std::make_unique<TestView>(*copyOf)
                               : std::make_unique<TestView>());
        TestView& v = *views.back();
        ZwArgList args;
        args.add(XmNwidth, AreaWidth + 8);
        args.add(XmNheight, AreaHeight + 8);
        args.attachForm("LT");
        EXPECT_TRUE(v.createWidgets(form, name, args, nullptr));
        v.manage();
        return v;
    }
    bool showAndDraw(TestView& v) {
        return vgui::show(shell) && waitIdle([&] { return v.draws > 0; });
    }

    Widget shell = nullptr;
    Widget form = nullptr;
    std::vector<std::unique_ptr<TestView>> views;
};

TEST_F(ZgwGLXWidgetGuiTest, FramedAreaInitialisesOnceAndDraws) {
    TestView& view = makeView();
    ASSERT_TRUE(showAndDraw(view));
    EXPECT_EQ(view.initGLs, 1);
    ASSERT_NE(view.frame(), nullptr);
    Widget area = view.glWidget();
    ASSERT_NE(area, nullptr);
    EXPECT_STREQ(XtName(area), "glWidget");
    EXPECT_EQ(XtParent(area), view.frame());

    vgui::Rect frame = vgui::rootRect(view.frame());
    vgui::Rect inner = vgui::rootRect(area);
    EXPECT_EQ(inner.x - frame.x, 4);
    EXPECT_EQ(inner.y - frame.y, 4);
    EXPECT_EQ(frame.x + frame.width - (inner.x + inner.width), 4);
    EXPECT_EQ(frame.y + frame.height - (inner.y + inner.height), 4);
    EXPECT_EQ(inner.width, AreaWidth);
    EXPECT_EQ(inner.height, AreaHeight);

    // An inward shadow four pixels wide: the top and left in the bottom
    // shadow colour, the bottom and right in the top shadow colour.
    Dimension thickness = 0;
    unsigned char type = 0;
    Pixel top = 0, bottom = 0;
    XtVaGetValues(view.frame(), XmNshadowThickness, &thickness, XmNshadowType, &type,
                  XmNtopShadowColor, &top, XmNbottomShadowColor, &bottom, nullptr);
    EXPECT_EQ(thickness, 4);
    EXPECT_EQ(type, XmSHADOW_IN);
    vgui::Image shot = vgui::capture(view.frame());
    auto rgb = [&](Pixel p) {
        XColor c{};
        c.pixel = p;
        XQueryColor(vgui::display(), DefaultColormap(vgui::display(), 0), &c);
        return static_cast<uint32_t>(((c.red >> 8) << 16) | ((c.green >> 8) << 8) | (c.blue >> 8));
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shot.at(i, frame.height / 2), rgb(bottom)) << vgui::rgbText(shot.at(i, 50));
        EXPECT_EQ(shot.at(frame.width / 2, i), rgb(bottom));
        EXPECT_EQ(shot.at(frame.width - 1 - i, frame.height / 2), rgb(top));
        EXPECT_EQ(shot.at(frame.width / 2, frame.height - 1 - i), rgb(top));
    }

    // The picture, read back from GL, and what the screen shows.
    EXPECT_EQ(glPixel(view, 10, 10), 0x3366ccu);
    EXPECT_EQ(vgui::capture(area).at(AreaWidth / 2, AreaHeight / 2), 0x3366ccu);
    EXPECT_GT(view.mainWindow().depthBits, 0);
    EXPECT_EQ(ZgGetTextCallbacks().drawText, &ZtBitmapTextDraw);
    vgui::reviewShot("gl_widget_frame", shell);
}

TEST_F(ZgwGLXWidgetGuiTest, TenRequestsInOneCallbackDrawOnce) {
    TestView& view = makeView();
    ASSERT_TRUE(showAndDraw(view));
    vgl::settle();
    const int before = view.draws;
    bool asked = false;
    vgui::after(0, [&] {
        for (int i = 0; i < 10; ++i)
            view.mainWindow().requestRedraw();
        EXPECT_EQ(view.draws, before) << "never inside the request";
        // Served once the event loop is idle: no timer to wait for.
        EXPECT_TRUE(view.mainWindow().workProcPending());
        asked = true;
    });
    ASSERT_TRUE(waitIdle([&] { return asked && view.draws > before; }));
    vgl::settle();
    EXPECT_EQ(view.draws, before + 1);
    EXPECT_FALSE(view.mainWindow().redrawPending());
    EXPECT_FALSE(view.mainWindow().workProcPending());
}

TEST_F(ZgwGLXWidgetGuiTest, AnExposureRedraws) {
    TestView& view = makeView();
    ASSERT_TRUE(showAndDraw(view));
    vgl::settle();
    const int before = view.draws;
    view.color = 0x00ff00;
    XClearArea(vgui::display(), XtWindow(view.glWidget()), 0, 0, 0, 0, True);
    ASSERT_TRUE(waitIdle([&] { return view.draws > before; }));
    vgl::settle();
    EXPECT_EQ(view.draws, before + 1);
    EXPECT_EQ(glPixel(view, 5, 5), 0x00ff00u);
}

TEST_F(ZgwGLXWidgetGuiTest, ExposeWhileARequestWaitsDrawsOnce) {
    TestView& view = makeView();
    ASSERT_TRUE(showAndDraw(view));
    vgl::settle();
    const int before = view.draws;
    GLwDrawingAreaCallbackStruct expose{GLwCR_EXPOSE, nullptr, AreaWidth, AreaHeight};
    view.mainWindow().requestRedraw();
    XtCallCallbacks(view.glWidget(), GLwNexposeCallback, &expose);
    EXPECT_TRUE(view.mainWindow().workProcPending()) << "the request's, which serves both";
    ASSERT_TRUE(waitIdle([&] { return view.draws > before; }));
    vgl::settle();
    EXPECT_EQ(view.draws, before + 1);

    // An unmanaged area ignores exposures.
    view.impl().unmanageWidgets();
    XtCallCallbacks(view.glWidget(), GLwNexposeCallback, &expose);
    EXPECT_EQ(view.mainWindow().redrawState(), ZgwGLWidgetDeferredRedraw::Idle);
    EXPECT_FALSE(view.mainWindow().workProcPending());
    vgl::settle();
    EXPECT_EQ(view.draws, before + 1);
    view.impl().manageWidgets();
}

TEST_F(ZgwGLXWidgetGuiTest, WithDeferredRedrawsOffARequestDrawsAtOnce) {
    TestView& view = makeView();
    ASSERT_TRUE(showAndDraw(view));
    vgl::settle();
    const int before = view.draws;
    ZgwSetDeferredRedraw(false);
    view.mainWindow().requestRedraw();
    ZgwSetDeferredRedraw(true);
    EXPECT_EQ(view.draws, before + 1);
}

TEST_F(ZgwGLXWidgetGuiTest, ResizeSetsTheProjectionFirstAndTheViewportOnce) {
    TestView& view = makeView();
    ASSERT_TRUE(showAndDraw(view));
    vgl::settle();
    view.log.clear();
    XtVaSetValues(view.frame(), XmNwidth, 300 + 8, XmNheight, 120 + 8, nullptr);
    ASSERT_TRUE(waitIdle([&] { return view.resizes > 0; }));
    ASSERT_GE(view.log.size(), 2u);
    EXPECT_EQ(view.log[0], "projection 300x120");
    EXPECT_EQ(view.log[1], "resize");
    EXPECT_TRUE(view.mainWindow().viewportDirty());

    const int before = view.draws;
    view.mainWindow().requestRedraw();
    ASSERT_TRUE(waitIdle([&] { return view.draws > before; }));
    EXPECT_FALSE(view.mainWindow().viewportDirty());
    EXPECT_EQ(view.viewport[2], 300);
    EXPECT_EQ(view.viewport[3], 120);
    EXPECT_EQ(glPixel(view, 299, 119), view.color);
}

// A window that grows after its GL set-up and before its first frame: the
// GL buffers still have the size of the set-up (Mesa's software drivers
// read the new size at a swap), yet the first frame reaches the screen
// whole, bottom row too, and it is the only one drawn.
TEST_F(ZgwGLXWidgetGuiTest, AWindowGrownBeforeItsFirstFrameIsShownWhole) {
    XtVaSetValues(shell, XmNallowShellResize, True, nullptr);
    TestView& view = makeView();
    // Grown as soon as the GL set-up has returned, before the exposure's
    // frame (a timer runs before the idle work procedure that draws).
    static Widget frame = nullptr;
    frame = view.frame();
    view.afterInitGL = [&] {
        XtAppAddTimeOut(
            XtWidgetToApplicationContext(shell), 0,
            [](XtPointer, XtIntervalId*) {
                XtVaSetValues(frame, XmNwidth, 260 + 8, XmNheight, 240 + 8, nullptr);
            },
            nullptr);
    };
    ASSERT_TRUE(vgui::show(shell));
    ASSERT_TRUE(waitIdle([&] { return view.draws > 0; }));
    vgl::settle();
    const vgui::Image shown = vgui::capture(view.glWidget());
    ASSERT_EQ(shown.width, 260);
    ASSERT_EQ(shown.height, 240);
    for (const int y : {0, 150, 239})
        for (const int x : {0, 130, 259})
            EXPECT_EQ(shown.at(x, y), view.color) << x << "," << y;
    EXPECT_EQ(view.draws, 1);
    // At an unchanged size a frame is drawn once.
    const int before = view.draws;
    view.mainWindow().requestRedraw();
    ASSERT_TRUE(waitIdle([&] { return view.draws > before; }));
    vgl::settle();
    EXPECT_EQ(view.draws, before + 1);
}

// Every new size of the drawing area went to the driver, which allocates
// buffers of that size at the next frame or context binding: memory that
// nothing can refuse once it asks. A size the window's size check refuses
// is held back: no resize call, no frame, no pixels read, no input until a
// size is allowed again; a size the buffers already have is not asked
// about; sizes within allowSize pass unasked until the next frame.
TEST_F(ZgwGLXWidgetGuiTest, ASizeTheCheckRefusesIsHeldBack_TheDriverTookEverySize) {
    TestView& view = makeView();
    ASSERT_TRUE(showAndDraw(view));
    vgl::settle();
    struct Check {
        bool allow = false;
        std::vector<std::string> asked;
    } check;
    ZgwGLWidget::Window& window = view.mainWindow();
    window.sizeCheck = [](ZgwGLWidget::Impl*, int width, int height, void* data) {
        auto* c = static_cast<Check*>(data);
        c->asked.push_back(std::to_string(width) + "x" + std::to_string(height));
        return c->allow;
    };
    window.sizeCheckData = &check;
    auto resizeArea = [&](int width, int height) {
        XtVaSetValues(view.frame(), XmNwidth, width + 8, XmNheight, height + 8, nullptr);
        return waitIdle([&] { return window.width == width && window.height == height; });
    };

    const int resizes = view.resizes, draws = view.draws;
    ASSERT_TRUE(resizeArea(300, 120));
    EXPECT_EQ(check.asked, std::vector<std::string>{"300x120"});
    EXPECT_TRUE(window.sizeHeld());
    window.requestRedraw();
    vgl::settle();
    EXPECT_EQ(view.resizes, resizes) << "the refused size reached the view";
    EXPECT_EQ(view.draws, draws) << "a frame was drawn at the refused size";
    ZgLRect pixels;
    EXPECT_FALSE(window.readPixels(pixels));
    XEvent press{};
    press.type = ButtonPress;
    GLwDrawingAreaCallbackStruct input{};
    input.reason = GLwCR_INPUT;
    input.event = &press;
    XtCallCallbacks(view.glWidget(), GLwNinputCallback, &input);
    EXPECT_EQ(view.inputs, 0) << "a held window took input";

    // Allowed by the check: the size reaches the view and a frame is drawn.
    check.allow = true;
    ASSERT_TRUE(resizeArea(260, 100));
    EXPECT_EQ(check.asked, (std::vector<std::string>{"300x120", "260x100"}));
    EXPECT_FALSE(window.sizeHeld());
    EXPECT_EQ(view.resizes, resizes + 1);
    window.requestRedraw();
    ASSERT_TRUE(waitIdle([&] { return view.draws > draws; }));
    EXPECT_EQ(glPixel(view, 259, 99), view.color);

    // Within an allowance: not asked, until the next frame is drawn.
    check.allow = false;
    check.asked.clear();
    window.allowSize(400, 300);
    ASSERT_TRUE(resizeArea(380, 280));
    EXPECT_TRUE(check.asked.empty());
    EXPECT_FALSE(window.sizeHeld());
    const int drawn = view.draws;
    window.requestRedraw();
    ASSERT_TRUE(waitIdle([&] { return view.draws > drawn; }));
    ASSERT_TRUE(resizeArea(390, 290));
    EXPECT_EQ(check.asked, std::vector<std::string>{"390x290"});
    EXPECT_TRUE(window.sizeHeld());
    // allowSize ends a hold.
    window.allowSize(390, 290);
    EXPECT_FALSE(window.sizeHeld());
    window.sizeCheck = nullptr;
}

TEST_F(ZgwGLXWidgetGuiTest, OnlyACopiedWidgetHearsThePointerCross) {
    TestView& plain = makeView("plain");
    TestView& copied = *views.emplace_back(std::make_unique<TestView>(plain));
    ZwArgList args;
    args.add(XmNwidth, 108);
    args.add(XmNheight, 108);
    args.attachForm("T");
    args.attachWidget("L", plain.frame());
    ASSERT_TRUE(copied.createWidgets(form, "copied", args, nullptr));
    copied.manage();
    ASSERT_TRUE(showAndDraw(plain));
    ASSERT_TRUE(waitIdle([&] { return copied.draws > 0; }));

    for (TestView* v : {&plain, &copied}) {
        vgui::moveTo(v->glWidget());
        ASSERT_TRUE(waitIdle([&] { return v->impl().pointerInside; }));
        vgui::movePointer(1200, 1000);
        ASSERT_TRUE(waitIdle([&] { return !v->impl().pointerInside; }));
    }
    EXPECT_EQ(plain.enters, 0);
    EXPECT_EQ(plain.leaves, 0);
    EXPECT_EQ(copied.enters, 1);
    EXPECT_EQ(copied.leaves, 1);
}

// The focus taken on pointer entry is written to the log when the shortcut
// table's debugging is on.
TEST_F(ZgwGLXWidgetGuiTest, PointerEntryLogsTheFocusLine) {
    TestView& view = makeView("logged");
    ASSERT_TRUE(showAndDraw(view));
    vtest::TempDir dir;
    ZtStr savedPath = ZtLogPath();
    ZtLogSetPath(dir.file("default.log").c_str());
    ZwSetShortCutDebug(true);
    vgui::moveTo(view.glWidget());
    bool entered = waitIdle([&] { return view.impl().pointerInside; });
    ZwSetShortCutDebug(false);
    vgui::movePointer(1200, 1000);
    ZtLogSetPath(savedPath);
    ASSERT_TRUE(entered);
    std::string log = vtest::readFile(dir.file("default.log"));
    EXPECT_NE(log.find(") short cuts: "), std::string::npos) << log;
    EXPECT_NE(log.find(" takes the keyboard focus on pointer entry.\n"), std::string::npos) << log;
}

TEST_F(ZgwGLXWidgetGuiTest, CopiesTakeCameraCullingAndBackground) {
    TestView a;
    a.aspectRatio = 2;
    a.setCenter(1, 2, 3);
    a.mainWindow().backFaceCulling = true;
    a.mainWindow().clearColor = 0x123456;
    TestView b(a);
    EXPECT_FLOAT_EQ(b.aspectRatio, 2);
    EXPECT_FLOAT_EQ(b.center[2], 3);
    EXPECT_TRUE(b.mainWindow().backFaceCulling);
    EXPECT_EQ(b.mainWindow().clearColor, 0x123456u);
    TestView c;
    c = a;
    EXPECT_FLOAT_EQ(c.center[1], 2);
    EXPECT_TRUE(c.mainWindow().backFaceCulling);
    EXPECT_EQ(c.mainWindow().clearColor, 0x123456u);
    EXPECT_EQ(c.impl().enterCallback, nullptr);
    EXPECT_NE(b.impl().enterCallback, nullptr);
}

TEST_F(ZgwGLXWidgetGuiTest, ImageRegionAndViewTranslation) {
    TestView& view = makeView();
    ASSERT_TRUE(showAndDraw(view));
    float l, r, b, t;
    view.aspectRatio = 1;
    view.viewRegion(l, r, b, t);
    EXPECT_FLOAT_EQ(l, 24.5f);
    EXPECT_FLOAT_EQ(r, 174.5f);
    EXPECT_FLOAT_EQ(b, -0.5f);
    EXPECT_FLOAT_EQ(t, 149.5f);

    // With z up the view turns; what is left is its translation alone.
    for (int zup : {0, 1}) {
        view.zup = zup;
        view.setCenter(10, 20, 30);
        ZtCoordSystem viewMatrix;
        view.viewMatrix(viewMatrix);
        ZtCoordSystem translation;
        view.viewTranslation(translation);
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(translation[column * 4 + row], row == column ? 1 : 0, 1e-5)
                    << "zup " << zup;
        for (int i = 12; i < 15; ++i)
            EXPECT_NEAR(translation[i], viewMatrix[i], 1e-3) << i;
    }
}

TEST_F(ZgwGLXWidgetGuiTest, GrabbedImagesAreResampledAndCentred) {
    TestView& view = makeView();
    view.split = true;
    ASSERT_TRUE(showAndDraw(view));
    ZgLRect image;
    ASSERT_TRUE(view.impl().grabImage(image, 50, -1));
    ASSERT_EQ(image.width(), 50);
    ASSERT_EQ(image.height(), 38) << "150 * 50 / 200, rounded";
    EXPECT_EQ(rgbOf(image, 0, 19), 0xff0000u);
    EXPECT_EQ(rgbOf(image, 24, 19), 0xff0000u);
    EXPECT_EQ(rgbOf(image, 25, 19), 0x0000ffu);
    EXPECT_EQ(rgbOf(image, 49, 37), 0x0000ffu);

    // Taller than the window's aspect: the rows above and below read 0.
    ASSERT_TRUE(view.impl().grabImage(image, 50, 50));
    ASSERT_EQ(image.height(), 50);
    EXPECT_EQ(image.pixel(10, 0), 0u);
    EXPECT_EQ(image.pixel(10, 49), 0u);
    EXPECT_EQ(rgbOf(image, 10, 25), 0xff0000u);
    EXPECT_EQ(rgbOf(image, 40, 25), 0x0000ffu);
    EXPECT_FALSE(view.impl().grabImage(image, 0, 10));
}

TEST_F(ZgwGLXWidgetGuiTest, StencilWhenWantedAndOffered) {
    views.push_back(std::make_unique<TestView>());
    TestView& view = *views.back();
    view.mainWindow().stencilWanted = true;
    ZwArgList args;
    args.add(XmNwidth, 60);
    args.add(XmNheight, 60);
    ASSERT_TRUE(view.createWidgets(form, "stencilled", args, nullptr));
    view.manage();
    ASSERT_TRUE(showAndDraw(view));
    int stencilSize = -1;
    XtVaGetValues(view.glWidget(), GLwNstencilSize, &stencilSize, nullptr);
    EXPECT_EQ(stencilSize, 8);
    EXPECT_TRUE(view.impl().hasStencil8());
}

TEST_F(ZgwGLXWidgetGuiTest, OverlayAndColourIndexAreRefusedOnMesa) {
    // No overlay visual: the view is made without its overlay window.
    EXPECT_FALSE(ZgwGLWidget::Impl::hasOverlaySupport(form));
    views.push_back(std::make_unique<TestView>());
    TestView& view = *views.back();
    vgui::CaptureOutput err(2);
    ASSERT_TRUE(view.createWidgetsWithOverlay(form, "withOverlay", nullptr));
    EXPECT_EQ(err.finish(),
              "GLX: the screen has no overlay visual; the OpenGL view has no overlay.\n");
    EXPECT_EQ(view.impl().overlayWindow.widget(), nullptr);
    EXPECT_NE(view.glWidget(), nullptr);
    view.manage();
    ASSERT_TRUE(showAndDraw(view));

    // No colour-index visual: such a window is not created at all, and the
    // colour cells of an RGBA window refuse.
    Colormap none = view.mainWindow().createColormap();
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(view.mainWindow().allocColor(1, 0, 0), 0);
    EXPECT_EQ(view.mainWindow().colorCells().count, 0);
    view.mainWindow().storeColor(0, 1, 1, 1);  // nothing to store into
    ASSERT_TRUE(ZtGlobalErrorState.hasMessages());
    EXPECT_STREQ(ZtGlobalErrorState.message()->text().chars(),
                 "The OpenGL window has no colour-index visual: no colormap is made for it.");
    ZtGlobalErrorState.clear();

    ZgwGLWidget::Impl colourIndex;
    colourIndex.mainWindow.rgba = false;
    EXPECT_FALSE(colourIndex.createDrawingAreas(form, "indexed", ZwArgList(), nullptr));
    EXPECT_EQ(colourIndex.widget(), nullptr);
    ASSERT_TRUE(ZtGlobalErrorState.hasMessages());
    EXPECT_STREQ(ZtGlobalErrorState.message()->text().chars(),
                 "The screen has no colour-index OpenGL visual for \"indexed\".");
    ZtGlobalErrorState.clear();
}

TEST_F(ZgwGLXWidgetGuiTest, PendingRedrawsDieWithTheWidget) {
    // A request waiting for its work procedure when the object goes.
    {
        TestView& view = makeView("first");
        ASSERT_TRUE(showAndDraw(view));
        view.mainWindow().requestRedraw();
        ASSERT_TRUE(view.mainWindow().workProcPending());
        views.clear();
    }
    vgl::settle();

    // An exposure waiting for its work procedure when a parent's
    // destruction takes the widget.
    TestView& view = makeView("second");
    ASSERT_TRUE(showAndDraw(view));
    GLwDrawingAreaCallbackStruct expose{GLwCR_EXPOSE, nullptr, AreaWidth, AreaHeight};
    XtCallCallbacks(view.glWidget(), GLwNexposeCallback, &expose);
    view.mainWindow().requestRedraw();
    ASSERT_TRUE(view.mainWindow().workProcPending());
    const int draws = view.draws;
    XtDestroyWidget(form);
    form = nullptr;
    vgl::settle();
    EXPECT_EQ(view.draws, draws);
    EXPECT_EQ(view.glWidget(), nullptr);
    EXPECT_EQ(view.frame(), nullptr);
    EXPECT_FALSE(view.mainWindow().workProcPending());
    EXPECT_FALSE(view.mainWindow().isInitialized());
    view.mainWindow().requestRedraw();  // no widget: nothing
    view.mainWindow().redrawNow();
    EXPECT_EQ(view.draws, draws);
    EXPECT_FALSE(view.mainWindow().redrawPending());
}

// The test server refuses indirect contexts (Xvfb without +iglx): such a
// window says so once and never draws, whatever is asked of it.
TEST_F(ZgwGLXWidgetGuiTest, AWindowWithoutAContextNeverDraws) {
    views.push_back(std::make_unique<TestView>());
    TestView& view = *views.back();
    view.mainWindow().setDirectRendering(false);
    ZwArgList args;
    args.add(XmNwidth, 60);
    args.add(XmNheight, 60);
    ASSERT_TRUE(view.createWidgets(form, "indirect", args, nullptr));
    view.manage();
    vgui::CaptureOutput err(2);
    ASSERT_TRUE(vgui::show(shell));
    vgl::settle();
    XSync(vgui::display(), False);
    const std::string text = err.finish();
    if (view.mainWindow().isInitialized()) {
        view.mainWindow().setDirectRendering(true);
        GTEST_SKIP() << "this server grants indirect contexts";
    }
    EXPECT_NE(text.find("The OpenGL window \"glWidget\" has no context: nothing is drawn in it."),
              std::string::npos)
        << text;
    EXPECT_FALSE(vgui::takeXErrors().empty()) << "the server's refusal";
    view.mainWindow().requestRedraw();
    view.mainWindow().redrawNow();
    GLwDrawingAreaCallbackStruct expose{GLwCR_EXPOSE, nullptr, 60, 60};
    XtCallCallbacks(view.glWidget(), GLwNexposeCallback, &expose);
    vgl::settle();
    EXPECT_EQ(view.draws, 0);
    EXPECT_EQ(view.initGLs, 0);
    EXPECT_FALSE(view.mainWindow().redrawPending());
    ZtGlobalErrorState.clear();
}

TEST_F(ZgwGLXWidgetGuiTest, RecreatedAreasReplaceTheOldOnes) {
    TestView& view = makeView();
    ASSERT_TRUE(showAndDraw(view));
    Widget old = view.glWidget();
    view.mainWindow().requestRedraw();
    ASSERT_TRUE(view.impl().createDrawingAreas(view.frame(), "glWidget", ZwArgList(), nullptr));
    EXPECT_NE(view.glWidget(), old);
    EXPECT_FALSE(view.mainWindow().workProcPending()) << "the old window's redraw is gone";
    EXPECT_FALSE(view.mainWindow().isInitialized());
    const int before = view.draws;
    view.impl().manageWidgets();
    ASSERT_TRUE(waitIdle([&] { return view.draws > before; }));
    EXPECT_EQ(view.initGLs, 2);
    EXPECT_EQ(glPixel(view, 3, 3), view.color);
}

// The bounding box of the pixels of one colour in a screenshot.
struct ColourBox {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    bool found() const { return right >= 0; }
    int centreX() const { return (left + right) / 2; }
    int centreY() const { return (top + bottom) / 2; }
};

ColourBox boxOf(const vgui::Image& shot, uint32_t rgb) {
    ColourBox b;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) == rgb) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

TEST_F(ZgwGLXWidgetGuiTest, DriverShowsATestSceneAndDragsItsSquare) {
    vgui::Program driver(vgui::driverPath(), {"gl"});
    ASSERT_TRUE(driver.started());
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    ::Window top = vgui::findTopLevel("OpenGL View");
    ASSERT_NE(top, 0u);
    // The driver's picture once the server shows it (the driver draws
    // through a connection of its own).
    vgui::Image shot;
    ColourBox square;
    EXPECT_TRUE(vgui::waitUntil([&] {
        shot = vgui::captureWindow(top);
        square = boxOf(shot, 0xffff00);
        return square.found();
    }));
    ASSERT_FALSE(shot.empty());
    // The scene's background, the lit cube, white text and the yellow
    // square of 28 pixels (29 where a side falls on a pixel centre).
    EXPECT_GT(shot.count(0x1a2633), shot.width * shot.height / 4);
    EXPECT_GT(shot.count(0xffffff), 100) << "text";
    ASSERT_TRUE(square.found());
    EXPECT_NEAR(square.right - square.left, 28, 1) << square.left << ".." << square.right;
    EXPECT_NEAR(square.bottom - square.top, 28, 1) << square.top << ".." << square.bottom;
    vgui::reviewShot("gl_driver");

    // A drag through XTest: the window sits at the root's origin (no
    // window manager), so screenshot pixels are root coordinates.
    Display* display = vgui::display();
    vgui::movePointer(square.centreX(), square.centreY());
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(driver.waitForLine("pressed")) << driver.output();
    vgui::movePointer(square.centreX() + 100, square.centreY() - 50);
    ASSERT_TRUE(driver.waitForLine("at 160 110")) << driver.output();
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(driver.waitForLine("moved 160 110")) << driver.output();
    ASSERT_TRUE(vgui::waitUntil([&] {
        ColourBox moved = boxOf(vgui::captureWindow(top), 0xffff00);
        return moved.found() && moved.centreX() == square.centreX() + 100 &&
               moved.centreY() == square.centreY() - 50;
    })) << "the square is redrawn at its new place";
    vgui::reviewShot("gl_driver_dragged");

    vgui::sendDeleteWindow(top);
    EXPECT_TRUE(driver.waitForLine("closed"));
    EXPECT_EQ(driver.wait(), 0) << driver.output();
}

}  // namespace
