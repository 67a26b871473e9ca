// Key names: for every key the keyboard shortcut table may use, its X keysym
// name (for accelerator texts) and a label for people ("Keypad +", "Page
// Up", "Right Control"), shown in menus and stored in the shortcut file.
// Letters are not in the table; they are handled by rule (the label of q is
// "Q"). Not a general keysym printer: other keys have no name here.
#pragma once

#include "base/ZtStr.h"

#include <X11/Xlib.h>

// Whether the key has a name here: a key of the table or a letter.
bool ZwIsNamedKey(KeySym keysym);
// Shift_L, Shift_R, Control_L, Control_R, Meta_L, Meta_R, Alt_L, Alt_R,
// Hyper_L, Hyper_R.
bool ZwIsModifierKey(KeySym keysym);

// The key's label; a letter gives its upper-case letter. With
// modifierKeysAllowed false a modifier key has no label, and neither has a
// key without a name: both give a null string.
ZtStr ZwKeyLabel(KeySym keysym, bool modifierKeysAllowed);
// The key's X name; a letter gives its upper-case letter; null for a key
// without a name.
ZtStr ZwKeyName(KeySym keysym);
// The first key whose X name (label) equals the text, else a text of one
// letter gives that letter (its case kept); false otherwise.
bool ZwKeysymOfName(const ZtStr& name, KeySym* keysym);
bool ZwKeysymOfLabel(const ZtStr& label, KeySym* keysym);
// a to z become A to Z; every other keysym is returned as it is.
KeySym ZwKeyUpper(KeySym keysym);
// The keysym of a key event, as XLookupString gives it.
KeySym ZwEventKeysym(XKeyEvent* event);
