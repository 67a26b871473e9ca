/*
 * Translates between X keysyms, their X names and readable labels, using one static table plus a
 * rule for the letters A to Z in either case. Both directions share this order: the table is
 * searched first, and a letter is considered when no row matches. Text lookups pass through one
 * helper that is told which column to compare, so names and labels follow the same rules. Nothing
 * here changes after start-up, so the functions can be called in any order.
 */
#include "widgets/ZwKeyNames.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>

namespace {

// xName must be filled in for each row: it is what the key shows when label is null, and name
// lookups compare against it.
struct KeyName {
    KeySym keysym;
    const char* xName;
    const char* label;  // null: the X name is the label
};

// Searched from the first row: where two rows share a label ("Tab"), the
// first one is found.
const KeyName kKeys[] = {
    {XK_KP_Begin, "KP_Begin", "Keypad Begin"},
    {XK_KP_End, "KP_End", "Keypad End"},
    {XK_KP_Home, "KP_Home", "Keypad Home"},
    {XK_KP_Enter, "KP_Enter", "Keypad Enter"},
    {XK_KP_Add, "KP_Add", "Keypad +"},
    {XK_KP_Subtract, "KP_Subtract", "Keypad -"},
    {XK_KP_Multiply, "KP_Multiply", "Keypad *"},
    {XK_KP_Divide, "KP_Divide", "Keypad /"},
    {XK_KP_Left, "KP_Left", "Keypad Left"},
    {XK_KP_Right, "KP_Right", "Keypad Right"},
    {XK_KP_Up, "KP_Up", "Keypad Up"},
    {XK_KP_Down, "KP_Down", "Keypad Down"},
    {XK_KP_Page_Up, "KP_Page_Up", "Keypad Page Up"},
    {XK_KP_Page_Down, "KP_Page_Down", "Keypad Page Down"},
    {XK_KP_Insert, "KP_Insert", "Keypad Insert"},
    {XK_KP_Delete, "KP_Delete", "Keypad Delete"},
    {XK_KP_Decimal, "KP_Decimal", "Keypad ."},
    {XK_KP_0, "KP_0", "Keypad 0"},
    {XK_KP_1, "KP_1", "Keypad 1"},
    {XK_KP_2, "KP_2", "Keypad 2"},
    {XK_KP_3, "KP_3", "Keypad 3"},
    {XK_KP_4, "KP_4", "Keypad 4"},
    {XK_KP_5, "KP_5", "Keypad 5"},
    {XK_KP_6, "KP_6", "Keypad 6"},
    {XK_KP_7, "KP_7", "Keypad 7"},
    {XK_KP_8, "KP_8", "Keypad 8"},
    {XK_KP_9, "KP_9", "Keypad 9"},
    {XK_space, "space", "Space"},
    {XK_Caps_Lock, "Caps_Lock", "Caps Lock"},
    {XK_BackSpace, "BackSpace", "Backspace"},
    {XK_Page_Up, "Page_Up", "Page Up"},
    {XK_Page_Down, "Page_Down", "Page Down"},
    {XK_Num_Lock, "Num_Lock", "Num Lock"},
    {XK_Scroll_Lock, "Scroll_Lock", "Scroll Lock"},
    {XK_equal, "equal", "="},
    {XK_plus, "plus", "+"},
    {XK_comma, "comma", ","},
    {XK_period, "period", "."},
    {XK_slash, "slash", "/"},
    {XK_question, "question", "?"},
    {XK_minus, "minus", "-"},
    {XK_semicolon, "semicolon", ";"},
    {XK_colon, "colon", ":"},
    {XK_less, "less", "<"},
    {XK_greater, "greater", ">"},
    {XK_asciitilde, "asciitilde", "~"},
    {XK_bar, "bar", "|"},
    {XK_braceleft, "braceleft", "{"},
    {XK_braceright, "braceright", "}"},
    {XK_bracketleft, "bracketleft", "["},
    {XK_bracketright, "bracketright", "]"},
    {XK_backslash, "backslash", "\\"},
    {XK_apostrophe, "apostrophe", "'"},
    {XK_grave, "grave", "`"},
    {XK_exclam, "exclam", "!"},
    {XK_ampersand, "ampersand", "&"},
    {XK_numbersign, "numbersign", "#"},
    {XK_dollar, "dollar", "$"},
    {XK_percent, "percent", "%"},
    {XK_at, "at", "@"},
    {XK_asciicircum, "asciicircum", "^"},
    {XK_asterisk, "asterisk", "*"},
    {XK_parenleft, "parenleft", "("},
    {XK_parenright, "parenright", ")"},
    {XK_underscore, "underscore", "_"},
    {XK_quotedbl, "quotedbl", "\""},
    {XK_Shift_L, "Shift_L", "Left Shift"},
    {XK_Shift_R, "Shift_R", "Right Shift"},
    {XK_Control_L, "Control_L", "Left Control"},
    {XK_Control_R, "Control_R", "Right Control"},
    {XK_Meta_L, "Meta_L", "Left Meta"},
    {XK_Meta_R, "Meta_R", "Right Meta"},
    {XK_Alt_L, "Alt_L", "Left Alt"},
    {XK_Alt_R, "Alt_R", "Right Alt"},
    {XK_Left, "Left", nullptr},
    {XK_Right, "Right", nullptr},
    {XK_Up, "Up", nullptr},
    {XK_Down, "Down", nullptr},
    {XK_Tab, "Tab", nullptr},
    {XK_ISO_Left_Tab, "ISO_Left_Tab", "Tab"},
    {XK_Return, "Return", nullptr},
    {XK_Escape, "Escape", nullptr},
    {XK_Home, "Home", nullptr},
    {XK_Delete, "Delete", nullptr},
    {XK_End, "End", nullptr},
    {XK_Insert, "Insert", nullptr},
    {XK_Menu, "Menu", nullptr},
    {XK_F1, "F1", nullptr},
    {XK_F2, "F2", nullptr},
    {XK_F3, "F3", nullptr},
    {XK_F4, "F4", nullptr},
    {XK_F5, "F5", nullptr},
    {XK_F6, "F6", nullptr},
    {XK_F7, "F7", nullptr},
    {XK_F8, "F8", nullptr},
    {XK_F9, "F9", nullptr},
    {XK_F10, "F10", nullptr},
    {XK_F11, "F11", nullptr},
    {XK_F12, "F12", nullptr},
    {XK_0, "0", nullptr},
    {XK_1, "1", nullptr},
    {XK_2, "2", nullptr},
    {XK_3, "3", nullptr},
    {XK_4, "4", nullptr},
    {XK_5, "5", nullptr},
    {XK_6, "6", nullptr},
    {XK_7, "7", nullptr},
    {XK_8, "8", nullptr},
    {XK_9, "9", nullptr},
    {XK_Print, "Print", nullptr},
    {XK_Pause, "Pause", nullptr},
    {XK_Execute, "Execute", nullptr},
    {XK_Break, "Break", nullptr},
    {XK_Super_L, "Super_L", "Left Super"},
    {XK_Super_R, "Super_R", "Right Super"},
};
// Adding or removing a row needs this number changed too, or the build stops here.
static_assert(sizeof kKeys / sizeof kKeys[0] == 115, "one row per key of the table");

// Also serves as the label column for keysymOf, so a row with a null label can be found by its
// label: "Escape" matches through its X name.
const char* labelOf(const KeyName& k) { return k.label ? k.label : k.xName; }

// A linear scan that returns a pointer into the static table, so the result stays valid and is not
// freed. Letters have no row and give null as well, which is why callers go on to test isLetter.
const KeyName* rowOf(KeySym keysym) {
    for (const KeyName& k : kKeys)
        if (k.keysym == keysym)
            return &k;
    return nullptr;
}

// Covers the 26 unaccented Latin letters in both cases; digits are rows of the table, and an
// accented letter such as eacute is not accepted.
bool isLetter(KeySym keysym) {
    return (keysym >= XK_A && keysym <= XK_Z) || (keysym >= XK_a && keysym <= XK_z);
}

// Call it only after isLetter: the cast keeps just the low byte, which is the character itself for
// these keysyms. XK_q (0x71) becomes 0x51, the text "Q".
ZtStr letterText(KeySym keysym) {
    char text[2] = {static_cast<char>(ZwKeyUpper(keysym)), '\0'};
    return text;
}

// The column function picks the text a row is compared by. On failure *keysym is left untouched,
// so callers must look at the result before using it.
bool keysymOf(const ZtStr& text, const char* (*column)(const KeyName&), KeySym* keysym) {
    if (text.isNull())
        return false;
    // Comparison is exact, including case and spaces: "Page Up" matches as a label, "page up" does
    // not.
    for (const KeyName& k : kKeys)
        if (text == column(k)) {
            *keysym = k.keysym;
            return true;
        }
    // Keysyms of these letters equal their character codes, so the byte can be used directly.
    // Going through unsigned char keeps a byte above 127 from turning into a huge keysym where
    // char is signed.
    if (text.length() == 1 && isLetter(static_cast<unsigned char>(text.chars()[0]))) {
        *keysym = static_cast<unsigned char>(text.chars()[0]);
        return true;
    }
    return false;
}

}  // namespace

bool ZwIsNamedKey(KeySym keysym) { return rowOf(keysym) || isLetter(keysym); }

// Hyper_L and Hyper_R count as modifiers although they have no row in the table. Caps_Lock,
// Num_Lock, Super_L and Super_R have rows but do not count, so they keep their labels when
// modifier keys are not allowed.
bool ZwIsModifierKey(KeySym keysym) {
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
    case XK_Control_L:
    case XK_Control_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Hyper_L:
    case XK_Hyper_R: return true;
    default: return false;
    }
}

ZtStr ZwKeyLabel(KeySym keysym, bool modifierKeysAllowed) {
    // Has to come before the table search, because Shift, Control, Meta and Alt have rows and
    // would otherwise get their labels.
    if (!modifierKeysAllowed && ZwIsModifierKey(keysym))
        return ZtStr();
    if (const KeyName* k = rowOf(keysym))
        return labelOf(*k);
    if (isLetter(keysym))
        return letterText(keysym);
    return ZtStr();
}

// Takes no account of modifiers: Shift_L gives its name here even where ZwKeyLabel was told to
// refuse it.
ZtStr ZwKeyName(KeySym keysym) {
    if (const KeyName* k = rowOf(keysym))
        return k->xName;
    if (isLetter(keysym))
        return letterText(keysym);
    return ZtStr();
}

bool ZwKeysymOfName(const ZtStr& name, KeySym* keysym) {
    return keysymOf(
        name, [](const KeyName& k) { return k.xName; }, keysym);
}

// A letter does not survive the round trip in lower case: XK_q has the label "Q", and "Q" gives
// back XK_Q. Compare through ZwKeyUpper where case should not matter.
bool ZwKeysymOfLabel(const ZtStr& label, KeySym* keysym) {
    return keysymOf(label, labelOf, keysym);
}

// The offset arithmetic relies on both alphabets being contiguous in keysym values: XK_c is 2 past
// XK_a and so becomes 2 past XK_A, which is XK_C.
KeySym ZwKeyUpper(KeySym keysym) {
    return keysym >= XK_a && keysym <= XK_z ? keysym - XK_a + XK_A : keysym;
}

// XLookupString applies the event's modifier state, so Shift with the q key gives XK_Q rather than
// XK_q. The translated characters in text are not used.
KeySym ZwEventKeysym(XKeyEvent* event) {
    char text[40];
    KeySym keysym = NoSymbol;
    XLookupString(event, text, sizeof text, &keysym, nullptr);
    return keysym;
}
