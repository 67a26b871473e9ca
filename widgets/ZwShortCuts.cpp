/*
 * Keeps one process-wide table of named functions with their keys and carries each key to the
 * attached widgets. ZwSetShortCutKey() and ZwAssignShortCutKey() edit only the table; apply() is
 * the step that reaches the widgets, where it either sets the key or takes it away as
 * isSuppressed() decides. The suppress flags are shared state: the focus callbacks of watched text
 * fields set them, compare the suppression states before and after, and reapply just the records
 * whose state changed. Records are reached by index or by pointer into the array, so a pointer
 * holds only until a record is added or removed.
 */
#include "widgets/ZwShortCuts.h"

#include "base/ZtCString.h"
#include "base/ZtErrorState.h"
#include "base/ZtLog.h"
#include "widgets/ZwAccelerator.h"
#include "widgets/ZwEventPumps.h"
#include "widgets/ZwKeyNames.h"
#include "widgets/ZwXmStr.h"

#include <X11/IntrinsicP.h>
#include <X11/keysym.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>
#include <Xm/Xm.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <map>

namespace {

// The single table; its destruction at exit makes destroy callbacks of
// widgets that outlive it do nothing.
class ZwShortCutTable {
public:
    ~ZwShortCutTable() { alive = false; }

    std::map<ZtStr, ZtStr> aliases;        // old function name -> current name
    ZtDArray<ZwWidgetShortCut> shortCuts;  // in order of definition
    bool debug = false;
    bool alive = true;
};
ZwShortCutTable table;

// The withdrawals in force.
struct Suppression {
    // Outranks the other flags. ZwUninstallShortCuts() sets it around one install, and
    // fieldFocused() carries it over when it resets the rest.
    bool all = false;
    bool plain = false;
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool intKeys = false;
    bool floatKeys = false;
    bool digitKeys = false;
};
// Changing a flag touches no widget by itself; the affected records must be applied afterwards.
Suppression suppress;

constexpr int kModifierBits = ZwAccelShift | ZwAccelControl | ZwAccelAlt;

// Moves the tail down as raw bytes, so T must be bitwise movable. The destructor runs first
// because memmove overwrites the slot without destroying what it held. Removing index 1 of 4 moves
// 2 elements, removing the last moves none. The index is not checked.
template <class T>
void removeAt(ZtArray<T>& array, int index) {
    array.items[index].~T();
    std::memmove(static_cast<void*>(array.items + index),
                 static_cast<const void*>(array.items + index + 1),
                 static_cast<size_t>(array.count - index - 1) * sizeof(T));
    array.reallocStorage(array.count - 1);
}

// Names are not forced to be unique, so with duplicates the earliest record wins and hides the
// later ones from every lookup by name.
int indexOf(const ZtStr& name) {
    for (int i = 0; i < table.shortCuts.count; ++i)
        if (table.shortCuts.items[i].function == name)
            return i;
    return -1;
}

// The pointer goes into the array itself: do not keep it across an append or a removal.
ZwWidgetShortCut* recordOf(const ZtStr& name) {
    int i = indexOf(name);
    return i < 0 ? nullptr : &table.shortCuts.items[i];
}

void appendRecord(const ZtStr& name, bool keep) {
    ZwWidgetShortCut record;
    record.function = name;
    record.keep = keep;
    table.shortCuts.append(record);
}

// The refusal of a key the table cannot hold, with the reason.
bool checkKey(const ZtStr& name, KeySym key) {
    // NoSymbol passes because it stands for "no shortcut", so a record can be set to have none.
    if (key == NoSymbol || ZwIsShortCutKeyValid(key))
        return true;
    // A key is invalid for one of two reasons, so whatever is not a modifier key here has no name.
    if (ZwIsModifierKey(key))
        ZtError("A modifier key cannot be the short cut of \"%s\".", name.chars());
    else
        ZtError("Key 0x%lx has no name and cannot be the short cut of \"%s\".",
                static_cast<unsigned long>(key), name.chars());
    return false;
}

// --- Key tests of the text-field withdrawals

bool isOneOf(KeySym key, std::initializer_list<KeySym> keys) {
    for (KeySym k : keys)
        if (k == key)
            return true;
    return false;
}

bool isKeypadDigit(KeySym key) { return key >= XK_KP_0 && key <= XK_KP_9; }
bool isDigit(KeySym key) { return key >= XK_0 && key <= XK_9; }

// What the keypad sends in place of digits while Num Lock is off; the number fields withdraw these
// together with the digits.
bool isKeypadNavigation(KeySym key) {
    return isOneOf(key, {XK_KP_Home, XK_KP_Left, XK_KP_Up, XK_KP_Right, XK_KP_Down, XK_KP_Page_Up,
                         XK_KP_Page_Down, XK_KP_End, XK_KP_Begin});
}

bool noModifier(int modifiers) { return (modifiers & kModifierBits) == 0; }
bool noControlOrAlt(int modifiers) { return (modifiers & (ZwAccelControl | ZwAccelAlt)) == 0; }

// Only the bare keys count: in a number field Left is withdrawn while Ctrl+Left stays a shortcut.
bool isEditingKey(KeySym key, int modifiers) {
    return noModifier(modifiers) && isOneOf(key, {XK_Home, XK_Left, XK_Right, XK_End, XK_Delete});
}

// Shift is tolerated for '+' and the keypad keys, since '+' is a shifted key on many layouts, but
// not for the rest. Shift with XK_KP_5 counts, Shift with XK_5 does not, and Control or Alt rules
// out every key.
bool isIntegerKey(KeySym key, int modifiers) {
    if (noControlOrAlt(modifiers) &&
        (key == XK_plus || isKeypadNavigation(key) || isKeypadDigit(key)))
        return true;
    return noModifier(modifiers) &&
           (key == XK_minus || isDigit(key) || key == XK_KP_Add || key == XK_KP_Subtract);
}

// Everything an integer needs, plus the decimal point and the exponent letter. ZwKeyUpper() lets
// 'e' and 'E' both match, and Shift is tolerated for the letter but not for the period: Shift+E
// counts, Shift+period and Ctrl+E do not.
bool isFloatKey(KeySym key, int modifiers) {
    if (isIntegerKey(key, modifiers))
        return true;
    if (noModifier(modifiers) && key == XK_period)
        return true;
    return noControlOrAlt(modifiers) &&
           (ZwKeyUpper(key) == XK_E || key == XK_KP_Decimal || isKeypadNavigation(key));
}

// Takes no modifiers, unlike the integer and float tests, so Ctrl+5 counts here just as 5 does.
bool isDigitFieldKey(KeySym key) {
    return isDigit(key) || key == XK_colon || key == XK_semicolon || isKeypadDigit(key);
}

// --- Applying

void setAcceleratorText(Widget widget, const ZtStr& text) {
    ZwXmStr string(text.isNull() ? ZtStr("") : text);
    XtVaSetValues(widget, XmNacceleratorText, string.xmString(), nullptr);
}

// Decides afresh on each call whether the key is shown or withdrawn, so applying a record again is
// all it takes after its key or the suppress flags change. The text follows the same decision for
// widgets that do not grab the key, so no widget advertises a withdrawn shortcut.
void applyTo(const ZwShortCut& record, Widget widget, bool useAccelerator) {
    if (record.hasKey() && !record.isSuppressed()) {
        if (useAccelerator)
            ZwAddAccelerator(widget, record.acceleratorSpec().chars());
        setAcceleratorText(widget, record.displayText());
    } else {
        if (useAccelerator)
            ZwRemoveAccelerator(widget);
        setAcceleratorText(widget, "");
    }
}

void apply(int index) {
    // Copied: the record's arrays may move while the widgets are changed.
    ZwWidgetShortCut record = table.shortCuts.items[index];
    for (int w = 0; w < record.widgets.count; ++w)
        applyTo(record, record.widgets.items[w], record.useAccelerator.items[w]);
}

// Searches every record because one widget may be attached to several functions. Such a widget
// carries this callback once per attachment; the first call clears all the entries and the later
// ones find nothing.
void widgetDestroyed(Widget widget, XtPointer, XtPointer) {
    if (!table.alive)
        return;
    for (int i = 0; i < table.shortCuts.count; ++i) {
        ZwWidgetShortCut& record = table.shortCuts.items[i];
        // Backwards, so that a removal does not shift entries still to be visited.
        for (int w = record.widgets.count - 1; w >= 0; --w)
            if (record.widgets.items[w] == widget) {
                // The two arrays run in parallel. Dropping the slot from only one would pair the
                // later widgets with the wrong flag.
                removeAt(record.widgets, w);
                removeAt(record.useAccelerator, w);
            }
    }
}

// --- Text fields

void installChanged(const ZtDArray<bool>& before) {
    // States are compared by index, so the table must not gain or lose records between taking
    // "before" and this call. With {false, true, false} before and {true, true, false} now, only
    // record 0 is applied again.
    ZtDArray<bool> after = ZwShortCutSuppression();
    ZtDArray<int> changed;
    for (int i = 0; i < after.count && i < before.count; ++i)
        if (after.items[i] != before.items[i])
            changed.append(i);
    ZwInstallShortCutsAt(changed);
}

bool isEditable(Widget widget) {
    Boolean editable = False;
    XtVaGetValues(widget, XmNeditable, &editable, nullptr);
    return editable;
}

// Declared ahead because restoreShortCuts() unregisters this callback, which in turn calls
// restoreShortCuts().
void fieldLeft(Widget widget, XtPointer, XtPointer);

void restoreShortCuts(Widget widget) {
    // Undoes the registration made by fieldFocused(). The entry on the losing-focus list stays for
    // the next time.
    XtRemoveCallback(widget, XmNdestroyCallback, fieldLeft, nullptr);
    if (table.debug)
        ZwShortCutLog("%s lost focus, restoring subset of shortcuts.",
                      ZwWidgetNameChain(widget).chars());
    // Must be read before the flags are reset, or no record would appear changed.
    ZtDArray<bool> before = ZwShortCutSuppression();
    // Clears every flag, including those set through the ZwSuppress functions and not just the
    // ones this field's kind uses.
    suppress = Suppression();
    installChanged(before);
}

// Focus lost, or the focused field destroyed.
void fieldLeft(Widget widget, XtPointer, XtPointer) {
    if (!table.alive)
        return;
    // A field being destroyed gives the shortcuts back whatever its editable state; a living one
    // only when editable, matching fieldFocused(), which withdraws nothing for a read-only field.
    if (widget->core.being_destroyed || isEditable(widget))
        restoreShortCuts(widget);
}

void fieldFocused(Widget widget, XtPointer clientData, XtPointer) {
    if (!isEditable(widget))
        return;
    if (table.debug)
        ZwShortCutLog("%s obtained focus, disabling subset of shortcuts.",
                      ZwWidgetNameChain(widget).chars());
    ZtDArray<bool> before = ZwShortCutSuppression();
    int kind = static_cast<int>(reinterpret_cast<intptr_t>(clientData));
    // Saved because each case below replaces the whole structure.
    bool all = suppress.all;
    // Each case starts from cleared flags, so going from a text field to an integer field does not
    // leave the plain and Shift shortcuts withdrawn. An unknown kind leaves the flags as they are.
    switch (kind) {
    case ZwTextFieldText:
        // Typing text needs the bare and the shifted keys: S, Shift+S and also Ctrl+Shift+S are
        // withdrawn, while Ctrl+S and Alt+S keep working.
        suppress = Suppression();
        suppress.plain = true;
        suppress.shift = true;
        break;
    case ZwTextFieldInt:
        suppress = Suppression();
        suppress.intKeys = true;
        break;
    case ZwTextFieldFloat:
        suppress = Suppression();
        suppress.floatKeys = true;
        break;
    case ZwTextFieldDigits:
        suppress = Suppression();
        suppress.digitKeys = true;
        break;
    default: break;
    }
    suppress.all = all;
    installChanged(before);
    // A field destroyed while it has the focus gives the shortcuts back.
    XtRemoveCallback(widget, XmNdestroyCallback, fieldLeft, nullptr);
    // The removal just before keeps this to one entry when focus arrives again without a loss in
    // between.
    XtAddCallback(widget, XmNdestroyCallback, fieldLeft, nullptr);
}

}  // namespace

// --- Records

ZtStr ZwShortCut::acceleratorSpec() const {
    ZtStr accelerator("");
    // The order of this list fixes the order of the words. Bits 4 and 8 with F1 give "Ctrl
    // Alt<Key>F1"; no bits give "None<Key>F1".
    const struct {
        int bit;
        const char* word;
    } words[] = {{ZwAccelShift, "Shift"}, {ZwAccelControl, "Ctrl"}, {ZwAccelAlt, "Alt"}};
    for (const auto& w : words)
        if (modifiers & w.bit) {
            if (accelerator.length() > 0)
                accelerator += " ";
            accelerator += w.word;
        }
    // In Xt translation syntax an empty modifier list means that any modifiers may be held. "None"
    // demands that none is, so a plain F1 does not also answer to Ctrl+F1.
    if (accelerator.length() == 0)
        accelerator = "None";
    accelerator += "<Key>";
    accelerator += ZwKeyName(key);
    return accelerator;
}

ZtStr ZwShortCut::displayText() const {
    ZtStr text("");
    if (modifiers & ZwAccelShift)
        text += "Shift+";
    if (modifiers & ZwAccelControl)
        text += "Ctrl+";
    if (modifiers & ZwAccelAlt)
        text += "Alt+";
    text += ZwKeyLabel(key, false);
    return text;
}

ZtStr ZwShortCut::listLine() const {
    if (!hasKey())
        return function.isNull() ? ZtStr("") : function;
    ZtStr line("");
    line.appendPadded(function.chars(), 52);
    line += displayText();
    return line;
}

// One matching flag is enough. The Shift, Alt and Control flags match any combination that
// contains the bit, so Ctrl+Shift+S falls to either the Shift or the Control flag.
bool ZwShortCut::isSuppressed() const {
    if (suppress.all)
        return true;
    if (hasKey() && noModifier(modifiers) && suppress.plain)
        return true;
    if ((modifiers & ZwAccelShift) && suppress.shift)
        return true;
    if ((modifiers & ZwAccelAlt) && suppress.alt)
        return true;
    if (hasKey()) {
        // Each number kind also withdraws the bare cursor keys and Delete, which edit the field.
        // With intKeys set, 5 and Home are taken away and Ctrl+5 stays; with digitKeys set, Ctrl+5
        // goes as well.
        bool editing = isEditingKey(key, modifiers);
        if (suppress.floatKeys && (editing || isFloatKey(key, modifiers)))
            return true;
        if (suppress.intKeys && (editing || isIntegerKey(key, modifiers)))
            return true;
        if (suppress.digitKeys && (editing || isDigitFieldKey(key)))
            return true;
    }
    return (modifiers & ZwAccelControl) && suppress.control;
}

// --- Defining and changing

bool ZwDefineShortCut(const ZtStr& name, KeySym key, int modifiers) {
    if (!checkKey(name, key))
        return false;
    ZwWidgetShortCut record;
    record.function = name;
    // The current key starts out as the default; later key changes leave the default alone, which
    // is what ZwResetShortCuts() relies on.
    record.defaultKey = record.key = key;
    record.defaultModifiers = record.modifiers = modifiers;
    record.keep = true;
    table.shortCuts.append(record);
    return true;
}

void ZwAddShortCut(const ZtStr& name) { appendRecord(name, true); }
void ZwAddTransientShortCut(const ZtStr& name) { appendRecord(name, false); }
bool ZwHasShortCut(const ZtStr& name) { return indexOf(name) >= 0; }

namespace {
// Matches the keep flag too, so a kept and a transient record of one name are removed separately
// and ZwHasShortCut() may still be true afterwards.
void removeFirst(const ZtStr& name, bool keep) {
    for (int i = 0; i < table.shortCuts.count; ++i)
        if (table.shortCuts.items[i].function == name && table.shortCuts.items[i].keep == keep) {
            removeAt(table.shortCuts, i);
            return;
        }
}
}  // namespace

void ZwRemoveShortCut(const ZtStr& name) { removeFirst(name, true); }
void ZwRemoveTransientShortCut(const ZtStr& name) { removeFirst(name, false); }

void ZwRemoveUnusedShortCuts() {
    // Backwards, so that a removal does not make the loop skip the record that moves into the gap.
    for (int i = table.shortCuts.count - 1; i >= 0; --i)
        if (!table.shortCuts.items[i].keep && table.shortCuts.items[i].widgets.count == 0)
            removeAt(table.shortCuts, i);
}

// An unknown name fails without a message, a refused key with one. A combination that another
// function holds stays there too; only ZwAssignShortCutKey() takes it away.
bool ZwSetShortCutKey(const ZtStr& name, KeySym key, int modifiers) {
    ZwWidgetShortCut* record = recordOf(name);
    if (!record || !checkKey(name, key))
        return false;
    record->key = key;
    record->modifiers = modifiers;
    return true;
}

void ZwClearShortCutKey(const ZtStr& name) {
    if (ZwWidgetShortCut* record = recordOf(name)) {
        record->key = NoSymbol;
        record->modifiers = 0;
    }
}

void ZwAddShortCutAlias(const ZtStr& oldName, const ZtStr& newName) {
    table.aliases.emplace(oldName, newName);
}

// Follows a single step: with A mapped to B and B to C, A gives B.
ZtStr ZwShortCutAliasOf(const ZtStr& oldName) {
    auto it = table.aliases.find(oldName);
    return it == table.aliases.end() ? ZtStr() : it->second;
}

// checkKey() does not consult this list. It limits what may be offered to the user, not what the
// table can hold.
bool ZwIsShortCutKeyAllowed(KeySym keysym) {
    return !isOneOf(keysym, {XK_backslash, XK_bar, XK_Scroll_Lock, XK_Num_Lock, XK_Shift_L,
                             XK_Shift_R, XK_Control_L, XK_Control_R, XK_Caps_Lock, XK_Meta_L,
                             XK_Meta_R, XK_Alt_L, XK_Alt_R});
}

bool ZwIsShortCutKeyValid(KeySym keysym) {
    return ZwIsNamedKey(keysym) && !ZwIsModifierKey(keysym);
}

// Looks for the name itself first, then for its alias, and only then adds a record. The key is not
// checked here, so the caller must pass one the table can hold.
void ZwAssignShortCutKey(const ZtStr& name, KeySym key, int modifiers) {
    int index = indexOf(name);
    if (index < 0) {
        ZtStr current = ZwShortCutAliasOf(name);
        if (!current.isNull())
            index = indexOf(current);
    }
    if (index < 0) {
        // Transient, so a name that no widget ever attaches to disappears with
        // ZwRemoveUnusedShortCuts().
        appendRecord(name, false);
        index = table.shortCuts.count - 1;
    }
    // Taken only after the possible append, which may move the array.
    ZwWidgetShortCut& record = table.shortCuts.items[index];
    // A record without a key has no modifiers either, as after ZwClearShortCutKey().
    if (key == NoSymbol)
        modifiers = 0;
    if (record.function == name && record.modifiers == modifiers && record.key == key)
        return;
    if (key != NoSymbol) {
        // No other function keeps the same combination.
        KeySym upper = ZwKeyUpper(key);
        // The scan may also clear the target record, which is why its new key is written only
        // after the loop. If "Save" holds Ctrl+S and Ctrl+S is assigned to "Send", "Save" ends up
        // without a key.
        for (int i = 0; i < table.shortCuts.count; ++i) {
            ZwWidgetShortCut& other = table.shortCuts.items[i];
            if (other.hasKey() && other.modifiers == modifiers && other.key == upper) {
                other.key = NoSymbol;
                other.modifiers = 0;
            }
        }
    }
    record.key = key;
    record.modifiers = modifiers;
}

// --- Widgets

void ZwAttachShortCut(const ZtStr& name, Widget widget, bool useAccelerator) {
    int index = indexOf(name);
    // The function must be in the table first; a widget attached to an unknown name is ignored.
    if (index < 0)
        return;
    ZwWidgetShortCut& record = table.shortCuts.items[index];
    for (int w = 0; w < record.widgets.count; ++w)
        if (record.widgets.items[w] == widget) {
            // Attaching a second time adds neither an entry nor another destroy callback; it only
            // refreshes the widget.
            applyTo(record, widget, useAccelerator);
            return;
        }
    record.widgets.append(widget);
    record.useAccelerator.append(useAccelerator);
    XtAddCallback(widget, XmNdestroyCallback, widgetDestroyed, nullptr);
    applyTo(record, widget, useAccelerator);
}

bool ZwActivateShortCut(const ZtStr& name) {
    ZwWidgetShortCut* record = recordOf(name);
    if (!record)
        return false;
    for (int w = 0; w < record->widgets.count; ++w) {
        Widget widget = record->widgets.items[w];
        // A shell is a popup or top-level window and is not managed by a parent, so it passes
        // without that test.
        bool shown = (XtIsShell(widget) || XtIsManaged(widget)) && ZwAncestorsManaged(widget);
        if (!shown || !XtIsSensitive(widget))
            continue;
        // A toggle is flipped with notification on, so its value-changed callbacks run as they
        // would for a click. Other widgets have their activate callbacks called with null call
        // data, which those callbacks must accept.
        if (XmIsToggleButton(widget))
            XmToggleButtonSetState(widget, !XmToggleButtonGetState(widget), True);
        else if (XmIsToggleButtonGadget(widget))
            XmToggleButtonGadgetSetState(widget, !XmToggleButtonGadgetGetState(widget), True);
        else
            XtCallCallbacks(widget, XmNactivateCallback, nullptr);
        // Leaves at once without using the record again: the callbacks may have changed the table
        // and moved its records.
        return true;
    }
    return false;
}

// The first record in table order that holds the widget wins; the output is left untouched when
// there is none.
bool ZwShortCutOfWidget(Widget widget, ZtStr* name) {
    for (int i = 0; i < table.shortCuts.count; ++i) {
        const ZwWidgetShortCut& record = table.shortCuts.items[i];
        for (int w = 0; w < record.widgets.count; ++w)
            if (record.widgets.items[w] == widget) {
                *name = record.function;
                return true;
            }
    }
    return false;
}

bool ZwShortCutTextOfWidget(Widget widget, ZtStr* text) {
    for (int i = 0; i < table.shortCuts.count; ++i) {
        const ZwWidgetShortCut& record = table.shortCuts.items[i];
        // Skipping keyless records gives a widget with several functions the text of the first one
        // that has a key. Suppression is not considered, so the text is returned even while the
        // shortcut is withdrawn.
        if (!record.hasKey())
            continue;
        for (int w = 0; w < record.widgets.count; ++w)
            if (record.widgets.items[w] == widget) {
                *text = record.displayText();
                return true;
            }
    }
    return false;
}

// --- Installing

void ZwInstallShortCuts() {
    for (int i = 0; i < table.shortCuts.count; ++i)
        apply(i);
}

// Indices outside the table are ignored.
void ZwInstallShortCutsAt(const ZtArray<int>& indices) {
    for (int k = 0; k < indices.count; ++k)
        if (indices.items[k] >= 0 && indices.items[k] < table.shortCuts.count)
            apply(indices.items[k]);
}

// Sufficient after ZwSuppressPlainShortCuts(), whose flag affects no record with a modifier bit.
void ZwInstallPlainShortCuts() {
    for (int i = 0; i < table.shortCuts.count; ++i)
        if (noModifier(table.shortCuts.items[i].modifiers))
            apply(i);
}

// The flag is needed only while the records are applied. Clearing it afterwards changes no widget,
// so they stay bare until the next install.
void ZwUninstallShortCuts() {
    suppress.all = true;
    ZwInstallShortCuts();
    suppress.all = false;
}

void ZwResetShortCuts() {
    for (int i = 0; i < table.shortCuts.count; ++i) {
        ZwWidgetShortCut& record = table.shortCuts.items[i];
        record.key = record.defaultKey;
        record.modifiers = record.defaultModifiers;
        apply(i);
    }
}

// Copies only the shortcut part, without the widget lists, in table order; the result can be
// edited and given to ZwSetShortCuts().
void ZwGetShortCuts(ZtArray<ZwShortCut>& out) {
    out.resize(0);
    out.resize(table.shortCuts.count);
    for (int i = 0; i < table.shortCuts.count; ++i)
        out.items[i] = table.shortCuts.items[i];
}

bool ZwSetShortCuts(const ZtArray<ZwShortCut>& records) {
    bool ok = true;
    for (int k = 0; k < records.count; ++k) {
        const ZwShortCut& given = records.items[k];
        int index = indexOf(given.function);
        // An unknown name is passed over without making the result false; a refused key does, yet
        // the remaining records are still processed.
        if (index < 0)
            continue;
        if (!checkKey(given.function, given.key) || !checkKey(given.function, given.defaultKey)) {
            ok = false;
            continue;
        }
        ZwWidgetShortCut& record = table.shortCuts.items[index];
        // Only the current key and modifiers are compared, so a record that differs just in its
        // defaults or keep flag is not taken over.
        if (record.modifiers == given.modifiers && record.key == given.key)
            continue;
        // Assigns the base part alone, which leaves the record's attached widgets in place.
        static_cast<ZwShortCut&>(record) = given;
        apply(index);
    }
    return ok;
}

// Entry i belongs to record i, so two results can be compared only while the table keeps its
// records.
ZtDArray<bool> ZwShortCutSuppression() {
    ZtDArray<bool> states;
    for (int i = 0; i < table.shortCuts.count; ++i)
        states.append(table.shortCuts.items[i].isSuppressed());
    return states;
}

const ZtDArray<ZwWidgetShortCut>& ZwShortCutRecords() { return table.shortCuts; }

// --- Text fields

void ZwWatchTextField(Widget widget, int kind) {
    // The kind travels inside the client-data pointer, and fieldFocused() converts it back.
    XtAddCallback(widget, XmNfocusCallback, fieldFocused,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(kind)));
    XtAddCallback(widget, XmNlosingFocusCallback, fieldLeft, nullptr);
}

// Sets flags only; an install must follow. The next focus change of a watched editable field of a
// known kind overwrites them.
void ZwSuppressModifiedShortCuts(bool alt, bool control, bool shift) {
    suppress.alt = alt;
    suppress.control = control;
    suppress.shift = shift;
}
void ZwSuppressPlainShortCuts(bool on) { suppress.plain = on; }
void ZwSuppressIntFieldKeys(bool on) { suppress.intKeys = on; }
void ZwSuppressFloatFieldKeys(bool on) { suppress.floatKeys = on; }
void ZwSuppressDigitKeys(bool on) { suppress.digitKeys = on; }

// --- Debugging

void ZwSetShortCutDebug(bool on) { table.debug = on; }

void ZwShortCutLog(const char* format, ...) {
    // Saves the formatting, but the caller's arguments are already evaluated by now. The focus
    // callbacks therefore test the debug flag themselves before building a name chain.
    if (!table.debug)
        return;
    char message[1024];
    va_list args;
    va_start(args, format);
    ZtVsnprintf(message, sizeof message, format, args);
    va_end(args);
    ZtLog("short cuts: %s", message);
}

ZtStr ZwWidgetNameChain(Widget widget) {
    Widget chain[8];
    int n = 0;
    // Collected from the widget outwards and written in reverse: a button in a form in a shell
    // gives "shell->form->button". In deeper trees the outermost names are dropped.
    for (Widget w = widget; w && n < 8; w = XtParent(w))
        chain[n++] = w;
    ZtStr text("");
    for (int i = n - 1; i >= 0; --i) {
        text += XtName(chain[i]);
        if (i > 0)
            text += "->";
    }
    return text;
}
