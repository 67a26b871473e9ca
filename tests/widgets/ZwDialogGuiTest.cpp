// The dialog framework on a real X server: the widgets a dialog builds, its
// modal wait answered by clicks and by the window manager's close, waits that
// nest or give up, the default actions, and the binding of callbacks to
// members.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwDialog.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwMessageBox.h"
#include "widgets/ZwWidgetBuilders.h"

#include <X11/IntrinsicP.h>
#include <Xm/Form.h>
#include <Xm/MwmUtil.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A dialog with one text field; it counts its actions and can refuse OK or
// fail Apply.
class NameDialog : public ZwDialog<NameDialog> {
public:
    // Only options are set here; the widgets come with create(). The kind picks the buttons: 0
    // none, 2 OK and Cancel, 3 Close, 4 OK, Apply and Cancel. Help is added separately and can
    // stand alone.
    explicit NameDialog(int kind, bool withHelp = false) {
        setTitle("Name");
        setButtons(kind);
        setHelp(withHelp);
    }
    // field stays null until create() has built the contents, so a test may use it only after
    // that.
    void createContents(Widget area) override {
        ZwArgList args;
        args.attachFormOffset("LRTB", 5);
        args.add(XmNcolumns, 20);
        field = ZwCreateManagedFromArgList(XmCreateTextField, area, "nameField", args);
    }
    bool canOk() override { return okAllowed; }
    // Counts the press, then runs the default action, which applies and, if that succeeds, cancels
    // to close the dialog. One OK can therefore raise all three counters.
    void okAction() override {
        ++oks;
        ZwDialog::okAction();
    }
    // A false result keeps the dialog up after OK, because the default OK action goes on to close
    // only when applying worked.
    bool applyAction() override {
        ++applies;
        return applyResult;
    }
    // The default action hides the dialog, so the count also tells how often it was closed this
    // way.
    void cancelAction() override {
        ++cancels;
        ZwDialog::cancelAction();
    }
    void helpAction() override { ++helps; }

    Widget field = nullptr;
    // While false, a press of OK is turned down before it is recorded or acted on.
    bool okAllowed = true;
    bool applyResult = true;
    int oks = 0, applies = 0, cancels = 0, helps = 0;
};

// runModal() does not return until the wait ends, so a test schedules its clicks with vgui::after
// before calling it; they then run from inside the wait. Locals captured by reference stay alive
// that long because the test itself is held up in runModal().
class ZwDialogGuiTest : public vgui::GuiTest {
protected:
    // A shown top-level window holding a form 400 x 300, the parent of the
    // dialogs.
    Widget makeParent() {
        shell = makeShell("dialogParent", "Parent");
        parent = XtVaCreateManagedWidget("parentForm", xmFormWidgetClass, shell, XmNwidth, 400,
                                         XmNheight, 300, nullptr);
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and this function
        // returns a widget.
        EXPECT_TRUE(vgui::show(shell));
        return parent;
    }

    // Clicks the button once the dialog's window can take it.
    static void clickWhenShown(Widget button) {
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(button); }));
        vgui::click(button);
    }

    // Form attachments are unsigned char resources; a wider variable would be filled only in part.
    static unsigned char attachment(Widget w, const char* resource) {
        unsigned char a = 0;
        XtVaGetValues(w, resource, &a, nullptr);
        return a;
    }

    Widget shell = nullptr;
    Widget parent = nullptr;
};

TEST_F(ZwDialogGuiTest, CreateBuildsTheNamedLayoutAndOptions) {
    makeParent();
    struct Case {
        const char* what;
        int compact;
        int formOffset;       // set when not -1
        int style;
        bool resizable;
        int expectedOffset;
        int expectedStyle;    // -1: Motif's default (not set)
        long expectedFunctions;
    };
    // With the ALL bit set, the Motif window manager takes the other bits as functions to remove;
    // with it clear, as functions to offer. The complement clears ALL and offers everything but
    // resizing and maximizing. With the bits 1, 2 and 16 this is ~19, or -20.
    const long fixed = ~(MWM_FUNC_ALL | MWM_FUNC_RESIZE | MWM_FUNC_MAXIMIZE);
    // The offset is 15 by default and 5 in the compact look, and one set on the dialog wins over
    // both: the third case is compact yet gets 8. Style 1 is application modal, 0 modeless, and 3
    // leaves Motif's default.
    const Case cases[] = {
        {"default look", 0, -1, 1, false, 15, XmDIALOG_FULL_APPLICATION_MODAL, fixed},
        {"compact look", 1, -1, 0, true, 5, XmDIALOG_MODELESS, ~MWM_FUNC_ALL},
        {"own offset", 1, 8, 3, false, 8, -1, fixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The look is not a property of one dialog, so it has to be chosen before create() works
        // out the offsets.
        ZwSetCompactDialogs(c.compact);
        NameDialog d(2);
        // -1 means the setter is not called at all, which is what tests the look's own offset.
        if (c.formOffset != -1) d.setFormOffset(c.formOffset);
        d.setDialogStyle(c.style);
        d.setResizable(c.resizable);
        d.create(parent, "nameDialog");
        ASSERT_NE(d.dialog, nullptr);
        EXPECT_STREQ(XtName(d.dialog), "nameDialog");
        EXPECT_FALSE(XtIsManaged(d.dialog)) << "unmanaged until shown";
        Widget inner = vgui::find(d.dialog, "innerForm");
        EXPECT_EQ(XtParent(d.childArea), inner);
        EXPECT_STREQ(XtName(d.childArea), "childArea");
        EXPECT_STREQ(XtName(d.buttonBoxWidget()), "btnForm");
        int offset = 0;
        XtVaGetValues(inner, XmNleftOffset, &offset, nullptr);
        EXPECT_EQ(offset, c.expectedOffset);
        // With a button box present, the child area ends at that widget and not at the form's
        // edge.
        EXPECT_EQ(attachment(d.childArea, XmNbottomAttachment), XmATTACH_WIDGET);
        XtVaGetValues(d.childArea, XmNbottomOffset, &offset, nullptr);
        // This gap follows the look alone: the third case has its own offset of 8 but still gets 5
        // here.
        EXPECT_EQ(offset, c.compact ? 5 : 10);
        unsigned char style = 0;
        XtVaGetValues(d.dialog, XmNdialogStyle, &style, nullptr);
        if (c.expectedStyle >= 0) {
            EXPECT_EQ(style, c.expectedStyle);
        }
        int functions = 0;
        // The window manager's functions belong to the shell, which is the parent of the dialog
        // widget.
        XtVaGetValues(XtParent(d.dialog), XmNmwmFunctions, &functions, nullptr);
        EXPECT_EQ(functions, static_cast<int>(c.expectedFunctions));
        EXPECT_STREQ(XtName(d.okButton()), "OKBtn");
        EXPECT_STREQ(XtName(d.cancelButton()), "CancelBtn");
        EXPECT_EQ(d.applyButton(), nullptr);
        EXPECT_EQ(d.title(), "Name");
    }
}

TEST_F(ZwDialogGuiTest, WithoutButtonsTheChildAreaReachesTheBottomAndAMenuBarSitsOnTop) {
    makeParent();
    // Kind 0 without help needs no button box, so none is made and the child area is attached to
    // the form itself.
    NameDialog plain(0);
    plain.create(parent, "plainDialog");
    EXPECT_EQ(plain.buttonBoxWidget(), nullptr);
    EXPECT_EQ(plain.okButton(), nullptr);
    EXPECT_EQ(attachment(plain.childArea, XmNbottomAttachment), XmATTACH_FORM);
    EXPECT_EQ(plain.menuBar, nullptr);

    // Still kind 0, but with help: a single Help button is enough to bring the button box back.
    NameDialog withMenu(0, true);
    withMenu.enableMenuBar();
    withMenu.setCloseLabel("Done");
    withMenu.create(parent, "menuDialog");
    ASSERT_NE(withMenu.menuBar, nullptr);
    EXPECT_STREQ(XtName(withMenu.menuBar), "menuBar");
    Widget inner = XtParent(withMenu.childArea);
    Widget top = nullptr;
    // The menu bar is tied in through the inner form's top attachment, so the whole content starts
    // below it.
    XtVaGetValues(inner, XmNtopWidget, &top, nullptr);
    EXPECT_EQ(top, withMenu.menuBar);
    // The widget's name is the label "Help..." with "Btn" added, dots included.
    EXPECT_STREQ(XtName(withMenu.helpButton()), "Help...Btn") << "Help alone still makes the box";

    // Labels are set before create(), which makes the buttons with them.
    NameDialog relabelled(4);
    relabelled.setOkLabel("Save");
    relabelled.setApplyLabel("Try");
    relabelled.setCancelLabel("Drop");
    relabelled.create(parent, "relabelledDialog");
    EXPECT_EQ(vgui::labelText(relabelled.okButton()), "Save");
    EXPECT_EQ(vgui::labelText(relabelled.applyButton()), "Try");
    EXPECT_EQ(vgui::labelText(relabelled.cancelButton()), "Drop");
}

TEST_F(ZwDialogGuiTest, EachButtonAndTheCloseEndTheWaitWithTheirChoice) {
    makeParent();
    struct Case {
        const char* what;
        int kind;
        int expected;
        bool accepted;
    };
    const Case cases[] = {
        {"OKBtn", 4, ZwDialogOk, true},
        {"ApplyBtn", 4, ZwDialogApply, false},
        {"CancelBtn", 4, ZwDialogCancel, false},
        {"Help...Btn", 4, ZwDialogHelp, false},
        {"CloseBtn", 3, ZwDialogCancel, false},
        {"close", 2, ZwDialogCancel, false},
        {"Escape", 2, ZwDialogCancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NameDialog d(c.kind, true);
        d.create(parent, "waitDialog");
        std::string what = c.what;
        // Scheduled before runModal() and run from within its event loop. The 20 ms only put it
        // after the start; the wait for the window to be viewable is what makes the click
        // reliable.
        vgui::after(20, [&] {
            ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
            if (what == "close") {
                // The window manager sends its close request to the shell, so the test does the
                // same.
                vgui::sendDeleteWindow(XtParent(d.dialog));
            } else if (what == "Escape") {
                // The pointer is brought over the field first, so that the key arrives inside this
                // dialog.
                vgui::moveTo(d.field);
                vgui::pressKey("Escape");
            } else {
                vgui::click(vgui::find(d.dialog, c.what));
            }
        });
        int choice = d.runModal();
        EXPECT_EQ(choice, c.expected);
        EXPECT_EQ(d.accepted, c.accepted);
        // The pending choice is Idle outside a wait, Waiting during one, and holds the answer only
        // until runModal() has picked it up. If it were not reset, the next wait could end at once
        // with an old answer.
        EXPECT_EQ(d.options->pendingChoice, ZwDialogIdle);
        EXPECT_TRUE(d.isShown()) << "the dialog stays up after runModal";
        // During a wait the buttons only record: Help alone also runs its
        // action.
        EXPECT_EQ(d.oks + d.applies + d.cancels, 0);
        EXPECT_EQ(d.helps, c.expected == ZwDialogHelp ? 1 : 0);
        vgui::reviewShot(std::string("ZwDialog-kind") + std::to_string(c.kind), XtParent(d.dialog));
    }
}

TEST_F(ZwDialogGuiTest, ARefusedOkLeavesTheWaitRunning) {
    makeParent();
    NameDialog d(2);
    d.okAllowed = false;
    d.create(parent, "refusingDialog");
    vgui::after(20, [&] {
        // The refused press has to leave the state at Waiting. The second press follows within the
        // same callback, so one wait sees both the refusal and the acceptance.
        clickWhenShown(d.okButton());
        EXPECT_EQ(d.options->pendingChoice, ZwDialogWaiting);
        d.okAllowed = true;
        vgui::click(d.okButton());
    });
    EXPECT_EQ(d.runModalAndHide(), ZwDialogOk);
    EXPECT_FALSE(d.isShown());
    EXPECT_FALSE(vgui::isViewable(d.dialog)) << "the window is gone when runModalAndHide returns";
}

TEST_F(ZwDialogGuiTest, NestedWaitsKeepTheirOwnChoicesAndASecondClickIsIgnored) {
    makeParent();
    NameDialog outer(2);
    outer.create(parent, "outerDialog");
    NameDialog inner(2);
    // The inner dialog is modeless, since a modal one would keep Motif from passing the clicks
    // below to the outer dialog.
    inner.setDialogStyle(0);
    // Beside the outer dialog, so that neither covers the other's buttons.
    ZwArgList placed;
    // With the default position on, Motif centres a dialog over its parent and ignores x and y.
    placed.add(XmNdefaultPosition, False);
    placed.add(XmNx, 700);
    placed.add(XmNy, 500);
    inner.createWithArgs(outer.childArea, "innerDialog", placed);

    // -1 is not an answer of the inner dialog, so a wait that never ran would show up in the
    // checks.
    int innerChoice = -1;
    bool innerAccepted = false;
    std::string stderrText;
    // The outer wait's loop runs this callback, which starts the inner wait. The outer runModal()
    // therefore cannot return before the inner one has, even though its own answer is recorded
    // first.
    vgui::after(20, [&] {
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(outer.okButton()); }));
        // Scheduled ahead of inner.runModal(), which blocks this callback until the inner dialog
        // is answered.
        vgui::after(20, [&] {
            ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(inner.okButton()); }));
            // Captures file descriptor 2, stderr, for the two clicks only, so the message compared
            // below comes from them.
            vgui::CaptureOutput err(2);
            vgui::click(outer.okButton());   // recorded, but its wait is the outer one
            vgui::click(outer.okButton());   // a second click while the first waits
            stderrText = err.finish();
            EXPECT_EQ(outer.options->pendingChoice, ZwDialogOk);
            // The outer click must not answer the inner wait: each dialog keeps a pending choice
            // of its own.
            EXPECT_EQ(inner.options->pendingChoice, ZwDialogWaiting);
            vgui::click(inner.okButton());
        });
        innerChoice = inner.runModal();
        innerAccepted = inner.accepted;
    });
    int outerChoice = outer.runModal();
    EXPECT_EQ(stderrText, "Ignoring second click\n");
    EXPECT_EQ(innerChoice, ZwDialogOk);
    EXPECT_TRUE(innerAccepted);
    EXPECT_EQ(outerChoice, ZwDialogOk);
    EXPECT_TRUE(outer.accepted);
    EXPECT_EQ(outer.oks, 0) << "the second click ran no action";
}

TEST_F(ZwDialogGuiTest, AWaitGivesUpWhenTheParentIsUnmanagedAndASecondWaitWorks) {
    makeParent();
    NameDialog d(2);
    d.create(parent, "givingUpDialog");
    vgui::after(20, [&] {
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
        // With its parent unmanaged the dialog can no longer be answered. The wait ends without a
        // choice, which runModal() reports by returning Waiting, and accepted stays false.
        XtUnmanageChild(parent);
    });
    EXPECT_EQ(d.runModal(), ZwDialogWaiting);
    EXPECT_FALSE(d.accepted);
    EXPECT_EQ(d.options->pendingChoice, ZwDialogIdle);

    // The same dialog object is used again, so the abandoned wait must not have left anything
    // behind that disturbs a new one.
    XtManageChild(parent);
    vgui::after(20, [&] { clickWhenShown(d.okButton()); });
    EXPECT_EQ(d.runModal(), ZwDialogOk);
    EXPECT_TRUE(d.accepted);

    // Hidden by someone else during the wait: it gives up too.
    vgui::after(20, [&] {
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
        d.hide();
    });
    EXPECT_EQ(d.runModal(), ZwDialogWaiting);
}

TEST_F(ZwDialogGuiTest, DestroyingTheDialogOrItsParentDuringTheWaitEndsItSafely) {
    makeParent();
    // A plain pointer, because the dialog is deleted from inside its own runModal(), before that
    // call has returned.
    auto* d = new NameDialog(2);
    d->create(parent, "doomedDialog");
    vgui::after(20, [&] {
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d->dialog); }));
        delete d;
    });
    EXPECT_EQ(d->runModal(), ZwDialogWaiting);   // returns without touching the object
    vgui::processEvents();

    NameDialog orphan(2);
    orphan.create(parent, "orphanDialog");
    int presses = 0;
    Widget extra = XtVaCreateManagedWidget("extraBtn", xmPushButtonWidgetClass, orphan.childArea,
                                           nullptr);
    XtAddCallback(extra, XmNactivateCallback,
                  [](Widget, XtPointer count, XtPointer) { ++*static_cast<int*>(count); }, &presses);
    vgui::after(20, [&] {
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(orphan.dialog); }));
        // Takes down the parent and the dialog's widgets with it, while the dialog object itself
        // lives on.
        XtDestroyWidget(shell);
    });
    EXPECT_EQ(orphan.runModal(), ZwDialogWaiting);
    // The object has to notice that its widgets are gone and clear its pointers; the calls below
    // depend on that to do nothing.
    EXPECT_EQ(orphan.dialog, nullptr);
    EXPECT_EQ(orphan.childArea, nullptr);
    EXPECT_FALSE(orphan.isShown());
    orphan.hide();   // nothing left to hide
    orphan.buttonPressed(ZwDialogOk);
    EXPECT_EQ(orphan.oks, 0);
}

TEST_F(ZwDialogGuiTest, TheCloseWaitsForAModalChildDialogButNotForAMessageBox) {
    makeParent();
    NameDialog d(2);
    d.create(parent, "closingDialog");
    NameDialog child(2);
    // Placed under the first dialog's child area, which is what makes it a child dialog in the
    // checks below.
    child.create(d.childArea, "childDialog");
    vgui::after(20, [&] {
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
        // Shown without a wait of its own, so the callback can go on while the child is up.
        child.show();
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(child.dialog); }));
        EXPECT_TRUE(d.hasModalChildDialog());
        EXPECT_TRUE(d.hasChildDialog());
        vgui::sendDeleteWindow(XtParent(d.dialog));
        EXPECT_EQ(d.options->pendingChoice, ZwDialogWaiting) << "ignored while the child is up";
        child.hide();
        vgui::processEvents();
        EXPECT_FALSE(d.hasChildDialog());
        // Scheduled before ZwShowInfoOk(), which returns only after its box has been answered.
        vgui::after(20, [&] {
            Widget box = vgui::find(d.childArea, "infoMessageBox");
            ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(box); }));
            EXPECT_FALSE(d.hasChildDialog()) << "message boxes are not dialogs of the framework";
            vgui::sendDeleteWindow(XtParent(d.dialog));
            // The close is recorded while the message box is still up. The outer wait can end only
            // after the OK click below lets ZwShowInfoOk() return.
            EXPECT_EQ(d.options->pendingChoice, ZwDialogCancel);
            vgui::click(vgui::find(box, "OK"));
        });
        ZwShowInfoOk(d.childArea, "Working.");
    });
    EXPECT_EQ(d.runModal(), ZwDialogCancel);
}

TEST_F(ZwDialogGuiTest, OutsideAWaitTheDefaultActionsApplyAndHide) {
    makeParent();
    NameDialog d(4, true);
    d.create(parent, "actionDialog");
    // Created but not yet shown, so the press is dropped before it reaches okAction().
    d.buttonPressed(ZwDialogOk);
    EXPECT_EQ(d.oks, 0) << "a dialog that is not shown ignores presses";

    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    // No wait is running, so the buttons run their actions instead of recording a choice. With
    // apply failing, OK gives one ok and one apply but no cancel.
    d.applyResult = false;
    vgui::click(d.okButton());
    EXPECT_EQ(d.oks, 1);
    EXPECT_EQ(d.applies, 1);
    EXPECT_TRUE(d.accepted);
    EXPECT_TRUE(d.isShown()) << "a failed apply keeps the dialog up";

    vgui::click(d.applyButton());
    EXPECT_EQ(d.applies, 2);
    vgui::click(d.helpButton());
    EXPECT_EQ(d.helps, 1);

    d.applyResult = true;
    // Applies for the third time, after the failed OK and the Apply button. This time it succeeds,
    // so the OK action goes on to cancelAction() and the dialog hides.
    vgui::click(d.okButton());
    EXPECT_EQ(d.applies, 3);
    EXPECT_EQ(d.cancels, 1) << "OK applies, then closes";
    EXPECT_FALSE(d.isShown());

    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    vgui::click(d.cancelButton());
    // The first cancel came from the successful OK, the second from this button.
    EXPECT_EQ(d.cancels, 2);
    EXPECT_FALSE(d.isShown());
}

// A dialog that keeps every action of ZwDialog<T>.
class PlainDialog : public ZwDialog<PlainDialog> {
public:
    PlainDialog() { setButtons(4); }
    void createContents(Widget area) override {
        XtVaCreateManagedWidget("note", xmPushButtonWidgetClass, area, nullptr);
    }
};

TEST_F(ZwDialogGuiTest, HooksReplaceTheDefaultActions) {
    makeParent();
    PlainDialog d;
    struct Log {
        std::vector<std::string> calls;
    } log;
    // All the hooks get this same pointer as their data, so their calls land in one log in order.
    d.hookData = &log;
    d.okHook = [](PlainDialog*, void* data) { static_cast<Log*>(data)->calls.push_back("ok"); };
    // Takes the place of applyAction() and, like it, returns whether applying worked.
    d.applyHook = [](PlainDialog*, void* data) {
        static_cast<Log*>(data)->calls.push_back("apply");
        return false;
    };
    // The hook replaces the default cancel, which would have hidden the dialog, so it has to hide
    // it itself.
    d.cancelHook = [](PlainDialog* dialog, void* data) {
        static_cast<Log*>(data)->calls.push_back("cancel");
        dialog->hide();
    };
    d.create(parent, "hookDialog");
    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    // Cancel goes last, because it hides the dialog and later presses would be ignored. The log
    // has a single "apply", from the Apply button: the OK hook replaces the default that would
    // have applied too.
    for (Widget b : {d.okButton(), d.applyButton(), d.cancelButton()}) vgui::click(b);
    EXPECT_EQ(log.calls, std::vector<std::string>({"ok", "apply", "cancel"}));
    EXPECT_FALSE(d.isShown());
}

TEST_F(ZwDialogGuiTest, TitleFrameGeometryAndCancelOnActivate) {
    makeParent();
    NameDialog d(2);
    d.create(parent, "titledDialog");
    ZwFrameGeometry g;
    // A marker value that shows whether a failed call writes to the result.
    g.x = -7;
    EXPECT_FALSE(d.frameGeometry(&g));
    EXPECT_EQ(g.x, -7) << "untouched before the first show";
    d.addCancelOnActivate(d.field);
    // The dialog already exists, so the new title has to reach the shell and not just the stored
    // option.
    d.setTitle("Renamed");
    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    EXPECT_EQ(vgui::shellTitle(XtParent(d.dialog)), "Renamed");
    ASSERT_TRUE(d.frameGeometry(&g));
    Dimension w = 0;
    XtVaGetValues(XtParent(d.dialog), XmNwidth, &w, nullptr);
    EXPECT_EQ(g.width, w);
    vgui::after(20, [&] {
        // The newline is typed as Return, which activates the text field; addCancelOnActivate()
        // turns that into the Cancel answer.
        vgui::typeInto(d.field, "x\n");   // Return in the field presses Cancel
    });
    EXPECT_EQ(d.runModal(), ZwDialogCancel);
}

TEST_F(ZwDialogGuiTest, APopupShellDialogIsCentredOverItsParent) {
    makeParent();
    NameDialog d(2);
    d.usePopupShell("Names", true);
    d.create(parent, "popupDialog");
    ASSERT_NE(d.options->shell, nullptr);
    // The shell's name is the dialog's name with "Shell" added.
    EXPECT_STREQ(XtName(d.options->shell), "popupDialogShell");
    EXPECT_EQ(XtParent(d.dialog), d.options->shell);
    EXPECT_FALSE(d.isPoppedUp());
    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    EXPECT_TRUE(d.isPoppedUp());
    EXPECT_TRUE(d.isShown());
    // The window shows the title from setTitle(), "Name", and not the "Names" passed to
    // usePopupShell().
    EXPECT_EQ(vgui::shellTitle(d.options->shell), "Name");
    vgui::Rect p = vgui::rootRect(parent);
    vgui::Rect r = vgui::rootRect(d.dialog);
    // The tolerance of 1 allows for halving odd sizes: a width of 401 gives 200, half a pixel off
    // the true centre.
    EXPECT_NEAR(r.x + r.width / 2, p.x + p.width / 2, 1);
    EXPECT_NEAR(r.y + r.height / 2, p.y + p.height / 2, 1);
    vgui::processEvents();
    vgui::reviewShot("ZwDialog-popupShell");

    vgui::after(20, [&] { vgui::sendDeleteWindow(d.options->shell); });
    EXPECT_EQ(d.runModalAndHide(), ZwDialogCancel);
    EXPECT_FALSE(d.isPoppedUp());
    EXPECT_FALSE(vgui::isViewable(d.dialog));
}

TEST_F(ZwDialogGuiTest, DeletingAShownPopupShellDialogTakesItsWindowAway) {
    makeParent();
    auto d = std::make_unique<NameDialog>(2);
    d->usePopupShell("Names", false);
    d->create(parent, "leavingDialog");
    d->show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d->dialog); }));
    // The window's id is saved now, since the dialog that leads to it is gone after the reset.
    Window window = XtWindow(d->options->shell);
    d.reset();
    vgui::processEvents();
    // Xt keeps popup shells in a list of their own on the parent, apart from its children; a shell
    // left there would outlive its dialog.
    EXPECT_EQ(parent->core.num_popups, 0u);
    XWindowAttributes a = {};
    // Asking about a destroyed window raises an X error, which is the good outcome here. Taking
    // the errors before and after keeps this one apart from any the test did not expect.
    vgui::takeXErrors();
    bool exists = XGetWindowAttributes(vgui::display(), window, &a) != 0;
    vgui::processEvents();
    vgui::takeXErrors();
    // Either the window no longer exists or it is not on the screen; both pass.
    EXPECT_FALSE(exists && a.map_state == IsViewable) << "an empty window stayed on the screen";
}

TEST_F(ZwDialogGuiTest, FindVisibleDialogTellsModalFromModeless) {
    makeParent();
    NameDialog modal(2), modeless(2);
    modeless.setDialogStyle(0);
    modal.create(parent, "modalDialog");
    modeless.create(parent, "modelessDialog");
    // Both dialogs exist but neither is shown, and only visible ones count.
    EXPECT_FALSE(ZwFindVisibleDialog(shell, ZwAnyDialog));
    modeless.show();
    vgui::processEvents();
    EXPECT_TRUE(ZwFindVisibleDialog(shell, ZwAnyDialog));
    EXPECT_FALSE(ZwFindVisibleDialog(shell, ZwModalDialogs));
    modal.show();
    vgui::processEvents();
    EXPECT_TRUE(ZwFindVisibleDialog(shell, ZwModalDialogs));
    modal.hide();
    modeless.hide();
    vgui::processEvents();
    EXPECT_FALSE(ZwFindVisibleDialog(shell, ZwAnyDialog));
}

// A window manager that knows nothing of the modal dialogs gives the focus
// to the shell they block (at a click on its frame, or when a box over it
// goes); the shell hands it on to the dialog that takes the input, the
// innermost, and only while one is up. A focus that follows the pointer
// into the shell stays where it is.
TEST_F(ZwDialogGuiTest, AFocusGivenToABlockedShellGoesToTheInnerModalDialog) {
    makeParent();
    ZwPassFocusToModalDialogs(shell);
    Display* display = vgui::display();
    auto focus = [&] {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(display, &w, &revert);
        return w;
    };
    // Does by hand what a window manager does when it gives the blocked shell the focus, then lets
    // the shell react.
    auto focusShell = [&] {
        XSetInputFocus(display, XtWindow(shell), RevertToPointerRoot, CurrentTime);
        vgui::processEvents();
    };
    auto shellOf = [](Widget dialog) { return XtWindow(XtParent(dialog)); };
    NameDialog modal(2), modeless(2);
    modeless.setDialogStyle(0);
    modeless.create(parent, "focusModelessDialog");
    modal.create(parent, "focusModalDialog");
    modeless.show();
    modal.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(modal.dialog); }));

    // Runs inside ZwAskYesNo() further down, when the question box is the innermost dialog.
    vgui::after(20, [&] {
        Widget box = vgui::find(modal.childArea, "questionMessageBox");
        EXPECT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(box); }));
        focusShell();
        // The focus moves on by a later request to the server, so it is waited for.
        EXPECT_TRUE(vgui::waitUntil([&] { return focus() == shellOf(box); }))
            << "not the question, which is the inner dialog";
        const vgui::Rect r = vgui::rootRect(shell);
        // Three pixels in from the corner puts the pointer inside the shell. With the focus at
        // PointerRoot the shell then has it only through the pointer, and must not pass it on.
        vgui::movePointer(r.x + 3, r.y + 3);
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        vgui::processEvents();
        EXPECT_EQ(focus(), static_cast<Window>(PointerRoot));
        vgui::click(vgui::find(box, "Cancel"));
    });
    // Cancel in the box counts as no, hence 0.
    EXPECT_EQ(ZwAskYesNo(modal.childArea, "Go on?"), 0);
    focusShell();
    // With the question gone, the modal dialog is the innermost one left.
    EXPECT_TRUE(vgui::waitUntil([&] { return focus() == shellOf(modal.dialog); }));
    modal.hide();
    vgui::processEvents();
    // Only the modeless dialog is still up, so the shell has to keep the focus it is given.
    focusShell();
    EXPECT_EQ(focus(), XtWindow(shell)) << "a modeless dialog takes nothing";
    modeless.hide();
}

// --- Binding callbacks to members

class Panel : public ZwCallbackHandler<Panel> {
public:
    // A copy of what one delivery saw, because the handler's members are put back once the
    // delivery is over.
    struct Seen {
        Widget widget;
        void* clientData;
        void* callData;
        int reason;  // of Motif's call data, read while it lives; -1 for our own
    };

    // Takes no arguments: the widget, client data and call data are read from the handler's
    // members, which hold them for the length of the delivery.
    void pressed() {
        ++deliveries;
        // Motif's call data lives on the stack of the delivery: only what
        // it holds is kept.
        const int reason = callData && callData != &otherCallData
                               ? static_cast<XmAnyCallbackStruct*>(callData)->reason
                               : -1;
        seen.push_back({callbackWidget, clientData, callData, reason});
        if (nested) {
            // Cleared before the inner call, which runs this same method at once; otherwise it
            // would nest without end.
            nested = false;
            XtCallCallbacks(other, XmNactivateCallback, &otherCallData);
            // Read again after the inner delivery returns, to show that the outer values are back.
            afterNested = {callbackWidget, clientData, callData, reason};
        }
        // Has to stay the last statement, since no member may be touched once the object is gone.
        if (deleteSelf) delete this;
    }

    std::vector<Seen> seen;
    bool nested = false;
    bool deleteSelf = false;
    Widget other = nullptr;
    int otherCallData = 0;
    Seen afterNested = {};
    // Static, so that it can still be read after a panel has been deleted.
    static int deliveries;  // to every panel, living or not
};
int Panel::deliveries = 0;

TEST_F(ZwDialogGuiTest, BoundMembersSeeTheirOwnDeliveryOnly) {
    makeParent();
    Widget a = XtVaCreateManagedWidget("aBtn", xmPushButtonWidgetClass, parent, nullptr);
    Widget b = XtVaCreateManagedWidget("bBtn", xmPushButtonWidgetClass, parent, XmNleftAttachment,
                                       XmATTACH_WIDGET, XmNleftWidget, a, nullptr);
    vgui::processEvents();
    Panel panel;
    // Only the addresses matter; they tell the two bindings apart.
    int tagA = 1, tagB = 2;
    panel.addActivateCallback(a, &Panel::pressed, &tagA);
    panel.addActivateCallback(b, &Panel::pressed, &tagB);
    vgui::click(a);
    ASSERT_EQ(panel.seen.size(), 1u);
    EXPECT_EQ(panel.seen[0].widget, a);
    EXPECT_EQ(panel.seen[0].clientData, &tagA);
    ASSERT_NE(panel.seen[0].callData, nullptr);
    EXPECT_EQ(panel.seen[0].reason, XmCR_ACTIVATE);
    // Between deliveries the members are null, so a method called directly cannot mistake old
    // values for current ones.
    EXPECT_EQ(panel.callbackWidget, nullptr);
    EXPECT_EQ(panel.clientData, nullptr);
    EXPECT_EQ(panel.callData, nullptr);

    // A delivery nested in another: the outer one's values are back after it.
    panel.nested = true;
    panel.other = b;
    vgui::click(a);
    // Entry 0 is the first click, 1 the outer delivery from a, and 2 the nested one from b, logged
    // before the outer call had finished.
    ASSERT_EQ(panel.seen.size(), 3u);
    EXPECT_EQ(panel.seen[2].widget, b);
    EXPECT_EQ(panel.seen[2].clientData, &tagB);
    EXPECT_EQ(panel.seen[2].callData, &panel.otherCallData);
    EXPECT_EQ(panel.afterNested.widget, a);
    EXPECT_EQ(panel.afterNested.clientData, &tagA);
    EXPECT_EQ(panel.callbackWidget, nullptr);
}

TEST_F(ZwDialogGuiTest, AHandlerGoneBeforeItsWidgetsIsNeverCalled) {
    makeParent();
    Widget a = XtVaCreateManagedWidget("aBtn", xmPushButtonWidgetClass, parent, nullptr);
    vgui::processEvents();
    // A witness bound to the same button shows that each click arrived.
    Panel witness;
    witness.addActivateCallback(a, &Panel::pressed);
    {
        // The panel dies at the end of this block while the button lives on, so its destructor has
        // to remove the binding.
        Panel panel;
        panel.addActivateCallback(a, &Panel::pressed);
    }
    Panel::deliveries = 0;
    vgui::click(a);  // a call into the gone panel would also be an ASan error
    EXPECT_EQ(witness.seen.size(), 1u);
    EXPECT_EQ(Panel::deliveries, 1) << "the gone panel was called";

    // Allocated with new because it deletes itself; the test must not use the pointer after the
    // click.
    auto* selfDeleting = new Panel;
    selfDeleting->deleteSelf = true;
    selfDeleting->addActivateCallback(a, &Panel::pressed);
    vgui::click(a);   // the panel deletes itself inside its own delivery
    EXPECT_EQ(witness.seen.size(), 2u);
    // One from the first click, then two from this one: the witness and the panel that deletes
    // itself.
    EXPECT_EQ(Panel::deliveries, 3) << "witness and the self-deleting panel once each";
    vgui::click(a);
    EXPECT_EQ(witness.seen.size(), 3u);
    EXPECT_EQ(Panel::deliveries, 4) << "the deleted panel was called again";

    Panel survivor;
    Widget gone = XtVaCreateManagedWidget("goneBtn", xmPushButtonWidgetClass, parent, nullptr);
    survivor.addActivateCallback(gone, &Panel::pressed);
    // Here the widget goes before the handler, the reverse of the first case.
    XtDestroyWidget(gone);
    vgui::processEvents();
    EXPECT_TRUE(survivor.seen.empty());
    // survivor's destructor must not touch the destroyed widget (ASan and
    // the fixture's Xt warning check would see it).
}

}  // namespace
