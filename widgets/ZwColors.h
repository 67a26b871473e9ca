// Colour arithmetic on pixels: luminance, tinting towards black or white,
// contrast against a widget's foreground, conversions between pixels,
// colour names and red/green/blue, and backgrounds with matching shadows.
// Selection and text backgrounds go through ZwContrastPixel so that text
// stays readable on them.
//
// The arithmetic itself is in the pure functions at the end, which take
// components from 0 to 1.
#pragma once

#include <X11/Intrinsic.h>

// The pixel's colour (pixel and 16-bit components); false when the
// conversion fails.
bool ZwPixelToXColor(Widget widget, Pixel pixel, XColor* color);
// The pixel's components, each 0..1.
void ZwPixelToRGB(Widget widget, Pixel pixel, float* red, float* green, float* blue);
float ZwPixelLuminance(Widget widget, Pixel pixel);
// Luminance at least 0.5.
bool ZwIsLightPixel(Widget widget, Pixel pixel);
bool ZwHasLightBackground(Widget widget);
bool ZwHasLightForeground(Widget widget);
// The pixel mixed 60:40 with black (darken) or white.
Pixel ZwTintPixel(Widget widget, Pixel pixel, int darken);
// The pixel unchanged when its luminance differs from the widget
// foreground's by more than 0.5; otherwise lightened under dark text and
// darkened under light text.
Pixel ZwContrastPixel(Widget widget, Pixel pixel);
// red, green, blue 0..255.
Pixel ZwPixelFromRGB(Widget widget, int red, int green, int blue);
Pixel ZwStringToPixel(Widget widget, const char* text);
// "#rrggbb"; the text belongs to the converter.
const char* ZwPixelToString(Widget widget, Pixel pixel);

// The top and bottom shadow colours Motif derives from a background.
void ZwGetShadowColors(Widget widget, Pixel background, Pixel* top, Pixel* bottom);
// The background with its shadow colours.
void ZwSetBackground(Widget widget, Pixel background);
// The look's thickness for a toggle (shadow only when withShadow); an
// indicator-less toggle that fills when selected gets a select colour that
// contrasts with its text.
void ZwApplyToggleLook(Widget toggle, int withShadow);

// --- The arithmetic (components 0..1)
// sqrt(0.299 r² + 0.587 g² + 0.114 b²) in single precision.
float ZwLuminance(float red, float green, float blue);
// The tint as 0..255 components (truncated).
void ZwTintRGB(float red, float green, float blue, int darken, int out[3]);
// Whether a colour of luminance pixelLuminance needs a tint under text of
// foregroundLuminance, and which: 0 none, 1 lighten, 2 darken.
int ZwContrastTint(float pixelLuminance, float foregroundLuminance);
