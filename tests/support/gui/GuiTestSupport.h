// The GUI test harness: what every test of a widget, dialog or OpenGL view
// uses to drive real Motif widgets on the private X server (Xvfb) that the
// test command starts. Tests state what a user sees: they click and type
// through XTest at a widget's place on the screen, wait for the result
// (never a fixed sleep), and check texts, titles and pixels.
//
// Facts of the server that the helpers rely on:
// - No window manager runs. Top-level windows sit at +0+0 without frames,
//   the window that is mapped last is on top, and nothing sends
//   WM_DELETE_WINDOW unless a test does (sendDeleteWindow).
// - The input focus is PointerRoot: keys go to the window under the
//   pointer. The key helpers therefore move the pointer first.
// - XTest input is global to the display. Each test file whose name ends
//   in "GuiTest" runs on an X server of its own (ctest starts it through
//   scripts/with-xvfb.sh), so nothing else types or clicks there.
//
// Using it:
//
//     #include "tests/support/gui/GuiTestSupport.h"
//     class MyGuiTest : public vgui::GuiTest {};
//     TEST_F(MyGuiTest, CancelOnEscape) {
//         Widget shell = makeShell("box", "Box");       // destroyed after the test
//         ... build widgets under shell ...
//         ASSERT_TRUE(vgui::show(shell));                // realized, mapped, exposed
//         vgui::typeInto(vgui::find(shell, "nameTextField"), "abc");
//         vgui::pressKey("Escape");
//         EXPECT_TRUE(vgui::waitUntil([&] { return cancelled; }));
//     }
//
// Modal waits: a function under test that runs its own event loop (a dialog
// waiting for a choice) is driven by actions scheduled before the call:
//     vgui::after(50, [&] { vgui::click(vgui::find(shell, "OKBtn")); });
//     int choice = dialog.run();     // the click happens inside the wait
// Scheduled actions are Xt timeouts, so they run inside any event loop.
//
// Process-wide state: one display connection and one application context
// (class "Varko") serve the whole test program; the fixture resets the
// look settings, the keyboard locks, the pointer and the input focus before
// each test, and after it destroys the shells it made, cancels the actions
// still scheduled, and checks that no accelerator registry record, no X
// protocol error and no Xt warning was left behind (take the ones a test
// expects with takeXErrors / takeXtWarnings). Resource lines added with
// putResource stay for the rest of the program: give each test's widgets
// names of their own. Code that aborts or exits runs in runInChildSession.
// A watchdog ends a test that hangs (150 s by default) with a message
// naming it.
//
// Waits: every wait for something that must come (a window mapped or
// exposed, a line of output, a program's state, a picture drawn) is bounded
// by kStateWaitMs, the bound of every test's waits (TestSupport.h), unless
// a test says otherwise. A short bound belongs only to a wait that checks
// that something does not happen.
#pragma once

// GoogleTest before any X header: X.h defines None as a macro, and
// GoogleTest declares a type of that name. Test programs include this
// header (or <gtest/gtest.h>) before the widget headers.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

#include <X11/Intrinsic.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace vgui {

// How long a wait for a state that must come lasts before the test fails.
constexpr int kStateWaitMs = vtest::kStateWaitMs;

// ---------------------------------------------------------------------------
// [SECTION] Session and fixture

// The test program's display connection and application context, opened
// from $DISPLAY before the program's first test. Without a display the
// program stops there, with a message saying how to run it, and no test
// runs.
Display* display();
XtAppContext app();

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An application shell of class "Varko" named name, with title as its
    // window title (the name when null), not yet realized; destroyed after
    // the test unless the test destroyed it. Widgets created on it get the
    // resources the editor's widgets would. Its "deleteResponse" is
    // XmDO_NOTHING: a WM_DELETE_WINDOW reaches only the protocol callbacks
    // the test adds (Motif's default would end the test program).
    Widget makeShell(const char* name = "testShell", const char* title = nullptr);

private:
    std::vector<Widget> shells_;
};

// Realizes and maps the shell, then waits until it is viewable and its
// first Expose has been processed. False after the timeout.
bool show(Widget shell, int timeoutMs = kStateWaitMs);
// Adds "resource: value" lines (e.g. "Varko*textFieldBackground: yellow")
// to the display's resource database; widgets created afterwards see them.
void putResource(const char* line);

// ---------------------------------------------------------------------------
// [SECTION] Event loop

// XSync, then every pending event, timer and input is processed.
void processEvents();
// Processes events until condition() holds; false when it still does not
// after timeoutMs. The condition is checked before each event.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kStateWaitMs);
// The same through the toolkit's own loop, as a program's main loop turns
// it: work procedures (XtAppAddWorkProc) run whenever nothing else is
// pending, which waitUntil never lets them.
bool waitUntilWithWorkProcs(const std::function<bool()>& condition, int timeoutMs = kStateWaitMs);
// Runs action after ms milliseconds as an Xt timeout, from whatever event
// loop runs then (also a modal wait of the code under test). Returns an id
// for cancel; actions not yet run are cancelled after the test.
int after(int ms, std::function<void()> action);
void cancel(int id);
// Ends the test program with a message when a test runs longer than this
// (150 s unless changed, longer than a wait for a state, so that a state
// that never comes fails its wait, with the test's message, first; 0
// switches the watchdog off; ten times as long under valgrind). Reset for
// each test.
void setWatchdog(int seconds);
// Whether the test program runs under valgrind, where it runs tens of
// times slower (the programs it starts run as they are).
bool underValgrind();

// ---------------------------------------------------------------------------
// [SECTION] Finding widgets and reading them

// The descendant of root named name at any depth, popup shells included,
// the nearest first; a test failure and null when there is none. Names may
// hold '.' ("Help...Btn"), which XtNameToWidget cannot find.
Widget find(Widget root, const char* name);
// The "labelString" of a label or button as text.
std::string labelText(Widget widget);
// The value of an XmTextField or XmText.
std::string fieldText(Widget widget);
// The window title of a shell.
std::string shellTitle(Widget shell);
bool isViewable(Widget widget);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;   // on the root window
};
// Where the widget is on the screen (a gadget: its rectangle in its
// parent's window).
Rect rootRect(Widget widget);

// ---------------------------------------------------------------------------
// [SECTION] Input through XTest

void movePointer(int rootX, int rootY);
// The pointer to the widget's centre.
void moveTo(Widget widget);
// Processes pending events (so that the widget is where it will be drawn),
// presses and releases a button at the widget's centre (or at x, y inside
// it), then processes the resulting events. Each is a single click: one
// that follows the last within the multi-click time is delayed by the
// server past it.
void click(Widget widget, unsigned button = 1);
void clickAt(Widget widget, int x, int y, unsigned button = 1);
void clickRoot(int rootX, int rootY, unsigned button = 1);
// Presses and releases the key named by its keysym ("Escape", "Return",
// "a", "F10"), holding the named modifier keys ("Shift_L", "Control_L",
// "Alt_L") around it. Keys go to the window under the pointer.
void pressKey(const char* keysym, std::initializer_list<const char*> modifiers = {});
// Types printable ASCII text ('\n' is Return), with Shift where needed.
void typeText(const char* text);
// Clicks the widget (giving it the focus), then types.
void typeInto(Widget widget, const char* text);
// Whether a lock key ("Num_Lock", "Caps_Lock") is locked on; setLock
// presses it when its state differs.
bool lockOn(const char* keysym);
void setLock(const char* keysym, bool on);
// Holds a lock key on for a scope.
class LockHeld {
public:
    explicit LockHeld(const char* keysym) : keysym_(keysym) { setLock(keysym_, true); }
    ~LockHeld() { setLock(keysym_, false); }
    LockHeld(const LockHeld&) = delete;
    LockHeld& operator=(const LockHeld&) = delete;

private:
    const char* keysym_;
};
// Sends WM_DELETE_WINDOW to the shell's window as a window manager's close
// would, then processes events.
void sendDeleteWindow(Widget shell);
void sendDeleteWindow(Window window);

// Counts the bells any client of the display rings (XBell), from its
// making on, through XKB's bell notices on a connection of its own.
class BellCounter {
public:
    BellCounter();
    ~BellCounter();
    BellCounter(const BellCounter&) = delete;
    BellCounter& operator=(const BellCounter&) = delete;
    // The bells rung since the counter was made or last taken, the test's
    // own connection's requests handled first. A bell of another program
    // counts once that program has sent it.
    int take();

private:
    Display* display_ = nullptr;
    int xkbEvent_ = 0;
};

// ---------------------------------------------------------------------------
// [SECTION] Pixels and screenshots

// Pixels read with XGetImage, as 0xRRGGBB, row by row from the top.
class Image {
public:
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // How many pixels have this colour.
    int count(uint32_t rgb) const;
    bool savePng(const std::string& path) const;
};
// The channels of a 0xRRGGBB pixel.
inline int red(uint32_t c) { return static_cast<int>(c >> 16 & 0xff); }
inline int green(uint32_t c) { return static_cast<int>(c >> 8 & 0xff); }
inline int blue(uint32_t c) { return static_cast<int>(c & 0xff); }
// The widget's window (a gadget: its rectangle); the whole screen for null.
// Reads what the server shows now: no events are processed first, so a test
// can see whether a change was drawn at once (call processEvents to let
// pending exposures draw).
Image capture(Widget widget);
Image captureWindow(Window window);
// Saves a PNG of the widget (the whole screen for null) to path.
bool saveScreenshot(const std::string& path, Widget widget = nullptr);
// For review: saves name.png in $VARKO_GUI_SHOT_DIR when that is set.
void reviewShot(const std::string& name, Widget widget = nullptr);
// Formats 0xRRGGBB as "#rrggbb", for messages.
std::string rgbText(uint32_t rgb);

// ---------------------------------------------------------------------------
// [SECTION] Output and problems

// Collects what is written to a descriptor (2: standard error, 1: standard
// output) from construction until finish() (or destruction).
class CaptureOutput {
public:
    explicit CaptureOutput(int fd = 2);
    ~CaptureOutput();
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;
    std::string finish();

private:
    int fd_;
    int saved_ = -1;
    FILE* file_ = nullptr;
    std::string text_;
};

// X protocol errors and Xt warnings seen since the last take; the fixture
// fails a test that leaves any behind.
std::vector<std::string> takeXErrors();
std::vector<std::string> takeXtWarnings();
// Runs body and returns the message of the Xt error (XtAppError,
// XtAppErrorMsg) that ended it, or "" when none did. The toolkit declares
// its error procedure never to return, so the harness's procedure throws
// out of it to here; outside xtErrorOf an Xt error ends the test program
// with a message naming the test.
std::string xtErrorOf(const std::function<void()>& body);

// Runs body in a child process with a session of its own (its own display
// connection), for code that aborts or exits. The child's standard output
// and error are captured; the parent's connection is never touched.
struct ChildResult {
    int exitCode = -1;     // exit status, or -1 when killed by a signal
    int signal = 0;        // terminating signal, 0 when it exited
    std::string output;
};
ChildResult runInChildSession(const std::function<int()>& body);

// ---------------------------------------------------------------------------
// [SECTION] Other programs

// A program started with its standard output and error in a pipe; killed
// at destruction when still running.
class Program {
public:
    Program(const std::string& path, const std::vector<std::string>& args);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }
    // Reads output until a line equal to line has come; false on timeout or
    // when the program ends first.
    bool waitForLine(const std::string& line, int timeoutMs = kStateWaitMs);
    // Waits for the end; the exit status, or -1 (killed by a signal or
    // still running after the timeout, then killed).
    int wait(int timeoutMs = kStateWaitMs);
    // Everything read so far.
    const std::string& output() const { return output_; }

private:
    bool readSome(int timeoutMs);

    int pid_ = -1;
    int fd_ = -1;
    std::string output_;
};

// A viewable top-level window with this title, or 0.
Window findTopLevel(const char* title, int timeoutMs = kStateWaitMs);
// The pointer to the window's centre.
void moveToWindow(Window window);
// The widget test driver program (tests/driver).
std::string driverPath();

}  // namespace vgui
