// Typed readers of X resources. Callers give the bare resource name; the
// database of the widget's display is asked for the application class, "."
// and the name (for example "Varko.textFieldBackground").
//
// A resource that is not set writes "ZwGetStrResource: cannot retrieve
// "<full name>" from resource database." on standard error; the string
// readers then return null and the typed readers 0 (black for pixels). A
// value that does not convert goes to the toolkit's error procedure
// (XtAppError) with a message saying which conversion failed; the toolkit
// declares that procedure never to return.
#pragma once

#include <X11/Intrinsic.h>

// "Varko": the application class every shell of the program is made with,
// and so the first word of every resource line that applies to it.
extern const char* const ZwApplicationClass;

// The application class, "." and name; malloc'ed, the caller frees it. A
// name holding '*' is warned about on standard error and still used.
char* ZwResourceFullName(Widget widget, const char* name);
bool ZwHasResource(Widget widget, const char* name);
// The value inside the resource database (not a copy: neither freed nor
// changed by the caller), or null.
const char* ZwGetStrResource(Widget widget, const char* name);
// A malloc'ed copy without trailing white space, or null.
char* ZwGetStrResourceCopy(Widget widget, const char* name);
int ZwGetIntResource(Widget widget, const char* name);
float ZwGetFloatResource(Widget widget, const char* name);
int ZwGetBoolResource(Widget widget, const char* name);
Pixel ZwGetPixelResource(Widget widget, const char* name);
// The pixel and its 16-bit components; all zero when a conversion fails.
XColor ZwGetColorResource(Widget widget, const char* name);
void ZwGetColorResourceRGB(Widget widget, const char* name, unsigned short* red,
                           unsigned short* green, unsigned short* blue);
// 0x00BBGGRR from the high byte of each component.
int ZwGetColorResourcePacked(Widget widget, const char* name);
