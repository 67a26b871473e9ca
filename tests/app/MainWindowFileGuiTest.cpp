// The File menu of the main window on a real X server: the questions of
// New, Open and Exit, the shared DOF file dialog, what Save writes and
// keeps, failed saves, and Open Model with a good and a broken file.
#include "tests/app/MainWindowSupport.h"
#include "tests/support/SmallMount.h"

#include "base/ZtFiles.h"
#include "bodymap/ZaMapping.h"
#include "drawing/ZagModel.h"
#include "widgets/ZwErrorHandlers.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <functional>

#include <string>

namespace {

using mwtest::MainWindowGuiTest;
using mwtest::Seen;

// Body 3's TX driven by sysvar 9 instead of 1.
void changeFirstTransform(MotifMainWindow& w) {
    auto* tx =
        dynamic_cast<MotifSimpleTransformItem*>(mwtest::itemLabelled(w.tree.list.root(), "TX: 1"));
    ASSERT_TRUE(tx);
    tx->sysVarId = 9;
}

TEST_F(MainWindowGuiTest, NewDofAsksWheneverTheTreeHoldsBodyMaps) {
    EXPECT_EQ(questionsDuring([&] { activate("newBtn"); }), 0);
    const std::string path = openDoc(mwtest::twoBodies());
    // Asked also right after the open; No keeps everything.
    Seen asked;
    mwtest::answerWhenUp(shell, "questionMessageBox", "Cancel", &asked);
    activate("newBtn");
    EXPECT_EQ(asked.text, "Clear existing DOF data?");
    EXPECT_EQ(lines().size(), 8u);
    EXPECT_EQ(window->dofPath, ZtStr(path.c_str()));
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    activate("newBtn");
    EXPECT_EQ(asked.count, 2);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(window->dofPath.isNull());
    EXPECT_EQ(window->savedMapping.numBodyMaps(), 0);
}

TEST_F(MainWindowGuiTest, NewDofKeepsTheModelsBodiesListedUnmapped) {
    ASSERT_TRUE(
        window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
    const size_t bodies = lines().size();
    openDoc(mwtest::twoBodies());
    Seen asked;
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    activate("newBtn");
    ASSERT_EQ(asked.count, 1);
    EXPECT_EQ(lines().size(), bodies);
    for (const std::string& line : lines())
        EXPECT_EQ(line.substr(line.size() - 2), " -") << line;
}

TEST_F(MainWindowGuiTest, OpenDofAsksOnlyWhenTheTreeDiffersFromTheStoredDocument) {
    openDoc(mwtest::twoBodies());
    EXPECT_EQ(questionsDuring([&] { activate("openBtn"); }), 0);
    ASSERT_TRUE(window->dofDialog.isShown());
    EXPECT_STREQ(XtName(window->dofDialog.dialog), "openFileDialog");
    EXPECT_EQ(window->dofDialog.filePattern, ZtStr("*.dof"));
    window->dofDialog.hide();

    // Each kind of edit makes the tree differ.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"transform id", [&] { changeFirstTransform(*window); }},
        {"coefficient",
         [&] {
             auto* term = dynamic_cast<CoefficientItem*>(
                 itemLabelled(window->tree.list.root(), "SV Term: sv(2)*1.5"));
             ASSERT_TRUE(term);
             term->coefficient = 2.0f;
             dynamic_cast<CombinationTransformItem*>(term->parent())->syncFromChildren();
         }},
        {"constant",
         [&] {
             auto* c = dynamic_cast<ConstantItem*>(
                 itemLabelled(window->tree.list.root(), "Constant: 0.25"));
             ASSERT_TRUE(c);
             c->constant = 1.0f;
             dynamic_cast<CombinationTransformItem*>(c->parent())->syncFromChildren();
         }},
        {"body map added", [&] { window->tree.addBodyMap(12); }},
        {"body map removed", [&] { window->tree.removeBody(7, false); }},
    };
    for (const auto& edit : edits) {
        openDoc(mwtest::twoBodies());
        edit.second();
        Seen asked;
        mwtest::answerWhenUp(shell, "questionMessageBox", "Cancel", &asked);
        activate("openBtn");
        EXPECT_EQ(asked.text, "DOF data has changed.  Open file anyway?") << edit.first;
        EXPECT_FALSE(window->dofDialog.isShown()) << edit.first;
    }
}

TEST_F(MainWindowGuiTest, OpenThroughTheDialogKeepsItUpOnErrorsAndClosesAfterWarnings) {
    openDoc(mwtest::twoBodies(), "first.dof");
    const std::string broken = dir.file("broken.dof");
    vtest::writeFile(broken, "Zelk Graphic Mapping File\nv1.0\nthree\n");
    activate("openBtn");
    Seen error;
    mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &error);
    chooseDof(broken);
    EXPECT_EQ(error.count, 1);
    EXPECT_NE(error.text.find("broken.dof"), std::string::npos) << error.text;
    EXPECT_TRUE(window->dofDialog.isShown());
    EXPECT_EQ(lines().size(), 8u);
    EXPECT_EQ(title(), "Varko | Halvern - " + dir.file("first.dof"));

    // A declared sysvar count that differs from the one used only warns.
    ZaMapping one = doftest::mappingOf({doftest::fullBodyMap(5, {doftest::S(doftest::TY, 2)})});
    const std::string warned = writeDof(one, "warned.dof");
    std::string text = vtest::readFile(warned);
    const size_t third = text.find('\n', text.find('\n') + 1) + 1;
    text.replace(third, text.find('\n', third) - third, "40");
    vtest::writeFile(warned, text);
    Seen warning;
    mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &warning);
    chooseDof(warned);
    EXPECT_EQ(warning.count, 1);
    EXPECT_NE(warning.text.find("specifies 40 variables"), std::string::npos) << warning.text;
    EXPECT_FALSE(window->dofDialog.isShown());
    EXPECT_EQ(lines(), (std::vector<std::string>{"(005)  +", "  TY: 2"}));
    EXPECT_EQ(title(), "Varko | Halvern - " + warned);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

// An X error (OpenGL that could not start, here a request on a window that
// does not exist) went into the global error state, and a file refused
// before the editor was next idle told it as part of its own refusal
// ("File ... / The X server refused a request of the program ..."). The
// X error comes in a box of its own; the refusal says only its own.
TEST_F(MainWindowGuiTest, AnXErrorIsToldInABoxOfItsOwn_ItWasJoinedToTheNextRefusal) {
    const XErrorHandler harness = XSetErrorHandler(nullptr);
    ZwShowXErrorsWhenIdle(shell);
    openDoc(mwtest::twoBodies(), "first.dof");
    const std::string broken = dir.file("broken.dof");
    vtest::writeFile(broken, "Zelk Graphic Mapping File\nv1.0\nthree\n");
    activate("openBtn");

    // The boxes as they come up: the X error's over the main window (a
    // popup of the shell), the refusal's over the file dialog. When both
    // are up the X error's is on top, and is closed first.
    std::string xBox, refusal;
    int xBoxes = 0, refusals = 0;
    std::function<void()> closeBoxes = [&] {
        Widget up = nullptr;
        for (Cardinal i = 0; i < shell->core.num_popups && !up; ++i)
            up = vgui::findViewable(shell->core.popup_list[i], "exceptionDialog");
        if (up) {
            xBox = vgui::fieldText(vgui::find(up, "text"));
            ++xBoxes;
        } else if ((up = vgui::findViewable(window->dofDialog.widget(), "exceptionDialog"))) {
            refusal = vgui::fieldText(vgui::find(up, "text"));
            ++refusals;
        }
        if (up)
            vgui::click(vgui::find(up, "CloseBtn"));
        vgui::after(20, closeBoxes);
    };
    vgui::after(20, closeBoxes);
    // The error is back before the file is chosen, in the same turn of the
    // event loop.
    XMapWindow(vgui::display(), 0x7fffff0);
    XSync(vgui::display(), False);
    chooseDof(broken);
    // The X error's box comes from a work procedure, run when the loop is
    // idle.
    EXPECT_TRUE(vgui::waitUntilWithWorkProcs([&] { return xBoxes > 0 && refusals > 0; }));
    XSetErrorHandler(harness);
    EXPECT_EQ(xBoxes, 1);
    EXPECT_EQ(refusals, 1);
    EXPECT_NE(xBox.find("The X server refused a request of the program"), std::string::npos)
        << xBox;
    EXPECT_EQ(xBox.find("broken.dof"), std::string::npos) << xBox;
    EXPECT_NE(refusal.find("broken.dof"), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find("X server"), std::string::npos) << refusal;
    EXPECT_FALSE(ZwXErrors().hasMessages());
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    EXPECT_EQ(title(), "Varko | Halvern - " + dir.file("first.dof"));
}

TEST_F(MainWindowGuiTest, SaveWritesTheTreeAndAsksBeforeReplacingAFile) {
    openDoc(mwtest::twoBodies());
    changeFirstTransform(*window);
    // Save used first names the shared dialog, with no pattern, also for
    // a later open.
    activate("saveDOFAsBtn");
    EXPECT_STREQ(XtName(window->dofDialog.dialog), "saveFileDialog");
    EXPECT_EQ(window->dofDialog.filePattern, ZtStr("*"));
    const std::string saved = dir.file("saved.dof");
    chooseDof(saved);
    EXPECT_FALSE(window->dofDialog.isShown());
    ZaMapping expected = window->currentMapping();
    std::ostringstream bytes;
    expected.write(bytes);
    EXPECT_EQ(vtest::readFile(saved), bytes.str());
    EXPECT_EQ(title(), "Varko | Halvern - " + saved);
    // The saved document is the stored one: opening asks nothing.
    EXPECT_EQ(questionsDuring([&] { activate("openBtn"); }), 0);
    EXPECT_STREQ(XtName(window->dofDialog.dialog), "saveFileDialog");
    window->dofDialog.hide();

    // An existing file: No keeps it and the dialog; Yes replaces it.
    const std::string other = dir.file("other.dof");
    vtest::writeFile(other, "keep me\n");
    activate("saveDOFAsBtn");
    Seen asked;
    mwtest::answerWhenUp(shell, "questionMessageBox", "Cancel", &asked);
    chooseDof(other);
    EXPECT_EQ(asked.text, "File exists, overwrite?");
    EXPECT_EQ(vtest::readFile(other), "keep me\n");
    EXPECT_TRUE(window->dofDialog.isShown());
    EXPECT_EQ(title(), "Varko | Halvern - " + saved);
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    chooseDof(other);
    EXPECT_EQ(asked.count, 2);
    EXPECT_EQ(vtest::readFile(other), bytes.str());
    EXPECT_EQ(title(), "Varko | Halvern - " + other);
}

// While "File exists, overwrite?" was up, the file could be replaced by a
// link to another file (by anyone who could write the folder), and Yes
// then replaced that other file, which no question named, without a word.
// Yes now writes only the file that was asked about: a path that names
// another file by then is refused with the reason, and the other file, the
// dialog and the edits stay.
TEST_F(MainWindowGuiTest, YesWritesOnlyTheFileAsked_ALinkPutInItsPlaceHadItsFileReplaced) {
    const std::string start = openDoc(mwtest::twoBodies());
    changeFirstTransform(*window);
    const std::string target = dir.file("target.dof"), victim = dir.file("victim.txt");
    const struct {
        const char* name;
        std::function<void()> change;  // while the question is up
        std::string readThrough;       // what the path then reads
    } cases[] = {
        {"a link to another file",
         [&] {
             ASSERT_EQ(::unlink(target.c_str()), 0);
             ASSERT_EQ(::symlink("victim.txt", target.c_str()), 0);
         },
         "victim\n"},
        {"another regular file",
         [&] {
             vtest::writeFile(dir.file("other"), "other\n");
             ASSERT_EQ(::rename(dir.file("other").c_str(), target.c_str()), 0);
         },
         "other\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(target.c_str());
        vtest::writeFile(target, "asked about\n");
        vtest::writeFile(victim, "victim\n");
        activate("saveDOFAsBtn");
        Seen asked, error;
        mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked, c.change);
        mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &error);
        chooseDof(target);
        EXPECT_EQ(asked.text, "File exists, overwrite?");
        EXPECT_EQ(error.count, 1);
        // The message is wrapped at 80 columns.
        EXPECT_EQ(error.text.rfind("File \"" + target + "\" changed since the question", 0), 0u)
            << error.text;
        EXPECT_EQ(vtest::readFile(victim), "victim\n");
        EXPECT_EQ(vtest::readFile(target), c.readThrough);
        EXPECT_TRUE(window->dofDialog.isShown());
        EXPECT_EQ(title(), "Varko | Halvern - " + start);
        EXPECT_NE(mwtest::itemLabelled(window->tree.list.root(), "TX: 9"), nullptr)
            << "the edit stays";
        EXPECT_EQ(window->savedMapping.numBodyMaps(), 2);
        EXPECT_FALSE(window->isListUnchanged(window->currentMapping()));
        window->dofDialog.hide();
    }

    // A link that was a link when asked is written through, as before.
    ::unlink(target.c_str());
    ASSERT_EQ(::symlink("victim.txt", target.c_str()), 0);
    activate("saveDOFAsBtn");
    Seen asked;
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    chooseDof(target);
    EXPECT_EQ(asked.count, 1);
    EXPECT_FALSE(window->dofDialog.isShown());
    EXPECT_EQ(vtest::readFile(victim).rfind("Zelk Graphic Mapping File", 0), 0u);
    struct stat st;
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// What the tree does not show survives a save: the blend-effect maps,
// material texture index maps and include records of the opened file,
// with their sysvars counted. The included file is not merged on open.
TEST_F(MainWindowGuiTest, SaveKeepsTheSectionsTheTreeDoesNotShow) {
    ZaMapping included =
        doftest::mappingOf({doftest::fullBodyMap(50, {doftest::S(doftest::TX, 1)})});
    writeDof(included, "hand.dof");
    ZaMapping start = mwtest::twoBodies();
    ZaBlendEffectMap blend;
    blend.sliderGroup = "face";
    blend.sliders.push_back({ZtStr("smile"), 12});
    start.blendEffectMaps.push_back(blend);
    start.materialTextureIndexMaps.append(ZaMaterialTextureIndexMap{2, 15});
    start.addInclude(dir.file("hand.dof").c_str(), 0, 20);
    start.recountSysVars();
    openDoc(start);
    EXPECT_EQ(lines().size(), 8u);  // body 50 is not merged in
    activate("saveDOFAsBtn");
    const std::string saved = dir.file("saved.dof");
    chooseDof(saved);
    ASSERT_FALSE(window->dofDialog.isShown());
    ZaMapping back;
    ASSERT_TRUE(back.read(ZtStr(saved.c_str()), false));
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());  // the count reads back
    EXPECT_EQ(back.numBodyMaps(), 2);
    ASSERT_EQ(back.blendEffectMaps.size(), 1u);
    EXPECT_EQ(back.blendEffectMaps[0].sliders[0].sysVarId, 12);
    ASSERT_EQ(back.materialTextureIndexMaps.count(), 1);
    ASSERT_EQ(back.includes.count(), 1);
    EXPECT_EQ(back.numSysVars, 12);  // the slider's sysvar counts
}

// A save the writer cannot finish shows its error over the dialog, which
// stays up; the old file, the stored document and the title stay.
TEST_F(MainWindowGuiTest, AFailedSaveKeepsTheDialogTheFileAndTheStoredDocument) {
    const std::string path = openDoc(mwtest::twoBodies());
    const std::string before = vtest::readFile(path);
    // Many body maps make a file larger than the limit set below.
    for (int id = 100; id < 400; ++id)
        window->tree.addBodyMap(id);
    // A file-size limit for the save alone: writes past it fail (EFBIG).
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {512, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    activate("saveDOFAsBtn");
    Seen asked, error;
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &error);
    chooseDof(path);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(asked.text, "File exists, overwrite?");
    EXPECT_EQ(error.count, 1);
    EXPECT_FALSE(error.text.empty());
    EXPECT_TRUE(window->dofDialog.isShown());
    EXPECT_EQ(vtest::readFile(path), before);
    EXPECT_EQ(window->savedMapping.numBodyMaps(), 2);
    EXPECT_EQ(title(), "Varko | Halvern - " + path);
}

// A file system remounted read-only while "File exists, overwrite?" was
// up: Yes said "Insufficient access to write to existing file.  Check
// permissions.", sending the user to permissions that were never the
// reason. The box names the read-only file system; the file, the dialog
// and the edits stay.
TEST_F(MainWindowGuiTest, AReadOnlyFileSystemIsNamed_ItWasCalledAMatterOfPermissions) {
    vtest::SmallMount disk;
    if (!disk.made())
        GTEST_SKIP() << disk.whyNot();
    const std::string start = openDoc(mwtest::twoBodies());
    changeFirstTransform(*window);
    const std::string target = disk.file("walk.dof");
    vtest::writeFile(target, "kept\n");
    activate("saveDOFAsBtn");
    Seen asked, error;
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked,
                         [&] { ASSERT_TRUE(disk.setReadOnly(true)); });
    mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &error);
    chooseDof(target);
    EXPECT_TRUE(disk.setReadOnly(false));
    EXPECT_EQ(asked.text, "File exists, overwrite?");
    EXPECT_EQ(error.count, 1);
    EXPECT_EQ(error.text.rfind("The file system is read-only: cannot write to existing file.\n", 0),
              0u)
        << error.text;
    EXPECT_EQ(error.text.find("permissions"), std::string::npos) << error.text;
    EXPECT_EQ(vtest::readFile(target), "kept\n");
    EXPECT_EQ(vtest::listDirectory(disk.path()), std::vector<std::string>{"walk.dof"});
    EXPECT_TRUE(window->dofDialog.isShown());
    EXPECT_EQ(title(), "Varko | Halvern - " + start);
    EXPECT_FALSE(window->isListUnchanged(window->currentMapping()));
    window->dofDialog.hide();
}

TEST_F(MainWindowGuiTest, AReadOnlyFolderKeepsTheDialogAndTheStoredDocument) {
    const std::string path = openDoc(mwtest::twoBodies());
    ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);  // nobody passes through
    const std::string locked = dir.file("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    activate("saveDOFAsBtn");
    Seen error;
    mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &error);
    {
        vtest::AsNobody nobody;  // root writes into a folder of mode 0555
        ASSERT_TRUE(nobody.ok());
        chooseDof(locked + "/new.dof");
    }
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(error.count, 1);
    EXPECT_TRUE(window->dofDialog.isShown());
    EXPECT_FALSE(vtest::fileExists(locked + "/new.dof"));
    EXPECT_EQ(title(), "Varko | Halvern - " + path);
}

// Save As onto what the writer cannot replace (a named pipe typed, picked
// in the file list or behind a link, a link to a device, a writable file in
// a folder that takes no new file) asked "File exists, overwrite?" and
// refused only after Yes. It is refused at once with the reason, as a
// folder is; the dialog stays, the document stays modified and nothing is
// written. A plain file still asks.
TEST_F(MainWindowGuiTest, ASaveYesCannotHelpIsRefusedBeforeTheQuestion_ItAskedToOverwrite) {
    const std::string path = openDoc(mwtest::twoBodies());
    changeFirstTransform(*window);
    ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);  // nobody passes through
    const std::string pipe = dir.file("pipe.dof"), toPipe = dir.file("topipe.dof");
    const std::string full = dir.file("full.dof"), ro = dir.file("ro"), inRo = ro + "/inro.dof";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    ASSERT_EQ(symlink("pipe.dof", toPipe.c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    ASSERT_EQ(mkdir(ro.c_str(), 0755), 0);
    vtest::writeFile(inRo, "kept\n");
    ASSERT_EQ(chmod(inRo.c_str(), 0666), 0);
    ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
    const std::vector<std::string> files = vtest::listDirectory(dir.path());
    const auto unwritable = [](const std::string& p) {
        return "File \"" + p + "\" is unwritable.";
    };
    const struct {
        const char* how;
        std::function<void()> choose;
        std::string said;
        bool asNobody;  // root writes into a folder of mode 0555
    } cases[] = {
        {"a pipe typed", [&] { chooseDof(pipe); }, "File is a named pipe.\n" + unwritable(pipe),
         false},
        {"a pipe picked in the file list",
         [&] {
             window->dofDialog.goToDirectory(dir.path().c_str());
             window->dofDialog.selectFileItem("pipe.dof");
             ASSERT_EQ(window->dofDialog.selection(), ZtStr(pipe.c_str()));
             ZwPressOk(&window->dofDialog);
             vgui::processEvents();
         },
         "File is a named pipe.\n" + unwritable(pipe), false},
        {"a link to a pipe", [&] { chooseDof(toPipe); },
         "File is a link to \"" + pipe + "\", a named pipe.\n" + unwritable(toPipe), false},
        {"a link to a device", [&] { chooseDof(full); },
         "File is a link to \"/dev/full\", a device.\n" + unwritable(full), false},
        {"a writable file in a read-only folder", [&] { chooseDof(inRo); },
         "Permission denied: directory \"" + ro + "\" does not allow a new file to be made.\n" +
             unwritable(inRo),
         true},
    };
    activate("saveDOFAsBtn");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Seen error;
        mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &error);
        int asked;
        if (c.asNobody) {
            vtest::AsNobody nobody;
            ASSERT_TRUE(nobody.ok());
            asked = questionsDuring(c.choose);
        } else {
            asked = questionsDuring(c.choose);
        }
        EXPECT_EQ(asked, 0);
        ASSERT_TRUE(vgui::waitUntil([&] { return error.count == 1; }));
        EXPECT_EQ(vtest::collapseBlanks(error.text), vtest::collapseBlanks(c.said));
        EXPECT_TRUE(window->dofDialog.isShown());
        EXPECT_FALSE(window->currentMapping() == window->savedMapping) << "still modified";
        EXPECT_EQ(title(), "Varko | Halvern - " + path);
    }
    EXPECT_TRUE(ZtIsFifo(pipe.c_str()));
    EXPECT_EQ(vtest::readFile(inRo), "kept\n");
    EXPECT_EQ(vtest::listDirectory(dir.path()), files) << "nothing written";
    EXPECT_EQ(vtest::listDirectory(ro), std::vector<std::string>{"inro.dof"});
    chmod(ro.c_str(), 0755);

    // A plain file: Yes can replace it, so the question comes.
    const std::string plain = dir.file("plain.dof");
    vtest::writeFile(plain, "keep me\n");
    EXPECT_EQ(questionsDuring([&] { chooseDof(plain); }), 1);
    EXPECT_EQ(vtest::readFile(plain), "keep me\n");
    EXPECT_TRUE(window->dofDialog.isShown());
}

// A file whose name holds a control character, or a lone byte 0x80 to
// 0x9f as a legacy 8-bit name has (cp1252's apostrophe in "it\x92s.dof"),
// opened from the command line, but picked in the dialog's list or typed
// into its selection it was refused, for Open DOF and Save DOF As alike:
// "The name \"...\" holds a control character.". A name that names an
// existing file is taken as it is, opened or (after "File exists,
// overwrite?") replaced, and the title shows it escaped; a new name
// holding a control character is still refused and nothing is written.
TEST_F(MainWindowGuiTest, AnExistingFileIsTakenWhateverItsNameHolds_PickedOrTypedItWasRefused) {
    const struct {
        const char* name;
        const char* shown;  // in the title
    } names[] = {
        {"bad\x9bone.dof", "bad\\x9bone.dof"},
        {"ctl\x01one.dof", "ctl\\x01one.dof"},
        {"it\x92s.dof", "it\\x92s.dof"},
    };
    const ZaMapping one =
        doftest::mappingOf({doftest::fullBodyMap(5, {doftest::S(doftest::TY, 2)})});
    std::ostringstream twoBytes;
    mwtest::twoBodies().write(twoBytes);
    // What boxes came up while the command ran, each answered: a question
    // Yes, an error box closed. The look is repeated every 20 ms while the
    // command runs and ends with it.
    const auto boxesDuring = [&](const std::function<void()>& command) {
        std::vector<std::string> boxes;
        int id = 0;
        std::function<void()> look = [&] {
            if (Widget box = vgui::findViewable(shell, "questionMessageBox")) {
                boxes.push_back("question: " + vgui::messageOf(box));
                vgui::click(XtNameToWidget(box, "OK"));
            } else if (Widget error = vgui::findViewable(shell, "exceptionDialog")) {
                boxes.push_back("error: " + vgui::fieldText(vgui::find(error, "text")));
                vgui::click(vgui::find(error, "CloseBtn"));
            }
            id = vgui::after(20, look);
        };
        id = vgui::after(20, look);
        command();
        vgui::processEvents();
        vgui::cancel(id);
        return boxes;
    };
    for (const auto& n : names)
        for (bool picked : {false, true})
            for (bool save : {false, true}) {
                SCOPED_TRACE(std::string(n.shown) + (picked ? ", picked" : ", typed") +
                             (save ? ", Save DOF As" : ", Open DOF"));
                const std::string path = dir.file(n.name);
                if (save) {
                    vtest::writeFile(path, "keep me\n");
                    openDoc(mwtest::twoBodies(), "start.dof");
                } else {
                    writeDof(mwtest::twoBodies(), n.name);
                    openDoc(one, "start.dof");
                }
                activate(save ? "saveDOFAsBtn" : "openBtn");
                ASSERT_TRUE(window->dofDialog.isShown());
                const std::vector<std::string> boxes = boxesDuring([&] {
                    if (picked) {
                        window->dofDialog.goToDirectory(dir.path().c_str());
                        window->dofDialog.selectFileItem(n.name);
                        ASSERT_EQ(window->dofDialog.selection(), ZtStr(path.c_str()));
                        ZwPressOk(&window->dofDialog);
                        vgui::processEvents();
                    } else {
                        chooseDof(path);
                    }
                });
                EXPECT_EQ(boxes, save
                                     ? std::vector<std::string>{"question: File exists, overwrite?"}
                                     : std::vector<std::string>{});
                EXPECT_FALSE(window->dofDialog.isShown());
                if (window->dofDialog.isShown())
                    window->dofDialog.hide();
                EXPECT_EQ(title(), "Varko | Halvern - " + dir.path() + "/" + n.shown);
                EXPECT_EQ(vtest::readFile(path), twoBytes.str());
                EXPECT_EQ(lines().size(), 8u);
                EXPECT_EQ(window->currentMapping(), window->savedMapping);
                ::unlink(path.c_str());
            }

    // A name a save would make must hold no control character.
    const std::vector<std::string> files = vtest::listDirectory(dir.path());
    activate("saveDOFAsBtn");
    for (const char* name : {"new\x01.dof", "new\x9b.dof"}) {
        const std::string path = dir.file(name);
        const std::string shown = ZtEscapeControls(ZtStr(path.c_str())).chars();
        SCOPED_TRACE(shown);
        std::vector<std::string> boxes = boxesDuring([&] { chooseDof(path); });
        for (std::string& box : boxes)
            box = vtest::collapseBlanks(box);
        EXPECT_EQ(boxes, std::vector<std::string>{"error: The name \"" + shown +
                                                  "\" holds a control character."});
        EXPECT_TRUE(window->dofDialog.isShown());
    }
    EXPECT_EQ(vtest::listDirectory(dir.path()), files) << "nothing written";
}

// OK with the selection emptied (or left blank) named no file, and each
// command said so in its own odd words: Save DOF As 'File "" is
// unwritable.', Open DOF and Open Model that "" could not be opened. All
// three say that no file name was given; the dialog, the document, the
// model and the title stay.
TEST_F(MainWindowGuiTest, OkWithNoNameSaysNoNameWasGiven_SaveCalledTheEmptyNameUnwritable) {
    const std::string path = openDoc(mwtest::twoBodies());
    changeFirstTransform(*window);
    const std::vector<std::string> files = vtest::listDirectory(dir.path());
    const std::vector<std::string> rows = lines();
    const struct {
        const char* button;
        ZwFSDialog& dialog;
        bool asks;  // about the changed tree first: Yes
    } commands[] = {
        {"openBtn", window->dofDialog, true},
        {"saveDOFAsBtn", window->dofDialog, false},
        {"openModelBtn", window->modelDialog, false},
    };
    Seen asked, error;
    for (const auto& c : commands)
        for (const char* typed : {"", "   "}) {
            SCOPED_TRACE(std::string(c.button) + " with \"" + typed + "\"");
            asked = error = Seen();
            if (c.asks)
                mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
            activate(c.button);
            EXPECT_EQ(asked.count, c.asks ? 1 : 0);
            ASSERT_TRUE(c.dialog.isShown());
            mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &error);
            choose(c.dialog, typed);
            ASSERT_TRUE(vgui::waitUntil([&] { return error.count == 1; }));
            EXPECT_EQ(error.text, "No file name was given.");
            EXPECT_TRUE(c.dialog.isShown());
            c.dialog.hide();
            EXPECT_EQ(lines(), rows);
            EXPECT_FALSE(window->currentMapping() == window->savedMapping) << "still modified";
            EXPECT_FALSE(window->isModelLoaded());
            EXPECT_EQ(title(), "Varko | Halvern - " + path);
        }
    EXPECT_EQ(vtest::listDirectory(dir.path()), files) << "nothing written";
}

TEST_F(MainWindowGuiTest, OpenModelListsItsBodiesAndKeepsTheBodyMaps) {
    openDoc(mwtest::twoBodies());
    activate("openModelBtn");
    ASSERT_TRUE(window->modelDialog.isShown());
    EXPECT_STREQ(XtName(window->modelDialog.dialog), "openModelDialog");
    // The model's missing texture is a warning: shown, and the model used.
    Seen warning;
    mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &warning);
    choose(window->modelDialog, vtest::dataPath("model/humanoid.mdl"));
    EXPECT_EQ(warning.count, 1);
    EXPECT_NE(warning.text.find("Could not read texture."), std::string::npos) << warning.text;
    EXPECT_FALSE(window->modelDialog.isShown());
    ASSERT_TRUE(window->isModelLoaded());
    EXPECT_EQ(window->modelPath, ZtStr(vtest::dataPath("model/humanoid.mdl").c_str()));
    // Every model body is listed, named; the body maps stay.
    int named = 0;
    for (int id = 1; id < window->modelBodies.bodies.count; ++id) {
        const ZaBodyObj* body = window->modelBodies.bodies.items[id];
        if (!body)
            continue;
        MotifBodyItem* item = window->tree.findBodyItem(id);
        ASSERT_TRUE(item) << id;
        EXPECT_EQ(item->name, body->name());
        named += body->name().length() > 0;
    }
    EXPECT_GT(named, 0);
    EXPECT_TRUE(window->tree.findBodyItem(3)->mapped);
    EXPECT_TRUE(window->tree.findBodyItem(7)->mapped);
    EXPECT_EQ(window->currentMapping(), window->savedMapping);
    // "3D" may be used once a model with bodies is there.
    EXPECT_TRUE(window->viewPluggedIn);
    EXPECT_TRUE(XtIsSensitive(find("glTgl")));
    EXPECT_TRUE(XtIsSensitive(window->bodyPanel.removeDescendantsButton));
}

TEST_F(MainWindowGuiTest, AFailedModelLoadKeepsThePreviousModelTreeAndBodies) {
    ASSERT_TRUE(
        window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
    openDoc(mwtest::twoBodies());
    ZagModel* before = window->model;
    const std::vector<std::string> rows = lines();
    const int bodies = window->modelBodies.numBodies;
    // The view's selection and the body's axes belong to the model that
    // stays; a refused file cleared them.
    window->viewPanel.selectBody(1);
    ASSERT_TRUE(window->viewPanel.view.hasSelection());
    const std::string cut = dir.file("broken.mdl");
    vtest::writeFile(cut, "Zelk Graphic Model File\nv2.00\nBODY {\n");
    // A FLEX toward a body the file lacks, which the editor once loaded
    // without a word.
    std::string text = vtest::readFile(vtest::dataPath("model/humanoid.mdl"));
    text.replace(text.find("BODY: pelvis", text.find("FLEX {")), 12, "BODY: nosuchbody");
    const std::string flexToNobody = dir.file("flex.mdl");
    vtest::writeFile(flexToNobody, text);
    // The refusal of the FLEX, whose words the report and the box break
    // into lines of their own.
    const auto flexRefused = [](const std::string& said) {
        return said.find("flexes to a non-existing body") != std::string::npos &&
               said.find("\"nosuchbody\".") != std::string::npos &&
               said.find("At line 259, in the VERTICES section.") != std::string::npos;
    };
    // Named on the command line: the messages go to standard error.
    for (const std::string& broken : {cut, flexToNobody}) {
        vgui::CaptureOutput err;
        EXPECT_FALSE(window->openModel(broken.c_str(), ZtGlobalErrorState)) << broken;
        const std::string said = err.finish();
        EXPECT_NE(said.find("ERROR"), std::string::npos) << said;
        if (broken == flexToNobody) {
            EXPECT_TRUE(flexRefused(said)) << said;
        }
        EXPECT_EQ(window->model, before) << broken;
        EXPECT_EQ(lines(), rows) << broken;
    }
    // Through the dialog: over it, which stays up.
    activate("openModelBtn");
    Seen error;
    for (const std::string& broken : {cut, flexToNobody}) {
        mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &error);
        choose(window->modelDialog, broken);
    }
    EXPECT_EQ(error.count, 2);
    EXPECT_TRUE(flexRefused(error.text)) << error.text;
    EXPECT_TRUE(window->modelDialog.isShown());
    EXPECT_EQ(window->model, before);
    EXPECT_EQ(lines(), rows);
    EXPECT_TRUE(window->viewPanel.view.hasSelection());
    EXPECT_EQ(window->viewPanel.view.selectedBody(), window->model->body(1));
    EXPECT_EQ(window->modelBodies.numBodies, bodies);
    EXPECT_EQ(window->modelPath, ZtStr(vtest::dataPath("model/humanoid.mdl").c_str()));
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(MainWindowGuiTest, ExitAsksOnlyAboutChangesAndAWindowManagerCloseAnswersNo) {
    static int exits;
    exits = 0;
    window->exitCallback = [](MotifMainWindow*) { ++exits; };
    openDoc(mwtest::twoBodies());
    EXPECT_EQ(questionsDuring([&] { activate("exitBtn"); }), 0);
    EXPECT_EQ(exits, 1);
    changeFirstTransform(*window);
    Seen asked;
    mwtest::answerWhenUp(shell, "questionMessageBox", "close", &asked);
    activate("exitBtn");
    EXPECT_EQ(asked.text, "DOF data has changed.  Exit anyway?");
    EXPECT_EQ(exits, 1);
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    activate("exitBtn");
    EXPECT_EQ(asked.count, 2);
    EXPECT_EQ(exits, 2);
}

}  // namespace
