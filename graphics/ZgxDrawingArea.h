// The GLX side of a drawing area (ZgDrawingArea.h): its X drawable and its
// context record, made current through the process display; and one saved
// pair of GLX drawable and context, process-wide, that a caller can put
// back after drawing elsewhere. The OpenGL widget's windows derive from it.
#pragma once

#include "graphics/ZgDrawingArea.h"
#include "graphics/ZgxGLContext.h"

class ZgxDrawingArea : public ZgDrawingArea {
public:
    // Whether a saved drawable exists.
    bool hasSavedContext() const override;
    // Remembers the current GLX drawable and context (one pair for the
    // whole process; a later save replaces it).
    void saveContext() override;
    // ZgxMakeCurrent of drawable() and contextRecord().context.
    void makeContextCurrent() override;
    // Makes the saved pair current again and forgets the saved drawable.
    void restoreSavedContext() override;

    virtual GLXDrawable drawable() const = 0;
    virtual ZgxGLContext& contextRecord() = 0;
};
