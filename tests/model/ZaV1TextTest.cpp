// The version-1 float writer: the characters it puts down without the
// stream must be those the stream writes, in every setting the writers use,
// and any other setting must go through the stream; a number that is not
// finite, which no reader takes, is refused.
#include "model/ZaV1Text.h"

#include "base/ZtErrorState.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace {

struct Setting {
    const char* name;
    std::function<void(std::ostream&)> apply;
    bool direct;  // written without the stream
};

const Setting kSettings[] = {
    {"default", [](std::ostream&) {}, true},
    {"fixed", [](std::ostream& os) { os << std::fixed; }, true},
    {"fixed left 6",
     [](std::ostream& os) { os << std::fixed << std::left << std::setprecision(6); }, true},
    {"fixed 2", [](std::ostream& os) { os << std::fixed << std::setprecision(2); }, true},
    {"fixed 0", [](std::ostream& os) { os << std::fixed << std::setprecision(0); }, true},
    {"general 9", [](std::ostream& os) { os << std::setprecision(9); }, true},
    {"general 0", [](std::ostream& os) { os << std::setprecision(0); }, true},
    {"scientific", [](std::ostream& os) { os << std::scientific; }, false},
    {"hexfloat", [](std::ostream& os) { os << std::hexfloat; }, false},
    {"showpos", [](std::ostream& os) { os << std::fixed << std::showpos; }, false},
    {"showpoint",
     [](std::ostream& os) { os << std::fixed << std::setprecision(0) << std::showpoint; }, false},
    {"width", [](std::ostream& os) { os << std::fixed << std::setw(12); }, false},
    {"uppercase", [](std::ostream& os) { os << std::uppercase; }, false},
};

const float kValues[] = {0.0f,
                         -0.0f,
                         1.0f,
                         -1.5f,
                         0.1f,
                         123456.789f,
                         1234567.0f,
                         1e-7f,
                         5e-7f,
                         -4.9999997e-7f,
                         0.0000005f,
                         2.5f,
                         0.125f,
                         1e-45f,
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::max(),
                         16777217.0f,
                         3.14159274f};

TEST(ZaV1Float, WritesWhatTheStreamWritesInEverySetting) {
    for (const Setting& setting : kSettings)
        for (float value : kValues) {
            std::ostringstream ours, stream;
            setting.apply(ours);
            setting.apply(stream);
            ours << ZaV1Float{value} << '|';
            stream << value << '|';
            EXPECT_EQ(ours.str(), stream.str()) << setting.name << " " << value;
            char text[kZaV1FloatRoom];
            std::ostringstream probe;
            setting.apply(probe);
            EXPECT_EQ(ZaV1FloatText(probe, value, text) != nullptr, setting.direct)
                << setting.name << " " << value;
        }
}

// No reader takes an infinity or NaN: writing one fails the stream with a
// message, once, so that the record's writer reports it and no file is made
// of it.
TEST(ZaV1Float, NumbersThatAreNotFiniteFailTheStream) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Setting& setting : kSettings)
        for (float value : {inf, -inf, nan}) {
            ZtGlobalErrorState.clear();
            std::ostringstream os;
            setting.apply(os);
            os << ZaV1Float{1.5f} << ' ' << ZaV1Float{value} << ' ' << ZaV1Float{value};
            const std::string before = os.str();
            EXPECT_EQ(before.back(), ' ') << "nothing of the number was written";
            EXPECT_TRUE(os.fail()) << setting.name << " " << value;
            EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState),
                      "A number that is not finite cannot be written.\n")
                << setting.name << " " << value;
            char text[kZaV1FloatRoom];
            EXPECT_EQ(ZaV1FloatText(os, value, text), nullptr) << setting.name;
        }
    ZtGlobalErrorState.clear();
}

// A numeric punctuation of another locale (a comma for the point) is the
// stream's to write.
TEST(ZaV1Float, AnotherLocaleGoesThroughTheStream) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::ostringstream os;
    os.imbue(std::locale(std::locale::classic(), new Comma));
    os << std::fixed << ZaV1Float{1.5f};
    EXPECT_EQ(os.str(), "1,500000");
}

TEST(ZaV1Float, PointsAsTheStreamWritesThem) {
    const ZtPoint points[] = {{1, -2.5f, 0.1f}, {-1e38f, 0, -0.0f}, {1e-30f, 1, 2}};
    for (const Setting& setting : kSettings)
        for (const ZtPoint& p : points) {
            std::ostringstream ours, stream;
            setting.apply(ours);
            setting.apply(stream);
            ZaWriteV1Point(ours, p);
            stream << ZaV1Float{p.x} << "   " << ZaV1Float{p.y} << "   " << ZaV1Float{p.z} << "   ";
            EXPECT_EQ(ours.str(), stream.str()) << setting.name;
        }
}

}  // namespace
