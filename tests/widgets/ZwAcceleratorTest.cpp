// Reading accelerator texts, without X.
#include <gtest/gtest.h>   // before the X headers, which define None

#include "widgets/ZwAccelerator.h"

#include <X11/keysym.h>

#include <string>

namespace {

// Runs a table of texts through the parser and checks the result, keysym, modifier bits and error
// output of each. Words before the '<' add bits, five characters from the '<' on are skipped
// whatever they are, and the rest names the key.
TEST(ZwAccelerator, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        KeySym keysym;
        int modifiers;
        const char* message;
    };
    // Shift is 1, Control 4 and Alt 8, so "c s a" gives 13. Without a '<', "Ctrl a" reads both
    // words as modifiers, 4 + 8 = 12, and has no key.
    const Case cases[] = {
        {"<Key>Esc", true, XK_Escape, 0, ""},
        {"<Key>Escape", true, XK_Escape, 0, ""},
        {"Ctrl Shift<Key>s", true, XK_s, 5, ""},
        {"c s a<Key>F1", true, XK_F1, 13, ""},
        {"Alt<Key>x", true, XK_x, 8, ""},
        {"Meta <Key>x", true, XK_x, 8, ""},
        {"  None <Key>Return", true, XK_Return, 0, ""},
        {"Hyper Ctrl<Key>a", true, XK_a, 4, ""},           // unknown words add nothing
        {"ctrl<Key>a", true, XK_a, 0, ""},                 // words are case-sensitive
        {"<KeyPress>a", false, NoSymbol, 0, "Unknown keysym string: ress>a\n"},   // five skipped
        {"<Btn>Esc", true, XK_Escape, 0, ""},
        {"<Key>Bogus", false, NoSymbol, 0, "Unknown keysym string: Bogus\n"},
        {"<Key>", false, NoSymbol, 0, "Unknown keysym string: \n"},
        {"<K", false, NoSymbol, 0, "Unknown keysym string: \n"},
        {"Ctrl a", false, NoSymbol, 12, "Unknown keysym string: \n"},   // no '<': no key
        {"", false, NoSymbol, 0, "Unknown keysym string: \n"},
    };
    for (const Case& c : cases) {
        // Starting values that no case expects, so a failed parse must also write both outputs.
        KeySym keysym = 12345;
        int modifiers = -1;
        testing::internal::CaptureStderr();
        bool ok = ZwParseAccelerator(c.text, &keysym, &modifiers);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(keysym, c.keysym) << c.text;
        EXPECT_EQ(modifiers, c.modifiers) << c.text;
        EXPECT_EQ(err, c.message) << c.text;
    }
}

}  // namespace
