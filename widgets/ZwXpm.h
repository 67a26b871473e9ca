// XPM pictures compiled into the program made into pixmaps. The pictures
// use four colour words as colour values: "none" (the background of the
// widget that shows them), "foreground", "topShadowColor" and
// "bottomShadowColor", so that a picture follows the colours of its widget.
// ZwButtonPixmaps holds the pixmaps of one picture button or toggle.
#pragma once

#include "base/ZtStr.h"

#include <X11/Intrinsic.h>
#include <X11/xpm.h>

// XpmCreatePixmapFromData, with what went wrong written to standard error
// under the picture's name; 0 on failure (a colour that could only be
// approximated still gives the pixmap, with a warning).
Pixmap ZwCreateXpmPixmap(Display* display, Drawable drawable, const char* const* xpm,
                         const char* name, XpmAttributes* attributes, Pixmap* shapeMask);
// What ZwCreateXpmPixmap writes for an Xpm status ("" for success).
ZtStr ZwXpmStatusMessage(int status, const char* name);

struct ZwButtonPixmaps {
    ZwButtonPixmaps(const char* const* xpm, const char* name, const char* const* insensitiveXpm,
                    const char* insensitiveName);
    ZwButtonPixmaps(const char* const* xpm, const char* name, const char* const* insensitiveXpm,
                    const char* insensitiveName, const char* const* selectXpm,
                    const char* selectName, const char* const* selectInsensitiveXpm,
                    const char* selectInsensitiveName);

    // Makes the pixmaps still missing in the widget's colours; a push
    // button also gets the arm picture, on its arm colour.
    void makePixmaps(Widget widget, bool pushButton);
    void makeIfNeeded(Widget widget, bool pushButton);
    // makePixmaps for the widget's own kind, unless made already.
    void create(Widget widget);
    // Makes what is missing and shows the pictures on the button.
    void apply(Widget widget);

    const char* const* xpm;
    const char* const* insensitiveXpm;          // may be null
    ZtStr name;
    ZtStr insensitiveName;
    const char* const* selectXpm = nullptr;     // a toggle's selected picture
    const char* const* selectInsensitiveXpm = nullptr;
    ZtStr selectName;
    ZtStr selectInsensitiveName;
    // Made on demand; they stay with the X server.
    Pixmap labelPixmap = 0;
    Pixmap armPixmap = 0;
    Pixmap insensitivePixmap = 0;
    Pixmap selectPixmap = 0;
    Pixmap selectInsensitivePixmap = 0;
};
