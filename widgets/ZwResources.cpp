/*
 * Reads settings from the X resource database of a widget's display and converts their text to C
 * types. Each lookup builds the full name and goes through query, which ZwHasResource uses
 * silently and ZwGetStrResource with a message on failure. The number and Boolean readers pass a
 * stripped copy of the text to convert; pixels go through ZwStringToPixel, and the colour readers
 * build on the pixel reader.
 */
#include "widgets/ZwResources.h"

#include "widgets/ZwColors.h"

#include "base/ZtCString.h"

#include <X11/StringDefs.h>
#include <X11/Xresource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const ZwApplicationClass = "Varko";

namespace {

void conversionFailed(Widget widget, const char* message) {
    XtAppError(XtWidgetToApplicationContext(widget), const_cast<char*>(message));
}

// The copied text converted to the type; false when the resource is not set
// or the conversion fails (the latter after message goes to XtAppError).
bool convert(Widget widget, const char* name, const char* toType, void* out, unsigned size,
             const char* message) {
    char* text = ZwGetStrResourceCopy(widget, name);
    if (!text) return false;
    // Xt's string converters expect the size to include the closing NUL: "12" is passed with size
    // 3.
    XrmValue from = {static_cast<unsigned>(std::strlen(text) + 1), text};
    // The converter writes straight into the caller's variable, so size must be that of the type
    // named by toType.
    XrmValue to = {size, static_cast<XPointer>(out)};
    bool ok = XtConvertAndStore(widget, XtRString, &from, toType, &to);
    // Names the resource and its text, which the fixed message does not; it has to come before
    // text is freed.
    if (!ok && std::strcmp(toType, XtRFloat) == 0)
        std::fprintf(stderr, "\nConverting \"%s\" with a value of \"%s\" to a floating point value failed!\n\n",
                     name, text);
    // Freed before the error is raised, because XtAppError is not expected to return.
    std::free(text);
    if (!ok) conversionFailed(widget, message);
    return ok;
}

}  // namespace

char* ZwResourceFullName(Widget widget, const char* name) {
    if (ZtStrRChr(name, '*'))
        std::fprintf(stderr, "WARNING: Invalid resource \"%s\" queried.\n", name);
    String appName = nullptr, appClass = nullptr;
    XtGetApplicationNameAndClass(XtDisplay(widget), &appName, &appClass);
    // The class string belongs to Xt, so a copy of it is extended.
    char* full = ZtStrDup(appClass ? appClass : "");
    full = ZtStrCatRealloc(full, ".");
    return full ? ZtStrCatRealloc(full, name) : nullptr;
}

namespace {
bool query(Widget widget, const char* name, XrmValue* value, char** fullName) {
    char* full = ZwResourceFullName(widget, name);
    if (!full) return false;
    char* type = nullptr;
    // The same string serves as name and class, so entries match by the application class or a
    // wildcard, not by the name the program was started under. The value found stays owned by the
    // database.
    bool found = XrmGetResource(XtDatabase(XtDisplay(widget)), full, full, &type, value) == True;
    // With fullName the caller must free the string, found or not. If no name could be built,
    // *fullName is left alone, so callers start it at null.
    if (fullName)
        *fullName = full;
    else
        std::free(full);
    return found;
}
}  // namespace

bool ZwHasResource(Widget widget, const char* name) {
    XrmValue value = {0, nullptr};
    return query(widget, name, &value, nullptr);
}

const char* ZwGetStrResource(Widget widget, const char* name) {
    XrmValue value = {0, nullptr};
    char* full = nullptr;
    bool found = query(widget, name, &value, &full);
    if (!found)
        std::fprintf(stderr, "ZwGetStrResource: cannot retrieve \"%s\" from resource database.\n",
                     full ? full : name);
    std::free(full);
    return found ? value.addr : nullptr;
}

char* ZwGetStrResourceCopy(Widget widget, const char* name) {
    const char* value = ZwGetStrResource(widget, name);
    char* copy = value ? ZtStrDup(value) : nullptr;
    // Stripping works on the copy, since the database's text must stay unchanged.
    return copy ? ZtStripTrailingSpace(copy) : nullptr;
}

int ZwGetIntResource(Widget widget, const char* name) {
    int value = 0;
    // Unset and a stored 0 look the same here; ZwHasResource tells them apart.
    return convert(widget, name, XtRInt, &value, sizeof value, "String to Int conversion failed.") ? value : 0;
}

float ZwGetFloatResource(Widget widget, const char* name) {
    float value = 0;
    return convert(widget, name, XtRFloat, &value, sizeof value, "String to Float conversion failed.") ? value
                                                                                                       : 0;
}

int ZwGetBoolResource(Widget widget, const char* name) {
    // Xt's own Boolean, not int or bool, because the converter checks and fills exactly that size.
    Boolean value = False;
    return convert(widget, name, XtRBoolean, &value, sizeof value, "String to Boolean conversion failed.")
               ? value
               : 0;
}

Pixel ZwGetPixelResource(Widget widget, const char* name) {
    char* text = ZwGetStrResourceCopy(widget, name);
    if (!text) return BlackPixel(XtDisplay(widget), DefaultScreen(XtDisplay(widget)));
    Pixel pixel = ZwStringToPixel(widget, text);
    std::free(text);
    return pixel;
}

XColor ZwGetColorResource(Widget widget, const char* name) {
    XColor color = {};
    // Tested first because the pixel reader answers black for an unset name, which could not be
    // told from a real colour.
    if (!ZwHasResource(widget, name)) {
        ZwGetStrResource(widget, name);   // the message
        return color;
    }
    Pixel pixel = ZwGetPixelResource(widget, name);
    if (!ZwPixelToXColor(widget, pixel, &color)) {
        conversionFailed(widget, "ZwGetColorResource: Pixel to Color conversion failed.");
        return XColor{};
    }
    return color;
}

void ZwGetColorResourceRGB(Widget widget, const char* name, unsigned short* red,
                           unsigned short* green, unsigned short* blue) {
    XColor color = ZwGetColorResource(widget, name);
    *red = color.red;
    *green = color.green;
    *blue = color.blue;
}

int ZwGetColorResourcePacked(Widget widget, const char* name) {
    XColor color = ZwGetColorResource(widget, name);
    // Red lands in the lowest byte: red 0xFFFF, green 0x8000 and blue 0 give 0x0080FF.
    return (color.red >> 8) | ((color.green >> 8) << 8) | ((color.blue >> 8) << 16);
}
