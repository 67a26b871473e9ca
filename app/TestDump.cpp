#include "app/TestDump.h"

#include "base/ZtSafeFileWriter.h"
#include "widgets/ZwHList2.h"
#include "widgets/ZwTreeGrid.h"
#include "widgets/ZwXmStr.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <Xm/DisplayP.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>
#include <Xm/Xm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

const char* const TestDump::kVariable = "VARKO_TEST_DUMP";

namespace {

// Shared with the signal handler: whether a signal waits for its dump, the
// Xt signal id to notice (0 until attached), and the pipe that wakes the
// event loop. Xt's notice alone is seen only when the loop next looks: a
// signal that comes just before the loop starts waiting would wait for
// the next event. A byte in the pipe, which the loop waits on as an
// input, ends that wait.
volatile sig_atomic_t pendingSignal = 0;
volatile XtSignalId signalId = 0;
int wakePipe[2] = {-1, -1};
XtInputId wakeInput = 0;

struct Attachment {
    XtAppContext app = nullptr;
    Widget shell = nullptr;
    ZwHList2* tree = nullptr;
};
Attachment attached;

const char* dumpPath() {
    const char* path = std::getenv(TestDump::kVariable);
    return path && *path ? path : nullptr;
}

extern "C" void noteSignal(int) {
    const int savedErrno = errno;
    pendingSignal = 1;
    // XtNoticeSignal is the one Xt call made to be safe in a handler.
    if (signalId)
        XtNoticeSignal(signalId);
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        // A full pipe already wakes the loop.
        (void)!::write(wakePipe[1], &byte, 1);
    }
    errno = savedErrno;
}

// The loop woke for the pipe: its bytes are read; the noticed signal is
// answered by Xt on the loop's next turn.
void drainWakePipe(XtPointer, int* fd, XtInputId*) {
    char bytes[64];
    while (::read(*fd, bytes, sizeof bytes) > 0) {}
}

void answerSignal(XtPointer, XtSignalId*) {
    pendingSignal = 0;
    const char* path = dumpPath();
    if (path && attached.shell)
        TestDump::write(path, attached.shell, attached.tree);
}

// What a field's character is written as: its escape, or null for itself.
const char* escapeOf(char c) {
    switch (c) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\\': return "\\\\";
    default: return nullptr;
    }
}

// The dump's file as it is written: the records go through a buffer of
// its own into the temporary beside the name (ZtSafeFileWriter), so that
// the dump is never held whole. After a failed write nothing more is
// written; commit then fails with its reason.
class DumpOut {
public:
    DumpOut() { writer_.setDurable(false); }
    DumpOut(const DumpOut&) = delete;
    DumpOut& operator=(const DumpOut&) = delete;

    bool open(const char* path) { return writer_.open(path); }
    void put(const char* text, size_t n) {
        while (n > 0) {
            if (used_ == sizeof buffer_)
                flush();
            const size_t part = std::min(n, sizeof buffer_ - used_);
            std::memcpy(buffer_ + used_, text, part);
            used_ += part;
            text += part;
            n -= part;
        }
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void put(char c) { put(&c, 1); }
    void number(long long n) {
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%lld", n);
        put(text, static_cast<size_t>(length));
    }
    void flag(bool on) { put(on ? '1' : '0'); }
    // A field, escaped; null writes nothing.
    void field(const char* text) {
        for (const char* p = text; p && *p; ++p) {
            if (const char* escaped = escapeOf(*p))
                put(escaped, 2);
            else
                put(*p);
        }
    }
    void rect(int x, int y, int width, int height) {
        number(x);
        put(',');
        number(y);
        put(',');
        number(width);
        put(',');
        number(height);
    }
    // Writes what is left and renames the temporary over the name; false
    // when any write failed.
    bool commit() {
        flush();
        return writer_.commit();
    }
    void abandon() { writer_.abandon(); }
    const ZtStr& failure() const { return writer_.failure(); }

private:
    void flush() {
        if (used_ > 0 && writer_.failure().isNull())
            writer_.write(buffer_, used_);
        used_ = 0;
    }

    ZtSafeFileWriter writer_;
    char buffer_[32 * 1024];
    size_t used_ = 0;
};

std::string ownedText(char* text) {
    std::string s = text ? text : "";
    XtFree(text);
    return s;
}

// The text of a label's compound string.
std::string labelText(Widget w) {
    XmString string = nullptr;
    XtVaGetValues(w, XmNlabelString, &string, nullptr);
    std::string s = ownedText(ZwUnparseXmString(string));
    XmStringFree(string);
    return s;
}

std::string widgetText(Widget w) {
    if (XtIsWMShell(w)) {
        String title = nullptr;
        XtVaGetValues(w, XtNtitle, &title, nullptr);
        return title ? title : "";
    }
    if (XmIsToggleButton(w) || XmIsToggleButtonGadget(w))
        return XmToggleButtonGetState(w) ? "1" : "0";
    if (XmIsTextField(w))
        return ownedText(XmTextFieldGetString(w));
    if (XmIsText(w))
        return ownedText(XmTextGetString(w));
    if (XmIsLabel(w) || XmIsLabelGadget(w))
        return labelText(w);
    return "";
}

// Whether each window is viewable (mapped, with every ancestor mapped) and
// where its origin lies on the root window: asked of the server for all the
// windows of a dump at once. The dump's own connection sends every question
// before it reads the first answer, so a dump costs two round trips rather
// than two for every widget (the benchmarks poll the running editor with
// dumps). Without that connection each window is asked on the program's.
class WindowFacts {
public:
    struct Facts {
        bool viewable = false;
        bool placed = false;  // false: the window is gone or on no screen
        int x = 0, y = 0;
    };

    WindowFacts() = default;
    WindowFacts(const WindowFacts&) = delete;
    WindowFacts& operator=(const WindowFacts&) = delete;
    // An ask left part way (memory refused) leaves questions whose answers
    // no one reads: the connection goes with them.
    ~WindowFacts() {
        if (asking_)
            dropConnection();
    }

    void add(Widget w) {
        if (w && XtIsRealized(w) && index_.emplace(XtWindow(w), windows_.size()).second)
            windows_.push_back({XtWindow(w), RootWindowOfScreen(XtScreen(w))});
    }

    // Answers for every window added; display is the program's connection.
    void ask(Display* display) {
        facts_.assign(windows_.size(), Facts());
        if (windows_.empty())
            return;
        asking_ = true;
        // Whatever the program has asked of the server is done before the
        // other connection's questions are answered.
        XSync(display, False);
        xcb_connection_t* c = connection(display);
        if (!c) {
            for (size_t i = 0; i < windows_.size(); ++i)
                facts_[i] = askOneByOne(display, windows_[i]);
            asking_ = false;
            return;
        }
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        std::vector<xcb_translate_coordinates_cookie_t> origins;
        for (const Entry& e : windows_) {
            attributes.push_back(xcb_get_window_attributes(c, e.window));
            origins.push_back(xcb_translate_coordinates(c, e.window, e.root, 0, 0));
        }
        xcb_flush(c);
        // The answers may never come while the program holds a grab of the
        // server (Motif's drag and drop does): after a while the connection
        // is given up and the program's own, which the grab lets through,
        // asks the rest.
        const long deadline = nowMs() + kAnswerWaitMs;
        size_t i = 0;
        for (; i < windows_.size(); ++i) {
            Facts& f = facts_[i];
            auto* a = static_cast<xcb_get_window_attributes_reply_t*>(
                replyBy(c, attributes[i].sequence, deadline));
            if (!a && timedOut_)
                break;
            if (a) {
                f.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
                free(a);
            }
            auto* o = static_cast<xcb_translate_coordinates_reply_t*>(
                replyBy(c, origins[i].sequence, deadline));
            if (!o && timedOut_)
                break;
            if (o) {
                f.placed = o->same_screen != 0;
                f.x = o->dst_x;
                f.y = o->dst_y;
                free(o);
            }
        }
        asking_ = false;
        if (i == windows_.size())
            return;
        dropConnection();
        for (; i < windows_.size(); ++i)
            facts_[i] = askOneByOne(display, windows_[i]);
    }

    Facts of(Widget w) const {
        if (!w || !XtIsRealized(w))
            return Facts();
        const auto at = index_.find(XtWindow(w));
        return at != index_.end() && at->second < facts_.size() ? facts_[at->second] : Facts();
    }

private:
    struct Entry {
        Window window;
        Window root;
    };

    static constexpr long kAnswerWaitMs = 3000;

    static long nowMs() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
    }

    // The reply to the request, null for an error or once the deadline
    // has passed (timedOut_ set).
    void* replyBy(xcb_connection_t* c, unsigned sequence, long deadline) {
        for (;;) {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(c, sequence, &reply, &error)) {
                free(error);
                return reply;
            }
            const long left = deadline - nowMs();
            if (left <= 0 || xcb_connection_has_error(c)) {
                timedOut_ = true;
                return nullptr;
            }
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&p, 1, static_cast<int>(left));
        }
    }

    static xcb_connection_t*& openConnection() {
        static xcb_connection_t* c = nullptr;
        return c;
    }
    static void dropConnection() {
        xcb_connection_t*& c = openConnection();
        if (c)
            xcb_disconnect(c);
        c = nullptr;
    }

    // Opened on the first dump, kept for the process (opened again after a
    // dump gave it up); null when the display cannot be reached that way.
    static xcb_connection_t* connection(Display* display) {
        xcb_connection_t*& c = openConnection();
        static std::string name;
        if (c && name == DisplayString(display))
            return c;
        dropConnection();
        name = DisplayString(display);
        c = xcb_connect(name.c_str(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            c = nullptr;
        }
        return c;
    }

    static Facts askOneByOne(Display* display, const Entry& e) {
        Facts f;
        XWindowAttributes attributes;
        f.viewable = XGetWindowAttributes(display, e.window, &attributes) &&
                     attributes.map_state == IsViewable;
        Window child = 0;
        f.placed = XTranslateCoordinates(display, e.window, e.root, 0, 0, &f.x, &f.y, &child);
        return f;
    }

    std::vector<Entry> windows_;
    std::unordered_map<Window, size_t> index_;  // place of each window in windows_
    std::vector<Facts> facts_;
    bool timedOut_ = false;
    bool asking_ = false;  // questions sent whose answers are not all read
};

// Writes the records to out as they are made: the shell's widgets (and its
// popups), Motif's modal grabs, the lists' items, the tree's rows, after
// the answers of the server for all their windows at once.
class Writer {
public:
    explicit Writer(DumpOut& out) : out_(out) {}

    void write(Widget shell, ZwHList2* tree) {
        if (shell)
            walk(shell, "");
        ZwTreeGrid* grid = tree ? tree->treeGrid() : nullptr;
        Widget rowWindow = grid ? grid->rowWindow() : nullptr;
        windows_.add(rowWindow);
        if (shell)
            windows_.ask(XtDisplay(shell));
        else if (rowWindow)
            windows_.ask(XtDisplay(rowWindow));
        for (const Shown& s : shown_)
            addWidget(s.widget, s.path);
        if (shell)
            addGrabs(shell);
        for (size_t list : lists_)
            addList(shown_[list].widget, shown_[list].path);
        addRows(grid, rowWindow);
        out_.put("END\n");
    }

private:
    struct Shown {
        Widget widget;
        std::string path;
    };

    void walk(Widget w, const std::string& parentPath) {
        const std::string path = parentPath.empty() ? XtName(w) : parentPath + "." + XtName(w);
        if (XmIsList(w))
            lists_.push_back(shown_.size());
        shown_.push_back({w, path});
        windows_.add(XtIsWidget(w) ? w : XtParent(w));
        if (XtIsComposite(w)) {
            const CompositeWidget c = reinterpret_cast<CompositeWidget>(w);
            for (Cardinal i = 0; i < c->composite.num_children; ++i)
                walk(c->composite.children[i], path);
        }
        if (XtIsWidget(w))
            for (Cardinal i = 0; i < w->core.num_popups; ++i)
                walk(w->core.popup_list[i], "");
    }

    void addRows(ZwTreeGrid* grid, Widget rowWindow) {
        if (!grid)
            return;
        const WindowFacts::Facts origin = windows_.of(rowWindow);
        const bool placed = rowWindow && origin.placed;
        for (int row = 0; row < grid->rowCount(); ++row) {
            out_.put("R\t");
            out_.number(row);
            out_.put('\t');
            out_.number(grid->rowLevel(row));
            out_.put('\t');
            out_.flag(grid->isRowShown(row));
            out_.put('\t');
            out_.flag(grid->isRowSelected(row));
            out_.put('\t');
            XRectangle r;
            if (placed && grid->rowRect(row, &r))
                out_.rect(origin.x + r.x, origin.y + r.y, r.width, r.height);
            else
                out_.put('-');
            out_.put('\t');
            out_.field(grid->rowText(row).chars());
            out_.put('\n');
        }
    }

    // Motif's list of modal grabs (a modal dialog's shell, a posted menu's),
    // oldest first: what decides which window takes the input, kept by the
    // display object, which no public call reads.
    void addGrabs(Widget shell) {
        Widget display = XmGetXmDisplay(XtDisplay(shell));
        if (!display)
            return;
        const XmDisplayPart& part = reinterpret_cast<XmDisplay>(display)->display;
        for (Cardinal i = 0; i < part.numModals; ++i) {
            const XmModalDataRec& grab = part.modals[i];
            out_.put("G\t");
            out_.field(pathOf(grab.wid).c_str());
            out_.put('\t');
            out_.flag(grab.exclusive);
            out_.put('\t');
            out_.flag(grab.springLoaded);
            out_.put('\n');
        }
    }

    // The name path the walk gives a widget: from the shell it is under.
    static std::string pathOf(Widget w) {
        std::string path = w ? XtName(w) : "";
        for (; w && !XtIsShell(w) && XtParent(w); w = XtParent(w))
            path = std::string(XtName(XtParent(w))) + "." + path;
        return path;
    }

    void addWidget(Widget w, const std::string& path) {
        const bool windowed = XtIsWidget(w);
        Widget holder = windowed ? w : XtParent(w);
        const WindowFacts::Facts facts = windows_.of(holder);
        int x = 0, y = 0;
        if (facts.placed) {
            x = facts.x;
            y = facts.y;
            if (!windowed) {
                x += w->core.x;
                y += w->core.y;
            }
        }
        const bool mapped = windowed ? facts.viewable : XtIsManaged(w) && facts.viewable;
        out_.put("W\t");
        out_.field(path.c_str());
        out_.put('\t');
        out_.field(XtClass(w)->core_class.class_name);
        out_.put('\t');
        out_.flag(XtIsManaged(w));
        out_.put('\t');
        out_.flag(mapped);
        out_.put('\t');
        out_.flag(XtIsSensitive(w));
        out_.put('\t');
        out_.rect(x, y, w->core.width, w->core.height);
        out_.put('\t');
        out_.field(widgetText(w).c_str());
        out_.put('\n');
    }

    void addList(Widget list, const std::string& path) {
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
        for (int i = 0; i < count; ++i) {
            out_.put("L\t");
            out_.field(path.c_str());
            out_.put('\t');
            out_.number(i);
            out_.put('\t');
            out_.flag(XmListPosSelected(list, i + 1));
            out_.put('\t');
            out_.field(ownedText(ZwUnparseXmString(items[i])).c_str());
            out_.put('\n');
        }
    }

    DumpOut& out_;
    std::vector<Shown> shown_;  // in the order of the dump
    std::vector<size_t> lists_;  // the lists among them
    WindowFacts windows_;
};

}  // namespace

void TestDump::catchSignal() {
    if (!dumpPath())
        return;
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = noteSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
}

void TestDump::attach(XtAppContext app, Widget shell, ZwHList2* tree) {
    if (!dumpPath())
        return;
    detach();
    attached = Attachment{app, shell, tree};
    signalId = XtAppAddSignal(app, answerSignal, nullptr);
    if (wakePipe[0] >= 0)
        wakeInput = XtAppAddInput(app, wakePipe[0], reinterpret_cast<XtPointer>(XtInputReadMask),
                                  drainWakePipe, nullptr);
    if (pendingSignal)
        XtNoticeSignal(signalId);
}

void TestDump::detach() {
    if (wakeInput) {
        XtRemoveInput(wakeInput);
        wakeInput = 0;
    }
    if (signalId) {
        const XtSignalId id = signalId;
        signalId = 0;
        XtRemoveSignal(id);
    }
    attached = Attachment();
}

bool TestDump::write(const char* path, Widget shell, ZwHList2* tree) {
    // A reader must never see half a dump, but nothing needs it after a
    // crash: no flush to disk, which would cost each dump milliseconds.
    DumpOut out;
    try {
        if (out.open(path)) {
            Writer(out).write(shell, tree);
            if (out.commit())
                return true;
        }
    } catch (const std::bad_alloc&) {
        // What the dump took went with the exception.
        out.abandon();
        std::fprintf(stderr, "Test dump %s skipped: out of memory\n", path);
        return false;
    }
    out.abandon();
    std::fprintf(stderr, "Test dump %s skipped: %s\n", path,
                 out.failure().isNull() ? "unknown reason" : out.failure().chars());
    return false;
}

std::string TestDump::escape(const char* field) {
    std::string out;
    for (const char* p = field; p && *p; ++p) {
        if (const char* escaped = escapeOf(*p))
            out += escaped;
        else
            out += *p;
    }
    return out;
}
