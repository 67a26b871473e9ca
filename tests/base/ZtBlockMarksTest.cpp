#include "base/ZtBlockMarks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct NamedSearch {
    const char* name;
    ZtBlockMarkSearch search;
};

// Every search this build and processor can run, the one the reader takes
// among them.
std::vector<NamedSearch> blockMarkSearches() {
    std::vector<NamedSearch> searches = {{"chosen", ZtFindBlockMark},
                                         {"bytewise", ZtFindBlockMarkBytewise}};
    if (ZtBlockMarkSearch sse2 = ZtBlockMarkSearchSse2())
        searches.push_back({"sse2", sse2});
    if (ZtBlockMarkSearch avx2 = ZtBlockMarkSearchAvx2())
        searches.push_back({"avx2", avx2});
    return searches;
}

bool isMark(char c) { return std::memchr("{}#\r\\", c, 6) != nullptr; }  // the zero byte too

}  // namespace

// Every byte value at every place of a text two of the widest rounds and
// some long: each search finds a mark where it stands and passes over
// anything else to the end.
TEST(ZtBlockMarks, EveryByteValueAtEveryPlace) {
    for (const NamedSearch& each : blockMarkSearches()) {
        SCOPED_TRACE(each.name);
        std::vector<char> text(140, '7');
        for (size_t at = 0; at < text.size(); ++at) {
            for (int value = 0; value < 256; ++value) {
                const char byte = static_cast<char>(value);
                text[at] = byte;
                const char* found = each.search(text.data(), text.data() + text.size());
                const size_t expected = isMark(byte) ? at : text.size();
                ASSERT_EQ(static_cast<size_t>(found - text.data()), expected)
                    << "byte " << value << " at " << at;
            }
            text[at] = '7';
        }
    }
}

// Texts of every length up to 140, with a mark at each place or none: the
// tail after the last whole round is searched too, and nothing past the end
// is read (each text is a heap block of its exact length, so the sanitizers
// see a read beyond it).
TEST(ZtBlockMarks, EveryLengthEndsTheSearchAtItsEnd) {
    for (const NamedSearch& each : blockMarkSearches()) {
        SCOPED_TRACE(each.name);
        for (size_t length = 0; length <= 140; ++length) {
            auto text = std::make_unique<char[]>(length);
            std::memset(text.get(), ' ', length);
            const char* end = text.get() + length;
            ASSERT_EQ(each.search(text.get(), end), end) << "no mark in " << length;
            for (size_t at = 0; at < length; ++at) {
                text[at] = '}';
                ASSERT_EQ(each.search(text.get(), end), text.get() + at)
                    << "at " << at << " of " << length;
                text[at] = ' ';
            }
        }
    }
}

// The first of several marks is found, however far apart they lie; a mark
// just past the end is not.
TEST(ZtBlockMarks, TheFirstMarkCountsAndTheEndBoundsTheSearch) {
    const std::string text =
        std::string(70, '1') + "}" + std::string(20, ' ') + "#" + std::string(40, '2') + "\\";
    for (const NamedSearch& each : blockMarkSearches()) {
        SCOPED_TRACE(each.name);
        const char* begin = text.data();
        const char* end = begin + text.size();
        EXPECT_EQ(each.search(begin, end), begin + 70);
        EXPECT_EQ(each.search(begin + 71, end), begin + 91);
        EXPECT_EQ(each.search(begin + 92, end), end - 1);
        EXPECT_EQ(each.search(begin, begin + 70), begin + 70);
        EXPECT_EQ(each.search(begin + 92, end - 1), end - 1);
    }
}
