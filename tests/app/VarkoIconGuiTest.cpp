// The window icon: a 64 x 64 pixmap with a mask that leaves the corners
// see-through, set on the shell once the main form has a window.
#include "tests/support/gui/GuiTestSupport.h"

#include "app/VarkoIcon.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xutil.h>
#include <Xm/Form.h>

namespace {

class VarkoIconGuiTest : public vgui::GuiTest {};

Pixmap iconPixmap(Widget shell, Pixmap* mask) {
    Pixmap pixmap = 0;
    XtVaGetValues(shell, XtNiconPixmap, &pixmap, XtNiconMask, mask, nullptr);
    return pixmap;
}

TEST_F(VarkoIconGuiTest, TheShellGetsA64By64PixmapAndMask) {
    Widget shell = makeShell("iconShell", "Icon");
    Widget form = XmCreateForm(shell, const_cast<char*>("mainWindow"), nullptr, 0);
    XtVaSetValues(form, XmNwidth, 100, XmNheight, 100, nullptr);
    XtManageChild(form);
    // Without a window there is nothing to make the pixmap on.
    EXPECT_FALSE(setVarkoIcon(shell, form));
    Pixmap mask = 0;
    EXPECT_EQ(iconPixmap(shell, &mask), 0u);

    ASSERT_TRUE(vgui::show(shell));
    ASSERT_TRUE(setVarkoIcon(shell, form));
    const Pixmap pixmap = iconPixmap(shell, &mask);
    ASSERT_NE(pixmap, 0u);
    ASSERT_NE(mask, 0u);
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    ASSERT_TRUE(
        XGetGeometry(vgui::display(), pixmap, &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 64u);
    // The mask: the corners see-through, the ant's body (the middle) not.
    XImage* image = XGetImage(vgui::display(), mask, 0, 0, 64, 64, 1, XYPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, 0, 0), 0u);
    EXPECT_EQ(XGetPixel(image, 63, 63), 0u);
    EXPECT_EQ(XGetPixel(image, 32, 30), 1u);
    EXPECT_EQ(XGetPixel(image, 32, 47), 1u);
    XDestroyImage(image);
}

TEST(VarkoIcon, ThePictureIs64By64WithTwoCharactersAPixel) {
    const char* const* xpm = varkoIconXpm();
    int width = 0, height = 0, colours = 0, perPixel = 0;
    ASSERT_EQ(std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel), 4);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(perPixel, 2);
    for (int row = 0; row < height; ++row)
        EXPECT_EQ(std::strlen(xpm[1 + colours + row]), 128u) << "row " << row;
}

}  // namespace
