// The widget driver's dialog subcommands, driven as a user would drive
// them: keys typed into the window on top, and the window manager's close.
#include "tests/support/gui/GuiTestSupport.h"

#include <X11/Xlib.h>

#include <map>

namespace {

// Starts the driver as a separate process and plays its user: each test waits for the driver's
// "ready" line, finds the window by its title, sends it keys or a close, then checks the line
// printed and the exit status. The driver's widgets belong to another client, so the stretching
// test sees only X windows, which collectSizes gathers into a map of Box by window id. The pointer
// has to be on a window before keys are typed, while a close is sent to the window directly.
struct Box {
    int width = 0, height = 0;
    bool leaf = true;
};

// Every window below top, with its size and whether it has windows inside.
void collectSizes(Window top, std::map<Window, Box>& sizes) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(vgui::display(), top, &root, &parent, &children, &n))
        return;
    // The window the first caller passes is not in the map; the count check keeps operator[] from
    // adding it with a zero size.
    if (n > 0 && sizes.count(top))
        sizes[top].leaf = false;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        // Entered as a leaf before the recursion, which clears the flag when the child has windows
        // inside; the other order would overwrite that answer.
        if (XGetWindowAttributes(vgui::display(), children[i], &a))
            sizes[children[i]] = {a.width, a.height, true};
        collectSizes(children[i], sizes);
    }
    if (children)
        XFree(children);
}

class DialogDriverGuiTest : public vgui::GuiTest {};

TEST_F(DialogDriverGuiTest, ADialogPrintsItsChoiceAndTheText) {
    vgui::Program driver(vgui::driverPath(), {"dialog", "2"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Name Dialog");
    ASSERT_NE(window, 0u);
    vgui::moveToWindow(window);
    vgui::typeText("Ann Lee");
    vgui::pressKey("Escape");
    ASSERT_TRUE(driver.waitForLine("Cancel name=Ann Lee")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

// Stretching the dialog widens its one-line field; the field never grows
// in height (the text field is the widest window under 40 pixels high with
// no window inside it).
TEST_F(DialogDriverGuiTest, StretchingTheNameDialogWidensItsFieldOnly) {
    vgui::Program driver(vgui::driverPath(), {"dialog", "2"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Name Dialog");
    ASSERT_NE(window, 0u);
    std::map<Window, Box> before;
    collectSizes(window, before);
    Window field = 0;
    // While field is 0 the test short-circuits, so before[0] is not looked up; that would insert
    // an entry into the map being walked. Of equally wide candidates the first stays.
    for (const auto& [w, box] : before)
        if (box.leaf && box.height < 40 && (!field || box.width > before[field].width))
            field = w;
    ASSERT_NE(field, 0u);
    XWindowAttributes shell;
    ASSERT_TRUE(XGetWindowAttributes(vgui::display(), window, &shell));
    XResizeWindow(vgui::display(), window, static_cast<unsigned>(shell.width + 200),
                  static_cast<unsigned>(shell.height + 200));
    XSync(vgui::display(), False);
    Box after;
    // The driver lays itself out in its own time, so each check reads the tree afresh. If the
    // field's window were gone, now[field] would give a zero-size Box and the wait would go on. A
    // field 180 wide passes at 330, although the dialog grew by 200.
    ASSERT_TRUE(vgui::waitUntil([&] {
        std::map<Window, Box> now;
        collectSizes(window, now);
        after = now[field];
        return after.width >= before[field].width + 150;
    })) << "the field widens with the dialog";
    EXPECT_EQ(after.height, before[field].height) << "the one-line field keeps its height";
    vgui::moveToWindow(window);
    vgui::pressKey("Escape");
    ASSERT_TRUE(driver.waitForLine("Cancel name=")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

TEST_F(DialogDriverGuiTest, QuestionsAnswerByKeyAndByClose) {
    {
        // Each driver lives in a block of its own, so the first is gone before the second starts:
        // both windows are titled "Query", and the search goes by title.
        vgui::Program driver(vgui::driverPath(), {"message", "yesno", "Go on?"});
        ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
        Window window = vgui::findTopLevel("Query");
        ASSERT_NE(window, 0u);
        vgui::moveToWindow(window);
        vgui::pressKey("Return");   // Yes has the focus
        EXPECT_TRUE(driver.waitForLine("answer 1")) << driver.output();
        EXPECT_EQ(driver.wait(), 0);
    }
    {
        vgui::Program driver(vgui::driverPath(), {"message", "yesnocancel", "Save?"});
        ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
        Window window = vgui::findTopLevel("Query");
        ASSERT_NE(window, 0u);
        vgui::sendDeleteWindow(window);
        EXPECT_TRUE(driver.waitForLine("answer 2")) << driver.output();
        EXPECT_EQ(driver.wait(), 0);
    }
}

TEST_F(DialogDriverGuiTest, TheExceptionDialogClosesWithTheWindow) {
    vgui::Program driver(vgui::driverPath(), {"exception", "e:Cannot read a.dof.", "e:Open failed."});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Error");
    ASSERT_NE(window, 0u);
    vgui::sendDeleteWindow(window);
    EXPECT_TRUE(driver.waitForLine("result 1")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

TEST_F(DialogDriverGuiTest, ANumberFieldRefusesBadInputWithAnErrorBox) {
    vgui::Program driver(vgui::driverPath(), {"number", "0", "100"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Number");
    ASSERT_NE(window, 0u);
    vgui::moveToWindow(window);
    vgui::typeText("12a\n");
    // The error box is a top-level window of its own, so the pointer moves onto it before Return
    // is pressed.
    Window box = vgui::findTopLevel("Error");
    ASSERT_NE(box, 0u) << "the error box comes up";
    vgui::moveToWindow(box);
    vgui::pressKey("Return");
    EXPECT_TRUE(driver.waitForLine("refused")) << driver.output();
    // The number dialog is still open after the refusal; closing it lets the driver end.
    vgui::sendDeleteWindow(window);
    EXPECT_EQ(driver.wait(), 0);
}

}  // namespace
