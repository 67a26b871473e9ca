// What the tests of the Motif main window share: a window built under a
// shell of its own and shown, DOF text fixtures, and reading the tree back.
#pragma once

#include "tests/app/DofTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"
#include "tests/widgets/MessageBoxAnswers.h"

#include "app/MotifMainWindow.h"

#include "base/ZtErrorState.h"

#include <Xm/ToggleB.h>

#include <cstdlib>
#include <filesystem>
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
    char name[] = "/tmp/varko-main-window-XXXXXX";
    ASSERT_TRUE(mkdtemp(name));
    base = name;
    std::filesystem::create_directories(base + "/workspace/default/model");
    std::filesystem::create_directories(base + "/workspace/default/dof");
    setenv("HALVERN_DIR", base.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(base); });
}

// Body 3 with TX 1 and the combination RZ 2*1.5 + 3*-0.5 + 0.25, body 7
// with RX 4, the undriven kinds filled in as a file holds them.
inline ZaMapping twoBodies() {
    using namespace doftest;
    return mappingOf({fullBodyMap(3, {S(TX, 1), C(RZ, {{2, 1.5f}, {3, -0.5f}}, 0.25f)}),
                      fullBodyMap(7, {S(RX, 4)})});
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
    // The panel shown: its form's name, or "" for none.
    std::string shownPanel() const {
        for (int i = 0; i < window->panels.count; ++i)
            if (window->panels.items[i]->shown)
                return XtName(window->panels.items[i]->form);
        return "";
    }
    std::string title() {
        vgui::processEvents();
        return vgui::shellTitle(shell);
    }

    vtest::TempDir dir;
    Widget shell = nullptr;
    std::unique_ptr<MotifMainWindow> window;
};

}  // namespace mwtest
