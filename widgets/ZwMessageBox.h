// Message boxes: free functions that show a modal Motif message box, wait in
// a nested event loop until the user answers, destroy the box and return the
// answer. Notes (error, warning, information) have one button; questions
// have two, three or four, some with an extra toggle. Messages are wrapped at
// the given width in columns (50 for the short forms).
//
//     if (ZwAskYesNo(parent, "DOF data has changed.  Open file anyway?") != 1) return;
//     ZwShowErrorOk(parent, "Invalid pattern.");
//
// Every box keeps its own answer, so a box opened while another one waits
// never answers the outer one. Without a parent widget nothing is shown: a
// note goes to standard error ("Error: <message>"), a question answers as a
// wait that gives up.
#pragma once

#include "widgets/ZwWidgetUtils.h"

#include <X11/Intrinsic.h>

// ---------------------------------------------------------------------------
// [SECTION] Notes

// Error ("errorMessageBox", title "Error"), warning ("warningMessageBox",
// "Warning") and information ("infoMessageBox", "Information").
void ZwShowError(Widget parent, const char* message, const char* okLabel, int wrapWidth);
// With showAgain: nothing is shown while *showAgain is false; otherwise the
// box has the toggle "Show This Message Again", whose state *showAgain takes.
void ZwShowWarning(Widget parent, const char* message, const char* okLabel, bool* showAgain,
                   int wrapWidth);
void ZwShowInfo(Widget parent, const char* message, const char* okLabel, int wrapWidth);
// The same with "OK" and width 50.
void ZwShowErrorOk(Widget parent, const char* message);
void ZwShowWarningOk(Widget parent, const char* message, bool* showAgain);
void ZwShowInfoOk(Widget parent, const char* message);

// ---------------------------------------------------------------------------
// [SECTION] Questions ("questionMessageBox", title "Query")

// OK 1, Cancel or the window manager's close 0; -1 when the wait gave up
// (the parent was unmanaged or destroyed).
int ZwAskQuestion(Widget parent, const char* message, const char* okLabel,
                  const char* cancelLabel, int wrapWidth);
// With a toggle ("toggleBtn") set from *toggleState, which gets the toggle's
// state (0 or 1) back; width 50.
int ZwAskQuestionWithToggle(Widget parent, const char* message, const char* toggleLabel,
                            int* toggleState, const char* okLabel, const char* cancelLabel);
// Three buttons: OK 1, Cancel 0, the third (help label) 2. The window
// manager's close, Escape and a wait that gives up answer 2, or 0 without
// a help label (then Escape presses Cancel).
int ZwAskQuestionWithToggleHelp(Widget parent, const char* message, const char* toggleLabel,
                                int* toggleState, const char* okLabel, const char* cancelLabel,
                                const char* helpLabel);
int ZwAskQuestionHelp(Widget parent, const char* message, const char* okLabel,
                      const char* cancelLabel, const char* helpLabel, int wrapWidth);
// Four buttons: OK 1, the extra button ("noToAllBtn") 3, Cancel 0, the third
// 2; the close as above.
int ZwAskQuestionNoToAll(Widget parent, const char* message, const char* okLabel,
                         const char* extraLabel, const char* cancelLabel, const char* helpLabel,
                         int wrapWidth);
// "Yes" 1, "No", Escape or close 0 (width 50).
int ZwAskYesNo(Widget parent, const char* message);
// The same with "No" as the default button, so that Return answers No: for
// a question whose Yes throws work away.
int ZwAskYesNoDefaultNo(Widget parent, const char* message);
// "Yes" 1, "No" 0, "Cancel", Escape or close 2.
int ZwAskYesNoCancel(Widget parent, const char* message);
// "Yes" 1, "No To All" 3, "No" 0, "Cancel", Escape or close 2.
int ZwAskYesNoToAllNoCancel(Widget parent, const char* message);

// ---------------------------------------------------------------------------
// [SECTION] Building blocks

// The answer of one box: what its buttons and the window manager's close
// store, and the box while it exists.
struct ZwMessageAnswer {
    int choice = 0;            // 0 while the box waits
    int closeCode = 1;         // stored by the window manager's close
    Widget box = nullptr;      // null once destroyed
    Widget toggle = nullptr;   // the warning's "Show This Message Again"
    bool closeInstalled = false;
};

// A managed note made with the Motif creation function (XmCreateErrorDialog
// and the like): OK and Cancel store 1; Cancel and Help are hidden.
Widget ZwCreateMessageBox(ZwCreateFunction create, Widget parent, const char* name,
                          const char* title, const char* message, const char* okLabel,
                          bool withToggle, int wrapWidth, ZwMessageAnswer* answer);
// A managed question: OK stores 2, Cancel 1, Help 3; the close 3 with a help
// label, else 1. Without a help label the Help button is hidden.
Widget ZwCreateQuestionBox(Widget parent, const char* message, const char* okLabel,
                           const char* cancelLabel, const char* helpLabel, int wrapWidth,
                           ZwMessageAnswer* answer);
// Waits until the box is answered (or the wait gives up), then unmanages
// and destroys it; the code stored, 0 when the wait gave up.
int ZwWaitForMessageAnswer(ZwMessageAnswer* answer);
// Takes the close protocol off the box's shell and destroys the box (when
// it still exists).
void ZwDestroyMessageBox(ZwMessageAnswer* answer);
