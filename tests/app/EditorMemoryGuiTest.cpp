// Commands on a large document or model when memory runs short: each is
// refused with a box that names it, and the editor goes on with the
// document, its edit, the tree and the model as they were. Before, memory
// refused in them ended the editor with status 134 and every edit.
//
// The editor's address space is limited to what it maps plus a little once
// the files are loaded, as on a machine whose memory other programs took
// meanwhile.
#include "tests/app/EditorJourney.h"
#include "tests/app/EditorProgram.h"

#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using vedit::Dump;
using vedit::Editor;
using vedit::examplePath;

const char kRefusalBox[] = "exceptionDialog_popup.exceptionDialog";

// The editor's address space (RLIMIT_AS) limited to what it maps now plus
// roomMb; the hard limit stays, so that the room can be given back.
bool limitRoomTo(Editor& editor, long roomMb) {
    const long mappedKb = vtest::processStatusKb("VmSize:", editor.pid());
    const rlim_t limit = static_cast<rlim_t>(mappedKb + roomMb * 1024) * 1024;
    const struct rlimit rl { limit, RLIM_INFINITY };
    return mappedKb > 0 && ::prlimit(editor.pid(), RLIMIT_AS, &rl, nullptr) == 0;
}

// A model of `bodies` bodies under the root.
std::string manyBodiesModelText(int bodies) {
    std::string text = "Zelk Graphic Model File\nv2.00\n";
    for (int id = 1; id <= bodies; ++id)
        text += "BODY {\n NAME: b" + std::to_string(id) + "\n ID: " + std::to_string(id) +
                "\n COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n }\n"
                " PARENT_NAME: GLOBAL\n}\n";
    return text;
}

// A model of one body with `bones` bones.
std::string manyBonesModelText(int bones) {
    std::string text =
        "Zelk Graphic Model File\nv2.00\nMATERIAL {\n NAME: m\n}\n"
        "BODY {\n NAME: b1\n ID: 1\n COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n"
        "  ROTATION: 0 0 0 Z Y X\n }\n PARENT_NAME: GLOBAL\n}\n";
    text +=
        "VERTICES {\n NAME: v\n COORDINATES {\n  0 0 0\n }\n}\n"
        "GEOMETRY {\n BODY: b1\n VERTICES: v\n MATERIAL_GROUP {\n  MATERIAL: m\n  BONES {\n";
    for (int i = 0; i < bones; ++i)
        text += "0 0 " + std::to_string(i) + " 1 0 " + std::to_string(i + 1) + "\n";
    return text + "  }\n }\n}\n";
}

class EditorMemoryGuiTest : public vedit::EditorJourneyTest {
protected:
    // The first body's TX ("TX: 1", the second row) to a sysvar id typed
    // into the simple panel; true once the row shows it.
    static bool editFirstTx(Editor& editor, const std::string& id) {
        return clickRow(editor, "TX: 1") && typeInto(editor, "simplePanel.textField", id) &&
               !editor.waitFor([&](const Dump& d) { return d.rowLabels()[1] == "TX: " + id; })
                    .records.empty();
    }
};

}  // namespace

// Each command on a large document or model, with 16 MB left while it
// runs: View > Hierarchy on a DOF of 10,000 body maps (70,000 rows), the
// bone options' 8 sides for a model of 20,000 bones, Tools > Add Body
// Maps... of the 12,000 bodies of a model. Each
// ended the editor with status 134 and the edit; now a box says that
// memory ran out for the command, and once it is closed the editor runs
// with the rows, the edit and the command's own controls as they were.
// The room is limited just before the command's last click or key (the
// state dumps the test reads take memory of their own) and given back once
// the box is up.
TEST_F(EditorMemoryGuiTest, ACommandMemoryCannotHoldIsRefused_ItEndedTheEditorWithTheEdits) {
    vtest::TempDir dir;
    const std::string manyMaps = dir.file("many.dof");
    vtest::writeFile(manyMaps, vtest::manyMapsDofText(10000));
    const std::string manyBodies = dir.file("bodies.mdl");
    vtest::writeFile(manyBodies, manyBodiesModelText(12000));
    const std::string manyBones = dir.file("bones.mdl");
    vtest::writeFile(manyBones, manyBonesModelText(20000));
    // The widget the command's last click goes to (none: Return).
    vedit::Record last;
    const struct {
        const char* command;  // as the box names it
        std::string model, dof;
        size_t rows;                                 // once both are shown
        std::function<bool(Editor&)> before;         // the command up to its last click or key
        std::function<bool(const Dump&)> unchanged;  // the command's controls as before
    } cases[] = {
        {"View > Hierarchy", examplePath("example.mdl"), manyMaps, 70000,
         [&](Editor& e) {
             last = clickOn(e, "viewCascade")
                        ? shown(e, "showPulldown.viewTgl").visible("showPulldown.viewTgl")
                        : vedit::Record();
             return !last.empty();
         },
         [](const Dump& d) { return d.widget("showPulldown.viewTgl")[7] == "0"; }},
        {"Options > Bones...", manyBones, examplePath("example.dof"), 90,
         [&](Editor& e) {
             last = vedit::Record();
             if (!clickOn(e, "optionsCascade") || !clickOn(e, "optionsPulldown.bonesBtn") ||
                 !clickOn(e, "sidesScaleText.text"))
                 return false;
             vgui::pressKey("End");
             vgui::pressKey("Home", {"Shift_L"});
             vgui::typeText("8");
             return !e.waitFor([](const Dump& d) {
                          return d.text("sidesScaleText.text") == "8";
                      }).records.empty();
         },
         [](const Dump& d) { return d.text("sidesScaleText.text") == "4"; }},
        // Every body of the model without a map, picked in the list (Ctrl+/
        // selects them all), each with six DOFs: 84,000 new rows.
        {"Tools > Add Body Maps...", manyBodies, examplePath("example.dof"), 12000 + 69,
         [&](Editor& e) {
             const std::string list =
                 "addBMapsDialog.innerForm.childArea.list.innerForm.scrolledListSW.scrolledList";
             const std::string ids = "addBMapsDialog.innerForm.childArea.bottomForm.textForm.text";
             if (!clickOn(e, "toolsCascade") || !clickOn(e, "toolsPulldown.addBodyMapsBtn"))
                 return false;
             for (const char* dof : {"txBtn", "tyBtn", "tzBtn"})
                 if (!clickOn(e, std::string("dofBtnsWorkArea.") + dof))
                     return false;
             if (!clickOn(e, list))
                 return false;
             vgui::pressKey("slash", {"Control_L"});
             last = e.waitForSettled([&](const Dump& d) {
                         return d.text(ids).size() > 12000 * 3;
                     }).visible("addBMapsDialog.innerForm.btnForm.AddBtn");
             return !last.empty();
         },
         [](const Dump& d) { return d.shown("addBMapsDialog"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case its own bound: an editor loading a large file under
        // the sanitizers on a busy machine takes its time.
        vgui::setWatchdog(180);
        // Memory the sanitizers hold back after it was freed (their
        // quarantine) would be unmapped while the command runs and widen
        // the room it was given by tens of megabytes.
        Editor editor({"-model", c.model, c.dof}, {"ASAN_OPTIONS=quarantine_size_mb=0"});
        ASSERT_FALSE(editor.waitFor([&](const Dump& d) { return d.rowLabels().size() == c.rows; })
                         .records.empty())
            << editor.err();
        ASSERT_TRUE(editFirstTx(editor, "55"));
        const std::vector<std::string> rows = editor.dump().rowLabels();
        ASSERT_TRUE(c.before(editor));
        ASSERT_TRUE(limitRoomTo(editor, 16));
        if (last.empty())
            vgui::pressKey("Return");
        else
            ASSERT_TRUE(vedit::click(last));
        const Window box = vgui::findTopLevel("Error");
        ASSERT_NE(box, 0u) << "no error box; the editor ended with " << editor.wait() << ": "
                           << editor.err();
        ASSERT_TRUE(limitRoomTo(editor, 1L << 30));
        const Dump d = shown(editor, kRefusalBox);
        ASSERT_FALSE(d.records.empty()) << editor.err();
        // Refused before it ran, for what it takes, or as it ran out.
        const std::string refusal = std::string("Memory ran out for ") + c.command + ": it needs ";
        std::string text = d.text(vedit::kErrorBoxText);
        for (size_t at; (at = text.find("\\n")) != std::string::npos;)
            text.replace(at, 2, " ");
        EXPECT_EQ(text.rfind(refusal, 0), 0u) << text;
        EXPECT_NE(text.find(" are available"), std::string::npos) << text;
        EXPECT_EQ(text.size() - text.rfind(" Nothing was changed."), 21u) << text;
        ASSERT_TRUE(clickOn(editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
        const Dump after =
            editor.waitForSettled([](const Dump& dump) { return !dump.shown(kRefusalBox); });
        ASSERT_FALSE(after.records.empty()) << editor.err();
        EXPECT_TRUE(editor.running());
        EXPECT_EQ(after.rowLabels(), rows) << "the tree or its edit changed";
        EXPECT_TRUE(c.unchanged(after));
    }
}
