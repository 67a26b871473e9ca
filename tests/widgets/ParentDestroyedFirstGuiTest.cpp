// Every widget class of the library outlived by its widgets' parent
// (tests/support/gui/ParentDestroyedFirst.h): built, shown, its shell
// destroyed, later calls made, then deleted, under the sanitizers.
#include "tests/support/gui/ParentDestroyedFirst.h"

#include "tests/support/TestSupport.h"
#include "tests/widgets/MessageBoxAnswers.h"

#include "base/ZtDirListing.h"
#include "base/ZtFiles.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwArrowButtons.h"
#include "widgets/ZwBoneDialog.h"
#include "widgets/ZwButtonBox.h"
#include "widgets/ZwButtonRow.h"
#include "widgets/ZwComboBox2.h"
#include "widgets/ZwExceptionDialog.h"
#include "widgets/ZwFSDialog.h"
#include "widgets/ZwHList2.h"
#include "widgets/ZwIntDialog.h"
#include "widgets/ZwItemBubble.h"
#include "widgets/ZwList.h"
#include "widgets/ZwListDialog.h"
#include "widgets/ZwListModel.h"
#include "widgets/ZwPatternDialog.h"
#include "widgets/ZwSashForm.h"
#include "widgets/ZwScaleText.h"
#include "widgets/ZwScrolledTextDialog.h"
#include "widgets/ZwSpreadForm.h"
#include "widgets/ZwStrDialog.h"
#include "widgets/ZwThumbWheel.h"
#include "widgets/ZwThumbWheelText.h"
#include "widgets/ZwTreeGrid.h"
#include "widgets/ZwXmList.h"

#include <Xm/List.h>
#include <Xm/PushB.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

// Apart from ZwFSDialogDestroyedWhileItAsks, the tests hand destroyParentFirst an owned object, a
// callback that creates its widgets in the given form and, for many classes, a second callback
// with the calls to make once those widgets are gone. The first callback needs a live form; the
// second may rely on nothing but the C++ object. Few of the later calls carry an expectation: the
// rest only have to return, and a stale widget pointer shows as a crash or a sanitizer report. The
// exception runs the same steps by hand, because there the destruction has to fall in the middle
// of show.
class ParentDestroyedFirstGuiTest : public vgui::ParentDestroyedFirstTest {};

// Appends one item. Labels and data go in as two arrays of the same length, so the null data
// pointer is appended too, although no test reads it.
void addItem(ZwList& list, const char* text) {
    ZtDArray<ZtStr> labels;
    labels.append(ZtStr(text));
    ZtDArray<void*> data;
    data.append(nullptr);
    list.addItems(labels, data);
}

// A dialog of the framework at its plainest.
class BareDialog : public ZwDialog<BareDialog> {
public:
    // Set in the constructor, so the choice is in place before any test calls create.
    BareDialog() { setButtons(2); }
    // Gives the dialog one child of its own. The Motif create functions return an unmanaged
    // widget, hence XtManageChild, and take a non-const name, hence the cast.
    void createContents(Widget area) override {
        XtManageChild(XmCreatePushButton(area, const_cast<char*>("inside"), nullptr, 0));
    }
};

// The crash this file was written for: the file dialog removed its handler
// from the file list it kept at creation, which its parent's destruction
// had freed.
TEST_F(ParentDestroyedFirstGuiTest, ZwFSDialog) {
    // Declared outside the callbacks, which capture it by reference, so the folder exists for as
    // long as the dialog is used.
    vtest::TempDir dir;
    destroyParentFirst<ZwFSDialog>(
        std::make_unique<ZwFSDialog>(),
        [&](ZwFSDialog& d, Widget form) {
            // Set before create, so the dialog starts in an empty folder that exists instead of
            // depending on the user's own directories.
            d.setDirectory(dir.path().c_str(), false);
            d.create(form, "parentFirstFileDialog");
            d.show();
        },
        [](ZwFSDialog& d) {
            // The dialog must have noticed the loss of its widgets by itself; nobody told it. hide
            // and refresh then run with no file list behind them.
            EXPECT_TRUE(d.isNotCreated());
            d.hide();
            d.refresh();
        });
}

// Shown again after its folder went away, the file dialog asks whether to
// make the folder before it fills itself; the question waits on the event
// loop, where the dialog may be destroyed from outside. show then has
// nothing left to fill or show.
TEST_F(ParentDestroyedFirstGuiTest, ZwFSDialogDestroyedWhileItAsks) {
    vtest::TempDir dir;
    const std::string gone = dir.file("gone");
    // The folder has to exist for the first show, so that the question comes up only at the second
    // one.
    ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
    Widget shell = makeShell("parentFirstShell", "Parent first");
    Widget form = XtVaCreateManagedWidget("parentFirstForm", xmFormWidgetClass, shell, XmNwidth,
                                          300, XmNheight, 200, nullptr);
    // Held by pointer so that the test picks the moment of deletion, after the shell is gone and
    // the checks are made.
    auto d = std::make_unique<ZwFSDialog>();
    d->setDirectory((gone + "/").c_str(), false);
    d->create(form, "askingFileDialog");
    ASSERT_TRUE(vgui::show(shell));
    // The first round, with the folder still there, creates and shows everything once. Handling
    // the events after hide leaves nothing of that round pending when the folder is removed.
    d->show();
    d->hide();
    vgui::processEvents();
    ASSERT_TRUE(ZtRemoveDirectoryTree(gone.c_str()));

    int asked = 0;
    // A named std::function, since a lambda held by auto could not schedule itself again. It looks
    // every 20 ms until the question is viewable, then destroys the shell and does not reschedule.
    // It captures itself and asked by reference, so both locals must outlive its last run.
    std::function<void()> destroyWhileAsked = [&] {
        if (!vgui::findViewable(shell, "questionMessageBox")) {
            vgui::after(20, destroyWhileAsked);
            return;
        }
        // No button is pressed: the question disappears with the shell, unanswered.
        ++asked;
        XtDestroyWidget(shell);
    };
    // Must be scheduled before show, which does not return while the question is open; the timer
    // fires from the event loop that the question runs.
    vgui::after(20, destroyWhileAsked);
    d->show();
    // Proves that the question did come up and that the shell was destroyed under it. Without this
    // check the ones below could pass for a dialog that never asked.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(d->isNotCreated());
    EXPECT_FALSE(ZtFileExists(gone.c_str())) << "the question was not answered Yes";
    // Deletes the dialog after its widgets, the order this file is about. The events handled next
    // would expose a timer or handler that still points to the deleted object.
    d.reset();
    vgui::processEvents();
}

// The base class alone: its dialog pointer must be null after the destruction, and show and hide
// must cope with that.
TEST_F(ParentDestroyedFirstGuiTest, ZwDialog) {
    destroyParentFirst<BareDialog>(
        std::make_unique<BareDialog>(),
        [](BareDialog& d, Widget form) {
            d.create(form, "plainDialog");
            d.show();
        },
        [](BareDialog& d) {
            EXPECT_EQ(d.dialog, nullptr);
            d.show();
            d.hide();
        });
}

// usePopupShell comes before create because create builds the widgets. No later calls are passed,
// so only the destruction and the deletion are tried.
TEST_F(ParentDestroyedFirstGuiTest, ZwDialogInAPopupShell) {
    destroyParentFirst<BareDialog>(std::make_unique<BareDialog>(), [](BareDialog& d, Widget form) {
        d.usePopupShell("plain", true);
        d.create(form, "plainShellDialog");
        d.show();
    });
}

// The setters are called without a field to write to, and the value is not remembered in its
// place: after setValue("x"), value() is still null.
TEST_F(ParentDestroyedFirstGuiTest, ZwStrDialog) {
    destroyParentFirst<ZwStrDialog>(
        std::make_unique<ZwStrDialog>(),
        [](ZwStrDialog& d, Widget form) {
            d.create(form, "strDialog");
            d.show();
        },
        [](ZwStrDialog& d) {
            d.setValueLabel("Name");
            d.setValue("x");
            EXPECT_TRUE(d.value().isNull()) << "no field to read";
            d.show();
        });
}

// Here value() is called only to see that it returns without a field; what it returns is left
// open, unlike in the string dialog.
TEST_F(ParentDestroyedFirstGuiTest, ZwIntDialog) {
    destroyParentFirst<ZwIntDialog>(
        std::make_unique<ZwIntDialog>(),
        [](ZwIntDialog& d, Widget form) {
            d.create(form, "intDialog");
            d.show();
        },
        [](ZwIntDialog& d) {
            d.setMaximum(9);
            d.setValue(3);
            d.value();
            d.show();
        });
}

TEST_F(ParentDestroyedFirstGuiTest, ZwBoneDialog) {
    destroyParentFirst<ZwBoneDialog>(
        std::make_unique<ZwBoneDialog>(),
        [](ZwBoneDialog& d, Widget form) {
            d.create(form, "boneDialog");
            d.show();
        },
        [](ZwBoneDialog& d) {
            d.show();
            d.hide();
        });
}

// applyPattern is called directly, since after the destruction no button is left that could lead
// to it.
TEST_F(ParentDestroyedFirstGuiTest, ZwPatternDialog) {
    destroyParentFirst<ZwPatternDialog>(
        std::make_unique<ZwPatternDialog>(),
        [](ZwPatternDialog& d, Widget form) {
            d.create(form, "patternDialog");
            d.show();
        },
        [](ZwPatternDialog& d) {
            d.show();
            d.applyPattern();
        });
}

TEST_F(ParentDestroyedFirstGuiTest, ZwListDialog) {
    destroyParentFirst<ZwListDialog>(
        std::make_unique<ZwListDialog>(),
        [](ZwListDialog& d, Widget form) {
            d.create(form, "listDialog");
            // Filled after create and before show, so the destruction meets a list that holds an
            // item.
            addItem(d.list, "one");
            d.show();
        },
        [](ZwListDialog& d) {
            d.show();
            d.hide();
            // Asks for the destruction of a widget that is already gone; a second destroy of the
            // same widget would work on freed memory.
            d.destroyWidget();
        });
}

TEST_F(ParentDestroyedFirstGuiTest, ZwScrolledTextDialog) {
    destroyParentFirst<ZwScrolledTextDialog>(
        std::make_unique<ZwScrolledTextDialog>(),
        [](ZwScrolledTextDialog& d, Widget form) {
            d.create(form, "scrolledTextDialog");
            d.setText("a line\nand another");
            d.show();
        },
        [](ZwScrolledTextDialog& d) {
            // Both ways of changing the text are tried, replacing and appending, since each has to
            // do without the text widget.
            d.setText("more");
            d.appendText("text");
            d.show();
        });
}

TEST_F(ParentDestroyedFirstGuiTest, ZwExceptionDialog) {
    // Shared by both callbacks through references, so the same message is set on the live dialog
    // and again on the one without widgets.
    ZtErrorState state;
    state.addError("older");
    state.addError("newest");
    destroyParentFirst<ZwExceptionDialog>(
        std::make_unique<ZwExceptionDialog>(),
        [&](ZwExceptionDialog& d, Widget form) {
            d.create(form);
            d.setMessage(state.message());
        },
        [&](ZwExceptionDialog& d) { d.setMessage(state.message()); });
}

// The null pointer and the 0 are an empty Xt argument list. Nothing is called after the
// destruction.
TEST_F(ParentDestroyedFirstGuiTest, ZwButtonBox) {
    destroyParentFirst<ZwButtonBox>(std::make_unique<ZwButtonBox>(2),
                                    [](ZwButtonBox& b, Widget form) {
                                        b.create(form, "buttonBox", nullptr, 0);
                                        b.manage();
                                    });
}

// The buttons are children of the form, and the row is only told about them. Destroying the form
// frees them while the row object lives on, so relayout afterwards must not reach for either of
// the two.
TEST_F(ParentDestroyedFirstGuiTest, ZwButtonRow) {
    destroyParentFirst<ZwButtonRow>(
        std::make_unique<ZwButtonRow>(),
        [](ZwButtonRow& row, Widget form) {
            for (const char* name : {"first", "second"}) {
                Widget b = XmCreatePushButton(form, const_cast<char*>(name), nullptr, 0);
                XtManageChild(b);
                row.add(b);
            }
        },
        [](ZwButtonRow& row) { row.relayout(); });
}

TEST_F(ParentDestroyedFirstGuiTest, ZwArrowButtons) {
    destroyParentFirst<ZwArrowButtons>(
        std::make_unique<ZwArrowButtons>(),
        [](ZwArrowButtons& a, Widget form) { XtManageChild(a.create(form, "arrows")); });
}

// The label is set before create and two items are added after it, so deleteAllItems is called on
// a box that had contents when its widgets went.
TEST_F(ParentDestroyedFirstGuiTest, ZwComboBox2) {
    destroyParentFirst<ZwComboBox2>(
        std::make_unique<ZwComboBox2>(),
        [](ZwComboBox2& box, Widget form) {
            box.setLabel("Pick:", 3);
            box.create(form, "comboBox");
            box.appendItem("one", nullptr);
            box.appendItem("two", nullptr);
            box.manage();
        },
        [](ZwComboBox2& box) {
            box.setText("three");
            box.deleteAllItems();
        });
}

TEST_F(ParentDestroyedFirstGuiTest, ZwList) {
    destroyParentFirst<ZwList>(
        std::make_unique<ZwList>(),
        [](ZwList& list, Widget form) {
            // Title and bubble are asked for before create, so the list is built with these extra
            // parts and they are destroyed along with it.
            list.title.title = "Items";
            list.itemBubbleWanted = true;
            list.create(form, "list");
            addItem(list, "one");
            list.manage();
        },
        [](ZwList& list) { addItem(list, "two"); });
}

// The model holds the list wrapper (ZwXmList), which never touches its
// widget on its own: the model must drop it with the widget.
TEST_F(ParentDestroyedFirstGuiTest, ZwListModelAndZwXmList) {
    destroyParentFirst<ZwListModel>(
        std::make_unique<ZwListModel>(),
        [](ZwListModel& model, Widget form) {
            // XmCreateScrolledList returns the list itself, whose parent is a scrolled window
            // inside the form; the destruction therefore reaches it one level further down.
            Widget list = XmCreateScrolledList(form, const_cast<char*>("bareList"), nullptr, 0);
            XtManageChild(list);
            // The model did not create this widget, it takes over an existing one. list() is used
            // only after this call.
            model.takeWidget(list);
            model.list()->appendItem("one", nullptr);
        },
        [](ZwListModel& model) {
            // With the wrapper dropped the model has to answer for itself: no list, a count of 0
            // although an item was added, and a policy change with no widget to receive it.
            EXPECT_EQ(model.list(), nullptr);
            EXPECT_EQ(model.selectedItemCount(), 0);
            model.setSelectionPolicy(2);
        });
}

// create returns the widget and leaves managing it to the caller, as ZwArrowButtons does above.
TEST_F(ParentDestroyedFirstGuiTest, ZwHList2) {
    destroyParentFirst<ZwHList2>(std::make_unique<ZwHList2>(), [](ZwHList2& list, Widget form) {
        XtManageChild(list.create(form, "hlist"));
    });
}

TEST_F(ParentDestroyedFirstGuiTest, ZwTreeGrid) {
    destroyParentFirst<ZwTreeGrid>(std::make_unique<ZwTreeGrid>(),
                                   [](ZwTreeGrid& grid, Widget form) {
                                       grid.create(form, "treeGrid");
                                       grid.manage();
                                   });
}

TEST_F(ParentDestroyedFirstGuiTest, ZwItemBubble) {
    destroyParentFirst<ZwItemBubble>(
        std::make_unique<ZwItemBubble>(), [](ZwItemBubble& bubble, Widget form) {
            // The bubble belongs to a button, not to the form, so its owner is itself destroyed as
            // a descendant of the shell.
            Widget owner = XmCreatePushButton(form, const_cast<char*>("bubbleOwner"), nullptr, 0);
            XtManageChild(owner);
            bubble.create(owner, "bubble");
            bubble.setText("a bubble", 0);
            // Popped up and not taken down again, so the destruction comes with a popup still
            // requested.
            bubble.popup();
        });
}

// No children are put into the sash form, so fitToWidth runs later on one that was empty even
// while it lived.
TEST_F(ParentDestroyedFirstGuiTest, ZwSashForm) {
    destroyParentFirst<ZwSashForm>(
        std::make_unique<ZwSashForm>(),
        [](ZwSashForm& sash, Widget form) {
            ZwArgList args;
            args.attachForm("LRTB");
            sash.create(form, "sashForm", args);
            sash.manage();
        },
        [](ZwSashForm& sash) { sash.fitToWidth(); });
}

TEST_F(ParentDestroyedFirstGuiTest, ZwSpreadForm) {
    destroyParentFirst<ZwSpreadForm>(std::make_unique<ZwSpreadForm>(),
                                     [](ZwSpreadForm& spread, Widget form) {
                                         ZwArgList args;
                                         args.attachForm("LRT");
                                         spread.create(form, "spreadForm", args);
                                         spread.manage();
                                     });
}

// The value is set only after the destruction, when neither a scale nor a text field is left to
// show it.
TEST_F(ParentDestroyedFirstGuiTest, ZwScaleText) {
    destroyParentFirst<ZwScaleText>(
        std::make_unique<ZwScaleText>(),
        [](ZwScaleText& scale, Widget form) {
            scale.create(form, "scaleText");
            scale.manage();
        },
        [](ZwScaleText& scale) { scale.setValue(3, false); });
}

TEST_F(ParentDestroyedFirstGuiTest, ZwThumbWheel) {
    destroyParentFirst<ZwThumbWheel>(std::make_unique<ZwThumbWheel>(),
                                     [](ZwThumbWheel& wheel, Widget form) {
                                         wheel.create(form, "thumbWheel");
                                         wheel.manage();
                                     });
}

// The constructor needs settings; default ones do, as the test is about lifetime and not about
// values.
TEST_F(ParentDestroyedFirstGuiTest, ZwThumbWheelText) {
    destroyParentFirst<ZwThumbWheelText>(
        std::make_unique<ZwThumbWheelText>(ZuThumbWheelText::Settings()),
        [](ZwThumbWheelText& wheel, Widget form) {
            wheel.create(form, "thumbWheelText");
            wheel.manage();
        },
        [](ZwThumbWheelText& wheel) { wheel.setValueFloat(2.5f); });
}

}  // namespace
