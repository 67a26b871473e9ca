// The DOF tree driver: the editor's DOF tree with its edit panels, without
// the 3-D view, for trying them by hand or from a script.
//
//   varko_dof_driver dof <dof file> [model file]
//
// The tree is built from the DOF file (nested by the model's bodies when a
// model is given); selecting rows shows the panel the editor would show,
// and every panel callback prints one line instead of editing the tree:
//   ready / closed                      shown / closed by the window manager
//   selection <labels...>               after each change of the selection
//   panel <none|unmapped|body|term|constant|simple|combination>
//   addBodyMap <body id>
//   addTransform <body id> <RX..TZ> simple|combination
//   removeBodyMap <body id> [descendants]
//   sysVarIdChanged <id> / removeTransform / convertToCombination
//   addTerm / removeCombination / convertToSimple
//   termChanged <id> <coefficient> / removeTerm / constantChanged <value>
#include "app/DofList.h"
#include "app/EditPanels.h"
#include "app/MainWindow.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwResources.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWindows.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Flushes after every line, because stdout is block-buffered when it goes to a pipe, and a script
// waiting for "ready" or a panel line would otherwise see nothing until the buffer fills.
void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Indexes the table by the enum's value, so the order of the names must follow ZaDofType; a value
// outside 0 to 5 gives "?" instead of reading past the table.
const char* dofName(ZaDofType dof) {
    static const char* const names[] = {"RX", "RY", "RZ", "TX", "TY", "TZ"};
    return dof >= 0 && dof <= 5 ? names[dof] : "?";
}

// The main window's logic over the tree and the panels; the 3-D view and
// the questions are left out.
class DriverWindow : public MainWindow {
public:
    // Creates the list before the panel area, because the area's left edge is attached to the
    // list's widget, and the area before the six panels, which are its children. The form itself
    // stays unmanaged here; main manages it once the mapping is in the tree.
    void build(Widget parent) {
        ZwArgList formArgs;
        formArgs.add(XmNwidth, 720);
        formArgs.add(XmNheight, 480);
        form = ZwCreateFromArgList(XmCreateForm, parent, "dofDriverForm", formArgs);
        tree.list.setSelectionPolicy(2);
        tree.list.setSelectionChangedCallback(selectionChanged, this);
        ZwArgList listArgs;
        listArgs.attachForm("LTB");
        // With Motif's default fraction base of 100 the list ends at 55% of the form's width,
        // about 396 of the 720 pixels, and the panel area takes the rest.
        listArgs.attachPosition("R", 55);
        tree.create(form, "dofList", listArgs);
        ZwArgList areaArgs;
        areaArgs.attachWidget("L", tree.listWidget());
        areaArgs.attachForm("RTB");
        area = ZwCreateFromArgList(XmCreateForm, form, "panelArea", areaArgs);
        unmapped.create(area, "unMappedBodyPanel");
        body.create(area, "bodyPanel");
        simple.create(area, "simplePanel");
        comb.create(area, "combPanel");
        term.create(area, "svTermPanel");
        constant.create(area, "constPanel");
        XtManageChild(area);
        connect();
        tree.list.manage();
    }
    // The lambdas capture nothing, so those that need the window get it from the panel's userData
    // through the void pointer and cast it back. It must therefore be stored as a plain
    // DriverWindow pointer in every panel. What the user entered is read from the panel passed as
    // the first argument.
    void connect() {
        unmapped.userData = body.userData = simple.userData = comb.userData = term.userData =
            constant.userData = this;
        unmapped.addBodyMap = [](UnMappedBodyPanel*, void* w) {
            say("addBodyMap " + std::to_string(static_cast<DriverWindow*>(w)->firstBodyId()));
        };
        body.addTransform = [](BodyPanel* p, void* w) {
            say("addTransform " + std::to_string(static_cast<DriverWindow*>(w)->firstBodyId()) +
                " " + dofName(p->chosenDofType) +
                (p->linearCombination() ? " combination" : " simple"));
        };
        body.removeBodyMap = [](BodyPanel* p, void* w) {
            say("removeBodyMap " + std::to_string(static_cast<DriverWindow*>(w)->firstBodyId()) +
                (p->withDescendants ? " descendants" : ""));
        };
        simple.sysVarIdChanged = [](SimplePanel* p, void*) {
            say("sysVarIdChanged " + std::to_string(p->sysVarId));
        };
        simple.removeTransform = [](SimplePanel*, void*) { say("removeTransform"); };
        simple.convertToCombination = [](SimplePanel*, void*) { say("convertToCombination"); };
        comb.addTerm = [](CombPanel*, void*) { say("addTerm"); };
        comb.removeCombination = [](CombPanel*, void*) { say("removeCombination"); };
        comb.convertToSimple = [](CombPanel*, void*) { say("convertToSimple"); };
        term.termChanged = [](SVTermPanel* p, void*) {
            std::ostringstream s;
            // A stream prints a coefficient of 0.5 as "0.5", where std::to_string would print
            // "0.500000".
            s << "termChanged " << p->sysVarId << " " << p->coefficient;
            say(s.str());
        };
        term.removeTerm = [](SVTermPanel*, void*) { say("removeTerm"); };
        constant.constantChanged = [](ConstPanel* p, void*) {
            std::ostringstream s;
            s << "constantChanged " << p->constant;
            say(s.str());
        };
    }
    // Takes the body from the first selected row only, through BodyItemOf, even when several rows
    // are selected. The result is -1 when nothing is selected or the row yields no body item, so a
    // script can meet -1 as a body id.
    int firstBodyId() {
        ZtDArray<ZwHListItem*> items = tree.list.selectedItems();
        MotifBodyItem* item = items.count > 0 ? BodyItemOf(items.items[0]) : nullptr;
        return item ? item->bodyId : -1;
    }
    // Static, so that it can be registered as a plain callback; build passes the window as the
    // client pointer. It prints the selection line first and the panel line second, which is the
    // order a script can rely on.
    static void selectionChanged(ZwHList2* list, void* self) {
        std::string line = "selection";
        ZtDArray<ZwHListItem*> items = list->selectedItems();
        for (int i = 0; i < items.count; ++i)
            line += std::string(" ") + items.items[i]->label().chars();
        say(line);
        auto* w = static_cast<DriverWindow*>(self);
        // Reset before the update, because only showPanel writes the name and hidePanels leaves it
        // alone. Without this, a selection that shows no panel would report the one from the
        // previous selection.
        w->shownPanel = "none";
        w->updatePanelForSelection();
        say("panel " + w->shownPanel);
    }

    // --- MainWindow
    ZtDArray<ListItem*> selectedItems() override {
        // Keeps the list's order and count: a row that is not a ListItem would come through as a
        // null entry, not be dropped.
        ZtDArray<ListItem*> out;
        ZtDArray<ZwHListItem*> items = tree.list.selectedItems();
        for (int i = 0; i < items.count; ++i)
            out.append(dynamic_cast<ListItem*>(items.items[i]));
        return out;
    }
    void showUnMappedBodyPanel(ListItem*) override { showPanel(unmapped, "unmapped"); }
    // Every question is answered with no, so a step that depends on a yes is not carried out here.
    bool askQuestion(const ZtStr&) override { return false; }
    void showErrors() override { ZtGlobalErrorState.reportTo(std::cerr); }
    void prepareViewMapping(ZaMapping&) override {}
    void takeViewMapping() override {}
    ZaMapping currentMapping() override {
        ZaMapping out;
        tree.exportMapping(out);
        return out;
    }
    // Empties the tree before filling it, so rows of an earlier mapping do not remain, and
    // refreshes the body names once the rows exist. It reports success in every case and leaves
    // the error state untouched.
    bool setListFromMapping(const ZaMapping& mapping, const char*, ZtErrorState&) override {
        tree.clear();
        tree.setMapping(mapping);
        tree.refreshBodyNames();
        return true;
    }
    void updateTitle() override {}
    bool isViewShown() override { return false; }
    void hidePanels() override {
        unmapped.hide();
        body.hide();
        simple.hide();
        comb.hide();
        term.hide();
        constant.hide();
    }
    void renumberSysVar(int oldId, int newId) override { tree.renumberSysVar(oldId, newId); }
    void renumberSysVars(const ZtArray<int>& table) override { tree.renumberSysVars(table); }
    void showSimplePanel() override { showPanel(simple, "simple"); }
    void setSimplePanelSingle(bool single) override { simple.single = single; }
    void setSimplePanelSysVarId(int id) override { simple.setSysVarId(id); }
    void selectBodyInView(int) override {}
    void showView() override {}
    void hideView() override {}
    // Without a model file no bodies are read, so this is false and the body panel does not offer
    // the descendants choice.
    bool isModelLoaded() override { return tree.modelBodies.bodies.count > 0; }
    void setViewActive(bool) override {}
    void clearViewSelection() override {}
    void resetViewHighlight() override {}
    ZtStr currentDirectory() override { return ZtCurrentDir(); }
    void showViewSysVars(const ZtDArray<int>&, int) override {}
    void showConstPanel(bool, ListItem* item) override {
        // The item must be a ConstantItem, since the result of the cast is used unchecked. The
        // value is put into the panel before it is shown; the term panel below follows the same
        // two rules with CoefficientItem.
        constant.setConstant(dynamic_cast<ConstantItem*>(item)->constant);
        showPanel(constant, "constant");
    }
    void showSVTermPanel(bool, ListItem* item) override {
        auto* t = dynamic_cast<CoefficientItem*>(item);
        term.setSysVarId(t->sysVarId);
        term.setCoefficient(t->coefficient);
        showPanel(term, "term");
    }
    void showBodyPanel(bool, ListItem* item, const ZtDArray<ListItem*>&) override {
        auto* b = dynamic_cast<MotifBodyItem*>(item);
        // Each DOF the body already has is made insensitive, so it cannot be added twice: a body
        // with RX and TZ leaves RY, RZ, TX and TY to choose from.
        for (int dof = 0; dof < 6; ++dof)
            body.setDofSensitive(static_cast<ZaDofType>(dof),
                                 !b->hasTransform(static_cast<ZaDofType>(dof)));
        body.setDescendantsAllowed(isModelLoaded());
        showPanel(body, "body");
    }
    void showCombPanel(bool, ListItem*) override { showPanel(comb, "combination"); }

    // Every panel is shown through here, so that the name selectionChanged prints matches the
    // panel last shown.
    void showPanel(Panel& panel, const char* name) {
        panel.show();
        shownPanel = name;
    }

    Widget form = nullptr;
    Widget area = nullptr;  // where the panels lie, partly bare
    DofList tree;
    UnMappedBodyPanel unmapped;
    BodyPanel body;
    SimplePanel simple;
    CombPanel comb;
    SVTermPanel term;
    ConstPanel constant;
    std::string shownPanel = "none";
};

// Removes itself at the first Expose event, so "ready" is printed once however often the window is
// uncovered. The removal must name the same procedure and client data as the registration in main,
// or Xt ignores it.
void onFirstExpose(Widget widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type != Expose)
        return;
    XtRemoveEventHandler(widget, ExposureMask, False, onFirstExpose, nullptr);
    say("ready");
}

void onClose(Widget, XtPointer, XtPointer) {
    say("closed");
    // XtAppMainLoop does not return by itself here, so the exit is what ends the program, with
    // status 0.
    std::exit(0);
}

// Status 2 marks a wrong command line, as distinct from 1 for a file that could not be read.
int usage() {
    std::fprintf(stderr, "usage: varko_dof_driver dof <dof file> [model file]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    ZwSetCompactDialogs(1);
    ZwSetCompactLists(1);
    ZwSetShadowThickness(1);
    ZwSetHighlightThickness(1);
    XtAppContext app = nullptr;
    Widget topLevel = XtOpenApplication(&app, ZwApplicationClass, nullptr, 0, &argc, argv, nullptr,
                                        applicationShellWidgetClass, nullptr, 0);
    // Checked only after XtOpenApplication, which takes the toolkit's own options such as -display
    // out of argc and argv; what remains are the driver's words.
    if (argc < 3 || std::strcmp(argv[1], "dof") != 0)
        return usage();

    ZaMapping mapping;
    if (!mapping.read(ZtStr(argv[2]), true)) {
        ZtReportErrors();
        return 1;
    }
    static DriverWindow window;  // lives as long as the program
    // The model's bodies and the nested flag are set before the mapping is handed to the window,
    // so that the rows can be nested as they are built.
    if (argc > 3) {
        if (!window.tree.modelBodies.readModelFile(argv[3])) {
            ZtReportErrors();
            return 1;
        }
        window.tree.nested = true;
    }
    window.build(topLevel);
    window.setMapping(mapping, ZtStr(argv[2]));

    // With XmDO_NOTHING Motif leaves the shell alone when the window manager closes it, and
    // onClose decides what happens.
    XtVaSetValues(topLevel, XtNtitle, "DOF Tree", XmNdeleteResponse, XmDO_NOTHING, nullptr);
    ZwAddDeleteWindowCallback(topLevel, onClose, nullptr);
    // Added before the shell is realized, so the first exposure cannot be missed. The area serves
    // because part of it stays bare; a window fully covered by its children gets no Expose events.
    XtAddEventHandler(window.area, ExposureMask, False, onFirstExpose, nullptr);
    XtManageChild(window.form);
    XtRealizeWidget(topLevel);
    XtAppMainLoop(app);
    return 0;
}
