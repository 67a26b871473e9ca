// Reading and writing text fields on a real X server: the validated reads
// with the messages their error boxes show, the writes that leave a field
// alone when it already shows the value, selections, and commits on leaving
// a field.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwTextField.h"
#include "widgets/ZwXmStr.h"

#include <X11/IntrinsicP.h>
#include <Xm/Form.h>
#include <Xm/MessageB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>

#include <cfloat>
#include <climits>
#include <string>

namespace {

// Exercises the text field helpers on live Motif widgets: the fixture shows a form with two
// single-line fields and a multi-line text stacked below each other, and the tests put raw text in
// with Motif calls, run a helper, then compare its result, the field and the popups. Reads that
// may raise an error box go through boxDuring, which arms a timer before the read and answers the
// box while the read is still running. The box is looked up as the first popup of the form, the
// field's parent, so the form's popup list has to be empty before such a read.
class ZwTextFieldGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        shell = makeShell("fieldShell", "Fields");
        form = XtVaCreateManagedWidget("fieldForm", xmFormWidgetClass, shell, XmNwidth, 300,
                                       XmNheight, 200, nullptr);
        field = XtVaCreateManagedWidget("numberField", xmTextFieldWidgetClass, form,
                                        XmNcolumns, 12, nullptr);
        // Besides widening the layout, this field gives the focus somewhere to go when a test has
        // to leave the first one.
        other = XtVaCreateManagedWidget("otherField", xmTextFieldWidgetClass, form,
                                        XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, field,
                                        nullptr);
        text = XtVaCreateManagedWidget("multiText", xmTextWidgetClass, form, XmNeditMode,
                                       XmMULTI_LINE_EDIT, XmNrows, 3, XmNtopAttachment,
                                       XmATTACH_WIDGET, XmNtopWidget, other, nullptr);
        ASSERT_TRUE(vgui::show(shell));
    }

    // Runs read; when an error box comes up on the form, records its
    // message and title and presses its OK. "" when no box came.
    std::string boxDuring(const std::function<bool()>& read, bool* result) {
        std::string message;
        // Armed before the read, because the box has to be answered while the read is still in
        // progress. If the box does not become viewable in time, the callback returns early and
        // message stays empty.
        int id = vgui::after(20, [&] {
            Widget box = nullptr;
            if (!vgui::waitUntil([&] {
                    // The popup count is tested first, since popup_list[0] means nothing on an
                    // empty list. The entry is the dialog shell, and its first child is the
                    // message box. These core fields are reachable only through IntrinsicP.h.
                    box = form->core.num_popups
                              ? reinterpret_cast<CompositeWidget>(form->core.popup_list[0])
                                    ->composite.children[0]
                              : nullptr;
                    return box && vgui::isViewable(box);
                }))
                return;
            // Motif hands out a copy of the message string, so it is freed here once its text is
            // in message.
            XmString s = nullptr;
            XtVaGetValues(box, XmNmessageString, &s, nullptr);
            message = ZwXmStr(s).text().chars();
            XmStringFree(s);
            // Taken before the click on OK, because the box and its shell may be gone afterwards.
            title = vgui::shellTitle(XtParent(box));
            vgui::click(XtNameToWidget(box, "OK"));
        });
        *result = read();
        // A read that succeeds at once leaves the timer waiting. It must not go off later, as its
        // callback refers to the local message of this call.
        vgui::cancel(id);
        return message;
    }

    Widget shell = nullptr, form = nullptr, field = nullptr, other = nullptr, text = nullptr;
    std::string title;
};

// With two real bounds the message names the range; with INT_MIN or INT_MAX as one bound it names
// only the other, so "11" against INT_MIN to 10 is told "less than or equal to 10". Blanks around
// a number are accepted, but a field of blanks alone counts as empty.
TEST_F(ZwTextFieldGuiTest, IntegerReadsCheckTheTextAndTheRange) {
    struct Case {
        const char* text;
        int minimum, maximum;
        bool ok;
        int value;
        const char* message;
    };
    const Case cases[] = {
        {"42", 0, 100, true, 42, ""},
        {"  -7  ", -10, 10, true, -7, ""},
        {"   ", 0, 100, false, 0, "No value entered for Count."},
        {"12a", 0, 100, false, 0, "Invalid input for Count."},
        {"101", 0, 100, false, 0, "The valid range for Count is 0 - 100."},
        {"-1", 0, 100, false, 0, "The valid range for Count is 0 - 100."},
        {"11", INT_MIN, 10, false, 0, "The value of Count must be less than or equal to 10."},
        {"0", 1, INT_MAX, false, 0, "The value of Count must be greater than or equal to 1."},
        {"2147483647", 1, INT_MAX, true, INT_MAX, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmTextFieldSetString(field, const_cast<char*>(c.text));
        // No row expects 12345, so a failed read that still wrote its result would be noticed.
        int value = 12345;
        bool ok = false;
        // boxDuring sets the title only when a box comes up. Without this, the "Error" of the row
        // before would still be there when a good row expects "".
        title.clear();
        std::string message =
            boxDuring([&] { return ZwGetTextInt(field, "Count", &value, c.minimum, c.maximum); }, &ok);
        EXPECT_EQ(ok, c.ok);
        // The box shows the message wrapped at 50 columns.
        EXPECT_EQ(message, ZtStr::wordWrap(c.message, 50, 8).chars());
        EXPECT_EQ(value, c.ok ? c.value : 12345) << "a failed read leaves the value alone";
        EXPECT_EQ(title, c.ok ? "" : "Error");
        // A box left behind would also spoil the next row, where boxDuring would take it for the
        // new one.
        EXPECT_EQ(form->core.num_popups, 0u);
    }
}

// Real bounds appear in the message with three decimals and hexadecimal bounds as hex digits.
// "100" is 256 when read as hex, above the limit of 255, which the message shows as ff.
TEST_F(ZwTextFieldGuiTest, RealAndHexadecimalReads) {
    struct Case {
        const char* text;
        bool hex;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {"2.5", false, true, ""},
        {"2.5x", false, false, "Invalid input for Scale."},
        {"11", false, false, "The valid range for Scale is 0.000 - 10.000."},
        {"ff", true, true, ""},
        {"0x1F", true, true, ""},
        {"100", true, false, "The valid range for Scale is 0 - ff."},
        {"zz", true, false, "Invalid input for Scale."},
        {"", true, false, "No value entered for Scale."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmTextFieldSetString(field, const_cast<char*>(c.text));
        bool ok = false;
        float real = -1;
        int hex = -1;
        std::string message = boxDuring(
            [&] {
                return c.hex ? ZwGetTextHex(field, "Scale", &hex, 0, 255)
                             : ZwGetTextFloat(field, "Scale", &real, 0, 10);
            },
            &ok);
        EXPECT_EQ(ok, c.ok);
        // Compared without the wrapping used for the integers: the longest message here has 44
        // characters and fits in 50 columns.
        EXPECT_EQ(message, c.message);
    }
    // The loop checks only success and message, so the value is checked here: ff is 15 * 16 + 15 =
    // 255, which also shows that the upper bound itself is allowed.
    XmTextFieldSetString(field, const_cast<char*>("ff"));
    int hex = 0;
    EXPECT_TRUE(ZwGetTextHex(field, "Scale", &hex, 0, 255));
    EXPECT_EQ(hex, 255);
}

// The reads are called directly, with no timer standing by to press OK, since a null name means
// failure is told by the return value alone.
TEST_F(ZwTextFieldGuiTest, WithoutANameNothingIsShown) {
    XmTextFieldSetString(field, const_cast<char*>("12a"));
    int value = 3;
    float real = 3;
    EXPECT_FALSE(ZwGetTextInt(field, nullptr, &value, 0, 100));
    EXPECT_FALSE(ZwGetTextFloat(field, nullptr, &real, 0, 100));
    // "12a" is a proper hex number, 298, so this read fails on the range 0 to 1, whereas the two
    // before it fail on the text.
    EXPECT_FALSE(ZwGetTextHex(field, nullptr, &value, 0, 1));
    EXPECT_EQ(value, 3);
    // Lets pending events run before counting, so that a box raised late would be seen too.
    vgui::processEvents();
    EXPECT_EQ(form->core.num_popups, 0u);
}

// ZwHexComplaint takes the text itself and returns the message, empty when the text is good, so no
// widget or box is involved. " -0x10" reads as -16, inside -100 to 0; "a" is 10, below the minimum
// 16, which the message writes as 10 in hex. A bare "0x" has no digits and is invalid.
TEST_F(ZwTextFieldGuiTest, HexComplaintsNameTheBoundsInHex) {
    struct Case {
        const char* text;
        int minimum, maximum;
        const char* complaint;
    };
    const Case cases[] = {
        {"1f", 0, 255, ""},
        {" -0x10", -100, 0, ""},
        {"100", INT_MIN, 255, "The value of Mask must be less than or equal to ff."},
        {"a", 16, INT_MAX, "The value of Mask must be greater than or equal to 10."},
        {"0x", 0, 255, "Invalid input for Mask."},
    };
    for (const Case& c : cases) {
        int value = -1;
        EXPECT_EQ(std::string(ZwHexComplaint("Mask", c.text, &value, c.minimum, c.maximum).chars()),
                  c.complaint)
            << c.text;
    }
}

TEST_F(ZwTextFieldGuiTest, WritesLeaveAFieldThatShowsTheValueAlone) {
    XmTextFieldSetString(field, const_cast<char*>("abc  "));
    // The insertion position serves as a probe: it stays at 1 only if the field is not written
    // again. The trailing blanks do not count as a difference, and ZwGetText leaves them out.
    XmTextFieldSetInsertionPosition(field, 1);
    ZwSetText(field, "abc");
    EXPECT_EQ(vgui::fieldText(field), "abc  ");
    EXPECT_EQ(XmTextFieldGetInsertionPosition(field), 1);
    EXPECT_EQ(std::string(ZwGetText(field).chars()), "abc");

    ZwSetText(field, "abcd");
    EXPECT_EQ(vgui::fieldText(field), "abcd");
    EXPECT_EQ(XmTextFieldGetInsertionPosition(field), 4);

    // Plain formatting of -0.0001 with two decimals would give "-0.00"; the field has to show zero
    // without the sign.
    ZwSetTextFloat(field, "%.2f", -0.0001f);
    EXPECT_EQ(vgui::fieldText(field), "0.00");
    // A null format picks a default that adds no trailing zeros.
    ZwSetTextFloat(field, nullptr, 2.5f);
    EXPECT_EQ(vgui::fieldText(field), "2.5");
    ZwSetTextInt(field, -12);
    EXPECT_EQ(vgui::fieldText(field), "-12");

    ZwSetMultiLineText(text, "one\ntwo");
    EXPECT_EQ(std::string(ZwGetMultiLineText(text).chars()), "one\ntwo");
    ZwSetMultiLineTextInt(text, 7);
    int value = 0;
    EXPECT_TRUE(ZwGetMultiLineTextInt(text, "Rows", &value, 0, 10));
    EXPECT_EQ(value, 7);
    // 1.25 is exactly halfway in binary and prints as "1.2" with one decimal, so the value read
    // back is 1.2 and not the one written.
    ZwSetMultiLineTextFloat(text, "%.1f", 1.25f);
    float real = 0;
    EXPECT_TRUE(ZwGetMultiLineTextFloat(text, "Size", &real, 0, 2));
    EXPECT_FLOAT_EQ(real, 1.2f);
}

TEST_F(ZwTextFieldGuiTest, SelectionsAndCommitOnLeaving) {
    XmTextFieldSetString(field, const_cast<char*>("select me"));
    ZwSelectAllText(field);
    EXPECT_EQ(std::string(ZwGetTextSelection(field).chars()), "select me");
    ZwClearTextSelection(field);
    EXPECT_EQ(std::string(ZwGetTextSelection(field).chars()), "");

    XmTextSetString(text, const_cast<char*>("first\nsecond"));
    // Positions count characters from 0 and the end is exclusive: "first" and its newline take 0
    // to 5, "second" takes 6 to 11.
    XmTextSetSelection(text, 6, 12, CurrentTime);
    EXPECT_EQ(std::string(ZwGetMultiLineSelection(text).chars()), "second");
    ZwClearMultiLineSelection(text);
    EXPECT_EQ(std::string(ZwGetMultiLineSelection(text).chars()), "");

    int commits = 0;
    XtAddCallback(field, XmNactivateCallback,
                  [](Widget, XtPointer count, XtPointer) { ++*static_cast<int*>(count); }, &commits);
    // From here on, losing the focus runs the activate callbacks, which add one to commits. Typing
    // by itself must leave the count at 0.
    ZwActivateOnLosingFocus(field, nullptr);
    vgui::typeInto(field, "5");
    EXPECT_EQ(commits, 0);
    vgui::click(other);   // the focus moves on
    EXPECT_EQ(commits, 1);
}

}  // namespace
