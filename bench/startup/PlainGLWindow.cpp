// The baseline of the editor's start-up with its 3-D view: a plain Motif
// program that opens a window holding a GLw drawing area of the given size,
// takes a direct GLX context for it and draws one frame (a dark clear and
// a large orange triangle, swapped and finished) at its first expose. It
// answers the test hook's signal as the editor does, so that the benchmark
// finds the drawing area on the screen in the same way.
//
//     varko_plain_gl_window [<width> <height>]      (default 640 x 480)
#include "app/TestDump.h"
#include "glwidgets/ZgwGLwDrawingArea.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>

namespace {

GLXContext context = nullptr;
bool drawn = false;

void makeContext(Widget area, XtPointer, XtPointer) {
    XVisualInfo* visual = nullptr;
    XtVaGetValues(area, GLwNvisualInfo, &visual, nullptr);
    // Direct: this Xvfb refuses indirect contexts, and the editor takes a
    // direct one too.
    context = glXCreateContext(XtDisplay(area), visual, nullptr, True);
    if (!context) {
        std::fprintf(stderr, "varko_plain_gl_window: no direct GLX context\n");
        std::exit(1);
    }
}

void drawFrame(Widget area, XtPointer, XtPointer) {
    if (drawn || !context)
        return;
    drawn = true;
    Dimension width = 0, height = 0;
    XtVaGetValues(area, XmNwidth, &width, XmNheight, &height, nullptr);
    glXMakeCurrent(XtDisplay(area), XtWindow(area), context);
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.1f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0.5f, 0);
    glVertex2f(-0.8f, -0.8f);
    glVertex2f(0.8f, -0.8f);
    glVertex2f(0, 0.8f);
    glEnd();
    glXSwapBuffers(XtDisplay(area), XtWindow(area));
    glFinish();
}

}  // namespace

int main(int argc, char** argv) {
    TestDump::catchSignal();
    const int width = argc > 2 ? std::atoi(argv[1]) : 640;
    const int height = argc > 2 ? std::atoi(argv[2]) : 480;
    XtAppContext app = nullptr;
    int xtArgc = 1;
    Widget shell = XtVaAppInitialize(&app, "PlainGL", nullptr, 0, &xtArgc, argv, nullptr, nullptr);
    Widget form = XmCreateForm(shell, const_cast<char*>("form"), nullptr, 0);
    Widget area = XtVaCreateManagedWidget(
        "glArea", glwMDrawingAreaWidgetClass, form, GLwNrgba, True, GLwNdoublebuffer, True,
        GLwNdepthSize, 24, XmNwidth, width, XmNheight, height, XmNtopAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_FORM, nullptr);
    XtAddCallback(area, GLwNginitCallback, makeContext, nullptr);
    XtAddCallback(area, GLwNexposeCallback, drawFrame, nullptr);
    XtManageChild(form);
    XtRealizeWidget(shell);
    TestDump::attach(app, shell, nullptr);
    XtAppMainLoop(app);
}
