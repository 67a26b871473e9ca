// The editor program on an X server without OpenGL (Xvfb started with
// "-extension GLX", as a remote display or a server without GLX offers):
// the editor starts and edits as anywhere, and View > 3D says why it
// cannot show the view. The server is the test's own, started here beside
// the one the test program runs on; the clicks go to it through XTest on a
// connection of their own.
#include "tests/app/EditorJourney.h"
#include "tests/app/EditorProgram.h"

#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using vedit::Dump;
using vedit::Editor;
using vedit::examplePath;
using vedit::Record;

// An Xvfb of the test's own with the GLX extension left out, and a display
// connection to it; the server ends with the object.
class ServerWithoutGLX {
public:
    ServerWithoutGLX() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // The server writes its display number to the pipe once it
            // accepts connections.
            ::dup2(fds[1], 3);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-extension", "GLX", "-screen", "0",
                     "1280x1024x24", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        struct pollfd p = {fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && ::poll(&p, 1, vtest::kStateWaitMs) == 1 && ::read(fds[0], &c, 1) == 1 &&
               c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
    }
    ~ServerWithoutGLX() {
        if (display_)
            XCloseDisplay(display_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ServerWithoutGLX(const ServerWithoutGLX&) = delete;
    ServerWithoutGLX& operator=(const ServerWithoutGLX&) = delete;

    bool up() const { return display_ != nullptr; }
    const std::string& name() const { return name_; }
    bool hasGLX() const {
        int opcode = 0, event = 0, error = 0;
        return XQueryExtension(display_, "GLX", &opcode, &event, &error);
    }
    // XTest at the centre of a widget of a settled dump of the editor on
    // this server.
    bool click(const Record& record) const {
        int x = 0, y = 0;
        if (record.size() < 8 || !vedit::centreOf(record[6], &x, &y))
            return false;
        XTestFakeMotionEvent(display_, 0, x, y, 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XSync(display_, False);
        return true;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

class EditorWithoutGLXGuiTest : public vedit::EditorJourneyTest {
protected:
    // Clicks the widget at path once a settled dump shows it.
    static bool clickThere(const ServerWithoutGLX& server, Editor& editor,
                           const std::string& path) {
        return server.click(shown(editor, path).visible(path));
    }
};

// On an X server without GLX, View > 3D showed an empty grey panel where
// the view should be, and "The screen has no RGBA OpenGL visual" went to
// standard error only. The editor's error box says it when the view is
// turned on, the toggle goes off again and no panel comes up; the tree
// goes on as before.
TEST_F(EditorWithoutGLXGuiTest, View3DSaysTheScreenHasNoOpenGL_AGreyPanelCameUp) {
    ServerWithoutGLX server;
    ASSERT_TRUE(server.up()) << "no Xvfb without GLX could be started";
    ASSERT_FALSE(server.hasGLX());
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")},
                  {"DISPLAY=" + server.name()});
    ASSERT_FALSE(editor
                     .waitForSettled([](const Dump& d) {
                         const Record toggle = d.widget("glTgl");
                         return !d.rowLabels().empty() && toggle.size() == 8 && toggle[5] == "1";
                     })
                     .records.empty())
        << editor.err();

    ASSERT_TRUE(clickThere(server, editor, "viewCascade"));
    ASSERT_TRUE(clickThere(server, editor, "glTgl"));
    const Dump d = shown(editor, "exceptionDialog_popup.exceptionDialog");
    ASSERT_FALSE(d.records.empty()) << editor.err();
    const std::string message = d.text(vedit::kErrorBoxText);
    EXPECT_EQ(message.rfind("The screen has no RGBA OpenGL visual", 0), 0u) << message;
    EXPECT_NE(message.find("View > 3D"), std::string::npos) << message;
    EXPECT_EQ(d.widget("glTgl")[7], "0");
    EXPECT_FALSE(d.shown("glPanel"));
    ASSERT_TRUE(clickThere(server, editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
    const Dump after = gone(editor, "exceptionDialog_popup.exceptionDialog");
    ASSERT_FALSE(after.records.empty());
    EXPECT_EQ(after.widget("glTgl")[7], "0");
    EXPECT_FALSE(after.shown("glPanel"));
    EXPECT_FALSE(after.rowLabels().empty());
}

}  // namespace
