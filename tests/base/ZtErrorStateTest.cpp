#include "base/ZtErrorState.h"

#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The report of a state as text, and what reportTo returned.
std::string reportOf(ZtErrorState& es, bool* wasError = nullptr) {
    std::ostringstream os;
    bool r = es.reportTo(os);
    if (wasError)
        *wasError = r;
    return os.str();
}

using vtest::messagesOf;

const char* const kHundred =
    "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi "
    "abcdefghi.";

class GlobalState : public vtest::GlobalErrorsCleared {
protected:
    void TearDown() override {
        vtest::GlobalErrorsCleared::TearDown();
        ZtSetCancelHook(nullptr, nullptr);
    }
};

}  // namespace

TEST(ZtErrorState, EmptyStateReportsNothing) {
    ZtErrorState es;
    EXPECT_FALSE(es.isError());
    EXPECT_FALSE(es.isWarning());
    EXPECT_FALSE(es.hasMessages());
    EXPECT_EQ(es.message(), nullptr);
    bool wasError = true;
    EXPECT_EQ(reportOf(es, &wasError), "");
    EXPECT_FALSE(wasError);
}

TEST(ZtErrorState, NewestMessageDecides) {
    ZtErrorState es;
    es.addError("first");
    EXPECT_TRUE(es.isError());
    es.addWarning("second");
    EXPECT_FALSE(es.isError());
    EXPECT_TRUE(es.isWarning());
    EXPECT_TRUE(es.hasMessages());
    es.pushError("third");
    EXPECT_TRUE(es.isError());
    EXPECT_EQ(messagesOf(es), "first\nWARNING: second\nthird\n");

    // A caller demotes the failure before explaining it in a warning.
    es.message()->setWarning();
    EXPECT_TRUE(es.isWarning());
    es.message()->setError();
    EXPECT_TRUE(es.isError());
}

TEST(ZtErrorState, ReportsByteForByte) {
    struct Case {
        const char* name;
        void (*fill)(ZtErrorState&);
        const char* report;
        bool wasError;
    };
    const Case cases[] = {
        {"single error",
         [](ZtErrorState& es) { es.error("Unable to read file '%s'.", "/tmp/a.dof"); },
         "\n\nERROR: Unable to read file '/tmp/a.dof'.\n\n", true},
        {"error under a newer error",
         [](ZtErrorState& es) {
             es.addError("Invalid datafile header id.");
             es.error("Unable to read file '%s'.", "x.dof");
         },
         "\n\nERROR: Unable to read file 'x.dof'.\n       Invalid datafile header id.\n\n", true},
        {"error under a warning",
         [](ZtErrorState& es) {
             es.addError("Bad value.");
             es.warning("Using %d instead.", 3);
         },
         "\n\nWARNING: Using 3 instead.\n         Bad value.\n\n", false},
        {"continuation lines indented by the newest kind",
         [](ZtErrorState& es) {
             es.addError("Cause\nsecond line");
             es.addWarning("Context");
         },
         "\n\nWARNING: Context\n         Cause\n         second line\n\n", false},
        {"appended line naming a file",
         [](ZtErrorState& es) {
             es.addError("Unable to read file.");
             es.appendLine("File: %s", "/data/m.dof");
         },
         "\n\nERROR: Unable to read file.\n       File: /data/m.dof\n\n", true},
        {"prepended line",
         [](ZtErrorState& es) {
             es.addError("Invalid integer value.");
             es.prependLine("Line %d:", 12);
         },
         "\n\nERROR: Line 12:\n       Invalid integer value.\n\n", true},
        {"a message long enough to wrap",
         [](ZtErrorState& es) {
             // Ten words, 100 characters: the break is the blank at column 70.
             es.error("%s", kHundred);
         },
         "\n\nERROR: abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi "
         "abcdefghi\n       abcdefghi abcdefghi abcdefghi.\n\n",
         true},
        {"an older message wraps under a warning",
         [](ZtErrorState& es) {
             es.addError(kHundred);
             es.warning("Short.");
         },
         "\n\nWARNING: Short.\n         abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi "
         "abcdefghi abcdefghi\n         abcdefghi abcdefghi abcdefghi.\n\n",
         false},
        {"line added to an empty state",
         [](ZtErrorState& es) { es.appendLine("While reading %s.", "x"); },
         "\n\nERROR: While reading x.\n\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZtErrorState es;
        c.fill(es);
        bool wasError = !c.wasError;
        EXPECT_EQ(reportOf(es, &wasError), c.report);
        EXPECT_EQ(wasError, c.wasError);
        EXPECT_FALSE(es.hasMessages());   // a report clears the state
    }
}

TEST(ZtErrorState, FileTextIsNeverAFormat) {
    ZtErrorState es;
    es.addError("100%s done %n %d");
    es.addWarning("%x");
    ZtAddErrorTo(es, "%s", "%s%s%s");
    EXPECT_EQ(messagesOf(es), "100%s done %n %d\nWARNING: %x\n%s%s%s\n");
}

// Text from a file may hold any byte: every adder keeps the control
// characters of a message escaped, so a report never sends an escape
// sequence or a carriage return to a terminal or a dialog.
TEST(ZtErrorState, ControlCharactersOfFileTextAreEscaped) {
    struct Case {
        std::string text, stored;
    };
    const Case cases[] = {
        {"Unrecognized key word \"a\x1b[2Jb\".", "Unrecognized key word \"a\\x1b[2Jb\"."},
        {"tab\there, bell\a, return\r, delete\x7f",
         "tab\\x09here, bell\\x07, return\\x0d, delete\\x7f"},
        {"two\nlines stay two", "two\nlines stay two"},
        {"t\xc3\xaate and \\x1b stay", "t\xc3\xaate and \\x1b stay"},
        {std::string("zero\0byte", 9), "zero\\x00byte"},
    };
    for (const Case& c : cases) {
        const ZtStr text(c.text.data(), static_cast<int>(c.text.size()));
        ZtErrorState es;
        es.addError(text);
        es.addWarning(text);
        ZtAddErrorTo(es, "%s", c.text.c_str());
        es.appendLine("%s", c.text.c_str());
        es.prependLine("%s", c.text.c_str());
        const std::string formatted = c.text.substr(0, c.text.find('\0'));
        const std::string formattedStored = ZtEscapeControls(formatted.c_str()).chars();
        EXPECT_EQ(messagesOf(es), c.stored + "\nWARNING: " + c.stored + "\n" + formattedStored +
                                      "\n" + formattedStored + "\n" + formattedStored + "\n")
            << c.stored;
        EXPECT_EQ(ZtEscapeControls(ZtEscapeControls(text)), ZtEscapeControls(text)) << c.stored;
        // The predicate a typed name is checked with follows the same rule.
        EXPECT_EQ(ZtHoldsControl(text, ZtNewlines::Kept), c.stored != c.text) << c.stored;
    }
    EXPECT_FALSE(ZtHoldsControl(ZtStr(), ZtNewlines::Escaped));
    EXPECT_FALSE(ZtHoldsControl("", ZtNewlines::Escaped));
    EXPECT_TRUE(ZtEscapeControls(ZtStr()).isNull());
}

// The C1 controls (U+0080 to U+009F) went through as they were: a CSI, as
// the byte 0x9b of Latin-1 text or as U+009B in UTF-8, drove a terminal
// that a report was printed on. They are escaped as the C0 controls are,
// byte by byte; UTF-8 text of other characters, whose continuation bytes
// may lie in 0x80 to 0x9f, and Latin-1 letters are kept.
TEST(ZtErrorState, C1ControlsAreEscapedAndOtherTextKept_TheyWentThroughRaw) {
    struct Case {
        const char* what;
        std::string text, escaped;
    };
    const Case cases[] = {
        {"a lone CSI byte", "a\x9b[2Jb", "a\\x9b[2Jb"},
        {"U+009B in UTF-8", "a\xc2\x9b[2Jb", "a\\xc2\\x9b[2Jb"},
        {"the ends of the C1 range in UTF-8", "\xc2\x80 to \xc2\x9f", "\\xc2\\x80 to \\xc2\\x9f"},
        {"lone bytes at the ends of the range", "\x80 to \x9f", "\\x80 to \\x9f"},
        {"a next line byte at the end", "line\x85", "line\\x85"},
        {"the C0 controls as before", "\x1b[0m\x7f", "\\x1b[0m\\x7f"},
        {"U+00A0 past the range", "no\xc2\xa0-break", "no\xc2\xa0-break"},
        {"UTF-8 letters", "t\xc3\xaate \xc3\xa9t\xc3\xa9 \xc3\x9b",
         "t\xc3\xaate \xc3\xa9t\xc3\xa9 \xc3\x9b"},
        {"continuation bytes 0x80 to 0x9f of longer sequences",
         "\xe2\x80\x9cq\xe2\x80\x9d \xf0\x9f\x98\x80",
         "\xe2\x80\x9cq\xe2\x80\x9d \xf0\x9f\x98\x80"},
        {"Latin-1 letters", "caf\xe9 \xc0\xff\xa0", "caf\xe9 \xc0\xff\xa0"},
        {"a sequence the text ends in", "x\xe2\x80", "x\xe2\\x80"},
        {"a sequence cut short", "\xe2\x80x", "\xe2\\x80x"},
        {"an overlong CSI", "\xc0\x9b \xe0\x82\x9b", "\xc0\\x9b \xe0\\x82\\x9b"},
        {"a surrogate", "\xed\xa0\x80", "\xed\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\xf4\\x90\\x80\\x80"},
        {"a Latin-1 letter before a CSI", "\xc2\x9b", "\\xc2\\x9b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZtStr text(c.text.data(), static_cast<int>(c.text.size()));
        EXPECT_EQ(vtest::bytesOf(ZtEscapeControls(text)), c.escaped);
        EXPECT_EQ(vtest::bytesOf(ZtEscapeControls(text, ZtNewlines::Escaped)), c.escaped);
        const ZtStr once(c.escaped.data(), static_cast<int>(c.escaped.size()));
        EXPECT_EQ(vtest::bytesOf(ZtEscapeControls(once)), c.escaped) << "escaped twice";
        EXPECT_EQ(ZtHoldsControl(text, ZtNewlines::Kept), c.escaped != c.text);
        ZtErrorState es;
        es.addError(text);
        EXPECT_EQ(vtest::bytesOf(es.message()->text()), c.escaped) << "a message";
    }
}

TEST(ZtErrorState, FormattedTextIsCutAt1023Characters) {
    ZtErrorState es;
    std::string longText(2000, 'x');
    es.error("%s", longText.c_str());
    EXPECT_EQ(es.message()->text().length(), 1023);
    ZtAddWarningTo(es, "%s!", longText.c_str());
    EXPECT_EQ(es.message()->text().length(), 1023);
    EXPECT_TRUE(es.isWarning());
}

TEST(ZtErrorState, CopiesAreDeep) {
    ZtErrorState a;
    a.addError("one");
    a.addWarning("two");
    a.addError("three");
    ZtErrorState b(a);
    b.clear();
    EXPECT_EQ(messagesOf(a), "one\nWARNING: two\nthree\n");

    ZtErrorState c;
    c.addError("old");
    c = a;
    EXPECT_EQ(messagesOf(c), "one\nWARNING: two\nthree\n");
    c.message()->next()->appendLine("more");
    EXPECT_EQ(messagesOf(a), "one\nWARNING: two\nthree\n");
    c = *&c;
    EXPECT_EQ(messagesOf(c), "one\nWARNING: two\nmore\nthree\n");

    ZtErrorMessage copy(*a.message());
    EXPECT_TRUE(copy.hasNext());
    copy.deleteNext();
    EXPECT_FALSE(copy.hasNext());
    EXPECT_EQ(messagesOf(a), "one\nWARNING: two\nthree\n");
}

TEST(ZtErrorMessage, PrintingDirectly) {
    ZtErrorMessage older(false, "cause", nullptr);
    ZtErrorMessage m(true, "head", new ZtErrorMessage(older));
    std::ostringstream os;
    m.print(os, 1);
    EXPECT_EQ(os.str(), "\n\nWARNING: head\n         cause\n\n");
    EXPECT_EQ(std::string(m.format().chars()), os.str());

    std::ostringstream custom;
    ZtErrorMessage::printChain(custom, &m, "NOTE: ", 1);
    // Continuation lines follow the head's kind, older messages the prefix.
    EXPECT_EQ(custom.str(), "\n\nNOTE: head\n      cause\n\n");

    std::ostringstream bad;
    ZtErrorMessage::printChain(bad, &m, nullptr, 1);
    EXPECT_TRUE(bad.bad());

    std::ostringstream unwrapped, wrapped;
    ZtErrorMessage::printText(unwrapped, false, kHundred, 1);
    EXPECT_EQ(unwrapped.str(), kHundred);
    ZtErrorMessage::printText(wrapped, true, kHundred, 0);
    EXPECT_EQ(wrapped.str(),
              "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi\n"
              "         abcdefghi abcdefghi abcdefghi.");

    std::ostringstream text;
    ZtErrorMessage::printText(text, false, "a\nb", 1);
    EXPECT_EQ(text.str(), "a\n       b");

    ZtErrorMessage empty;
    EXPECT_TRUE(empty.isError());
    EXPECT_TRUE(empty.text().isNull());
    empty.appendLine("x");
    EXPECT_STREQ(empty.text().chars(), "\nx");
}

TEST_F(GlobalState, GlobalAddersAndReports) {
    ZtError("Cannot open '%s'.", "a");
    ZtAddWarning("%d literal");
    ZtAddError("plain");
    ZtWarning("w%d", 2);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Cannot open 'a'.\nWARNING: %d literal\nplain\nWARNING: w2\n");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(ZtReportErrors());
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out,
              "\n\nWARNING: w2\n         plain\n         %d literal\n         Cannot open "
              "'a'.\n\n");
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(GlobalState, ReportErrorsWithAddsContextOnlyOverAnError) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ZtReportErrorsWith("Unable to load %s.", "m.dof"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    ZtWarning("Odd value.");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ZtReportErrorsWith("Unable to load %s.", "m.dof"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n\nWARNING: Odd value.\n\n");

    ZtError("Invalid datafile.");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ZtReportErrorsWith("Unable to load %s.", "m.dof"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n\nERROR: Unable to load m.dof.\n       Invalid datafile.\n\n");
}

TEST_F(GlobalState, CancelCheckpoint) {
    EXPECT_FALSE(ZtCheckCanceled());
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    int asked = 0;
    ZtSetCancelHook([](void* data) { return ++*static_cast<int*>(data) > 1; }, &asked);
    EXPECT_FALSE(ZtCheckCanceled());
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    EXPECT_TRUE(ZtCheckCanceled());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Canceled.\n");
}

// A reader judges itself by what it added, not by the newest message: an
// error followed by a warning is still a failure, and what stood in the state
// before the mark does not count.
TEST(ZtErrorMark, ErrorAddedSinceTheMark) {
    struct Case {
        const char* before;   // messages present at the mark, oldest first
        const char* after;    // messages added after it, oldest first
        bool clearBetween;
        bool errorAdded;
        bool messageAdded;
    };
    const Case cases[] = {
        {"", "", false, false, false},
        {"E", "", false, false, false},
        {"", "E", false, true, true},
        {"", "EW", false, true, true},
        {"", "W", false, false, true},
        {"E", "W", false, false, true},
        {"W", "WEWW", false, true, true},
        {"E", "", true, false, false},
        {"E", "E", true, true, true},
    };
    for (const Case& c : cases) {
        ZtErrorState es;
        for (const char* p = c.before; *p; ++p)
            *p == 'E' ? es.addError("x") : es.addWarning("x");
        ZtErrorMark mark(es);
        if (c.clearBetween)
            es.clear();
        for (const char* p = c.after; *p; ++p)
            *p == 'E' ? es.addError("y") : es.addWarning("y");
        SCOPED_TRACE(std::string(c.before) + "|" + c.after);
        EXPECT_EQ(mark.errorAdded(), c.errorAdded);
        EXPECT_EQ(mark.messageAdded(), c.messageAdded);
    }
}

TEST(ZtErrorMark, CopiedChainIsNotNew) {
    ZtErrorState source;
    source.addError("old");
    ZtErrorState es;
    ZtErrorMark mark(es);
    ZtErrorState copy(source);
    EXPECT_FALSE(ZtErrorMark(copy).errorAdded());
    es.addWarning("w");
    EXPECT_FALSE(mark.errorAdded());
}
