// Every widget-holding class of the editor outlived by its widgets' parent
// (tests/support/gui/ParentDestroyedFirst.h): built, shown, its shell
// destroyed, later calls made, then deleted, under the sanitizers.
#include "tests/support/gui/ParentDestroyedFirst.h"

#include "tests/app/MainWindowSupport.h"
#include "tests/drawing/TwoQuadsModel.h"
#include "tests/scene/SceneFixtures.h"

#include "app/AddBodyMapsDialog.h"
#include "app/AxesSizeDialog.h"
#include "app/EditPanels.h"
#include "app/MotifMainWindow.h"
#include "app/SceneViewPanel.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagModel.h"

#include <memory>

namespace {

// Runs each dialog and panel through destroyParentFirst, which takes a heap object, a lambda that
// creates its widgets under a given form, and a lambda of calls to make once those widgets are
// gone. Few results are checked: what matters is that a call on the outlived object returns
// without reaching a destroyed widget. The main window takes its shell in its constructor, so its
// test goes through the same steps by hand.
class ParentDestroyedFirstGuiTest : public vgui::ParentDestroyedFirstTest {};

TEST_F(ParentDestroyedFirstGuiTest, AddBodyMapsDialog) {
    destroyParentFirst<AddBodyMapsDialog>(
        std::make_unique<AddBodyMapsDialog>(),
        [](AddBodyMapsDialog& d, Widget form) {
            d.create(form, "addBodyMapsDialog");
            d.show();
        },
        [](AddBodyMapsDialog& d) {
            // These calls would normally write to or read from the dialog's widgets, so each has
            // to cope with their absence.
            d.reset();
            d.show();
            ZtDArray<int> ids;
            d.parseBodyIds(ids);
            // The error state is global, so whatever the parse left there is cleared before
            // another test can see it.
            ZtGlobalErrorState.clear();
        });
}

TEST_F(ParentDestroyedFirstGuiTest, AxesSizeDialog) {
    destroyParentFirst<AxesSizeDialog>(
        std::make_unique<AxesSizeDialog>(),
        [](AxesSizeDialog& d, Widget form) {
            d.create(form, "axesSizeDialog");
            d.show();
        },
        [](AxesSizeDialog& d) { d.setValue(40); });
}

TEST_F(ParentDestroyedFirstGuiTest, UnMappedBodyPanel) {
    destroyParentFirst<UnMappedBodyPanel>(
        std::make_unique<UnMappedBodyPanel>(),
        [](UnMappedBodyPanel& p, Widget form) {
            p.create(form, "unmappedBodyPanel");
            p.show();
        },
        [](UnMappedBodyPanel& p) {
            // Hides before showing, so both directions run without widgets, the last one asking
            // for a panel that can no longer appear.
            p.hide();
            p.show();
        });
}

TEST_F(ParentDestroyedFirstGuiTest, BodyPanel) {
    destroyParentFirst<BodyPanel>(
        std::make_unique<BodyPanel>(),
        [](BodyPanel& p, Widget form) {
            p.create(form, "bodyPanel");
            p.show();
        },
        [](BodyPanel& p) {
            p.setDofSensitive(ZaDofTX, false);
            p.setDescendantsAllowed(true);
            // A query still has to return a value when there is nothing to read it from, and here
            // that is false.
            EXPECT_FALSE(p.linearCombination());
            p.hide();
        });
}

TEST_F(ParentDestroyedFirstGuiTest, SimplePanel) {
    destroyParentFirst<SimplePanel>(
        std::make_unique<SimplePanel>(),
        [](SimplePanel& p, Widget form) {
            p.create(form, "simplePanel");
            p.show();
        },
        [](SimplePanel& p) {
            p.setSysVarId(4);
            p.hide();
        });
}

TEST_F(ParentDestroyedFirstGuiTest, CombPanel) {
    destroyParentFirst<CombPanel>(
        std::make_unique<CombPanel>(),
        [](CombPanel& p, Widget form) {
            p.create(form, "combPanel");
            p.show();
        },
        [](CombPanel& p) { p.hide(); });
}

TEST_F(ParentDestroyedFirstGuiTest, SVTermPanel) {
    destroyParentFirst<SVTermPanel>(
        std::make_unique<SVTermPanel>(),
        [](SVTermPanel& p, Widget form) {
            p.create(form, "svTermPanel");
            p.show();
        },
        [](SVTermPanel& p) {
            // The id and the coefficient have separate setters, so both are called after the
            // destruction.
            p.setSysVarId(2);
            p.setCoefficient(0.5f);
            p.hide();
        });
}

TEST_F(ParentDestroyedFirstGuiTest, ConstPanel) {
    destroyParentFirst<ConstPanel>(
        std::make_unique<ConstPanel>(),
        [](ConstPanel& p, Widget form) {
            p.create(form, "constPanel");
            p.show();
        },
        [](ConstPanel& p) {
            p.setConstant(1.5f);
            p.hide();
        });
}

// The view in the panel has drawn the model: its display lists go with
// the view's context, and the panel's later calls find no widget.
TEST_F(ParentDestroyedFirstGuiTest, SceneViewPanel) {
    // The directory and the model are declared before the panel is made and outlive it, as both
    // lambdas capture the model by reference and the panel keeps using it.
    vtest::TempDir dir;
    ZagModel model;
    ASSERT_TRUE(vtest::loadModel(model, dir, "quads.mdl", vtest::twoQuadsText()));
    destroyParentFirst<SceneViewPanel>(
        std::make_unique<SceneViewPanel>(),
        [&](SceneViewPanel& p, Widget form) {
            p.create(form, "glPanel");
            p.setModel(&model);
            p.setMapping(mwtest::twoBodies());
            // In the main window the 3D toggle turns this on; with no window here, the test sets
            // it before asking for the redraw.
            p.active = true;
            p.redraw();
        },
        [&](SceneViewPanel& p) {
            // The model outlives the view's context, so its materials must not keep list ids from
            // it. Zero means no list, and a later view would then build its own.
            EXPECT_EQ(model.materials.items[0]->displayList, 0);
            p.selectBody(1);
            p.showSysVars(ZtDArray<int>(), 0);
            p.resetHighlight();
            p.resetMotion();
            // Comes last, so the panel lets go of the local model before it is deleted.
            p.setModel(nullptr);
        });
}

// Here the test owns both shell and window, so it controls the order: the shell is destroyed
// first, the window object is used, then deleted.
TEST_F(ParentDestroyedFirstGuiTest, MotifMainWindow) {
    mwtest::useOwnDataDirectory();
    Widget shell = makeShell("mainShellFirst", "Varko | Halvern");
    auto window = std::make_unique<MotifMainWindow>(shell);
    window->buildWidgets(shell, "mainWindow");
    window->manage();
    ASSERT_TRUE(vgui::show(shell));
    XtDestroyWidget(shell);
    // Handles the events left by the destruction before the window is called again.
    vgui::processEvents();
    window->unmanage();
    window->updateTitle();
    window->hidePanels();
    window.reset();
    // A second round after the delete, so that a callback or timer still pointing at the window
    // would run now, inside this test.
    vgui::processEvents();
}

}  // namespace
