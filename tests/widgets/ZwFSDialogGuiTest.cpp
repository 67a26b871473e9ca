// The file-selection dialog on a real X server, over a small tree made by
// each test: a.dof, b.txt, c.dof (hidden by the directory's configuration
// file), sub/, zdir (a link to sub), a dangling link d.dof and a FIFO
// pipe.dof. The filter typed with Return, the create-directory question
// answered both ways, "Hidden" set through the right-click menu and read
// back from the file, the history box after a directory went away, new
// directories, and what OK and Cancel leave in the history.
#include "tests/support/gui/GuiTestSupport.h"
#include "tests/widgets/MessageBoxAnswers.h"

#include "tests/support/MemoryGroup.h"

#include "widgets/ZwFSDialog.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwXmList.h"

#include "tests/support/TestSupport.h"

#include "base/ZtDirHistory.h"
#include "base/ZtDirListing.h"
#include "base/ZtFiles.h"
#include "base/ZtList.h"

#include <X11/extensions/XTest.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/ToggleB.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> items(ZwList& list) {
    std::vector<std::string> v;
    ZwXmList* x = list.xmList();
    for (int i = 1; x && i <= x->itemCount(); ++i)
        v.push_back(x->itemText(i));
    return v;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string line;
    for (const std::string& text : texts)
        line += (line.empty() ? "" : " ") + text;
    return line;
}

std::vector<std::string> historyOf(const char* context) {
    ZtList<ZtStr> dirs;
    ZtDirHistLib::instance()->getDirs(context, dirs);
    std::vector<std::string> v;
    for (const ZtStr& d : dirs.items())
        v.push_back(d.chars());
    return v;
}

// Schedules: the first box to come up under root, the question (answered
// No) or the exception dialog (read with its details shown, then closed),
// is recorded in asked or told.
void readFirstBox(Widget root, vgui::Answered* asked, vgui::Answered* told,
                  int triesLeft = vgui::kStateWaitMs / 20) {
    vgui::after(20, [=] {
        if (Widget box = vgui::findViewable(root, "questionMessageBox")) {
            asked->message = vgui::messageOf(box);
            ++asked->count;
            vgui::click(XtNameToWidget(box, "Cancel"));
        } else if (Widget box = vgui::findViewable(root, "exceptionDialog")) {
            Widget details = vgui::find(box, "detailsToggle");
            if (details && XtIsManaged(details))
                vgui::click(details);
            told->message = vgui::fieldText(vgui::find(box, "text"));
            ++told->count;
            vgui::click(vgui::find(box, "CloseBtn"));
        } else if (triesLeft > 0) {
            readFirstBox(root, asked, told, triesLeft - 1);
        }
    });
}

class ZwFSDialogGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        root = t.path() + "/";
        vtest::writeFile(t.file("a.dof"), "a");
        vtest::writeFile(t.file("b.txt"), "b");
        vtest::writeFile(t.file("c.dof"), "c");
        ASSERT_EQ(::mkdir(t.file("sub").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("sub", t.file("zdir").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere.dof", t.file("d.dof").c_str()), 0);
        ASSERT_EQ(::mkfifo(t.file("pipe.dof").c_str(), 0644), 0);
        ZtDirConfig hide;
        hide.setHidden("c.dof", true);
        hide.save(root.c_str());
        long when = 1000000000;
        for (const char* name : {"b.txt", "c.dof", "a.dof", "pipe.dof"}) {
            struct timeval times[2] = {{when, 0}, {when, 0}};
            ASSERT_EQ(::utimes(t.file(name).c_str(), times), 0);
            when += 1000;
        }
        const char* home = std::getenv("HOME");
        if (home)
            oldHome = home;
        setenv("HOME", t.file("sub").c_str(), 1);
        shell = makeShell("fsParent", "Parent");
        parent = XtVaCreateManagedWidget("fsParentForm", xmFormWidgetClass, shell, XmNwidth, 200,
                                         XmNheight, 100, nullptr);
        ASSERT_TRUE(vgui::show(shell));
    }
    void TearDown() override {
        if (oldHome.empty())
            unsetenv("HOME");
        else
            setenv("HOME", oldHome.c_str(), 1);
        vgui::GuiTest::TearDown();
    }

    // Creates and shows the dialog in the tree's root with the pattern.
    void open(ZwFSDialog& d, const char* pattern, const char* name) {
        d.setDirectory(root.c_str(), false);
        d.setFilter(pattern);
        d.create(parent, name);
        d.show();
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.fileList.listWidget()); }));
        vgui::processEvents();
    }
    void typeFilter(ZwFSDialog& d, const std::string& text) {
        ZwSetText(d.filterText, "");
        vgui::typeInto(d.filterText, (text + "\n").c_str());
        vgui::processEvents();
    }
    // Button 3 on the file list's item at position.
    void rightClickItem(ZwFSDialog& d, int position,
                        std::initializer_list<const char*> modifiers = {}) {
        Position x = 0, y = 0;
        Dimension w = 0, h = 0;
        ASSERT_TRUE(XmListPosToBounds(d.fileList.listWidget(), position, &x, &y, &w, &h));
        vgui::Rect r = vgui::rootRect(d.fileList.listWidget());
        Display* dpy = vgui::display();
        vgui::movePointer(r.x + x + 5, r.y + y + h / 2);
        for (const char* m : modifiers)
            XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XStringToKeysym(m)), True, CurrentTime);
        XTestFakeButtonEvent(dpy, 3, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 3, False, CurrentTime);
        for (const char* m : modifiers)
            XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XStringToKeysym(m)), False, CurrentTime);
        vgui::processEvents();
    }
    // A click on the directory list's item: it is selected and the list
    // has the keyboard focus.
    void clickDirItem(ZwFSDialog& d, int position) {
        Position x = 0, y = 0;
        Dimension w = 0, h = 0;
        ASSERT_TRUE(XmListPosToBounds(d.dirList.listWidget(), position, &x, &y, &w, &h));
        vgui::clickAt(d.dirList.listWidget(), x + 5, y + h / 2);
    }
    // Button 3 pressed and held on the file list's item: the menu comes up
    // and its "Hidden" toggle is returned (null when no menu came).
    Widget pressOnItem(ZwFSDialog& d, int position) {
        Position x = 0, y = 0;
        Dimension w = 0, h = 0;
        if (!XmListPosToBounds(d.fileList.listWidget(), position, &x, &y, &w, &h))
            return nullptr;
        vgui::Rect r = vgui::rootRect(d.fileList.listWidget());
        vgui::movePointer(r.x + x + 5, r.y + y + h / 2);
        XTestFakeButtonEvent(vgui::display(), 3, True, CurrentTime);
        vgui::processEvents();
        return hiddenMenuToggle();
    }
    // Releases button 3 over the widget (where the pointer is for null),
    // once the button has been held longer than a click: a release within
    // the multi-click time is a click, which leaves the menu posted.
    void releaseOn(Widget widget) {
        if (widget)
            vgui::moveTo(widget);
        bool held = false;
        vgui::after(static_cast<int>(XtGetMultiClickTime(vgui::display())) + 20,
                    [&] { held = true; });
        vgui::waitUntil([&] { return held; });
        XTestFakeButtonEvent(vgui::display(), 3, False, CurrentTime);
        vgui::processEvents();
    }
    Widget hiddenMenuToggle() {
        Widget toggle = nullptr;
        vgui::waitUntil(
            [&] { return (toggle = vgui::findViewable(parent, "fileHiddenToggle")) != nullptr; });
        return toggle;
    }
    std::vector<std::string> hiddenOnDisk() {
        ZtDirConfig c;
        c.load(root.c_str());
        std::vector<std::string> v;
        for (const ZtStr& s : c.items())
            v.push_back(s.chars());
        return v;
    }

    vtest::TempDir t;
    std::string root, oldHome;
    Widget shell = nullptr, parent = nullptr;
};

TEST_F(ZwFSDialogGuiTest, ListsTheDirectoryFilteredAndSortedWithoutOpeningTheFifo) {
    ZwFSDialog d;
    open(d, "*.dof", "listDialog");
    EXPECT_EQ(vgui::shellTitle(XtParent(d.dialog)), "Select File");
    EXPECT_EQ(vgui::labelText(d.okButton()), "OK");
    EXPECT_EQ(vgui::labelText(d.cancelButton()), "Cancel");
    EXPECT_EQ(items(d.dirList), (std::vector<std::string>{"..", "sub", "zdir"}));
    EXPECT_EQ(items(d.fileList), (std::vector<std::string>{"a.dof", "pipe.dof"}));
    EXPECT_EQ(vgui::fieldText(d.filterText), root + "*.dof");
    EXPECT_EQ(vgui::fieldText(d.selectionText), root);
    vgui::reviewShot("fsDialog", XtParent(d.dialog));

    vgui::click(d.sortByModTimeToggle);
    ASSERT_TRUE(vgui::waitUntil([&] { return d.sortMode == 2; }));
    EXPECT_EQ(items(d.fileList), (std::vector<std::string>{"pipe.dof", "a.dof"}));
    vgui::click(d.sortByNameToggle);
    ASSERT_TRUE(vgui::waitUntil([&] { return d.sortMode == 1; }));
    EXPECT_EQ(items(d.fileList), (std::vector<std::string>{"a.dof", "pipe.dof"}));

    d.hide();
    d.sortMode = 2;
    d.show();
    EXPECT_TRUE(XmToggleButtonGetState(d.sortByModTimeToggle));
    EXPECT_FALSE(XmToggleButtonGetState(d.sortByNameToggle));
}

TEST_F(ZwFSDialogGuiTest, TheFilterFieldSetsDirectoryAndPattern) {
    ZwFSDialog d;
    open(d, "*.dof", "filterDialog");
    struct Case {
        std::string typed;
        std::string directory, pattern;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {root + "a.dof", root, "a.dof", {"a.dof"}},
        {root, root, "*", {"a.dof", "b.txt", "pipe.dof"}},
        {root + "sub/", root + "sub/", "*", {}},
        {root + "*.txt", root, "*.txt", {"b.txt"}},
        {root + "sub/", root + "sub/", "*.txt", {}},
        // Empty: the default directory ($HOME here) and every file.
        {"", root + "sub/", "*", {}},
        {root + "b.txt/x", root + "sub/", "x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeFilter(d, c.typed);
        EXPECT_STREQ(d.directory().chars(), c.directory.c_str());
        EXPECT_STREQ(d.filePattern.chars(), c.pattern.c_str());
        EXPECT_EQ(items(d.fileList), c.files);
        EXPECT_EQ(vgui::fieldText(d.filterText), c.directory + c.pattern);
    }
}

TEST_F(ZwFSDialogGuiTest, AMissingDirectoryIsCreatedOnlyAfterYes) {
    ZwFSDialog d;
    int oks = 0;
    d.okHook = [](ZwFSDialog*, void* n) { ++*static_cast<int*>(n); };
    d.hookData = &oks;
    open(d, "*", "createDialog");
    std::string wanted = root + "made/deeper/x.dof";
    ZwSetText(d.selectionText, "");
    vgui::typeInto(d.selectionText, wanted.c_str());

    vgui::Answered no;
    vgui::answerBox(parent, "questionMessageBox", "Cancel", &no);
    vgui::click(d.okButton());
    ASSERT_TRUE(vgui::waitUntil([&] { return no.count == 1; }));
    vgui::processEvents();
    std::replace(no.message.begin(), no.message.end(), '\n', ' ');
    EXPECT_EQ(no.message, "Directory \"" + root + "made/deeper\" does not exist, create it?");
    EXPECT_TRUE(d.isShown());
    EXPECT_EQ(oks, 0);
    EXPECT_FALSE(vtest::fileExists(root + "made"));

    // Yes for another: it is made. (The declined one is not asked about
    // again.)
    wanted = root + "wanted/deeper/x.dof";
    ZwSetText(d.selectionText, "");
    vgui::typeInto(d.selectionText, wanted.c_str());
    vgui::Answered yes;
    vgui::answerBox(parent, "questionMessageBox", "OK", &yes);
    vgui::click(d.okButton());
    ASSERT_TRUE(vgui::waitUntil([&] { return oks == 1; }));
    EXPECT_EQ(yes.count, 1);
    EXPECT_TRUE(ZtIsDirectory((root + "wanted/deeper").c_str()));
    EXPECT_STREQ(d.selection().chars(), wanted.c_str());
}

// A declined "Directory ... does not exist, create it?" came again at the
// next OK, and again for the same folder written with a trailing slash.
// It is asked once in the process, as a missing start folder is: then the
// dialog says that the folder does not exist, asks nothing and stays.
TEST_F(ZwFSDialogGuiTest, ADeclinedDirectoryIsAskedAboutOnce_ItWasAskedAtEveryOk) {
    ZwFSDialog d;
    int oks = 0;
    d.okHook = [](ZwFSDialog*, void* n) { ++*static_cast<int*>(n); };
    d.hookData = &oks;
    open(d, "*", "askOnceDialog");
    const std::string missing = root + "declined";
    const auto okWith = [&](const std::string& selection) {
        ZwSetText(d.selectionText, "");
        vgui::typeInto(d.selectionText, selection.c_str());
        vgui::click(d.okButton());
    };
    vgui::Answered no;
    vgui::answerBox(parent, "questionMessageBox", "Cancel", &no);
    okWith(missing + "/x.dof");
    ASSERT_TRUE(vgui::waitUntil([&] { return no.count == 1; }));
    vgui::processEvents();

    const struct {
        const char* how;
        std::function<void()> act;
        std::string named;  // the directory the message names
    } cases[] = {
        {"OK again", [&] { okWith(missing + "/x.dof"); }, missing},
        {"a doubled slash", [&] { okWith(missing + "//x.dof"); }, missing + "/"},
        {"a folder inside it", [&] { okWith(missing + "/deeper/x.dof"); }, missing + "/deeper"},
        {"the filter, with a trailing slash", [&] { typeFilter(d, missing + "/"); }, missing + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        vgui::Answered asked, told;
        readFirstBox(parent, &asked, &told);
        c.act();
        ASSERT_TRUE(vgui::waitUntil([&] { return asked.count + told.count == 1; }));
        vgui::processEvents();
        EXPECT_EQ(asked.count, 0) << asked.message;
        EXPECT_EQ(vtest::collapseBlanks(told.message),
                  "Directory \"" + c.named + "\" does not exist.");
        EXPECT_TRUE(d.isShown());
    }
    EXPECT_EQ(oks, 0);
    EXPECT_FALSE(vtest::fileExists(missing));
}

// Yes to making a folder inside one that takes no new folder ended on
// "Unable to create" alone, the reason behind Show Details: the system's
// reason comes first, with the folder that refused.
TEST_F(ZwFSDialogGuiTest, AFolderThatCannotBeMadeSaysWhyFirst_ItSaidOnlyUnableToCreate) {
    ASSERT_EQ(::chmod(t.path().c_str(), 0711), 0);  // nobody passes through
    const std::string ro = t.file("ro");
    ASSERT_EQ(::mkdir(ro.c_str(), 0555), 0);
    ZwFSDialog d;
    int oks = 0;
    d.okHook = [](ZwFSDialog*, void* n) { ++*static_cast<int*>(n); };
    d.hookData = &oks;
    open(d, "*", "readOnlyMakeDialog");
    ZwSetText(d.selectionText, "");
    vgui::typeInto(d.selectionText, (ro + "/missing/x.dof").c_str());
    vgui::Answered yes, told;
    vgui::answerBox(parent, "questionMessageBox", "OK", &yes);
    vgui::closeExceptionDialogAfter(parent, &told);
    {
        vtest::AsNobody nobody;  // root makes folders in a folder of mode 0555
        ASSERT_TRUE(nobody.ok());
        vgui::click(d.okButton());
        ASSERT_TRUE(vgui::waitUntil([&] { return told.count == 1; }));
    }
    vgui::processEvents();
    EXPECT_EQ(yes.count, 1);
    EXPECT_EQ(vtest::collapseBlanks(told.message),
              vtest::collapseBlanks("Permission denied: directory \"" + ro +
                                    "\" does not allow a new directory to be made.\n"
                                    "Unable to create \"" +
                                    ro + "/missing\"."));
    EXPECT_EQ(oks, 0);
    EXPECT_TRUE(d.isShown());
    EXPECT_FALSE(vtest::fileExists(ro + "/missing"));
    ::chmod(ro.c_str(), 0755);
}

TEST_F(ZwFSDialogGuiTest, TheFilterAsksBeforeMakingADirectory) {
    ZwFSDialog d;
    open(d, "*.dof", "askFilterDialog");
    vgui::Answered no;
    vgui::answerBox(parent, "questionMessageBox", "Cancel", &no);
    typeFilter(d, root + "nosuch/");
    ASSERT_TRUE(vgui::waitUntil([&] { return no.count == 1; }));
    vgui::processEvents();
    EXPECT_STREQ(d.directory().chars(), root.c_str()) << "the current directory stays";
    EXPECT_FALSE(vtest::fileExists(root + "nosuch"));

    vgui::Answered yes;
    vgui::answerBox(parent, "questionMessageBox", "OK", &yes);
    typeFilter(d, root + "wanted/");
    ASSERT_TRUE(vgui::waitUntil([&] { return yes.count == 1; }));
    vgui::processEvents();
    EXPECT_STREQ(d.directory().chars(), (root + "wanted/").c_str());
}

// A path that a named pipe keeps from being a directory (a data directory
// set to a FIFO, a filter or a selection under one) was offered as a
// missing directory, and Yes ended on "Unable to create" with no reason:
// the dialog says what is in the way and asks nothing.
TEST_F(ZwFSDialogGuiTest, APipeInTheWayIsNamedAndNotOfferedForMaking_ItWasAskedAbout) {
    const std::string pipe = root + "pipe.dof";
    struct Case {
        const char* how;
        std::function<void(ZwFSDialog&)> act;
        std::string directory;  // where the dialog stands afterwards
    };
    const Case cases[] = {
        {"shown in a location under the pipe",
         [&](ZwFSDialog& d) {
             d.setDirectory((pipe + "/model/").c_str(), true);
             d.create(parent, "pipeShownDialog");
             d.show();
         },
         root + "sub/"},  // $HOME, the default that exists
        {"the filter",
         [&](ZwFSDialog& d) {
             open(d, "*", "pipeFilterDialog");
             typeFilter(d, pipe + "/");
         },
         root},
        {"the selection",
         [&](ZwFSDialog& d) {
             open(d, "*", "pipeSelectionDialog");
             ZwSetText(d.selectionText, "");
             vgui::typeInto(d.selectionText, (pipe + "/sub/x.dof").c_str());
             vgui::click(d.okButton());
         },
         root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ZwFSDialog d;
        int oks = 0;
        d.okHook = [](ZwFSDialog*, void* n) { ++*static_cast<int*>(n); };
        d.hookData = &oks;
        vgui::Answered asked, told;
        readFirstBox(parent, &asked, &told);
        c.act(d);
        ASSERT_TRUE(vgui::waitUntil([&] { return asked.count + told.count == 1; }));
        vgui::processEvents();
        std::replace(asked.message.begin(), asked.message.end(), '\n', ' ');
        EXPECT_EQ(asked.count, 0) << asked.message;
        std::replace(told.message.begin(), told.message.end(), '\n', ' ');
        EXPECT_EQ(told.message, "\"" + pipe + "\" is not a directory.");
        EXPECT_STREQ(d.directory().chars(), c.directory.c_str());
        EXPECT_EQ(oks, 0);
        EXPECT_TRUE(ZtIsFifo(pipe.c_str()));
        d.hide();
        vgui::processEvents();
    }

    // New Directory with a name inside the pipe: the failure says why.
    ZwFSDialog d;
    open(d, "*", "pipeNewDirDialog");
    vgui::click(vgui::find(d.dialog, "newDirBtn"));
    ASSERT_TRUE(vgui::waitUntil([&] { return d.newDirDialog.isShown(); }));
    vgui::Answered asked, told;
    readFirstBox(parent, &asked, &told);
    vgui::typeInto(d.newDirDialog.valueText, "pipe.dof/made\n");
    ASSERT_TRUE(vgui::waitUntil([&] { return asked.count + told.count == 1; }));
    vgui::processEvents();
    EXPECT_EQ(vtest::collapseBlanks(told.message),
              "\"" + pipe + "\" is not a directory. Unable to create \"" + pipe + "/made\".");
    EXPECT_TRUE(d.newDirDialog.isShown());
    vgui::click(d.newDirDialog.cancelButton());
}

TEST_F(ZwFSDialogGuiTest, HiddenThroughTheRightClickMenuIsStoredInTheDirectory) {
    ZwFSDialog d;
    open(d, "*", "hiddenDialog");
    ASSERT_EQ(items(d.fileList), (std::vector<std::string>{"a.dof", "b.txt", "pipe.dof"}));

    // Shift held, or below the last item: no menu.
    rightClickItem(d, 1, {"Shift_L"});
    vgui::processEvents();
    EXPECT_EQ(vgui::findViewable(parent, "fileHiddenToggle"), nullptr);
    vgui::Rect list = vgui::rootRect(d.fileList.listWidget());
    vgui::clickRoot(list.x + 10, list.y + list.height - 5, 3);
    EXPECT_EQ(vgui::findViewable(parent, "fileHiddenToggle"), nullptr);

    Widget toggle = pressOnItem(d, 1);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(vgui::fieldText(d.selectionText), root + "a.dof") << "the item is selected";
    EXPECT_FALSE(XmToggleButtonGetState(toggle));
    EXPECT_TRUE(XtIsSensitive(toggle));
    releaseOn(toggle);
    ASSERT_TRUE(vgui::waitUntil([&] { return items(d.fileList).size() == 2; }));
    EXPECT_EQ(items(d.fileList), (std::vector<std::string>{"b.txt", "pipe.dof"}));
    EXPECT_EQ(vgui::fieldText(d.selectionText), root);
    EXPECT_EQ(hiddenOnDisk(), (std::vector<std::string>{"c.dof", "a.dof"}));

    vgui::click(d.showHiddenToggle);
    ASSERT_TRUE(vgui::waitUntil([&] { return items(d.fileList).size() == 4; }));
    EXPECT_EQ(items(d.fileList),
              (std::vector<std::string>{"H a.dof", "  b.txt", "H c.dof", "  pipe.dof"}));

    toggle = pressOnItem(d, 3);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(vgui::fieldText(d.selectionText), root + "c.dof") << "the mark is not in the path";
    EXPECT_TRUE(XmToggleButtonGetState(toggle));
    releaseOn(toggle);
    ASSERT_TRUE(vgui::waitUntil([&] { return items(d.fileList)[2] == "  c.dof"; }));
    EXPECT_EQ(d.fileList.xmList()->firstSelectedPosition(), 3) << "the item stays selected";
    EXPECT_EQ(hiddenOnDisk(), (std::vector<std::string>{"a.dof"}));
    for (const std::string& item : items(d.fileList))
        EXPECT_EQ(item.find(".halvern_dir_config"), std::string::npos);
}

// A quick click of button 3 once took the menu down again with its own
// release: as Motif's popup menus do, the click posts the menu and it stays
// up until the next click, which (over its toggle) chooses.
TEST_F(ZwFSDialogGuiTest, AQuickRightClickPostsTheMenuUntilTheNextClick) {
    ZwFSDialog d;
    open(d, "*", "clickMenuDialog");
    Position x = 0, y = 0;
    Dimension w = 0, h = 0;
    ASSERT_TRUE(XmListPosToBounds(d.fileList.listWidget(), 2, &x, &y, &w, &h));
    vgui::clickAt(d.fileList.listWidget(), x + 5, y + h / 2, 3);
    Widget toggle = hiddenMenuToggle();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(vgui::fieldText(d.selectionText), root + "b.txt") << "the item is selected";
    // Still up after the events of a while.
    for (int i = 0; i < 5; ++i) {
        vgui::after(20, [] {});
        vgui::processEvents();
    }
    EXPECT_TRUE(vgui::isViewable(toggle));
    vgui::click(toggle);
    ASSERT_TRUE(vgui::waitUntil([&] { return items(d.fileList).size() == 2; }));
    EXPECT_FALSE(vgui::isViewable(toggle));
    EXPECT_EQ(hiddenOnDisk(), (std::vector<std::string>{"c.dof", "b.txt"}));

    // A click elsewhere takes the posted menu down and chooses nothing.
    ASSERT_TRUE(XmListPosToBounds(d.fileList.listWidget(), 1, &x, &y, &w, &h));
    vgui::clickAt(d.fileList.listWidget(), x + 5, y + h / 2, 3);
    toggle = hiddenMenuToggle();
    ASSERT_NE(toggle, nullptr);
    vgui::clickAt(d.fileList.listWidget(), w - 5, y + h / 2 + 2 * h, 1);
    ASSERT_TRUE(vgui::waitUntil([&] { return !vgui::isViewable(toggle); }));
    EXPECT_EQ(items(d.fileList).size(), 2u);
    EXPECT_EQ(hiddenOnDisk(), (std::vector<std::string>{"c.dof", "b.txt"}));
}

TEST_F(ZwFSDialogGuiTest, AFailedSaveLeavesTheOldFileAndUpdatesTheList) {
    std::string config = t.file(".halvern_dir_config");
    std::string kept = vtest::readFile(config);
    ASSERT_EQ(::rename(config.c_str(), t.file("kept.cfg").c_str()), 0);
    ASSERT_EQ(::symlink("kept.cfg", config.c_str()), 0);
    ZwFSDialog d;
    open(d, "*.dof", "failedSaveDialog");

    ASSERT_EQ(items(d.fileList), (std::vector<std::string>{"a.dof", "pipe.dof"}));
    Widget toggle = pressOnItem(d, 1);
    ASSERT_NE(toggle, nullptr);
    vgui::CaptureOutput err;
    releaseOn(toggle);
    ASSERT_TRUE(vgui::waitUntil([&] { return items(d.fileList).size() == 1; }));
    // The report wraps long lines; the words are compared without the wraps.
    const std::string said = vtest::collapseBlanks(err.finish());
    EXPECT_NE(said.find("Unable to save file \"" + config + "\"."), std::string::npos) << said;
    EXPECT_EQ(vtest::readFile(t.file("kept.cfg")), kept);
    struct stat st;
    ASSERT_EQ(::lstat(config.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(items(d.fileList), (std::vector<std::string>{"pipe.dof"}));
}

TEST_F(ZwFSDialogGuiTest, HiddenCannotBeSetWhereTheMarkCannotBeStored) {
    ASSERT_EQ(::mkdir(t.file("x").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(t.file("x/y").c_str(), 0755), 0);
    vtest::writeFile(t.file("x/y/f.dof"), "f");
    ZwFSDialog d;
    d.setDirectory(t.file("x/y").c_str(), false);
    d.create(parent, "goneDialog");
    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return items(d.fileList).size() == 1; }));
    // The directory and its parent vanish after the listing.
    ASSERT_TRUE(ZtRemoveDirectoryTree(t.file("x").c_str()));
    Widget toggle = pressOnItem(d, 1);
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(XtIsSensitive(toggle));
    releaseOn(nullptr);
    if (geteuid() != 0) {
        ASSERT_EQ(::mkdir(t.file("ro").c_str(), 0755), 0);
        vtest::writeFile(t.file("ro/g.dof"), "g");
        ASSERT_EQ(::chmod(t.file("ro").c_str(), 0555), 0);
        typeFilter(d, t.file("ro") + "/*");
        ASSERT_NE(pressOnItem(d, 1), nullptr);
        EXPECT_FALSE(XtIsSensitive(toggle)) << "a directory that cannot be written";
        releaseOn(nullptr);
        ::chmod(t.file("ro").c_str(), 0755);
    }
}

TEST_F(ZwFSDialogGuiTest, HistoryListsOnlyDirectoriesThatStillExist) {
    const char* context = "fsGuiHistory";
    ASSERT_EQ(::mkdir(t.file("gone").c_str(), 0755), 0);
    ZtList<ZtStr> dirs;
    for (const char* name : {"gone/", "sub/", ""})
        dirs.append((root + name).c_str());
    ZtDirHistLib::instance()->setDirs(context, dirs);
    ASSERT_EQ(::rmdir(t.file("gone").c_str()), 0);

    ZwFSDialog d(context);
    d.setDirectory(t.file("sub").c_str(), false);
    d.create(parent, "historyDialog");
    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    EXPECT_EQ(items(d.historyCombo.list), (std::vector<std::string>{root + "sub/", root}));
    EXPECT_EQ(d.historyCombo.text(), (root + "sub/").c_str());
    std::vector<std::string> kept = historyOf(context);
    EXPECT_NE(std::find(kept.begin(), kept.end(), root + "gone/"), kept.end())
        << "the history keeps it";

    // Choosing an entry goes there.
    d.historyCombo.selectText(root.c_str(), false);
    d.historyCombo.notifyIfChanged(1);
    vgui::processEvents();
    EXPECT_STREQ(d.directory().chars(), root.c_str());
    EXPECT_EQ(items(d.fileList), (std::vector<std::string>{"a.dof", "b.txt", "pipe.dof"}));

    // Cancel leaves the history as it was; OK puts the directory first.
    std::vector<std::string> before = historyOf(context);
    typeFilter(d, root + "sub/");
    vgui::click(d.cancelButton());
    EXPECT_FALSE(d.isShown());
    EXPECT_EQ(historyOf(context), before);
    d.show();
    typeFilter(d, root);
    ASSERT_EQ(historyOf(context)[0], root + "sub/");
    vgui::click(d.okButton());
    EXPECT_FALSE(d.isShown());
    EXPECT_EQ(historyOf(context)[0], root);
}

TEST_F(ZwFSDialogGuiTest, NewDirectoriesAndTheirMessages) {
    ZwFSDialog d;
    open(d, "*", "newDirDialogOwner");
    Widget newButton = vgui::find(d.dialog, "newDirBtn");
    ASSERT_NE(newButton, nullptr);
    struct Case {
        const char* name;
        const char* message;  // "": made
    };
    const Case cases[] = {
        {"", "Enter a directory name."},
        {"sub", "Directory already exists."},
        {"a.dof", "A file with that name already exists."},
        {"made", ""},
    };
    vgui::Answered seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vgui::click(newButton);
        ASSERT_TRUE(vgui::waitUntil([&] { return d.newDirDialog.isShown(); }));
        EXPECT_EQ(vgui::shellTitle(XtParent(d.newDirDialog.dialog)), "New Directory");
        seen = vgui::Answered();
        if (*c.message)
            vgui::answerBox(parent, "errorMessageBox", "OK", &seen);
        vgui::typeInto(d.newDirDialog.valueText, (std::string(c.name) + "\n").c_str());
        if (*c.message) {
            ASSERT_TRUE(vgui::waitUntil([&] { return seen.count == 1; }));
            EXPECT_EQ(seen.message, c.message);
            EXPECT_TRUE(d.newDirDialog.isShown());
            vgui::click(d.newDirDialog.cancelButton());
        } else {
            ASSERT_TRUE(vgui::waitUntil([&] { return !d.newDirDialog.isShown(); }));
        }
    }
    EXPECT_TRUE(ZtIsDirectory((root + "made").c_str()));
    EXPECT_EQ(items(d.dirList), (std::vector<std::string>{"..", "made", "sub", "zdir"}));
}

// A name on disk holding control characters went into the lists as it
// was: a newline broke its item in two, and an escape or a CSI (a C1
// control, as a Latin-1 byte or in UTF-8) reached the screen raw. The
// items show them escaped, as the messages do; choosing an item still
// gives the name on disk, and the hidden mark set on it keeps the item
// escaped.
TEST_F(ZwFSDialogGuiTest, ControlCharactersOfNamesAreShownEscaped_TheyWereShownRaw) {
    const std::string csi = "csi\x9b[31m.dof";
    vtest::writeFile(t.file(csi), "x");
    vtest::writeFile(t.file("two\nlines.dof"), "x");
    ASSERT_EQ(::mkdir(t.file("dir\xc2\x9b\x1b").c_str(), 0755), 0);
    ZwFSDialog d;
    open(d, "*.dof", "escapedDialog");
    EXPECT_EQ(items(d.dirList),
              (std::vector<std::string>{"..", "dir\\xc2\\x9b\\x1b", "sub", "zdir"}));
    EXPECT_EQ(items(d.fileList), (std::vector<std::string>{"a.dof", "csi\\x9b[31m.dof", "pipe.dof",
                                                           "two\\x0alines.dof"}));
    vgui::click(d.showHiddenToggle);
    ASSERT_TRUE(vgui::waitUntil([&] { return items(d.fileList).size() == 5; }));
    Widget toggle = pressOnItem(d, 3);  // after "  a.dof" and "H c.dof"
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(vgui::fieldText(d.selectionText), root + csi) << "the name on disk";
    releaseOn(toggle);
    ASSERT_TRUE(vgui::waitUntil([&] { return items(d.fileList)[2] != "  csi\\x9b[31m.dof"; }));
    EXPECT_EQ(items(d.fileList)[2], "H csi\\x9b[31m.dof");
    EXPECT_EQ(hiddenOnDisk(), (std::vector<std::string>{"c.dof", csi}));
    d.selectDirItem("dir\xc2\x9b\x1b");
    EXPECT_EQ(vgui::fieldText(d.filterText), root + "dir\xc2\x9b\x1b/*.dof");
}

// The history box listed its directories as they were, control characters
// and all, and went where the chosen item's text said. It shows them
// escaped, as the lists do, and goes to the directory itself.
TEST_F(ZwFSDialogGuiTest, TheHistoryShowsDirectoriesEscapedAndGoesToThem_ItShowedThemRaw) {
    const char* context = "fsGuiEscapedHistory";
    const std::string odd = root + "dir\xc2\x9b\x1b/", csi = root + "csi\x9b[31m/";
    for (const std::string& dir : {odd, csi})
        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ZtList<ZtStr> dirs;
    for (const std::string& dir : {odd, csi, root})
        dirs.append(dir.c_str());
    ZtDirHistLib::instance()->setDirs(context, dirs);

    ZwFSDialog d(context);
    d.setDirectory(odd.c_str(), false);
    d.create(parent, "escapedHistoryDialog");
    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    EXPECT_EQ(items(d.historyCombo.list), (std::vector<std::string>{root + "dir\\xc2\\x9b\\x1b/",
                                                                    root + "csi\\x9b[31m/", root}));
    EXPECT_EQ(vgui::fieldText(d.historyCombo.textField), root + "dir\\xc2\\x9b\\x1b/")
        << "the current directory's item";

    // Chosen with the mouse, an item goes to its directory.
    vgui::click(d.historyCombo.arrowButton);
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.historyCombo.popupShell); }));
    Position x = 0, y = 0;
    Dimension w = 0, h = 0;
    ASSERT_TRUE(XmListPosToBounds(d.historyCombo.list.listWidget(), 2, &x, &y, &w, &h));
    vgui::clickAt(d.historyCombo.list.listWidget(), x + 10, y + h / 2);
    ASSERT_TRUE(vgui::waitUntil([&] { return d.directory() == csi.c_str(); }));
    EXPECT_EQ(vgui::fieldText(d.historyCombo.textField), root + "csi\\x9b[31m/");
    EXPECT_EQ(vgui::fieldText(d.filterText), csi + "*") << "the field holds the path itself";

    // Moving to a directory selects its item.
    d.selectPath(ZtStr(odd.c_str()), false);
    EXPECT_EQ(vgui::fieldText(d.historyCombo.textField), root + "dir\\xc2\\x9b\\x1b/");
    EXPECT_EQ(historyOf(context)[0], odd);
}

// Ctrl with a letter types a control character into a field; a name
// holding one makes no file and no directory: the dialog says so and stays.
TEST_F(ZwFSDialogGuiTest, NamesWithControlCharactersAreRefused) {
    ZwFSDialog d;
    int oks = 0;
    d.okHook = [](ZwFSDialog*, void* n) { ++*static_cast<int*>(n); };
    d.hookData = &oks;
    open(d, "*", "controlDialog");

    // The selection: Save As once wrote "walk.dof\017".
    ZwSetText(d.selectionText, "");
    vgui::typeInto(d.selectionText, (root + "walk.dof").c_str());
    vgui::pressKey("o", {"Control_L"});
    vgui::processEvents();
    ASSERT_EQ(d.selection(), ZtStr((root + "walk.dof\017").c_str()))
        << "the field took no control character";
    vgui::Answered refused;
    vgui::closeExceptionDialogAfter(parent, &refused);
    vgui::click(d.okButton());
    ASSERT_TRUE(vgui::waitUntil([&] { return refused.count == 1; }));
    vgui::processEvents();
    // The dialog wraps a long line; the path's length varies by run.
    std::string shown = refused.message;
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_EQ(shown, "The name \"" + root + "walk.dof\\x0f\" holds a control character.");
    EXPECT_EQ(oks, 0);
    EXPECT_TRUE(d.isShown());

    // A new directory: once made as "\005".
    Widget newButton = vgui::find(d.dialog, "newDirBtn");
    ASSERT_NE(newButton, nullptr);
    vgui::click(newButton);
    ASSERT_TRUE(vgui::waitUntil([&] { return d.newDirDialog.isShown(); }));
    refused = vgui::Answered();
    vgui::closeExceptionDialogAfter(parent, &refused);
    vgui::typeInto(d.newDirDialog.valueText, "made");
    vgui::pressKey("e", {"Control_L"});
    vgui::pressKey("Return");
    ASSERT_TRUE(vgui::waitUntil([&] { return refused.count == 1; }));
    vgui::processEvents();
    EXPECT_EQ(refused.message, "The name \"made\\x05\" holds a control character.");
    EXPECT_TRUE(d.newDirDialog.isShown());
    vgui::click(d.newDirDialog.cancelButton());

    // A directory the filter would make.
    refused = vgui::Answered();
    vgui::closeExceptionDialogAfter(parent, &refused);
    ZwSetText(d.filterText, "");
    vgui::typeInto(d.filterText, (root + "new").c_str());
    vgui::pressKey("o", {"Control_L"});
    vgui::typeText("/\n");
    ASSERT_TRUE(vgui::waitUntil([&] { return refused.count == 1; }));
    vgui::processEvents();
    EXPECT_EQ(refused.message, "The name \"" + root + "new\\x0f/\" holds a control character.");
    EXPECT_EQ(vtest::listDirectory(t.path()),
              (std::vector<std::string>{".halvern_dir_config", "a.dof", "b.txt", "c.dof", "d.dof",
                                        "pipe.dof", "sub", "zdir"}));
}

TEST_F(ZwFSDialogGuiTest, DirectoriesAreEnteredWithReturnAndLeftThroughTheParent) {
    ZwFSDialog d;
    open(d, "*.dof", "enterDialog");
    d.selectDirItem("sub");
    EXPECT_EQ(vgui::fieldText(d.filterText), root + "sub/*.dof");
    clickDirItem(d, 2);
    vgui::pressKey("Return");
    ASSERT_TRUE(vgui::waitUntil([&] { return d.directory() == (root + "sub/").c_str(); }));
    EXPECT_EQ(items(d.dirList), (std::vector<std::string>{".."}));
    clickDirItem(d, 1);
    vgui::pressKey("Return");
    ASSERT_TRUE(vgui::waitUntil([&] { return d.directory() == root.c_str(); }));

    d.setSelection("/");
    EXPECT_STREQ(d.directory().chars(), "/");
    EXPECT_TRUE(items(d.dirList).empty() || items(d.dirList)[0] != "..");
}

// Shown again after its directory went away, the dialog once came up first
// and asked about the directory afterwards: for as long as the question was
// up it stood on the screen with the last showing's selection and lists,
// and after the answer the selection changed under the user. The question
// now comes before the dialog, and the dialog comes up with the selection,
// filter and lists it keeps.
TEST_F(ZwFSDialogGuiTest, ShownAgainItComesUpFilled_ItOnceFilledItAfterTheQuestion) {
    struct Case {
        const char* button;  // the question's answer
        std::string directory;
        std::vector<std::string> files;
        bool recorded;  // the directory goes into the history
    };
    const Case cases[] = {
        {"OK", root + "gone/", {}, true},
        {"Cancel", root + "sub/", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_EQ(::mkdir(t.file("gone").c_str(), 0755), 0);
        vtest::writeFile(t.file("gone/g.dof"), "g");
        ZwFSDialog d;
        open(d, "*.dof", (std::string("againDialog") + c.button).c_str());
        d.setSelection((root + "gone/g.dof").c_str());
        ASSERT_EQ(items(d.fileList), (std::vector<std::string>{"g.dof"}));
        d.hide();
        vgui::processEvents();
        ASSERT_TRUE(ZtRemoveDirectoryTree(t.file("gone").c_str()));

        bool upDuringQuestion = false;
        vgui::Answered seen;
        std::function<void()> look = [&] {
            Widget box = vgui::findViewable(parent, "questionMessageBox");
            if (!box) {
                vgui::after(20, look);
                return;
            }
            upDuringQuestion = vgui::isViewable(d.selectionText);
            seen.message = vgui::messageOf(box);
            ++seen.count;
            vgui::click(XtNameToWidget(box, c.button));
        };
        vgui::after(20, look);
        d.show();
        EXPECT_EQ(seen.count, 1);
        EXPECT_FALSE(upDuringQuestion) << "the dialog stood up while it asked";
        // At once, without another event: what the user sees first.
        EXPECT_TRUE(vgui::isViewable(d.selectionText));
        EXPECT_EQ(vgui::fieldText(d.selectionText), c.directory + "g.dof");
        EXPECT_EQ(vgui::fieldText(d.filterText), c.directory + "*.dof");
        EXPECT_EQ(items(d.fileList), c.files);
        EXPECT_EQ(d.fileList.xmList()->firstSelectedPosition(), 0);
        std::replace(seen.message.begin(), seen.message.end(), '\n', ' ');
        EXPECT_EQ(seen.message, "Directory \"" + root + "gone/\" does not exist, create it?");
        if (c.recorded) {
            EXPECT_STREQ(d.historyCombo.text().chars(), c.directory.c_str());
        }
        // And nothing changes it afterwards.
        for (int i = 0; i < 5; ++i) {
            vgui::after(20, [] {});
            vgui::processEvents();
        }
        EXPECT_EQ(vgui::fieldText(d.selectionText), c.directory + "g.dof");
        d.hide();
        vgui::processEvents();
        ZtRemoveDirectoryTree(t.file("gone").c_str());
    }
}

TEST_F(ZwFSDialogGuiTest, ASelectionSetBeforeCreationIsShownSelectedAndRecorded) {
    const char* context = "fsGuiSelection";
    ZwFSDialog d(context);
    d.setSelection((root + "a.dof").c_str());
    EXPECT_TRUE(d.directory().isNull()) << "only stored before creation";
    d.create(parent, "selectionDialog");
    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    EXPECT_STREQ(d.directory().chars(), root.c_str());
    EXPECT_EQ(vgui::fieldText(d.selectionText), root + "a.dof");
    EXPECT_STREQ(d.fileList.xmList()->selectedText(), "a.dof");
    EXPECT_EQ(historyOf(context)[0], root);

    // A file the pattern hides stays unselected, and the field shows it.
    d.setFilter("*.txt");
    d.setSelection((root + "a.dof").c_str());
    EXPECT_EQ(d.fileList.xmList()->firstSelectedPosition(), 0);
    EXPECT_EQ(vgui::fieldText(d.selectionText), root + "a.dof");
}

// Memory that ran out while the dialog listed a folder ended the program:
// the listing ran outside any refusable work, and in a container with a
// few megabytes left the kernel ended the program at the first look at a
// folder of 50,000 files (under a limit on its address space, the
// allocator's refusal ended it with status 134).
// The listing is refused now: the folder is left unlisted with a line
// under the lists that says so, the parent can still be chosen, a name
// typed into the selection is taken by OK, and another folder lists as
// ever, the line gone. Each case runs in a child with a display
// connection of its own, the limit set once the dialog is up.
TEST_F(ZwFSDialogGuiTest,
       AFolderMemoryCannotListIsLeftUnlistedWithALine_TheListingEndedTheProgram) {
    if (vgui::underValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the limits";
    const std::string many = t.file("many") + "/";
    ASSERT_EQ(::mkdir(many.c_str(), 0755), 0);
    for (int i = 0; i < 50000; ++i) {
        const int fd = ::open((many + "walk" + std::to_string(i) + ".dof").c_str(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    vtest::MemoryGroup group(uint64_t(4096) << 20);
    // The child's address space (its soft limit: the hard one stays, so
    // that the room can be given back) to what it maps plus roomKb.
    const auto limitRoom = [](long roomKb) {
        const long mappedKb = vtest::processStatusKb("VmSize:");
        const struct rlimit rl { static_cast<rlim_t>(mappedKb + roomKb) * 1024, RLIM_INFINITY };
        return mappedKb > 0 && ::setrlimit(RLIMIT_AS, &rl) == 0;
    };
    const struct {
        const char* what;
        // Sets the limit in the child; false when it could not.
        std::function<bool()> limit;
        // Gives the room back once the folder is left unlisted (what the
        // sanitizers' allocator took for the refused listing stays
        // mapped); false when the limit stays.
        std::function<bool()> lift;
        std::string unavailable;  // why the case cannot run here, or ""
    } cases[] = {
        // 8 MB more address space than the child maps.
        {"address space", [&] { return limitRoom(8 * 1024); }, [&] { return limitRoom(1L << 30); },
         ""},
        // A container's 16 MB more than the child has in memory, kept.
        {"memory group",
         [&] { return group.join() && group.setLimit(group.usage() + (uint64_t(16) << 20)); },
         [] { return false; }, group.made() ? "" : group.whyNot()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.unavailable.empty()) {
            std::printf("The %s case is skipped: %s\n", c.what, c.unavailable.c_str());
            continue;
        }
        const vgui::ChildResult child = vgui::runInChildSession([&]() -> int {
            Widget childShell = makeShell("fsMemoryParent", "Parent");
            Widget form = XtVaCreateManagedWidget("fsMemoryForm", xmFormWidgetClass, childShell,
                                                  XmNwidth, 200, XmNheight, 100, nullptr);
            if (!vgui::show(childShell))
                return 2;
            ZwFSDialog d;
            std::string chosen;
            d.okHook = [](ZwFSDialog* dialog, void* out) {
                *static_cast<std::string*>(out) = dialog->selection().chars();
            };
            d.hookData = &chosen;
            d.setDirectory(root.c_str(), false);
            d.setFilter("*.dof");
            d.create(form, "memoryDialog");
            d.show();
            if (!vgui::waitUntil([&] { return vgui::isViewable(d.fileList.listWidget()); }))
                return 3;
            vgui::processEvents();
            if (!c.limit())
                return 4;
            typeFilter(d, many + "*.dof");
            std::printf("files: %d\n", d.fileList.xmList()->itemCount());
            std::printf("dirs: %s\n", joined(items(d.dirList)).c_str());
            std::printf("line %s: %s\n", XtIsManaged(d.listingLine) ? "shown" : "not shown",
                        vgui::labelText(d.listingLine).c_str());
            // A screenshot would take more than the group leaves.
            if (c.lift())
                vgui::reviewShot("fsDialogUnlisted", XtParent(d.dialog));
            ZwSetText(d.selectionText, "");
            vgui::typeInto(d.selectionText, (many + "typed.dof").c_str());
            vgui::click(d.okButton());
            vgui::waitUntil([&] { return !chosen.empty(); });
            std::printf("chosen: %s\n", chosen.c_str());
            typeFilter(d, root + "*.dof");
            std::printf("then files: %s\n", joined(items(d.fileList)).c_str());
            std::printf("then line %s\n", XtIsManaged(d.listingLine) ? "shown" : "not shown");
            return 0;
        });
        EXPECT_EQ(group.made() ? group.oomKills() : 0, 0) << "the kernel ended the child";
        ASSERT_EQ(child.signal, 0) << child.output;
        ASSERT_EQ(child.exitCode, 0) << child.output;
        const std::string& out = child.output;
        EXPECT_NE(out.find("files: 0\n"), std::string::npos) << out;
        EXPECT_NE(out.find("dirs: ..\n"), std::string::npos) << out;
        const std::string line =
            "line shown: Memory ran out listing \"" + many + "\":\nit needs more than the ";
        const size_t at = out.find(line);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_NE(out.find(" that were available.\n", at), std::string::npos) << out;
        EXPECT_NE(out.find("chosen: " + many + "typed.dof\n"), std::string::npos) << out;
        EXPECT_NE(out.find("then files: a.dof pipe.dof\n"), std::string::npos) << out;
        EXPECT_NE(out.find("then line not shown\n"), std::string::npos) << out;
    }
}

}  // namespace
