// The shortcut table's records without widgets: texts, refused keys and the
// withdrawals that focused text fields switch on.
#include "tests/support/ErrorStateSupport.h"
#include "tests/widgets/ShortCutTestSupport.h"

#include "base/ZtLog.h"
#include "tests/support/TestSupport.h"
#include "widgets/ZwAccelerator.h"
#include "widgets/ZwShortCuts.h"

#include <X11/keysym.h>

namespace {

// Tests the records and the switches that withdraw keys without opening a window. Most tests fill
// the process-wide table through its functions and compare its text form, in which a record reads
// name=keys; and a transient one is marked. The withdrawal switches are global too, and clearing
// the table resets them, so the fixture clears it before and after each test. A refused key must
// leave both a message and an unchanged table.
class ZwShortCutsTest : public vtest::GlobalErrorsCleared {
protected:
    void SetUp() override {
        vtest::GlobalErrorsCleared::SetUp();
        vtest::clearShortCuts();
    }
    void TearDown() override {
        vtest::clearShortCuts();
        vtest::GlobalErrorsCleared::TearDown();
    }
};

// Makes a free-standing record that is not in the table, for the text methods and as input to
// ZwSetShortCuts.
ZwShortCut shortCut(KeySym key, int modifiers, const char* name = "fn") {
    ZwShortCut s;
    s.function = name;
    s.key = key;
    s.modifiers = modifiers;
    return s;
}

using vtest::A;
using vtest::C;
using vtest::S;

TEST_F(ZwShortCutsTest, TextsOfARecord) {
    struct {
        KeySym key;
        int modifiers;
        const char* accelerator;
        const char* display;
    } cases[] = {
        {XK_F1, C | A, "Ctrl Alt<Key>F1", "Ctrl+Alt+F1"},
        {XK_KP_Add, 0, "None<Key>KP_Add", "Keypad +"},
        {XK_s, C, "Ctrl<Key>S", "Ctrl+S"},
        {XK_S, S | C | A, "Shift Ctrl Alt<Key>S", "Shift+Ctrl+Alt+S"},
        {XK_period, S, "Shift<Key>period", "Shift+."},
        {XK_Page_Up, 16, "None<Key>Page_Up", "Page Up"},  // Mod2 has no word
    };
    // The accelerator text is a Motif specification, where "None" stands when no known modifier is
    // set; the display text leaves that part out. The modifier value 16 adds no word, so Page_Up
    // reads as if it had none.
    for (const auto& c : cases) {
        ZwShortCut s = shortCut(c.key, c.modifiers);
        EXPECT_EQ(std::string(s.acceleratorSpec().chars()), c.accelerator);
        EXPECT_EQ(std::string(s.displayText().chars()), c.display);
    }
    ZwShortCut help = shortCut(XK_F1, C, "Help");
    // The name is filled up to 52 columns: 4 letters and 48 spaces, then the key.
    EXPECT_EQ(std::string(help.listLine().chars()), "Help" + std::string(48, ' ') + "Ctrl+F1");
    ZwShortCut longName = shortCut(XK_F2, 0, std::string(60, 'x').c_str());
    // A name of 60 characters is cut to 52, so the key still starts in the same column.
    EXPECT_EQ(std::string(longName.listLine().chars()), std::string(52, 'x') + "F2");
    // Without a key the name is not padded.
    EXPECT_EQ(std::string(shortCut(NoSymbol, 0, "Quit").listLine().chars()), "Quit");
}

TEST_F(ZwShortCutsTest, KeysWithoutNamesAndModifierKeysAreRefused) {
    EXPECT_TRUE(ZwDefineShortCut("ok", XK_F5, 0));
    EXPECT_FALSE(ZwDefineShortCut("ctrl", XK_Control_L, C));
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState),
              "A modifier key cannot be the short cut of \"ctrl\".\n");
    ZtGlobalErrorState.clear();
    EXPECT_FALSE(ZwDefineShortCut("f13", XK_F13, 0));
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState),
              "Key 0xffca has no name and cannot be the short cut of \"f13\".\n");
    ZtGlobalErrorState.clear();
    // Changing a key and replacing records from an array refuse the same kinds of key as defining
    // one, so each way in is tried.
    EXPECT_FALSE(ZwSetShortCutKey("ok", XK_Hyper_R, 0));
    ZtGlobalErrorState.clear();
    ZtArray<ZwShortCut> given;
    given.resize(1);
    given.items[0] = shortCut(XK_adiaeresis, 0, "ok");
    EXPECT_FALSE(ZwSetShortCuts(given));
    ZtGlobalErrorState.clear();
    // "ok" keeps F5, and the refused definitions have left no records "ctrl" or "f13" behind.
    EXPECT_EQ(vtest::shortCutKeys(), "ok=F5;");

    EXPECT_FALSE(ZwIsShortCutKeyAllowed(XK_Caps_Lock));
    // This check is stricter than ZwDefineShortCut, which accepts a backslash with modifiers in
    // the file tests.
    EXPECT_FALSE(ZwIsShortCutKeyAllowed(XK_backslash));
    EXPECT_TRUE(ZwIsShortCutKeyAllowed(XK_F1));
}

TEST_F(ZwShortCutsTest, RecordsAreAddedChangedAndRemovedByName) {
    ZwDefineShortCut("Save", XK_s, C);
    ZwAddShortCut("Open");
    ZwAddTransientShortCut("Tmp");
    // A name can stand twice, once kept and once transient, so a lookup by name must also know
    // which kind is meant.
    ZwAddTransientShortCut("Save");  // a transient record of the same name
    EXPECT_TRUE(ZwHasShortCut("Tmp"));
    EXPECT_FALSE(ZwHasShortCut("tmp"));
    EXPECT_EQ(vtest::shortCutKeys(), "Save=Ctrl+S;Open=;Tmp=(transient);Save=(transient);");

    EXPECT_TRUE(ZwSetShortCutKey("Open", XK_o, C | S));
    ZwClearShortCutKey("Save");
    EXPECT_EQ(vtest::shortCutKeys(), "Save=;Open=Shift+Ctrl+O;Tmp=(transient);Save=(transient);");
    ZwResetShortCuts();
    // "Open" was added without a key, so its reset empties it again, while "Save" returns to
    // Ctrl+S.
    EXPECT_EQ(vtest::shortCutKeys(), "Save=Ctrl+S;Open=;Tmp=(transient);Save=(transient);");

    ZwRemoveTransientShortCut("Save");
    ZwRemoveShortCut("Tmp");  // kept ones only: the transient stays
    EXPECT_EQ(vtest::shortCutKeys(), "Save=Ctrl+S;Open=;Tmp=(transient);");
    // "Tmp" is transient and has no widget, so it goes. "Open" stays although it has no key,
    // because it is kept.
    ZwRemoveUnusedShortCuts();
    EXPECT_EQ(vtest::shortCutKeys(), "Save=Ctrl+S;Open=;");

    ZtArray<ZwShortCut> all;
    ZwGetShortCuts(all);
    ASSERT_EQ(all.count, 2);
    all.items[1].key = XK_F3;
    // The keep flag travels with the array too: "Open" becomes transient below.
    all.items[1].keep = false;
    ZtArray<ZwShortCut> withUnknown;
    withUnknown.resize(3);
    withUnknown.items[0] = all.items[0];
    withUnknown.items[1] = all.items[1];
    withUnknown.items[2] = shortCut(XK_F4, 0, "Missing");
    // Records are matched by name. "Missing" is not in the table and is skipped without an error
    // or a new record.
    EXPECT_TRUE(ZwSetShortCuts(withUnknown));
    EXPECT_EQ(vtest::shortCutKeys(), "Save=Ctrl+S;Open=F3(transient);");
}

// Which records a focused field of each kind withdraws.
TEST_F(ZwShortCutsTest, WithdrawalsByFieldKind) {
    struct {
        KeySym key;
        int modifiers;
        const char* name;
    } keys[] = {
        {XK_s, C, "Ctrl+S"},       {XK_F5, 0, "F5"},          {XK_F5, S, "Shift+F5"},
        {XK_period, 0, "."},       {XK_period, S, "Shift+."}, {XK_5, 0, "5"},
        {XK_5, S, "Shift+5"},      {XK_e, S, "Shift+E"},      {XK_e, C, "Ctrl+E"},
        {XK_KP_3, S, "Shift+KP3"}, {XK_KP_Add, 0, "KP+"},     {XK_minus, 0, "-"},
        {XK_Home, 0, "Home"},      {XK_Home, C, "Ctrl+Home"}, {XK_colon, C, "Ctrl+:"},
        {XK_F2, A, "Alt+F2"},
    };
    for (const auto& k : keys)
        ZwDefineShortCut(k.name, k.key, k.modifiers);

    // Lists the names of the withdrawn records. The states are indexed like the table, so the keys
    // must have been defined in this order into an empty table.
    auto withdrawn = [&] {
        std::string out;
        ZtDArray<bool> states = ZwShortCutSuppression();
        for (int i = 0; i < states.count; ++i)
            if (states.items[i])
                out += std::string(keys[i].name) + " ";
        return out;
    };
    EXPECT_EQ(withdrawn(), "");
    ZwSuppressPlainShortCuts(true);
    // The first two flags stay off, so combinations with Ctrl or Alt remain usable while text is
    // typed; the last one covers those with Shift alone.
    ZwSuppressModifiedShortCuts(false, false, true);  // a text field
    EXPECT_EQ(withdrawn(), "F5 Shift+F5 . Shift+. 5 Shift+5 Shift+E Shift+KP3 KP+ - Home ");
    // Clearing also switches the text field's withdrawals off, as F5 is missing from the next
    // list. The records are gone as well and must be defined again in the same order.
    vtest::clearShortCuts();
    for (const auto& k : keys)
        ZwDefineShortCut(k.name, k.key, k.modifiers);
    ZwSuppressFloatFieldKeys(true);
    // A float field needs the point and the E of an exponent, so both are withdrawn; F5 and
    // Shift+5 are not, as they enter nothing in a number.
    EXPECT_EQ(withdrawn(), ". 5 Shift+E Shift+KP3 KP+ - Home ");
    // Each switch is turned off before the next one, since their effects would add up.
    ZwSuppressFloatFieldKeys(false);
    ZwSuppressIntFieldKeys(true);
    // An integer has neither point nor exponent, so "." and Shift+E are free again.
    EXPECT_EQ(withdrawn(), "5 Shift+KP3 KP+ - Home ");
    ZwSuppressIntFieldKeys(false);
    ZwSuppressDigitKeys(true);
    // This switch takes 5 with or without Shift and also Ctrl+:, but leaves the plus and minus
    // keys alone.
    EXPECT_EQ(withdrawn(), "5 Shift+5 Shift+KP3 Home Ctrl+: ");
    ZwSuppressDigitKeys(false);
    ZwSuppressModifiedShortCuts(true, true, false);
    EXPECT_EQ(withdrawn(), "Ctrl+S Ctrl+E Ctrl+Home Ctrl+: Alt+F2 ");
}

TEST_F(ZwShortCutsTest, LogWritesOnlyInDebugModeAndNeverReadsTheTextAsFormat) {
    vtest::TempDir dir;
    // The log path is global, so it is kept here and put back before the checks.
    ZtStr savedPath = ZtLogPath();
    ZtLogSetPath(dir.file("default.log").c_str());
    ZwShortCutLog("%s quiet", "not written");
    // With debug off the file is not even created.
    EXPECT_FALSE(vtest::fileExists(dir.file("default.log")));
    ZwSetShortCutDebug(true);
    // The text is an argument and must be written as it stands. Used as a format a second time,
    // its %s and %n would read and write through arguments that were not passed.
    ZwShortCutLog("%s", "field%s%n->text obtained focus");
    ZwSetShortCutDebug(false);
    ZwShortCutLog("after");
    std::string log = vtest::readFile(dir.file("default.log"));
    ZtLogSetPath(savedPath);
    EXPECT_NE(log.find(") short cuts: field%s%n->text obtained focus\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("quiet"), std::string::npos) << log;
    EXPECT_EQ(log.find("after"), std::string::npos) << log;
}

}  // namespace
