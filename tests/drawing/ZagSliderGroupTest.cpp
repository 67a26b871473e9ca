// Slider groups built from model records (byte-order index, lookup by name,
// values, the record back) and slider maps bound to them, with their exact
// error and warning texts.
#include "drawing/ZagSliderGroup.h"

#include "bodymap/ZaMapping.h"
#include "model/ZaModelData.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Slider groups and slider maps are built from small model records and then checked for order,
// lookup, values and messages. record() makes the model record a group is constructed from, and
// namesInIndexOrder() reads the group's sorted index back as names. blendMap() makes the mapping
// that a slider map binds to one group out of a list. The binding test also reads the global error
// state, which it clears before each case so that texts from one case do not reach the next.
ZaMDSliderGroup record(const char* name, const std::vector<std::string>& sliders) {
    ZaMDSliderGroup r;
    r.name = name;
    ZtDArray<ZtStr> names;
    for (const std::string& s : sliders)
        names.append(ZtStr(s.c_str()));
    r.setSliders(names);
    return r;
}

std::vector<std::string> namesInIndexOrder(const ZagSliderGroup& g) {
    std::vector<std::string> out;
    // sortedIndex holds positions in the sliders array, not names, so each entry is looked up
    // there. For the sliders "b", "a" it holds 1, 0 and the result is "a", "b".
    for (int i = 0; i < g.sortedIndex.count; ++i)
        out.push_back(g.sliders.items[g.sortedIndex.items[i]].name.chars());
    return out;
}

ZaBlendEffectMap blendMap(const char* group,
                          const std::vector<std::pair<std::string, int>>& entries) {
    // Entries keep the order given, because the pairs a map produces are compared in that order.
    // The number beside each name is expected back as the pair's sysVarId.
    ZaBlendEffectMap m;
    m.sliderGroup = group;
    for (const auto& e : entries)
        m.sliders.push_back(ZaBlendEffectSlider{ZtStr(e.first.c_str()), e.second});
    return m;
}

using ZagSliderMapTest = vtest::GlobalErrorsCleared;

}  // namespace

TEST(ZagSliderGroup, KeepsTheRecordOrderAndIndexesNamesInByteOrder) {
    // Upper case before lower case, a byte above 127 after every letter.
    ZagSliderGroup g(record("face", {"smile", "Brow", "\xc3\xa9t\xc3\xa9", "blink", "aa"}));
    EXPECT_EQ(g.id, -1);
    EXPECT_STREQ(g.name.chars(), "face");
    // An assert, since the lines below read fixed positions that a shorter array would not have.
    ASSERT_EQ(g.sliders.count, 5);
    for (int i = 0; i < g.sliders.count; ++i) {
        EXPECT_EQ(g.sliders.items[i].index, i);
        EXPECT_EQ(g.sliders.items[i].value, 0.0f);
    }
    EXPECT_STREQ(g.sliders.items[0].name.chars(), "smile");
    // Bytes must compare as unsigned: "B" is 0x42, "a" 0x61 and the accented letter starts with
    // 0xc3. A comparison of signed characters would put that last name first.
    EXPECT_EQ(namesInIndexOrder(g),
              (std::vector<std::string>{"Brow", "aa", "blink", "smile", "\xc3\xa9t\xc3\xa9"}));
}

TEST(ZagSliderGroup, FindsEveryNameOfGroupsOfEverySizeAndNothingBetween) {
    // The sizes 0, 1, 2 and 9 cover an empty index, a single entry and longer searches. The names
    // are out of order on purpose, so that a position in the index cannot pass for a position in
    // the record.
    std::vector<std::vector<std::string>> groups = {
        {},
        {"only"},
        {"b", "a"},
        {"m", "c", "x", "a", "k", "z", "e", "q", "g"},
    };
    for (const auto& names : groups) {
        ZagSliderGroup g(record("g", names));
        // The lookup answers with the record position: in the group of nine, "a" sorts first but
        // must give 3.
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(g.sliderIndex(names[i].c_str()), static_cast<int>(i)) << names[i];
        // Names before, between and after the existing ones.
        for (const char* absent : {"", "0", "aa", "bb", "d", "y", "zz", "\xff"})
            EXPECT_EQ(g.sliderIndex(absent), -1) << absent << " in a group of " << names.size();
    }
}

TEST(ZagSliderGroup, SetSlidersRebuildsTheIndexAndValuesStopAtTheLastSlider) {
    ZagSliderGroup g(record("g", {"a", "b"}));
    ZtDArray<ZagSlider> sliders;
    sliders.append(ZagSlider{0, "zeta", 0.5f});
    sliders.append(ZagSlider{1, "alpha", 0.25f});
    sliders.append(ZagSlider{2, "mu", 0});
    // Replaces both old sliders. The new index must hold 1, 2, 0 (alpha, mu, zeta), and the values
    // that come with the sliders are kept.
    g.setSliders(sliders);
    EXPECT_EQ(namesInIndexOrder(g), (std::vector<std::string>{"alpha", "mu", "zeta"}));
    EXPECT_EQ(g.sliderIndex("alpha"), 1);
    EXPECT_EQ(g.sliders.items[0].value, 0.5f);

    // More values than sliders: the extra ones are not written anywhere.
    const float values[] = {1, 2, 3, 4, 5};
    g.setSliderValues(values, 5);
    EXPECT_EQ(g.sliders.items[2].value, 3.0f);
    // values + 3 points at the 4, and the count of 1 limits the write to slider 0; slider 1 keeps
    // the 2 from the call before.
    g.setSliderValues(values + 3, 1);
    EXPECT_EQ(g.sliders.items[0].value, 4.0f);
    EXPECT_EQ(g.sliders.items[1].value, 2.0f);
}

TEST(ZagSliderGroup, GivesTheRecordBack) {
    ZagSliderGroup g(record("body", {"up", "down", "left"}));
    ZaMDSliderGroup out;
    g.toModelData(out);
    // The record order up, down, left differs from the sorted order down, left, up, so the checks
    // below fail if the sliders are written back through the index.
    EXPECT_STREQ(out.name.chars(), "body");
    ASSERT_EQ(out.sliders.count, 3);
    EXPECT_STREQ(out.sliders.items[0].chars(), "up");
    EXPECT_STREQ(out.sliders.items[2].chars(), "left");
    EXPECT_EQ(out.findSlider("down"), 1);
}

TEST_F(ZagSliderMapTest, BindsTheNamedGroupAndReportsWhatTheModelLacks) {
    ZagSliderGroup face(record("face", {"smile", "blink", "frown"}));
    ZagSliderGroup hand(record("hand", {"grip"}));
    // A second group with a name already in the list. The cases expect &face, so the first match
    // in list order wins.
    ZagSliderGroup faceAgain(record("face", {"other"}));
    ZtDArray<ZagSliderGroup*> groups;
    groups.append(&hand);
    groups.append(&face);
    groups.append(&faceAgain);

    struct Case {
        ZaBlendEffectMap map;
        // The number of sliders the mapping names, found or not: three entries with one unknown
        // still give 3. It is 0 when the group is missing.
        int result;
        ZagSliderGroup* bound;
        std::vector<std::pair<int, int>> pairs;
        std::string messages;
    };
    const std::string noGroup =
        "The mapping specifies a slider group that doesn't exist in the model.\n";
    // Pairs follow the mapping's order, not the group's: blink, then smile, gives {1, 4}, {0, 2}.
    // An unknown slider is left out without disturbing its neighbours, and its name must appear in
    // the warning letter for letter, even when it looks like a format string.
    std::vector<Case> cases = {
        {blendMap("face", {{"blink", 4}, {"smile", 2}}), 2, &face, {{1, 4}, {0, 2}}, ""},
        {blendMap("face", {}), 0, &face, {}, ""},
        {blendMap("feet", {{"toe", 1}}), 0, nullptr, {}, noGroup},
        {blendMap("", {}), 0, nullptr, {}, noGroup},
        // Every slider unknown: no pairs, one warning each, still the count.
        {blendMap("hand", {{"%s%n", 3}, {"thumb", 5}}),
         2,
         &hand,
         {},
         "WARNING: The mapping specifies slider %s%n, which doesn't exist in the model.\n"
         "WARNING: The mapping specifies slider thumb, which doesn't exist in the model.\n"},
        {blendMap("face", {{"frown", 7}, {"wink", 8}, {"smile", 9}}),
         3,
         &face,
         {{2, 7}, {0, 9}},
         "WARNING: The mapping specifies slider wink, which doesn't exist in the model.\n"},
    };
    ZagSliderMap map;
    for (size_t c = 0; c < cases.size(); ++c) {
        // Messages pile up in the global state; without this the two warnings of the "hand" case
        // would show up again in the case after it.
        ZtGlobalErrorState.clear();
        // A map set up before keeps nothing of its last binding.
        EXPECT_EQ(map.setUp(cases[c].map, groups), cases[c].result) << c;
        EXPECT_EQ(map.group, cases[c].bound) << c;
        std::vector<std::pair<int, int>> pairs;
        for (int i = 0; i < map.pairs.count; ++i)
            pairs.emplace_back(map.pairs.items[i].sliderIndex, map.pairs.items[i].sysVarId);
        EXPECT_EQ(pairs, cases[c].pairs) << c;
        EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), cases[c].messages) << c;
    }
}
