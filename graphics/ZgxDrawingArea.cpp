/*
 * Puts a drawing area's GLX context in place and brings an earlier one back; a zero savedDrawable
 * alone means nothing is saved, whatever savedContext still holds.
 */
#include "graphics/ZgxDrawingArea.h"

namespace {

GLXDrawable savedDrawable = 0;
GLXContext savedContext = nullptr;

}  // namespace

bool ZgxDrawingArea::hasSavedContext() const { return savedDrawable != 0; }

void ZgxDrawingArea::saveContext() {
    savedDrawable = glXGetCurrentDrawable();
    savedContext = glXGetCurrentContext();
}

void ZgxDrawingArea::makeContextCurrent() { ZgxMakeCurrent(drawable(), contextRecord().context); }

void ZgxDrawingArea::restoreSavedContext() {
    ZgxMakeCurrent(savedDrawable, savedContext);
    savedDrawable = 0;
}
