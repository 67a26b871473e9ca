/*
 * Converts between pixels, colour components and text, and uses the results to judge brightness
 * and derive contrasting colours and shadows. Pixel values mean nothing without a colormap, so the
 * functions take a widget and go through Xt's resource conversion. Tinting runs the full path:
 * pixel to components, blend with black or white, then back to a pixel by way of a hex string. The
 * Pixel converters are registered just before the first conversion that needs them.
 */
#include "widgets/ZwColors.h"

#include "widgets/ZwLook.h"

#include "base/ZtCString.h"
#include "base/ZtColor.h"

#include <X11/IntrinsicP.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// The root of a weighted sum of squares, for components from 0 to 1. Pure red gives about 0.55 and
// pure blue about 0.34, so at the limit of 0.5 used below red counts as light and blue as dark.
float ZwLuminance(float red, float green, float blue) {
    float redGreen = 0.299f * red * red + 0.587f * green * green;
    // The blue term is added in double precision and the sum rounded back.
    auto sum = static_cast<float>(redGreen + 0.114 * blue * blue);
    return std::sqrt(sum);
}

void ZwTintRGB(float red, float green, float blue, int darken, int out[3]) {
    int colour = ZtPackColor(red, green, blue);
    int target = darken ? ZtPackColor(0, 0, 0) : ZtPackColor(1, 1, 1);
    float mixed[3];
    ZtBlendPackedColors(mixed, target, colour, 0.6f);
    // The fraction is cut off, not rounded, so only a full 1.0 gives 255.
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int>(mixed[i] * 255.0f);
}

// Returns 0 to keep the pixel, 1 to lighten it and 2 to darken it. With the pixel at 0.3 and the
// foreground at 0.2 the difference is too small and the foreground is dark, so the result is 1;
// with 0.6 and 0.9 it is 2.
int ZwContrastTint(float pixelLuminance, float foregroundLuminance) {
    if (std::fabs(pixelLuminance - foregroundLuminance) > 0.5f) return 0;
    return foregroundLuminance < 0.5f ? 1 : 2;
}

// ---------------------------------------------------------------------------
// Conversions. Xt has no converters from Pixel to Color or to String; ours
// are registered on first use, so that these functions work through the
// toolkit's conversion as the rest of the resource handling does.

namespace {

Colormap colormapOf(Widget widget) {
    Colormap colormap = 0;
    // Gadgets are not widgets in Xt's sense and have no colormap of their own, so they fall
    // through to the screen's default.
    if (XtIsWidget(widget)) XtVaGetValues(widget, XmNcolormap, &colormap, nullptr);
    if (!colormap) colormap = DefaultColormapOfScreen(XtScreenOfObject(widget));
    return colormap;
}

// args: the widget.
Boolean pixelToColor(Display* display, XrmValue* args, Cardinal* numArgs, XrmValue* from,
                     XrmValue* to, XtPointer*) {
    if (*numArgs != 1 || from->size != sizeof(Pixel)) return False;
    Widget widget = *reinterpret_cast<Widget*>(args[0].addr);
    // Static because the caller may pass no buffer and then gets this address, which must stay
    // valid after the return. The next conversion overwrites it.
    static XColor color;
    color = XColor{};
    color.pixel = *reinterpret_cast<Pixel*>(from->addr);
    XQueryColor(display, colormapOf(widget), &color);
    color.flags = DoRed | DoGreen | DoBlue;
    if (to->addr) {
        // By Xt's converter convention a buffer that is too small makes the conversion fail, with
        // the needed size reported back in to->size.
        if (to->size < sizeof(XColor)) {
            to->size = sizeof(XColor);
            return False;
        }
        *reinterpret_cast<XColor*>(to->addr) = color;
    } else {
        to->addr = reinterpret_cast<XPointer>(&color);
    }
    to->size = sizeof(XColor);
    return True;
}

Boolean pixelToString(Display* display, XrmValue* args, Cardinal* numArgs, XrmValue* from,
                      XrmValue* to, XtPointer*) {
    XrmValue colorValue = {sizeof(XColor), nullptr};
    XColor color;
    colorValue.addr = reinterpret_cast<XPointer>(&color);
    if (!pixelToColor(display, args, numArgs, from, &colorValue, nullptr)) return False;
    // Holds a hash sign, six hex digits and the terminating null. Components are 16 bits wide, so
    // the shift by 8 keeps the high byte: 65535 becomes ff. The buffer is shared by all
    // conversions to text.
    static char text[8];
    ZtSnprintf(text, sizeof text, "#%02x%02x%02x", color.red >> 8, color.green >> 8, color.blue >> 8);
    if (to->addr) {
        if (to->size < sizeof(String)) {
            to->size = sizeof(String);
            return False;
        }
        *reinterpret_cast<String*>(to->addr) = text;
    } else {
        static String result;
        result = text;
        to->addr = reinterpret_cast<XPointer>(&result);
    }
    to->size = sizeof(String);
    return True;
}

void registerConverters() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // core.self holds the widget's own pointer, so its address is what the converters receive as
    // args[0] and read the widget from.
    static XtConvertArgRec widgetArg[] = {
        {XtBaseOffset, reinterpret_cast<XtPointer>(XtOffsetOf(WidgetRec, core.self)), sizeof(Widget)}};
    // Without caching the converter runs each time, so a colour cell whose contents have changed
    // is queried again.
    XtSetTypeConverter(XtRPixel, XtRColor, pixelToColor, widgetArg, 1, XtCacheNone, nullptr);
    XtSetTypeConverter(XtRPixel, XtRString, pixelToString, widgetArg, 1, XtCacheNone, nullptr);
}

bool pixelToXColor(Widget widget, Pixel pixel, XColor* color) {
    registerConverters();
    XrmValue from = {sizeof(Pixel), reinterpret_cast<XPointer>(&pixel)};
    XrmValue to = {sizeof(XColor), reinterpret_cast<XPointer>(color)};
    return XtConvertAndStore(widget, XtRPixel, &from, XtRColor, &to);
}

}  // namespace

bool ZwPixelToXColor(Widget widget, Pixel pixel, XColor* color) { return pixelToXColor(widget, pixel, color); }

void ZwPixelToRGB(Widget widget, Pixel pixel, float* red, float* green, float* blue) {
    XColor color = {};
    if (!pixelToXColor(widget, pixel, &color)) {
        // Xt's default error handler ends the program; the black result matters only when an
        // installed handler returns.
        XtAppError(XtWidgetToApplicationContext(widget),
                   const_cast<char*>("ZwGetColorResource: Pixel to Color conversion failed."));
        *red = *green = *blue = 0;
        return;
    }
    *red = static_cast<float>(color.red / 65535.0);
    *green = static_cast<float>(color.green / 65535.0);
    *blue = static_cast<float>(color.blue / 65535.0);
}

float ZwPixelLuminance(Widget widget, Pixel pixel) {
    float r, g, b;
    ZwPixelToRGB(widget, pixel, &r, &g, &b);
    return ZwLuminance(r, g, b);
}

bool ZwIsLightPixel(Widget widget, Pixel pixel) { return ZwPixelLuminance(widget, pixel) >= 0.5f; }

bool ZwHasLightBackground(Widget widget) {
    Pixel background = 0;
    XtVaGetValues(widget, XmNbackground, &background, nullptr);
    return ZwIsLightPixel(widget, background);
}

bool ZwHasLightForeground(Widget widget) {
    Pixel foreground = 0;
    XtVaGetValues(widget, XmNforeground, &foreground, nullptr);
    return ZwIsLightPixel(widget, foreground);
}

Pixel ZwTintPixel(Widget widget, Pixel pixel, int darken) {
    float r, g, b;
    ZwPixelToRGB(widget, pixel, &r, &g, &b);
    int rgb[3];
    ZwTintRGB(r, g, b, darken, rgb);
    return ZwPixelFromRGB(widget, rgb[0], rgb[1], rgb[2]);
}

// Compares the pixel with the widget's foreground and moves it away from that only when the two
// are too close in brightness; otherwise the pixel comes back unchanged.
Pixel ZwContrastPixel(Widget widget, Pixel pixel) {
    Pixel foreground = 0;
    XtVaGetValues(widget, XmNforeground, &foreground, nullptr);
    int tint = ZwContrastTint(ZwPixelLuminance(widget, pixel), ZwPixelLuminance(widget, foreground));
    return tint == 0 ? pixel : ZwTintPixel(widget, pixel, tint == 2);
}

// Each component must be from 0 to 255, because the buffer has room for exactly two hex digits
// apiece and the null.
Pixel ZwPixelFromRGB(Widget widget, int red, int green, int blue) {
    char text[8];
    ZtSnprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
    return ZwStringToPixel(widget, text);
}

Pixel ZwStringToPixel(Widget widget, const char* text) {
    Pixel pixel = 0;
    // For a string source the address is that of the characters themselves and the size includes
    // the null, whereas a string result, as in ZwPixelToString, is stored through the address of a
    // String variable.
    XrmValue from = {static_cast<unsigned>(std::strlen(text) + 1), const_cast<char*>(text)};
    XrmValue to = {sizeof(Pixel), reinterpret_cast<XPointer>(&pixel)};
    if (!XtConvertAndStore(widget, XtRString, &from, XtRPixel, &to)) {
        XtAppError(XtWidgetToApplicationContext(widget),
                   const_cast<char*>("String to Pixel conversion failed."));
        return BlackPixel(XtDisplay(widget), DefaultScreen(XtDisplay(widget)));
    }
    return pixel;
}

// The text comes from the converter's static buffer: callers must not free it, and must copy it if
// they need it past the next conversion to text.
const char* ZwPixelToString(Widget widget, Pixel pixel) {
    registerConverters();
    String text = nullptr;
    XrmValue from = {sizeof(Pixel), reinterpret_cast<XPointer>(&pixel)};
    XrmValue to = {sizeof(String), reinterpret_cast<XPointer>(&text)};
    if (!XtConvertAndStore(widget, XtRPixel, &from, XtRString, &to)) {
        XtAppError(XtWidgetToApplicationContext(widget),
                   const_cast<char*>("Pixel to String conversion failed."));
        return nullptr;
    }
    return text;
}

void ZwGetShadowColors(Widget widget, Pixel background, Pixel* top, Pixel* bottom) {
    Colormap colormap = 0;
    XtVaGetValues(widget, XmNcolormap, &colormap, nullptr);
    Display* display = XtDisplay(widget);
    XmGetColors(ScreenOfDisplay(display, DefaultScreen(display)), colormap, background, nullptr, top,
                bottom, nullptr);
}

// The shadows are derived from the new background and set with it, since shadows left from the old
// colour would spoil the raised look.
void ZwSetBackground(Widget widget, Pixel background) {
    Pixel top = 0, bottom = 0;
    ZwGetShadowColors(widget, background, &top, &bottom);
    XtVaSetValues(widget, XmNbackground, background, XmNtopShadowColor, top, XmNbottomShadowColor,
                  bottom, nullptr);
}

void ZwApplyToggleLook(Widget toggle, int withShadow) {
    if (withShadow) XtVaSetValues(toggle, XmNshadowThickness, ZwShadowThickness(), nullptr);
    XtVaSetValues(toggle, XmNhighlightThickness, ZwHighlightThickness(), nullptr);
    Boolean indicatorOn = True, fillOnSelect = False;
    Pixel selectColor = 0;
    XtVaGetValues(toggle, XmNindicatorOn, &indicatorOn, XmNfillOnSelect, &fillOnSelect,
                  XmNselectColor, &selectColor, nullptr);
    // Without an indicator, a toggle that fills on selection paints its whole face in the select
    // colour, so that colour has to stand out from the label's foreground. With an indicator the
    // label is not drawn over it and the colour is kept.
    if (!indicatorOn && fillOnSelect)
        XtVaSetValues(toggle, XmNselectColor, ZwContrastPixel(toggle, selectColor), nullptr);
}
