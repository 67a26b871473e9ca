// The spread form and the sash form on a real X server: where the children
// land, how they follow a resize, and a sash dragged with the mouse.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwSashForm.h"
#include "widgets/ZwSpreadForm.h"

#include <X11/extensions/XTest.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ZwSashSpreadFormGuiTest : public vgui::GuiTest {
protected:
    // A shown window whose form (width x height, fixed) holds what the test
    // builds, attached to all four sides.
    Widget makeHolder(int width, int height) {
        shell = makeShell("formShell", "Forms");
        holder = XtVaCreateManagedWidget("holder", xmFormWidgetClass, shell, XmNwidth, width,
                                         XmNheight, height, XmNresizePolicy, XmRESIZE_NONE, nullptr);
        return holder;
    }

    static Widget fixedChild(Widget parent, const char* name, int width, int height) {
        return XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, XmNwidth, width,
                                       XmNheight, height, XmNrecomputeSize, False, nullptr);
    }

    static vgui::Rect inParent(Widget w) {
        Position x = 0, y = 0;
        Dimension width = 0, height = 0;
        XtVaGetValues(w, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, nullptr);
        return {x, y, width, height};
    }

    void resizeShell(int width, int height) {
        XtVaSetValues(shell, XmNwidth, width, XmNheight, height, nullptr);
        vgui::processEvents();
    }

    Widget shell = nullptr;
    Widget holder = nullptr;
};

TEST_F(ZwSashSpreadFormGuiTest, ARowSpreadsItsChildrenAndFollowsResizes) {
    makeHolder(200, 60);
    ZwSpreadForm spread;
    ZwArgList args;
    args.attachForm("LRTB");
    args.add(XmNshadowThickness, 1);
    spread.create(holder, "spread", args);
    Widget a = fixedChild(spread.widget, "a", 40, 20);
    Widget b = fixedChild(spread.widget, "b", 60, 30);
    spread.manage();
    EXPECT_TRUE(spread.laidOut);
    ASSERT_TRUE(vgui::show(shell));
    vgui::processEvents();

    int offsetA = 0, offsetB = 0, topA = 0, topB = 0;
    XtVaGetValues(a, XmNleftOffset, &offsetA, XmNtopOffset, &topA, nullptr);
    XtVaGetValues(b, XmNleftOffset, &offsetB, XmNtopOffset, &topB, nullptr);
    EXPECT_EQ(offsetA, 33);   // (int)((200 - 100 - 2) / 3 + 0.5)
    EXPECT_EQ(offsetB, 33);
    EXPECT_EQ(topA, 19);      // (int)((60 - 20 - 2) * 0.5 + 0.5)
    EXPECT_EQ(topB, 14);
    EXPECT_EQ(inParent(a).x, 33);
    EXPECT_EQ(inParent(b).x, 33 + 40 + 33);
    vgui::reviewShot("ZwSpreadForm-row", shell);

    resizeShell(300, 60);
    XtVaGetValues(a, XmNleftOffset, &offsetA, nullptr);
    EXPECT_EQ(offsetA, 66) << "(int)((300 - 100 - 2) / 3 + 0.5)";
    EXPECT_EQ(inParent(b).x, 66 + 40 + 66);
}

TEST_F(ZwSashSpreadFormGuiTest, AColumnCentresItsOnlyChildBothWays) {
    makeHolder(120, 100);
    ZwSpreadForm spread;
    spread.setVertical(true);
    ZwArgList args;
    args.attachForm("LRTB");
    args.add(XmNshadowThickness, 0);
    spread.create(holder, "column", args);
    Widget only = fixedChild(spread.widget, "only", 40, 20);
    spread.manage();
    ASSERT_TRUE(vgui::show(shell));
    vgui::processEvents();
    vgui::Rect r = inParent(only);
    EXPECT_EQ(r.x, 40);   // (120 - 40) / 2
    EXPECT_EQ(r.y, 40);   // (100 - 20) / 2
    unsigned char top = 0;
    XtVaGetValues(only, XmNtopAttachment, &top, nullptr);
    EXPECT_EQ(top, XmATTACH_FORM);

    // The form destroyed before the object: the object only forgets it.
    XtDestroyWidget(spread.widget);
    vgui::processEvents();
    EXPECT_EQ(spread.widget, nullptr);
}

// Ten buttons in a row of 400 pixels used to get a gap of -13 each: every
// button lay over the one before it and the first began off the form, its
// label cut to "utton1". The form now asks for the room its buttons need;
// where it cannot have it, the gaps are zero and no button covers another.
class SpreadButtons : public ZwSashSpreadFormGuiTest {
protected:
    // count natural-size buttons "Button1".. in a spread form of the given
    // width attached to the left, right and top of a holder; the holder
    // takes the form's size when it may grow, else it stays at that width.
    void build(int count, int width, bool holderMayGrow) {
        shell = makeShell(holderMayGrow ? "spreadGrowShell" : "spreadFixedShell", "Spread");
        holder =
            holderMayGrow
                ? XtVaCreateManagedWidget("holder", xmFormWidgetClass, shell, nullptr)
                : XtVaCreateManagedWidget("holder", xmFormWidgetClass, shell, XmNwidth, width,
                                          XmNheight, 60, XmNresizePolicy, XmRESIZE_NONE, nullptr);
        ZwArgList args;
        args.attachForm("LRT");
        args.add(XmNshadowThickness, 1);
        args.add(XmNwidth, width);
        spread.create(holder, "buttons", args);
        buttons.clear();
        for (int i = 1; i <= count; ++i) {
            std::string name = "Button" + std::to_string(i);
            buttons.push_back(XtVaCreateManagedWidget(name.c_str(), xmPushButtonWidgetClass,
                                                      spread.widget, nullptr));
        }
        spread.manage();
        ASSERT_TRUE(vgui::show(shell));
        vgui::processEvents();
    }

    // The pixels of the button's label colour inside its rectangle, read
    // from the spread form's window: what of the label the user sees.
    int labelPixels(const vgui::Image& formImage, Widget button) {
        vgui::Rect r = inParent(button);
        Pixel foreground = 0;
        XtVaGetValues(button, XmNforeground, &foreground, nullptr);
        XColor c;
        c.pixel = foreground;
        XQueryColor(XtDisplay(button), DefaultColormapOfScreen(XtScreen(button)), &c);
        uint32_t rgb = (static_cast<uint32_t>(c.red >> 8) << 16) |
                       (static_cast<uint32_t>(c.green >> 8) << 8) | (c.blue >> 8);
        int n = 0;
        // Inside the shadows and the highlight, so that only the label counts.
        for (int y = r.y + 4; y < r.y + r.height - 4; ++y)
            for (int x = std::max(r.x + 4, 0); x < std::min(r.x + r.width - 4, formImage.width);
                 ++x)
                if (y >= 0 && y < formImage.height && formImage.at(x, y) == rgb)
                    ++n;
        return n;
    }

    void expectNoOverlap() {
        for (size_t i = 0; i < buttons.size(); ++i) {
            vgui::Rect r = inParent(buttons[i]);
            EXPECT_GE(r.x, 0) << XtName(buttons[i]);
            if (i > 0) {
                vgui::Rect before = inParent(buttons[i - 1]);
                EXPECT_GE(r.x, before.x + before.width)
                    << XtName(buttons[i]) << " covers the one before";
            }
        }
    }

    ZwSpreadForm spread;
    std::vector<Widget> buttons;
};

TEST_F(SpreadButtons, TheFormAsksForTheRoomItsButtonsNeed) {
    // The label pixels of each button with room to spare, as the reference.
    build(10, 1200, true);
    vgui::Image wide = vgui::capture(spread.widget);
    std::vector<int> reference;
    for (Widget b : buttons) {
        reference.push_back(labelPixels(wide, b));
        EXPECT_GT(reference.back(), 20) << XtName(b);
    }
    XtDestroyWidget(shell);
    vgui::processEvents();

    for (int count : {3, 10}) {
        SCOPED_TRACE(std::to_string(count) + " buttons in 400 pixels");
        build(count, 400, true);
        Dimension formWidth = 0;
        XtVaGetValues(spread.widget, XmNwidth, &formWidth, nullptr);
        int needWidth = 0, needHeight = 0;
        spread.neededSize(&needWidth, &needHeight);
        EXPECT_GE(formWidth, needWidth);
        expectNoOverlap();
        vgui::Image image = vgui::capture(spread.widget);
        for (size_t i = 0; i < buttons.size(); ++i) {
            vgui::Rect r = inParent(buttons[i]);
            EXPECT_LE(r.x + r.width, formWidth) << XtName(buttons[i]) << " inside the form";
            EXPECT_EQ(labelPixels(image, buttons[i]), reference[i]) << XtName(buttons[i]);
        }
        int gap = 0;
        XtVaGetValues(buttons[0], XmNleftOffset, &gap, nullptr);
        if (count == 3) {
            EXPECT_GT(gap, 20) << "three buttons keep their gaps";
        }
        vgui::reviewShot("ZwSpreadForm-" + std::to_string(count) + "-buttons", shell);
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
}

TEST_F(SpreadButtons, WithoutRoomTheGapsShrinkToZeroAndNoButtonCoversAnother) {
    build(10, 400, false);
    Dimension formWidth = 0;
    XtVaGetValues(spread.widget, XmNwidth, &formWidth, nullptr);
    int needWidth = 0, needHeight = 0;
    spread.neededSize(&needWidth, &needHeight);
    ASSERT_LT(formWidth, needWidth) << "the holder keeps the form narrower than its buttons";
    for (Widget b : buttons) {
        int gap = -1;
        XtVaGetValues(b, XmNleftOffset, &gap, nullptr);
        EXPECT_EQ(gap, 0) << XtName(b);
    }
    expectNoOverlap();
    EXPECT_EQ(inParent(buttons[0]).x, 0) << "the first label starts at the form's edge, whole";
}

// --- The sash form

class SashFixture : public ZwSashSpreadFormGuiTest {
protected:
    void build(int width, int leftWidth) {
        makeHolder(width, 150);
        ZwArgList args;
        args.attachForm("LRTB");
        sash.create(holder, "sashForm", args);
        XtVaSetValues(sash.leftPane(), XmNwidth, leftWidth, nullptr);
        XtVaCreateManagedWidget("leftLabel", xmLabelWidgetClass, sash.leftPane(), nullptr);
        XtVaCreateManagedWidget("rightLabel", xmLabelWidgetClass, sash.rightPane(), nullptr);
        sash.manage();
        ASSERT_TRUE(vgui::show(shell));
        vgui::processEvents();
        sashWidget = vgui::find(holder, "sash");
    }

    // Presses button 1 on the sash (with the modifier held, when given),
    // moves to root x (through viaRootX when given) and releases there.
    void drag(int toRootX, const char* modifier = nullptr, int viaRootX = -1) {
        Display* d = vgui::display();
        vgui::Rect s = vgui::rootRect(sashWidget);
        int y = s.y + s.height / 2;
        KeyCode mod = modifier ? XKeysymToKeycode(d, XStringToKeysym(modifier)) : 0;
        vgui::movePointer(s.x + s.width / 2, y);
        if (mod) XTestFakeKeyEvent(d, mod, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        vgui::processEvents();
        if (viaRootX >= 0) {
            vgui::movePointer(viaRootX, y);
            vgui::processEvents();
        }
        vgui::movePointer(toRootX, y);
        vgui::processEvents();
        lineShot = vgui::capture(sash.containerWidget());
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        if (mod) XTestFakeKeyEvent(d, mod, False, CurrentTime);
        vgui::processEvents();
    }

    int width(Widget w) { return inParent(w).width; }

    ZwSashForm sash;
    Widget sashWidget = nullptr;
    vgui::Image lineShot;   // the container while the button was held
};

TEST_F(SashFixture, PanesShareTheContainerAndTheSashIsNineWide) {
    build(300, 91);
    vgui::Rect left = inParent(sash.leftPane());
    vgui::Rect s = inParent(sashWidget);
    vgui::Rect right = inParent(sash.rightPane());
    // The container starts as wide as its widest child (the left pane), so
    // the first fit cuts the left pane to leave the sash its 9 pixels.
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.width, 82);
    EXPECT_EQ(s.x, 82);
    EXPECT_EQ(s.width, 9);
    EXPECT_EQ(right.x, 91);
    EXPECT_EQ(right.width, 209);
    EXPECT_EQ(left.height, 150);
    EXPECT_EQ(s.height, 150);
    EXPECT_EQ(right.height, 150);
    vgui::reviewShot("ZwSashForm", shell);
}

TEST_F(SashFixture, DraggingShowsAnXorLineAndMovesTheSash) {
    build(300, 91);
    vgui::Rect c = vgui::rootRect(sash.containerWidget());
    vgui::Image before = vgui::capture(sash.containerWidget());
    drag(c.x + 150, nullptr, c.x + 250);
    ASSERT_FALSE(lineShot.empty());
    // The pointer went from the sash's middle (86) through 250 to 150: the
    // line stood at 150 across the right pane and its label, and nowhere
    // else; the one at 250 was erased when the pointer moved on.
    int changed = 0;
    for (int y = 0; y < lineShot.height; ++y)
        if (lineShot.at(150, y) != before.at(150, y)) ++changed;
    EXPECT_EQ(changed, lineShot.height);
    EXPECT_EQ(lineShot.at(120, 75), before.at(120, 75));
    EXPECT_EQ(lineShot.at(250, 75), before.at(250, 75));
    EXPECT_EQ(sash.dragLineX, -1);
    EXPECT_FALSE(sash.dragging);
    EXPECT_EQ(width(sash.leftPane()), 82 + (150 - 86));
    EXPECT_EQ(inParent(sashWidget).x, 146);
    EXPECT_EQ(inParent(sash.rightPane()).x, 155);
    EXPECT_EQ(width(sash.rightPane()), 300 - 155);
    vgui::reviewShot("ZwSashForm-dragged", shell);
}

TEST_F(SashFixture, DragsStopAtBothEnds) {
    build(300, 91);
    vgui::Rect c = vgui::rootRect(sash.containerWidget());
    drag(c.x + 400);
    EXPECT_EQ(width(sash.leftPane()), 291);
    EXPECT_EQ(inParent(sashWidget).x, 291);
    drag(c.x - 100);
    EXPECT_EQ(inParent(sashWidget).x, 0);
    EXPECT_EQ(inParent(sash.rightPane()).x, 9);
    EXPECT_EQ(inParent(sash.rightPane()).width, 291);
}

TEST_F(SashFixture, ModifiedPressesDoNotDrag) {
    build(300, 91);
    vgui::Rect c = vgui::rootRect(sash.containerWidget());
    for (const char* modifier : {"Shift_L", "Control_L", "Alt_L"}) {
        drag(c.x + 200, modifier);
        EXPECT_EQ(width(sash.leftPane()), 82) << modifier;
        EXPECT_FALSE(sash.dragging);
    }
}

TEST_F(SashFixture, ResizingKeepsTheLeftWidth) {
    build(300, 91);
    resizeShell(400, 150);
    EXPECT_EQ(width(sash.leftPane()), 82);
    EXPECT_EQ(width(sash.rightPane()), 309);
    sash.keepLeft = 0;
    resizeShell(350, 150);
    EXPECT_EQ(width(sash.leftPane()), 32);
    EXPECT_EQ(width(sash.rightPane()), 309);
}

TEST_F(SashFixture, AHiddenPaneLeavesTheWholeWidthToTheOther) {
    build(300, 91);
    sash.hideLeft = true;
    sash.layout(false, 0);
    vgui::processEvents();
    EXPECT_FALSE(XtIsManaged(sash.leftPane()));
    EXPECT_FALSE(XtIsManaged(sashWidget));
    EXPECT_EQ(inParent(sash.rightPane()).x, 0);
    EXPECT_EQ(width(sash.rightPane()), 300);
    sash.hideLeft = false;
    sash.layout(true, 120);
    vgui::processEvents();
    EXPECT_TRUE(XtIsManaged(sashWidget));
    EXPECT_EQ(width(sash.leftPane()), 120);
}

}  // namespace
