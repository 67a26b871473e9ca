// The sysvar uses of a document, kept while body maps are replaced, added
// and removed one by one: the highest id in use must always be what a
// recount of the whole edited document finds.
#include "bodymap/ZaSysVarUseCounts.h"

#include "bodymap/ZaMapping.h"

#include "tests/bodymap/DofTextSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vtest::docOf;
using vtest::dofText;
using vtest::simpleRecord;

using ZaSysVarUseCountsTest = vtest::GlobalErrorsCleared;

using vtest::kThree;

int recounted(ZaMapping doc) {
    doc.recountSysVars();
    return doc.numSysVars;
}

// The document and its counts, changed together the way a holder of a
// copy takes over a changed body map.
struct Counted {
    ZaMapping doc = docOf(kThree);
    ZaSysVarUseCounts counts;

    Counted() { counts.assign(doc); }
    // The body map of its id replaced (or added).
    void put(const ZaUnlockedBodyMap& map) {
        if (ZaUnlockedBodyMap* held = doc.bodyMap(map.bodyId)) {
            counts.remove(*held);
            doc.removeBodyMap(map.bodyId);
        }
        doc.addBodyMapCopy(map);
        counts.add(map);
    }
    void drop(int bodyId) {
        if (ZaUnlockedBodyMap* held = doc.bodyMap(bodyId)) {
            counts.remove(*held);
            doc.removeBodyMap(bodyId);
        }
    }
    // A copy of the held map of that id, changed.
    void change(int bodyId, const std::function<void(ZaUnlockedBodyMap&)>& edit) {
        ZaUnlockedBodyMap map(*doc.bodyMap(bodyId));
        edit(map);
        put(map);
    }
};

ZaUnlockedBodyMap simpleMap(int bodyId, int txId) {
    ZaUnlockedBodyMap map;
    map.bodyId = bodyId;
    map.appendSimple(1, txId);
    map.fillMissingDofs();
    return map;
}

TEST_F(ZaSysVarUseCountsTest, TheHighestIdFollowsEveryChangeAsARecountWould) {
    Counted c;
    EXPECT_EQ(c.counts.highest(), 7);
    struct Step {
        const char* what;
        std::function<void(Counted&)> change;
        int highest;
    };
    const Step steps[] = {
        {"an id below the highest", [](Counted& c) { c.put(simpleMap(2, 4)); }, 7},
        {"a new highest", [](Counted& c) { c.put(simpleMap(30, 12)); }, 12},
        {"the highest replaced by a lower one", [](Counted& c) { c.put(simpleMap(30, 6)); }, 7},
        // Sysvar 7 drives body 5 and a term of body 9: one use going leaves
        // the other.
        {"one of two uses of the highest gone", [](Counted& c) { c.drop(5); }, 7},
        {"the last use of the highest gone", [](Counted& c) { c.drop(9); }, 6},
        {"an attribute",
         [](Counted& c) {
             c.change(2, [](ZaUnlockedBodyMap& m) {
                 m.attributes.append(ZaBodyMapAttribute("blink", 15, 0));
             });
         },
         15},
        {"a scale id",
         [](Counted& c) { c.change(30, [](ZaUnlockedBodyMap& m) { m.scaleSysVarIds[1] = 21; }); },
         21},
        {"the scale id taken back",
         [](Counted& c) { c.change(30, [](ZaUnlockedBodyMap& m) { m.scaleSysVarIds[1] = 0; }); },
         15},
        {"ids below 1 and a bare document",
         [](Counted& c) {
             c.drop(2);
             c.put(simpleMap(30, -4));
         },
         0},
    };
    for (const Step& step : steps) {
        step.change(c);
        EXPECT_EQ(c.counts.highest(), step.highest) << step.what;
        EXPECT_EQ(c.counts.highest(), recounted(c.doc)) << step.what;
    }
}

TEST_F(ZaSysVarUseCountsTest, AssignCountsTheSlidersAndForgetsTheDocumentBefore) {
    ZaMapping doc = docOf(kThree);
    doc.blendEffectMaps.push_back(ZaBlendEffectMap{"face", {{"a", 40}, {"b", 2}}});
    ZaSysVarUseCounts counts;
    counts.assign(doc);
    EXPECT_EQ(counts.highest(), 40);
    EXPECT_EQ(counts.highest(), recounted(doc));
    // The sliders stay when every body map goes.
    for (int id : {2, 5, 9})
        counts.remove(*doc.bodyMap(id));
    EXPECT_EQ(counts.highest(), 40);

    counts.assign(ZaMapping());
    EXPECT_EQ(counts.highest(), 0);
    // Taking away what was never counted leaves nothing behind.
    counts.remove(simpleMap(1, 8));
    counts.add(simpleMap(1, 3));
    EXPECT_EQ(counts.highest(), 3);
}

}  // namespace
