// The thumb wheel with a text field on a real X server: typing numbers,
// text that is no number, the range on typed numbers, and a drag of the
// real wheel with Shift through XTest.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwThumbWheelText.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/Form.h>
#include <Xm/TextF.h>

#include <cfloat>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

class ZwThumbWheelTextGuiTest : public vgui::GuiTest {
protected:
    void build(const ZuThumbWheelText::Settings& settings, int raw) {
        shell = makeShell("wheelTextShell", "Wheel Text");
        Widget form = XtVaCreateManagedWidget("wheelTextForm", xmFormWidgetClass, shell, XmNwidth,
                                              340, nullptr);
        entry = std::make_unique<ZwThumbWheelText>(settings);
        entry->shiftFactor = 10;
        entry->setValue(raw);
        entry->valueChangedCallback = {
            [](ZuThumbWheelText* e, void* self) {
                static_cast<ZwThumbWheelTextGuiTest*>(self)->calls.push_back(
                    "changed " + std::to_string(e->value));
            },
            this};
        entry->committedCallback = {
            [](ZuThumbWheelText*, void* self) {
                static_cast<ZwThumbWheelTextGuiTest*>(self)->calls.push_back("committed");
            },
            this};
        ZwArgList args;
        args.attachFormOffset("LRTB", 8);
        entry->create(form, "sysvar", args);
        entry->manage();
        ASSERT_TRUE(vgui::show(shell));
    }
    static ZuThumbWheelText::Settings twoPlaces() {
        ZuThumbWheelText::Settings s;
        s.label = "Value";
        s.columns = 10;
        s.decimalPlaces = 2;
        return s;
    }
    void typeAndReturn(const char* text) {
        vgui::click(entry->textField);
        XmTextFieldSetString(entry->textField, const_cast<char*>(""));
        vgui::typeText(text);
        vgui::pressKey("Return");
        vgui::processEvents();
    }

    Widget shell = nullptr;
    std::unique_ptr<ZwThumbWheelText> entry;
    std::vector<std::string> calls;
};

TEST_F(ZwThumbWheelTextGuiTest, TypingANumberStoresItInRawUnits) {
    build(twoPlaces(), 1234);
    EXPECT_EQ(vgui::fieldText(entry->textField), "12.34");
    EXPECT_EQ(vgui::labelText(entry->labelWidget), "Value");
    typeAndReturn("5");
    EXPECT_EQ(entry->value, 500);
    EXPECT_EQ(entry->wheelBase, 500);
    EXPECT_EQ(entry->motifWheel().position, 500);
    EXPECT_EQ(vgui::fieldText(entry->textField), "5.00");
    EXPECT_EQ(calls, (std::vector<std::string>{"changed 500", "committed"}));
    // The same number again still reports.
    calls.clear();
    typeAndReturn("5");
    EXPECT_EQ(calls, (std::vector<std::string>{"changed 500", "committed"}));
    vgui::reviewShot("thumbwheeltext", shell);
}

TEST_F(ZwThumbWheelTextGuiTest, TextThatIsNoNumberShowsTheValueAgain) {
    build(twoPlaces(), 1234);
    for (const char* text : {"abc", "", "1e99x"}) {
        calls.clear();
        typeAndReturn(text);
        EXPECT_EQ(entry->value, 1234) << text;
        EXPECT_EQ(vgui::fieldText(entry->textField), "12.34") << text;
        EXPECT_EQ(calls, (std::vector<std::string>{"committed"})) << text;
    }
}

TEST_F(ZwThumbWheelTextGuiTest, TypedNumbersAreLimitedToTheRangeUnlessUnclamped) {
    struct Case {
        const char* what;
        int places;  // -1: whole numbers
        bool unclamped;
        const char* typed;
        int raw;
        const char* shown;
    };
    const Case cases[] = {
        {"whole numbers, above", -1, false, "150", 100, "100"},
        {"whole numbers, below", -1, false, "-3", 0, "0"},
        {"whole numbers, unclamped", -1, true, "150", 150, "150"},
        {"two places, above", 2, false, "7.5", 100, "1.00"},
        {"two places, unclamped", 2, true, "7.5", 750, "7.50"},
        {"two places, rounded", 2, false, "0.125", 13, "0.13"},
    };
    for (const Case& c : cases) {
        ZuThumbWheelText::Settings s;
        if (c.places >= 0)
            s.decimalPlaces = c.places;
        build(s, 50);
        entry->unclamped = c.unclamped;
        entry->minimum = 0;
        entry->maximum = 100;
        typeAndReturn(c.typed);
        EXPECT_EQ(entry->value, c.raw) << c.what;
        EXPECT_EQ(vgui::fieldText(entry->textField), c.shown) << c.what;
        entry.reset();
        XtDestroyWidget(shell);
        shell = nullptr;
    }
}

// A typed number of about 2.15e7 or more (two places) went into raw units
// that saturated at INT_MAX, which stands for FLT_MAX: "1e8" showed and set
// 3.4e38. The field takes a number as typed, limited to the range as
// before, or refuses it as the edit panels do: the bell once, the value
// back, no change reported. Text that is no number rang no bell.
TEST_F(ZwThumbWheelTextGuiTest, ATypedNumberIsTakenOrRefusedWithTheBell_1e8BecameTheFloatLimit) {
    struct Case {
        int places;   // -1: whole numbers
        bool ranged;  // 0 to 100 raw units instead of unbounded
        const char* typed;
        const char* shown;  // null: refused, the start value shown again
        int raw;
    };
    const Case cases[] = {
        // Two places, unbounded as the 3-D view's wheel: raw units hold
        // up to 21474834 (the floats next to 2^31 / 100 are even).
        {2, false, "1e8", nullptr, 0},
        {2, false, "-1e8", nullptr, 0},
        {2, false, "21474836", nullptr, 0},
        {2, false, "-21474836", nullptr, 0},
        {2, false, "nan", nullptr, 0},
        {2, false, "inf", nullptr, 0},
        {2, false, "12abc", nullptr, 0},
        {2, false, "", nullptr, 0},
        {2, false, "21474834", "21474834.00", 2147483392},
        {2, false, "-21474834", "-21474834.00", -2147483392},
        {2, false, "7.25", "7.25", 725},
        // Within a range a large number is limited to it, as before.
        {2, true, "1e8", "1.00", 100},
        {2, true, "-1e8", "0.00", 0},
        {2, true, "nan", nullptr, 0},
        // Whole numbers: only an int is a number.
        {-1, false, "12abc", nullptr, 0},
        {-1, false, "1e8", nullptr, 0},
        {-1, false, "2147483648", nullptr, 0},
        {-1, false, "42", "42", 42},
    };
    vgui::BellCounter bells;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.places) + (c.ranged ? " ranged " : " ") + c.typed);
        ZuThumbWheelText::Settings s = twoPlaces();
        if (c.places < 0)
            s.decimalPlaces.reset();
        build(s, 50);
        if (c.ranged)
            entry->setRange(0, 100, 50);
        const std::string start = vgui::fieldText(entry->textField);
        calls.clear();
        bells.take();
        typeAndReturn(c.typed);
        if (c.shown) {
            EXPECT_EQ(entry->value, c.raw);
            EXPECT_EQ(entry->motifWheel().position, c.raw);
            EXPECT_EQ(vgui::fieldText(entry->textField), c.shown);
            EXPECT_EQ(calls,
                      (std::vector<std::string>{"changed " + std::to_string(c.raw), "committed"}));
        } else {
            EXPECT_EQ(entry->value, 50);
            EXPECT_EQ(entry->motifWheel().position, 50);
            EXPECT_EQ(vgui::fieldText(entry->textField), start);
            EXPECT_EQ(calls, (std::vector<std::string>{"committed"}));
        }
        EXPECT_EQ(bells.take(), c.shown ? 0 : 1);
        entry.reset();
        XtDestroyWidget(shell);
        shell = nullptr;
    }
}

TEST_F(ZwThumbWheelTextGuiTest, ADragWithShiftStepsByTheShiftFactor) {
    build(twoPlaces(), 1234);
    ZwThumbWheel& wheel = entry->motifWheel();
    vgui::Rect area = vgui::rootRect(wheel.drawingArea);
    Display* d = vgui::display();
    vgui::movePointer(area.x + 30, area.y + 8);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    vgui::processEvents();
    vgui::movePointer(area.x + 31, area.y + 8);  // one step, plain
    vgui::processEvents();
    EXPECT_EQ(entry->value, 1235);
    EXPECT_EQ(vgui::fieldText(entry->textField), "12.35");
    KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    XTestFakeKeyEvent(d, shift, True, CurrentTime);
    vgui::movePointer(area.x + 31, area.y + 8);  // warped back: one more step
    vgui::processEvents();
    XTestFakeKeyEvent(d, shift, False, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    vgui::processEvents();
    EXPECT_EQ(entry->value, 1245);
    EXPECT_EQ(vgui::fieldText(entry->textField), "12.45");
    EXPECT_EQ(calls, (std::vector<std::string>{"changed 1235", "changed 1245"}));
}

TEST_F(ZwThumbWheelTextGuiTest, LeavingTheFieldCommitsWhenAsked) {
    ZuThumbWheelText::Settings s = twoPlaces();
    s.commitOnLosingFocus = true;
    build(s, 0);
    vgui::click(entry->textField);
    XmTextFieldSetString(entry->textField, const_cast<char*>("2.5"));
    // The focus goes elsewhere: the field's losing-focus callback commits.
    XtCallCallbacks(entry->textField, XmNlosingFocusCallback, nullptr);
    EXPECT_EQ(entry->value, 250);
    EXPECT_EQ(calls, (std::vector<std::string>{"changed 250", "committed"}));
}

TEST_F(ZwThumbWheelTextGuiTest, TheUnboundedEndsShowAsTheFloatLimits) {
    build(twoPlaces(), 0);
    entry->setValueFloat(-FLT_MAX);
    EXPECT_EQ(entry->value, INT_MIN);
    EXPECT_EQ(vgui::fieldText(entry->textField), "-340282346638528859811704183484516925440.00");
    entry->setValueFloat(3e38f);  // beyond the raw range: the upper end
    EXPECT_EQ(entry->value, INT_MAX);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ZwThumbWheelTextGuiTest, DestroyedWithItsParentTheEntryForgetsItsWidgets) {
    build(twoPlaces(), 0);
    XtDestroyWidget(shell);
    shell = nullptr;
    vgui::processEvents();
    EXPECT_FALSE(entry->isCreated());
    entry->setValue(5);  // no widgets to touch
    entry.reset();
}

}  // namespace
