/*
 * Makes pixmaps from XPM data compiled into the program and puts them on Motif buttons.
 * ZwCreateXpmPixmap does one conversion and reports trouble on stderr with the text from
 * ZwXpmStatusMessage. ZwButtonPixmaps keeps a set of pictures, converts them on first use with the
 * colours of the widget given then, and reuses the pixmaps for later widgets; labelPixmap being
 * set is the sign that this has happened.
 */
#include "widgets/ZwXpm.h"

#include <Xm/PushB.h>
#include <Xm/Xm.h>

#include <cstdio>

// Success gives an empty text. A colour error is only a warning, because libXpm still delivers a
// pixmap; other codes are errors, and one not listed gets the first line without a reason.
ZtStr ZwXpmStatusMessage(int status, const char* name) {
    ZtStr n = name ? name : "";
    if (status == XpmSuccess) return "";
    if (status == XpmColorError) return ZtStr("Warning:  Cannot allocate color for pixmap '") + n + "'.\n";
    ZtStr text = ZtStr("Error:  Cannot convert '") + n + "' to a pixmap.\n";
    switch (status) {
    case XpmOpenFailed: text += "        Could not open file.\n"; break;
    case XpmFileInvalid: text += "        Data does not contain a pixmap.\n"; break;
    case XpmNoMemory: text += "        Out of memory.\n"; break;
    case XpmColorFailed: text += "        Unable to allocate color.\n"; break;
    default: break;
    }
    return text;
}

Pixmap ZwCreateXpmPixmap(Display* display, Drawable drawable, const char* const* xpm,
                         const char* name, XpmAttributes* attributes, Pixmap* shapeMask) {
    Pixmap pixmap = 0;
    Pixmap mask = 0;
    int status = XpmCreatePixmapFromData(display, drawable, const_cast<char**>(xpm), &pixmap,
                                         &mask, attributes);
    if (status != XpmSuccess) {
        std::fputs(ZwXpmStatusMessage(status, name).chars(), stderr);
        std::fflush(stderr);
    }
    // Failures are negative in libXpm, while XpmColorError is positive and comes with a usable
    // pixmap, so it passes. On failure *shapeMask is left unwritten.
    if (status < XpmSuccess) return 0;
    // The mask goes to the caller, who then has to free it, or is freed here when nobody asked for
    // it.
    if (shapeMask)
        *shapeMask = mask;
    else if (mask)
        XFreePixmap(display, mask);
    return pixmap;
}

ZwButtonPixmaps::ZwButtonPixmaps(const char* const* xpm, const char* name,
                                 const char* const* insensitiveXpm, const char* insensitiveName)
    : xpm(xpm), insensitiveXpm(insensitiveXpm), name(name), insensitiveName(insensitiveName) {}

ZwButtonPixmaps::ZwButtonPixmaps(const char* const* xpm, const char* name,
                                 const char* const* insensitiveXpm, const char* insensitiveName,
                                 const char* const* selectXpm, const char* selectName,
                                 const char* const* selectInsensitiveXpm,
                                 const char* selectInsensitiveName)
    : xpm(xpm), insensitiveXpm(insensitiveXpm), name(name), insensitiveName(insensitiveName),
      selectXpm(selectXpm), selectInsensitiveXpm(selectInsensitiveXpm), selectName(selectName),
      selectInsensitiveName(selectInsensitiveName) {}

void ZwButtonPixmaps::makePixmaps(Widget widget, bool pushButton) {
    Display* display = XtDisplay(widget);
    Screen* screen = XtScreen(widget);
    Drawable root = RootWindowOfScreen(screen);
    Colormap colormap = 0;
    Pixel foreground = 0, background = 0;
    XtVaGetValues(widget, XmNcolormap, &colormap, XmNforeground, &foreground, XmNbackground,
                  &background, nullptr);
    Pixel unused = 0, topShadow = 0, bottomShadow = 0, select = 0;
    // Only the two shadows are used from this; the foreground comes from the widget itself, not
    // from the one computed for its background.
    XmGetColors(screen, colormap, background, &unused, &topShadow, &bottomShadow, &select);

    // Matched by colour value: the pictures name these words as colours.
    XpmColorSymbol symbols[4] = {
        {nullptr, const_cast<char*>("none"), background},
        {nullptr, const_cast<char*>("foreground"), foreground},
        {nullptr, const_cast<char*>("topShadowColor"), topShadow},
        {nullptr, const_cast<char*>("bottomShadowColor"), bottomShadow},
    };
    XpmAttributes attributes = {};
    attributes.valuemask = XpmColormap | XpmCloseness | XpmColorSymbols;
    attributes.colormap = colormap;
    // Lets libXpm settle for a similar colour when the exact one cannot be allocated, as on a full
    // colormap.
    attributes.closeness = 40000;
    attributes.colorsymbols = symbols;
    attributes.numsymbols = 4;

    auto make = [&](Pixmap& pixmap, const char* const* data, const ZtStr& pictureName) {
        // Skips pictures without data and those already made, so a repeated call neither leaks nor
        // replaces a pixmap.
        if (!pixmap && data)
            pixmap = ZwCreateXpmPixmap(display, root, data, pictureName.chars(), &attributes, nullptr);
    };
    make(labelPixmap, xpm, name);
    make(insensitivePixmap, insensitiveXpm, insensitiveName);
    make(selectPixmap, selectXpm, selectName);
    make(selectInsensitivePixmap, selectInsensitiveXpm, selectInsensitiveName);
    if (pushButton && !armPixmap) {
        Pixel arm = background;
        XtVaGetValues(widget, XmNarmColor, &arm, nullptr);
        // The same picture again, with "none" now filled with the arm colour. As attributes points
        // at symbols, this change affects later conversions too, so the arm pixmap has to come
        // last.
        symbols[0].pixel = arm;
        make(armPixmap, xpm, name);
    }
}

void ZwButtonPixmaps::makeIfNeeded(Widget widget, bool pushButton) {
    if (!labelPixmap) makePixmaps(widget, pushButton);
}

void ZwButtonPixmaps::create(Widget widget) {
    if (!labelPixmap) makePixmaps(widget, XmIsPushButton(widget));
}

// Motif stores only the pixmap ids, so the pixmaps must outlive the widgets they are set on. The
// arm pixmap is set on push buttons alone, and the select pair only when a select pixmap was made.
void ZwButtonPixmaps::apply(Widget widget) {
    bool pushButton = XmIsPushButton(widget);
    if (!labelPixmap) makePixmaps(widget, pushButton);
    XtVaSetValues(widget, XmNlabelType, XmPIXMAP, XmNlabelPixmap, labelPixmap,
                  XmNlabelInsensitivePixmap, insensitivePixmap, nullptr);
    if (pushButton) XtVaSetValues(widget, XmNarmPixmap, armPixmap, nullptr);
    if (selectPixmap)
        XtVaSetValues(widget, XmNselectPixmap, selectPixmap, XmNselectInsensitivePixmap,
                      selectInsensitivePixmap, nullptr);
}
