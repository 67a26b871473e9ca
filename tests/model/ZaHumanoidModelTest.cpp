// The generated humanoid model, a whole version-2 file with every kind of
// section: the committed fixture is the generator's output, reading and
// writing it gives the committed expected text, and what is written reads
// back into the same model data.
#include "model/ZaModelData.h"

#include "tests/model/HumanoidModel.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using vtest::dumpOf;
using vtest::readModelText;
using vtest::textOf;

using ZaHumanoidModel = vtest::ModelTest;

const char kDirectory[] = "/data/ws/model";

}  // namespace

TEST_F(ZaHumanoidModel, TheFixtureIsTheGeneratorsOutput) {
    EXPECT_EQ(vtest::readFile(vtest::dataPath("model/humanoid.mdl")), vtest::humanoidModelText())
        << "regenerate tests/data/model/humanoid.mdl from vtest::humanoidModelText()";
}

TEST_F(ZaHumanoidModel, ReadWrittenAndReadAgainGivesTheSameModelData) {
    vtest::ScopedEnv data("HALVERN_DATA_DIR", "/data/ws");
    ZaModelData md;
    std::string messages;
    ASSERT_TRUE(readModelText(md, vtest::readFile(vtest::dataPath("model/humanoid.mdl")), &messages,
                              kDirectory))
        << messages;
    EXPECT_EQ(messages, "");
    EXPECT_EQ(md.bodies.count, 21);
    EXPECT_EQ(md.vertices.count, 21);
    EXPECT_EQ(md.geometries.count, 21);
    EXPECT_EQ(md.materials.items[1]->textures.items[0].name, "/data/ws/model/tex/shirt.tif");

    const std::string written = textOf(md);
    EXPECT_EQ(written, vtest::readFile(vtest::dataPath("model/humanoid.written.mdl")));

    ZaModelData again;
    ASSERT_TRUE(readModelText(again, written, &messages, kDirectory)) << messages;
    // LINE_WIDTH is not written: the fingers come back with width 1.
    for (int i = 0; i < md.geometries.count; ++i)
        for (int k = 0; k < md.geometries.items[i]->materialGroups.count; ++k)
            md.geometries.items[i]->materialGroups.items[k]->lineWidth = 1;
    EXPECT_EQ(dumpOf(again), dumpOf(md));
    EXPECT_EQ(textOf(again), written);
}

TEST_F(ZaHumanoidModel, LargeVariantsHoldTheirVertexCount) {
    ZaModelData md;
    std::string messages;
    ASSERT_TRUE(readModelText(md, vtest::humanoidModelText(16, 10), &messages)) << messages;
    int vertices = 0;
    for (int i = 0; i < md.vertices.count; ++i)
        vertices += md.vertices.items[i]->coordinates.count;
    EXPECT_EQ(vertices, 21 * 16 * 10);
}

TEST_F(ZaHumanoidModel, AWriteThatFailsPartWayIsReportedWherever) {
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, vtest::humanoidModelText(), nullptr, kDirectory));
    const size_t size = textOf(md).size();
    for (size_t cut = 0; cut < size; cut += 97) {
        vtest::FailingBuf buf(cut);
        std::ostream os(&buf);
        EXPECT_FALSE(md.write(os)) << cut;
        EXPECT_TRUE(ZtGlobalErrorState.isError()) << cut;
        ZtGlobalErrorState.clear();
    }
}

// How the lines of a file are laid out does not change what is read:
// comment lines, carriage returns, tabs, missing or extra indentation and
// comments after closing braces decide only whether a section is read
// where it stands or copied first (readModelText reads each text both from
// a copying stream and from memory, and compares).
TEST_F(ZaHumanoidModel, LayoutOfTheLinesDoesNotChangeWhatIsRead) {
    const std::string text = vtest::humanoidModelText(5, 2);
    // The first two lines: the file id and the version.
    const std::string header = text.substr(0, text.find('\n', text.find('\n') + 1) + 1);
    // Each line after the header through f (without its newline; f may add
    // lines).
    auto perLine = [&](const std::function<std::string(const std::string&)>& f) {
        std::string out = header;
        for (size_t pos = header.size(); pos < text.size();) {
            size_t eol = text.find('\n', pos);
            out += f(text.substr(pos, eol - pos)) + "\n";
            pos = eol + 1;
        }
        return out;
    };
    auto indentOf = [](const std::string& line) { return line.find_first_not_of(" \t"); };
    auto isClosing = [&](const std::string& line) {
        size_t i = indentOf(line);
        return i != std::string::npos && line[i] == '}';
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"no indentation", perLine([&](const std::string& l) {
             size_t i = indentOf(l);
             return i == std::string::npos ? std::string() : l.substr(i);
         })},
        {"tabs and deeper indentation", perLine([](const std::string& l) { return "\t  \t" + l; })},
        {"carriage returns", perLine([](const std::string& l) { return l + "\r"; })},
        {"a comment line after every opening line", perLine([](const std::string& l) {
             return l.back() == '{' ? l + "\n      # inside" : l;
         })},
        {"comments after closing braces",
         perLine([&](const std::string& l) { return isClosing(l) ? l + "   # closed" : l; })},
        {"blanks after closing braces",
         perLine([&](const std::string& l) { return isClosing(l) ? l + " \t" : l; })},
        {"blank lines between all lines",
         perLine([](const std::string& l) { return l + "\n  \n"; })},
        {"no newline at the end", text.substr(0, text.size() - 1)},
    };
    ZaModelData expected;
    ASSERT_TRUE(readModelText(expected, text));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.text, text);
        ZaModelData md;
        std::string messages;
        EXPECT_TRUE(readModelText(md, c.text, &messages)) << messages;
        EXPECT_EQ(messages, "");
        EXPECT_EQ(dumpOf(md), dumpOf(expected));
    }
}
