#include "app/TestDump.h"

#include "base/ZtSafeFileWriter.h"
#include "widgets/ZwHList2.h"
#include "widgets/ZwTreeGrid.h"
#include "widgets/ZwXmStr.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>
#include <Xm/Xm.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool windowMapped(Widget w) {
    if (!XtIsRealized(w))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(XtDisplay(w), XtWindow(w), &attributes))
        return false;
    return attributes.map_state == IsViewable;
}

// Where the window's origin is on the root window; false before it exists.
bool rootOrigin(Widget w, int* x, int* y) {
    if (!XtIsRealized(w))
        return false;
    Window child = 0;
    Display* display = XtDisplay(w);
    return XTranslateCoordinates(display, XtWindow(w), RootWindowOfScreen(XtScreen(w)), 0, 0, x, y,
                                 &child);
}

class Writer {
public:
    std::string widgets, lists, rows;

    void walk(Widget w, const std::string& parentPath) {
        const std::string path = parentPath.empty() ? XtName(w) : parentPath + "." + XtName(w);
        addWidget(w, path);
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

    void addRows(ZwHList2* tree) {
        ZwTreeGrid* grid = tree ? tree->treeGrid() : nullptr;
        if (!grid)
            return;
        int originX = 0, originY = 0;
        const bool placed = grid->rowWindow() && rootOrigin(grid->rowWindow(), &originX, &originY);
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

private:
    static std::string flag(bool on) { return on ? "1" : "0"; }

    void addWidget(Widget w, const std::string& path) {
        const bool windowed = XtIsWidget(w);
        Widget holder = windowed ? w : XtParent(w);
        int x = 0, y = 0;
        if (rootOrigin(holder, &x, &y) && !windowed) {
            x += w->core.x;
            y += w->core.y;
        }
        const bool mapped = windowed ? windowMapped(w) : XtIsManaged(w) && windowMapped(holder);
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
    if (shell)
        writer.walk(shell, "");
    writer.addRows(tree);
    return writer.widgets + writer.lists + writer.rows + "END\n";
}

bool TestDump::write(const char* path, const std::string& text) {
    ZtSafeFileWriter writer;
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
