/*
 * Reports X protocol errors, lost display connections and Xt errors, and either aborts the process
 * or lets it go on. ZwInstallErrorHandlers sets the aborting handlers. ZwShowXErrorsWhenIdle
 * instead leads a protocol error through ZwReportingXErrorHandler into the state of ZwXErrors,
 * then through a work procedure to a dialog. Xlib holds one protocol-error handler for the whole
 * process, so whichever of the two is called last decides what a refused request does. The
 * variables at file level carry the callback, the kinds of error already told and the pending work
 * procedure between these steps.
 */
#include "widgets/ZwErrorHandlers.h"

#include "base/ZtErrorState.h"
#include "base/ZtLastResort.h"
#include "widgets/ZwExceptionDialog.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace {

// Major opcodes 2 to 127 of the core protocol; 120 to 126 are unused.
const char* const kRequestNames[126] = {
    "X_ChangeWindowAttributes",
    "X_GetWindowAttributes",
    "X_DestroyWindow",
    "X_DestroySubwindows",
    "X_ChangeSaveSet",
    "X_ReparentWindow",
    "X_MapWindow",
    "X_MapSubwindows",
    "X_UnmapWindow",
    "X_UnmapSubwindows",
    "X_ConfigureWindow",
    "X_CirculateWindow",
    "X_GetGeometry",
    "X_QueryTree",
    "X_InternAtom",
    "X_GetAtomName",
    "X_ChangeProperty",
    "X_DeleteProperty",
    "X_GetProperty",
    "X_ListProperties",
    "X_SetSelectionOwner",
    "X_GetSelectionOwner",
    "X_ConvertSelection",
    "X_SendEvent",
    "X_GrabPointer",
    "X_UngrabPointer",
    "X_GrabButton",
    "X_UngrabButton",
    "X_ChangeActivePointerGrab",
    "X_GrabKeyboard",
    "X_UngrabKeyboard",
    "X_GrabKey",
    "X_UngrabKey",
    "X_AllowEvents",
    "X_GrabServer",
    "X_UngrabServer",
    "X_QueryPointer",
    "X_GetMotionEvents",
    "X_TranslateCoords",
    "X_WarpPointer",
    "X_SetInputFocus",
    "X_GetInputFocus",
    "X_QueryKeymap",
    "X_OpenFont",
    "X_CloseFont",
    "X_QueryFont",
    "X_QueryTextExtents",
    "X_ListFonts",
    "X_ListFontsWithInfo",
    "X_SetFontPath",
    "X_GetFontPath",
    "X_CreatePixmap",
    "X_FreePixmap",
    "X_CreateGC",
    "X_ChangeGC",
    "X_CopyGC",
    "X_SetDashes",
    "X_SetClipRectangles",
    "X_FreeGC",
    "X_ClearArea",
    "X_CopyArea",
    "X_CopyPlane",
    "X_PolyPoint",
    "X_PolyLine",
    "X_PolySegment",
    "X_PolyRectangle",
    "X_PolyArc",
    "X_FillPoly",
    "X_PolyFillRectangle",
    "X_PolyFillArc",
    "X_PutImage",
    "X_GetImage",
    "X_PolyText8",
    "X_PolyText16",
    "X_ImageText8",
    "X_ImageText16",
    "X_CreateColormap",
    "X_FreeColormap",
    "X_CopyColormapAndFree",
    "X_InstallColormap",
    "X_UninstallColormap",
    "X_ListInstalledColormaps",
    "X_AllocColor",
    "X_AllocNamedColor",
    "X_AllocColorCells",
    "X_AllocColorPlanes",
    "X_FreeColors",
    "X_StoreColors",
    "X_StoreNamedColor",
    "X_QueryColors",
    "X_LookupColor",
    "X_CreateCursor",
    "X_CreateGlyphCursor",
    "X_FreeCursor",
    "X_RecolorCursor",
    "X_QueryBestSize",
    "X_QueryExtension",
    "X_ListExtensions",
    "X_ChangeKeyboardMapping",
    "X_GetKeyboardMapping",
    "X_ChangeKeyboardControl",
    "X_GetKeyboardControl",
    "X_Bell",
    "X_ChangePointerControl",
    "X_GetPointerControl",
    "X_SetScreenSaver",
    "X_GetScreenSaver",
    "X_ChangeHosts",
    "X_ListHosts",
    "X_SetAccessControl",
    "X_SetCloseDownMode",
    "X_KillClient",
    "X_RotateProperties",
    "X_ForceScreenSaver",
    "X_SetPointerMapping",
    "X_GetPointerMapping",
    "X_SetModifierMapping",
    "X_GetModifierMapping",
    "Unknown",
    "Unknown",
    "Unknown",
    "Unknown",
    "Unknown",
    "Unknown",
    "Unknown",
    "X_NoOperation",
};

}  // namespace

// The table starts at opcode 2, so 1 is answered apart and the index is the opcode less 2: 8 gives
// entry 6, "X_MapWindow", and 127 the last entry, 125. Zero, negative numbers and extension
// opcodes (128 and up) never reach the table.
const char* ZwRequestName(int majorOpcode) {
    if (majorOpcode == 1)
        return "X_CreateWindow";
    if (majorOpcode >= 2 && majorOpcode <= 127)
        return kRequestNames[majorOpcode - 2];
    return "Unknown";
}

namespace {

// The three lines of the report on standard error; the error's text.
void printXError(Display* display, XErrorEvent* event, char (&text)[256]) {
    // text is a reference to an array, so sizeof gives its 256 bytes and not the size of a
    // pointer.
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "\nX Error of failed request:   %s\n", text);
    std::fprintf(stderr, "  Major opcode of failed request:   %d (%s)\n", event->request_code,
                 ZwRequestName(event->request_code));
    std::fprintf(stderr, "  Serial number of failed request:   %lu\n", event->serial);
    std::fflush(stderr);
}

void (*afterXError)(void*) = nullptr;
void* afterXErrorData = nullptr;
// The errors told so far, each as its error code and request code.
std::set<std::pair<int, int>> reportedXErrors;

}  // namespace

int ZwXErrorHandler(Display* display, XErrorEvent* event) {
    char text[256];
    printXError(display, event, text);
    std::abort();
}

// Repeats are printed but go no further. BadWindow (3) on request 12 twice gives one message in
// ZwXErrors(), and the same error on request 8 gives a second. The minor opcode is not part of the
// key, so the requests of one extension share an entry for each error code.
int ZwReportingXErrorHandler(Display* display, XErrorEvent* event) {
    char text[256];
    printXError(display, event, text);
    // Once for each error of each request: a window drawn again and again
    // would otherwise bring the same message without end.
    if (!reportedXErrors.emplace(event->error_code, event->request_code).second)
        return 0;
    ZwXErrors().error(
        "The X server refused a request of the program (%s, request %d %s); the program "
        "goes on, but a window may not show what it should.",
        text, event->request_code, ZwRequestName(event->request_code));
    // Reached for a new kind of error only, and after the message is stored, so the callback finds
    // it in ZwXErrors().
    if (afterXError)
        afterXError(afterXErrorData);
    return 0;
}

// The callback and its data are in place before the handler is set, so the first error already
// finds them. Messages waiting in ZwXErrors() are kept.
void ZwContinueAfterXErrors(void (*reported)(void* data), void* data) {
    afterXError = reported;
    afterXErrorData = data;
    reportedXErrors.clear();
    XSetErrorHandler(ZwReportingXErrorHandler);
}

ZtErrorState& ZwXErrors() {
    static ZtErrorState errors;
    return errors;
}

namespace {

// The one main window the X errors are shown over, and the work procedure
// that will show them.
struct XErrorBox {
    Widget parent = nullptr;
    // 0 while no work procedure is queued.
    XtWorkProcId showing = 0;
};
XErrorBox xErrorBox;

Boolean showXErrors(XtPointer) {
    // Cleared first, because this procedure is leaving Xt's queue: with the old id still here, an
    // error arriving during the dialog would queue nothing.
    xErrorBox.showing = 0;
    // Taken out before the dialog is up: an error that comes while it is
    // up stays, and asks for a dialog of its own over this one.
    ZtErrorState shown(ZwXErrors());
    ZwXErrors().clear();
    ZwShowErrorState(shown, xErrorBox.parent);
    // True makes Xt remove the work procedure; False would have it called again.
    return True;
}

void showXErrorsWhenIdle(void*) {
    // Several errors before the next idle moment share one work procedure. Queuing it sends no X
    // request, so it may be done from inside the error handler.
    if (xErrorBox.parent && !xErrorBox.showing)
        xErrorBox.showing =
            XtAppAddWorkProc(XtWidgetToApplicationContext(xErrorBox.parent), showXErrors, nullptr);
}

void xErrorBoxParentDestroyed(Widget, XtPointer, XtPointer) {
    // A procedure left in the queue would open its dialog over a destroyed widget.
    if (xErrorBox.showing)
        XtRemoveWorkProc(xErrorBox.showing);
    xErrorBox = XErrorBox();
}

}  // namespace

void ZwShowXErrorsWhenIdle(Widget parent) {
    // The former parent loses its callback, or its later destruction would wipe the box set up for
    // the new one. With a null parent errors are still collected, but no dialog is queued.
    if (xErrorBox.parent)
        XtRemoveCallback(xErrorBox.parent, XtNdestroyCallback, xErrorBoxParentDestroyed, nullptr);
    if (xErrorBox.showing)
        XtRemoveWorkProc(xErrorBox.showing);
    xErrorBox = XErrorBox();
    xErrorBox.parent = parent;
    if (parent)
        XtAddCallback(parent, XtNdestroyCallback, xErrorBoxParentDestroyed, nullptr);
    ZwContinueAfterXErrors(showXErrorsWhenIdle, nullptr);
}

int ZwXIOErrorHandler(Display*) {
    static const char kReport[] = "\nX IO-Error\n";
    // Written straight to descriptor 2, past stdio; the - 1 leaves out the terminating null, so 12
    // bytes go out.
    ssize_t written = write(2, kReport, sizeof kReport - 1);
    (void)written;
    std::abort();
}

void ZwXtErrorHandler(String message) {
    std::fprintf(stderr, "\nXtError\n%s\n", message ? message : "");
    std::fflush(stderr);
    std::abort();
}

void ZwInstallErrorHandlers(XtAppContext appContext) {
    XSetErrorHandler(ZwXErrorHandler);
    XSetIOErrorHandler(ZwXIOErrorHandler);
    XtAppSetErrorHandler(appContext, ZwXtErrorHandler);
}

namespace {

XtErrorMsgHandler errorMsgHandlerBefore = nullptr;

// Declared apart from its definition because the no-return attribute cannot follow the parameter
// list of a definition.
void lastResortOnAllocError(String name, String type, String className, String defaultText,
                            String* params, Cardinal* count) _X_NORETURN;
void lastResortOnAllocError(String name, String type, String className, String defaultText,
                            String* params, Cardinal* count) {
    if (name && std::strcmp(name, "allocError") == 0)
        ZtRunLastResort();
    if (errorMsgHandlerBefore)
        errorMsgHandlerBefore(name, type, className, defaultText, params, count);
    // Keeps the no-return promise when there is no earlier handler or it comes back.
    std::abort();
}

}  // namespace

void ZwRunLastResortOnAllocErrors(XtAppContext appContext) {
    XtErrorMsgHandler before = XtAppSetErrorMsgHandler(appContext, lastResortOnAllocError);
    // On a second call for the same context Xt hands back this very handler; storing it would make
    // lastResortOnAllocError call itself without end.
    if (before != lastResortOnAllocError)
        errorMsgHandlerBefore = before;
}
