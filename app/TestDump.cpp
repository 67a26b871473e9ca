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
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
        TestDump::write(path, TestDump::text(attached.shell, attached.tree));
}

std::string rectText(int x, int y, int width, int height) {
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
           std::to_string(height);
}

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

    void add(Widget w) {
        if (w && XtIsRealized(w) && index_.emplace(XtWindow(w), windows_.size()).second)
            windows_.push_back({XtWindow(w), RootWindowOfScreen(XtScreen(w))});
    }

    // Answers for every window added; display is the program's connection.
    void ask(Display* display) {
        facts_.assign(windows_.size(), Facts());
        if (windows_.empty())
            return;
        // Whatever the program has asked of the server is done before the
        // other connection's questions are answered.
        XSync(display, False);
        xcb_connection_t* c = connection(display);
        if (!c) {
            for (size_t i = 0; i < windows_.size(); ++i)
                facts_[i] = askOneByOne(display, windows_[i]);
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
};

class Writer {
public:
    std::string widgets, grabs, lists, rows;

    // The shell's widgets (and its popups), Motif's modal grabs, the tree's
    // rows, then the answers of the server for all their windows at once.
    void write(Widget shell, ZwHList2* tree) {
        if (shell) {
            walk(shell, "");
            addGrabs(shell);
        }
        ZwTreeGrid* grid = tree ? tree->treeGrid() : nullptr;
        Widget rowWindow = grid ? grid->rowWindow() : nullptr;
        windows_.add(rowWindow);
        if (shell)
            windows_.ask(XtDisplay(shell));
        else if (rowWindow)
            windows_.ask(XtDisplay(rowWindow));
        for (const Shown& s : shown_)
            addWidget(s.widget, s.path);
        addRows(grid, rowWindow);
    }

private:
    struct Shown {
        Widget widget;
        std::string path;
    };

    void walk(Widget w, const std::string& parentPath) {
        const std::string path = parentPath.empty() ? XtName(w) : parentPath + "." + XtName(w);
        shown_.push_back({w, path});
        windows_.add(XtIsWidget(w) ? w : XtParent(w));
        if (XmIsList(w))
            addList(w, path);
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
        const int originX = origin.x, originY = origin.y;
        for (int row = 0; row < grid->rowCount(); ++row) {
            XRectangle r;
            const std::string rect = placed && grid->rowRect(row, &r)
                                         ? rectText(originX + r.x, originY + r.y, r.width, r.height)
                                         : "-";
            const ZtStr label = grid->rowText(row);
            rows += "R\t" + std::to_string(row) + "\t" + std::to_string(grid->rowLevel(row)) +
                    "\t" + flag(grid->isRowShown(row)) + "\t" + flag(grid->isRowSelected(row)) +
                    "\t" + rect + "\t" + TestDump::escape(label.isNull() ? "" : label.chars()) +
                    "\n";
        }
    }

    static std::string flag(bool on) { return on ? "1" : "0"; }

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
            grabs += "G\t" + TestDump::escape(pathOf(grab.wid).c_str()) + "\t" +
                     flag(grab.exclusive) + "\t" + flag(grab.springLoaded) + "\n";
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
        widgets += "W\t" + TestDump::escape(path.c_str()) + "\t" +
                   TestDump::escape(XtClass(w)->core_class.class_name) + "\t" +
                   flag(XtIsManaged(w)) + "\t" + flag(mapped) + "\t" + flag(XtIsSensitive(w)) +
                   "\t" + rectText(x, y, w->core.width, w->core.height) + "\t" +
                   TestDump::escape(widgetText(w).c_str()) + "\n";
    }

    void addList(Widget list, const std::string& path) {
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
        for (int i = 0; i < count; ++i)
            lists += "L\t" + TestDump::escape(path.c_str()) + "\t" + std::to_string(i) + "\t" +
                     flag(XmListPosSelected(list, i + 1)) + "\t" +
                     TestDump::escape(ownedText(ZwUnparseXmString(items[i])).c_str()) + "\n";
    }

    std::vector<Shown> shown_;  // in the order of the dump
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

std::string TestDump::text(Widget shell, ZwHList2* tree) {
    Writer writer;
    writer.write(shell, tree);
    return writer.widgets + writer.grabs + writer.lists + writer.rows + "END\n";
}

bool TestDump::write(const char* path, const std::string& text) {
    // A reader must never see half a dump, but nothing needs it after a
    // crash: no flush to disk, which would cost each dump milliseconds.
    ZtSafeFileWriter writer;
    writer.setDurable(false);
    if (writer.open(path) && writer.write(text.data(), text.size()) && writer.commit())
        return true;
    std::fprintf(stderr, "Cannot write the test dump %s: %s\n", path,
                 writer.failure().isNull() ? "unknown reason" : writer.failure().chars());
    return false;
}

std::string TestDump::escape(const char* field) {
    std::string out;
    for (const char* p = field; p && *p; ++p) {
        switch (*p) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\\': out += "\\\\"; break;
        default: out += *p;
        }
    }
    return out;
}
