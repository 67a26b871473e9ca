// The dialog subcommands of the widget driver. A dialog or box opens on its
// own (its parent window stays unmapped), "ready" is printed once it is on
// the screen, and the answer is printed when it is closed:
//
//   dialog [kind 0-5] [help]   a dialog with a name field: "<choice> name=<text>"
//   message <kind> [text]      error, warning, info: "done" (warning also
//                              "show again <0|1>"); yesno, yesnocancel,
//                              yesnotoall, toggle: "answer <n>" ("toggle <n>")
//   exception <e|w>:<text>...  the messages oldest first: "result <n>"
//   text [lines]               a scrolled-text dialog: "<choice>"
//   sash                       two panes: "left <width>" after each drag
//   spread [count]             buttons spread in a row: the name clicked
//   number <min> <max>         Return reads the field: "value <n>" or "refused"
//   xpm                        a picture label and button
#include "tests/driver/DialogDriver.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwDialog.h"
#include "widgets/ZwExceptionDialog.h"
#include "widgets/ZwMessageBox.h"
#include "widgets/ZwSashForm.h"
#include "widgets/ZwScrolledTextDialog.h"
#include "widgets/ZwSpreadForm.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwXpm.h"

#include "base/ZtErrorState.h"

#include <X11/IntrinsicP.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>

#include <cstdlib>
#include <cstring>

namespace {

// --- Dialogs open on an unmapped parent window

Widget dialogParent(Widget topLevel) {
    // Has to come before the window is realized, since realizing would otherwise map it. The
    // window still exists, unseen, for the dialogs to belong to. The size is set because Xt
    // refuses to realize a shell of zero width or height, and this one may have no child to size
    // it.
    XtSetMappedWhenManaged(topLevel, False);
    XtVaSetValues(topLevel, XmNwidth, 1, XmNheight, 1, nullptr);
    XtRealizeWidget(topLevel);
    return topLevel;
}

bool popupShown(Widget parent) {
    // Xt has no public call to list a widget's popups, so this reads the core part, for which
    // IntrinsicP.h is included.
    for (Cardinal i = 0; i < parent->core.num_popups; ++i) {
        Widget popup = parent->core.popup_list[i];
        XWindowAttributes a = {};
        // A popup may have been created but not realized, and then has no window to ask about.
        // IsViewable is asked of the server, so the test holds only once the window is really
        // mapped, not merely requested.
        if (XtWindow(popup) && XGetWindowAttributes(XtDisplay(popup), XtWindow(popup), &a) &&
            a.map_state == IsViewable)
            return true;
    }
    return false;
}

// Prints "ready" once a popup of the parent (a dialog or a box) is on the
// screen; polled, since the boxes are made inside the calls that wait.
void announceWhenShown(XtPointer parent, XtIntervalId*) {
    auto w = static_cast<Widget>(parent);
    if (popupShown(w)) {
        // Waits until the server has handled the requests sent so far, so that whoever reads
        // "ready" and sends input finds the dialog in place.
        XSync(XtDisplay(w), False);
        driverSay("ready");
        return;
    }
    // An Xt timeout fires once, so it is set again for another look 20 ms later, until a popup
    // shows.
    XtAppAddTimeOut(XtWidgetToApplicationContext(w), 20, announceWhenShown, parent);
}

// Call this before the call that opens the dialog: that call returns only after the answer, and
// the timer runs inside its event loop. The parent must be the widget whose popup list the dialog
// joins.
void announceReady(Widget parent) {
    XtAppAddTimeOut(XtWidgetToApplicationContext(parent), 20, announceWhenShown, parent);
}

const char* choiceName(int choice) {
    switch (choice) {
    case ZwDialogOk: return "OK";
    case ZwDialogCancel: return "Cancel";
    case ZwDialogApply: return "Apply";
    case ZwDialogHelp: return "Help";
    default: return "none";
    }
}

class NameDialog : public ZwDialog<NameDialog> {
public:
    void createContents(Widget area) override {
        // The row is held at the top and both sides, the field at the row's
        // right: stretching the dialog widens the one-line field and leaves
        // its height alone.
        ZwArgList rowArgs;
        rowArgs.attachForm("LRT");
        ZwArgList fieldArgs;
        fieldArgs.attachForm("R");
        Widget label = nullptr;
        Widget row = ZwCreateLabeledTextField(area, "name", rowArgs, "Name:", 20, &field, &label,
                                              &fieldArgs);
        XtManageChild(row);
    }
    // Null until createContents() has run; dialog() reads the text through it afterwards.
    Widget field = nullptr;
};

int dialog(int argc, char** argv, Widget topLevel) {
    NameDialog d;
    d.setTitle("Name Dialog");
    // Without an argument the kind is 2. Text that is not a number gives 0, as atoi does.
    d.setButtons(argc > 0 ? std::atoi(argv[0]) : 2);
    d.setHelp(argc > 1 && std::strcmp(argv[1], "help") == 0);
    d.create(dialogParent(topLevel), "nameDialog");
    announceReady(topLevel);
    int choice = d.runModalAndHide();
    // The dialog is only hidden at this point, so its text field still exists and can be read
    // whatever the choice was.
    driverSay(std::string(choiceName(choice)) + " name=" + ZwGetText(d.field).chars());
    return 0;
}

int message(int argc, char** argv, Widget topLevel) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: varko_widget_driver message <kind> [text]\n");
        return 2;
    }
    std::string kind = argv[0];
    const char* text = argc > 1 ? argv[1] : "DOF data has changed.  Open file anyway?";
    Widget parent = dialogParent(topLevel);
    // Set up ahead of the box, because each call below waits for the answer.
    announceReady(topLevel);
    if (kind == "error" || kind == "info") {
        (kind == "error" ? ZwShowErrorOk : ZwShowInfoOk)(parent, text);
        driverSay("done");
    } else if (kind == "warning") {
        // Starts as true and is printed after the box has closed, so "show again 0" means that the
        // box changed it.
        bool again = true;
        ZwShowWarningOk(parent, text, &again);
        driverSay("done");
        driverSay(std::string("show again ") + (again ? "1" : "0"));
    } else if (kind == "yesno" || kind == "yesnocancel" || kind == "yesnotoall") {
        // The answer is printed as the plain number the box function returns; a test has to know
        // the numbers for each kind.
        int answer = kind == "yesno"       ? ZwAskYesNo(parent, text)
                     : kind == "yesnocancel" ? ZwAskYesNoCancel(parent, text)
                                             : ZwAskYesNoToAllNoCancel(parent, text);
        driverSay("answer " + std::to_string(answer));
    } else if (kind == "toggle") {
        int state = 0;
        int answer = ZwAskQuestionWithToggle(parent, text, "Apply to all", &state, "Yes", "No");
        driverSay("answer " + std::to_string(answer));
        driverSay("toggle " + std::to_string(state));
    } else {
        std::fprintf(stderr, "unknown message kind: %s\n", kind.c_str());
        return 2;
    }
    return 0;
}

int exception(int argc, char** argv, Widget topLevel) {
    ZtErrorState state;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        // "w:low" becomes the warning "low" and "e:bad" the error "bad". Text with neither prefix
        // is taken whole as an error. Pushing in argument order makes the first argument the
        // oldest message.
        if (std::strncmp(a, "w:", 2) == 0)
            state.pushWarning(a + 2);
        else
            state.pushError(std::strncmp(a, "e:", 2) == 0 ? a + 2 : a);
    }
    Widget parent = dialogParent(topLevel);
    announceReady(topLevel);
    driverSay("result " + std::to_string(ZwShowErrorState(state, parent)));
    return 0;
}

int text(int argc, char** argv, Widget topLevel) {
    int lines = argc > 0 ? std::atoi(argv[0]) : 30;
    ZwScrolledTextDialog d;
    d.setTitle("Text");
    d.setButtons(3);
    d.columns = 40;
    d.rows = 10;
    d.editable = 0;
    d.create(dialogParent(topLevel), "textDialog");
    for (int i = 1; i <= lines; ++i) d.appendText(("line " + std::to_string(i) + "\n").c_str());
    // Brings the first line back into view, wherever adding the lines has left the text scrolled.
    d.showPosition(0);
    announceReady(topLevel);
    driverSay(choiceName(d.runModalAndHide()));
    return 0;
}

// --- Forms and fields in a window of their own

void onLeftResized(Widget w, XtPointer lastWidth, XEvent* event, Boolean*) {
    // StructureNotifyMask also delivers map, unmap and other events, for which xconfigure would
    // not be valid.
    if (event->type != ConfigureNotify) return;
    auto* last = static_cast<int*>(lastWidth);
    // A move or a change of height alone also arrives as ConfigureNotify; only a new width is
    // reported.
    if (event->xconfigure.width == *last) return;
    *last = event->xconfigure.width;
    if (XtIsRealized(w)) driverSay("left " + std::to_string(*last));
}

int sash(int, char**, Widget topLevel) {
    Widget form = XtVaCreateWidget("sashHolder", xmFormWidgetClass, topLevel, XmNwidth, 400,
                                   XmNheight, 200, nullptr);
    static ZwSashForm sashForm;   // lives as long as the program
    // A margin, so that the holder's own window is exposed ("ready").
    ZwArgList args;
    args.attachFormOffset("LRTB", 4);
    sashForm.create(form, "sashForm", args);
    XtVaSetValues(sashForm.leftPane(), XmNwidth, 150, nullptr);
    // No label text is set, so Motif shows the widget's name; that is why the name contains a
    // space.
    XtVaCreateManagedWidget("Left pane", xmLabelWidgetClass, sashForm.leftPane(), nullptr);
    XtVaCreateManagedWidget("Right pane", xmLabelWidgetClass, sashForm.rightPane(), nullptr);
    // Static because the event handler keeps its address. No real width equals -1, so the first
    // size that arrives is reported too, before any drag.
    static int lastWidth = -1;
    XtAddEventHandler(sashForm.leftPane(), StructureNotifyMask, False, onLeftResized, &lastWidth);
    // Managed last, once both panes have their contents, so that the first layout already includes
    // them.
    sashForm.manage();
    // No return value follows: the command counts on driverRun() not coming back.
    driverRun("Sash Form", form);
}

void onSpreadButton(Widget w, XtPointer, XtPointer) {
    driverSay(XtName(w));
    // The first click ends the whole program, so one run prints one name.
    std::exit(0);
}

int spread(int argc, char** argv, Widget topLevel) {
    int count = argc > 0 ? std::atoi(argv[0]) : 3;
    Widget form = XtVaCreateWidget("spreadHolder", xmFormWidgetClass, topLevel, XmNwidth, 400,
                                   XmNheight, 80, nullptr);
    static ZwSpreadForm row;
    ZwArgList args;
    args.attachFormOffset("LRTB", 4);
    row.create(form, "spreadForm", args);
    for (int i = 1; i <= count; ++i) {
        // The name serves as the button's label and as the text printed on a click: button1,
        // button2 and so on.
        std::string name = "button" + std::to_string(i);
        Widget b = XtVaCreateManagedWidget(name.c_str(), xmPushButtonWidgetClass, row.widget, nullptr);
        XtAddCallback(b, XmNactivateCallback, onSpreadButton, nullptr);
    }
    row.manage();
    driverRun("Spread Form", form);
}

// The callback is registered without client data, so number() leaves the limits here before the
// window opens.
int numberMinimum = 0, numberMaximum = 0;

void onNumber(Widget field, XtPointer, XtPointer) {
    int value = 0;
    // A false result covers whatever the field does not accept; value is not printed then, as it
    // may not have been set.
    if (ZwGetTextInt(field, "Count", &value, numberMinimum, numberMaximum))
        driverSay("value " + std::to_string(value));
    else
        driverSay("refused");
}

int number(int argc, char** argv, Widget topLevel) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: varko_widget_driver number <min> <max>\n");
        return 2;
    }
    numberMinimum = std::atoi(argv[0]);
    numberMaximum = std::atoi(argv[1]);
    Widget form = XtVaCreateWidget("numberHolder", xmFormWidgetClass, topLevel, XmNwidth, 300,
                                   nullptr);
    ZwArgList rowArgs;
    rowArgs.attachFormOffset("LRTB", 10);
    Widget field = nullptr, label = nullptr;
    Widget row = ZwCreateLabeledTextField(form, "count", rowArgs, "Count:", 10, &field, &label);
    XtManageChild(row);
    // Motif calls this when Return is pressed in the field.
    XtAddCallback(field, XmNactivateCallback, onNumber, nullptr);
    driverRun("Number", form);
}

// The first string gives width 16, height 16, 3 colours and 1 character per pixel; then come the 3
// colour lines and 16 rows of 16 characters. These counts must agree when the picture is edited.
// "none" leaves a pixel transparent, and the other two colours are named after widget colour
// resources instead of being fixed.
const char* const picture[] = {
    "16 16 3 1",
    "  c none",
    "X c foreground",
    "o c bottomShadowColor",
    "                ",
    "      XXXX      ",
    "    XXooooXX    ",
    "   XooooooooX   ",
    "  XooooooooooX  ",
    "  XooooooooooX  ",
    " XooooooooooooX ",
    " XooooooooooooX ",
    " XooooooooooooX ",
    " XooooooooooooX ",
    "  XooooooooooX  ",
    "  XooooooooooX  ",
    "   XooooooooX   ",
    "    XXooooXX    ",
    "      XXXX      ",
    "                ",
};

int xpm(int, char**, Widget topLevel) {
    Widget form = XtVaCreateWidget("xpmHolder", xmFormWidgetClass, topLevel, XmNwidth, 200,
                                   XmNheight, 60, nullptr);
    Widget label = XtVaCreateManagedWidget("pictureLabel", xmLabelWidgetClass, form, XmNtopAttachment,
                                           XmATTACH_FORM, XmNtopOffset, 10, XmNleftAttachment,
                                           XmATTACH_FORM, XmNleftOffset, 10, nullptr);
    // The left side is attached to the label, so the label has to be created first.
    Widget button = XtVaCreateManagedWidget("pictureButton", xmPushButtonWidgetClass, form,
                                            XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 10,
                                            XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, label,
                                            XmNleftOffset, 20, nullptr);
    static ZwButtonPixmaps forLabel(picture, "picture", nullptr, nullptr);
    static ZwButtonPixmaps forButton(picture, "picture", nullptr, nullptr);
    forLabel.apply(label);
    forButton.apply(button);
    driverRun("Pictures", form);
}

struct DialogCommand {
    const char* name;
    const char* usage;
    int (*main)(int argc, char** argv, Widget topLevel);
};

// The one list of subcommands: both the lookup and the usage text read it, so a new command needs
// only its function and a row here.
const DialogCommand dialogCommands[] = {
    {"dialog", "dialog [kind 0-5] [help]", dialog},
    {"message", "message error|warning|info|yesno|yesnocancel|yesnotoall|toggle [text]", message},
    {"exception", "exception <e|w>:<text>... (oldest first)", exception},
    {"text", "text [lines]", text},
    {"sash", "sash", sash},
    {"spread", "spread [count]", spread},
    {"number", "number <min> <max>", number},
    {"xpm", "xpm", xpm},
};

}  // namespace

// argv[1] is the subcommand and must be present. The command sees only what follows it: for
// "number 1 9" argc is 4, and number() gets 2 with "1" as its argv[0]. A result of -1 means the
// name is not in the table, which differs from the 0 and 2 that the commands return.
int runDialogCommand(int argc, char** argv, Widget topLevel) {
    for (const DialogCommand& c : dialogCommands)
        if (std::strcmp(argv[1], c.name) == 0) return c.main(argc - 2, argv + 2, topLevel);
    return -1;
}

// Prints the usage lines in table order, indented to fit under a heading written by the caller.
void printDialogUsage(FILE* out) {
    for (const DialogCommand& c : dialogCommands) std::fprintf(out, "  %s\n", c.usage);
}
