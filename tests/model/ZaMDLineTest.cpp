// The list lines of the version-2 writer, gathered before they reach the
// stream: the same text as the number writers put out one call at a time,
// also for lines longer than the gathering buffer.
#include "model/ZaMDGeometry.h"
#include "model/ZaMDText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A line's values as the writers wrote them before they were gathered: each
// number through its own stream call, a blank before all but the first.
struct Values {
    std::vector<float> floats;    // first
    std::vector<int> integers;    // then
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

std::string gathered(const char* indent, const Values& v, bool lineEnd) {
    std::ostringstream os;
    ZaMDLine line(os, indent);
    line.floats(v.floats.data(), static_cast<int>(v.floats.size()));
    for (int i : v.integers)
        line.integer(i);
    for (const auto& p : v.pairs)
        line.pair(p.first, p.second);
    line.write(lineEnd);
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

TEST(ZaMDLine, GathersTheTextTheNumberWritersGiveOneCallAtATime) {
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

TEST(ZaMDLine, LongPrimitivesAreWrittenWhole) {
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

}  // namespace
