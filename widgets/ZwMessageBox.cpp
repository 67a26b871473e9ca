/*
 * Shows modal message boxes and waits for the user's answer. Each box is tied to a
 * ZwMessageAnswer: button, Escape and close callbacks write a non-zero code into its choice, and
 * the wait watches that field. Notes go through showNote and questions through ask, both of which
 * create the box, wait, read any toggle and then close the box. The record's address is client
 * data of the callbacks, so it must outlive the box or be unhooked by ZwDestroyMessageBox. A box
 * destroyed from elsewhere clears its pointer in the record, which the later steps test.
 */
#include "widgets/ZwMessageBox.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwEventPumps.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwSpreadForm.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWindows.h"

#include "base/ZtStr.h"

#include <X11/keysym.h>
#include <Xm/Form.h>
#include <Xm/MessageB.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kWrap = 50;
// Note codes, and question codes (a question answers its code minus 1).
constexpr int kNoteDone = 1;
// Codes start at 1 because a choice of 0 means that nothing was answered yet. Callers of the
// asking functions thus see Cancel as 0, OK as 1, Help as 2 and the extra button as 3.
constexpr int kQuestionCancel = 1;
constexpr int kQuestionOk = 2;
constexpr int kQuestionHelp = 3;
constexpr int kQuestionExtra = 4;

// One instance per code, since the client data is already taken by the answer record.
template <int Code>
void storeChoice(Widget, XtPointer answer, XtPointer) {
    static_cast<ZwMessageAnswer*>(answer)->choice = Code;
}

// The Cancel slot of a three-way question holds "No", which may throw work
// away: Escape, which Motif sends there, leaves without doing anything, as
// the window manager's close does. A click, Return or Space on the button
// still answers "No".
void storeNoOrEscape(Widget, XtPointer answer, XtPointer callData) {
    auto* a = static_cast<ZwMessageAnswer*>(answer);
    const XEvent* event = static_cast<XmAnyCallbackStruct*>(callData)->event;
    // The event may be null when the callback was not caused by input. Index 0 asks for the
    // unshifted key symbol, so modifiers do not hide Escape.
    bool escape = event && event->type == KeyPress &&
                  XLookupKeysym(const_cast<XKeyEvent*>(&event->xkey), 0) == XK_Escape;
    // In a three-way question closeCode is the Help code, so Escape gives 3 and the caller sees 2,
    // while a real "No" gives 1 and the caller sees 0.
    a->choice = escape ? a->closeCode : kQuestionCancel;
}

void onClose(Widget, XtPointer answer, XtPointer) {
    auto* a = static_cast<ZwMessageAnswer*>(answer);
    a->choice = a->closeCode;
}

// The close protocol goes on at the box's first VisibilityNotify.
void onFirstVisibility(Widget box, XtPointer answer, XEvent* event, Boolean*) {
    if (event->type != VisibilityNotify) return;
    // Removed at once so that the close callback is added a single time, however often the box is
    // covered and uncovered.
    XtRemoveEventHandler(box, VisibilityChangeMask, False, onFirstVisibility, answer);
    auto* a = static_cast<ZwMessageAnswer*>(answer);
    ZwAddDeleteWindowCallback(XtParent(box), onClose, a);
    // Tells ZwDestroyMessageBox that there is a protocol callback to take off the shell.
    a->closeInstalled = true;
}

// Runs when something else destroys the box, for example when its parent goes during the wait. The
// choice is left alone, so an unanswered question still ends with its given-up value.
void onBoxDestroyed(Widget, XtPointer answer, XtPointer) {
    auto* a = static_cast<ZwMessageAnswer*>(answer);
    a->box = nullptr;
    a->toggle = nullptr;
    a->closeInstalled = false;   // the shell goes with the box
}

// The wrapped message, title and box-wide resources every box gets.
void addBoxArgs(ZwArgList& args, const char* title, const char* message, int wrapWidth) {
    ZtStr wrapped = ZtStr::wordWrap(ZtStr(message ? message : ""), wrapWidth, 8);
    // Input to the application's other windows is blocked while the box is up, so the code that
    // waits is not started again from them.
    args.add(XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    args.add(XmNdialogTitle, args.addXmString(title));
    args.add(XmNmessageString, args.addXmString(wrapped.chars()));
    args.add(XmNinitialResourcesPersistent, False);
    if (ZwCompactDialogs()) {
        args.add(XmNmarginWidth, 5);
        args.add(XmNmarginHeight, 5);
    }
}

void setButtonLook(Widget button, int marginHeight, int sideMargin) {
    XtVaSetValues(button, XmNshadowThickness, ZwShadowThickness(), XmNhighlightThickness,
                  ZwHighlightThickness(), XmNmarginWidth, 5, XmNmarginHeight, marginHeight,
                  XmNmarginTop, sideMargin, XmNmarginBottom, sideMargin, XmNmarginLeft,
                  sideMargin, XmNmarginRight, sideMargin, nullptr);
}

// What every box does once built: no resizing by the window manager, the
// answer record, the close protocol at the first sight, and shown.
void finishBox(Widget box, ZwMessageAnswer* answer) {
    // In this mask MWM_FUNC_ALL means "everything except the bits listed". Clearing it along with
    // resize and maximize makes the remaining bits a plain list of what is allowed: move, minimize
    // and close. The cast gives the variable argument list a value as wide as Xt reads.
    XtVaSetValues(XtParent(box), XmNmwmFunctions,
                  static_cast<long>(~(MWM_FUNC_ALL | MWM_FUNC_RESIZE | MWM_FUNC_MAXIMIZE)), nullptr);
    answer->box = box;
    // A reused record may hold an old answer, which would end the next wait at once.
    answer->choice = 0;
    XtAddCallback(box, XmNdestroyCallback, onBoxDestroyed, answer);
    // Must be in place before the callers manage the box, or the first VisibilityNotify could be
    // missed and the close protocol never installed.
    XtAddEventHandler(box, VisibilityChangeMask, False, onFirstVisibility, answer);
}

void waitForAnswer(ZwMessageAnswer* answer) {
    // The box can be gone on return, so callers test answer->box again before they touch its
    // children.
    if (answer->box) ZwWaitForChoice(answer->box, &answer->choice);
}

// Hides and destroys the box, unless it went already.
void closeBox(ZwMessageAnswer* answer) {
    // Unmanaging takes the dialog off the screen right away, whereas the destruction may be put
    // off until the current event has been dispatched.
    if (answer->box) XtUnmanageChild(answer->box);
    ZwDestroyMessageBox(answer);
}

void writeNote(const char* title, const char* message) {
    std::fprintf(stderr, "%s: %s\n", title, message ? message : "");
    std::fflush(stderr);
}

void showNote(ZwCreateFunction create, Widget parent, const char* name, const char* title,
              const char* message, const char* okLabel, bool* showAgain, int wrapWidth) {
    // With no parent there is nothing to hang a dialog on; the note goes to standard error and
    // *showAgain stays as it was.
    if (!parent) {
        writeNote(title, message);
        return;
    }
    // Lives on the stack, so closeBox has to unhook it from the box before this function returns.
    ZwMessageAnswer answer;
    ZwCreateMessageBox(create, parent, name, title, message, okLabel, showAgain != nullptr,
                       wrapWidth, &answer);
    waitForAnswer(&answer);
    // The toggle is read before the box goes.
    if (showAgain && answer.toggle) *showAgain = XmToggleButtonGetState(answer.toggle);
    closeBox(&answer);
}

// With defaultCancel, Cancel is the default button and has the focus from
// the start, so that Return pressed at once answers it.
Widget makeQuestionBox(Widget parent, const char* message, const char* okLabel,
                       const char* cancelLabel, const char* helpLabel, int wrapWidth,
                       bool defaultCancel, ZwMessageAnswer* answer) {
    ZwArgList args;
    addBoxArgs(args, "Query", message, wrapWidth);
    args.add(XmNokLabelString, args.addXmString(okLabel));
    args.add(XmNcancelLabelString, args.addXmString(cancelLabel));
    if (helpLabel)
        args.add(XmNhelpLabelString, args.addXmString(helpLabel));
    if (defaultCancel)
        args.add(XmNdefaultButtonType, XmDIALOG_CANCEL_BUTTON);
    Widget box = ZwCreateFromArgList(XmCreateQuestionDialog, parent, "questionMessageBox", args);
    // The button exists only after creation, so the focus cannot be part of the creation arguments
    // as the default button type is.
    if (defaultCancel)
        XtVaSetValues(box, XmNinitialFocus, XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON),
                      nullptr);
    if (ZwCompactDialogs()) {
        setButtonLook(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON), 0, 4);
        setButtonLook(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON), 0, 4);
        if (helpLabel)
            setButtonLook(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON), 0, 4);
    }
    // Motif makes all three buttons; the unused one is taken out of the layout, not destroyed, so
    // it can still be looked up.
    if (!helpLabel)
        XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    XtAddCallback(box, XmNokCallback, storeChoice<kQuestionOk>, answer);
    XtAddCallback(box, XmNcancelCallback,
                  helpLabel ? storeNoOrEscape : storeChoice<kQuestionCancel>, answer);
    XtAddCallback(box, XmNhelpCallback, storeChoice<kQuestionHelp>, answer);
    // Closing the window must pick the answer that does nothing: the Help slot when there are
    // three buttons (the caller sees 2), otherwise Cancel (the caller sees 0).
    answer->closeCode = helpLabel ? kQuestionHelp : kQuestionCancel;
    finishBox(box, answer);
    XtManageChild(box);
    return box;
}

// The question's answer (its code minus 1); a wait that gives up answers
// givenUp.
struct Question {
    // The callers fill this struct by position, so the order of the fields must not change without
    // changing every initializer. The strings are borrowed for the length of the call.
    const char* message;
    const char* okLabel;
    const char* cancelLabel;
    const char* helpLabel;     // null: two buttons
    const char* extraLabel;    // null: no fourth button
    const char* toggleLabel;   // null: no toggle
    // Gives the toggle its starting state and receives 0 or 1 afterwards; with null the toggle
    // starts off and its state is dropped.
    int* toggleState;
    int wrapWidth;
    bool defaultCancel = false;  // Return presses Cancel, which also has the focus
};

int ask(Widget parent, const Question& q, int givenUp) {
    // Unlike a note, a question without a parent prints nothing and is answered at once with
    // givenUp.
    if (!parent) return givenUp;
    ZwMessageAnswer answer;
    Widget box = makeQuestionBox(parent, q.message, q.okLabel, q.cancelLabel, q.helpLabel,
                                 q.wrapWidth, q.defaultCancel, &answer);
    if (q.extraLabel) {
        ZwArgList args;
        args.add(XmNlabelString, args.addXmString(q.extraLabel));
        // A message box places added push buttons after the OK button, so this one stands between
        // OK and Cancel.
        Widget extra = ZwCreateManagedFromArgList(XmCreatePushButton, box, "noToAllBtn", args);
        setButtonLook(extra, 0, 4);
        XtAddCallback(extra, XmNactivateCallback, storeChoice<kQuestionExtra>, &answer);
        // The box makes its own buttons equally wide, not an added one: all
        // four take the widest width.
        Widget row[] = {XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON),
                        XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON),
                        XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON), extra};
        Dimension widest = 0;
        for (Widget b : row) {
            XtWidgetGeometry preferred{};
            // Asks for the preferred size and not the current one, which the box may already have
            // stretched. Preferred widths of 40, 90, 45 and 60 give all four buttons 90.
            XtQueryGeometry(b, nullptr, &preferred);
            widest = std::max(widest, preferred.width);
        }
        for (Widget b : row)
            XtVaSetValues(b, XmNrecomputeSize, False, XmNwidth, widest, nullptr);
    }
    // Declared outside the block so that it lives through the wait along with the toggle inside
    // it.
    ZwSpreadForm toggleForm;
    Widget toggle = nullptr;
    if (q.toggleLabel) {
        toggleForm.setVertical(true);
        toggleForm.create(box, "toggleSB", ZwArgList());
        ZwArgList args;
        args.add(XmNlabelString, args.addXmString(q.toggleLabel));
        args.add(XmNhighlightThickness, ZwHighlightThickness());
        args.add(XmNset, q.toggleState && *q.toggleState ? True : False);
        toggle = ZwCreateManagedFromArgList(XmCreateToggleButton, toggleForm.widget, "toggleBtn", args);
        toggleForm.manage();
        toggleForm.relayout();
    }
    waitForAnswer(&answer);
    // The local toggle pointer is stale if the box went during the wait, which answer.box reveals.
    // The state is stored whichever button was pressed, Cancel included.
    if (toggle && answer.box && q.toggleState) *q.toggleState = XmToggleButtonGetState(toggle) ? 1 : 0;
    closeBox(&answer);
    // closeBox clears the widget fields but not the choice, so it can still be read here.
    return answer.choice ? answer.choice - 1 : givenUp;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building blocks

Widget ZwCreateMessageBox(ZwCreateFunction create, Widget parent, const char* name,
                          const char* title, const char* message, const char* okLabel,
                          bool withToggle, int wrapWidth, ZwMessageAnswer* answer) {
    ZwArgList args;
    addBoxArgs(args, title, message, wrapWidth);
    args.add(XmNokLabelString, args.addXmString(okLabel));
    Widget box = ZwCreateFromArgList(create, parent, name, args);
    if (ZwCompactDialogs()) setButtonLook(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON), 2, 2);
    XtAddCallback(box, XmNokCallback, storeChoice<kNoteDone>, answer);
    // The Cancel button is hidden, but Escape still runs this list, so it dismisses the note just
    // as OK does.
    XtAddCallback(box, XmNcancelCallback, storeChoice<kNoteDone>, answer);
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    answer->closeCode = kNoteDone;
    finishBox(box, answer);
    if (withToggle) {
        Widget form = ZwCreateNoArgs(XmCreateForm, box, "toggleForm");
        ZwArgList toggleArgs;
        toggleArgs.add(XmNlabelString, toggleArgs.addXmString("Show This Message Again"));
        // Starts set, so a user who ignores the toggle goes on seeing the message.
        toggleArgs.add(XmNset, True);
        toggleArgs.add(XmNhighlightThickness, ZwHighlightThickness());
        toggleArgs.attachForm("LTB");
        answer->toggle = ZwCreateManagedFromArgList(XmCreateToggleButton, form, "showAgainToggle",
                                                    toggleArgs);
        XtManageChild(form);
    }
    // Managed last, so the box is laid out with its toggle and finishBox has its handlers in place
    // before the box appears.
    XtManageChild(box);
    return box;
}

Widget ZwCreateQuestionBox(Widget parent, const char* message, const char* okLabel,
                           const char* cancelLabel, const char* helpLabel, int wrapWidth,
                           ZwMessageAnswer* answer) {
    // Returns without waiting. The answer record must stay alive until ZwWaitForMessageAnswer or
    // ZwDestroyMessageBox has been called on it.
    return makeQuestionBox(parent, message, okLabel, cancelLabel, helpLabel, wrapWidth, false,
                           answer);
}

int ZwWaitForMessageAnswer(ZwMessageAnswer* answer) {
    waitForAnswer(answer);
    closeBox(answer);
    // This is the raw code, not reduced by 1: OK in a question gives 2 here but 1 from
    // ZwAskQuestion, and 0 means that no answer came.
    return answer->choice;
}

void ZwDestroyMessageBox(ZwMessageAnswer* answer) {
    Widget box = answer->box;
    // A second call, or one after the box was destroyed elsewhere, ends here.
    if (!box) return;
    Widget shell = XtParent(box);
    // The callback exists only once the box has been visible. Its removal needs the same atoms,
    // procedure and record as its installation.
    if (answer->closeInstalled) {
        Display* display = XtDisplay(shell);
        Atom protocols = XmInternAtom(display, const_cast<char*>("WM_PROTOCOLS"), False);
        Atom deleteWindow = XmInternAtom(display, const_cast<char*>("WM_DELETE_WINDOW"), False);
        XmRemoveProtocolCallback(shell, protocols, deleteWindow, onClose, answer);
    }
    XtRemoveEventHandler(box, VisibilityChangeMask, False, onFirstVisibility, answer);
    // Xt may run destroy callbacks after this function has returned, when the record may no longer
    // exist, so the callback goes before the widget does.
    XtRemoveCallback(box, XmNdestroyCallback, onBoxDestroyed, answer);
    answer->box = nullptr;
    answer->toggle = nullptr;
    answer->closeInstalled = false;
    XtDestroyWidget(box);
}

// ---------------------------------------------------------------------------
// Notes

void ZwShowError(Widget parent, const char* message, const char* okLabel, int wrapWidth) {
    showNote(XmCreateErrorDialog, parent, "errorMessageBox", "Error", message, okLabel, nullptr,
             wrapWidth);
}

void ZwShowWarning(Widget parent, const char* message, const char* okLabel, bool* showAgain,
                   int wrapWidth) {
    // A cleared flag suppresses the warning entirely, including the text on standard error.
    // showNote writes the toggle back to the flag, so clearing it once silences later calls that
    // pass the same flag.
    if (showAgain && !*showAgain) return;
    showNote(XmCreateWarningDialog, parent, "warningMessageBox", "Warning", message, okLabel,
             showAgain, wrapWidth);
}

void ZwShowInfo(Widget parent, const char* message, const char* okLabel, int wrapWidth) {
    showNote(XmCreateInformationDialog, parent, "infoMessageBox", "Information", message, okLabel,
             nullptr, wrapWidth);
}

void ZwShowErrorOk(Widget parent, const char* message) { ZwShowError(parent, message, "OK", kWrap); }

void ZwShowWarningOk(Widget parent, const char* message, bool* showAgain) {
    ZwShowWarning(parent, message, "OK", showAgain, kWrap);
}

void ZwShowInfoOk(Widget parent, const char* message) { ZwShowInfo(parent, message, "OK", kWrap); }

// ---------------------------------------------------------------------------
// Questions

int ZwAskQuestion(Widget parent, const char* message, const char* okLabel,
                  const char* cancelLabel, int wrapWidth) {
    // Giving up is -1 here, which keeps it apart from a real Cancel (0).
    return ask(parent, {message, okLabel, cancelLabel, nullptr, nullptr, nullptr, nullptr, wrapWidth},
               -1);
}

int ZwAskQuestionWithToggle(Widget parent, const char* message, const char* toggleLabel,
                            int* toggleState, const char* okLabel, const char* cancelLabel) {
    return ask(parent, {message, okLabel, cancelLabel, nullptr, nullptr, toggleLabel, toggleState, kWrap},
               -1);
}

int ZwAskQuestionWithToggleHelp(Widget parent, const char* message, const char* toggleLabel,
                                int* toggleState, const char* okLabel, const char* cancelLabel,
                                const char* helpLabel) {
    // Giving up counts as closing the window: 2 when there is a third button, otherwise 0, the
    // same as Cancel.
    return ask(parent,
               {message, okLabel, cancelLabel, helpLabel, nullptr, toggleLabel, toggleState, kWrap},
               helpLabel ? 2 : 0);
}

int ZwAskQuestionHelp(Widget parent, const char* message, const char* okLabel,
                      const char* cancelLabel, const char* helpLabel, int wrapWidth) {
    return ask(parent, {message, okLabel, cancelLabel, helpLabel, nullptr, nullptr, nullptr, wrapWidth},
               helpLabel ? 2 : 0);
}

int ZwAskQuestionNoToAll(Widget parent, const char* message, const char* okLabel,
                         const char* extraLabel, const char* cancelLabel, const char* helpLabel,
                         int wrapWidth) {
    // The parameters follow the buttons on screen, the struct does not: extraLabel moves behind
    // helpLabel here. The extra button answers 3.
    return ask(parent,
               {message, okLabel, cancelLabel, helpLabel, extraLabel, nullptr, nullptr, wrapWidth},
               helpLabel ? 2 : 0);
}

int ZwAskYesNo(Widget parent, const char* message) {
    // Yes is 1, No is 0, and -1 means no answer, so testing the result as a plain truth value
    // would take -1 for Yes.
    return ZwAskQuestion(parent, message, "Yes", "No", kWrap);
}

int ZwAskYesNoDefaultNo(Widget parent, const char* message) {
    Question q{message, "Yes", "No", nullptr, nullptr, nullptr, nullptr, kWrap};
    q.defaultCancel = true;
    return ask(parent, q, -1);
}

int ZwAskYesNoCancel(Widget parent, const char* message) {
    // "No" sits in the Cancel slot and "Cancel" in the Help slot: Yes gives 1, No gives 0, and
    // Cancel, Escape, closing or a null parent give 2.
    return ZwAskQuestionHelp(parent, message, "Yes", "No", "Cancel", kWrap);
}

int ZwAskYesNoToAllNoCancel(Widget parent, const char* message) {
    // Yes gives 1, No gives 0, Cancel gives 2 and No To All gives 3.
    return ZwAskQuestionNoToAll(parent, message, "Yes", "No To All", "No", "Cancel", kWrap);
}
