// What the tests of the Motif main window share: a window built under a
// shell of its own and shown, DOF text fixtures, and reading the tree back.
#pragma once

#include "tests/app/DofTestSupport.h"
#include "tests/support/RunFolder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"
#include "tests/widgets/MessageBoxAnswers.h"

#include "app/MotifMainWindow.h"

#include "base/ZtErrorState.h"

#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mwtest {

// The file dialogs start in the DOF and model folders of the data
// directory, and offer to create them when missing: the program gets a
// base directory of its own, with both folders, before anything reads the
// layout (which keeps what it found first).
inline void useOwnDataDirectory() {
    static std::string base;
    if (!base.empty())
        return;
    // In the run folder, which goes at exit and, after an abnormal end,
    // with the next test program's start.
    base = vtest::runFolder() + "/main-window-data";
    std::filesystem::create_directories(base + "/workspace/default/model");
    std::filesystem::create_directories(base + "/workspace/default/dof");
    setenv("HALVERN_DIR", base.c_str(), 1);
}

// Body 3 with TX 1 and the combination RZ 2*1.5 + 3*-0.5 + 0.25, body 7
// with RX 4, the undriven kinds filled in as a file holds them.
inline ZaMapping twoBodies() {
    using namespace doftest;
    return mappingOf({fullBodyMap(3, {S(TX, 1), C(RZ, {{2, 1.5f}, {3, -0.5f}}, 0.25f)}),
                      fullBodyMap(7, {S(RX, 4)})});
}

// What a box said and how often one came up.
struct Seen {
    std::string text;
    int count = 0;
};

// Schedules: once a box named name is up below root (a message box such as
// "questionMessageBox", or "exceptionDialog"), keep its text and press the
// button ("OK" is Yes, "Cancel" is No, "CloseBtn" closes the exception
// dialog, "close" is the window manager's close). Looks every 20 ms for as
// long as a wait for a state lasts. meanwhile, when given, runs while the
// box is up, before the answer.
inline void answerWhenUp(Widget root, const std::string& name, const std::string& button,
                         Seen* seen, std::function<void()> meanwhile = {},
                         int tries = vgui::kStateWaitMs / 20) {
    vgui::after(20, [=] {
        Widget box = vgui::findViewable(root, name.c_str());
        if (!box) {
            if (tries > 0)
                answerWhenUp(root, name, button, seen, meanwhile, tries - 1);
            return;
        }
        seen->text = name == "exceptionDialog" ? vgui::fieldText(vgui::find(box, "text"))
                                               : vgui::messageOf(box);
        ++seen->count;
        if (meanwhile)
            meanwhile();
        if (button == "close")
            vgui::sendDeleteWindow(XtParent(box));
        else
            vgui::click(vgui::find(box, button.c_str()));
    });
}

// The first item below from whose label, without its leading blanks, is
// the label.
inline ZwHListItem* itemLabelled(ZwHListItem* from, const std::string& label) {
    for (ZwHListItem* child : from->children().items()) {
        std::string text = child->label().chars();
        while (!text.empty() && text.front() == ' ')
            text.erase(0, 1);
        if (text == label)
            return child;
        if (ZwHListItem* found = itemLabelled(child, label))
            return found;
    }
    return nullptr;
}

class MainWindowGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        useOwnDataDirectory();
        ZtGlobalErrorState.clear();
        shell = makeShell("mainShell", "Varko | Halvern");
        window = std::make_unique<MotifMainWindow>(shell);
        window->buildWidgets(shell, "mainWindow");
        window->manage();
        XtVaSetValues(shell, XmNwidth, 900, XmNheight, 900, nullptr);
        ASSERT_TRUE(vgui::show(shell));
    }
    void TearDown() override {
        window.reset();
        ZtGlobalErrorState.clear();
        vgui::GuiTest::TearDown();
    }

    // The document written to a file of the directory.
    std::string writeDof(const ZaMapping& mapping, const std::string& name = "start.dof") {
        const std::string path = dir.file(name);
        mapping.write(path.c_str());
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
        return path;
    }
    // The same, opened as the stored document.
    std::string openDoc(const ZaMapping& mapping, const std::string& name = "start.dof") {
        const std::string path = writeDof(mapping, name);
        EXPECT_TRUE(window->openDofFile(path.c_str(), ZtGlobalErrorState))
            << (ZtGlobalErrorState.message() ? ZtGlobalErrorState.message()->text().chars() : "");
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
        ZtGlobalErrorState.clear();
        return path;
    }
    std::vector<std::string> lines() const { return doftest::treeLines(window->tree); }
    Widget find(const char* name) { return vgui::find(shell, name); }
    // Activates a menu entry as a click on it does.
    void activate(const char* name) {
        XtCallCallbacks(find(name), XmNactivateCallback, nullptr);
        vgui::processEvents();
    }
    void toggle(const char* name, bool on) {
        XmToggleButtonSetState(find(name), on, True);
        vgui::processEvents();
    }
    // Selects the rows with these labels (trimmed), with notification.
    void select(std::initializer_list<const char*> labels) {
        window->tree.list.deselectAll(true);
        for (const char* label : labels) {
            ZwHListItem* item = itemLabelled(window->tree.list.root(), label);
            ASSERT_TRUE(item) << label;
            window->tree.list.selectItem(item, true);
        }
        vgui::processEvents();
    }
    static ZwHListItem* itemLabelled(ZwHListItem* from, const std::string& label) {
        return mwtest::itemLabelled(from, label);
    }
    // The panel shown: its form's name, or "" for none.
    std::string shownPanel() const {
        for (int i = 0; i < window->panels.count; ++i)
            if (window->panels.items[i]->shown)
                return XtName(window->panels.items[i]->form);
        return "";
    }
    // Runs the command; a question it puts up is answered No and counted.
    // The look for the question is repeated every 20 ms while the command
    // runs, so that a slow machine that shows the box late still gets its
    // answer (the command does not return before it is answered).
    int questionsDuring(const std::function<void()>& command) {
        int asked = 0;
        int id = 0;
        std::function<void()> look = [&] {
            if (Widget box = vgui::findViewable(shell, "questionMessageBox")) {
                ++asked;
                vgui::click(XtNameToWidget(box, "Cancel"));
            } else {
                id = vgui::after(20, look);
            }
        };
        id = vgui::after(20, look);
        command();
        vgui::processEvents();
        vgui::cancel(id);
        return asked;
    }
    // The DOF file dialog's selection set to the path and OK pressed.
    void chooseDof(const std::string& path) { choose(window->dofDialog, path); }
    void choose(ZwFSDialog& dialog, const std::string& path) {
        ASSERT_TRUE(dialog.isShown());
        XmTextFieldSetString(dialog.selectionText, const_cast<char*>(path.c_str()));
        ZwPressOk(&dialog);
        vgui::processEvents();
    }
    std::string title() {
        vgui::processEvents();
        return vgui::shellTitle(shell);
    }
    // Save DOF As... through its dialog to a new file: "" when the dialog
    // went away, else the text of the error box the save put up (closed at
    // once; an answer the test scheduled before may close it first).
    std::string saveDofAs(const std::string& path) {
        activate("saveDOFAsBtn");
        saveError = Seen();
        answerWhenUp(shell, "exceptionDialog", "CloseBtn", &saveError);
        chooseDof(path);
        if (!window->dofDialog.isShown())
            return "";
        window->dofDialog.hide();
        return saveError.count > 0 ? saveError.text : "the save dialog stayed up";
    }
    // The tree saved through the dialog and opened again shows the same
    // rows.
    void expectSavedAndReopenedAlike(const std::string& path) {
        const std::vector<std::string> rows = lines();
        ASSERT_EQ(saveDofAs(path), "");
        ASSERT_TRUE(window->openDofFile(path.c_str(), ZtGlobalErrorState))
            << (ZtGlobalErrorState.message() ? ZtGlobalErrorState.message()->text().chars() : "");
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
        EXPECT_EQ(lines(), rows);
    }

    vtest::TempDir dir;
    Seen saveError;
    Widget shell = nullptr;
    std::unique_ptr<MotifMainWindow> window;
};

}  // namespace mwtest
