// The keyboard shortcut table: one process-wide registry of named functions
// (the commands behind menu entries, buttons and toggles), each with a
// default and a current key and their modifier bits (Shift 1, Control 4,
// Alt 8). Widgets attached to a function get the key's grab through the
// accelerator registry (ZwAccelerator.h) and show it as "acceleratorText".
// While an editable text field watched here has the focus, the shortcuts
// whose keys typing into that kind of field needs are withdrawn; they come
// back when it loses the focus.
//
// A shortcut key is a key of the key-name table or a letter (ZwKeyNames.h),
// never a modifier key: other keys are refused where they enter the table,
// with a message on the global error state. The table is saved and loaded
// through ZwShortCutFile.h.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

#include <X11/Intrinsic.h>

// ---------------------------------------------------------------------------
// [SECTION] Records

// The value of one shortcut.
struct ZwShortCut {
    ZtStr function;                // the function's name; lookups take the first equal one
    KeySym defaultKey = NoSymbol;  // restored by ZwResetShortCuts; NoSymbol: none
    KeySym key = NoSymbol;         // the current key; NoSymbol: no shortcut
    int defaultModifiers = 0;
    int modifiers = 0;
    bool keep = false;  // survives ZwRemoveUnusedShortCuts without widgets

    bool hasKey() const { return key != NoSymbol; }
    // The accelerator text: "Shift", "Ctrl", "Alt" for the set bits ("None"
    // for none), "<Key>" and the key's X name ("Ctrl Alt<Key>F1").
    ZtStr acceleratorSpec() const;
    // The text people see: "Ctrl+Alt+F1", "Keypad +".
    ZtStr displayText() const;
    // The name alone, or with a key cut or padded to 52 characters and
    // followed by the display text.
    ZtStr listLine() const;
    // Whether the withdrawals in force now take this shortcut away.
    bool isSuppressed() const;
};
ZT_BITWISE_MOVABLE(ZwShortCut);

// One entry of the table: the shortcut and its widgets.
struct ZwWidgetShortCut : ZwShortCut {
    ZtDArray<Widget> widgets;       // in order of attachment
    ZtDArray<bool> useAccelerator;  // per widget: grab the key, or only show it
};
ZT_BITWISE_MOVABLE(ZwWidgetShortCut);

// ---------------------------------------------------------------------------
// [SECTION] Defining and changing shortcuts

// Refused (false, with a message) for a key that has no name or is a
// modifier key.
bool ZwDefineShortCut(const ZtStr& name, KeySym key, int modifiers);
void ZwAddShortCut(const ZtStr& name);
void ZwAddTransientShortCut(const ZtStr& name);
bool ZwHasShortCut(const ZtStr& name);
// Remove the first record of the name that is kept (transient); its widgets
// keep whatever grab and text they had.
void ZwRemoveShortCut(const ZtStr& name);
void ZwRemoveTransientShortCut(const ZtStr& name);
// Removes every transient record without widgets.
void ZwRemoveUnusedShortCuts();
// Change the named record's key; nothing is applied until an install.
bool ZwSetShortCutKey(const ZtStr& name, KeySym key, int modifiers);
void ZwClearShortCutKey(const ZtStr& name);
// Adds the old name of a function, for shortcut files that still use it;
// an old name already present keeps its first mapping.
void ZwAddShortCutAlias(const ZtStr& oldName, const ZtStr& newName);
// Whether the key may be offered as a shortcut at all.
bool ZwIsShortCutKeyAllowed(KeySym keysym);
// Whether the key can be stored in the table: a named key, no modifier key.
bool ZwIsShortCutKeyValid(KeySym keysym);

// ---------------------------------------------------------------------------
// [SECTION] Widgets

// Attaches the widget to the named function and applies its shortcut to it
// at once; useAccelerator grabs the key for the widget, otherwise the
// widget only shows it. A destroyed widget leaves every record.
void ZwAttachShortCut(const ZtStr& name, Widget widget, bool useAccelerator);
// Runs the function through its first widget that is managed and sensitive
// together with its ancestors: a toggle changes state with notification,
// another widget has its "activateCallback" list called. False when no
// widget qualifies.
bool ZwActivateShortCut(const ZtStr& name);
bool ZwShortCutOfWidget(Widget widget, ZtStr* name);
bool ZwShortCutTextOfWidget(Widget widget, ZtStr* text);

// ---------------------------------------------------------------------------
// [SECTION] Installing

void ZwInstallShortCuts();
void ZwInstallShortCutsAt(const ZtArray<int>& indices);
// Only the records without a modifier bit.
void ZwInstallPlainShortCuts();
// Takes every grab and text away (an install brings them back).
void ZwUninstallShortCuts();
// Every record back to its default key, applied.
void ZwResetShortCuts();
void ZwGetShortCuts(ZtArray<ZwShortCut>& out);
// For each given record whose name the table holds and whose key or
// modifiers differ: the table's record takes it over and is applied.
// Records with a key that cannot be stored are skipped (false, with a
// message).
bool ZwSetShortCuts(const ZtArray<ZwShortCut>& records);
ZtDArray<bool> ZwShortCutSuppression();
// The table's records in order (read only; for listing and saving).
const ZtDArray<ZwWidgetShortCut>& ZwShortCutRecords();

// ---------------------------------------------------------------------------
// [SECTION] Text fields

enum ZwTextFieldKind {
    ZwTextFieldText = 0,
    ZwTextFieldInt = 1,
    ZwTextFieldFloat = 2,
    ZwTextFieldDigits = 3,  // digits, ':' and ';'
};
// Withdraws the shortcuts that typing into this kind of field needs while
// the field is editable and has the focus.
void ZwWatchTextField(Widget widget, int kind);
void ZwSuppressModifiedShortCuts(bool alt, bool control, bool shift);
void ZwSuppressPlainShortCuts(bool on);
void ZwSuppressIntFieldKeys(bool on);
void ZwSuppressFloatFieldKeys(bool on);
void ZwSuppressDigitKeys(bool on);

// ---------------------------------------------------------------------------
// [SECTION] Debugging

void ZwSetShortCutDebug(bool on);
// With debugging on, writes "short cuts: " and the message as a line of the
// log file.
void ZwShortCutLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The widget's name after those of up to seven ancestors, outermost first,
// joined by "->".
ZtStr ZwWidgetNameChain(Widget widget);

// ---------------------------------------------------------------------------
// [SECTION] For the shortcut file

// The aliases' new name for an old one; null when there is none.
ZtStr ZwShortCutAliasOf(const ZtStr& oldName);
// Applies a key read from a file to the named function (or its alias's, or a
// new transient record), taking the combination away from every other
// function that has it.
void ZwAssignShortCutKey(const ZtStr& name, KeySym key, int modifiers);
