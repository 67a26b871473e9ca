// The GL view the two-quad drawing tests look through: 25 pixels per unit
// with the origin at the centre (100, 75) of the 200 x 150 test window,
// depth test on, light 0 (white, from +z) on, a dark blue-grey background.
#pragma once

#include <GL/gl.h>

namespace vtest {

inline void setUpTwoQuadsView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -3, 3, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    glClearColor(0x33 / 255.0f, 0x44 / 255.0f, 0x55 / 255.0f, 1);
}

}  // namespace vtest
