/*
 * Builds a Motif dialog in layers (shell, form, inner form, button row, child area) and carries
 * its button presses and the window manager's close to a choice. Settings are collected in
 * options, read once by createWithArgs, and shown by show or runModal. Presses go through
 * buttonPressed, which looks at pendingChoice: during a modal wait it records the choice in the
 * innermost ModalWait on runModal's stack, otherwise it calls the virtual action. Destroy
 * callbacks null the widget pointers, so methods test dialog before they touch Xt. The free
 * functions search the widget tree for dialogs that are up and hand keyboard focus to a modal one.
 */
#include "widgets/ZwDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwButtonBox.h"
#include "widgets/ZwEventPumps.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"
#include "widgets/ZwWindows.h"

#include <X11/IntrinsicP.h>
#include <X11/ShellP.h>
#include <X11/Xmu/WinUtil.h>
#include <Xm/BulletinB.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>

#include <cstdio>

// ---------------------------------------------------------------------------
// Construction and destruction

ZwDialogBase::ZwDialogBase() : options(new ZwDialogOptions) {}

ZwDialogBase::~ZwDialogBase() {
    // runModal can be entered again on the same dialog, so the whole chain of waits is marked.
    // Each of those stack frames then returns without touching the object.
    for (ModalWait* w = wait_; w; w = w->outer) {
        w->dialogDestroyed = true;
        w->choice = -1;   // any non-zero value ends the wait at its next look
    }
    if (dialog) {
        // Virtual calls made from here reach only this class, so the forgetContents that runs is
        // the empty one. A concrete dialog has to drop its own widgets in its own destructor.
        destroyDialogWidget();
    } else if (options->popupShell && options->shell) {
        // This branch covers a popup shell whose form is already gone. The callback comes off
        // first because Xt may put off the real destruction until the current event is dispatched,
        // when this object no longer exists.
        XtRemoveCallback(options->shell, XmNdestroyCallback, onShellDestroyed, this);
        ZwDestroyWidget(options->shell);
    }
    delete options->buttonBox;
    delete options;
    magic = 0;
}

// Takes every callback that names this object off the widgets that are about
// to go, and forgets them.
void ZwDialogBase::forgetWidgets() {
    // Only one of the map callback and the visibility handler was installed, depending on the
    // mode. Xt ignores the removal of one that is not there, so both are removed without asking.
    if (dialog) {
        XtRemoveCallback(dialog, XmNdestroyCallback, onDialogDestroyed, this);
        XtRemoveCallback(dialog, XmNmapCallback, onFirstMap, this);
        XtRemoveEventHandler(dialog, VisibilityChangeMask, False, onFirstVisibility, this);
    }
    if (options->shell) XtRemoveCallback(options->shell, XmNdestroyCallback, onShellDestroyed, this);
    dialog = nullptr;
    options->shell = nullptr;
    innerForm_ = nullptr;
    childArea = nullptr;
    menuBar = nullptr;
    forgetContents();
}

void ZwDialogBase::destroyDialogWidget() {
    if (!dialog) return;
    // The shell is fetched now because forgetWidgets clears the pointers that shellWidget reads.
    Widget shell = shellWidget();
    if (closeInstalled_) {
        Display* display = XtDisplay(shell);
        Atom protocols = XmInternAtom(display, const_cast<char*>("WM_PROTOCOLS"), False);
        Atom deleteWindow = XmInternAtom(display, const_cast<char*>("WM_DELETE_WINDOW"), False);
        XmRemoveProtocolCallback(shell, protocols, deleteWindow, onClose, this);
        closeInstalled_ = false;
    }
    // In popup-shell mode the shell is ours too: destroying only the form
    // would leave an empty window on the screen.
    Widget doomed = options->popupShell && options->shell ? options->shell : dialog;
    // Forgetting comes before destroying: with onDialogDestroyed taken off, forgetContents runs
    // once for this destruction, not a second time from the callback.
    forgetWidgets();
    ZwDestroyWidget(doomed);
}

// ---------------------------------------------------------------------------
// Settings

void ZwDialogBase::setTitle(const char* title) {
    // Before create this is all that happens; createWithArgs later puts the stored title on the
    // shell or the form.
    options->title = title;
    if (dialog) ZwSetDialogTitle(dialog, title ? title : "");
}

// Has to come before create. Afterwards shellWidget would go by the new mode and return
// options->shell, which a form dialog leaves null.
void ZwDialogBase::usePopupShell(const ZtStr& iconName, bool centre) {
    options->popupShell = true;
    options->iconName = iconName;
    options->centre = centre;
}

ZtStr ZwDialogBase::title() const {
    return options->title.isNull() ? ZtStr("") : options->title;
}

// ---------------------------------------------------------------------------
// Creation

void ZwDialogBase::create(Widget parent, const char* name) {
    createWithArgs(parent, name, ZwArgList());
}

// Builds from the outside in and manages from the inside out, leaving the dialog form itself for
// show, because managing a form dialog puts it on the screen. Only centring manages the form
// earlier.
void ZwDialogBase::createWithArgs(Widget parent, const char* name, const ZwArgList& extra) {
    ZwDialogOptions& o = *options;
    if (o.popupShell) {
        ZwArgList shellArgs(extra);
        if (!o.title.isNull()) shellArgs.add(XmNtitle, o.title.chars());
        if (!o.iconName.isNull()) shellArgs.add(XmNiconName, o.iconName.chars());
        // Motif would otherwise destroy the shell itself when the window manager closes it. Doing
        // nothing leaves the decision to onClose, and so to canCancel.
        shellArgs.add(XmNdeleteResponse, XmDO_NOTHING);
        ZtStr shellName = ZtStr(name) + "Shell";
        o.shell = XtCreatePopupShell(shellName.chars(), topLevelShellWidgetClass, parent,
                                     shellArgs.args(), static_cast<Cardinal>(shellArgs.count()));
        XtAddCallback(o.shell, XmNdestroyCallback, onShellDestroyed, this);
        ZwArgList formArgs;
        if (o.growOnly) formArgs.add(XmNresizePolicy, XmRESIZE_GROW);
        dialog = ZwCreateFromArgList(XmCreateForm, o.shell, name, formArgs);
        // Motif calls a form's map callback only when its parent is a dialog shell, so in this
        // mode the first visibility event stands in for it.
        XtAddEventHandler(dialog, VisibilityChangeMask, False, onFirstVisibility, this);
    } else {
        ZwArgList args(extra);
        // XmNdialogTitle takes a compound string, while the XmNtitle of the popup shell above
        // takes plain characters.
        if (!o.title.isNull()) args.add(XmNdialogTitle, args.addXmString(o.title.chars()));
        // A style other than 0 or 1 adds nothing here, which leaves the choice to the extra
        // arguments or to Motif's default.
        if (o.dialogStyle == 0)
            args.add(XmNdialogStyle, XmDIALOG_MODELESS);
        else if (o.dialogStyle == 1)
            args.add(XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
        // By default Motif unmanages the dialog when one of its buttons is activated. That would
        // hide it even when canOk or applyAction refuses, and would make a running wait give up.
        args.add(XmNautoUnmanage, False);
        args.add(XmNdeleteResponse, XmDO_NOTHING);
        if (o.growOnly) args.add(XmNresizePolicy, XmRESIZE_GROW);
        dialog = ZwCreateFromArgList(XmCreateFormDialog, parent, name, args);
        XtAddCallback(dialog, XmNmapCallback, onFirstMap, this);
    }
    XtAddCallback(dialog, XmNdestroyCallback, onDialogDestroyed, this);

    // When MWM_FUNC_ALL is set, the other bits name functions to take away, so it is cleared and
    // the remaining bits list what is allowed. Without resizable, clearing 1, 2 and 16 leaves move
    // (4), minimize (8) and close (32) among the known bits.
    long functions = o.resizable ? ~MWM_FUNC_ALL : ~(MWM_FUNC_ALL | MWM_FUNC_RESIZE | MWM_FUNC_MAXIMIZE);
    XtVaSetValues(shellWidget(), XmNmwmFunctions, functions, nullptr);

    if (o.menuBar) {
        ZwArgList barArgs;
        barArgs.add(XmNshadowThickness, ZwShadowThickness());
        barArgs.attachForm("LRT");
        menuBar = ZwCreateManagedFromArgList(XmCreateMenuBar, dialog, "menuBar", barArgs);
    }

    // Only -1 asks for the default, so an explicit 0 gives an inner form without any margin.
    int offset = o.formOffset != -1 ? o.formOffset : ZwCompactDialogs() ? 5 : 15;
    ZwArgList innerArgs;
    if (menuBar) {
        innerArgs.attachWidgetOffset("T", menuBar, offset);
        innerArgs.attachFormOffset("LRB", offset);
    } else {
        innerArgs.attachFormOffset("LRTB", offset);
    }
    if (o.growOnly) innerArgs.add(XmNresizePolicy, XmRESIZE_GROW);
    // Stays unmanaged until its contents exist, so that the form is laid out with all of them at
    // once.
    innerForm_ = ZwCreateFromArgList(XmCreateForm, dialog, "innerForm", innerArgs);

    // Help alone is enough for a box, even with button kind 0.
    if (o.buttonKind != 0 || o.help) {
        auto* box = new ZwButtonBox(o.buttonKind);
        // Stored at once, since the destructor deletes the box through options and the button
        // getters read it there.
        o.buttonBox = box;
        box->growOnly = o.growOnly;
        if (!o.okLabel.isNull()) box->okLabel = o.okLabel;
        if (!o.applyLabel.isNull()) box->applyLabel = o.applyLabel;
        if (!o.closeLabel.isNull()) box->closeLabel = o.closeLabel;
        if (!o.cancelLabel.isNull()) box->cancelLabel = o.cancelLabel;
        if (!o.helpLabel.isNull()) box->helpLabel = o.helpLabel;
        box->help = o.help;
        box->create(innerForm_, "btnForm", nullptr, 0);
        box->manage();
        // The row gives its buttons one width only when the form changes
        // size, and the box never asks to grow; laying it out once now lets
        // the dialog's first size hold every button at that width.
        box->row.relayout();
        // A button that the chosen kind lacks comes back null and gets no callback.
        if (Widget b = box->okButton()) XtAddCallback(b, XmNactivateCallback, onOkButton, this);
        if (Widget b = box->applyButton()) XtAddCallback(b, XmNactivateCallback, onApplyButton, this);
        if (Widget b = box->cancelButton()) XtAddCallback(b, XmNactivateCallback, onCancelButton, this);
        if (Widget helpButton = box->helpButton())
            XtAddCallback(helpButton, XmNactivateCallback, onHelpButton, this);
    }

    // The area's bottom edge follows the top of the button row when there is one, so the area
    // takes the height above the row.
    ZwArgList areaArgs;
    areaArgs.attachForm("LRT");
    if (o.buttonBox)
        areaArgs.attachWidgetOffset("B", o.buttonBox->form, ZwCompactDialogs() ? 5 : 10);
    else
        areaArgs.attachForm("B");
    childArea = ZwCreateFromArgList(XmCreateForm, innerForm_, "childArea", areaArgs);
    // The button box already exists here, so an override may use okButton and its neighbours. The
    // area is still unmanaged, so children added now cause no layout one by one.
    createContents(childArea);
    XtManageChild(childArea);
    XtManageChild(innerForm_);

    // Comes last because the position depends on the form's final size, which needs the contents
    // managed.
    if (o.popupShell && o.centre) centreOverParent(parent);
}

void ZwDialogBase::centreOverParent(Widget parent) {
    Widget shell = options->shell;
    // The form gets its real size only once it is managed and its shell realized. The shell is not
    // popped up, so nothing shows yet, but the form stays managed afterwards.
    XtManageChild(dialog);
    XtRealizeWidget(shell);
    short px = 0, py = 0;
    unsigned short pw = 0, ph = 0, fw = 0, fh = 0;
    ZwGetGeometry(parent, &px, &py, &pw, &ph);
    ZwGetGeometry(dialog, nullptr, nullptr, &fw, &fh);
    // A shell reads XmNgeometry when it is realized. Undoing the realization makes the later
    // XtPopup realize it again, this time with the position set below.
    XtUnrealizeWidget(shell);
    // A parent at 100 and 400 wide with a form 200 wide gives 100 + 200 - 100 = 200, written as
    // "+200". A parent at 0 and 200 wide with a form 240 wide gives -20, written as "+-20", which
    // X reads as 20 pixels beyond the left edge.
    int x = static_cast<short>(px + pw / 2) - fw / 2;
    int y = static_cast<short>(py + ph / 2) - fh / 2;
    // Xt keeps the pointer, so the text lives as long as the dialog.
    std::snprintf(options->geometry, sizeof options->geometry, "+%d+%d", x, y);
    XtVaSetValues(shell, XmNgeometry, options->geometry, nullptr);
}

Widget ZwDialogBase::shellWidget() const {
    if (options->popupShell) return options->shell;
    return dialog ? XtParent(dialog) : nullptr;
}

// ---------------------------------------------------------------------------
// The window manager's close, installed at the first map

void ZwDialogBase::installCloseProtocol() {
    // The flag keeps onClose from being added twice to one shell, where a single close would then
    // press Cancel twice.
    if (closeInstalled_ || !dialog) return;
    ZwAddDeleteWindowCallback(shellWidget(), onClose, this);
    closeInstalled_ = true;
}

void ZwDialogBase::onFirstMap(Widget widget, XtPointer self, XtPointer) {
    // Map callbacks run at every showing, so this one takes itself off after the first.
    XtRemoveCallback(widget, XmNmapCallback, onFirstMap, self);
    static_cast<ZwDialogBase*>(self)->installCloseProtocol();
}

void ZwDialogBase::onFirstVisibility(Widget widget, XtPointer self, XEvent* event, Boolean*) {
    if (event->type != VisibilityNotify) return;
    XtRemoveEventHandler(widget, VisibilityChangeMask, False, onFirstVisibility, self);
    static_cast<ZwDialogBase*>(self)->installCloseProtocol();
}

void ZwDialogBase::onClose(Widget, XtPointer self, XtPointer) {
    auto* d = static_cast<ZwDialogBase*>(self);
    // A modal dialog opened from this one answers first.
    if (!d->dialog || ZwFindVisibleDialog(d->dialog, ZwModalDialogs)) return;
    d->buttonPressed(ZwDialogCancel);
}

// Runs when the widgets go by another hand, such as the destruction of an ancestor, since
// destroyDialogWidget takes this callback off first. The object is still whole, so forgetContents
// reaches the concrete dialog.
void ZwDialogBase::onDialogDestroyed(Widget, XtPointer self, XtPointer) {
    auto* d = static_cast<ZwDialogBase*>(self);
    d->dialog = nullptr;
    d->innerForm_ = nullptr;
    d->childArea = nullptr;
    d->menuBar = nullptr;
    d->forgetContents();
    // A form dialog's shell goes with its form, and the close protocol with
    // the shell; a popup shell stays until the destructor.
    if (!d->options->popupShell) d->closeInstalled_ = false;
}

// Xt runs destroy callbacks of children before those of their parent, so a form still inside the
// shell has been forgotten by the time this runs.
void ZwDialogBase::onShellDestroyed(Widget, XtPointer self, XtPointer) {
    auto* d = static_cast<ZwDialogBase*>(self);
    d->options->shell = nullptr;
    d->closeInstalled_ = false;
}

// ---------------------------------------------------------------------------
// Showing

void ZwDialogBase::show() {
    accepted = false;
    if (!dialog) return;
    Widget shell = shellWidget();
    if (!isShown()) {
        // For a form dialog, managing the form also pops up its dialog shell; a popup shell needs
        // the explicit XtPopup below.
        XtManageChild(dialog);
        if (options->popupShell) {
            XtPopup(shell, XtGrabNone);
            XMapRaised(XtDisplay(shell), XmuClientWindow(XtDisplay(shell), XtWindow(shell)));
        }
    } else if (options->popupShell) {
        XtPopup(shell, XtGrabNone);
        // Mapping the client window also brings back a dialog that the user has iconified, which
        // raising alone would not do.
        XMapRaised(XtDisplay(shell), XmuClientWindow(XtDisplay(shell), XtWindow(shell)));
    } else if (XtWindow(shell)) {
        XMapRaised(XtDisplay(shell), XtWindow(shell));
    }
    // Stays true after hide; frameGeometry relies on it to know that the dialog has been placed at
    // least once.
    shown = true;
}

void ZwDialogBase::hide() {
    if (!dialog) return;
    // This pops down a form dialog's shell as well. A modal wait still running on the dialog gives
    // up when this happens.
    XtUnmanageChild(dialog);
    if (options->popupShell && options->shell) XtPopdown(options->shell);
}

bool ZwDialogBase::isShown() const {
    // Whether the form is managed says nothing in this mode, because centreOverParent leaves it
    // managed before the first showing.
    if (options->popupShell) return isPoppedUp();
    return dialog && XtIsManaged(dialog);
}

bool ZwDialogBase::isPoppedUp() const {
    return options->popupShell && options->shell &&
           reinterpret_cast<ShellWidget>(options->shell)->shell.popped_up;
}

// ---------------------------------------------------------------------------
// The modal wait and the buttons

int ZwDialogBase::runModal() {
    // With no widget there is nothing to wait on, so the result is the same 0 as for a wait that
    // gave up.
    if (!dialog) return ZwDialogWaiting;
    if (!isShown()) show();
    accepted = false;
    // From here on presses are recorded instead of acted on. This follows show, so that an
    // override of show still runs in the earlier state.
    options->pendingChoice = ZwDialogWaiting;
    // The new record links to the wait already running on this dialog, if any, and becomes the one
    // that record writes to.
    ModalWait wait = {ZwDialogWaiting, false, wait_};
    // The member points at this frame only while the wait runs: it is set
    // back below, or the object is gone when the destructor ended the wait.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    wait_ = &wait;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    // Watching the inner form also watches the dialog widget itself: a wait
    // whose dialog is hidden by someone else gives up too.
    if (innerForm_) ZwWaitForChoice(innerForm_, &wait.choice);
    // The flag lives in this stack frame, not in the object, so it can be read when the object is
    // gone. It must be tested before any member is used.
    if (wait.dialogDestroyed) return ZwDialogWaiting;
    wait_ = wait.outer;
    int choice = wait.choice;
    accepted = choice == ZwDialogOk;
    // An outer wait gets its own state back. If an inner wait ends with OK (1) while the outer
    // choice is still 0, pendingChoice returns to 0 and the next press answers the outer wait;
    // with no outer wait it becomes ZwDialogIdle (5).
    options->pendingChoice = wait_ ? wait_->choice : ZwDialogIdle;
    return choice;
}

int ZwDialogBase::runModalAndHide() {
    int choice = runModal();
    if (magic != kMagic) return choice;   // destroyed during the wait
    hide();
    // Lets the unmapping reach the server and its events be handled before the caller goes on. The
    // test is needed because hide is virtual and event handling needs a live widget.
    if (dialog) ZwSyncAndProcessEvents(dialog);
    return choice;
}

// Writes two places: pendingChoice, which makes buttonPressed ignore further presses, and the
// innermost wait's choice, which ends its loop. The wait notices only after the current callback
// has returned.
void ZwDialogBase::record(int choice) {
    options->pendingChoice = choice;
    if (wait_) wait_->choice = choice;
}

// The state decides what a press does: waiting records it, idle runs it, and a choice already
// recorded but not yet returned by runModal turns it away. While waiting, the virtual ok, cancel
// and apply are not called, so an override of them sees only idle presses and direct calls. A
// refusal by canOk, canCancel or canApply leaves the wait running.
void ZwDialogBase::buttonPressed(int kind) {
    if (!isShown()) return;
    int pending = options->pendingChoice;
    if (pending == ZwDialogWaiting) {
        if (kind == ZwDialogOk && canOk())
            record(ZwDialogOk);
        else if (kind == ZwDialogCancel && canCancel())
            record(ZwDialogCancel);
        else if (kind == ZwDialogApply && canApply())
            record(ZwDialogApply);
    } else if (pending == ZwDialogIdle) {
        if (kind == ZwDialogOk)
            ok();
        else if (kind == ZwDialogCancel)
            cancel();
        else if (kind == ZwDialogApply)
            apply();
    } else {
        std::fputs("Ignoring second click\n", stderr);
    }
}

void ZwDialogBase::ok() {
    if (!canOk()) return;
    if (options->pendingChoice == ZwDialogWaiting) {
        record(ZwDialogOk);
    } else {
        // Set before the action, so that okAction can already read it.
        accepted = true;
        okAction();
    }
}

bool ZwDialogBase::apply() {
    if (!canApply()) return false;
    if (options->pendingChoice == ZwDialogWaiting) {
        record(ZwDialogApply);
        // Nothing has been applied yet, only recorded. Returning false also keeps ZwDialog's
        // okAction from going on to cancel, which would mistake this for a finished apply.
        return false;
    }
    return applyAction();
}

void ZwDialogBase::cancel() {
    if (!canCancel()) return;
    if (options->pendingChoice == ZwDialogWaiting)
        record(ZwDialogCancel);
    else
        cancelAction();
}

// Differs from the other three: helpAction runs even when the choice was recorded, and canHelp
// governs only the recording. A choice recorded earlier is not overwritten.
void ZwDialogBase::help() {
    if (canHelp() && options->pendingChoice == ZwDialogWaiting) record(ZwDialogHelp);
    helpAction();
}

void ZwDialogBase::onOkButton(Widget, XtPointer self, XtPointer) {
    static_cast<ZwDialogBase*>(self)->buttonPressed(ZwDialogOk);
}

void ZwDialogBase::onApplyButton(Widget, XtPointer self, XtPointer) {
    static_cast<ZwDialogBase*>(self)->buttonPressed(ZwDialogApply);
}

void ZwDialogBase::onCancelButton(Widget, XtPointer self, XtPointer) {
    static_cast<ZwDialogBase*>(self)->buttonPressed(ZwDialogCancel);
}

// Goes straight to help and not through buttonPressed, so neither the shown test nor the
// second-click message applies.
void ZwDialogBase::onHelpButton(Widget, XtPointer self, XtPointer) {
    static_cast<ZwDialogBase*>(self)->help();
}

void ZwPressOk(ZwDialogBase* dialog) { dialog->buttonPressed(ZwDialogOk); }
void ZwPressCancel(ZwDialogBase* dialog) { dialog->buttonPressed(ZwDialogCancel); }
void ZwPressApply(ZwDialogBase* dialog) { dialog->buttonPressed(ZwDialogApply); }

// ---------------------------------------------------------------------------
// Buttons and neighbours

Widget ZwDialogBase::buttonBoxWidget() const {
    return options->buttonBox ? options->buttonBox->form : nullptr;
}

Widget ZwDialogBase::okButton() const {
    return options->buttonBox ? options->buttonBox->okButton() : nullptr;
}

Widget ZwDialogBase::applyButton() const {
    return options->buttonBox ? options->buttonBox->applyButton() : nullptr;
}

Widget ZwDialogBase::cancelButton() const {
    return options->buttonBox ? options->buttonBox->cancelButton() : nullptr;
}

Widget ZwDialogBase::helpButton() const {
    return options->buttonBox ? options->buttonBox->helpButton() : nullptr;
}

void ZwDialogBase::setButtonsSensitive(bool sensitive) {
    if (options->buttonBox) options->buttonBox->setButtonsSensitive(sensitive);
}

// The widget then acts like the Cancel button, with the same tests. The callback holds this
// object's address and is not taken off later, so the widget must not outlive the object.
void ZwDialogBase::addCancelOnActivate(Widget widget) {
    XtAddCallback(widget, XmNactivateCallback, onCancelButton, this);
}

bool ZwDialogBase::hasChildDialog() const {
    return dialog && ZwFindVisibleDialog(dialog, ZwAnyDialog);
}

bool ZwDialogBase::hasModalChildDialog() const {
    return dialog && ZwFindVisibleDialog(dialog, ZwModalDialogs);
}

bool ZwDialogBase::frameGeometry(ZwFrameGeometry* geometry) const {
    if (!shown || !dialog) return false;
    *geometry = ZwGetFrameGeometry(dialog);
    return true;
}

// ---------------------------------------------------------------------------
// Free functions

namespace {

// The answer for one popup shell: 1 yes, 0 no, -1 not a dialog of ours.
int popupDialogKind(Widget popup, ZwDialogKinds kinds) {
    if (!XtIsComposite(popup)) return -1;
    // The child list is a private field of the composite record, which is why the file includes
    // the IntrinsicP header.
    auto* composite = reinterpret_cast<CompositeWidget>(popup);
    if (composite->composite.num_children != 1) return -1;
    Widget child = composite->composite.children[0];
    if (!XtIsManaged(child) || !XmIsForm(child)) return -1;
    // Must be an unsigned char, the resource's own type, because XtVaGetValues writes exactly that
    // size through the pointer.
    unsigned char style = 0;
    XtVaGetValues(child, XmNdialogStyle, &style, nullptr);
    if (style == XmDIALOG_MODELESS) return kinds.modeless ? 1 : 0;
    if (style <= 3) return kinds.modal ? 1 : 0;
    return -1;
}

// The dialog in a dialog shell when it is a modal one that is up: the
// managed bulletin board (form or message box) with a modal style.
Widget shownModalDialog(Widget popup) {
    // A realized shell has a window, which passFocusOn needs as the target for the focus.
    if (!XmIsDialogShell(popup) || !XtIsRealized(popup))
        return nullptr;
    auto* composite = reinterpret_cast<CompositeWidget>(popup);
    // Looser than popupDialogKind: any number of children will do, and any bulletin board counts,
    // so message boxes are found too.
    for (Cardinal i = 0; i < composite->composite.num_children; ++i) {
        Widget child = composite->composite.children[i];
        if (!XtIsManaged(child) || !XmIsBulletinBoard(child))
            continue;
        unsigned char style = XmDIALOG_MODELESS;
        XtVaGetValues(child, XmNdialogStyle, &style, nullptr);
        if (style != XmDIALOG_MODELESS && style <= XmDIALOG_SYSTEM_MODAL)
            return child;
    }
    return nullptr;
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

void passFocusOn(Widget shell, XtPointer, XEvent* event, Boolean*) {
    // Skips focus that merely follows the pointer and the changes caused by a grab starting or
    // ending, such as a menu opening.
    if (event->type != FocusIn || event->xfocus.detail == NotifyPointer ||
        (event->xfocus.mode != NotifyNormal && event->xfocus.mode != NotifyWhileGrabbed))
        return;
    Widget dialog = ZwInputModalDialog(shell);
    if (!dialog)
        return;
    // The dialog's window may go between the look and the request (a
    // window manager unmaps it): the refusal is no error of the program.
    Display* display = XtDisplay(shell);
    // Flushes out errors of earlier requests while the normal handler is still in place, so that
    // only the focus request's error is swallowed.
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    XSetInputFocus(display, XtWindow(XtParent(dialog)), RevertToParent, CurrentTime);
    // Errors arrive asynchronously. Without this round trip the refusal could come after the old
    // handler is back.
    XSync(display, False);
    XSetErrorHandler(previous);
}

}  // namespace

Widget ZwInputModalDialog(Widget widget) {
    // Gadgets have neither popups nor children.
    if (!XtIsWidget(widget))
        return nullptr;
    // Counting down visits the latest popup first: three popups give 2, 1, 0, and with none the
    // unsigned index never wraps into use. Each popup's own subtree is searched before the popup
    // itself, so a dialog opened from another wins.
    for (Cardinal i = widget->core.num_popups; i-- > 0;) {
        Widget popup = widget->core.popup_list[i];
        if (Widget inner = ZwInputModalDialog(popup))
            return inner;
        if (Widget dialog = shownModalDialog(popup))
            return dialog;
    }
    if (!XtIsComposite(widget))
        return nullptr;
    auto* composite = reinterpret_cast<CompositeWidget>(widget);
    for (Cardinal i = composite->composite.num_children; i-- > 0;) {
        Widget child = composite->composite.children[i];
        if (!XtIsManaged(child))
            continue;
        if (Widget inner = ZwInputModalDialog(child))
            return inner;
    }
    return nullptr;
}

void ZwPassFocusToModalDialogs(Widget shell) {
    // No dialog is passed along; passFocusOn looks for one at each event, so dialogs made later
    // are found too.
    XtAddEventHandler(shell, FocusChangeMask, False, passFocusOn, nullptr);
}

bool ZwFindVisibleDialog(Widget widget, ZwDialogKinds kinds) {
    // Popups are judged but not searched inside. A dialog opened from another dialog is found only
    // when the search starts at that other one. The widget must not be a gadget, since its popup
    // list is read directly.
    for (Cardinal i = 0; i < widget->core.num_popups; ++i)
        if (popupDialogKind(widget->core.popup_list[i], kinds) == 1) return true;
    if (!XtIsComposite(widget)) return false;
    auto* composite = reinterpret_cast<CompositeWidget>(widget);
    for (Cardinal i = 0; i < composite->composite.num_children; ++i) {
        Widget child = composite->composite.children[i];
        if (XtIsManaged(child) && XtIsComposite(child) && ZwFindVisibleDialog(child, kinds))
            return true;
    }
    return false;
}

void ZwGetGeometry(Widget widget, short* rootX, short* rootY, unsigned short* width,
                   unsigned short* height) {
    Position x = 0, y = 0;
    Dimension w = 0, h = 0;
    XtVaGetValues(widget, XmNx, &x, XmNy, &y, XmNwidth, &w, XmNheight, &h, nullptr);
    *width = w;
    *height = h;
    // x and y are relative to the parent, so the parent does the translation. A widget without one
    // keeps its values, which are already root coordinates.
    if (rootX && rootY) {
        Position rx = x, ry = y;
        if (Widget parent = XtParent(widget)) XtTranslateCoords(parent, x, y, &rx, &ry);
        *rootX = rx;
        *rootY = ry;
    }
}
