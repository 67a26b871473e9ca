// The widget driver: opens one widget of the widget library on its own and
// prints what the user chose, one line per choice, so that each widget can
// be tried by hand or driven by a script (xdotool) and by the GUI tests.
//
//   varko_widget_driver <widget> [arguments]
//
// Every widget window prints "ready" once it is shown, and "closed" when the
// window manager's close (WM_DELETE_WINDOW) ends it. The look is the
// editor's (compact dialogs and lists, thickness 1).
#include "widgets/ZwAccelerator.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwButtonBox.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWindows.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Widget topLevel = nullptr;
XtAppContext appContext = nullptr;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void onFirstExpose(Widget widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type != Expose) return;
    XtRemoveEventHandler(widget, ExposureMask, False, onFirstExpose, nullptr);
    say("ready");
}

void onClose(Widget, XtPointer, XtPointer) {
    say("closed");
    std::exit(0);
}

// Shows the top-level shell with the given title and content, then runs
// the event loop until a choice or a close ends the program.
[[noreturn]] void run(const char* title, Widget content) {
    XtVaSetValues(topLevel, XtNtitle, title, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    ZwAddDeleteWindowCallback(topLevel, onClose, nullptr);
    XtAddEventHandler(content, ExposureMask, False, onFirstExpose, nullptr);
    XtManageChild(content);
    XtRealizeWidget(topLevel);
    XtAppMainLoop(appContext);
    std::exit(0);
}

// --- buttonbox [kind] [help]: a labelled text field over a dialog button
// box of the kind (0 to 5); a press prints the button's label and the text,
// "<label> name=<text>", and ends the program.

Widget nameField = nullptr;

void onButton(Widget button, XtPointer, XtPointer) {
    char* text = XmTextFieldGetString(nameField);
    XmString label = nullptr;
    XtVaGetValues(button, XmNlabelString, &label, nullptr);
    char* labelText = nullptr;
    XmStringGetLtoR(label, const_cast<char*>(XmFONTLIST_DEFAULT_TAG), &labelText);
    say(std::string(labelText ? labelText : "?") + " name=" + (text ? text : ""));
    XtFree(labelText);
    XmStringFree(label);
    XtFree(text);
    std::exit(0);
}

int buttonBox(int argc, char** argv) {
    int kind = argc > 0 ? std::atoi(argv[0]) : 2;
    bool help = argc > 1 && std::strcmp(argv[1], "help") == 0;
    // Wide enough for six buttons: the box itself never asks to grow.
    Arg formArgs[1];
    XtSetArg(formArgs[0], XmNwidth, 420);
    Widget form = XmCreateForm(topLevel, const_cast<char*>("buttonBoxForm"), formArgs, 1);
    ZwArgList rowArgs;
    rowArgs.attachFormOffset("LRT", 10);
    Widget label;
    Widget row = ZwCreateLabeledTextField(form, "name", rowArgs, "Name:", 20, &nameField, &label);
    XtManageChild(row);
    static ZwButtonBox box(kind);   // lives as long as the program
    box.help = help;
    box.create(form, "buttonBox", row, 10);
    for (int i = 0; i < box.buttons.count; ++i)
        XtAddCallback(box.buttons.items[i], XmNactivateCallback, onButton, nullptr);
    box.manage();
    run("Button Box", form);
}

// --- accelerator <text>: a text field, a push button and a toggle; the
// button takes the accelerator text, the toggle "Ctrl<Key>t". Each
// activation prints "activated" or "toggled <state>".

void onActivated(Widget, XtPointer, XtPointer) { say("activated"); }

void onToggled(Widget, XtPointer, XtPointer data) {
    auto* cbs = static_cast<XmToggleButtonCallbackStruct*>(data);
    say(cbs->set ? "toggled on" : "toggled off");
}

int accelerator(int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: varko_widget_driver accelerator <text>\n");
        return 2;
    }
    Widget form = XmCreateForm(topLevel, const_cast<char*>("acceleratorForm"), nullptr, 0);
    ZwArgList textArgs;
    textArgs.attachFormOffset("LRT", 10);
    Widget text = ZwCreateManagedFromArgList(XmCreateTextField, form, "text", textArgs);
    ZwSetTextEditable(text, 1);
    ZwArgList buttonArgs;
    buttonArgs.attachFormOffset("L", 10);
    buttonArgs.attachWidgetOffset("T", text, 10);
    buttonArgs.add(XmNlabelString, buttonArgs.addXmString(argv[0]));
    Widget button = ZwCreateManagedFromArgList(XmCreatePushButton, form, "button", buttonArgs);
    XtAddCallback(button, XmNactivateCallback, onActivated, nullptr);
    ZwArgList toggleArgs;
    toggleArgs.attachFormOffset("B", 10);
    toggleArgs.attachWidgetOffset("L", button, 10);
    toggleArgs.attachWidgetOffset("T", text, 10);
    Widget toggle = ZwCreateManagedFromArgList(XmCreateToggleButton, form, "toggle", toggleArgs);
    XtAddCallback(toggle, XmNvalueChangedCallback, onToggled, nullptr);
    if (!ZwAddAccelerator(button, argv[0])) return 1;
    ZwAddAccelerator(toggle, "Ctrl<Key>t");
    run("Accelerator", form);
}

struct Command {
    const char* name;
    const char* usage;
    int (*main)(int argc, char** argv);
};

const Command commands[] = {
    {"buttonbox", "buttonbox [kind 0-5] [help]", buttonBox},
    {"accelerator", "accelerator <text>", accelerator},
};

int usage() {
    std::fprintf(stderr, "usage: varko_widget_driver <widget> [arguments]\nwidgets:\n");
    for (const Command& c : commands) std::fprintf(stderr, "  %s\n", c.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    ZwSetCompactDialogs(1);
    ZwSetCompactLists(1);
    ZwSetShadowThickness(1);
    ZwSetHighlightThickness(1);
    topLevel = XtOpenApplication(&appContext, "Varko", nullptr, 0, &argc, argv, nullptr,
                                 applicationShellWidgetClass, nullptr, 0);
    if (argc < 2) return usage();
    for (const Command& c : commands)
        if (std::strcmp(argv[1], c.name) == 0) return c.main(argc - 2, argv + 2);
    return usage();
}
