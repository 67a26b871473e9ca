/*
 * Gives push and toggle buttons keyboard accelerators that work anywhere in their shell. Each
 * vendor shell with accelerators has a record in a global registry, holding the entries wanted and
 * the keys grabbed. Adding or removing an entry changes the first list, and synchronise then
 * brings the grabs into line with it. A grabbed key press reaches dispatchKey on the shell, which
 * finds the entry and calls the button's callbacks. Destroy callbacks on shells and widgets drop
 * records and entries that would otherwise point to dead widgets.
 */
#include "widgets/ZwAccelerator.h"

#include "base/ZtCString.h"
#include "base/ZtList.h"
#include "base/ZtLog.h"

#include <X11/IntrinsicP.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>
#include <Xm/Xm.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// One accelerator of one widget. It matches when the event state, reduced to mask, equals
// modifiers, so a bit set in modifiers but not in mask would prevent every match.
struct AccelEntry {
    Widget widget;
    KeyCode keycode;
    int modifiers;   // the state bits required
    int mask;        // the state bits compared
};

// A key grabbed on the shell. Entries with the same key and modifiers share one, whatever their
// masks.
struct AccelGrab {
    KeyCode keycode;
    int modifiers;
};

}  // namespace

// The accelerators of one shell and its active grabs; exists exactly while
// at least one widget of the shell has an accelerator (or, after such a
// widget was destroyed, until the shell's next synchronisation).
struct ZwAcceleratorShell {
    static constexpr unsigned kMagic = 2276192001u;

    unsigned magic = kMagic;
    Widget shell;                 // null once the shell is being destroyed
    ZtDoubleLinkedList entries;   // of AccelEntry*, owned
    ZtDoubleLinkedList grabs;     // of AccelGrab*, owned
};

namespace {

// The registry: shell -> record, ordered by address. Torn down at exit.
class Registry {
public:
    // Defined at the end because it needs deleteAll and synchronise.
    ~Registry();
    std::map<Widget, ZwAcceleratorShell*> shells;
};
Registry registry;

// Null lets every matching accelerator through.
ZwAcceleratorFilter filter = nullptr;
XtPointer filterData = nullptr;
bool debug = false;

// Declared early because the record functions below register and remove them. Xt finds a callback
// to remove by its function and client data, so both must be the same as when it was added.
void shellDestroyed(Widget, XtPointer data, XtPointer);
void widgetDestroyed(Widget, XtPointer data, XtPointer);
void dispatchKey(Widget, XtPointer data, XEvent* event, Boolean*);

// The nearest vendor shell at or above the widget.
Widget shellOf(Widget widget) {
    // Starts at the widget itself. Menu shells are not vendor shells, so an item in a pulldown
    // menu resolves to the window that holds the menu.
    for (Widget w = widget; w; w = XtParent(w))
        if (XtIsVendorShell(w)) return w;
    return nullptr;
}

ZwAcceleratorShell* recordOf(Widget shell) {
    // A find rather than operator[], which would insert a null record for an unknown shell.
    auto it = registry.shells.find(shell);
    return it == registry.shells.end() ? nullptr : it->second;
}

// Grabs may be changed only while the shell is alive and not on its way out.
bool canTouchShell(const ZwAcceleratorShell* record) {
    // Xt marks a widget as being destroyed before its destroy callbacks run; from then on the
    // grabs are left to go with the window.
    return record->shell && !record->shell->core.being_destroyed;
}

// --- Lock modifiers

struct LockMasks {
    // A cache for one display at a time; asking for another display reads the masks again.
    Display* display = nullptr;   // the display they were read for
    int numLock = 0, scrollLock = 0, capsLock = 0;
};
LockMasks lockMasks;

int modifierMaskOf(Display* display, const XModifierKeymap* map, KeySym keysym) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    // Unused slots of the modifier map hold 0, so a keysym without a key would match one of them
    // and yield a false modifier.
    if (code == 0) return 0;
    // The map has one row of max_keypermod keycodes for each modifier bit. A key found in row 4
    // gives 1 << 4, which is Mod2Mask.
    for (int row = 0; row < 8; ++row)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[row * map->max_keypermod + k] == code) return 1 << row;
    return 0;
}

void readLockMasks(Display* display) {
    if (lockMasks.display == display) return;
    XModifierKeymap* map = XGetModifierMapping(display);
    // Without a map, or for a lock key that is no modifier, the mask is 0 and adds nothing to a
    // grab.
    lockMasks.numLock = map ? modifierMaskOf(display, map, XK_Num_Lock) : 0;
    lockMasks.scrollLock = map ? modifierMaskOf(display, map, XK_Scroll_Lock) : 0;
    lockMasks.capsLock = map ? modifierMaskOf(display, map, XK_Caps_Lock) : 0;
    if (map) XFreeModifiermap(map);
    lockMasks.display = display;
}

// Grabs (or releases) the key with the modifiers under all eight
// combinations of the three lock modifiers.
void grabKeyCombinations(Widget shell, KeyCode keycode, int modifiers, bool grab) {
    readLockMasks(XtDisplay(shell));
    // X compares a grab's modifiers exactly, so Ctrl alone would not fire with Caps Lock on. The
    // bits of i pick the locks: 5 adds Num Lock and Caps Lock. A lock with mask 0 merely repeats a
    // combination.
    for (int i = 0; i < 8; ++i) {
        int m = modifiers;
        if (i & 1) m |= lockMasks.numLock;
        if (i & 2) m |= lockMasks.scrollLock;
        if (i & 4) m |= lockMasks.capsLock;
        // With owner_events False the key is reported to the shell's window, where dispatchKey
        // listens, even when a child has the focus.
        if (grab)
            XtGrabKey(shell, keycode, static_cast<Modifiers>(m), False, GrabModeAsync, GrabModeAsync);
        else
            XtUngrabKey(shell, keycode, static_cast<Modifiers>(m));
    }
}

// --- Records

ZwAcceleratorShell* createRecord(Widget shell) {
    auto* record = new ZwAcceleratorShell;
    record->shell = shell;
    // The record is the client data of both registrations, so both must be removed before it is
    // freed while the shell lives on.
    XtAddEventHandler(shell, KeyPressMask, False, dispatchKey, record);
    registry.shells[shell] = record;
    XtAddCallback(shell, XmNdestroyCallback, shellDestroyed, record);
    return record;
}

void deleteAll(ZtDoubleLinkedList& list, bool entries, ZwAcceleratorShell* record) {
    while (ZtDLListNode* node = list.last()) {
        void* data = list.remove(node);
        if (entries) {
            auto* e = static_cast<AccelEntry*>(data);
            // Otherwise a widget destroyed later would call widgetDestroyed with a freed record.
            if (record) XtRemoveCallback(e->widget, XmNdestroyCallback, widgetDestroyed, record);
            delete e;
        } else {
            delete static_cast<AccelGrab*>(data);
        }
    }
}

// Frees the record without releasing any key. synchronise has let go of the grabs before it calls
// this, and in shellDestroyed they vanish with the window.
void destroyRecord(ZwAcceleratorShell* record) {
    if (record->shell) {
        XtRemoveEventHandler(record->shell, KeyPressMask, False, dispatchKey, record);
        XtRemoveCallback(record->shell, XmNdestroyCallback, shellDestroyed, record);
        registry.shells.erase(record->shell);
    } else {
        // With the shell pointer cleared the key is lost, so a record still registered is looked
        // up by its address.
        for (auto it = registry.shells.begin(); it != registry.shells.end(); ++it)
            if (it->second == record) {
                registry.shells.erase(it);
                break;
            }
    }
    deleteAll(record->entries, true, record);
    deleteAll(record->grabs, false, nullptr);
    record->magic = 0;
    delete record;
}

// A widget has at most one entry, because adding an accelerator first removes the old one.
ZtDLListNode* entryNodeOf(ZwAcceleratorShell* record, Widget widget) {
    for (ZtDLListNode* n = record->entries.firstNode(); n; n = n->next)
        if (!n->deleted && static_cast<AccelEntry*>(n->data)->widget == widget) return n;
    return nullptr;
}

// The mask is not compared, since a grab knows nothing of it.
bool hasEntryFor(ZwAcceleratorShell* record, KeyCode keycode, int modifiers) {
    for (ZtDLListNode* n = record->entries.firstNode(); n; n = n->next) {
        auto* e = static_cast<AccelEntry*>(n->data);
        if (!n->deleted && e->keycode == keycode && e->modifiers == modifiers) return true;
    }
    return false;
}

bool hasGrabFor(ZwAcceleratorShell* record, KeyCode keycode, int modifiers) {
    for (ZtDLListNode* n = record->grabs.firstNode(); n; n = n->next) {
        auto* g = static_cast<AccelGrab*>(n->data);
        if (!n->deleted && g->keycode == keycode && g->modifiers == modifiers) return true;
    }
    return false;
}

// Releases the grabs no entry needs and grabs what the entries need; with
// mayDestroy, a record left without entries is destroyed. Returns false when
// the record is gone.
bool synchronise(ZwAcceleratorShell* record, bool mayDestroy) {
    bool live = canTouchShell(record);
    for (ZtDLListNode* n = record->grabs.firstNode(); n;) {
        // Read before the node may be removed below.
        ZtDLListNode* next = n->next;
        auto* g = static_cast<AccelGrab*>(n->data);
        // When two buttons share Ctrl+S and one entry goes, the other still needs the key and the
        // grab stays.
        if (!hasEntryFor(record, g->keycode, g->modifiers)) {
            // On a dying shell the grab is just forgotten, without a request to the server.
            if (live) grabKeyCombinations(record->shell, g->keycode, g->modifiers, false);
            record->grabs.remove(n);
            delete g;
        }
        n = next;
    }
    if (live) {
        for (ZtDLListNode* n = record->entries.firstNode(); n; n = n->next) {
            auto* e = static_cast<AccelEntry*>(n->data);
            // The grab just added is found here for a later entry with the same key, so each pair
            // is grabbed once.
            if (hasGrabFor(record, e->keycode, e->modifiers)) continue;
            grabKeyCombinations(record->shell, e->keycode, e->modifiers, true);
            record->grabs.append(new AccelGrab{e->keycode, e->modifiers});
        }
    }
    // Without entries the first loop has dropped all grabs, so nothing is left to release.
    if (mayDestroy && record->entries.count() == 0) {
        destroyRecord(record);
        return false;
    }
    return true;
}

// Removes the widget's entry; the record stays as it is otherwise.
ZwAcceleratorShell* removeEntry(Widget widget) {
    Widget shell = shellOf(widget);
    ZwAcceleratorShell* record = shell ? recordOf(shell) : nullptr;
    if (!record) {
        if (debug) ZwAcceleratorLog("Unable to remove accelerator from %s.", XtName(widget));
        return nullptr;
    }
    if (ZtDLListNode* node = entryNodeOf(record, widget)) {
        delete static_cast<AccelEntry*>(record->entries.remove(node));
        // The widget lives on, and a callback left behind would refer to a record that may soon be
        // freed.
        XtRemoveCallback(widget, XmNdestroyCallback, widgetDestroyed, record);
    }
    return record;
}

void shellDestroyed(Widget, XtPointer data, XtPointer) {
    auto* record = static_cast<ZwAcceleratorShell*>(data);
    if (record->magic != ZwAcceleratorShell::kMagic) return;
    // The window goes with the shell, and its grabs with the window.
    registry.shells.erase(record->shell);
    // Null tells destroyRecord to leave the dying shell's event handler and callback list alone.
    record->shell = nullptr;
    destroyRecord(record);
}

void widgetDestroyed(Widget widget, XtPointer data, XtPointer) {
    auto* record = static_cast<ZwAcceleratorShell*>(data);
    if (record->magic != ZwAcceleratorShell::kMagic) return;
    if (ZtDLListNode* node = entryNodeOf(record, widget))
        delete static_cast<AccelEntry*>(record->entries.remove(node));
    // The key is released if no other entry needs it and the shell is alive. An emptied record
    // stays until a later synchronisation or the end of its shell.
    synchronise(record, false);
}

void unknownKey(const char* name) { std::fprintf(stderr, "Unknown keysym string: %s\n", name); }

// --- Dispatch

void dispatchKey(Widget shell, XtPointer data, XEvent* event, Boolean*) {
    auto* record = static_cast<ZwAcceleratorShell*>(data);
    if (record->magic != ZwAcceleratorShell::kMagic || event->type != KeyPress) return;
    const AccelEntry* hit = nullptr;
    // The earliest added entry wins when several match.
    for (ZtDLListNode* n = record->entries.firstNode(); n && !hit; n = n->next) {
        auto* e = static_cast<AccelEntry*>(n->data);
        // With a mask of Control and Shift (4 | 1), Ctrl plus Caps Lock is state 4 | 2; masked it
        // is 4, which equals a plain Control accelerator.
        if (!n->deleted && e->keycode == event->xkey.keycode &&
            (static_cast<int>(event->xkey.state) & e->mask) == e->modifiers)
            hit = e;
    }
    if (!hit) return;
    // Copied: the callbacks below may destroy the widget and the record.
    const AccelEntry entry = *hit;
    // An insensitive widget swallows the key: no later entry with the same key is tried.
    if (!XtIsSensitive(entry.widget)) return;
    if (filter) {
        // Group 0, level 0 is the unshifted keysym, so for Shift+A the filter gets the lower-case
        // a and sees Shift in the modifiers.
        KeySym keysym = XkbKeycodeToKeysym(XtDisplay(shell), entry.keycode, 0, 0);
        if (!filter(entry.widget, keysym, entry.modifiers, entry.mask, filterData)) return;
    }
    if (XmIsPushButton(entry.widget) || XmIsPushButtonGadget(entry.widget)) {
        XmPushButtonCallbackStruct cbs = {};
        cbs.reason = XmCR_ACTIVATE;
        cbs.event = event;
        cbs.click_count = 1;
        // The callbacks are called directly, so the button is neither armed nor drawn pressed. The
        // zeroed struct carries the key event.
        XtCallCallbacks(entry.widget, XmNactivateCallback, &cbs);
    } else if (XmIsToggleButton(entry.widget) || XmIsToggleButtonGadget(entry.widget)) {
        // Gadgets have their own state functions; the widget versions do not apply to them.
        bool gadget = XmIsToggleButtonGadget(entry.widget);
        Boolean state = gadget ? XmToggleButtonGadgetGetState(entry.widget)
                               : XmToggleButtonGetState(entry.widget);
        state = !state;
        // False keeps Motif from calling the value-changed callbacks itself; they are called once
        // below, with the key event, after the state has changed.
        if (gadget)
            XmToggleButtonGadgetSetState(entry.widget, state, False);
        else
            XmToggleButtonSetState(entry.widget, state, False);
        XmToggleButtonCallbackStruct cbs = {};
        cbs.reason = XmCR_VALUE_CHANGED;
        cbs.event = event;
        cbs.set = state;
        XtCallCallbacks(entry.widget, XmNvalueChangedCallback, &cbs);
    }
}

Registry::~Registry() {
    while (!shells.empty()) {
        ZwAcceleratorShell* record = shells.begin()->second;
        // With the entries gone, synchronise finds no grab needed and destroys the record. That
        // erases it from the map, which is what ends this loop.
        deleteAll(record->entries, true, record);
        synchronise(record, true);   // releases the grabs, then destroys the record
    }
}

}  // namespace

// Takes modifier words, then "<Key>" and a keysym name: "Ctrl Shift<Key>F5" gives Control and
// Shift with XK_F5. Unknown words are skipped without an error. Both results are reset first;
// after a failure the keysym is NoSymbol, but modifiers may hold the words read so far.
bool ZwParseAccelerator(const char* text, KeySym* keysym, int* modifiers) {
    *modifiers = 0;
    *keysym = NoSymbol;
    std::string rest = text ? text : "";
    size_t pos = 0;
    for (;;) {
        while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t')) ++pos;
        if (pos >= rest.size()) {
            // No '<' ends the modifier words: there is no key.
            unknownKey("");
            return false;
        }
        if (rest[pos] == '<') break;
        // A word also ends at '<', so no blank is needed before it. The word is never empty, as
        // blanks and '<' were dealt with above, and so each round advances.
        size_t end = rest.find_first_of(" \t<", pos);
        if (end == std::string::npos) end = rest.size();
        std::string word = rest.substr(pos, end - pos);
        if (word == "Ctrl" || word == "c")
            *modifiers |= ZwAccelControl;
        else if (word == "Shift" || word == "s")
            *modifiers |= ZwAccelShift;
        else if (word == "Alt" || word == "Meta" || word == "a")
            *modifiers |= ZwAccelAlt;
        pos = end;
    }
    // The five characters of "<Key>" are skipped without looking at them.
    std::string key = rest.size() - pos > 5 ? rest.substr(pos + 5) : std::string();
    // X knows this key as "Escape". The rest of the text is the name as it stands, so a trailing
    // blank makes it unknown.
    if (key == "Esc") key = "Escape";
    *keysym = key.empty() ? NoSymbol : XStringToKeysym(key.c_str());
    // Also reached when nothing follows "<Key>".
    if (*keysym == NoSymbol) {
        unknownKey(key.c_str());
        return false;
    }
    return true;
}

bool ZwAddAccelerator(Widget widget, const char* text) {
    // An empty text means no accelerator, and that counts as success.
    if (!text || !*text) {
        ZwRemoveAccelerator(widget);
        return true;
    }
    KeySym keysym;
    int modifiers;
    // A text that cannot be parsed leaves the widget's present accelerator in force.
    if (!ZwParseAccelerator(text, &keysym, &modifiers)) return false;
    return ZwAddAcceleratorKeysym(widget, keysym, modifiers, ZwAccelTextMask);
}

// Shell and key are checked before anything changes, so a failed call keeps the old accelerator.
bool ZwAddAcceleratorKeysym(Widget widget, KeySym keysym, int modifiers, int mask) {
    Widget shell = shellOf(widget);
    if (!shell) return false;
    // A keysym without a key would grab keycode 0, which is every key.
    KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(XtDisplay(shell), keysym);
    if (keycode == 0) {
        const char* name = keysym == NoSymbol ? nullptr : XKeysymToString(keysym);
        unknownKey(name ? name : "");
        return false;
    }
    // The old entry goes without a synchronisation. If the new key is the same, its grab is kept
    // by the call below rather than released and taken again.
    removeEntry(widget);
    ZwAcceleratorShell* record = recordOf(shell);
    if (!record) record = createRecord(shell);
    if (ZtDLListNode* node = entryNodeOf(record, widget)) {
        auto* e = static_cast<AccelEntry*>(node->data);
        e->keycode = keycode;
        e->modifiers = modifiers;
        e->mask = mask;
    } else {
        record->entries.append(new AccelEntry{widget, keycode, modifiers, mask});
        XtAddCallback(widget, XmNdestroyCallback, widgetDestroyed, record);
    }
    // Releases the old key if no entry needs it and grabs the new one. The entry just stored keeps
    // the record from being destroyed.
    synchronise(record, true);
    return true;
}

void ZwRemoveAccelerator(Widget widget) {
    // Destroys the record too when this was the shell's last entry.
    if (ZwAcceleratorShell* record = removeEntry(widget)) synchronise(record, true);
}

void ZwSetAcceleratorFilter(ZwAcceleratorFilter f, XtPointer clientData) {
    filter = f;
    filterData = clientData;
}

void ZwSetAcceleratorDebug(bool on) { debug = on; }
bool ZwAcceleratorDebug() { return debug; }

void ZwAcceleratorLog(const char* format, ...) {
    if (!debug) return;
    char message[1024];
    va_list args;
    va_start(args, format);
    // Formatted here and passed on through "%s", so a percent sign in the finished message is not
    // read as a format.
    ZtVsnprintf(message, sizeof message, format, args);
    va_end(args);
    ZtLog("accel: %s", message);
}

// Includes records whose last widget was destroyed and that still await a synchronisation.
int ZwAcceleratorShellCount() { return static_cast<int>(registry.shells.size()); }

// Expects the vendor shell itself; for another widget the answer is 0. A key counts once, not once
// for each lock combination.
int ZwAcceleratorGrabCount(Widget shell) {
    ZwAcceleratorShell* record = recordOf(shell);
    return record ? record->grabs.count() : 0;
}
