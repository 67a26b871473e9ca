// The scale with a text field: conversions between reals and scale units,
// typed numbers in integer and fixed-point mode, the callbacks of drags and
// commits, values beyond the range, and the layout in both orientations.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwScaleText.h"

#include <X11/extensions/XTest.h>
#include <Xm/Form.h>
#include <Xm/Scale.h>
#include <Xm/TextF.h>

#include <cfloat>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// FLT_MAX written out in full, without a decimal point. The cases append the places they expect,
// so two places give it with ".00" and zero places give it bare.
const std::string kFltMax = "340282346638528859811704183484516925440";

// Each row checks three things on a fresh object: the real converted to units, the units turned
// into text, and the same conversion through setValueFloat and value before any widget exists.
TEST(ZwScaleTextUnits, RealsAndScaleUnits) {
    struct Case {
        const char* what;
        int places;  // -1: integers
        float real;
        int units;
        std::string text;
    };
    // Halves round upwards, not away from zero: 0.125 with two places is 12.5 and gives 13, while
    // -0.125 is -12.5 and gives -12. Reals too large for the units end at plus or minus 536870911.
    // With decimal places those two integers are shown as the float limits, in integer mode as
    // plain integers. NAN becomes 0.
    const Case cases[] = {
        {"two places", 2, 0.15f, 15, "0.15"},
        {"two places, rounded down", 2, 0.123f, 12, "0.12"},
        {"two places, a half rounds up", 2, 0.125f, 13, "0.13"},
        {"two places, negative half", 2, -0.125f, -12, "-0.12"},
        {"integers", -1, 7.5f, 8, "8"},
        {"upper end", 2, FLT_MAX, 536870911, kFltMax + ".00"},
        {"lower end", 2, -FLT_MAX, -536870911, "-" + kFltMax + ".00"},
        {"upper end, integers: shown as the integer", -1, FLT_MAX, 536870911, "536870911"},
        {"beyond the ints", 2, 1e30f, 536870911, kFltMax + ".00"},
        {"below the ints", 0, -1e12f, -536870911, "-" + kFltMax},
        {"not a number", 2, NAN, 0, "0.00"},
    };
    for (const Case& c : cases) {
        ZwScaleText s;
        // Integer rows leave decimalPoints at its default, so the table's -1 never reaches the
        // object.
        if (c.places >= 0)
            s.decimalPoints = c.places;
        EXPECT_EQ(s.toScaleUnits(c.real), c.units) << c.what;
        // The text is made from the expected units, so a wrong conversion above does not also show
        // up here as a wrong text.
        EXPECT_EQ(std::string(s.textOf(c.units).chars()), c.text) << c.what;
        // Before create the value is only stored.
        s.setValueFloat(c.real);
        EXPECT_EQ(s.value(), c.units) << c.what;
    }
    ZwScaleText s;
    s.decimalPoints = 2;
    float shown = 0;
    // 0.126 becomes 12.6 units, rounds to 13 and comes back as 0.13, the number a reader of the
    // field would see.
    s.realAsShown(0.126f, &shown);
    EXPECT_FLOAT_EQ(shown, 0.13f);
    EXPECT_EQ(ZwScaleText::scaleMultipleOf(3, 8), 1);
    EXPECT_EQ(ZwScaleText::scaleMultipleOf(0, 100), 10);
    // The span from INT_MIN to INT_MAX does not fit in an int, so this case guards the subtraction
    // of the ends as well as the upper limit of 10.
    EXPECT_EQ(ZwScaleText::scaleMultipleOf(INT_MIN, INT_MAX), 10);
}

// Builds one scale text per call of build and records its callbacks as words in calls. Tests
// compare the whole vector, so a missing, extra or reordered callback fails them.
class ZwScaleTextGuiTest : public vgui::GuiTest {
protected:
    // A scale text in a form, shown. setup runs before create.
    void build(const std::function<void(ZwScaleText&)>& setup, bool show = true) {
        shell = makeShell("scaleTextShell", "Scale Text");
        Widget form = XtVaCreateManagedWidget("scaleTextForm", xmFormWidgetClass, shell, nullptr);
        st = std::make_unique<ZwScaleText>();
        st->labelText = "Number";
        st->scaleWidth = 150;
        st->textColumns = 5;
        st->userData = this;
        // The lambdas capture nothing; they reach the fixture through userData, which must
        // therefore be set to this.
        st->dragStartCallback = [](ZwScaleText*, void* self) {
            static_cast<ZwScaleTextGuiTest*>(self)->calls.push_back("start");
        };
        st->valueChangedCallback = [](ZwScaleText* s, void* self) {
            // Records currentValue, not value(): the two differ when the stored value lies beyond
            // the scale's range.
            static_cast<ZwScaleTextGuiTest*>(self)->calls.push_back(
                "changed " + std::to_string(s->currentValue));
        };
        st->commitCallback = [](ZwScaleText* s, void* self) {
            static_cast<ZwScaleTextGuiTest*>(self)->calls.push_back(
                s->committedOnFocusLoss ? "committed on leaving" : "committed");
        };
        // Runs after the defaults above, so a test can override them, and before create, so the
        // widgets start with the test's range and value.
        setup(*st);
        ZwArgList args;
        args.attachFormOffset("LRTB", 10);
        st->create(form, "numberScaleText", args);
        st->manage();
        if (show) {
            // ASSERT_TRUE returns from the function it stands in, which is why build has to return
            // void.
            ASSERT_TRUE(vgui::show(shell));
        }
    }
    void typeAndReturn(const char* text) {
        vgui::click(st->textField);
        // Empties the field first, so the typed characters do not mix with the number already
        // shown.
        XmTextFieldSetString(st->textField, const_cast<char*>(""));
        vgui::typeText(text);
        vgui::pressKey("Return");
        vgui::processEvents();
    }
    // For int resources only: XtVaGetValues writes as many bytes as the resource has, and v has
    // room for an int.
    int scaleResource(const char* name) {
        int v = 0;
        XtVaGetValues(st->scale, name, &v, nullptr);
        return v;
    }
    // Runs the callback list directly, without a pointer or an event. The slider does not move;
    // the handlers learn the value only from the struct.
    void callScale(const char* list, int reason, int value) {
        XmScaleCallbackStruct cbs = {};
        cbs.reason = reason;
        cbs.value = value;
        XtCallCallbacks(st->scale, list, &cbs);
    }

    Widget shell = nullptr;
    std::unique_ptr<ZwScaleText> st;
    std::vector<std::string> calls;
};

// In integer mode a bad entry is refused, not limited: 150 in the range 0 to 100 puts "40" back,
// and "seven" later puts "73" back. Return still commits each time, but "changed" comes only with
// the accepted 73.
TEST_F(ZwScaleTextGuiTest, IntegerModeRefusesANumberOutOfRange) {
    build([](ZwScaleText& s) { s.setRange(0, 100, 40); });
    EXPECT_EQ(vgui::fieldText(st->textField), "40");
    EXPECT_EQ(scaleResource(XmNscaleMultiple), 10);
    typeAndReturn("150");
    EXPECT_EQ(vgui::fieldText(st->textField), "40");
    EXPECT_EQ(st->value(), 40);
    EXPECT_EQ(st->currentValue, 40);
    EXPECT_EQ(calls, (std::vector<std::string>{"committed"}));
    calls.clear();
    typeAndReturn("73");
    EXPECT_EQ(st->value(), 73);
    EXPECT_EQ(calls, (std::vector<std::string>{"changed 73", "committed"}));
    calls.clear();
    typeAndReturn("seven");
    EXPECT_EQ(vgui::fieldText(st->textField), "73");
    EXPECT_EQ(calls, (std::vector<std::string>{"committed"}));
}

// Unlike integer mode, typed reals are moved to the nearest end of the range. "5" is 500 units and
// ends at 300; "0.004" rounds to 0 and is raised to the minimum of 1.
TEST_F(ZwScaleTextGuiTest, FixedPointModeLimitsAndRoundsTypedReals) {
    build([](ZwScaleText& s) {
        s.decimalPoints = 2;
        s.setRangeFloat(0.01f, 3.0f, 0.15f);
    });
    EXPECT_EQ(st->minimum, 1);
    EXPECT_EQ(st->maximum, 300);
    EXPECT_EQ(vgui::fieldText(st->textField), "0.15");
    struct Case {
        const char* typed;
        int units;
        const char* shown;
    };
    for (Case c : {Case{"5", 300, "3.00"}, Case{"0.123", 12, "0.12"}, Case{"0.004", 1, "0.01"},
                   Case{"-2", 1, "0.01"}, Case{"1e30", 300, "3.00"}, Case{"2.5", 250, "2.50"}}) {
        calls.clear();
        typeAndReturn(c.typed);
        EXPECT_EQ(st->value(), c.units) << c.typed;
        EXPECT_EQ(vgui::fieldText(st->textField), c.shown) << c.typed;
        // "0.004" and "-2" follow each other and both end at 1, yet the second reports "changed 1"
        // again: a typed real is reported even when the stored units stay the same.
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"changed " + std::to_string(c.units), "committed"}))
            << c.typed;
    }
    EXPECT_FLOAT_EQ(st->valueFloat(), 2.5f);
    vgui::reviewShot("scaletext", shell);
}

TEST_F(ZwScaleTextGuiTest, ASmallRangeStepsByOne) {
    build([](ZwScaleText& s) { s.setRange(3, 8, 4); });
    EXPECT_EQ(scaleResource(XmNscaleMultiple), 1);
}

TEST_F(ZwScaleTextGuiTest, SettingTheStoredValueCallsNothing) {
    build([](ZwScaleText& s) { s.setRange(0, 100, 40); });
    // The second argument asks for the callback, but 40 is already stored, so nothing is called.
    // With false, 41 changes the text silently.
    st->setValue(40, true);
    EXPECT_TRUE(calls.empty());
    st->setValue(41, false);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(vgui::fieldText(st->textField), "41");
    st->setValue(42, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"changed 42"}));
    EXPECT_EQ(st->value(), 42);
}

// The first drag callback reports "start" before its value, the later ones only their values. The
// release brings 46 again, which was already reported, so it just ends the drag.
TEST_F(ZwScaleTextGuiTest, ADragStartsOnceAndTheReleaseRepeatsNothing) {
    build([](ZwScaleText& s) { s.setRange(0, 100, 40); });
    callScale(XmNdragCallback, XmCR_DRAG, 41);
    callScale(XmNdragCallback, XmCR_DRAG, 43);
    callScale(XmNdragCallback, XmCR_DRAG, 46);
    EXPECT_TRUE(st->dragging);
    callScale(XmNvalueChangedCallback, XmCR_VALUE_CHANGED, 46);
    EXPECT_FALSE(st->dragging);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "changed 41", "changed 43", "changed 46"}));
    EXPECT_EQ(vgui::fieldText(st->textField), "46");
}

TEST_F(ZwScaleTextGuiTest, DraggingTheSliderRewritesTheText) {
    build([](ZwScaleText& s) { s.setRange(0, 100, 0); });
    vgui::Rect r = vgui::rootRect(st->scale);
    Display* d = vgui::display();
    // The slider sits at the left end of the trough for the value 0.
    int y = r.y + r.height - 8;
    // The press has to land on the slider itself, since a press in the trough beside it does not
    // take hold of it.
    vgui::movePointer(r.x + 12, y);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    vgui::processEvents();
    for (int x = 30; x <= 90; x += 20) {
        vgui::movePointer(r.x + x, y);
        vgui::processEvents();
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    vgui::processEvents();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "start");
    // The exact value depends on the slider's geometry, so the test asks only that it grew and
    // that text, scale and currentValue agree.
    EXPECT_GT(st->currentValue, 0);
    EXPECT_EQ(vgui::fieldText(st->textField), std::to_string(st->currentValue));
    EXPECT_EQ(st->value(), st->currentValue);
    EXPECT_FALSE(st->dragging);
    int starts = 0;
    for (const std::string& c : calls)
        starts += c == "start";
    EXPECT_EQ(starts, 1);
}

TEST_F(ZwScaleTextGuiTest, TheFloatLimitsAreStoredAsTheLimitIntegers) {
    build([](ZwScaleText& s) {
        s.decimalPoints = 2;
        s.setRangeFloat(0.01f, 3.0f, 0.15f);
    });
    st->setValueFloat(FLT_MAX);
    EXPECT_EQ(st->currentValue, ZwScaleText::intPlusInfinity);
    EXPECT_EQ(vgui::fieldText(st->textField), kFltMax + ".00");
    // currentValue holds the limit integer while the scale widget, which cannot leave its range,
    // stands at 300.
    EXPECT_EQ(st->value(), 300);  // the scale stays at its end
    st->setValueFloat(-FLT_MAX);
    EXPECT_EQ(st->currentValue, ZwScaleText::intMinusInfinity);
    EXPECT_TRUE(calls.empty());
    float min = 0, max = 0, v = 0;
    st->getRangeFloat(&min, &max, &v);
    EXPECT_FLOAT_EQ(min, 0.01f);
    EXPECT_FLOAT_EQ(max, 3.0f);
    // Compared exactly: the limit integer is turned back into -FLT_MAX itself, not divided by 100
    // like an ordinary value.
    EXPECT_EQ(v, -FLT_MAX);
}

TEST_F(ZwScaleTextGuiTest, AnExtendedRangeWidensToTheValue) {
    build([](ZwScaleText& s) {
        s.extendRange = true;
        s.setRange(0, 100, 40);
    });
    typeAndReturn("150");  // integers are still read within the range
    EXPECT_EQ(st->currentValue, 40);
    st->setValue(150, false);
    EXPECT_EQ(scaleResource(XmNmaximum), 150);
    EXPECT_EQ(st->value(), 150);
    // Switches the live object to fixed-point mode, where a typed number may widen the range:
    // "-2.5" with one place is -25 units.
    st->decimalPoints = 1;
    typeAndReturn("-2.5");
    EXPECT_EQ(st->currentValue, -25);
    EXPECT_EQ(scaleResource(XmNminimum), -25);
    // The maximum is back at 100, not 150: widening starts from the range that was set and does
    // not add up over successive values.
    EXPECT_EQ(scaleResource(XmNmaximum), 100);
}

TEST_F(ZwScaleTextGuiTest, LeavingTheFieldCommitsWhenAsked) {
    build([](ZwScaleText& s) {
        s.commitOnLosingFocus = true;
        s.setRange(0, 100, 40);
    });
    XmTextFieldSetString(st->textField, const_cast<char*>("60"));
    XmAnyCallbackStruct cbs = {XmCR_LOSING_FOCUS, nullptr};
    // Calls the field's callback list directly, so the test does not depend on real focus changes.
    XtCallCallbacks(st->textField, XmNlosingFocusCallback, &cbs);
    EXPECT_EQ(st->currentValue, 60);
    EXPECT_EQ(calls, (std::vector<std::string>{"changed 60", "committed on leaving"}));
}

TEST_F(ZwScaleTextGuiTest, NothingIsCutOffInEitherOrientationOrLook) {
    for (int compact : {0, 1}) {
        for (int horizontal : {1, 0}) {
            // The thicknesses are global settings, so they are set before build creates the
            // widgets.
            ZwSetShadowThickness(compact ? 1 : 2);
            ZwSetHighlightThickness(compact ? 1 : 2);
            build([&](ZwScaleText& s) {
                s.horizontal = horizontal;
                s.title = "Title";
                s.scaleHeight = 120;
                s.setRange(0, 100, 40);
            });
            vgui::Rect f = vgui::rootRect(st->form);
            for (Widget w : {st->label, st->scale, st->textField}) {
                vgui::Rect r = vgui::rootRect(w);
                EXPECT_GE(r.x, f.x) << XtName(w) << " " << horizontal << compact;
                EXPECT_GE(r.y, f.y) << XtName(w) << " " << horizontal << compact;
                EXPECT_LE(r.x + r.width, f.x + f.width)
                    << XtName(w) << " " << horizontal << compact;
                EXPECT_LE(r.y + r.height, f.y + f.height)
                    << XtName(w) << " " << horizontal << compact;
                EXPECT_GT(r.width, 0);
            }
            vgui::reviewShot("scaletext-" + std::to_string(horizontal) + std::to_string(compact),
                             shell);
            // The object goes first, while its widgets still exist, then the shell with the
            // widgets. The next round builds both anew.
            st.reset();
            XtDestroyWidget(shell);
            shell = nullptr;
        }
    }
}

// The two parts are switched off differently: the scale through Xt sensitivity, the field by
// making it read-only.
TEST_F(ZwScaleTextGuiTest, SensitivityReachesTheScaleAndTheField) {
    build([](ZwScaleText& s) { s.setRange(0, 100, 40); });
    st->setSensitive(false);
    EXPECT_FALSE(XtIsSensitive(st->scale));
    EXPECT_FALSE(XmTextFieldGetEditable(st->textField));
    st->setSensitive(true);
    EXPECT_TRUE(XtIsSensitive(st->scale));
    EXPECT_TRUE(XmTextFieldGetEditable(st->textField));
}

}  // namespace
