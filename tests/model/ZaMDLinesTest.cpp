// The list lines of the version-2 writer, gathered before they reach the
// stream: the same text as the number writers put out one call at a time,
// also for lines longer than the gathering buffer and for lists of many
// buffers.
#include "model/ZaMDGeometry.h"
#include "model/ZaMDText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A line's values as the writers wrote them before they were gathered: each
// number through its own stream call, a blank before all but the first.
struct Values {
    std::vector<float> floats;               // first
    std::vector<int> integers;               // then
    std::vector<std::pair<int, int>> pairs;  // then
};

std::string oneCallEach(const char* indent, const Values& v, bool lineEnd) {
    std::ostringstream os;
    os << indent;
    bool first = true;
    auto blank = [&] {
        if (!first)
            os << ' ';
        first = false;
    };
    for (float f : v.floats) {
        blank();
        ZaMDWriteFloat(os, f);
    }
    for (int i : v.integers) {
        blank();
        ZaMDWriteInt(os, i);
    }
    for (const auto& p : v.pairs) {
        blank();
        ZaMDWriteInt(os, p.first);
        os << '/';
        ZaMDWriteInt(os, p.second);
    }
    if (lineEnd)
        os << '\n';
    return os.str();
}

void addValues(ZaMDLines& lines, const Values& v) {
    lines.floats(v.floats.data(), static_cast<int>(v.floats.size()));
    for (int i : v.integers)
        lines.integer(i);
    for (const auto& p : v.pairs)
        lines.pair(p.first, p.second);
}

std::string gathered(const char* indent, const Values& v, bool lineEnd) {
    std::ostringstream os;
    ZaMDLines lines(os, indent);
    addValues(lines, v);
    lines.end(lineEnd);
    EXPECT_TRUE(lines.flush());
    return os.str();
}

// n values of the widest forms (a sign, an exponent, ten digits), so that
// a few dozen fill the buffer.
Values widest(int floats, int integers, int pairs) {
    Values v;
    for (int i = 0; i < floats; ++i)
        v.floats.push_back(i % 2 ? -1.17549e-38f : 3.40282e+38f * (i % 3 ? 1.0f : -1.0f));
    for (int i = 0; i < integers; ++i)
        v.integers.push_back(i % 2 ? -2147483647 - 1 : 2147483647 - i);
    for (int i = 0; i < pairs; ++i)
        v.pairs.push_back({2147483647 - i, i % 2 ? -2147483647 - 1 : i});
    return v;
}

TEST(ZaMDLines, GathersTheTextTheNumberWritersGiveOneCallAtATime) {
    struct Case {
        const char* what;
        const char* indent;
        Values values;
    } cases[] = {
        {"nothing", "    ", {}},
        {"no indentation", "", {{1.5f, 0.0f, -0.0f}, {}, {}}},
        {"a point", "    ", {{0.5881f, -5.9711f, 1e-7f}, {}, {}}},
        {"a weight and its index", "        ", {{0.25f}, {17}, {}}},
        {"a vector and its index", "        ", {{0.0f, 0.1f, 123456.7f}, {2}, {}}},
        {"plain indices", "      ", {{}, {1, 2, 66, 65}, {}}},
        {"pairs", "      ", {{}, {}, {{1, 1}, {2, 2}, {66, 66}}}},
        {"floats past the buffer", "      ", widest(300, 0, 0)},
        {"indices past the buffer", "      ", widest(0, 500, 0)},
        {"pairs past the buffer", "      ", widest(0, 0, 200)},
        {"all kinds past the buffer", "  ", widest(40, 40, 40)},
        {"the longest indentation", "0123456789abcdef", {{}, {7}, {}}},
    };
    for (const Case& c : cases)
        for (bool lineEnd : {true, false})
            EXPECT_EQ(gathered(c.indent, c.values, lineEnd),
                      oneCallEach(c.indent, c.values, lineEnd))
                << c.what << (lineEnd ? ", ended" : ", not ended");
}

TEST(ZaMDLines, LongPrimitivesAreWrittenWhole) {
    // ZaMDWriteIndices and ZaMDWriteTIndices write no indentation and no
    // line end; a primitive of thousands of corners passes the buffer many
    // times.
    std::vector<int> indices;
    std::vector<ZaMDTVertexIndex> pairs;
    std::string expectIndices, expectPairs;
    for (int i = 0; i < 5000; ++i) {
        indices.push_back(1000000 + i);
        pairs.push_back(ZaMDTVertexIndex{i + 1, 5000 - i});
        const std::string sep = i ? " " : "";
        expectIndices += sep + std::to_string(1000000 + i);
        expectPairs += sep + std::to_string(i + 1) + "/" + std::to_string(5000 - i);
    }
    std::ostringstream a, b;
    ZaMDWriteIndices(indices.data(), static_cast<int>(indices.size()), a);
    ZaMDWriteTIndices(pairs.data(), static_cast<int>(pairs.size()), b);
    EXPECT_EQ(a.str(), expectIndices);
    EXPECT_EQ(b.str(), expectPairs);
}

// A list of many lines fills the buffer many times over; lines cut by a
// full buffer, empty lines and lines of every width keep their
// indentation, values and line ends, and nothing is left behind.
TEST(ZaMDLines, ManyLinesKeepTheirTextAcrossBuffers) {
    for (const char* indent : {"", "    ", "0123456789abcdef"}) {
        std::ostringstream os;
        std::string expected;
        {
            ZaMDLines lines(os, indent);
            for (int i = 0; i < 3000; ++i) {
                const Values v = i % 7 == 0 ? Values{} : widest(i % 5, i % 3, i % 4);
                addValues(lines, v);
                ASSERT_TRUE(lines.end());
                expected += oneCallEach(indent, v, true);
            }
            ASSERT_TRUE(lines.flush());
            EXPECT_EQ(os.str(), expected) << "indentation \"" << indent << "\"";
            // A flush with nothing gathered writes nothing.
            ASSERT_TRUE(lines.flush());
            addValues(lines, widest(1, 1, 1));
            lines.end(false);
            expected += oneCallEach(indent, widest(1, 1, 1), false);
        }
        // What is left is written when the lines go.
        EXPECT_EQ(os.str(), expected) << "indentation \"" << indent << "\"";
    }
}

// Once the stream fails, the list learns it at the next buffer and stops,
// instead of formatting the rest of a large list for nothing.
TEST(ZaMDLines, AFailedStreamEndsTheList) {
    vtest::FailingBuf buf(100);
    std::ostream os(&buf);
    ZaMDLines lines(os, "    ");
    const float xyz[3] = {1.5f, -2.25f, 3.0f};
    int ended = 0;
    while (ended < 1000000) {
        lines.floats(xyz, 3);
        if (!lines.end())
            break;
        ++ended;
    }
    EXPECT_LT(ended, 16384 / 15);
    EXPECT_FALSE(lines.flush());
    EXPECT_EQ(buf.written.size(), 100u);
}

}  // namespace
