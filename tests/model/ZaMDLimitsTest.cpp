// The list filler of the model-file readers: lists of any length, filled
// one value at a time, in several runs, cut back and trimmed, keep exactly
// the values appended (the storage it prepares ahead of the values and the
// room it reserves change where they live, never what they are).
#include "model/ZaMDLimits.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Entry {
    int a;
    double b;
};

// One step of a filling: reserve room for a text, append values, cut back.
struct Step {
    enum Kind { Reserve, Append, Truncate } kind;
    size_t amount;  // text bytes, values, or the count kept
};

}  // namespace

TEST(ZaMDArrayFiller, KeepsExactlyTheValuesAppendedThroughEveryWayOfFilling) {
    struct Case {
        const char* name;
        bool appendToExisting;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"values only, the storage doubling", false, {{Step::Append, 300000}}},
        {"room for all at once", false, {{Step::Reserve, 4000000}, {Step::Append, 250000}}},
        {"room for part, then more values",
         false,
         {{Step::Reserve, 100000}, {Step::Append, 200000}}},
        {"cut back inside the prepared pages, then on",
         false,
         {{Step::Reserve, 3000000},
          {Step::Append, 70000},
          {Step::Truncate, 1000},
          {Step::Append, 90000},
          {Step::Truncate, 89000},
          {Step::Append, 5}}},
        {"several blocks, each reserving room (the storage moves)",
         true,
         {{Step::Reserve, 16},
          {Step::Append, 3},
          {Step::Reserve, 2000000},
          {Step::Append, 120000},
          {Step::Reserve, 6000000},
          {Step::Append, 300000}}},
        {"nothing at all", false, {}},
    };
    for (const Case& c : cases) {
        ZtArray<Entry> array;
        std::vector<Entry> expected;
        if (c.appendToExisting) {
            for (int i = 0; i < 7; ++i) {
                array.setSize(array.count + 1);
                array.items[array.count - 1] = Entry{-i, 0.5 * i};
                expected.push_back(Entry{-i, 0.5 * i});
            }
        }
        {
            auto filler = c.appendToExisting ? std::make_unique<ZaMDArrayFiller<Entry>>(
                                                   array, ZaMDArrayFiller<Entry>::Append())
                                             : std::make_unique<ZaMDArrayFiller<Entry>>(array);
            int next = 0;
            for (const Step& step : c.steps) {
                switch (step.kind) {
                case Step::Reserve: filler->reserveFor(step.amount, 16); break;
                case Step::Append:
                    for (size_t i = 0; i < step.amount; ++i, ++next) {
                        const Entry e{next, next * 0.25};
                        ASSERT_TRUE(filler->append(e)) << c.name;
                        expected.push_back(e);
                    }
                    break;
                case Step::Truncate:
                    filler->truncate(static_cast<int>(step.amount));
                    expected.resize(step.amount);
                    break;
                }
                ASSERT_EQ(filler->count(), static_cast<int>(expected.size())) << c.name;
            }
        }
        ASSERT_EQ(array.count, static_cast<int>(expected.size())) << c.name;
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(array.items[i].a, expected[i].a) << c.name << ", value " << i;
            ASSERT_EQ(array.items[i].b, expected[i].b) << c.name << ", value " << i;
        }
    }
}
