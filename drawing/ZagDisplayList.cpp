/*
 * Hands out display-list names and deletes them only while a GLX context is current.
 */
#include "drawing/ZagDisplayList.h"

#include "graphics/ZgGL.h"

#include <GL/glx.h>

int ZagNewDisplayList() { return static_cast<int>(ZgNewList()); }

bool ZagDeleteDisplayList(int id) {
    if (id <= 0 || !glXGetCurrentContext())
        return false;
    ZgDeleteList(static_cast<unsigned>(id));
    return true;
}
