/*
 * Pins down how text for a number is checked, reported and shown. A validator turns text into a
 * float or int within bounds; on failure it returns false, leaves the output alone and passes one
 * message to report, which Recorder overrides to collect. The table tests give each row a fresh
 * Recorder, so its list holds that row's complaints only. The last two tests cover formatting a
 * float and comparing values as a format shows them.
 */
#include "base/ZtTextValidator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Keeps every complaint, as the widget library's error box would show it.
class Recorder : public ZtTextValidator {
public:
    explicit Recorder(const char* name) : ZtTextValidator(name) {}
    void report(const ZtStr& message) override { messages.emplace_back(message.chars()); }
    std::vector<std::string> messages;
};

// Passed as a bound, these mean no limit on that side. The lower one is -FLT_MAX because FLT_MIN
// is the smallest positive normal float, not the most negative one.
constexpr float kNoMin = -FLT_MAX;
constexpr float kNoMax = FLT_MAX;
// Differs from every value the tables expect, so an output still holding it was not written.
constexpr float kUntouched = -777.0f;

struct FloatCase {
    const char* text;
    float min, max;
    bool ok;
    float value;          // the result on success
    const char* message;  // the one complaint on failure
};

}  // namespace

TEST(ZtTextValidator, FloatCases) {
    // The bounds that are set pick the range message, not the one that was broken: 1e39 with a
    // minimum of 0 and no maximum gets the minimum's message. A leading blank is accepted and a
    // trailing one is not; inf and nan are invalid input even without bounds.
    const FloatCase cases[] = {
        {"", 0, 1, false, 0, "No value entered for Width."},
        {"abc", kNoMin, kNoMax, false, 0, "Invalid input for Width."},
        {"1.5x", kNoMin, kNoMax, false, 0, "Invalid input for Width."},
        {"1.5 ", kNoMin, kNoMax, false, 0, "Invalid input for Width."},
        {"inf", kNoMin, kNoMax, false, 0, "Invalid input for Width."},
        {"-infinity", kNoMin, kNoMax, false, 0, "Invalid input for Width."},
        {"nan", kNoMin, kNoMax, false, 0, "Invalid input for Width."},
        {"5", 0, 1, false, 0, "The valid range for Width is 0.000 - 1.000."},
        {"-1", 0, kNoMax, false, 0, "The value of Width must be greater than or equal to 0.000."},
        {"5", kNoMin, 1, false, 0, "The value of Width must be less than or equal to 1.000."},
        {"-0.25", -0.125f, 2.5f, false, 0, "The valid range for Width is -0.125 - 2.500."},
        // Bounds are inclusive, and compared before rounding to float: a
        // value just above the bound is refused although it rounds onto it.
        {"1", 0, 1, true, 1, nullptr},
        {"0", 0, 1, true, 0, nullptr},
        {"1.00000001", 0, 1, false, 0, "The valid range for Width is 0.000 - 1.000."},
        {"2.5e1", kNoMin, kNoMax, true, 25, nullptr},
        {" 3", kNoMin, kNoMax, true, 3, nullptr},
        {"-1e30", kNoMin, kNoMax, true, -1e30f, nullptr},
        // Beyond the float range: refused, never stored as an infinity.
        {"1e39", 0, kNoMax, false, 0,
         "The value of Width must be greater than or equal to 0.000."},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        Recorder v("Width");
        float out = kUntouched;
        EXPECT_EQ(v.validateFloat(c.text, &out, c.min, c.max), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.value);
            EXPECT_TRUE(v.messages.empty());
        } else {
            EXPECT_EQ(out, kUntouched);
            // Comparing the whole list also proves that there was exactly one complaint.
            EXPECT_EQ(v.messages, std::vector<std::string>{c.message});
        }
    }
}

TEST(ZtTextValidator, IntCases) {
    struct Case {
        const char* text;
        int min, max;
        bool ok;
        int value;
        const char* message;
    };
    // INT_MIN and INT_MAX stand for no limit, yet -2147483648 itself is still accepted. A number
    // too big for int, such as 99999999999, counts as invalid input and not as out of range.
    const Case cases[] = {
        {"", 1, 5, false, 0, "No value entered for Count."},
        {"7", 1, 5, false, 0, "The valid range for Count is 1 - 5."},
        {"0", 1, INT_MAX, false, 0, "The value of Count must be greater than or equal to 1."},
        {"9", INT_MIN, 5, false, 0, "The value of Count must be less than or equal to 5."},
        {"2.5", 1, 5, false, 0, "Invalid input for Count."},
        {"12x", INT_MIN, INT_MAX, false, 0, "Invalid input for Count."},
        {"0x10", INT_MIN, INT_MAX, false, 0, "Invalid input for Count."},
        {"99999999999", INT_MIN, INT_MAX, false, 0, "Invalid input for Count."},
        {"5", 1, 5, true, 5, nullptr},
        {"1", 1, 5, true, 1, nullptr},
        {"-2147483648", INT_MIN, INT_MAX, true, INT_MIN, nullptr},
        {" 42", INT_MIN, INT_MAX, true, 42, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        Recorder v("Count");
        int out = -777;
        EXPECT_EQ(v.validateInt(c.text, &out, c.min, c.max), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.value);
            EXPECT_TRUE(v.messages.empty());
        } else {
            EXPECT_EQ(out, -777);
            EXPECT_EQ(v.messages, std::vector<std::string>{c.message});
        }
    }
}

TEST(ZtTextValidator, NullNameReportsNothingButStillFails) {
    Recorder v(nullptr);
    float f = kUntouched;
    int i = -777;
    EXPECT_FALSE(v.validateFloat("", &f, 0, 1));
    EXPECT_FALSE(v.validateFloat("x", &f, 0, 1));
    EXPECT_FALSE(v.validateFloat("5", &f, 0, 1));
    EXPECT_FALSE(v.validateInt("7", &i, 1, 5));
    EXPECT_FALSE(v.validateInt(ZtStr(), &i, 1, 5));
    // Nothing empties the list between calls, so this one check covers all five failures above.
    EXPECT_TRUE(v.messages.empty());
    EXPECT_EQ(f, kUntouched);
    EXPECT_EQ(i, -777);
    EXPECT_TRUE(v.validateFloat("0.5", &f, 0, 1));
    EXPECT_EQ(f, 0.5f);
}

TEST(ZtTextValidator, SilentValidatorOnlyGivesTheValue) {
    TextValidator v;
    EXPECT_STREQ(v.name, "Dummy Name");
    float f = 0;
    EXPECT_FALSE(v.validateFloat("5", &f, 0, 1));
    EXPECT_TRUE(v.validateFloat("0.75", &f, 0, 1));
    EXPECT_EQ(f, 0.75f);
}

TEST(ZtTextValidator, MessageBuilders) {
    Recorder v("Gain");
    EXPECT_STREQ(v.noValueMessage().chars(), "No value entered for Gain.");
    EXPECT_STREQ(v.invalidInputMessage().chars(), "Invalid input for Gain.");
    EXPECT_STREQ(v.rangeMessage(-1.5f, 2).chars(), "The valid range for Gain is -1.500 - 2.000.");
    // Float bounds are shown with three decimals. 0.0005f is stored slightly above 0.0005, so it
    // rounds up to 0.001.
    EXPECT_STREQ(v.minMessage(0.0005f).chars(),
                 "The value of Gain must be greater than or equal to 0.001.");
    EXPECT_STREQ(v.maxMessage(10).chars(), "The value of Gain must be less than or equal to 10.000.");
}

TEST(ZtFloatToStr, FormatsWithoutNegativeZero) {
    struct Case {
        const char* format;
        float value;
        const char* text;
    };
    // Under %.2f, -0.001 would print as -0.00, which reads back as 0, so a plain zero is shown. At
    // one decimal -0.06 rounds to -0.1, which is not zero and keeps its sign. 2.5 lies exactly
    // halfway and goes to the even 2.
    const Case cases[] = {
        {"%.2f", -0.001f, "0.00"},
        {"%.2f", -0.0f, "0.00"},
        {nullptr, -0.0f, "0"},
        {nullptr, 1.5f, "1.5"},
        {"%g", -2.25f, "-2.25"},
        {"%.3f", 0.1234f, "0.123"},
        {"%.1f", -0.06f, "-0.1"},
        {"%.0f", 2.5f, "2"},
        {"%g", 1e30f, "1e+30"},
        // Text before the number reads back as 0, so the result shows 0.
        {"x=%.1f", 3.0f, "x=0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "(null)");
        EXPECT_STREQ(ZtFloatToStr(c.format, c.value).chars(), c.text);
    }
}

TEST(ZtFloatToStr, DifferenceAtAFormat) {
    // The float is rounded by the format before the comparison: 0.501 becomes 0.50 and matches,
    // 0.51 does not.
    EXPECT_FALSE(ZtTextDiffersFromFloat("0.50", "%.2f", 0.501f));
    EXPECT_TRUE(ZtTextDiffersFromFloat("0.50", "%.2f", 0.51f));
    // Numbers are compared, not characters, so 0.5 matches 0.50.
    EXPECT_FALSE(ZtTextDiffersFromFloat("0.5", "%.2f", 0.5f));
    // A text that shows no number counts as 0.
    EXPECT_FALSE(ZtTextDiffersFromFloat("", "%.2f", 0.001f));
    EXPECT_TRUE(ZtTextDiffersFromFloat("abc", "%.2f", 1.0f));

    // Only the second value goes through the format, so the argument order matters: 0.504 becomes
    // 0.50 and equals 0.5, but a first value of 0.501 stays as it is and differs from 0.50.
    EXPECT_FALSE(ZtFloatDiffersAtFormat("%.2f", 0.0f, -0.001f));
    EXPECT_TRUE(ZtFloatDiffersAtFormat("%.2f", 0.5f, 0.504f) == false);
    EXPECT_TRUE(ZtFloatDiffersAtFormat("%.2f", 0.501f, 0.5f));
    // NaN equals nothing, so it counts as different.
    EXPECT_TRUE(ZtFloatDiffersAtFormat(nullptr, std::nanf(""), 1.0f));
}
