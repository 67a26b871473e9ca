// The editor program: reads the command line, refuses to start in a
// memory group too small for it (saying so), sets the look of the
// widgets, builds and shows the main window, loads the DOF and model files
// named on the command line once the window is first visible, and runs the
// event loop. The process ends through File > Exit (or the window
// manager's close, which asks the same question first).
#include "app/CommandLine.h"
#include "app/DocumentRecovery.h"
#include "app/MotifMainWindow.h"
#include "app/StartupHeap.h"
#include "app/StartupMemory.h"
#include "app/TestDump.h"
#include "app/VarkoIcon.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtErrorState.h"
#include "base/ZtLastResort.h"
// Under AddressSanitizer, memory refused to a standard container within a
// command or a read refuses that work, as in the release build, instead of
// the sanitizer's report and the end of the editor.
#include "base/ZtSanitizerNew.h"
#include "base/ZtStandingFence.h"
#include "base/ZtStr.h"
#include "widgets/ZwDialog.h"
#include "widgets/ZwErrorHandlers.h"
#include "widgets/ZwLook.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <Xm/Protocols.h>
#include <Xm/Xm.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>

// The sanitizer build of the program: at exit, leaks are checked in our own
// code only; Xt, Motif and Mesa keep a few allocations until the end; an
// allocation the system refuses gives null (std::bad_alloc), as without the
// sanitizers, so that a file too large for the memory is refused. The
// settings in the environment still override these. Without the
// sanitizers nothing calls these.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "detect_leaks=1:allocator_may_return_null=1";
}
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libXt.so\nleak:libXm.so\nleak:libX11.so\nleak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\nleak:libfontconfig.so\nleak:libXft.so\n";
}

namespace {

// Each "\t" a tab; the title until a document operation sets it.
String fallbackResources[] = {
    const_cast<char*>("*useSchemes:\tall"),
    const_cast<char*>("*schemes:\tBase"),
    const_cast<char*>("*sgiMode:\tFalse"),
    const_cast<char*>("*useEnhancedFSB:\tFalse"),
    const_cast<char*>("*mainWindow.dialogTitle:\t\t\tVarko | Halvern"),
    const_cast<char*>("*removeDialog*background:\tbrown"),
    const_cast<char*>("*removeDialog*foreground:\twhite"),
    nullptr,
};

// What the first-visibility handler loads.
struct FirstVisibility {
    MotifMainWindow* window;
    const char* dofPath;    // null for none
    const char* modelPath;  // null for none
};

void leave(MotifMainWindow*) { std::exit(0); }

// Reports the global state on standard error; whether it held an error.
bool reportLoad(const ZtErrorMark& mark) {
    const bool error = mark.errorAdded();
    ZtGlobalErrorState.reportTo(std::cerr);
    return error;
}

void loadOnFirstVisibility(Widget form, XtPointer data, XEvent*, Boolean*) {
    XtRemoveEventHandler(form, VisibilityChangeMask, True, loadOnFirstVisibility, data);
    const FirstVisibility& record = *static_cast<FirstVisibility*>(data);
    if (record.dofPath) {
        ZtErrorMark mark;
        record.window->openDofFile(ZtStr(record.dofPath), ZtGlobalErrorState);
        // What was made ready for the document and is not in use goes back,
        // whether the document was taken or refused.
        releaseDocumentHeap();
        // An error in the DOF file leaves the model out; warnings do not.
        if (reportLoad(mark))
            return;
    }
    if (record.modelPath) {
        ZtErrorMark mark;
        record.window->openModel(ZtStr(record.modelPath), ZtGlobalErrorState);
        reportLoad(mark);
    }
}

// How often the data limit the editor holds in a memory control group is
// measured again while it waits for the user: the group's use changes with
// its other processes and a limit lowered from outside.
constexpr unsigned long kStandingFenceMs = 250;

void refreshStandingFence(XtPointer app, XtIntervalId*) {
    ZtStandingFence::refresh();
    XtAppAddTimeOut(static_cast<XtAppContext>(app), kStandingFenceMs, refreshStandingFence, app);
}

// The window manager's close does what File > Exit does, the question
// before losing changes included.
void closeFromWindowManager(Widget, XtPointer window, XtPointer) {
    static_cast<MotifMainWindow*>(window)->exitCommand();
}

class CommandLineHandler : public CommandLineHandlerInterface {
public:
    void run(int* argc, char** argv, const char* dofPath, const char* modelPath) override {
        // A memory group too small for the start ends the program here, with
        // a word, where the kernel would end it in the middle of the start
        // without one.
        if (!startupMemoryFits(ZtControlGroupRoom(), ZtGlobalErrorState)) {
            ZtGlobalErrorState.reportTo(std::cerr);
            status_ = 1;
            return;
        }
        // The memory of the DOF document opened below is made ready with
        // start-up's.
        struct stat file;
        const bool sized = dofPath && ::stat(dofPath, &file) == 0 && S_ISREG(file.st_mode);
        prepareStartupHeap(sized ? static_cast<size_t>(file.st_size) : 0);
        ZwSetCompactDialogs(1);
        ZwSetCompactLists(1);
        ZwSetShadowThickness(1);
        ZwSetHighlightThickness(1);
        Widget shell =
            XtVaAppInitialize(&app_, "Varko", nullptr, 0, argc, argv, fallbackResources, nullptr);
        // Motif's default close would end the program without asking.
        XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);

        // A request the X server refuses (a window destroyed under the
        // program, a request it finds too long, OpenGL that cannot start) is
        // reported on its own and the editor goes on, so that no edit is
        // lost to it.
        ZwShowXErrorsWhenIdle(shell);

        auto* window = new MotifMainWindow(shell);
        window->exitCallback = leave;
        // Memory that runs out where nothing can refuse it still ends the
        // program, the document written to a recovery file first; the
        // toolkit's refused allocations included.
        DocumentRecovery::install(window->tree, window->savedMapping, window->dofPath);
        ZwRunLastResortOnAllocErrors(app_);
        // In a container's memory limit an allocation the group cannot give
        // is refused, never charged until the kernel ends the editor: the
        // editor's own code refuses the command, a library that cannot
        // refuse ends the program through the last resort, the fault
        // signals included.
        ZtRunLastResortOnFatalSignals();
        ZtStandingFence::hold();
        XtAppAddTimeOut(app_, kStandingFenceMs, refreshStandingFence, app_);
        window->buildWidgets(shell, "mainWindow");
        window->manage();
        const Atom deleteWindow =
            XmInternAtom(XtDisplay(shell), const_cast<char*>("WM_DELETE_WINDOW"), False);
        XmAddWMProtocolCallback(shell, deleteWindow, closeFromWindowManager, window);
        ZwPassFocusToModalDialogs(shell);
        // The handler goes on before the windows exist, so that their
        // creation selects the event: without a window manager the window
        // is shown at once, before a later selection would reach the
        // server.
        FirstVisibility record{window, dofPath, modelPath};
        XtAddEventHandler(window->mainForm, VisibilityChangeMask, True, loadOnFirstVisibility,
                          &record);
        XtRealizeWidget(shell);
        window->updateSizeHints();
        setVarkoIcon(shell, window->mainForm);
        TestDump::attach(app_, shell, &window->tree.list);
        XtAppMainLoop(app_);
    }

    // The program's status when run returns: 1 when it could not start.
    int status() const { return status_; }

private:
    XtAppContext app_ = nullptr;
    int status_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    TestDump::catchSignal();
    CommandLineHandler handler;
    const int status = parseCommandLine(argc, argv, &handler, std::cout, std::cerr);
    return status != 0 ? status : handler.status();
}
