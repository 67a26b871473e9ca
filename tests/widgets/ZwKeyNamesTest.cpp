// Key names: labels and X names of the keys the shortcut table can use,
// both directions, letters by rule.
#include <gtest/gtest.h>

#include "widgets/ZwKeyNames.h"

#include <X11/keysym.h>

#include <string>

namespace {

// A null ZtStr turns into "(null)", so the comparisons can tell a lookup that found nothing from
// one that gave an empty string.
std::string text(const ZtStr& s) { return s.isNull() ? "(null)" : s.chars(); }

struct KeyCase {
    KeySym keysym;
    const char* xName;
    const char* label;
};

// Each row must hold in both directions. A keysym that shares its label with another fits here
// only if the label lookup returns that very keysym; ISO_Left_Tab, labelled "Tab" like Tab itself,
// would not.
const KeyCase kKeys[] = {
    {XK_KP_Add, "KP_Add", "Keypad +"}, {XK_KP_Decimal, "KP_Decimal", "Keypad ."},
    {XK_KP_7, "KP_7", "Keypad 7"},     {XK_F5, "F5", "F5"},
    {XK_space, "space", "Space"},      {XK_Page_Down, "Page_Down", "Page Down"},
    {XK_quotedbl, "quotedbl", "\""},   {XK_backslash, "backslash", "\\"},
    {XK_grave, "grave", "`"},          {XK_5, "5", "5"},
    {XK_Escape, "Escape", "Escape"},   {XK_Super_R, "Super_R", "Right Super"},
    {XK_Break, "Break", "Break"},
};

TEST(ZwKeyNames, TableKeysHaveTheirNameAndLabelBothWays) {
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.xName);
        EXPECT_EQ(text(ZwKeyName(c.keysym)), c.xName);
        EXPECT_EQ(text(ZwKeyLabel(c.keysym, false)), c.label);
        // Reset before each lookup, so that one returning true without storing a keysym is caught.
        KeySym k = NoSymbol;
        EXPECT_TRUE(ZwKeysymOfName(c.xName, &k));
        EXPECT_EQ(k, c.keysym);
        k = NoSymbol;
        EXPECT_TRUE(ZwKeysymOfLabel(c.label, &k));
        EXPECT_EQ(k, c.keysym);
    }
}

TEST(ZwKeyNames, LettersAreNamedByRuleAndFoundInTheirCase) {
    EXPECT_EQ(text(ZwKeyLabel(XK_q, false)), "Q");
    EXPECT_EQ(text(ZwKeyLabel(XK_Q, false)), "Q");
    // A lower-case letter does not survive the round trip: XK_z is named "Z", and looking up a
    // capital gives the capital's keysym, as "X" gives XK_X below.
    EXPECT_EQ(text(ZwKeyName(XK_z)), "Z");
    KeySym k = NoSymbol;
    EXPECT_TRUE(ZwKeysymOfLabel("x", &k));
    EXPECT_EQ(k, static_cast<KeySym>(XK_x));
    EXPECT_TRUE(ZwKeysymOfName("X", &k));
    EXPECT_EQ(k, static_cast<KeySym>(XK_X));
    // Near misses: "5x" starts with the valid name "5", "Keypad" is just the start of labels such
    // as "Keypad 7", and "kp_add" differs from a name in case alone.
    for (const char* bad : {"xy", "", "5x", "Keypad", "kp_add", "1a"}) {
        // The marker value shows that a failed lookup leaves the caller's keysym untouched.
        k = 42;
        EXPECT_FALSE(ZwKeysymOfLabel(bad, &k)) << bad;
        EXPECT_FALSE(ZwKeysymOfName(bad, &k)) << bad;
        EXPECT_EQ(k, 42u) << bad;
    }
    EXPECT_FALSE(ZwKeysymOfLabel(ZtStr(), &k));
}

TEST(ZwKeyNames, TabLabelFindsTabNotIsoLeftTab) {
    KeySym k = NoSymbol;
    ASSERT_TRUE(ZwKeysymOfLabel("Tab", &k));
    EXPECT_EQ(k, static_cast<KeySym>(XK_Tab));
    EXPECT_EQ(text(ZwKeyLabel(XK_ISO_Left_Tab, false)), "Tab");
    EXPECT_EQ(text(ZwKeyName(XK_ISO_Left_Tab)), "ISO_Left_Tab");
}

TEST(ZwKeyNames, ModifierKeysHaveLabelsOnlyWhenAllowed) {
    struct {
        KeySym keysym;
        const char* label;
    } cases[] = {{XK_Control_R, "Right Control"},
                 {XK_Shift_L, "Left Shift"},
                 {XK_Alt_R, "Right Alt"},
                 {XK_Meta_L, "Left Meta"}};
    for (const auto& c : cases) {
        EXPECT_EQ(text(ZwKeyLabel(c.keysym, true)), c.label);
        EXPECT_EQ(text(ZwKeyLabel(c.keysym, false)), "(null)");
        EXPECT_TRUE(ZwIsModifierKey(c.keysym));
        EXPECT_TRUE(ZwIsNamedKey(c.keysym));
    }
    KeySym k = NoSymbol;
    ASSERT_TRUE(ZwKeysymOfName("Control_L", &k));
    EXPECT_EQ(k, static_cast<KeySym>(XK_Control_L));
    // Being a modifier and having a name are separate: Hyper_L is a modifier without a name,
    // Caps_Lock has a name but is no modifier.
    EXPECT_TRUE(ZwIsModifierKey(XK_Hyper_L));
    EXPECT_FALSE(ZwIsModifierKey(XK_Caps_Lock));
}

TEST(ZwKeyNames, KeysOutsideTheTableHaveNoNames) {
    for (KeySym k : {static_cast<KeySym>(XK_F13), static_cast<KeySym>(XK_Hyper_L),
                     static_cast<KeySym>(XK_adiaeresis), static_cast<KeySym>(NoSymbol)}) {
        EXPECT_FALSE(ZwIsNamedKey(k)) << k;
        EXPECT_TRUE(ZwKeyName(k).isNull()) << k;
        // Modifiers are allowed in this call, so Hyper_L gets a null label for want of an entry
        // and not because of the flag.
        EXPECT_TRUE(ZwKeyLabel(k, true).isNull()) << k;
    }
}

TEST(ZwKeyNames, KeyUpperChangesOnlyLowerCaseLetters) {
    EXPECT_EQ(ZwKeyUpper(XK_a), static_cast<KeySym>(XK_A));
    EXPECT_EQ(ZwKeyUpper(XK_z), static_cast<KeySym>(XK_Z));
    // XK_adiaeresis is a lower-case letter too, yet it must stay as it is.
    for (KeySym k : {XK_5, XK_A, XK_F1, XK_KP_Add, XK_bracketleft, XK_adiaeresis})
        EXPECT_EQ(ZwKeyUpper(k), k);
}

// Every X name of the table is the standard name of its keysym.
TEST(ZwKeyNames, XNamesAreTheStandardNamesOfTheirKeysyms) {
    const char* names[] = {"KP_Begin",    "KP_Page_Up", "KP_9",      "Caps_Lock",  "BackSpace",
                           "Num_Lock",    "asciitilde", "braceleft", "apostrophe", "numbersign",
                           "asciicircum", "underscore", "Control_R", "Meta_R",     "ISO_Left_Tab",
                           "Menu",        "F12",        "0",         "Print",      "Execute",
                           "Super_L"};
    for (const char* name : names) {
        KeySym k = NoSymbol;
        ASSERT_TRUE(ZwKeysymOfName(name, &k)) << name;
        // Xlib is the independent reference here: a name paired with the wrong keysym would still
        // pass a round trip through the table alone.
        EXPECT_EQ(k, XStringToKeysym(name)) << name;
        EXPECT_EQ(text(ZwKeyName(k)), name);
    }
}

}  // namespace
