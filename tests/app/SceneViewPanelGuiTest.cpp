// The 3-D view panel on a real X server with Mesa's OpenGL: the two-quad
// model (Torso magenta, Head cyan) posed by the wheel's sysvar values,
// Reset Motion, a Shift drag on the wheel, selection by middle clicks in
// the view with the name label and the highlight colour, the aim buttons,
// the sysvar edge cases of the one frame, redraws folded by the GL window,
// a new highlight material while the old one is in use, and the panel
// destroyed while a redraw waits.
#include "tests/support/gui/GuiTestSupport.h"

#include "tests/drawing/TwoQuadsModel.h"
#include "tests/graphics/GLTestSupport.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/scene/SceneFixtures.h"

#include "app/SceneViewPanel.h"

#include "bodymap/ZaFrame.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagModel.h"
#include "scene/ZagAnim.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/Form.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using vgl::settle;
using vgl::waitIdle;

// Torso: TX by sysvar 1. Head: TX by sysvar 2, TZ by sysvar 3.
ZaMapping quadsMapping() {
    ZaMapping mapping;
    mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(1, {{1, 1}})));
    mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(2, {{1, 2}, {3, 3}})));
    return mapping;
}

// A mapping whose sysvar count is n (the highest id used).
ZaMapping mappingWithSysVars(int n) {
    ZaMapping mapping;
    if (n > 0)
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(1, {{1, n}})));
    EXPECT_EQ(mapping.numSysVars, n);
    return mapping;
}

bool isMagenta(uint32_t p) {
    const int r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
    return r > 120 && b > 120 && g < 90;
}
bool isCyan(uint32_t p) {
    const int r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
    return g > 120 && b > 120 && r < 90;
}
bool isWhite(uint32_t p) { return p == 0xffffff; }
// The highlight material: grey lit with a yellow shine, red and green
// alike, blue well below them.
bool isHighlight(uint32_t p) {
    const int r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
    return r > 100 && std::abs(r - g) < 8 && b + 40 < r;
}

struct Centroid {
    int count = 0;
    double x = 0, y = 0;  // window pixels, y up
};

class SceneViewPanelGuiTest : public vgui::GuiTest {
protected:
    static constexpr int Width = 420;
    static constexpr int Height = 380;

    void SetUp() override {
        vgui::GuiTest::SetUp();
        ZtGlobalErrorState.clear();
        ASSERT_TRUE(vtest::loadModel(model, dir, "quads.mdl", vtest::twoQuadsText()));
    }
    void TearDown() override {
        panel.reset();
        ZtGlobalErrorState.clear();
        vgui::GuiTest::TearDown();
    }

    // The panel in a form of its own, not yet shown, with the camera
    // looking at the quads from 40 units of height.
    void build() {
        shell = makeShell("viewPanelShell", "View Panel");
        form = XtVaCreateManagedWidget("viewPanelForm", xmFormWidgetClass, shell, XmNwidth, Width,
                                       XmNheight, Height, nullptr);
        panel = std::make_unique<SceneViewPanel>();
        panel->selectionChanged = {[](SceneViewPanel* p, void* self) {
                                       auto* t = static_cast<SceneViewPanelGuiTest*>(self);
                                       ++t->selectionCalls;
                                       t->reportedPanel = p;
                                   },
                                   this};
        panel->create(form, "glPanel");
        panel->view.setSize(40, 40, 400);
        panel->view.postRenderCallback = [](ZagScene*, void* self) {
            ++static_cast<SceneViewPanelGuiTest*>(self)->renders;
            return 0;
        };
        panel->view.postRenderData = this;
    }
    // Built with the model and the mapping, active, shown and drawn.
    void buildAndShow(const ZaMapping& mapping = quadsMapping()) {
        build();
        panel->setModel(&model);
        panel->setMapping(mapping);
        panel->active = true;
        ASSERT_TRUE(vgui::show(shell));
        ASSERT_TRUE(waitIdle([&] { return renders > 0; }));
        settle();
    }
    // Runs the action and waits for the picture it asks for.
    void redrawn(const std::function<void()>& action) {
        const int before = renders;
        action();
        ASSERT_TRUE(waitIdle([&] { return renders > before; }));
        settle();
    }
    // Sets the frame's values directly and redraws.
    void setValues(std::initializer_list<std::pair<int, float>> values) {
        for (const auto& v : values)
            panel->frame()->setValue(v.first, v.second);
        panel->animation()->rebuildFrameIndex();
        redrawn([&] { panel->view.requestRedraw(); });
    }

    vgui::Image shot() { return vgui::capture(panel->view.glWidget()); }
    // The mean place of the pixels of a colour class, y up.
    Centroid centroidOf(bool (*test)(uint32_t)) {
        const vgui::Image image = shot();
        Centroid c;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (test(image.at(x, y))) {
                    ++c.count;
                    c.x += x;
                    c.y += image.height - 1 - y;
                }
        if (c.count) {
            c.x /= c.count;
            c.y /= c.count;
        }
        return c;
    }
    // Where a point of the scene shows, y up.
    void project(const ZtPoint& point, float& x, float& y) {
        ASSERT_TRUE(panel->view.projectToWindow(x, y, point));
    }
    // The pixel of the view window at window (x, y), y up.
    uint32_t pixelAt(float x, float y) {
        const vgui::Image image = shot();
        return image.at(static_cast<int>(std::lround(x)),
                        image.height - 1 - static_cast<int>(std::lround(y)));
    }
    // A middle click on the view at a scene point, and the redraw that
    // follows the selection.
    void middleClickOn(const ZtPoint& point) {
        float x = 0, y = 0;
        project(point, x, y);
        const int height = panel->view.mainWindow().height;
        const int before = renders;
        vgui::clickAt(panel->view.glWidget(), static_cast<int>(std::lround(x)),
                      height - 1 - static_cast<int>(std::lround(y)), 2);
        ASSERT_TRUE(waitIdle([&] { return renders > before; }));
        settle();
    }
    // White pixels in the label's corner: 10 pixels from the left and the
    // bottom, one line of the second text size.
    int whiteInLabelCorner() {
        const vgui::Image image = shot();
        int n = 0;
        for (int y = image.height - 40; y < image.height - 5; ++y)
            for (int x = 5; x < 120; ++x)
                n += isWhite(image.at(x, y));
        return n;
    }
    bool aimAtSelSensitive() { return XtIsSensitive(panel->aimAtSelButton); }
    void typeIntoWheel(const char* text) {
        vgui::click(panel->wheel.textField);
        XmTextFieldSetString(panel->wheel.textField, const_cast<char*>(""));
        vgui::typeText(text);
        vgui::pressKey("Return");
        vgui::processEvents();
    }
    static ZtDArray<int> ids(std::initializer_list<int> list) {
        ZtDArray<int> out;
        for (int id : list)
            out.append(id);
        return out;
    }
    std::vector<float> frameValues() {
        std::vector<float> out;
        if (ZaFrame* f = panel->frame())
            for (int i = 0; i < f->numValues(); ++i)
                out.push_back(f->values.items[i]);
        return out;
    }

    vtest::TempDir dir;
    ZagModel model;  // outlives the panel, which shows it
    Widget shell = nullptr;
    Widget form = nullptr;
    std::unique_ptr<SceneViewPanel> panel;
    int renders = 0;
    int selectionCalls = 0;
    SceneViewPanel* reportedPanel = nullptr;
};

TEST_F(SceneViewPanelGuiTest, BuildsItsWidgetsAndSetsUpTheView) {
    build();
    for (const char* name : {"skinToggle", "boneToggle"}) {
        Widget toggle = vgui::find(form, name);
        ASSERT_TRUE(toggle) << name;
        Boolean indicator = True;
        Dimension shadow = 0, margin = 0;
        XtVaGetValues(toggle, XmNindicatorOn, &indicator, XmNshadowThickness, &shadow,
                      XmNmarginWidth, &margin, nullptr);
        EXPECT_TRUE(XmToggleButtonGetState(toggle)) << name;
        EXPECT_FALSE(indicator) << name;
        EXPECT_EQ(shadow, 2) << name;
        EXPECT_EQ(margin, 5) << name;
    }
    EXPECT_EQ(vgui::labelText(panel->skinToggle), "Skin");
    EXPECT_EQ(vgui::labelText(panel->boneToggle), "Bones");
    EXPECT_EQ(vgui::labelText(vgui::find(form, "resetMotionBtn")), "Reset Motion");
    EXPECT_TRUE(XtIsSensitive(vgui::find(form, "aimAtRootButton")));
    EXPECT_FALSE(XtIsSensitive(vgui::find(form, "aimAtSelButton")));
    unsigned char labelType = 0;
    Pixmap picture = 0, insensitive = 0;
    XtVaGetValues(panel->aimAtSelButton, XmNlabelType, &labelType, XmNlabelPixmap, &picture,
                  XmNlabelInsensitivePixmap, &insensitive, nullptr);
    EXPECT_EQ(labelType, XmPIXMAP);
    EXPECT_NE(picture, 0u);
    EXPECT_NE(insensitive, 0u);
    EXPECT_TRUE(vgui::find(form, "ThumbWheel"));
    EXPECT_EQ(panel->wheel.columns.value(), 10);
    EXPECT_EQ(panel->wheel.decimals(), 2);
    EXPECT_EQ(panel->wheel.shiftFactor, 10.0f);
    EXPECT_EQ(panel->wheel.minimum, INT_MIN);
    EXPECT_EQ(panel->wheel.maximum, INT_MAX);
    EXPECT_TRUE(vgui::find(form, "SysVars"));
    EXPECT_EQ(vgui::labelText(panel->sysVarCombo.label), "System Variables:");
    EXPECT_STREQ(XtName(panel->view.frame()), "SceneManip");
    EXPECT_STREQ(XtName(panel->view.glWidget()), "glWidget");
    EXPECT_TRUE(panel->view.directCamera);
    EXPECT_EQ(panel->view.popupMenu, nullptr);
    EXPECT_FALSE(panel->view.floor.drawSurface);
    EXPECT_FALSE(panel->view.floor.drawGrid);
    EXPECT_EQ(ZagAnim::selectionStyle, 1);
    EXPECT_TRUE(panel->view.mainWindow().hasOverlayDrawable(&panel->nameLabel));
    EXPECT_EQ(panel->nameLabel.sizeIndex, 1);
    ASSERT_EQ(panel->view.children.size(), 1u);
    EXPECT_EQ(panel->view.children.front(), panel->animation());
    ASSERT_TRUE(vgui::show(shell));
    vgui::reviewShot("scene_view_panel_empty", shell);
}

TEST_F(SceneViewPanelGuiTest, TheWheelPosesTheTorsoAndResetMotionPutsItBack) {
    buildAndShow();
    const Centroid torso = centroidOf(isMagenta);
    const Centroid head = centroidOf(isCyan);
    ASSERT_GT(torso.count, 20);
    ASSERT_GT(head.count, 20);
    float x0 = 0, y0 = 0;
    project(ZtPoint(-2, 0, 0), x0, y0);
    EXPECT_NEAR(torso.x, x0, 1.5);
    EXPECT_NEAR(torso.y, y0, 1.5);
    vgui::reviewShot("scene_view_panel_quads", shell);

    panel->showSysVars(ids({1, 2}), 1);
    EXPECT_EQ(vgui::fieldText(panel->wheel.textField), "0.00");
    redrawn([&] { typeIntoWheel("20"); });
    EXPECT_EQ(frameValues(), (std::vector<float>{20, 0, 0}));
    float x1 = 0, y1 = 0;
    project(ZtPoint(18, 0, 0), x1, y1);
    const Centroid moved = centroidOf(isMagenta);
    EXPECT_NEAR(moved.count, torso.count, torso.count / 8) << "seen from a little aside";
    EXPECT_NEAR(moved.x - torso.x, x1 - x0, 1.5);
    EXPECT_NEAR(moved.y - torso.y, y1 - y0, 1.5);
    EXPECT_NEAR(centroidOf(isCyan).x - head.x, x1 - x0, 1.5) << "the head hangs on the torso";

    // Choosing sysvar 2 shows its value; back on 1 the wheel shows 20.
    panel->sysVarCombo.selectData(reinterpret_cast<void*>(2), true);
    EXPECT_EQ(vgui::fieldText(panel->wheel.textField), "0.00");
    panel->sysVarCombo.selectData(reinterpret_cast<void*>(1), true);
    EXPECT_EQ(vgui::fieldText(panel->wheel.textField), "20.00");

    redrawn([&] { vgui::click(panel->resetMotionButton); });
    EXPECT_EQ(frameValues(), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(vgui::fieldText(panel->wheel.textField), "0.00");
    const Centroid back = centroidOf(isMagenta);
    EXPECT_NEAR(back.x, torso.x, 0.5);
    EXPECT_NEAR(back.y, torso.y, 0.5);
}

TEST_F(SceneViewPanelGuiTest, AShiftDragOnTheWheelStepsATenth) {
    buildAndShow();
    panel->showSysVars(ids({1}), 1);
    ZwThumbWheel& wheel = panel->wheel.motifWheel();
    const vgui::Rect area = vgui::rootRect(wheel.drawingArea);
    Display* d = vgui::display();
    vgui::movePointer(area.x + 30, area.y + area.height / 2);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    vgui::processEvents();
    vgui::movePointer(area.x + 31, area.y + area.height / 2);  // one plain step
    vgui::processEvents();
    EXPECT_FLOAT_EQ(panel->frame()->value(1), 0.01f);
    KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    XTestFakeKeyEvent(d, shift, True, CurrentTime);
    vgui::movePointer(area.x + 31, area.y + area.height / 2);  // warped back: one more
    vgui::processEvents();
    XTestFakeKeyEvent(d, shift, False, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    vgui::processEvents();
    EXPECT_FLOAT_EQ(panel->frame()->value(1), 0.11f);
    EXPECT_EQ(vgui::fieldText(panel->wheel.textField), "0.11");
}

TEST_F(SceneViewPanelGuiTest, AMiddleClickSelectsTheHeadNamesItAndHighlightsIt) {
    buildAndShow();
    EXPECT_EQ(whiteInLabelCorner(), 0);
    EXPECT_FALSE(aimAtSelSensitive());
    middleClickOn(ZtPoint(2, 0, 0));
    EXPECT_EQ(selectionCalls, 1);
    EXPECT_EQ(reportedPanel, panel.get());
    ASSERT_TRUE(panel->view.selectedBody());
    EXPECT_EQ(panel->view.selectedBody()->id(), 2);
    EXPECT_EQ(panel->selectionName(), ZtStr("Head"));
    EXPECT_TRUE(aimAtSelSensitive());
    EXPECT_GT(whiteInLabelCorner(), 20);
    float x = 0, y = 0;
    project(ZtPoint(2, 0, 0), x, y);
    const uint32_t highlighted = pixelAt(x, y);
    EXPECT_TRUE(isHighlight(highlighted)) << vgui::rgbText(highlighted);
    EXPECT_EQ(centroidOf(isCyan).count, 0);
    EXPECT_GT(centroidOf(isMagenta).count, 20) << "the torso keeps its colour";
    vgui::reviewShot("scene_view_panel_head_selected", shell);

    // A click on empty space clears; the button follows.
    middleClickOn(ZtPoint(0, 10, 0));
    EXPECT_EQ(selectionCalls, 2);
    EXPECT_FALSE(panel->view.hasSelection());
    EXPECT_TRUE(panel->selectionName().isNull());
    EXPECT_FALSE(aimAtSelSensitive());
    EXPECT_EQ(whiteInLabelCorner(), 0);
}

TEST_F(SceneViewPanelGuiTest, ASecondClickOnOverlappingQuadsSelectsTheOneBehind) {
    buildAndShow();
    // The scene's clock stands still: the second click follows the first
    // at once however slowly the test runs (valgrind).
    panel->view.clock = {[]() -> clock_t { return 1000; }, []() -> long { return 100; }};
    panel->showSysVars(ids({1, 2, 3}), 0);
    setValues({{2, -4}, {3, -1}});  // the head right behind the torso
    EXPECT_EQ(centroidOf(isCyan).count, 0);
    middleClickOn(ZtPoint(-2, 0, 0));
    ASSERT_TRUE(panel->view.selectedBody());
    EXPECT_EQ(panel->view.selectedBody()->id(), 1);
    EXPECT_EQ(panel->selectionName(), ZtStr("Torso"));
    middleClickOn(ZtPoint(-2, 0, 0));
    ASSERT_TRUE(panel->view.selectedBody());
    EXPECT_EQ(panel->view.selectedBody()->id(), 2);
    EXPECT_EQ(panel->selectionName(), ZtStr("Head"));
    EXPECT_EQ(selectionCalls, 2);
}

TEST_F(SceneViewPanelGuiTest, SelectBodyShowsAxesAndNamesTheBodyAndClearForgetsIt_TheNameStayed) {
    buildAndShow();
    panel->showSysVars(ids({1, 2}), 2);
    redrawn([&] { panel->selectBody(1); });
    EXPECT_EQ(panel->sysVarCombo.itemCount(), 0) << "emptied first; the window refills it";
    ASSERT_TRUE(panel->view.selectedBody());
    EXPECT_EQ(panel->view.selectedBody()->id(), 1);
    EXPECT_TRUE(panel->animation()->isBodyAxesShown(model.body(1)));
    EXPECT_EQ(panel->selectionName(), ZtStr("Torso"));
    EXPECT_EQ(selectionCalls, 0) << "only selections made in the view are reported";
    EXPECT_TRUE(aimAtSelSensitive());

    // A body the model lacks only clears, and clear clears: the name in
    // the corner goes with the selection (it stayed, naming a body no
    // longer selected).
    redrawn([&] { panel->selectBody(9); });
    EXPECT_FALSE(panel->view.hasSelection());
    EXPECT_FALSE(panel->animation()->isBodyAxesShown(model.body(1)));
    EXPECT_FALSE(aimAtSelSensitive());
    EXPECT_TRUE(panel->selectionName().isNull()) << panel->selectionName();
    redrawn([&] { panel->selectBody(1); });
    redrawn([&] { panel->clear(); });
    EXPECT_FALSE(panel->view.hasSelection());
    EXPECT_TRUE(panel->selectionName().isNull()) << panel->selectionName();
}

// The aim-at-selection button follows each change of the selection as it
// is made, not at a frame drawn later: a frame redraws nothing but the
// picture.
TEST_F(SceneViewPanelGuiTest, TheAimButtonFollowsTheSelectionWithoutARedraw) {
    buildAndShow();
    panel->active = false;  // no frame follows the changes below
    panel->selectBody(1);
    EXPECT_TRUE(aimAtSelSensitive()) << "selected from the tree";
    panel->clear();
    EXPECT_FALSE(aimAtSelSensitive()) << "cleared";
    panel->selectBody(2);
    panel->setModel(nullptr);
    EXPECT_FALSE(aimAtSelSensitive()) << "the model went";
    panel->active = true;
}

TEST_F(SceneViewPanelGuiTest, TheAimButtonsCentreTheModelAndTheSelection) {
    buildAndShow();
    panel->showSysVars(ids({1}), 1);
    setValues({{1, 12}});
    const double cx = panel->view.mainWindow().width / 2.0 - 0.5;
    const double cy = panel->view.mainWindow().height / 2.0 - 0.5;
    EXPECT_GT(std::fabs(centroidOf(isCyan).x - cx), 50);

    // Insensitive without a selection: a click does nothing.
    XtCallCallbacks(panel->aimAtSelButton, XmNactivateCallback, nullptr);
    redrawn([&] { panel->selectBody(2); });
    redrawn([&] { vgui::click(panel->aimAtSelButton); });
    const Centroid head = centroidOf(isHighlight);
    ASSERT_GT(head.count, 20);
    EXPECT_NEAR(head.x, cx, 2);
    EXPECT_NEAR(head.y, cy, 2);

    redrawn([&] { vgui::click(panel->aimAtRootButton); });
    EXPECT_GT(std::fabs(centroidOf(isHighlight).x - cx), 5) << "the model's centre, not the head's";
}

TEST_F(SceneViewPanelGuiTest, TheSkinToggleHidesAndShowsTheModel) {
    buildAndShow();
    redrawn([&] { vgui::click(panel->skinToggle); });
    EXPECT_EQ(centroidOf(isMagenta).count, 0);
    EXPECT_EQ(centroidOf(isCyan).count, 0);
    redrawn([&] { vgui::click(panel->skinToggle); });
    EXPECT_GT(centroidOf(isMagenta).count, 20);
}

// The one frame of sysvar values: made by the first mapping, resized by
// the next, grown to the chosen id, never past the largest id; ids below
// 1 and no choice leave it alone.
TEST_F(SceneViewPanelGuiTest, TheFrameFollowsMappingsAndTheChosenSysVar) {
    build();
    panel->setModel(&model);
    ASSERT_TRUE(vgui::show(shell));
    EXPECT_EQ(panel->frame(), nullptr);
    panel->showSysVars(ids({2}), 2);  // no frame yet: nothing to show or grow
    typeIntoWheel("3");
    EXPECT_EQ(panel->frame(), nullptr);

    panel->setMapping(mappingWithSysVars(0));
    ASSERT_NE(panel->frame(), nullptr);
    EXPECT_EQ(panel->frame()->frameId, 1);
    EXPECT_EQ(frameValues(), std::vector<float>{});
    panel->showSysVars(ids({5}), 5);
    EXPECT_EQ(frameValues(), (std::vector<float>{0, 0, 0, 0, 0}));
    EXPECT_EQ(vgui::fieldText(panel->wheel.textField), "0.00");

    panel->setMapping(mappingWithSysVars(3));
    for (int id = 1; id <= 3; ++id)
        panel->frame()->setValue(id, static_cast<float>(id));
    panel->setMapping(mappingWithSysVars(2));
    EXPECT_EQ(frameValues(), (std::vector<float>{1, 2}));
    panel->showSysVars(ids({2}), 2);
    EXPECT_EQ(vgui::fieldText(panel->wheel.textField), "2.00");

    struct Case {
        const char* what;
        std::initializer_list<int> ids;
        int select;
    };
    const Case cases[] = {
        {"no sysvar listed", {}, 0},
        {"id 0", {0}, 0},
        {"a negative id", {-3}, -3},
        {"an id past the largest", {ZaMaxSysVarId + 1}, ZaMaxSysVarId + 1},
    };
    for (const Case& c : cases) {
        panel->showSysVars(ids(c.ids), c.select);
        EXPECT_EQ(vgui::fieldText(panel->wheel.textField), "0.00") << c.what;
        typeIntoWheel("7");
        EXPECT_EQ(frameValues(), (std::vector<float>{1, 2})) << c.what;
    }

    // The largest id itself may be reached.
    panel->showSysVars(ids({ZaMaxSysVarId}), ZaMaxSysVarId);
    EXPECT_EQ(panel->frame()->numValues(), ZaMaxSysVarId);

    panel->resetMotion();
    EXPECT_EQ(frameValues(), (std::vector<float>{0, 0}));
    EXPECT_EQ(panel->frames().numFrames(), 1);
}

// The tree built again (View > Hierarchy) hands the view an empty mapping,
// then the whole one: the values went with the empty one and the model
// stood at rest, while the wheel still showed the value typed.
TEST_F(SceneViewPanelGuiTest, AMappingSetAgainShowsTheValuesItLeft_TheWheelKeptADroppedValue) {
    build();
    panel->setModel(&model);
    ASSERT_TRUE(vgui::show(shell));
    panel->setMapping(mappingWithSysVars(2));
    panel->showSysVars(ids({1, 2}), 1);
    typeIntoWheel("30");
    ASSERT_EQ(frameValues(), (std::vector<float>{30, 0}));
    panel->setMapping(mappingWithSysVars(0));
    panel->setMapping(mappingWithSysVars(2));
    EXPECT_EQ(frameValues(), (std::vector<float>{0, 0}));
    EXPECT_EQ(vgui::fieldText(panel->wheel.textField), "0.00");
}

TEST_F(SceneViewPanelGuiTest, WithoutAModelSelectBodyOnlyClears) {
    build();
    ASSERT_TRUE(vgui::show(shell));
    panel->setMapping(quadsMapping());
    panel->showSysVars(ids({1, 2}), 1);
    panel->selectBody(1);
    EXPECT_EQ(panel->sysVarCombo.itemCount(), 0);
    EXPECT_FALSE(panel->view.hasSelection());
    EXPECT_TRUE(panel->selectionName().isNull());
}

// Replacing the model or the highlight material while the old material is
// bound as the selected body's override: nothing may use it afterwards
// (the address sanitizer reports any use of the freed material), and the
// name of a body of the old model goes.
TEST_F(SceneViewPanelGuiTest, ANewHighlightOrModelLeavesNothingOnTheOldOnes) {
    buildAndShow();
    middleClickOn(ZtPoint(2, 0, 0));
    ZagMaterial* old = panel->highlightMaterial();
    ASSERT_TRUE(old);
    EXPECT_EQ(ZagAnim::currentSelectionMaterial, old);
    const uint32_t before = [&] {
        float x = 0, y = 0;
        project(ZtPoint(2, 0, 0), x, y);
        return pixelAt(x, y);
    }();

    panel->resetHighlight();
    ZagMaterial* fresh = panel->highlightMaterial();
    EXPECT_EQ(ZagAnim::currentSelectionMaterial, fresh);
    EXPECT_NE(ZagCurrentMaterial, old);
    for (int id : {1, 2})
        EXPECT_NE(model.body(id)->overrideMaterial, old) << id;
    EXPECT_GT(fresh->displayList, 0) << "built in the view's context";
    redrawn([&] { panel->view.requestRedraw(); });
    float x = 0, y = 0;
    project(ZtPoint(2, 0, 0), x, y);
    EXPECT_EQ(pixelAt(x, y), before) << "the new material looks the same";

    ZagModel other;
    ASSERT_TRUE(vtest::loadModel(other, dir, "other.mdl", vtest::twoQuadsText()));
    panel->setModel(&other);
    EXPECT_TRUE(panel->selectionName().isNull());
    EXPECT_FALSE(panel->view.hasSelection());
    redrawn([&] { panel->view.requestRedraw(); });
    EXPECT_EQ(whiteInLabelCorner(), 0);
    panel->setModel(&model);  // the other model goes first
}

// Many wheel steps in one pass of the event loop are one picture: the
// panel asks through the GL window's deferred redraw.
TEST_F(SceneViewPanelGuiTest, ABurstOfWheelStepsDrawsOnce) {
    buildAndShow();
    panel->showSysVars(ids({1}), 1);
    settle();
    const int before = renders;
    bool asked = false;
    vgui::after(0, [&] {
        for (int i = 1; i <= 10; ++i) {
            panel->wheel.setValueFloat(i * 0.5f);
            panel->wheelChanged();
        }
        EXPECT_EQ(renders, before) << "never inside the step";
        EXPECT_TRUE(panel->view.mainWindow().redrawPending());
        asked = true;
    });
    ASSERT_TRUE(waitIdle([&] { return asked && renders > before; }));
    settle();
    EXPECT_EQ(renders, before + 1);
    EXPECT_FLOAT_EQ(panel->frame()->value(1), 5.0f);
}

// Redraws ask only while the main window has the view shown.
TEST_F(SceneViewPanelGuiTest, ClearAndRedrawAskOnlyWhileActive) {
    buildAndShow();
    panel->active = false;
    for (auto* call :
         {+[](SceneViewPanel& p) { p.redraw(); }, +[](SceneViewPanel& p) { p.clear(); }}) {
        call(*panel);
        EXPECT_FALSE(panel->view.mainWindow().redrawPending());
    }
    panel->active = true;
    for (auto* call :
         {+[](SceneViewPanel& p) { p.redraw(); }, +[](SceneViewPanel& p) { p.clear(); }}) {
        redrawn([&] {
            call(*panel);
            EXPECT_TRUE(panel->view.mainWindow().redrawPending());
        });
    }
}

// The panel destroyed while a redraw waits, before or after its widgets:
// no timer, callback or overlay drawable of it runs afterwards.
TEST_F(SceneViewPanelGuiTest, DestroyingThePanelWithARedrawPendingLeavesNothingBehind) {
    for (bool widgetsFirst : {false, true}) {
        SCOPED_TRACE(widgetsFirst ? "widgets first" : "panel first");
        renders = 0;
        buildAndShow();
        middleClickOn(ZtPoint(2, 0, 0));
        panel->view.requestRedraw();
        ASSERT_TRUE(panel->view.mainWindow().redrawPending());
        if (widgetsFirst) {
            XtDestroyWidget(shell);
            vgui::processEvents();
        }
        panel.reset();
        EXPECT_EQ(ZagAnim::currentSelectionMaterial, nullptr);
        if (!widgetsFirst)
            XtDestroyWidget(shell);
        shell = nullptr;
        const int after = renders;
        settle();
        EXPECT_EQ(renders, after);
    }
}

}  // namespace
