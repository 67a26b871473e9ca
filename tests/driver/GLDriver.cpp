// The driver's OpenGL subcommand:
//
//   gl    an OpenGL view with a test scene: a lit, turned cube in the
//         camera's perspective, three labelled axes, text in three sizes and
//         a yellow square that the left button drags. "ready" is printed once
//         the first picture is on the screen; a drag of the square prints
//         "pressed", "at <x> <y>" after each drag step and "moved <x> <y>"
//         at the release (the square's centre in window pixels from the
//         bottom left); "closed" at the window manager's close.
#include "tests/driver/GLDriver.h"

#include "glwidgets/ZgwGLXWidget.h"
#include "glwidgets/ZgwManipHandler.h"
#include "graphics/ZgArrow.h"
#include "graphics/ZgGL.h"
#include "graphics/ZgManipulator.h"
#include "tests/driver/DialogDriver.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwWindows.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

class SquareManipulator : public ZgManipulator {
public:
    int x = 60, y = 60;  // centre, window pixels from the bottom left
    int lastX = 0, lastY = 0;

    float hitDepth(int px, int py) override {
        lastX = px;
        lastY = py;
        return std::abs(px - x) <= 14 && std::abs(py - y) <= 14 ? 0.1f : 2.0f;
    }
    void press() override { driverSay("pressed"); }
    void drag(int px, int py) override {
        x += px - lastX;
        y += py - lastY;
        lastX = px;
        lastY = py;
        driverSay("at " + std::to_string(x) + " " + std::to_string(y));
    }
    void release() override { driverSay("moved " + std::to_string(x) + " " + std::to_string(y)); }
};

class SceneView : public ZgwGLXWidget {
public:
    SquareManipulator square;
    bool shown = false;

    void initGL() override {
        const float light[4] = {0.4f, 0.6f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_NORMALIZE);
    }
    void resize() override {}
    void input(XEvent*) override {}

    void draw() override {
        setupProjection();
        ZgEnableDepthTest();
        drawCube();
        ZgArrow axes[3];
        const char* labels[3] = {"X", "Y", "Z"};
        const uint32_t colors[3] = {0x4040ff, 0x40ff40, 0xff4040};
        for (int i = 0; i < 3; ++i) {
            ZgArrow& a = axes[i];
            a.tail = ZtPoint(0, 0, 0);
            a.direction = ZtPoint(i == 0 ? 60.0f : 0, i == 1 ? 60.0f : 0, i == 2 ? 60.0f : 0);
            a.labelPosition = a.direction * 1.15f;
            a.halfThickness = 1.2f;
            a.head = 1;
            a.label = labels[i];
            ZgSetOpaqueFlatColor(colors[i]);
            a.draw();
        }
        drawOverlayText();
        if (!shown) {
            // After the buffers are swapped: the first picture is on the screen.
            shown = true;
            XtAppAddWorkProc(
                XtWidgetToApplicationContext(glWidget()),
                [](XtPointer) -> Boolean {
                    driverSay("ready");
                    return True;
                },
                nullptr);
        }
    }

private:
    void drawCube() {
        uint16_t depth = ZgPushMatrix();
        ZgRotateY(0.6f);
        ZgRotateX(0.45f);
        glEnable(GL_LIGHTING);
        glColor3ub(200, 120, 60);
        const float s = 25;
        const float faces[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                   {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
        glBegin(GL_QUADS);
        for (const auto& n : faces) {
            glNormal3fv(n);
            // Two axes across the face's normal.
            float u[3] = {n[1] != 0 || n[2] != 0 ? 1.0f : 0, n[0] != 0 ? 1.0f : 0, 0};
            float v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2],
                          n[0] * u[1] - n[1] * u[0]};
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners)
                glVertex3f(s * (n[0] + c[0] * u[0] + c[1] * v[0]),
                           s * (n[1] + c[0] * u[1] + c[1] * v[1]),
                           s * (n[2] + c[0] * u[2] + c[1] * v[2]));
        }
        glEnd();
        glDisable(GL_LIGHTING);
        ZgPopMatrix(depth);
    }

    // Text and the square in window pixels over the picture.
    void drawOverlayText() {
        Window& w = mainWindow();
        ZgSetMatrixMode(ZgProjectionMode);
        uint16_t projection = ZgPushMatrix();
        ZgSetMatrixMode(ZgModelviewMode);
        uint16_t modelview = ZgPushMatrix();
        ZgOrtho2D(-0.5, w.width - 0.5, -0.5, w.height - 0.5);
        ZgLoadIdentity();
        ZgDisableDepthTest();
        ZgSetOpaqueFlatColor(0xffffff);
        int y = w.height - 10;
        for (int size : {0, 1, 2}) {
            ZgSetFontSize(size);
            y -= ZgTextAscent();
            ZgRasterPos2(10, static_cast<float>(y));
            ZgDrawText(size == 0 ? "Varko OpenGL view: drag the yellow square"
                                 : (size == 1 ? "Liberation Mono 18 px" : "Bold 24 px"));
            y -= ZgTextDescent() + 4;
        }
        ZgSetFontSize(0);
        ZgSetOpaqueFlatColor(0x00ffff);
        glRecti(square.x - 14, square.y - 14, square.x + 14, square.y + 14);
        ZgEnableDepthTest();
        ZgPopMatrix(modelview);
        ZgSetMatrixMode(ZgProjectionMode);
        ZgPopMatrix(projection);
        ZgSetMatrixMode(ZgModelviewMode);
    }
};

void onClose(Widget, XtPointer, XtPointer) {
    driverSay("closed");
    std::exit(0);
}

int glView(Widget topLevel) {
    Widget form = XmCreateForm(topLevel, const_cast<char*>("glForm"), nullptr, 0);
    static SceneView view;  // lives as long as the program
    static ZgwManipHandler handler;
    view.mainWindow().clearColor = 0x33261a;  // packed: red in the low byte
    view.mainWindow().depthBuffer = true;
    view.setCenter(0, 20, 0);
    ZwArgList args;
    args.attachForm("LRTB");
    args.add(XmNwidth, 480);
    args.add(XmNheight, 360);
    if (!view.createWidgets(form, "glView", args, nullptr))
        return 1;
    view.manage();
    handler.add(&view.square);
    handler.attachWindow(&view.impl());
    XtManageChild(form);
    // The view says "ready" once its first picture is shown.
    XtVaSetValues(topLevel, XtNtitle, "OpenGL View", XmNdeleteResponse, XmDO_NOTHING, nullptr);
    ZwAddDeleteWindowCallback(topLevel, onClose, nullptr);
    XtRealizeWidget(topLevel);
    XtAppMainLoop(XtWidgetToApplicationContext(topLevel));
    return 0;
}

}  // namespace

int runGLCommand(int, char**, Widget topLevel) { return glView(topLevel); }
