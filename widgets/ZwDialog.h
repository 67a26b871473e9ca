// The dialog framework. ZwDialogBase is one dialog window: a Motif form
// dialog (or a form in a top-level popup shell of its own) holding an
// optional menu bar, the child area that the concrete dialog fills, and an
// optional row of standard buttons. It routes the buttons and the window
// manager's close to virtual operations and waits modally for a choice in a
// nested event loop. ZwDialog<T> is the base of every concrete dialog T: it
// adds the binding of callbacks to members of T and the default OK, Apply,
// Cancel and Help actions.
//
// A concrete dialog:
//
//     class NameDialog : public ZwDialog<NameDialog> {
//     public:
//         NameDialog() { setTitle("Name"); setButtons(2); }
//         void createContents(Widget area) override { ... build in area ... }
//         bool applyAction() override { ... read the fields; false keeps it up ... }
//     };
//     NameDialog d;
//     d.create(parent, "nameDialog");
//     if (d.runModalAndHide() == ZwDialogOk) ...
//
// Options are set between construction and create. Each dialog keeps its
// own modal state; waits of different dialogs nest.
#pragma once

#include "widgets/ZwCallbackHandler.h"

#include "base/ZtStr.h"

#include <X11/Intrinsic.h>

class ZwArgList;
class ZwButtonBox;
struct ZwFrameGeometry;

// ---------------------------------------------------------------------------
// [SECTION] Options and choices

// The state of a dialog's modal wait and the results of runModal.
enum ZwDialogChoice {
    ZwDialogWaiting = 0,   // as a result: the wait gave up
    ZwDialogOk = 1,
    ZwDialogCancel = 2,    // also Close and the window manager's close
    ZwDialogApply = 3,
    ZwDialogHelp = 4,
    ZwDialogIdle = 5,      // no wait running
};

// One record per dialog, made by the constructor.
struct ZwDialogOptions {
    Widget shell = nullptr;           // the popup shell, in popup-shell mode only
    ZtStr title;                      // null: not set
    ZtStr iconName;                   // of the popup shell
    ZtStr okLabel;                    // null labels keep the button box's own
    ZtStr applyLabel;
    ZtStr closeLabel;
    ZtStr cancelLabel;
    ZtStr helpLabel;
    ZwButtonBox* buttonBox = nullptr; // owned; made when there are buttons
    bool help = false;                // a Help button after the standard ones
    int formOffset = -1;              // -1: 5 in the compact look, else 15
    int dialogStyle = 1;              // 0 modeless, 1 full-application modal
    int pendingChoice = ZwDialogIdle;
    int buttonKind = 0;               // 0 to 5, as ZwButtonBox
    bool resizable = false;           // the window manager may resize it
    bool menuBar = false;
    bool growOnly = false;            // the forms grow, never shrink
    bool popupShell = false;          // in a top-level popup shell of its own
    bool centre = false;              // popup shell placed over the parent's centre
    char geometry[81] = {};           // the centred popup shell's position
};

// Which dialogs ZwFindVisibleDialog reports.
struct ZwDialogKinds {
    bool modal;
    bool modeless;
};
inline constexpr ZwDialogKinds ZwAnyDialog = {true, true};
inline constexpr ZwDialogKinds ZwModalDialogs = {true, false};

// ---------------------------------------------------------------------------
// [SECTION] ZwDialogBase

class ZwDialogBase {
public:
    static constexpr int kMagic = 634609;

    ZwDialogBase();
    ZwDialogBase(const ZwDialogBase&) = delete;
    ZwDialogBase& operator=(const ZwDialogBase&) = delete;
    // Ends a modal wait of this dialog that is still running (it returns
    // 0), takes the close protocol off the shell and destroys the widgets.
    virtual ~ZwDialogBase();

    // --- Settings, before create unless told otherwise
    // Also sets the title at once when the dialog widget exists.
    void setTitle(const char* title);
    void setFormOffset(int offset) { options->formOffset = offset; }
    void setDialogStyle(int style) { options->dialogStyle = style; }
    void setResizable(bool resizable) { options->resizable = resizable; }
    void enableMenuBar() { options->menuBar = true; }
    void setButtons(int kind) { options->buttonKind = kind; }
    void setHelp(bool help) { options->help = help; }
    void setGrowOnly() { options->growOnly = true; }
    void usePopupShell(const ZtStr& iconName, bool centre);
    void setOkLabel(const ZtStr& label) { options->okLabel = label; }
    void setApplyLabel(const ZtStr& label) { options->applyLabel = label; }
    void setCloseLabel(const ZtStr& label) { options->closeLabel = label; }
    void setCancelLabel(const ZtStr& label) { options->cancelLabel = label; }
    void setHelpLabel(const ZtStr& label) { options->helpLabel = label; }
    // "" when not set.
    ZtStr title() const;
    int buttonKind() const { return options->buttonKind; }

    // --- Creation. The extra arguments go to the form dialog, or to the
    // popup shell in popup-shell mode. The dialog widget stays unmanaged
    // until show.
    void create(Widget parent, const char* name);
    void createWithArgs(Widget parent, const char* name, const ZwArgList& args);

    // --- Showing and the choice
    virtual void show();
    virtual void hide();
    bool isShown() const;
    bool isPoppedUp() const;
    // Shows the dialog and waits until a button or the window manager's
    // close makes a choice: ZwDialogOk, ZwDialogCancel, ZwDialogApply,
    // ZwDialogHelp, or 0 when the wait gave up (the dialog or an ancestor
    // was unmanaged or destroyed). The dialog stays up.
    int runModal();
    // runModal, then hide, and the window is gone before it returns.
    int runModalAndHide();
    // A press of OK (1), Cancel (2) or Apply (3). Ignored unless shown; a
    // press while a choice waits to be returned writes
    // "Ignoring second click\n" on standard error.
    void buttonPressed(int kind);

    // --- The actions; during a wait they record the choice instead
    virtual void okAction() = 0;
    virtual bool applyAction() = 0;
    virtual void cancelAction() = 0;
    virtual void helpAction() = 0;
    virtual void ok();
    virtual bool apply();
    virtual void cancel();
    virtual void help();
    virtual bool canOk() { return true; }
    virtual bool canApply() { return true; }
    virtual bool canCancel() { return true; }
    virtual bool canHelp() { return true; }
    // Fills the child area.
    virtual void createContents(Widget childArea) = 0;
    // The dialog's widgets are gone, destroyed here or with an ancestor:
    // the concrete dialog forgets every widget of it that it keeps, so that
    // no later call and no destructor touches one.
    virtual void forgetContents() {}

    // --- Buttons and neighbours
    Widget buttonBoxWidget() const;
    Widget okButton() const;
    Widget applyButton() const;
    Widget cancelButton() const;
    Widget helpButton() const;
    void setButtonsSensitive(bool sensitive);
    // The widget's activate callback presses Cancel.
    void addCancelOnActivate(Widget widget);
    // A dialog of this framework, created on this dialog's widgets, is up.
    bool hasChildDialog() const;
    bool hasModalChildDialog() const;
    // Where the dialog is; false (geometry untouched) before the first show.
    bool frameGeometry(ZwFrameGeometry* geometry) const;
    // Destroys the dialog's widgets now; the object stays.
    void destroyDialogWidget();

    // --- Read by the concrete dialog
    Widget menuBar = nullptr;     // with the menu-bar option only
    Widget childArea = nullptr;
    bool shown = false;           // shown at least once
    ZwDialogOptions* options;     // owned
    bool accepted = false;        // the last wait or direct OK accepted
    int magic = kMagic;
    Widget dialog = nullptr;      // the dialog's form; null once destroyed

private:
    // One per modal wait in progress, on runModal's stack; the wait reads
    // its choice, so a dialog destroyed during the wait ends it safely.
    struct ModalWait {
        int choice;
        bool dialogDestroyed;
        ModalWait* outer;
    };

    Widget shellWidget() const;
    void record(int choice);
    void installCloseProtocol();
    void centreOverParent(Widget parent);
    void forgetWidgets();

    static void onOkButton(Widget, XtPointer self, XtPointer);
    static void onApplyButton(Widget, XtPointer self, XtPointer);
    static void onCancelButton(Widget, XtPointer self, XtPointer);
    static void onHelpButton(Widget, XtPointer self, XtPointer);
    static void onFirstMap(Widget, XtPointer self, XtPointer);
    static void onFirstVisibility(Widget, XtPointer self, XEvent* event, Boolean*);
    static void onClose(Widget, XtPointer self, XtPointer);
    static void onDialogDestroyed(Widget, XtPointer self, XtPointer);
    static void onShellDestroyed(Widget, XtPointer self, XtPointer);

    Widget innerForm_ = nullptr;
    bool closeInstalled_ = false;
    ModalWait* wait_ = nullptr;
};

// buttonPressed with 1, 2 and 3.
void ZwPressOk(ZwDialogBase* dialog);
void ZwPressCancel(ZwDialogBase* dialog);
void ZwPressApply(ZwDialogBase* dialog);

// True when a managed form dialog of this framework (a popup shell whose
// one child is a managed XmForm) of a kind that kinds asks for hangs on the
// widget or on one of its managed descendants. Message boxes never count.
bool ZwFindVisibleDialog(Widget widget, ZwDialogKinds kinds);
// The modal dialog that takes the input among those up on the widget and
// its descendants: a dialog shell's managed form or message box of a modal
// style; of one opened from another, the inner one, of siblings the later
// made. Null when none is up.
Widget ZwInputModalDialog(Widget widget);
// While a modal dialog is up on the shell, a keyboard focus given to the
// shell's window goes on to that dialog. A window manager that does not
// know about the dialog's modality hands the focus to the window it last
// focused (at a click on its frame, or when a box over it goes away), and
// the dialog's grab drops every key sent there. A focus that only follows
// the pointer is left alone.
void ZwPassFocusToModalDialogs(Widget shell);
// The widget's width and height; with both root pointers given, also its
// position translated to the root window.
void ZwGetGeometry(Widget widget, short* rootX, short* rootY, unsigned short* width,
                   unsigned short* height);

// ---------------------------------------------------------------------------
// [SECTION] ZwDialog<T>

template <class T>
class ZwDialog : public ZwDialogBase, public ZwCallbackHandler<T> {
public:
    using OkHook = void (*)(T* dialog, void* hookData);
    using ApplyHook = bool (*)(T* dialog, void* hookData);

    ZwDialog() = default;
    // The bindings go first (the handler is the later base), then the
    // widgets.
    ~ZwDialog() override = default;

    // okHook when set; otherwise apply, and when that succeeds, cancel:
    // OK applies, then closes.
    void okAction() override {
        if (okHook)
            okHook(self(), hookData);
        else if (apply())
            cancel();
    }
    bool applyAction() override { return applyHook ? applyHook(self(), hookData) : true; }
    // cancelHook when set; otherwise hide.
    void cancelAction() override {
        if (cancelHook)
            cancelHook(self(), hookData);
        else
            hide();
    }
    void helpAction() override {
        if (helpHook) helpHook(self(), hookData);
    }

    OkHook okHook = nullptr;
    ApplyHook applyHook = nullptr;
    OkHook cancelHook = nullptr;
    OkHook helpHook = nullptr;
    void* hookData = nullptr;

private:
    T* self() { return static_cast<T*>(this); }
};
