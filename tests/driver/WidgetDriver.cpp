// The widget driver: opens one widget of the widget library on its own and
// prints what the user chose, one line per choice, so that each widget can
// be tried by hand or driven by a script (xdotool) and by the GUI tests.
//
//   varko_widget_driver <widget> [arguments]
//
// Every widget window prints "ready" once it is shown, and "closed" when the
// window manager's close (WM_DELETE_WINDOW) ends it. The look is the
// editor's (compact dialogs and lists, thickness 1).
#include "tests/driver/DialogDriver.h"
#include "tests/driver/FileDriver.h"
#include "tests/driver/GLDriver.h"
#include "tests/driver/HListDriver.h"
#include "tests/driver/ListDriver.h"
#include "tests/driver/ValueDriver.h"

#include "widgets/ZwAccelerator.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwButtonBox.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwResources.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwTreeGrid.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWindows.h"
#include "widgets/ZwXmStr.h"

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
#include <vector>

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

// --- treegrid [bodies] [single|browse|multiple] [expand]: a tree grid of
// body, transform, term and constant rows (12 bodies unless given) with
// multiple-row selection unless another policy is named; "expand" starts
// every row that expands expanded. Prints
// "select <row>", "deselect <row>", "selection <rows...>", "activate <row>
// <text>", "expand <row>" and "collapse <row>" (with " control" when
// Control was held).

void onGridEvent(ZwTreeGrid* grid, void*, const ZwTreeGrid::CallbackInfo& info) {
    std::string line;
    switch (info.reason) {
    case ZwTreeGrid::ReasonSelect: line = "select " + std::to_string(info.row); break;
    case ZwTreeGrid::ReasonDeselect: line = "deselect " + std::to_string(info.row); break;
    case ZwTreeGrid::ReasonSelectionChanged:
        line = "selection";
        for (int row : grid->selectedRows()) line += " " + std::to_string(row);
        break;
    case ZwTreeGrid::ReasonActivate:
        line = "activate " + std::to_string(info.row) + " " + grid->rowText(info.row).chars();
        break;
    case ZwTreeGrid::ReasonExpand:
    case ZwTreeGrid::ReasonCollapse:
        line = (info.reason == ZwTreeGrid::ReasonExpand ? "expand " : "collapse ") +
               std::to_string(info.row);
        if (info.event && (info.event->xbutton.state & ControlMask)) line += " control";
        break;
    case ZwTreeGrid::ReasonDrawBegin:
    case ZwTreeGrid::ReasonDrawEnd: return;
    }
    say(line);
}

int treeGrid(int argc, char** argv) {
    TreeOptions options;
    if (!parseTreeOptions(argc, argv, &options))
        return 2;
    static const ZwTreeGridPolicy policies[] = {
        ZwTreeGridPolicy::SingleRow, ZwTreeGridPolicy::BrowseRow, ZwTreeGridPolicy::MultipleRows};
    const int bodies = options.bodies;
    const bool all = options.expandAll;
    Widget form = XmCreateForm(topLevel, const_cast<char*>("treeGridForm"), nullptr, 0);
    static ZwTreeGrid grid;   // lives as long as the program
    for (ZwTreeGrid::Handler* h : {&grid.selectCallback, &grid.deselectCallback,
                                   &grid.selectionChangedCallback, &grid.activateCallback,
                                   &grid.expandCallback, &grid.collapseCallback})
        h->function = onGridEvent;
    ZwArgList args;
    args.attachFormOffset("LRTB", 10);
    args.add("selectionPolicy", static_cast<int>(policies[options.policy]));
    args.add("visibleRows", 20);
    args.add(XmNwidth, 320);
    args.add("shadowThickness", ZwShadowThickness());
    grid.create(form, "treeGrid", args.args(), static_cast<Cardinal>(args.count()));
    ZwApplyScrolledWindowLook(grid.widget());

    std::vector<ZwTreeGridRowDef> rows;
    std::vector<ZwXmStr> texts;
    texts.reserve(static_cast<size_t>(bodies) * 8);
    auto row = [&](int level, bool expands, bool expanded, const std::string& text) {
        texts.emplace_back(text.c_str());
        ZwTreeGridRowDef d;
        d.level = level;
        d.expands = expands;
        d.isExpanded = expanded;
        d.string = texts.back().xmString();
        rows.push_back(d);
    };
    const char* names[] = {"Pelvis", "Spine", "Chest", "Neck", "Head", "LeftThigh", "LeftShin",
                           "LeftFoot", "RightThigh", "RightShin", "RightFoot", "LeftUpperArm"};
    for (int b = 0; b < bodies; ++b) {
        std::string name = names[b % 12];
        if (b >= 12) name += std::to_string(b / 12);
        row(1, true, all || b < 3, name + " (" + std::to_string(b + 1) + ")");
        row(2, false, false, "TX  sysvar " + std::to_string(3 * b + 1));
        row(2, true, all || b == 0, "RZ  combination");
        row(3, false, false, "0.5 * sysvar " + std::to_string(3 * b + 2));
        row(3, false, false, "-1.25 * sysvar " + std::to_string(3 * b + 3));
        row(3, false, false, "constant 0.1");
        row(2, false, false, "RX  sysvar " + std::to_string(3 * b + 3));
    }
    grid.addRows(-1, rows.data(), static_cast<int>(rows.size()));
    grid.manage();
    run("Tree Grid", form);
}

struct Command {
    const char* name;
    const char* usage;
    int (*main)(int argc, char** argv);
};

const Command commands[] = {
    {"buttonbox", "buttonbox [kind 0-5] [help]", buttonBox},
    {"accelerator", "accelerator <text>", accelerator},
    {"treegrid", "treegrid [bodies] [single|browse|multiple] [expand]", treeGrid},
    {"hlist", "hlist [bodies] [single|browse|multiple] [expand]",
     [](int argc, char** argv) { return runHListCommand(argc, argv, topLevel); }},
    {"gl", "gl", [](int argc, char** argv) { return runGLCommand(argc, argv, topLevel); }},
    {"wheel", "wheel", [](int argc, char** argv) { return runWheelCommand(argc, argv, topLevel); }},
    {"scale", "scale [places]",
     [](int argc, char** argv) { return runScaleCommand(argc, argv, topLevel); }},
    {"bones", "bones", [](int argc, char** argv) { return runBonesCommand(argc, argv, topLevel); }},
    {"list", "list [kind 0-3] [items]",
     [](int argc, char** argv) { return runListCommand(argc, argv, topLevel); }},
    {"combo", "combo [editable]",
     [](int argc, char** argv) { return runComboCommand(argc, argv, topLevel); }},
    {"fsdialog", "fsdialog [directory] [pattern]",
     [](int argc, char** argv) { return runFileDialogCommand(argc, argv, topLevel); }},
};

int usage() {
    std::fprintf(stderr, "usage: varko_widget_driver <widget> [arguments]\nwidgets:\n");
    for (const Command& c : commands) std::fprintf(stderr, "  %s\n", c.usage);
    printDialogUsage(stderr);
    return 2;
}

}  // namespace

void driverSay(const std::string& line) { say(line); }
void driverRun(const char* title, Widget content) { run(title, content); }

int main(int argc, char** argv) {
    ZwSetCompactDialogs(1);
    ZwSetCompactLists(1);
    ZwSetShadowThickness(1);
    ZwSetHighlightThickness(1);
    topLevel = XtOpenApplication(&appContext, ZwApplicationClass, nullptr, 0, &argc, argv, nullptr,
                                 applicationShellWidgetClass, nullptr, 0);
    if (argc < 2) return usage();
    for (const Command& c : commands)
        if (std::strcmp(argv[1], c.name) == 0) return c.main(argc - 2, argv + 2);
    int status = runDialogCommand(argc, argv, topLevel);
    return status >= 0 ? status : usage();
}
