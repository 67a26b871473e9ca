// What the journeys through the editor program share: a GoogleTest fixture
// on the test server whose helpers act as a user does (through the dump of
// tests/app/EditorProgram.h and XTest): wait for a widget, click it, find
// and click a tree row, type into a field, answer a question.
//
//     class MyJourneyGuiTest : public vedit::EditorJourneyTest {};
//     TEST_F(MyJourneyGuiTest, OpensTheExamples) {
//         Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
//         ASSERT_TRUE(clickRow(editor, "(003) chest"));
//     }
#pragma once

#include "tests/app/EditorProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vedit {

// The text field of the file dialogs' selection.
inline const char kSelection[] = "selectionForm.selectionText";

// Absolute, as the editor names the files it opened.
inline std::string examplePath(const char* name) {
    const std::string path = vtest::dataPath(std::string("../../examples/") + name);
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// The labels of the rows under the body row with the label, up to the next
// body row.
inline Texts rowsUnder(const Dump& d, const std::string& body) {
    Texts out;
    const Texts labels = d.rowLabels();
    bool in = false;
    for (const std::string& label : labels) {
        if (label.rfind("(0", 0) == 0) {
            if (in)
                break;
            in = label == body;
            continue;
        }
        if (in)
            out.push_back(label);
    }
    return out;
}

class EditorJourneyTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        vgui::setWatchdog(180);
    }

    // The settled dump once the widget at path is managed and mapped: the
    // widget is where the dump puts it.
    static Dump shown(Editor& editor, const std::string& path) {
        return editor.waitForSettled([&](const Dump& d) { return d.shown(path); });
    }
    static Dump gone(Editor& editor, const std::string& path) {
        return editor.waitFor([&](const Dump& d) { return !d.shown(path); });
    }
    static bool clickOn(Editor& editor, const std::string& path) {
        return vedit::click(shown(editor, path).visible(path));
    }
    // Clicks the row with the label once it is there, scrolling the tree a
    // page at a time (a click in the scroll bar's trough) until it is in
    // view.
    static bool clickRow(Editor& editor, const std::string& label) {
        for (int page = 0; page < 40; ++page) {
            const Dump d =
                editor.waitForSettled([&](const Dump& dump) { return rowOf(dump, label) >= 0; });
            const int row = rowOf(d, label);
            if (row < 0)
                return false;
            if (d.row(row)[5] != "-")
                return vedit::click(d.row(row));
            int first = -1;
            for (const vedit::Record& r : d.records)
                if (r[0] == "R" && r.size() == 7 && r[5] != "-" && first < 0)
                    first = std::stoi(r[1]);
            int x, y, w, h;
            const vedit::Record bar = d.visible("hList.verticalScrollBar");
            if (bar.empty() || std::sscanf(bar[6].c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4)
                return false;
            // The trough just inside the arrows: below or above the slider.
            vgui::clickRoot(x + w / 2, row > first ? y + h - w - 3 : y + w + 3);
        }
        return false;
    }
    static int rowOf(const Dump& d, const std::string& label) {
        const Texts labels = d.rowLabels();
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i] == label)
                return static_cast<int>(i);
        return -1;
    }
    // Replaces the text of a field and presses Return; false when the
    // field does not hold the text within waitMs milliseconds.
    static bool typeInto(Editor& editor, const std::string& path, const std::string& text,
                         int waitMs = vgui::kStateWaitMs) {
        if (!clickOn(editor, path))
            return false;
        vgui::pressKey("End");
        vgui::pressKey("Home", {"Shift_L"});
        vgui::pressKey("Delete");
        vgui::typeText(text.c_str());
        const Dump d =
            editor.waitFor([&](const Dump& dump) { return dump.text(path) == text; }, waitMs);
        if (d.records.empty())
            return false;
        vgui::typeText("\n");
        return true;
    }
    // A key with Control over the tree (keys go to the window under the
    // pointer), once the window takes its keyboard shortcuts. They are
    // passive key grabs that Xt makes only when the editor handles the
    // first mapping of the window, which a settled dump comes after; until
    // then a shortcut goes to the tree as a plain key.
    static void controlKey(Editor& editor, const char* key) {
        const Dump d = shown(editor, "hList.rowWindow");
        if (d.records.empty()) {
            ADD_FAILURE() << "the window is not shown for Ctrl+" << key;
            return;
        }
        vedit::pointAt(d.visible("hList.rowWindow"));
        vgui::pressKey(key, {"Control_L"});
    }
    // Answers the question box on the screen: Yes or No.
    static bool answer(Editor& editor, bool yes) {
        return clickOn(editor, yes ? "questionMessageBox.OK" : "questionMessageBox.Cancel");
    }
};

}  // namespace vedit
