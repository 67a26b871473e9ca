/*
 * Drives a real X display for GUI tests: it simulates pointer and key input through XTest, runs
 * the Xt event loop until a condition holds, and reads back widgets, pixels, bells and the output
 * of other programs. display() and app() open the one shared session on first use; many other
 * functions use its display directly, so the session must be open before they are called. X errors
 * and Xt warnings do not stop a test but gather in two lists, which the fixture clears in SetUp
 * and expects to find empty in TearDown. A test that provokes one on purpose must therefore take
 * it first. Clicks and key presses end by running the event loop, so their effects on the test's
 * own widgets have normally been handled when the call returns.
 */
#include "tests/support/gui/GuiTestSupport.h"

#include "base/ZtFatal.h"
#include "tests/support/TestSupport.h"

#include "widgets/ZwAccelerator.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwResources.h"
#include "widgets/ZwXmStr.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <valgrind/valgrind.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vgui {

namespace {

// ---------------------------------------------------------------------------
// Session state

struct Session {
    Display* display = nullptr;
    XtAppContext app = nullptr;
    // Set before the connection is tried, so a failed open is not repeated: display then stays
    // null for good.
    bool opened = false;
};
Session session;

std::vector<std::string> xErrors;
std::vector<std::string> xtWarnings;
// A count rather than a flag, so that xtErrorOf can be nested.
int catchingXtErrors = 0;
// Thrown by the Xt error procedure inside xtErrorOf.
struct XtErrorRaised {
    std::string message;
};

// The timer id is kept so that cancel and TearDown can withdraw the timer. Xt is handed the map
// key instead of a pointer to this entry, so a lookup decides whether the action still exists.
struct Scheduled {
    XtIntervalId timer;
    std::function<void()> action;
};
std::map<int, Scheduled> scheduled;
int nextScheduledId = 1;

// Filled in advance by setWatchdog, because a signal handler must not call snprintf or ask
// googletest for the test name.
char watchdogMessage[512];
int watchdogSeconds = 150;

// No test is current while the global environment is being set up, for example.
std::string currentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("(no test)");
}

// Returning lets the program go on, where Xlib's default handler would end it. Errors come in
// asynchronously, so a line may be added well after the faulty request, at the next read from the
// server.
int onXError(Display* display, XErrorEvent* event) {
    char text[256] = "";
    XGetErrorText(display, event->error_code, text, sizeof text);
    char line[512];
    std::snprintf(line, sizeof line, "X error: %s (request %d.%d, resource 0x%lx)", text,
                  event->request_code, event->minor_code, event->resourceid);
    xErrors.push_back(line);
    return 0;
}

void onXtWarning(String message) { xtWarnings.push_back(message ? message : ""); }

// The toolkit's message text with each "%s" replaced by the next parameter.
// (The toolkit's own formatter refuses to format for the root user, which
// the test machines may be.)
std::string formatXtMessage(String defaultText, String* params, Cardinal* count) {
    std::string out;
    Cardinal used = 0;
    for (const char* p = defaultText ? defaultText : ""; *p; ++p) {
        // Parameters are used in order. With the single parameter "font", "bad %s in %s" becomes
        // "bad font in %s": a marker without a parameter is copied as it stands, and a null
        // parameter leaves nothing behind.
        if (p[0] == '%' && p[1] == 's' && params && count && used < *count) {
            out += params[used++] ? params[used - 1] : "";
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void onXtWarningMsg(String, String, String, String defaultText, String* params, Cardinal* count) {
    xtWarnings.push_back(formatXtMessage(defaultText, params, count));
}

// The toolkit declares that its error procedure never returns: it either
// throws to xtErrorOf or ends the program.
// (The attribute form: clang counts it as part of the handler's type.)
__attribute__((noreturn)) void onXtError(String message) {
    // Copied before the throw, since the message may point into the local string of onXtErrorMsg,
    // which unwinding destroys.
    std::string text = message ? message : "";
    if (catchingXtErrors > 0) throw XtErrorRaised{text};
    ZtFatal("Xt error in %s: %s\n", currentTestName().c_str(), text.c_str());
}

__attribute__((noreturn)) void onXtErrorMsg(String, String, String, String defaultText, String* params, Cardinal* count) {
    std::string text = formatXtMessage(defaultText, params, count);
    onXtError(const_cast<char*>(text.c_str()));
}

void onWatchdog(int) {
    // Only calls allowed in a signal handler are made here: write to standard error, then _exit,
    // which skips destructors and exit handlers that could hang on whatever is stuck.
    ssize_t ignored = ::write(2, watchdogMessage, std::strlen(watchdogMessage));
    (void)ignored;
    ::_exit(3);
}

void openSession() {
    if (session.opened) return;
    session.opened = true;
    XtToolkitInitialize();
    session.app = XtCreateApplicationContext();
    // The handlers go in before the display is opened, so that warnings raised while opening it
    // are recorded too.
    XtAppSetWarningHandler(session.app, onXtWarning);
    XtAppSetErrorHandler(session.app, onXtError);
    XtAppSetWarningMsgHandler(session.app, onXtWarningMsg);
    XtAppSetErrorMsgHandler(session.app, onXtErrorMsg);
    static char programName[] = "varkoTest";
    static char* argv[] = {programName, nullptr};
    int argc = 1;
    session.display = XtOpenDisplay(session.app, nullptr, programName, ZwApplicationClass, nullptr,
                                    0, &argc, argv);
    if (!session.display) return;
    // Xlib has one error handler for the whole process, so errors on other connections, such as
    // that of BellCounter, end up in the same list.
    XSetErrorHandler(onXError);
    int event, error, major, minor;
    if (!XTestQueryExtension(session.display, &event, &error, &major, &minor))
        std::fprintf(stderr, "The X server has no XTest extension: input cannot be simulated.\n");
}

Window rootWindow() { return DefaultRootWindow(session.display); }

// Gives 0 both for an unknown keysym name and for a keysym that no key produces; callers take 0 to
// mean a missing key.
KeyCode keycodeOf(const char* keysymName) {
    KeySym keysym = XStringToKeysym(keysymName);
    if (keysym == NoSymbol) return 0;
    return XKeysymToKeycode(session.display, keysym);
}

// The last argument is a delay in milliseconds, and CurrentTime is 0, so there is none. The event
// may sit in Xlib's output buffer until the next XSync.
void fakeKey(KeyCode code, bool press) { XTestFakeKeyEvent(session.display, code, press, CurrentTime); }

int lockMask(const char* keysymName) {
    KeyCode code = keycodeOf(keysymName);
    // Unused slots of the modifier map hold 0, so searching for a missing key would match one of
    // them.
    if (!code) return 0;
    XModifierKeymap* map = XGetModifierMapping(session.display);
    int mask = 0;
    // The map has eight rows, one for each modifier bit, of max_keypermod key codes each. With
    // four per row, a code at index 17 is in row 4, which gives the mask 1 << 4 = 16. A key bound
    // to no modifier gives 0.
    for (int row = 0; row < 8 && !mask; ++row)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[row * map->max_keypermod + k] == code) mask = 1 << row;
    XFreeModifiermap(map);
    return mask;
}

// Steady clock: a change of the system time must not stretch or cut a deadline.
long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void scheduledExpired(XtPointer data, XtIntervalId*) {
    int id = static_cast<int>(reinterpret_cast<intptr_t>(data));
    auto it = scheduled.find(id);
    if (it == scheduled.end()) return;
    // The action is moved out and its entry erased before it runs, so it may itself call after()
    // or cancel(), even with its own id. The timer needs no removal, as Xt timers fire once.
    std::function<void()> action = std::move(it->second.action);
    scheduled.erase(it);
    action();
}

void shellGone(Widget shell, XtPointer list, XtPointer) {
    auto* shells = static_cast<std::vector<Widget>*>(list);
    for (auto it = shells->begin(); it != shells->end(); ++it)
        if (*it == shell) {
            // Erasing invalidates the iterator, so the loop has to stop here.
            shells->erase(it);
            break;
        }
}

std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Session and fixture

Display* display() {
    // Later calls find the session opened and return the same connection, or null again if opening
    // failed.
    openSession();
    return session.display;
}

XtAppContext app() {
    openSession();
    return session.app;
}

namespace {

const char* const noDisplayMessage =
    "No X display: run the GUI tests through scripts/test.sh or scripts/with-xvfb.sh";

// A program of GUI tests needs the display before any fixture runs: the
// fixtures built on GuiTest go on to use it in their own SetUp and
// TearDown. Without one the program stops here, with the message, before
// its first test.
class DisplayNeeded : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_NE(display(), nullptr) << noDisplayMessage; }
};
// Registered during static initialisation, so it takes effect without a call from main. Googletest
// owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const displayNeeded =
    ::testing::AddGlobalTestEnvironment(new DisplayNeeded);

}  // namespace

// Puts the toolkit settings, lock keys, focus and pointer into a known state, whatever the test
// before left. The lists are cleared first, so trouble raised by this preparation counts against
// the test about to run.
void GuiTest::SetUp() {
    ASSERT_NE(display(), nullptr) << noDisplayMessage;
    setWatchdog(150);
    xErrors.clear();
    xtWarnings.clear();
    ZwSetCompactDialogs(0);
    ZwSetCompactLists(0);
    ZwSetShadowThickness(2);
    ZwSetHighlightThickness(2);
    setLock("Num_Lock", false);
    setLock("Caps_Lock", false);
    // With the focus at PointerRoot, keys go to the window under the pointer until something sets
    // the focus, so a test normally clicks before it types.
    XSetInputFocus(session.display, PointerRoot, RevertToPointerRoot, CurrentTime);
    Screen* screen = DefaultScreenOfDisplay(session.display);
    // The bottom right pixel, for example (1279, 1023) on a 1280 by 1024 screen.
    movePointer(WidthOfScreen(screen) - 1, HeightOfScreen(screen) - 1);
    processEvents();
}

void GuiTest::TearDown() {
    if (!session.display) return;
    // Timers go before the shells, so that no pending action can run on widgets already destroyed
    // or on variables of the finished test.
    for (auto& entry : scheduled) XtRemoveTimeOut(entry.second.timer);
    scheduled.clear();
    while (!shells_.empty()) {
        Widget shell = shells_.back();
        shells_.pop_back();
        // The callback holds a pointer to shells_ and would edit the list being emptied here, so
        // it is removed before the shell is destroyed.
        XtRemoveCallback(shell, XtNdestroyCallback, shellGone, &shells_);
        XtDestroyWidget(shell);
    }
    // Runs what the destruction has set off before the checks below look at its outcome.
    processEvents();
    EXPECT_EQ(ZwAcceleratorShellCount(), 0) << "accelerator records outlived their shells";
    std::vector<std::string> errors = takeXErrors();
    EXPECT_TRUE(errors.empty()) << join(errors);
    std::vector<std::string> warnings = takeXtWarnings();
    EXPECT_TRUE(warnings.empty()) << join(warnings);
    setLock("Num_Lock", false);
    setLock("Caps_Lock", false);
    // Disarmed last, so that a hang during the clean-up is caught as well.
    setWatchdog(0);
}

// The shell is only created here; show() realizes and maps it.
Widget GuiTest::makeShell(const char* name, const char* title) {
    // An application shell, so that resource settings starting with
    // the class "Varko" apply as they do in the editor. Motif would end the
    // program when the window manager closes one, so a close does nothing
    // unless the test asks for more.
    Widget shell = XtVaAppCreateShell(name, ZwApplicationClass, applicationShellWidgetClass,
                                      display(), XtNtitle, title ? title : name, XmNdeleteResponse,
                                      XmDO_NOTHING, nullptr);
    // From here on the fixture owns the shell, and TearDown destroys it if it still exists.
    shells_.push_back(shell);
    // A shell destroyed by the test (a WM_DELETE_WINDOW does that) is not
    // destroyed again.
    XtAddCallback(shell, XtNdestroyCallback, shellGone, &shells_);
    return shell;
}

bool show(Widget shell, int timeoutMs) {
    XtRealizeWidget(shell);
    XtMapWidget(shell);
    bool viewable = waitUntil([&] { return isViewable(shell); }, timeoutMs);
    // Handling the first batch of events can send requests that make the server produce more, such
    // as an Expose after a resize. The second round picks those up.
    processEvents();
    processEvents();
    return viewable;
}

// Widgets read their resources when they are created, so the line affects only those made later.
// TearDown does not take it out again, so it also holds for the following tests of the same
// program.
void putResource(const char* line) {
    XrmDatabase db = XtDatabase(display());
    XrmPutLineResource(&db, line);
}

// ---------------------------------------------------------------------------
// Event loop

void processEvents() {
    // The round trip sends the buffered requests and brings in the events they caused, so the loop
    // below sees them. Work procedures do not get their turn here, since Xt runs them only when
    // nothing else is pending.
    XSync(session.display, False);
    while (XtAppPending(session.app)) XtAppProcessEvent(session.app, XtIMAll);
}

// The condition is tested before the deadline, so a timeout of 0 still checks it once. Work
// procedures are not run, because events are processed only when some are pending; use
// waitUntilWithWorkProcs for code that relies on them.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const long long deadline = nowMs() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (nowMs() >= deadline) return false;
        XtInputMask pending = XtAppPending(session.app);
        if (pending) {
            XtAppProcessEvent(session.app, pending);
            continue;
        }
        // Nothing to do yet: wait a little for the server, so that timers
        // falling due are run too.
        struct pollfd fd = {ConnectionNumber(session.display), POLLIN, 0};
        // At most 5 ms, which bounds both the lateness of a timer and the overrun of the deadline.
        poll(&fd, 1, 5);
    }
}

namespace {

// Wakes a blocking XtAppProcessEvent every few milliseconds.
void wakeLoop(XtPointer id, XtIntervalId*) {
    *static_cast<XtIntervalId*>(id) = XtAppAddTimeOut(session.app, 5, wakeLoop, id);
}

}  // namespace

// Xt runs work procedures only when it is asked to process an event and finds none, and without a
// work procedure that call blocks. The repeating timer ends the block after about 5 ms, so the
// condition and the deadline are looked at again.
bool waitUntilWithWorkProcs(const std::function<bool()>& condition, int timeoutMs) {
    const long long deadline = nowMs() + timeoutMs;
    XtIntervalId wake = XtAppAddTimeOut(session.app, 5, wakeLoop, &wake);
    bool held = false;
    for (;;) {
        if ((held = condition()) || nowMs() >= deadline)
            break;
        XtAppProcessEvent(session.app, XtIMAll);
    }
    // wakeLoop stores the id of each new timer in wake, so this removes the one now pending. It
    // must go before the return, or it would write to a local variable that no longer exists.
    XtRemoveTimeOut(wake);
    return held;
}

// Ids count up and are not reused, so an old id cannot cancel a newer action. The action runs from
// the event loop, and hence only while the test processes events.
int after(int ms, std::function<void()> action) {
    int id = nextScheduledId++;
    Scheduled& s = scheduled[id];
    s.action = std::move(action);
    // The id itself travels in the pointer argument, and scheduledExpired casts it back.
    s.timer = XtAppAddTimeOut(app(), static_cast<unsigned long>(ms), scheduledExpired,
                              reinterpret_cast<XtPointer>(static_cast<intptr_t>(id)));
    return id;
}

void cancel(int id) {
    auto it = scheduled.find(id);
    // An id that has already run or been cancelled is ignored.
    if (it == scheduled.end()) return;
    XtRemoveTimeOut(it->second.timer);
    scheduled.erase(it);
}

bool underValgrind() { return RUNNING_ON_VALGRIND != 0; }

// A process has a single alarm, so each call replaces the one before, and 0 or less turns it off.
// Under valgrind 150 becomes 1500 seconds. The message is written before the alarm is set, so the
// handler finds it complete.
void setWatchdog(int seconds) {
    // Under valgrind every test runs tens of times slower (the first GL
    // drawing of a program alone takes a minute on a busy machine).
    if (underValgrind() && seconds > 0)
        seconds *= 10;
    watchdogSeconds = seconds;
    std::snprintf(watchdogMessage, sizeof watchdogMessage,
                  "\nGUI test watchdog: %s was still running after %d s; ending the program.\n",
                  currentTestName().c_str(), seconds);
    std::signal(SIGALRM, onWatchdog);
    alarm(static_cast<unsigned>(seconds > 0 ? seconds : 0));
}

// ---------------------------------------------------------------------------
// Finding and reading widgets

Widget find(Widget root, const char* name) {
    // A walk of our own, nearest first, instead of XtNameToWidget, which
    // reads '.' in a name ("Help...Btn") as a separator.
    std::vector<Widget> level = {root};
    while (!level.empty()) {
        std::vector<Widget> next;
        for (Widget w : level) {
            // The root itself never matches, so a descendant of the same name can be found. Within
            // a level, the first match in order wins.
            if (w != root && std::strcmp(XtName(w), name) == 0) return w;
            if (XtIsComposite(w)) {
                CompositeWidget c = reinterpret_cast<CompositeWidget>(w);
                next.insert(next.end(), c->composite.children, c->composite.children + c->composite.num_children);
            }
            // Popup shells, such as dialogs and menus, are kept apart from the ordinary children.
            // Gadgets have no core part, so they must not be asked for this list.
            if (XtIsWidget(w)) next.insert(next.end(), w->core.popup_list, w->core.popup_list + w->core.num_popups);
        }
        level.swap(next);
    }
    // The test is marked as failed but goes on, so the caller receives the null.
    ADD_FAILURE() << "No widget named '" << name << "' under '" << XtName(root) << "'";
    return nullptr;
}

std::string labelText(Widget widget) {
    // Motif hands out a copy of the label string, which has to be freed here, as does the text
    // made from it.
    XmString label = nullptr;
    XtVaGetValues(widget, XmNlabelString, &label, nullptr);
    if (!label) return std::string();
    char* text = ZwUnparseXmString(label);
    std::string result = text ? text : "";
    XtFree(text);
    XmStringFree(label);
    return result;
}

std::string fieldText(Widget widget) {
    // Either getter returns an allocated copy, freed below.
    char* text = XmIsTextField(widget) ? XmTextFieldGetString(widget) : XmTextGetString(widget);
    std::string result = text ? text : "";
    XtFree(text);
    return result;
}

std::string shellTitle(Widget shell) {
    // Unlike a label string, the title stays the property of the shell and is not freed.
    String title = nullptr;
    XtVaGetValues(shell, XtNtitle, &title, nullptr);
    return title ? title : "";
}

// A gadget has no window of its own and is judged by that of its nearest parent with one. Viewable
// means that the window and all its ancestors are mapped; it may still be covered by others.
bool isViewable(Widget widget) {
    Window window = XtWindowOfObject(widget);
    if (!window) return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(XtDisplayOfObject(widget), window, &attributes) &&
           attributes.map_state == IsViewable;
}

Rect rootRect(Widget widget) {
    Rect r;
    Window window = XtWindowOfObject(widget);
    if (!window) return r;
    Window child;
    XTranslateCoordinates(session.display, window, rootWindow(), 0, 0, &r.x, &r.y, &child);
    Dimension width = 0, height = 0;
    Position x = 0, y = 0;
    XtVaGetValues(widget, XmNwidth, &width, XmNheight, &height, XmNx, &x, XmNy, &y, nullptr);
    // For a gadget the window is the parent's, so its own position is added: a gadget at (10, 20)
    // in a parent at (100, 50) gives (110, 70). For a widget the translation already includes its
    // position.
    if (!XtIsWidget(widget)) {
        r.x += x;
        r.y += y;
    }
    r.width = width;
    r.height = height;
    return r;
}

// ---------------------------------------------------------------------------
// Input

void movePointer(int rootX, int rootY) {
    // Screen -1 is the one the pointer is on. Only a sync follows, so the enter and motion events
    // wait until the caller runs the event loop.
    XTestFakeMotionEvent(session.display, -1, rootX, rootY, CurrentTime);
    XSync(session.display, False);
}

void moveTo(Widget widget) {
    Rect r = rootRect(widget);
    movePointer(r.x + r.width / 2, r.y + r.height / 2);
}

void clickRoot(int rootX, int rootY, unsigned button) {
    movePointer(rootX, rootY);
    // A click soon after the one before would count as a double click: the
    // server is asked to delay this one past the multi-click time.
    static long long lastClick = -1000000;
    // With a multi-click time of 200 ms the spacing is 250, so a click 100 ms after the last one
    // is delayed by 150. The server holds back the requests that follow as well, so the sync in
    // processEvents returns only after the release.
    long long spacing = XtGetMultiClickTime(session.display) + 50;
    long long since = nowMs() - lastClick;
    unsigned long delay = since < spacing ? static_cast<unsigned long>(spacing - since) : 0;
    XTestFakeButtonEvent(session.display, button, True, delay);
    XTestFakeButtonEvent(session.display, button, False, CurrentTime);
    processEvents();
    lastClick = nowMs();
}

void click(Widget widget, unsigned button) {
    // Layout still pending (a button row spreading its buttons at the first
    // map) would move the widget away from the place clicked.
    processEvents();
    Rect r = rootRect(widget);
    EXPECT_GT(r.width, 0) << "clicking " << XtName(widget) << ", which has no window yet";
    clickRoot(r.x + r.width / 2, r.y + r.height / 2, button);
}

// The coordinates count from the top left corner of the widget, or of the gadget itself if it is
// one.
void clickAt(Widget widget, int x, int y, unsigned button) {
    processEvents();
    Rect r = rootRect(widget);
    clickRoot(r.x + x, r.y + y, button);
}

// For "s" with "Control_L" the order is Control down, s down, s up, Control up. Several modifiers
// are released in reverse. An unknown key sends nothing at all, while an unknown modifier fails
// the test but the key is still sent.
void pressKey(const char* keysym, std::initializer_list<const char*> modifiers) {
    KeyCode code = keycodeOf(keysym);
    if (!code) {
        ADD_FAILURE() << "No key for keysym " << keysym;
        return;
    }
    std::vector<KeyCode> held;
    for (const char* m : modifiers) {
        KeyCode mc = keycodeOf(m);
        if (!mc) {
            ADD_FAILURE() << "No key for modifier " << m;
            continue;
        }
        fakeKey(mc, true);
        held.push_back(mc);
    }
    fakeKey(code, true);
    fakeKey(code, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it) fakeKey(*it, false);
    processEvents();
}

void typeText(const char* text) {
    KeyCode shift = keycodeOf("Shift_L");
    for (const char* p = text; *p; ++p) {
        // Keysyms of printable Latin-1 characters equal their character codes. The cast to
        // unsigned char keeps codes from 128 up from turning into negative numbers.
        KeySym keysym = *p == '\n' ? XK_Return : *p == '\t' ? XK_Tab : static_cast<KeySym>(static_cast<unsigned char>(*p));
        KeyCode code = XKeysymToKeycode(session.display, keysym);
        if (!code) {
            ADD_FAILURE() << "No key types '" << *p << "'";
            continue;
        }
        // Level 0 is the key alone and level 1 the key with Shift. "A" is found on level 1 of the
        // key whose level 0 is "a", so Shift is held; "a" matches level 0 and needs none. This
        // counts on Caps Lock being off, as SetUp leaves it.
        bool needShift = XkbKeycodeToKeysym(session.display, code, 0, 0) != keysym &&
                         XkbKeycodeToKeysym(session.display, code, 0, 1) == keysym;
        if (needShift) fakeKey(shift, true);
        fakeKey(code, true);
        fakeKey(code, false);
        if (needShift) fakeKey(shift, false);
    }
    processEvents();
}

// The click is there to move the focus to the widget. Text already in it is not cleared first.
void typeInto(Widget widget, const char* text) {
    click(widget);
    typeText(text);
}

// Also false if the keyboard has no such lock or its state cannot be read.
bool lockOn(const char* keysym) {
    int mask = lockMask(keysym);
    if (!mask) return false;
    XkbStateRec state;
    if (XkbGetState(display(), XkbUseCoreKbd, &state) != Success) return false;
    return (state.locked_mods & mask) != 0;
}

void setLock(const char* keysym, bool on) {
    // The key toggles, so it is pressed only when the state differs. Since a missing lock reads as
    // off, turning it off succeeds quietly on such a keyboard, while turning it on fails below.
    if (lockOn(keysym) == on) return;
    KeyCode code = keycodeOf(keysym);
    if (!code || !lockMask(keysym)) {
        ADD_FAILURE() << "The keyboard has no lock key " << keysym;
        return;
    }
    fakeKey(code, true);
    fakeKey(code, false);
    processEvents();
    EXPECT_TRUE(waitUntil([&] { return lockOn(keysym) == on; }))
        << keysym << " did not turn " << (on ? "on" : "off");
}

void sendDeleteWindow(Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.display = session.display;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(session.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(session.display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask and no propagation, the server delivers the event to the client
    // that created the window, so this also reaches windows of other programs.
    XSendEvent(session.display, window, False, NoEventMask, &event);
    processEvents();
}

void sendDeleteWindow(Widget shell) { sendDeleteWindow(XtWindow(shell)); }

BellCounter::BellCounter() {
    // A connection of its own keeps the bell events out of the session's queue, where the Xt loop
    // would consume them.
    display_ = XOpenDisplay(DisplayString(display()));
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!display_ || !XkbQueryExtension(display_, &opcode, &xkbEvent_, &error, &major, &minor))
        ZtFatal("The bell counter needs a connection with XKB to the test display.\n");
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    // Makes sure the selection has reached the server before the constructor returns, so a bell
    // rung right after it is counted.
    XSync(display_, False);
}

BellCounter::~BellCounter() { XCloseDisplay(display_); }

int BellCounter::take() {
    // The order matters: the first sync gets the session's bell requests carried out, the second
    // then collects the resulting events. The other way round, a bell still in the session's
    // buffer would be missed.
    XSync(display(), False);
    XSync(display_, False);
    int bells = 0;
    // The queue is emptied, so each call counts the bells since the call before.
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        // All XKB events share one event type, and the kind is told by xkb_type.
        bells += event.type == xkbEvent_ &&
                 reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify;
    }
    return bells;
}

// ---------------------------------------------------------------------------
// Pixels

namespace {

// Scales a colour part of any width to 0..255. With the mask 0xf800 the shift is 11 and the
// maximum 31, so a part of 31 gives 255 and one of 16 gives 16 * 255 / 31 = 131.
uint32_t channel(unsigned long pixel, unsigned long mask) {
    // A zero mask would leave the bit count below undefined and lead to a division by zero.
    if (!mask) return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long max = mask >> shift;
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

Image imageOf(Window window, int x, int y, int width, int height) {
    Image image;
    if (width <= 0 || height <= 0) return image;
    // The server refuses an area that is not on the screen. That yields an empty image here and an
    // entry in the list of X errors.
    XImage* xi = XGetImage(session.display, window, x, y, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!xi) return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            unsigned long p = XGetPixel(xi, col, row);
            // Stored row by row as 0xRRGGBB, whatever the pixel layout of the display.
            image.pixels[static_cast<size_t>(row) * width + col] =
                channel(p, xi->red_mask) << 16 | channel(p, xi->green_mask) << 8 | channel(p, xi->blue_mask);
        }
    XDestroyImage(xi);
    return image;
}

// PNG numbers have the highest byte first: 320 is written as 00 00 01 40.
void put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The length counts the data alone, while the checksum covers the type and the data but not the
// length.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                           static_cast<uInt>(body.size()))));
}

}  // namespace

int Image::count(uint32_t rgb) const {
    int n = 0;
    for (uint32_t p : pixels) n += p == rgb;
    return n;
}

bool Image::savePng(const std::string& path) const {
    if (empty()) return false;
    std::string raw;
    // Each row takes one filter byte and three bytes per pixel, so an image of 2 by 2 needs 2 * (1
    // + 6) = 14.
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // no filter
        for (int x = 0; x < width; ++x) {
            uint32_t p = at(x, y);
            raw.push_back(static_cast<char>(p >> 16));
            raw.push_back(static_cast<char>(p >> 8));
            raw.push_back(static_cast<char>(p));
        }
    }
    // The upper bound for the packed size. compress2 replaces it with the real size, to which the
    // buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    // The length is given because the string contains zero bytes, which would otherwise end it
    // early.
    header += std::string("\x08\x02\x00\x00\x00", 5);   // 8-bit RGB, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", std::string());
    vtest::writeFile(path, png);
    return vtest::fileExists(path);
}

Image captureWindow(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(session.display, window, &attributes)) return Image();
    return imageOf(window, 0, 0, attributes.width, attributes.height);
}

Image capture(Widget widget) {
    XSync(session.display, False);
    // Without a widget the whole screen is taken.
    if (!widget) return captureWindow(rootWindow());
    Window window = XtWindowOfObject(widget);
    if (!window) return Image();
    Dimension width = 0, height = 0;
    Position x = 0, y = 0;
    XtVaGetValues(widget, XmNwidth, &width, XmNheight, &height, XmNx, &x, XmNy, &y, nullptr);
    // The window of a widget starts at its own corner. A gadget is drawn in its parent's window,
    // so there x and y pick out its part.
    if (XtIsWidget(widget)) x = y = 0;
    return imageOf(window, x, y, width, height);
}

bool saveScreenshot(const std::string& path, Widget widget) { return capture(widget).savePng(path); }

void reviewShot(const std::string& name, Widget widget) {
    const char* dir = std::getenv("VARKO_GUI_SHOT_DIR");
    // Without the directory in the environment no picture is taken, so the calls can stay in the
    // tests.
    if (!dir || !*dir) return;
    std::string path = std::string(dir) + "/" + name + ".png";
    EXPECT_TRUE(saveScreenshot(path, widget)) << "could not save " << path;
}

std::string rgbText(uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xffffffu);
    return text;
}

// ---------------------------------------------------------------------------
// Output and problems

CaptureOutput::CaptureOutput(int fd) : fd_(fd) {
    // Text still buffered belongs to the old destination, so it is flushed before the descriptor
    // is redirected.
    std::fflush(stdout);
    std::fflush(stderr);
    file_ = std::tmpfile();
    // Duplicated first, as dup2 closes what the descriptor referred to. Redirecting the descriptor
    // rather than the stream also catches direct writes and the output of child processes.
    saved_ = ::dup(fd);
    if (file_) ::dup2(fileno(file_), fd);
}

CaptureOutput::~CaptureOutput() { finish(); }

std::string CaptureOutput::finish() {
    // Already finished: a second call, or the destructor after an explicit one, changes nothing
    // and the text stays available.
    if (saved_ < 0) return text_;
    // Flushed while the descriptor still leads to the file, or the last buffered text would miss
    // the capture.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved_, fd_);
    ::close(saved_);
    saved_ = -1;
    if (file_) {
        // The redirected descriptor shares its file position with file_, which the writes have
        // left at the end.
        std::rewind(file_);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text_.append(buf, n);
        std::fclose(file_);
        file_ = nullptr;
    }
    return text_;
}

std::vector<std::string> takeXErrors() {
    // Waits for the server's answer to everything sent so far, so that errors still on their way
    // are included.
    if (session.display) XSync(session.display, False);
    std::vector<std::string> taken;
    // The swap empties the shared list, so errors taken by a test no longer make TearDown fail.
    taken.swap(xErrors);
    return taken;
}

std::vector<std::string> takeXtWarnings() {
    std::vector<std::string> taken;
    taken.swap(xtWarnings);
    return taken;
}

// An empty result means that no error was raised, which is why an error with an empty message is
// given a text.
std::string xtErrorOf(const std::function<void()>& body) {
    ++catchingXtErrors;
    std::string message;
    try {
        body();
    } catch (const XtErrorRaised& raised) {
        message = raised.message.empty() ? "(an Xt error without a message)" : raised.message;
    }
    --catchingXtErrors;
    return message;
}

ChildResult runInChildSession(const std::function<int()>& body) {
    // Empties the output buffer before the fork, so that the child does not inherit a copy of
    // unsent requests.
    if (session.display) XSync(session.display, False);
    vtest::ChildResult r = vtest::runInChild([&]() -> int {
        // The parent's connection must never carry a byte from here: its
        // descriptor is pointed at /dev/null and a new session is opened.
        if (session.display) {
            int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) ::dup2(null, ConnectionNumber(session.display));
        }
        // The inherited connection is forgotten rather than closed, and display() below opens a
        // new one. The timers belong to the parent's application context, so their entries are
        // dropped too.
        session = Session();
        scheduled.clear();
        if (!display()) {
            std::fprintf(stderr, "the child could not open the display\n");
            return 99;
        }
        return body();
    });
    ChildResult result;
    result.exitCode = r.exitCode;
    result.signal = r.signal;
    result.output = r.output;
    return result;
}

// ---------------------------------------------------------------------------
// Other programs

Program::Program(const std::string& path, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        // Only the descriptor is closed. XCloseDisplay would talk to the server over the
        // connection shared with the parent.
        if (session.display) ::close(ConnectionNumber(session.display));
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now; while it stayed open, reading would
    // never reach the end of the output.
    if (pid < 0) {
        ::close(fds[0]);
        return;
    }
    pid_ = pid;
    fd_ = fds[0];
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

Program::~Program() {
    // wait() sets pid_ to -1 once it has collected the program, so only one not yet waited for is
    // killed here, and waitpid keeps it from staying a zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
}

// False means that the output has ended and the descriptor is closed. A timeout gives true, as
// more may still come.
bool Program::readSome(int timeoutMs) {
    if (fd_ < 0) return false;
    struct pollfd p = {fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return true;
    char buf[4096];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
        output_.append(buf, static_cast<size_t>(n));
        return true;
    }
    if (n == 0) {   // the program closed its output
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

// Matches a whole line that is already ended by a newline, anywhere in the output so far, so a
// line printed before the call counts. The test's own X events are not processed meanwhile.
bool Program::waitForLine(const std::string& line, int timeoutMs) {
    const long long deadline = nowMs() + timeoutMs;
    for (;;) {
        size_t start = 0;
        for (size_t end; (end = output_.find('\n', start)) != std::string::npos; start = end + 1)
            if (output_.compare(start, end - start, line) == 0) return true;
        long long left = deadline - nowMs();
        if (left <= 0) return false;
        // Reads in steps of at most 50 ms, or just the time left: with 30 ms to go it waits 30.
        if (!readSome(static_cast<int>(left < 50 ? left : 50)) && fd_ < 0) return false;
    }
}

// Gives the exit code, or -1 if there is no program, it was ended by a signal, or it had to be
// killed at the deadline.
int Program::wait(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const long long deadline = nowMs() + timeoutMs;
    int status = 0;
    for (;;) {
        // Reading goes on during the wait, because a program blocked on a full pipe would never
        // exit.
        readSome(20);
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) break;
        if (nowMs() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
    }
    pid_ = -1;
    // What the program wrote last may still be in the pipe after its exit. The poll stops the loop
    // when nothing is waiting, even if another process still holds the pipe open.
    while (fd_ >= 0 && readSome(0)) {
        struct pollfd p = {fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Window findTopLevel(const char* title, int timeoutMs) {
    Window found = 0;
    waitUntil(
        [&] {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            // Asks the server, so windows of other programs are found too, but only direct
            // children of the root: a window placed inside a window manager's frame is not seen.
            if (!XQueryTree(display(), rootWindow(), &root, &parent, &children, &count)) return false;
            for (unsigned int i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                if (!XGetWindowAttributes(session.display, children[i], &attributes) ||
                    attributes.map_state != IsViewable)
                    continue;
                char* name = nullptr;
                if (XFetchName(session.display, children[i], &name) && name) {
                    // The children are listed from the bottom of the stack up, so of several
                    // windows with this title the lowest is taken.
                    if (std::strcmp(name, title) == 0) found = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
            return found != 0;
        },
        timeoutMs);
    return found;
}

// Works from the window alone, so it also serves windows of other programs, which have no widget
// here. If the window is gone, the pointer stays where it is.
void moveToWindow(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display(), window, &attributes)) return;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(session.display, window, rootWindow(), 0, 0, &x, &y, &child);
    movePointer(x + attributes.width / 2, y + attributes.height / 2);
}

std::string driverPath() { return VARKO_WIDGET_DRIVER; }

}  // namespace vgui
