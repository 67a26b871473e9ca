// X resources, colours and the text looks, read from the display's
// resource database. Each test names its own widgets and resources: the
// database lives as long as the test program.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwColors.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwResources.h"
#include "widgets/ZwTextLook.h"

#include <Xm/Form.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cstdlib>

namespace {

// makeForm comes first in each test, since the helpers and the resource readers work through form.
// The shell stays off the screen until a test shows it, which only typing and screenshots need.
class ZwResourcesGuiTest : public vgui::GuiTest {
protected:
    Widget makeForm() {
        shell = makeShell("resShell", "Resources");
        form = XmCreateForm(shell, const_cast<char*>("resForm"), nullptr, 0);
        XtManageChild(form);
        return form;
    }

    // Fields are stacked: the first hangs from the top of the form, later ones from the field
    // given as below. Each activation appends the field's name to activated, so a test sees both
    // which field fired and how often.
    Widget textField(const char* name, Widget below = nullptr) {
        ZwArgList args;
        args.attachFormOffset("LR", 10);
        if (below)
            args.attachWidgetOffset("T", below, 10);
        else
            args.attachFormOffset("T", 10);
        args.add(XmNcolumns, 16);
        Widget t = XmCreateTextField(form, const_cast<char*>(name), args.args(), args.count());
        XtManageChild(t);
        // The lambda can serve as an Xt callback because it captures nothing; the vector travels
        // as client data instead.
        XtAddCallback(t, XmNactivateCallback, [](Widget w, XtPointer n, XtPointer) {
            static_cast<std::vector<std::string>*>(n)->push_back(XtName(w));
        }, &activated);
        return t;
    }

    Pixel pixel(const char* name) { return ZwStringToPixel(form, name); }
    Pixel background(Widget w) {
        Pixel p = 0;
        XtVaGetValues(w, XmNbackground, &p, nullptr);
        return p;
    }
    // Turns a pixel back into text for shades that the code under test has computed. Adding 0.5
    // rounds to the nearest step: a component of 0.6 is 153, printed as 99.
    std::string rgb(Pixel p) {
        float r, g, b;
        ZwPixelToRGB(form, p, &r, &g, &b);
        char text[16];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(r * 255 + 0.5f),
                      static_cast<int>(g * 255 + 0.5f), static_cast<int>(b * 255 + 0.5f));
        return text;
    }

    Widget shell = nullptr, form = nullptr;
    std::vector<std::string> activated;
    // Counted apart from activated, by the multi-line text test with its own callback.
    int activationCount = 0;
};

// A resource is looked up under the application name alone, as in Varko.resText; the shell and the
// form between do not appear in it.
TEST_F(ZwResourcesGuiTest, ReadersConvertTheResourceText) {
    makeForm();
    vgui::putResource("Varko.resText: hello there  ");
    vgui::putResource("Varko.resInt: 42");
    vgui::putResource("Varko.resFloat: 2.5");
    vgui::putResource("Varko.resTrue: on");
    vgui::putResource("Varko.resFalse: False");
    vgui::putResource("Varko.resColor: #ff8000");

    char* full = ZwResourceFullName(form, "resText");
    EXPECT_STREQ(full, "Varko.resText");
    // The full name and the string copy belong to the caller and are released with free; the plain
    // string below is not.
    std::free(full);
    EXPECT_TRUE(ZwHasResource(form, "resText"));
    EXPECT_FALSE(ZwHasResource(form, "resNone"));
    EXPECT_STREQ(ZwGetStrResource(form, "resText"), "hello there  ");
    char* copy = ZwGetStrResourceCopy(form, "resText");
    // Unlike the plain reader, which keeps the two trailing blanks of the resource, the copy is
    // trimmed.
    EXPECT_STREQ(copy, "hello there");
    std::free(copy);
    EXPECT_EQ(ZwGetIntResource(form, "resInt"), 42);
    EXPECT_EQ(ZwGetFloatResource(form, "resFloat"), 2.5f);
    EXPECT_EQ(ZwGetBoolResource(form, "resTrue"), 1);
    EXPECT_EQ(ZwGetBoolResource(form, "resFalse"), 0);
    EXPECT_EQ(ZwGetPixelResource(form, "resColor"), pixel("#ff8000"));
    XColor c = ZwGetColorResource(form, "resColor");
    EXPECT_EQ(c.pixel, pixel("#ff8000"));
    EXPECT_EQ(c.red, 0xffff);
    // X colour components have 16 bits; the byte 80 is widened by repeating it, which gives 8080.
    EXPECT_EQ(c.green, 0x8080);
    EXPECT_EQ(c.blue, 0);
    // Starting from 1 shows that the blue 0 was really written.
    unsigned short r = 1, g = 1, b = 1;
    ZwGetColorResourceRGB(form, "resColor", &r, &g, &b);
    EXPECT_EQ(r, 0xffff);
    EXPECT_EQ(g, 0x8080);
    EXPECT_EQ(b, 0);
    // Red ff plus green 80 shifted by eight bits makes 80ff; blue adds nothing.
    EXPECT_EQ(ZwGetColorResourcePacked(form, "resColor"), 0x0080ff) << "red in the lowest byte";
}

// The star draws a warning only: the name is still built and returned as asked.
TEST_F(ZwResourcesGuiTest, NamesWithAStarAreWarnedAboutAndStillAsked) {
    makeForm();
    vgui::CaptureOutput err;
    char* full = ZwResourceFullName(form, "a*b");
    EXPECT_EQ(err.finish(), "WARNING: Invalid resource \"a*b\" queried.\n");
    EXPECT_STREQ(full, "Varko.a*b");
    std::free(full);
}

// The same message is expected from every reader, whatever type it returns, along with that type's
// empty value: null, zero or the black pixel.
TEST_F(ZwResourcesGuiTest, MissingResourcesSaySoAndGiveEmptyResults) {
    makeForm();
    const std::string message = "ZwGetStrResource: cannot retrieve \"Varko.resMissing\" from resource database.\n";
    struct Case {
        const char* what;
        // Compares inside the lambda, because the readers return different types and could not
        // share one expected value.
        std::function<bool()> emptyResult;
    };
    const Case cases[] = {
        {"string", [&] { return ZwGetStrResource(form, "resMissing") == nullptr; }},
        {"copy", [&] { return ZwGetStrResourceCopy(form, "resMissing") == nullptr; }},
        {"int", [&] { return ZwGetIntResource(form, "resMissing") == 0; }},
        {"float", [&] { return ZwGetFloatResource(form, "resMissing") == 0; }},
        {"bool", [&] { return ZwGetBoolResource(form, "resMissing") == 0; }},
        {"pixel", [&] { return ZwGetPixelResource(form, "resMissing") == BlackPixel(vgui::display(), 0); }},
        {"color", [&] { return ZwGetColorResource(form, "resMissing").pixel == 0; }},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row, so the exact comparison also proves that the message comes
        // only once per read.
        vgui::CaptureOutput err;
        EXPECT_TRUE(c.emptyResult()) << c.what;
        EXPECT_EQ(err.finish(), message) << c.what;
    }
}

// Xt's default error procedure ends the program, so each read runs under vgui::xtErrorOf, which
// gives back the error text instead. Every row checks three separate channels: that error,
// standard error, and the toolkit's warnings.
TEST_F(ZwResourcesGuiTest, FailedConversionsGoToTheToolkitsErrorProcedure) {
    makeForm();
    vgui::putResource("Varko.resBadInt: forty");
    vgui::putResource("Varko.resBadFloat: x1");
    vgui::putResource("Varko.resBadBool: maybe");
    vgui::putResource("Varko.resBadColor: no such colour");
    struct Case {
        const char* what;
        std::function<void()> read;
        const char* error;
        // Only the float reader prints something of its own; the others must leave standard error
        // empty.
        const char* stderrText;
        const char* warning;   // the toolkit's own
    };
    const Case cases[] = {
        {"int", [&] { ZwGetIntResource(form, "resBadInt"); }, "String to Int conversion failed.", "",
         "Cannot convert string \"forty\" to type Int"},
        {"float", [&] { ZwGetFloatResource(form, "resBadFloat"); }, "String to Float conversion failed.",
         "\nConverting \"resBadFloat\" with a value of \"x1\" to a floating point value failed!\n\n",
         "Cannot convert string \"x1\" to type Float"},
        {"bool", [&] { ZwGetBoolResource(form, "resBadBool"); }, "String to Boolean conversion failed.", "",
         "Cannot convert string \"maybe\" to type Boolean"},
        {"pixel", [&] { ZwGetPixelResource(form, "resBadColor"); }, "String to Pixel conversion failed.", "",
         "Color name \"no such colour\" is not defined"},
    };
    for (const Case& c : cases) {
        vgui::CaptureOutput err;
        EXPECT_EQ(vgui::xtErrorOf(c.read), c.error) << c.what;
        EXPECT_EQ(err.finish(), c.stderrText) << c.what;
        // The whole list is compared, so a second warning from the same read would fail too.
        EXPECT_EQ(vgui::takeXtWarnings(), std::vector<std::string>({c.warning})) << c.what;
    }
}

TEST_F(ZwResourcesGuiTest, ColoursConvertTintAndContrast) {
    makeForm();
    Widget t = textField("colourText");
    XtVaSetValues(t, XmNforeground, pixel("black"), nullptr);
    float r, g, b;
    ZwPixelToRGB(form, pixel("#ff8000"), &r, &g, &b);
    EXPECT_EQ(r, 1.0f);
    // The byte 80 is 8080 in X's 16-bit range, and dividing by 65535 gives about 0.502.
    EXPECT_FLOAT_EQ(g, 0x8080 / 65535.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_STREQ(ZwPixelToString(form, pixel("#12ab34")), "#12ab34");
    EXPECT_EQ(ZwPixelFromRGB(form, 0x12, 0xab, 0x34), pixel("#12ab34"));
    // 300 is 12c in hex, three digits where two are expected. Followed by 00 and 00 and cut to six
    // digits this reads 12c000: red 12, green c0, blue 0.
    EXPECT_EQ(ZwPixelFromRGB(form, 300, 0, 0), pixel("#12c000")) << "an out-of-range value is cut, not overflowed";
    EXPECT_TRUE(ZwIsLightPixel(form, pixel("white")));
    EXPECT_FALSE(ZwIsLightPixel(form, pixel("#404040")));
    EXPECT_FALSE(ZwHasLightForeground(t));

    struct Case {
        const char* colour;
        int darken;
        const char* tinted;
    };
    // Darkening fits a factor of 0.6: 255 becomes 153, or 99 in hex. Lightening moves a component
    // about 0.4 of the way to white, so black ends at 101, or 65 in hex.
    for (const Case& c : {Case{"white", 1, "#999999"}, Case{"black", 0, "#656565"}, Case{"#ff0000", 1, "#990000"}})
        EXPECT_EQ(rgb(ZwTintPixel(form, pixel(c.colour), c.darken)), c.tinted) << c.colour;

    // Under black text: white stays, black and dark grey are lightened.
    EXPECT_EQ(ZwContrastPixel(t, pixel("white")), pixel("white"));
    EXPECT_EQ(rgb(ZwContrastPixel(t, pixel("black"))), "#656565");
    // 40 in hex is 64, and 64 plus 0.4 of the remaining 191 is 140, or 8c.
    EXPECT_EQ(rgb(ZwContrastPixel(t, pixel("#404040"))), "#8c8c8c");
    // The foreground decides which backgrounds are acceptable: white was kept under black text and
    // is darkened under white text.
    XtVaSetValues(t, XmNforeground, pixel("white"), nullptr);
    EXPECT_EQ(rgb(ZwContrastPixel(t, pixel("white"))), "#999999");

    Pixel top = 0, bottom = 0;
    // The shadow colours are asked for separately first, then compared with those ZwSetBackground
    // gave the widget.
    ZwGetShadowColors(t, pixel("#6080a0"), &top, &bottom);
    ZwSetBackground(t, pixel("#6080a0"));
    Pixel setTop = 0, setBottom = 0;
    XtVaGetValues(t, XmNtopShadowColor, &setTop, XmNbottomShadowColor, &setBottom, nullptr);
    EXPECT_EQ(background(t), pixel("#6080a0"));
    EXPECT_EQ(setTop, top);
    EXPECT_EQ(setBottom, bottom);
    // Rules out that the comparisons above passed merely because both shadows were the same.
    EXPECT_NE(top, bottom);
}

// With no indicator and fill-on-select the select colour becomes the background of the label, so
// white on white has to be darkened.
TEST_F(ZwResourcesGuiTest, FilledTogglesGetAReadableSelectColour) {
    makeForm();
    ZwSetShadowThickness(1);
    ZwSetHighlightThickness(3);
    Arg args[4];
    XtSetArg(args[0], XmNindicatorOn, False);
    XtSetArg(args[1], XmNfillOnSelect, True);
    XtSetArg(args[2], XmNselectColor, pixel("white"));
    XtSetArg(args[3], XmNforeground, pixel("white"));
    Widget toggle = XmCreateToggleButton(form, const_cast<char*>("filledToggle"), args, 4);
    ZwApplyToggleLook(toggle, 0);
    Pixel select = 0;
    Dimension shadow = 0, highlight = 0;
    XtVaGetValues(toggle, XmNselectColor, &select, XmNshadowThickness, &shadow, XmNhighlightThickness, &highlight,
                  nullptr);
    EXPECT_EQ(rgb(select), "#999999");
    EXPECT_EQ(highlight, 3);
    // The first call passes 0 for the shadow and changes just the highlight; the thickness of 1
    // must not arrive before the second call.
    EXPECT_NE(shadow, 1) << "the shadow only with withShadow";
    ZwApplyToggleLook(toggle, 1);
    XtVaGetValues(toggle, XmNshadowThickness, &shadow, nullptr);
    EXPECT_EQ(shadow, 1);
}

// An editable field takes textFieldBackground, a read-only one readOnlyBackground, and without
// these the field's plain background resource is used. When none is found the lookup returns 0 and
// the setters leave the colours alone.
TEST_F(ZwResourcesGuiTest, TextLooksComeFromTheResourcesAtTheFieldsPlace) {
    // The star stands for whatever widgets lie between, so the resource applies to a field of this
    // name at any depth.
    vgui::putResource("Varko*lookEditable.textFieldBackground: #ffff00");
    vgui::putResource("Varko*lookEditable.readOnlyBackground: #404040");
    vgui::putResource("Varko*lookFallback.background: #a0c0e0");
    makeForm();
    Widget editable = textField("lookEditable");
    Widget fallback = textField("lookFallback", editable);
    Widget plain = textField("lookPlain", fallback);
    // Set explicitly because the read-only colour is adjusted to contrast with the text colour,
    // and the expected shade holds for black text.
    XtVaSetValues(editable, XmNforeground, pixel("black"), nullptr);
    const Pixel plainBackground = background(plain);

    Pixel p = 0;
    EXPECT_EQ(ZwGetTextBackground(&p, editable, 1), 1);
    EXPECT_EQ(p, pixel("#ffff00"));
    EXPECT_EQ(ZwGetTextBackground(&p, editable, 0), 1);
    EXPECT_EQ(rgb(p), "#8c8c8c") << "dark grey under black text is lightened";
    EXPECT_EQ(ZwGetTextBackground(&p, fallback, 1), 1);
    EXPECT_EQ(p, pixel("#a0c0e0"));
    EXPECT_EQ(ZwGetTextBackground(&p, plain, 1), 0);
    EXPECT_EQ(ZwGetNamedColorResource(plain, "textFieldBackground", "Background", &p), 0);

    ZwSetTextEditable(editable, 1);
    EXPECT_EQ(background(editable), pixel("#ffff00"));
    Pixel highlight = 0;
    XtVaGetValues(editable, XmNhighlightColor, &highlight, nullptr);
    // The highlight border is expected in black, the colour of the field's text.
    EXPECT_EQ(highlight, pixel("black"));
    ZwSetTextEditable(editable, 0);
    EXPECT_EQ(rgb(background(editable)), "#8c8c8c");
    EXPECT_FALSE(XmTextFieldGetEditable(editable));

    // Without any of the resources the field keeps its colours.
    ZwSetTextEditable(plain, 0);
    EXPECT_EQ(background(plain), plainBackground);
    ZwSetTextEditable(plain, 1);
    EXPECT_EQ(background(plain), plainBackground);

    // Sensitivity uses the same pair of colours: sensitive looks like editable, insensitive like
    // read-only.
    ZwSetTextSensitive(editable, 1);
    EXPECT_TRUE(XtIsSensitive(editable));
    EXPECT_EQ(background(editable), pixel("#ffff00"));
    ZwSetTextSensitive(editable, 0);
    EXPECT_FALSE(XtIsSensitive(editable));
    EXPECT_EQ(rgb(background(editable)), "#8c8c8c");
    // Brings back both states, so the screenshot shows the field in its editable colour.
    ZwSetTextSensitive(editable, 1);
    ZwSetTextEditable(editable, 1);
    ASSERT_TRUE(vgui::show(shell));
    vgui::reviewShot("ZwTextLook-fields", shell);
}

// Switches one field from editable to read-only and back, checking at each stage both the
// activation count and the text.
TEST_F(ZwResourcesGuiTest, ReturnActivatesOnlyAnEditableField) {
    makeForm();
    Widget field = textField("returnField");
    ASSERT_TRUE(vgui::show(shell));
    ZwSetTextEditable(field, 1);   // already editable: the translations stay
    vgui::typeInto(field, "abc\n");
    EXPECT_EQ(activated, std::vector<std::string>({"returnField"}));
    ZwSetTextEditable(field, 0);
    // Neither key may have an effect: the x is not inserted and Return does not activate.
    vgui::typeInto(field, "x\n");
    EXPECT_EQ(activated.size(), 1u) << "a read-only field ignores Return";
    EXPECT_EQ(vgui::fieldText(field), "abc");
    ZwSetTextEditable(field, 1);
    vgui::typeInto(field, "d\n");
    EXPECT_EQ(activated.size(), 2u);
    // Only the d is added, so the x typed while read-only was dropped, not held back.
    EXPECT_EQ(vgui::fieldText(field), "abcd");
}

TEST_F(ZwResourcesGuiTest, CtrlReturnActivatesAnEditableMultiLineText) {
    vgui::putResource("Varko*multiText.textFieldBackground: #e0ffe0");
    makeForm();
    Arg args[3];
    XtSetArg(args[0], XmNeditMode, XmMULTI_LINE_EDIT);
    XtSetArg(args[1], XmNrows, 3);
    XtSetArg(args[2], XmNcolumns, 20);
    Widget sw = nullptr;
    Widget text = XmCreateScrolledText(form, const_cast<char*>("multiText"), args, 3);
    // XmCreateScrolledText returns the text widget; the scrolled window that owns the scroll bars
    // is its parent.
    sw = XtParent(text);
    XtManageChild(text);
    XtAddCallback(text, XmNactivateCallback, [](Widget, XtPointer n, XtPointer) { ++*static_cast<int*>(n); },
                  &activationCount);
    ZwSetTextEditableCtrlReturn(text, 1);
    ASSERT_TRUE(vgui::show(shell));
    // The newline goes in as a Return without Control, which must end the line without calling the
    // callback.
    vgui::typeInto(text, "one\ntwo");
    EXPECT_EQ(activationCount, 0) << "a plain Return makes a new line";
    EXPECT_EQ(vgui::fieldText(text), "one\ntwo");
    vgui::pressKey("Return", {"Control_L"});
    EXPECT_EQ(activationCount, 1);
    // Read-only also takes Ctrl+Return away, so the count stays at 1.
    ZwSetTextEditableCtrlReturn(text, 0);
    vgui::pressKey("Return", {"Control_L"});
    EXPECT_EQ(activationCount, 1);

    ZwSetScrolledTextColors(text, 1);
    EXPECT_EQ(background(text), pixel("#e0ffe0"));
    // The text was made read-only just above, so this shows that ZwSetScrolledTextColors sets the
    // editable state along with the colours.
    EXPECT_TRUE(XmTextGetEditable(text));
    Widget bar = nullptr;
    XtVaGetValues(sw, XmNverticalScrollBar, &bar, nullptr);
    // Fatal, because background would go on to read a resource from a null widget.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(background(bar), pixel("#e0ffe0"));
}

}  // namespace
