// The bone options dialog: its title, buttons and first values, the sides
// scale refusing what lies outside 3..8, the radius limited to 0.01..3,
// the one change hook, values set from the program before and after the
// widgets exist, and a layout that cuts nothing off in either look.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwBoneDialog.h"
#include "widgets/ZwLook.h"

#include <Xm/Form.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ZwBoneDialogGuiTest : public vgui::GuiTest {
protected:
    // The optional function runs after the object is made and before create(), the only time when
    // values can be set without any widgets. If it is null, the dialog opens with its defaults.
    void open(const std::function<void(ZwBoneDialog&)>& before = nullptr) {
        shell = makeShell("boneParent", "Parent");
        Widget parent = XtVaCreateManagedWidget("boneParentForm", xmFormWidgetClass, shell,
                                                XmNwidth, 200, XmNheight, 100, nullptr);
        ASSERT_TRUE(vgui::show(shell));
        d = std::make_unique<ZwBoneDialog>();
        d->hookData = this;
        // Each call of the hook adds one line with all three values. Comparing the whole vector
        // thus checks how often the hook ran as well as what the dialog held at that moment.
        d->changedCallback = [](ZwBoneDialog* dialog, void* self) {
            char line[80];
            std::snprintf(line, sizeof line, "sides=%d color=%d radius=%.2f", dialog->sides(),
                          dialog->colorPerSide() ? 1 : 0, static_cast<double>(dialog->radius()));
            static_cast<ZwBoneDialogGuiTest*>(self)->changes.push_back(line);
        };
        if (before)
            before(*d);
        d->create(parent, "boneDialog");
        d->show();
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d->dialog); }));
    }
    // The click gives the field the keyboard focus. The old text is then removed directly, so the
    // typed characters do not end up behind it, and Return hands the entry to the dialog.
    void typeAndReturn(Widget field, const char* text) {
        vgui::click(field);
        XmTextFieldSetString(field, const_cast<char*>(""));
        vgui::typeText(text);
        vgui::pressKey("Return");
        vgui::processEvents();
    }

    Widget shell = nullptr;
    std::unique_ptr<ZwBoneDialog> d;
    std::vector<std::string> changes;
};

TEST_F(ZwBoneDialogGuiTest, OpensWithItsTitleCloseButtonAndFirstValues) {
    open();
    EXPECT_EQ(vgui::shellTitle(XtParent(d->dialog)), "Bone Options");
    // Kind 3 is the button box with a single Close button, which takes the role of the cancel
    // button. That is why cancelButton() returns it although its label says "Close".
    EXPECT_EQ(d->buttonKind(), 3);
    EXPECT_NE(d->cancelButton(), nullptr);
    EXPECT_EQ(vgui::labelText(d->cancelButton()), "Close");
    EXPECT_EQ(vgui::labelText(vgui::find(d->dialog, "sidesLabel")), "Sides");
    EXPECT_EQ(vgui::labelText(d->colorPerSideToggle), "Different Color For Each");
    EXPECT_FALSE(XmToggleButtonGetState(d->colorPerSideToggle));
    EXPECT_EQ(vgui::fieldText(d->sidesScale.textField), "4");
    EXPECT_EQ(vgui::fieldText(d->radiusScale.textField), "0.15");
    EXPECT_EQ(vgui::labelText(d->sidesScale.label), "Number");
    EXPECT_EQ(vgui::labelText(d->radiusScale.label), "Radius");
    EXPECT_TRUE(d->isCreated());
    vgui::click(d->cancelButton());
    // Close only takes the dialog off the screen. The widget is still there to be asked, and
    // closing does not count as a change.
    EXPECT_TRUE(vgui::waitUntil([&] { return !vgui::isViewable(d->dialog); }));
    EXPECT_TRUE(changes.empty());
}

TEST_F(ZwBoneDialogGuiTest, SidesOutsideThreeToEightAreRefused) {
    open();
    Widget field = d->sidesScale.textField;
    // A refused entry leaves the value alone, puts the old number back into the field and does not
    // run the hook. 9 and 2 are the nearest numbers outside the range.
    typeAndReturn(field, "9");
    EXPECT_EQ(d->sides(), 4);
    EXPECT_EQ(vgui::fieldText(field), "4");
    typeAndReturn(field, "2");
    EXPECT_EQ(d->sides(), 4);
    EXPECT_TRUE(changes.empty());
    // 8 is itself allowed. The single line in changes also shows that the two refused entries
    // before it reported nothing.
    typeAndReturn(field, "8");
    EXPECT_EQ(d->sides(), 8);
    EXPECT_EQ(changes, (std::vector<std::string>{"sides=8 color=0 radius=0.15"}));
}

TEST_F(ZwBoneDialogGuiTest, TheRadiusIsLimitedToItsRange) {
    open();
    Widget field = d->radiusScale.textField;
    struct Case {
        const char* typed;
        const char* shown;
        float radius;
    };
    // Unlike the sides, a radius outside the range is accepted and moved to the nearest limit: 5
    // becomes 3.00 and 0.004 becomes 0.01. Inside the range it is rounded to two decimals, so
    // 1.257 becomes 1.26.
    for (Case c :
         {Case{"5", "3.00", 3.0f}, Case{"0.004", "0.01", 0.01f}, Case{"1.257", "1.26", 1.26f}}) {
        // Emptied in each round, so that the size check below counts the calls for this one entry.
        changes.clear();
        typeAndReturn(field, c.typed);
        EXPECT_EQ(vgui::fieldText(field), c.shown) << c.typed;
        // The stored radius is the rounded one, not the typed one; the rounding is more than a
        // matter of display.
        EXPECT_FLOAT_EQ(d->radius(), c.radius) << c.typed;
        EXPECT_EQ(changes.size(), 1u) << c.typed;
    }
}

TEST_F(ZwBoneDialogGuiTest, TheToggleReportsThroughTheSameHook) {
    open();
    vgui::click(d->colorPerSideToggle);
    EXPECT_TRUE(d->colorPerSide());
    // The report carries the values that did not change as well, so one hook is enough for all
    // three controls.
    EXPECT_EQ(changes, (std::vector<std::string>{"sides=4 color=1 radius=0.15"}));
}

TEST_F(ZwBoneDialogGuiTest, ValuesSetByTheProgram) {
    // This runs before create(), so the setters have no widgets to write to. They have to keep the
    // values, and create() has to build the widgets from them.
    open([](ZwBoneDialog& b) {
        EXPECT_FALSE(b.isCreated());
        b.setSides(6);
        b.setColorPerSide(true);
        b.setRadius(0.5f);  // before the widgets: only stored
        b.setRadiusRange(0.1f, 2.0f);
    });
    EXPECT_EQ(vgui::fieldText(d->sidesScale.textField), "6");
    EXPECT_TRUE(XmToggleButtonGetState(d->colorPerSideToggle));
    EXPECT_EQ(vgui::fieldText(d->radiusScale.textField), "0.50");
    // The scale counts in whole hundredths: the maximum of 2.0 becomes 200, and the radius of 1.25
    // set further down becomes 125.
    EXPECT_EQ(d->radiusScale.maximum, 200);  // the range set before create holds
    // An existing dialog: the sides and the radius move their scales (the
    // program puts back what the bones have when a change is refused), and
    // no hook runs.
    d->setSides(3);
    EXPECT_EQ(d->sides(), 3);
    EXPECT_EQ(vgui::fieldText(d->sidesScale.textField), "3");
    d->setRadius(1.25f);
    EXPECT_EQ(vgui::fieldText(d->radiusScale.textField), "1.25");
    EXPECT_EQ(d->radiusScale.value(), 125);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ZwBoneDialogGuiTest, NothingIsCutOffInEitherLook) {
    for (int compact : {0, 1}) {
        // The look is chosen before open() creates the widgets, and each round builds a new
        // dialog.
        ZwSetCompactDialogs(compact);
        ZwSetShadowThickness(compact ? 1 : 2);
        ZwSetHighlightThickness(compact ? 1 : 2);
        open();
        vgui::processEvents();
        vgui::Rect all = vgui::rootRect(d->dialog);
        for (const char* name : {"sidesFrame", "sidesLabel", "sidesForm", "colorPerSideToggle",
                                 "radiusScaleText", "separator", "text", "scale", "label"}) {
            Widget w = vgui::find(d->dialog, name);
            ASSERT_NE(w, nullptr) << name;
            vgui::Rect r = vgui::rootRect(w);
            std::string what = std::string(name) + (compact ? " compact" : " roomy");
            EXPECT_GT(r.width, 0) << what;
            // All rectangles are in root window coordinates, so the edges of a nested widget can
            // be compared directly with those of the dialog. Touching the edge is allowed.
            EXPECT_GE(r.x, all.x) << what;
            EXPECT_GE(r.y, all.y) << what;
            EXPECT_LE(r.x + r.width, all.x + all.width) << what;
            EXPECT_LE(r.y + r.height, all.y + all.height) << what;
        }
        // The toggle shows its whole label.
        Dimension width = 0;
        XtVaGetValues(d->colorPerSideToggle, XmNwidth, &width, nullptr);
        XtWidgetGeometry preferred = {};
        // Without a proposed size, XtQueryGeometry reports the size the toggle would like to have.
        // A width below that would cut into its label, even with the widget itself inside the
        // dialog.
        XtQueryGeometry(d->colorPerSideToggle, nullptr, &preferred);
        EXPECT_GE(width, preferred.width);
        vgui::reviewShot(std::string("bonedialog-") + (compact ? "compact" : "roomy"),
                         XtParent(d->dialog));
        // The dialog object goes first, while its parent still exists, and then the shell with
        // everything left in it. The next open() starts with nothing from this round.
        d.reset();
        XtDestroyWidget(shell);
        shell = nullptr;
    }
}

}  // namespace
