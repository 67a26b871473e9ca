// Accelerators: a key press anywhere in a top-level window activates one push
// button or toggle of that window, whatever widget has the keyboard focus,
// text fields included. Each accelerator is a passive key grab on the
// window's shell (one per combination of the NumLock, ScrollLock and
// CapsLock modifiers, so that the lock keys never matter) and an entry in a
// process-wide registry that keeps, per shell, the accelerators of its
// widgets and the grabs that are active, in step as widgets and shells come
// and go.
//
// Not for menu accelerators of Motif's own; the keyboard shortcut table
// adds and removes its accelerators through these functions.
#pragma once

#include <X11/Intrinsic.h>

// Modifier bits of accelerators: Shift 1, Control 4, Alt 8.
constexpr int ZwAccelShift = ShiftMask;
constexpr int ZwAccelControl = ControlMask;
constexpr int ZwAccelAlt = Mod1Mask;
// The state bits compared for accelerators given as text.
constexpr int ZwAccelTextMask = ZwAccelShift | ZwAccelControl | ZwAccelAlt;

// Replaces the widget's accelerator by the one parsed from text (compared
// under ZwAccelTextMask); an empty or null text removes it. A text whose key
// has no keysym, or whose keysym has no key on the keyboard, is refused after
// the "Unknown keysym string: " line on standard error; the widget's
// accelerator is then left as it was. Returns whether the accelerator was
// set (or removed, for an empty text).
bool ZwAddAccelerator(Widget widget, const char* text);
bool ZwAddAcceleratorKeysym(Widget widget, KeySym keysym, int modifiers, int mask);
void ZwRemoveAccelerator(Widget widget);

// Reads accelerator text: modifier words ("Ctrl" or "c", "Shift" or "s",
// "Alt", "Meta" or "a"; "None" and other words add nothing), then five
// characters that are skipped ("<Key>"), then the key name ("Esc" stands
// for Escape). "<Key>Esc" is Escape with no modifiers; "Ctrl Shift<Key>s"
// is s with modifiers 5. False, after the "Unknown keysym string: " line,
// when the text has no '<' or the key name no keysym.
bool ZwParseAccelerator(const char* text, KeySym* keysym, int* modifiers);

// Asked before an accelerator fires; returning False drops the key.
using ZwAcceleratorFilter = Boolean (*)(Widget widget, KeySym keysym, int modifiers, int mask,
                                        XtPointer clientData);
void ZwSetAcceleratorFilter(ZwAcceleratorFilter filter, XtPointer clientData);
// With debugging on, ZwAcceleratorLog writes "accel: " and the message to
// the log file.
void ZwSetAcceleratorDebug(bool on);
bool ZwAcceleratorDebug();
void ZwAcceleratorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The number of shells that have a registry record (for tests: 0 once every
// shell with accelerators is destroyed).
int ZwAcceleratorShellCount();
// The number of active grabs on the shell (each covers the eight lock
// combinations).
int ZwAcceleratorGrabCount(Widget shell);
