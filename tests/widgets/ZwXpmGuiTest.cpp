// XPM pictures made into pixmaps on a real X server: the colour words take
// the colours of the widget that shows the picture, and broken pictures are
// reported.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwXpm.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>

#include <string>

namespace {

// A frame in the foreground colour around a hole of "none", with one pixel
// of each shadow colour inside.
const char* const framePicture[] = {
    "6 6 4 1",
    "  c none",
    "X c foreground",
    "t c topShadowColor",
    "b c bottomShadowColor",
    "XXXXXX",
    "Xt   X",
    "X    X",
    "X    X",
    "X   bX",
    "XXXXXX",
};

// An XPM array has to start with a line of sizes such as the "6 6 4 1" above, so the parser
// rejects this one as invalid data before it gets to colours or pixels.
const char* const brokenPicture[] = {
    "not a picture",
};

class ZwXpmGuiTest : public vgui::GuiTest {
protected:
    // The base set-up runs first, since the shell and the form are built on what it prepares. The
    // form stays empty here, and each test adds the children it needs.
    void SetUp() override {
        vgui::GuiTest::SetUp();
        shell = makeShell("xpmShell", "Pictures");
        form = XtVaCreateManagedWidget("xpmForm", xmFormWidgetClass, shell, XmNwidth, 200,
                                       XmNheight, 100, nullptr);
    }

    // The colour a widget resource names, as 0xRRGGBB.
    static uint32_t rgbOf(Widget w, const char* resource) {
        // XtVaGetValues stores through the pointer with the size of the resource, so the variable
        // has to be a Pixel and not a narrower integer.
        Pixel pixel = 0;
        XtVaGetValues(w, resource, &pixel, nullptr);
        XColor c = {};
        c.pixel = pixel;
        Colormap colormap = 0;
        // A pixel value has a meaning only within a colormap, so the query uses the widget's own
        // one rather than assuming the screen's default.
        XtVaGetValues(w, XmNcolormap, &colormap, nullptr);
        XQueryColor(XtDisplay(w), colormap, &c);
        // X reports each channel in 16 bits and the high byte is kept: a red of 0x3333 becomes
        // 0x33, so #3366cc comes back as 0x3366cc.
        return (static_cast<uint32_t>(c.red >> 8) << 16) | (static_cast<uint32_t>(c.green >> 8) << 8) |
               (c.blue >> 8);
    }

    Widget shell = nullptr, form = nullptr;
};

TEST_F(ZwXpmGuiTest, TheColourWordsTakeTheColoursOfTheWidget) {
    // Xt reads resources while it creates a widget, so both colours must be set before the label
    // is made.
    vgui::putResource("Varko*pictureLabel.background: #3366cc");
    vgui::putResource("Varko*pictureLabel.foreground: #ffff00");
    // With no margins, shadow or highlight, the label shrinks to the 6 by 6 picture, and a
    // position in the captured image is the same position in framePicture.
    Widget label = XtVaCreateManagedWidget("pictureLabel", xmLabelWidgetClass, form, XmNmarginWidth, 0,
                                           XmNmarginHeight, 0, XmNshadowThickness, 0,
                                           XmNhighlightThickness, 0, nullptr);
    ZwButtonPixmaps pictures(framePicture, "frame", nullptr, nullptr);
    pictures.apply(label);
    ASSERT_NE(pictures.labelPixmap, 0u);
    EXPECT_EQ(pictures.armPixmap, 0u) << "a label is no push button";
    unsigned char type = 0;
    // XmNlabelType is an unsigned char resource; a wider variable would be filled only in part.
    XtVaGetValues(label, XmNlabelType, &type, nullptr);
    EXPECT_EQ(type, XmPIXMAP);
    ASSERT_TRUE(vgui::show(shell));
    vgui::processEvents();
    vgui::Image image = vgui::capture(label);
    ASSERT_EQ(image.width, 6);
    ASSERT_EQ(image.height, 6);
    const uint32_t background = rgbOf(label, XmNbackground);
    EXPECT_EQ(background, 0x3366ccu);
    EXPECT_EQ(image.at(0, 0), 0xffff00u);
    EXPECT_EQ(image.at(5, 5), 0xffff00u);
    // Position (2, 2) is a blank in the third pixel row, while (1, 1) holds the 't' and (4, 4) the
    // 'b' of the rows checked next.
    EXPECT_EQ(image.at(2, 2), background) << "\"none\" shows the widget's background";
    EXPECT_EQ(image.at(1, 1), rgbOf(label, XmNtopShadowColor));
    EXPECT_EQ(image.at(4, 4), rgbOf(label, XmNbottomShadowColor));
}

TEST_F(ZwXpmGuiTest, APushButtonGetsAnArmPictureAndAToggleNone) {
    Widget button = XtVaCreateManagedWidget("pictureButton", xmPushButtonWidgetClass, form, nullptr);
    Widget toggle = XtVaCreateManagedWidget("pictureToggle", xmToggleButtonWidgetClass, form,
                                            XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, button,
                                            nullptr);
    ZwButtonPixmaps forButton(framePicture, "frame", framePicture, "frame off", framePicture,
                              "frame on", nullptr, nullptr);
    forButton.apply(button);
    EXPECT_NE(forButton.armPixmap, 0u);
    EXPECT_NE(forButton.insensitivePixmap, 0u);
    Pixmap arm = 0;
    XtVaGetValues(button, XmNarmPixmap, &arm, nullptr);
    EXPECT_EQ(arm, forButton.armPixmap);

    // The third picture is the "on" state: the push button above showed it as its arm pixmap,
    // while a toggle takes it as its select pixmap. The insensitive picture is left out here.
    ZwButtonPixmaps forToggle(framePicture, "frame", nullptr, nullptr, framePicture, "frame on",
                              nullptr, nullptr);
    forToggle.apply(toggle);
    EXPECT_EQ(forToggle.armPixmap, 0u);
    Pixmap select = 0;
    XtVaGetValues(toggle, XmNselectPixmap, &select, nullptr);
    EXPECT_EQ(select, forToggle.selectPixmap);

    // Made once: a second call keeps the pixmaps.
    Pixmap first = forToggle.labelPixmap;
    forToggle.create(toggle);
    forToggle.makeIfNeeded(toggle, false);
    EXPECT_EQ(forToggle.labelPixmap, first);
    ASSERT_TRUE(vgui::show(shell));
    vgui::reviewShot("ZwXpm-buttons", shell);
}

TEST_F(ZwXpmGuiTest, ABrokenPictureIsReportedAndGivesNoPixmap) {
    ASSERT_TRUE(vgui::show(shell));
    // Capturing descriptor 2, standard error, begins after the shell is shown, so that the exact
    // comparison below sees only what the conversion writes.
    vgui::CaptureOutput err(2);
    // The window exists only once the shell is realized, which is why the shell is shown first.
    Pixmap p = ZwCreateXpmPixmap(vgui::display(), XtWindow(shell), brokenPicture, "broken", nullptr,
                                 nullptr);
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(err.finish(),
              "Error:  Cannot convert 'broken' to a pixmap.\n        Data does not contain a pixmap.\n");

    struct Case {
        int status;
        const char* text;
    };
    // Xpm's status codes are positive for a partial success and negative for a failure, so
    // XpmColorError gives a warning and the others an error. The value -9 is none of Xpm's codes
    // and checks that an unknown failure still gets the first line, without a reason after it.
    const Case cases[] = {
        {XpmSuccess, ""},
        {XpmColorError, "Warning:  Cannot allocate color for pixmap 'p'.\n"},
        {XpmOpenFailed, "Error:  Cannot convert 'p' to a pixmap.\n        Could not open file.\n"},
        {XpmNoMemory, "Error:  Cannot convert 'p' to a pixmap.\n        Out of memory.\n"},
        {XpmColorFailed, "Error:  Cannot convert 'p' to a pixmap.\n        Unable to allocate color.\n"},
        {-9, "Error:  Cannot convert 'p' to a pixmap.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ZwXpmStatusMessage(c.status, "p").chars()), c.text) << c.status;
}

}  // namespace
