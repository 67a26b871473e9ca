#include "drawing/ZagDisplayList.h"

#include <GL/gl.h>
#include <GL/glx.h>

int ZagNewDisplayList() { return static_cast<int>(glGenLists(1)); }

bool ZagDeleteDisplayList(int id) {
    if (id <= 0 || !glXGetCurrentContext())
        return false;
    glDeleteLists(static_cast<GLuint>(id), 1);
    return true;
}
