// The test hook of the running editor: SIGUSR1 with VARKO_TEST_DUMP set
// writes what the widgets, lists and DOF tree show, read back here line by
// line against what the harness sees on the screen.
#include "tests/app/DofTestSupport.h"
#include "tests/app/EditorProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include "app/DofList.h"
#include "app/TestDump.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace doftest;

// Turns the dump's text into records: a line end closes a record and a tab a field, so "R\t2\n"
// becomes {"R", "2"}. Tabs and line ends inside a value reach the file escaped and stay in their
// field. A final line end adds no empty record, and each record has at least one field, so r[0]
// can be read without a check.
std::vector<std::vector<std::string>> recordsOf(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // On a last line without a line end, end is npos; the count is then still larger than what
        // is left, and substr stops at the end of the text.
        const std::string line = text.substr(start, end - start);
        std::vector<std::string> fields;
        size_t from = 0;
        for (;;) {
            const size_t tab = line.find('\t', from);
            // Pushed before the test for the last tab, so that a trailing tab yields an empty last
            // field: "a\t" gives "a" and "".
            fields.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        out.push_back(fields);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

// The record of kind kind whose second field is key (or the first of its
// kind for an empty key).
std::vector<std::string> recordOf(const std::vector<std::vector<std::string>>& records,
                                  const char* kind, const std::string& key) {
    // The first match in the dump's order wins. Records of a single field, such as END, match by
    // kind only, and no match gives an empty vector.
    for (const auto& r : records)
        if (r[0] == kind && (key.empty() || (r.size() > 1 && r[1] == key)))
            return r;
    return {};
}

// Root-window coordinates as "x,y,width,height", the form of the rectangle fields in the dump, so
// that the two compare as strings.
std::string rectOf(Widget w) {
    vgui::Rect r = vgui::rootRect(w);
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

// Gives each test a dump file in a folder of its own and has the signal caught before the test
// body runs. Attaching to a shell is left to the test, since one of them sends the signal before
// there is any.
class TestDumpGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        path = dir.file("dump.txt");
        setenv(TestDump::kVariable, path.c_str(), 1);
        TestDump::catchSignal();
    }
    void TearDown() override {
        // The hook is let go before the base class tears down. The variable belongs to the whole
        // process and would otherwise stay set for the tests that follow.
        TestDump::detach();
        unsetenv(TestDump::kVariable);
        vgui::GuiTest::TearDown();
    }

    // Sends the signal and waits for a dump different from the last one.
    std::string signalAndRead() {
        // Dumps are told apart by their text alone. Something shown must therefore change between
        // two calls: an identical dump would not be noticed, and the wait would run to its end.
        const std::string before = vtest::fileExists(path) ? vtest::readFile(path) : "";
        kill(getpid(), SIGUSR1);
        std::string now;
        vgui::waitUntil([&] {
            now = vtest::fileExists(path) ? vtest::readFile(path) : "";
            return !now.empty() && now != before;
        });
        return now;
    }

    // Destroyed with the fixture, after TearDown, so the folder is still there while the hook is
    // being detached.
    vtest::TempDir dir;
    std::string path;
};

TEST_F(TestDumpGuiTest, WidgetsListsAndTreeRowsAsShown) {
    Widget shell = makeShell("dumpShell", "Dump\ttitle");
    Widget form = XmCreateForm(shell, const_cast<char*>("form"), nullptr, 0);
    ZwArgList labelArgs;
    labelArgs.attachForm("LT");
    Widget label = ZwCreateFromArgList(XmCreateLabel, form, "nameLabel", labelArgs);
    // Holds each of the three characters that the dump escapes; the record must still be one line
    // with the text in one field.
    ZwSetLabel(label, "a\tb\\c\nd");
    XtManageChild(label);
    Widget field = XmCreateTextField(form, const_cast<char*>("valueField"), nullptr, 0);
    XtVaSetValues(field, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, label, nullptr);
    XmTextFieldSetString(field, const_cast<char*>("12.5"));
    XtManageChild(field);
    Widget toggle = XmCreateToggleButton(form, const_cast<char*>("showToggle"), nullptr, 0);
    XtVaSetValues(toggle, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, field, nullptr);
    XmToggleButtonSetState(toggle, True, False);
    XtManageChild(toggle);
    Widget gadget = XmCreatePushButtonGadget(form, const_cast<char*>("goBtn"), nullptr, 0);
    XtVaSetValues(gadget, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, toggle, nullptr);
    XtSetSensitive(gadget, False);
    XtManageChild(gadget);
    // Never managed, so that the dump has a widget that exists but is not on the screen.
    Widget hidden = XmCreatePushButtonGadget(form, const_cast<char*>("hiddenBtn"), nullptr, 0);
    Widget list = XmCreateScrolledList(form, const_cast<char*>("nameList"), nullptr, 0);
    // XmCreateScrolledList returns the list, but the form's child is the scrolled window around
    // it, so the attachments go on the parent.
    XtVaSetValues(XtParent(list), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, gadget, nullptr);
    for (const char* item : {"one", "two\tx", "three"}) {
        XmString s = ZwCreateXmString(item);
        // Position 0 appends. The list keeps its own copy of the string, which can be freed at
        // once.
        XmListAddItem(list, s, 0);
        ZwFreeXmString(s);
    }
    // Motif counts positions from 1, the dump from 0: position 2 is "two\tx", dumped with index 1.
    // False keeps the selection callback from being called.
    XmListSelectPos(list, 2, False);
    XtManageChild(list);
    DofList tree;
    ZwArgList treeArgs;
    treeArgs.attachForm("RTB");
    treeArgs.attachWidget("L", XtParent(list));
    tree.create(form, "dofList", treeArgs);
    // Two bodies with one mapped DOF each make four rows: body 3, its TX, body 7, its RZ.
    tree.setMapping(mappingOf({fullBodyMap(3, {S(TX, 5)}), fullBodyMap(7, {S(RZ, 2)})}));
    tree.list.manage();
    XtManageChild(form);
    // Created but not managed: its popup shell has to appear in the dump, marked as not shown.
    Widget dialog = XmCreateMessageDialog(form, const_cast<char*>("askDialog"), nullptr, 0);
    ASSERT_TRUE(vgui::show(shell));
    TestDump::attach(vgui::app(), shell, &tree.list);
    (void)hidden;

    const auto records = recordsOf(signalAndRead());
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), std::vector<std::string>{"END"});
    // An empty key takes the first W record, which is the root shell. After path and class come
    // three flags: managed (a shell has no parent to manage it, hence 0), on the screen, and
    // sensitive; then the rectangle and the text.
    EXPECT_EQ(recordOf(records, "W", ""),
              (std::vector<std::string>{"W", "dumpShell", "ApplicationShell", "0", "1", "1",
                                        rectOf(shell), "Dump\\ttitle"}));
    EXPECT_EQ(recordOf(records, "W", "dumpShell.form.nameLabel"),
              (std::vector<std::string>{"W", "dumpShell.form.nameLabel", "XmLabel", "1", "1", "1",
                                        rectOf(label), "a\\tb\\\\c\\nd"}));
    EXPECT_EQ(recordOf(records, "W", "dumpShell.form.valueField")[7], "12.5");
    EXPECT_EQ(recordOf(records, "W", "dumpShell.form.showToggle")[7], "1");
    // The third flag is 0 because the gadget was made insensitive above; it is still managed and
    // shown.
    EXPECT_EQ(recordOf(records, "W", "dumpShell.form.goBtn"),
              (std::vector<std::string>{"W", "dumpShell.form.goBtn", "XmPushButtonGadget", "1", "1",
                                        "0", rectOf(gadget), "goBtn"}));
    EXPECT_EQ(recordOf(records, "W", "dumpShell.form.hiddenBtn")[3], "0");
    EXPECT_EQ(recordOf(records, "W", "dumpShell.form.hiddenBtn")[4], "0");
    // A popup shell starts a path of its own, after its parent's children.
    const auto shellRecord = recordOf(records, "W", "askDialog_popup");
    // Checked before the fields are read, as recordOf returns an empty vector when the path is
    // missing.
    ASSERT_EQ(shellRecord.size(), 8u);
    EXPECT_EQ(shellRecord[2], "XmDialogShell");
    EXPECT_EQ(shellRecord[4], "0");
    EXPECT_EQ(recordOf(records, "W", "askDialog_popup.askDialog")[3], "0");
    (void)dialog;

    // Motif names the scrolled window after the list with "SW" added, and it is a step of the
    // path.
    const std::string listPath = "dumpShell.form.nameListSW.nameList";
    std::vector<std::vector<std::string>> items;
    for (const auto& r : records)
        if (r[0] == "L")
            items.push_back(r);
    // The fields after the path are the index from 0, whether the item is selected, and the
    // escaped text.
    EXPECT_EQ(items, (std::vector<std::vector<std::string>>{
                         {"L", listPath, "0", "0", "one"},
                         {"L", listPath, "1", "1", "two\\tx"},
                         {"L", listPath, "2", "0", "three"},
                     }));

    std::vector<std::vector<std::string>> rows;
    for (const auto& r : records)
        if (r[0] == "R")
            rows.push_back(r);
    ASSERT_EQ(rows.size(), 4u);
    ZwTreeGrid* grid = tree.list.treeGrid();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i].size(), 7u);
        EXPECT_EQ(rows[i][1], std::to_string(i));
        // Levels count from 1 and alternate here, because each body row is followed by exactly one
        // DOF row.
        EXPECT_EQ(rows[i][2], i % 2 == 0 ? "1" : "2");
        EXPECT_EQ(rows[i][3], "1");
        EXPECT_EQ(rows[i][4], "0");
        XRectangle r;
        ASSERT_TRUE(grid->rowRect(static_cast<int>(i), &r));
        // rowRect is relative to the row window, the dump to the root window. With the window at
        // 100,200, a row at 0,20 is expected at 100,220.
        const vgui::Rect window = vgui::rootRect(grid->rowWindow());
        EXPECT_EQ(rows[i][5], std::to_string(window.x + r.x) + "," +
                                  std::to_string(window.y + r.y) + "," + std::to_string(r.width) +
                                  "," + std::to_string(r.height));
    }
    EXPECT_EQ(rows[1][6], "TX: 5");
    EXPECT_EQ(rows[3][6], "RZ: 2");

    // A later signal writes what changed: the selection, a hidden row.
    grid->selectRow(2, false);
    // Without notifying, so only the shown state changes. This and the selection also make the new
    // dump differ from the first, which signalAndRead waits for.
    XmToggleButtonSetState(toggle, False, False);
    const auto again = recordsOf(signalAndRead());
    EXPECT_EQ(recordOf(again, "R", "2")[4], "1");
    EXPECT_EQ(recordOf(again, "W", "dumpShell.form.showToggle")[7], "0");
    // Only the dump is left in the folder: the temporary was renamed.
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"dump.txt"});
}

TEST_F(TestDumpGuiTest, ASignalBeforeTheWindowExistsIsAnsweredOnceAttached) {
    // SetUp has already caught the signal; by default SIGUSR1 would end the test program. With no
    // shell attached the request has to be remembered.
    kill(getpid(), SIGUSR1);
    vgui::processEvents();
    EXPECT_FALSE(vtest::fileExists(path));
    Widget shell = makeShell("earlyShell", "Early");
    XtManageChild(XmCreateForm(shell, const_cast<char*>("form"), nullptr, 0));
    ASSERT_TRUE(vgui::show(shell));
    // No second signal is sent: attaching alone must answer the first. Without a tree the dump has
    // no rows, which leaves two widgets, one grab and END.
    TestDump::attach(vgui::app(), shell, nullptr);
    ASSERT_TRUE(vgui::waitUntil([&] { return vtest::fileExists(path); }));
    const auto records = recordsOf(vtest::readFile(path));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0][1], "earlyShell");
    EXPECT_EQ(records[1][1], "earlyShell.form");
    // Motif gives a top-level shell a grab that is not exclusive.
    EXPECT_EQ(records[2], (std::vector<std::string>{"G", "earlyShell", "0", "0"}));
    EXPECT_EQ(records[3], std::vector<std::string>{"END"});
}

// Modal dialogs opened one from another: the dump's exclusive grabs name
// their shells, the innermost last, however the dialogs were made (the
// outer one last here, so that the order of creation says otherwise).
TEST_F(TestDumpGuiTest, ExclusiveGrabsNameTheModalDialogsInnermostLast) {
    Widget shell = makeShell("grabShell", "Grabs");
    Widget form = XmCreateForm(shell, const_cast<char*>("form"), nullptr, 0);
    // The form has no managed children to take a size from, so it is given one.
    XtVaSetValues(form, XmNwidth, 300, XmNheight, 200, nullptr);
    XtManageChild(form);
    ASSERT_TRUE(vgui::show(shell));
    TestDump::attach(vgui::app(), shell, nullptr);
    // The style is passed at creation, so the box is modal from the first time it is managed.
    auto modalBox = [](Widget parent, const char* name) {
        Arg args[1];
        XtSetArg(args[0], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
        return XmCreateMessageDialog(parent, const_cast<char*>(name), args, 1);
    };
    Widget inner = modalBox(form, "innerBox");
    Widget outer = modalBox(form, "outerBox");
    // Takes a fresh dump and keeps the paths of grabs whose third field is "1", in the dump's
    // order. The top-level shell's own grab has "0" there and is left out.
    auto exclusiveGrabs = [&] {
        std::vector<std::string> paths;
        for (const auto& r : recordsOf(signalAndRead()))
            if (r[0] == "G") {
                EXPECT_EQ(r.size(), 4u);
                if (r.size() == 4 && r[2] == "1")
                    paths.push_back(r[1]);
            }
        return paths;
    };
    // The steps build on one another and must run in this order. Each changes the grabs, so each
    // dump differs from the one before it, as signalAndRead needs.
    const struct {
        const char* what;
        Widget manage, unmanage;
        std::vector<std::string> grabs;
    } steps[] = {
        {"the outer box up", outer, nullptr, {"outerBox_popup"}},
        {"the inner box over it", inner, nullptr, {"outerBox_popup", "innerBox_popup"}},
        {"the inner box gone", nullptr, inner, {"outerBox_popup"}},
        {"none", nullptr, outer, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.manage)
            XtManageChild(step.manage);
        if (step.unmanage)
            XtUnmanageChild(step.unmanage);
        vgui::processEvents();
        EXPECT_EQ(exclusiveGrabs(), step.grabs);
    }
}

// A dump whose file cannot be written (a file-size limit here) is skipped
// with one line on standard error: no temporary is left beside the name,
// the dump before it stays whole, and the next dump is whole again.
TEST_F(TestDumpGuiTest, ADumpThatCannotBeWrittenIsSkippedAndTheOneBeforeStays) {
    Widget shell = makeShell("skipShell", "Skip");
    Widget form = XmCreateForm(shell, const_cast<char*>("form"), nullptr, 0);
    DofList tree;
    ZwArgList treeArgs;
    treeArgs.attachForm("LRTB");
    tree.create(form, "dofList", treeArgs);
    ZaMapping mapping;
    // Three rows a body, 6,000 in all, make a dump far larger than the 4,096 bytes allowed below.
    // The sysvars, 1 to 2000 and 5001 to 7000, do not overlap.
    for (int body = 1; body <= 2000; ++body)
        mapping.addBodyMap(fullBodyMap(body, {S(TX, body), S(RZ, body + 5000)}));
    tree.setMapping(mapping);
    tree.list.manage();
    XtManageChild(form);
    ASSERT_TRUE(vgui::show(shell));

    // Called directly instead of by signal, so that the test sees the result of the write.
    ASSERT_TRUE(TestDump::write(path.c_str(), shell, &tree.list));
    const std::string whole = vtest::readFile(path);
    ASSERT_EQ(recordsOf(whole).back(), std::vector<std::string>{"END"});

    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    // Only the soft limit is lowered; with the hard one kept, the process may raise it again. A
    // write past the limit raises SIGXFSZ, which by default ends the process, so the test also
    // shows that the write comes back with an error instead.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const bool written = TestDump::write(path.c_str(), shell, &tree.list);
    const std::string err = testing::internal::GetCapturedStderr();
    // Restored before anything is checked, because the limit holds for every file this process
    // writes.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_FALSE(written);
    // rfind from position 0 asks whether the message starts with this text.
    EXPECT_EQ(err.rfind("Test dump " + path + " skipped: File too large", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"dump.txt"});
    EXPECT_EQ(vtest::readFile(path), whole);

    // Nothing on the screen has changed, so the dump must equal the first one byte for byte.
    ASSERT_TRUE(TestDump::write(path.c_str(), shell, &tree.list));
    EXPECT_EQ(vtest::readFile(path), whole);
}

// The dump was made as one string: with little memory left after a large
// tree it ended the editor with an uncaught std::bad_alloc. The editor on a
// tree of 210,000 rows, its address space limited to what it maps and 2 MB
// (the sanitizer's quarantine off, so that memory freed serves again as in
// the C library's heap), answers the signal with a whole dump or skips it
// with a line on standard error, and goes on: with its memory back, the
// next dump is whole.
TEST(TestDumpProgram, LittleMemoryLeftSkipsOrStreamsTheDump_ItEndedTheEditor) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the editor's limit";
    vtest::TempDir dir;
    const std::string dof = dir.file("rows.dof");
    // Each map gives seven rows, the body and its six DOFs: 30,000 x 7 = 210,000.
    vtest::writeFile(dof, vtest::manyMapsDofText(30000));
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // Options already in the environment are kept and the quarantine setting is added after them;
    // an unset variable counts as empty.
    vedit::Editor editor({dof}, {std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                                 ":quarantine_size_mb=0"});
    const size_t rows = 30000 * 7;
    const vedit::Dump loaded =
        editor.waitForSettled([&](const vedit::Dump& d) { return d.rowLabels().size() == rows; });
    ASSERT_EQ(loaded.rowLabels().size(), rows) << editor.err();

    struct rlimit before;
    // With no new limit given, prlimit only reads the editor's present one, to be put back later.
    ASSERT_EQ(prlimit(editor.pid(), RLIMIT_AS, nullptr, &before), 0);
    struct rlimit little = before;
    // VmSize is in kB. An editor mapping 500,000 kB gets (500,000 + 2,048) x 1,024 = 514,097,152
    // bytes, which leaves 2 MB for new mappings.
    little.rlim_cur =
        static_cast<rlim_t>(vtest::processStatusKb("VmSize:", editor.pid()) + 2048) * 1024;
    ASSERT_EQ(prlimit(editor.pid(), RLIMIT_AS, &little, nullptr), 0);
    const std::string dumpFile = editor.dir().file("dump.txt");
    // An earlier dump is removed, so that a file by this name can only be the answer to the signal
    // below.
    unlink(dumpFile.c_str());
    kill(editor.pid(), SIGUSR1);
    // Either a dump or the skip message is a valid answer. The editor's end also stops the wait,
    // so that a crash is reported at once by the check that follows.
    EXPECT_TRUE(vgui::waitUntil([&] {
        return vtest::fileExists(dumpFile) ||
               editor.err().find("Test dump " + dumpFile + " skipped: ") != std::string::npos ||
               !editor.running();
    }));
    EXPECT_TRUE(editor.running()) << editor.err();
    ASSERT_EQ(prlimit(editor.pid(), RLIMIT_AS, &before, nullptr), 0);
    const vedit::Dump d = editor.dump();
    EXPECT_EQ(d.rowLabels().size(), rows);
    EXPECT_EQ(d.records.empty() ? vedit::Record() : d.records.back(), vedit::Record{"END"});
}

TEST(TestDump, FieldsEscapeTabsLineEndsAndBackslashes) {
    // A backslash is itself escaped so that the text stays unambiguous: a backslash followed by t
    // becomes two backslashes and t, while a real tab becomes one backslash and t.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a\tb", "a\\tb"},
        {"line\nnext\n", "line\\nnext\\n"},
        {"back\\slash", "back\\\\slash"},
        {"\\t", "\\\\t"},
        {"\t\n\\", "\\t\\n\\\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestDump::escape(c.in), c.out) << c.in;
    // A null pointer is accepted and counts as empty text.
    EXPECT_EQ(TestDump::escape(nullptr), "");
}

}  // namespace
