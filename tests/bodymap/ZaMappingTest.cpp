// The mapping document: body maps with their index by body id, copying and
// comparing, the sysvar queries and renumbering, blend-effect maps and the
// lockable mapping.
#include "bodymap/ZaMapping.h"

#include "tests/bodymap/DofTextSupport.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using vtest::bodyIdsOf;
using vtest::docOf;
using vtest::dofText;
using vtest::idsOf;
using vtest::messagesOf;
using vtest::readInto;
using vtest::simpleRecord;
using vtest::textOf;

using ZaMappingDoc = vtest::GlobalErrorsCleared;

using vtest::kThree;

// Every listed body map sits at its id in the index, and the index holds
// nothing else.
void expectIndexMatchesList(const ZaMapping& doc) {
    // Counts the occupied slots so that their number can be set against the list. A leftover entry
    // for a removed map shows up as one too many, a missing one as one too few.
    int indexed = 0;
    for (int id = 0; id < doc.bodyMapIndex.count; ++id)
        if (doc.bodyMapIndex.items[id]) {
            ++indexed;
            EXPECT_EQ(doc.bodyMapIndex.items[id]->bodyId, id);
        }
    EXPECT_EQ(indexed, doc.numBodyMaps());
    // Equal counts and matching ids would still allow a slot to hold another map object with the
    // right id, so the lookup has to return the very pointer the list holds.
    for (ZaUnlockedBodyMap*& map : doc.bodyMaps.items())
        EXPECT_EQ(doc.bodyMap(map->bodyId), map);
}

}  // namespace

// ---------------------------------------------------------------------------
// Equality, copying

TEST_F(ZaMappingDoc, Equality) {
    const ZaMapping base = docOf(kThree);
    struct Case {
        const char* change;
        std::function<void(ZaMapping&)> edit;
        bool equal;
    };
    // Each edit runs on a fresh copy of the base. The first three rows must stay equal: the sysvar
    // count and the order of the body maps do not take part in the comparison, while the ids and
    // contents do.
    const Case cases[] = {
        {"nothing", [](ZaMapping&) {}, true},
        {"numSysVars", [](ZaMapping& d) { d.numSysVars = 40; }, true},
        {"order of the body maps",
         [](ZaMapping& d) {
             // The copy has to be taken before the removal, since body 2 can no longer be looked
             // up afterwards. Inserting it again restores the same contents at another place in
             // the list.
             ZaUnlockedBodyMap copy(*d.bodyMap(2));
             d.removeBodyMap(2);
             d.insertBodyMap(new ZaUnlockedBodyMap(copy));
         },
         true},
        {"a sysvar id", [](ZaMapping& d) { d.bodyMap(5)->findByCode(4)->setSysVarId(6); }, false},
        {"a body map removed", [](ZaMapping& d) { d.removeBodyMap(9); }, false},
        {"a body id",
         [](ZaMapping& d) { d.changeBodyId(9, 10); },
         false},
        {"a material map", [](ZaMapping& d) { d.materialTextureIndexMaps.append({1, 2}); }, false},
        {"an include", [](ZaMapping& d) { d.addInclude("a.dof", 0, -1); }, false},
        {"a blend-effect map",
         [](ZaMapping& d) { d.blendEffectMaps.push_back(ZaBlendEffectMap{"face", {{"a", 1}}}); },
         false},
    };
    // Both directions are compared because a one-sided walk could miss a difference: with body 9
    // removed, the remaining maps 2 and 5 all have equals in the base, and only the base has one
    // too many.
    for (const Case& c : cases) {
        ZaMapping changed(base);
        c.edit(changed);
        EXPECT_EQ(changed == base, c.equal) << c.change;
        EXPECT_EQ(base == changed, c.equal) << c.change;
    }
    EXPECT_TRUE(ZaMapping() == ZaMapping());
    EXPECT_FALSE(ZaMapping() == base);
}

// Unlike the body maps, blend-effect maps and material maps are compared in sequence, so the same
// entries in another order make two documents unequal.
TEST_F(ZaMappingDoc, EqualityOfTheOrderedCollections) {
    // Starts from an empty mapping, so two results can differ only in the collection that the
    // callback fills.
    auto withExtras = [](std::function<void(ZaMapping&)> fill) {
        ZaMapping d;
        fill(d);
        return d;
    };
    const ZaMapping blendAB = withExtras([](ZaMapping& d) {
        d.blendEffectMaps.push_back(ZaBlendEffectMap{"face", {{"a", 1}}});
        d.blendEffectMaps.push_back(ZaBlendEffectMap{"brow", {{"b", 2}}});
    });
    const ZaMapping blendBA = withExtras([](ZaMapping& d) {
        d.blendEffectMaps.push_back(ZaBlendEffectMap{"brow", {{"b", 2}}});
        d.blendEffectMaps.push_back(ZaBlendEffectMap{"face", {{"a", 1}}});
    });
    // Same groups in the same order as the first document, with one slider on sysvar 3 instead of
    // 1.
    const ZaMapping blendOtherId = withExtras([](ZaMapping& d) {
        d.blendEffectMaps.push_back(ZaBlendEffectMap{"face", {{"a", 3}}});
        d.blendEffectMaps.push_back(ZaBlendEffectMap{"brow", {{"b", 2}}});
    });
    EXPECT_FALSE(blendAB == blendBA);
    EXPECT_FALSE(blendAB == blendOtherId);
    EXPECT_TRUE(blendAB == ZaMapping(blendAB));

    auto materials = [&](std::vector<ZaMaterialTextureIndexMap> pairs) {
        return withExtras([&](ZaMapping& d) {
            for (const ZaMaterialTextureIndexMap& m : pairs)
                d.materialTextureIndexMaps.append(m);
        });
    };
    EXPECT_TRUE(materials({{1, 2}, {3, 4}}) == materials({{1, 2}, {3, 4}}));
    EXPECT_FALSE(materials({{1, 2}, {3, 4}}) == materials({{3, 4}, {1, 2}}));

    auto include = [&](const char* name, int bodyOffset, int sysVarOffset) {
        return withExtras([&](ZaMapping& d) { d.addInclude(name, bodyOffset, sysVarOffset); });
    };
    // The name, the body offset and the sysvar offset are varied one at a time, so that each has
    // to count by itself.
    EXPECT_TRUE(include("a.dof", 10, -1) == include("a.dof", 10, -1));
    EXPECT_FALSE(include("a.dof", 10, -1) == include("b.dof", 10, -1));
    EXPECT_FALSE(include("a.dof", 10, -1) == include("a.dof", 11, -1));
    EXPECT_FALSE(include("a.dof", 10, -1) == include("a.dof", 10, -2));
}

TEST_F(ZaMappingDoc, CopiesAreDeepAndIndependent) {
    ZaMapping doc = docOf(kThree);
    doc.blendEffectMaps.push_back(ZaBlendEffectMap{"face", {{"smile", 4}}});
    doc.materialTextureIndexMaps.append({2, 3});
    doc.addInclude("hand.dof", 100, -1);

    ZaMapping copy(doc);
    ZaMapping assigned;
    // Gives the target a body map of its own, so the assignment has old contents to replace. Body
    // 40 must be gone from the list and from the index afterwards.
    readInto(assigned, dofText(1, 1, simpleRecord(40, 1, 0, 0, 0, 0, 0)));
    assigned = doc;
    for (ZaMapping* c : {&copy, &assigned}) {
        EXPECT_TRUE(*c == doc);
        EXPECT_EQ(textOf(*c), textOf(doc));
        EXPECT_EQ(c->bodyMap(40), nullptr);
        expectIndexMatchesList(*c);
        // The contents are equal but the objects are not: a shared pointer here would let an edit
        // of one mapping reach the other.
        EXPECT_NE(c->bodyMap(5), doc.bodyMap(5));
        // Indexing the include list yields a pointer to the slot, so one dereference gives the
        // include pointer itself. Comparing those shows that the includes were cloned too.
        EXPECT_NE(*c->includes[0], *doc.includes[0]);
    }
    // Edits the copy's TY of body 5 from sysvar 3 to 1 and its include offset from 100 to 7. The
    // original must still show 3 and 100.
    copy.bodyMap(5)->findByCode(2)->setSysVarId(1);
    (*copy.includes[0])->bodyIdOffset = 7;
    EXPECT_EQ(doc.bodyMap(5)->sysVarIdTY(), 3);
    EXPECT_EQ((*doc.includes[0])->bodyIdOffset, 100);

    const std::string before = textOf(doc);
    // The reference makes the next statement a self-assignment. An assignment that emptied its
    // target before reading the source would leave nothing to copy here.
    ZaMapping& self = doc;
    doc = self;
    EXPECT_EQ(textOf(doc), before);
    expectIndexMatchesList(doc);
}

// The transforms use sysvar 2 once and sysvar 9 twice. The constructor counts two distinct ids,
// whereas a recount takes the highest id, 9, so the two results differ whenever the ids have gaps.
TEST_F(ZaMappingDoc, ListConstructorCountsDistinctIds) {
    const ZaMapping source = docOf(dofText(9, 2,
                                           simpleRecord(1, 2, 0, 0, 0, 0, 0) +
                                               simpleRecord(4, 9, 0, 0, 9, 0, 0)));
    ZaMapping doc(source.bodyMaps);
    EXPECT_EQ(doc.numSysVars, 2);
    EXPECT_EQ(bodyIdsOf(doc), (std::vector<int>{1, 4}));
    EXPECT_NE(doc.bodyMap(4), source.bodyMap(4));
    doc.recountSysVars();
    EXPECT_EQ(doc.numSysVars, 9);
}

TEST_F(ZaMappingDoc, ClearKeepsTheIndexSize) {
    ZaMapping doc = docOf(kThree);
    doc.addInclude("a.dof", 0, -1);
    // Taken before clearing, because the index keeps its slots and only empties them. The index
    // check below then walks all of them and must find none occupied.
    const int size = doc.bodyMapIndex.count;
    doc.clear();
    EXPECT_EQ(doc.numBodyMaps(), 0);
    EXPECT_EQ(doc.numSysVars, 0);
    EXPECT_EQ(doc.includes.count(), 0);
    EXPECT_EQ(doc.bodyMapIndex.count, size);
    expectIndexMatchesList(doc);
    EXPECT_EQ(doc.magic, ZaMapping::kMagic);
}

// ---------------------------------------------------------------------------
// Body maps

TEST_F(ZaMappingDoc, InsertRefusesIdsThatWouldBreakTheIndex) {
    struct Case {
        int id;
        const char* message;
    };
    // 1000001 is the first id above the limit. 2147483647 is the largest 32-bit int, for which
    // computing an index size of id + 1 would overflow, so the range has to be checked before the
    // index grows.
    const Case cases[] = {
        {-1, "Invalid body id -1: body ids cannot be negative.\n"},
        {1000001, "Invalid body id 1000001: body ids cannot exceed 1000000.\n"},
        {2147483647, "Invalid body id 2147483647: body ids cannot exceed 1000000.\n"},
        {5, "Cannot add a second body map for body id 5.\n"},
    };
    for (const Case& c : cases) {
        ZaMapping doc = docOf(kThree);
        // A copy of a valid map, so that the id is the only reason for a refusal.
        ZaUnlockedBodyMap map(*doc.bodyMap(2));
        map.bodyId = c.id;
        EXPECT_FALSE(doc.addBodyMap(map)) << c.id;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.message);
        // Messages pile up in the global state; without this the next row would be compared with
        // the text of both refusals.
        ZtGlobalErrorState.clear();
        EXPECT_TRUE(doc == docOf(kThree)) << c.id;
        expectIndexMatchesList(doc);
    }
}

TEST_F(ZaMappingDoc, AddBodyMapRecountsAndInsertDoesNot) {
    ZaMapping doc = docOf(kThree);
    ZaUnlockedBodyMap map(*doc.bodyMap(2));
    map.bodyId = 30;
    map.findByCode(1)->setSysVarId(12);
    // The new map reads sysvar 12, yet the count stays at 7 after this call. Only addBodyMap below
    // brings it up to 12, so a caller of addBodyMapCopy has to recount.
    ASSERT_TRUE(doc.addBodyMapCopy(map));
    EXPECT_EQ(doc.numSysVars, 7);
    map.bodyId = 31;
    ASSERT_TRUE(doc.addBodyMap(map));
    EXPECT_EQ(doc.numSysVars, 12);
    EXPECT_EQ(bodyIdsOf(doc), (std::vector<int>{2, 5, 9, 30, 31}));
    expectIndexMatchesList(doc);
    // Three kinds of miss: a negative id, a gap below the occupied slot 31, and the largest id
    // allowed, which no map has. All must give null.
    EXPECT_EQ(doc.bodyMap(-1), nullptr);
    EXPECT_EQ(doc.bodyMap(29), nullptr);
    EXPECT_EQ(doc.bodyMap(1000000), nullptr);
}

TEST_F(ZaMappingDoc, RemovingBodyMaps) {
    ZaMapping doc = docOf(kThree);
    // Removing an id that has no map changes nothing, be it a gap between maps, negative or far
    // above the highest id.
    doc.removeBodyMap(4);
    doc.removeBodyMap(-2);
    doc.removeBodyMap(5000);
    EXPECT_TRUE(doc == docOf(kThree));

    doc.removeBodyMap(5);
    EXPECT_EQ(bodyIdsOf(doc), (std::vector<int>{2, 9}));
    // Body 5 used sysvar 7, but RY of body 9 still reads it, so 7 remains the highest id.
    EXPECT_EQ(doc.numSysVars, 7);
    expectIndexMatchesList(doc);

    // A combination without terms counts as active; all-zero simple maps do not.
    ZaUnlockedBodyMap idle(*doc.bodyMap(2));
    // Body 2 is driven only through TX and RZ, so setting codes 1 and 6 to sysvar 0 leaves this
    // copy with no driven transform.
    idle.bodyId = 11;
    idle.findByCode(1)->setSysVarId(0);
    idle.findByCode(6)->setSysVarId(0);
    ZaUnlockedBodyMap emptyComb(idle);
    emptyComb.bodyId = 12;
    emptyComb.setTransform(0, ZaCombTranslation(ZtXAxis, ZtDArray<float>(), ZtDArray<int>(), 0));
    ASSERT_TRUE(doc.addBodyMap(idle));
    ASSERT_TRUE(doc.addBodyMap(emptyComb));
    doc.removeInactiveBodyMaps();
    EXPECT_EQ(bodyIdsOf(doc), (std::vector<int>{2, 9, 12}));
    expectIndexMatchesList(doc);
}

TEST_F(ZaMappingDoc, ChangingBodyIds) {
    ZaMapping doc = docOf(kThree);
    // A move to the same id, or from an id without a map, succeeds and changes nothing. Only a map
    // that exists can be refused its new id.
    EXPECT_TRUE(doc.changeBodyId(5, 5));
    EXPECT_TRUE(doc.changeBodyId(4, 8));
    EXPECT_TRUE(doc.changeBodyId(-1, 8));
    EXPECT_TRUE(doc == docOf(kThree));

    // Kept to show that the same object moves to the new slot: pointers held by callers stay
    // usable after a change of id.
    ZaUnlockedBodyMap* map = doc.bodyMap(5);
    EXPECT_TRUE(doc.changeBodyId(5, 400));
    EXPECT_EQ(doc.bodyMap(400), map);
    EXPECT_EQ(doc.bodyMap(5), nullptr);
    EXPECT_EQ(map->bodyId, 400);
    // The map keeps its place in the list, so the ids need not be in ascending order.
    EXPECT_EQ(bodyIdsOf(doc), (std::vector<int>{2, 400, 9}));
    expectIndexMatchesList(doc);

    EXPECT_FALSE(doc.changeBodyId(400, 9));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Cannot move the body map of body id 400 to body id 9: that body already has one.\n");
    ZtGlobalErrorState.clear();
    // A refused move must leave the map under its old id and the index as it was, for ids out of
    // range as well as for taken ones.
    EXPECT_FALSE(doc.changeBodyId(400, -3));
    EXPECT_FALSE(doc.changeBodyId(400, 1000001));
    EXPECT_EQ(doc.bodyMap(400), map);
    expectIndexMatchesList(doc);
}

// ---------------------------------------------------------------------------
// Sysvars

TEST_F(ZaMappingDoc, RecountSeesAttributesScaleIdsAndSliders) {
    struct Case {
        const char* what;
        std::function<void(ZaMapping&)> edit;
        int expected;
    };
    // The count is the highest id in use by transforms, attributes, scale ids and sliders. The 50
    // in the material map and the include's offset of 90 are not sysvar uses, so both rows stay at
    // 7.
    const Case cases[] = {
        {"transforms only", [](ZaMapping&) {}, 7},
        {"an attribute",
         [](ZaMapping& d) { d.bodyMap(2)->attributes.append(ZaBodyMapAttribute("blink", 15, 0)); },
         15},
        {"a scale id", [](ZaMapping& d) { d.bodyMap(9)->scaleSysVarIds[2] = 21; }, 21},
        {"a slider",
         [](ZaMapping& d) { d.blendEffectMaps.push_back(ZaBlendEffectMap{"f", {{"a", 30}}}); },
         30},
        {"a material map", [](ZaMapping& d) { d.materialTextureIndexMaps.append({1, 50}); }, 7},
        {"an include", [](ZaMapping& d) { d.addInclude("x.dof", 0, 90); }, 7},
    };
    for (const Case& c : cases) {
        ZaMapping doc = docOf(kThree);
        c.edit(doc);
        doc.recountSysVars();
        EXPECT_EQ(doc.numSysVars, c.expected) << c.what;
    }
    ZaMapping empty;
    empty.numSysVars = 5;
    empty.recountSysVars();
    EXPECT_EQ(empty.numSysVars, 0);
}

TEST_F(ZaMappingDoc, SysVarQueries) {
    // The expectations below follow from these uses: body 2 has TX on 1 and RZ on 3, body 5 has TY
    // on 3 and RX on 7, and RY of body 9 combines 7 and 1.
    ZaMapping doc = docOf(kThree);
    ZtDArray<int> ids;
    doc.usedSysVarIds(ids);
    EXPECT_EQ(idsOf(ids), (std::vector<int>{1, 3, 7}));

    // The array still holds the previous answer, and this query replaces it, unlike the transform
    // query below, which appends.
    doc.bodyIdsUsingSysVar(ids, 3);
    EXPECT_EQ(idsOf(ids), (std::vector<int>{2, 5}));
    // Sysvar 0 marks an undriven transform, so asking for it finds no body although several
    // transforms carry it.
    doc.bodyIdsUsingSysVar(ids, 0);
    EXPECT_TRUE(idsOf(ids).empty());
    doc.bodyIdsUsingSysVar(ids, 4);
    EXPECT_TRUE(idsOf(ids).empty());

    ZtList<ZaUnlockedTransform*> using7;
    using7.append(nullptr);  // kept: the query appends
    doc.transformsUsingSysVar(using7, 7);
    ASSERT_EQ(using7.count(), 3);
    EXPECT_EQ(*using7[1], doc.bodyMap(5)->findByCode(4));
    EXPECT_EQ(*using7[2], doc.bodyMap(9)->findByCode(5));

    // RX of body 5 (sysvar 7) shares with RY of body 9; TX of body 2
    // (sysvar 1) with the same RY; the undriven TZ of body 9 with nothing.
    const ZaUnlockedTransform* rx5 = doc.bodyMap(5)->findByCode(4);
    const ZaUnlockedTransform* tx2 = doc.bodyMap(2)->findByCode(1);
    const ZaUnlockedTransform* ry9 = doc.bodyMap(9)->findByCode(5);
    const ZaUnlockedTransform* tz9 = doc.bodyMap(9)->findByCode(3);
    EXPECT_TRUE(doc.sharesSysVar(rx5));
    EXPECT_TRUE(doc.sharesSysVar(tx2));
    EXPECT_FALSE(doc.sharesSysVar(tz9));
    // RY reads 7, shared with body 5, and 1, shared with body 2. Body 9 itself is not reported.
    doc.bodiesSharingSysVars(ids, ry9);
    EXPECT_EQ(idsOf(ids), (std::vector<int>{2, 5}));
    doc.bodiesSharingSysVars(ids, tz9);
    EXPECT_TRUE(idsOf(ids).empty());

    // A sysvar used by one transform alone is not shared.
    ZaMapping single = docOf(dofText(2, 1, simpleRecord(1, 1, 2, 0, 0, 0, 0)));
    EXPECT_FALSE(single.sharesSysVar(single.bodyMap(1)->findByCode(1)));
}

TEST_F(ZaMappingDoc, Renumbering) {
    ZaMapping doc = docOf(dofText(7, 2,
                                  simpleRecord(1, 3, 0, 0, 0, 0, 0) +
                                      simpleRecord(2, 0, 7, 0, 3, 0, 0)));
    // The returned table lists the old ids by new number: old 3 becomes 1 and old 7 becomes 2.
    // Both transforms that read 3 move together.
    EXPECT_EQ(idsOf(doc.renumberSysVarIds()), (std::vector<int>{3, 7}));
    EXPECT_EQ(doc.bodyMap(1)->sysVarIdTX(), 1);
    EXPECT_EQ(doc.bodyMap(2)->sysVarIdTY(), 2);
    EXPECT_EQ(doc.bodyMap(2)->sysVarIdRX(), 1);
    EXPECT_EQ(doc.numSysVars, 2);

    // Combination terms move too; a slider on a sysvar no transform uses
    // keeps a sysvar of its own after the transforms' ones.
    ZaMapping mixed = docOf(dofText(9, 1, "4\n1 2 3 6 5 4\n-2 0 9 1 \n0\n0\n5\n0\n0\n"));
    mixed.blendEffectMaps.push_back(ZaBlendEffectMap{"face", {{"a", 9}, {"b", 8}, {"c", 2}}});
    mixed.recountSysVars();
    // The transforms read 5 and 9, which become 1 and 2. Slider a follows 9 to 2. The sliders on 2
    // and 8 come after them in ascending order, so c gets 3 and b gets 4.
    EXPECT_EQ(idsOf(mixed.renumberSysVarIds()), (std::vector<int>{5, 9, 2, 8}));
    EXPECT_EQ(idsOf(mixed.bodyMap(4)->findByCode(1)->combination().sysVarIds),
              std::vector<int>{2});
    EXPECT_EQ(mixed.bodyMap(4)->sysVarIdRX(), 1);
    EXPECT_EQ(mixed.sliderSysVarId("a", "face"), 2);
    EXPECT_EQ(mixed.sliderSysVarId("b", "face"), 4);
    EXPECT_EQ(mixed.sliderSysVarId("c", "face"), 3);
    EXPECT_EQ(mixed.numSysVars, 4);

    // A count left stale by edits does not let the table fall short.
    ZaMapping stale = docOf(dofText(3, 1, simpleRecord(1, 3, 0, 0, 0, 0, 0)));
    stale.bodyMap(1)->findByCode(2)->setSysVarId(50);
    EXPECT_EQ(idsOf(stale.renumberSysVarIds()), (std::vector<int>{3, 50}));
    EXPECT_EQ(stale.bodyMap(1)->sysVarIdTY(), 2);
}

TEST_F(ZaMappingDoc, RemapLeavesIdsOutsideTheTable) {
    ZaMapping doc = docOf(kThree);
    doc.blendEffectMaps.push_back(ZaBlendEffectMap{"f", {{"a", 2}, {"b", 40}}});
    // This table runs the other way from the one renumbering returns: position id - 1 holds the
    // new id, so 1 becomes 10, 2 becomes 20 and 3 becomes 30. Ids 7 and 40 lie past its end and
    // stay.
    ZtDArray<int> table = vtest::arrayOf(std::vector<int>{10, 20, 30});
    doc.remapSysVarIds(table);
    EXPECT_EQ(doc.bodyMap(2)->sysVarIdTX(), 10);
    EXPECT_EQ(doc.bodyMap(2)->sysVarIdRZ(), 30);
    EXPECT_EQ(doc.bodyMap(5)->sysVarIdRX(), 7);
    EXPECT_EQ(idsOf(doc.bodyMap(9)->findByCode(5)->combination().sysVarIds),
              (std::vector<int>{7, 10}));
    EXPECT_EQ(doc.sliderSysVarId("a", "f"), 20);
    EXPECT_EQ(doc.sliderSysVarId("b", "f"), 40);
    // Remapping does not recount: the count is still 7 although ids up to 40 are now in use.
    EXPECT_EQ(doc.numSysVars, 7);
}

// ---------------------------------------------------------------------------
// Blend-effect maps

TEST_F(ZaMappingDoc, BlendEffectMaps) {
    ZaMapping doc;
    doc.blendEffectMaps.push_back(ZaBlendEffectMap{"face", {{"smile", 4}}});
    doc.blendEffectMaps.push_back(ZaBlendEffectMap{"brow", {{"up", 5}}});
    doc.blendEffectMaps.push_back(ZaBlendEffectMap{"face", {{"smile", 6}, {"frown", 7}}});

    // Two maps share the group name, and the first one is returned. Names are compared with regard
    // to case.
    EXPECT_EQ(doc.findBlendEffectMap("face"), &doc.blendEffectMaps[0]);
    EXPECT_EQ(doc.findBlendEffectMap("Face"), nullptr);
    const ZaMapping& constDoc = doc;
    EXPECT_EQ(constDoc.findBlendEffectMap("brow"), &doc.blendEffectMaps[1]);

    // Both face maps have this slider, and the earlier one decides.
    EXPECT_EQ(doc.sliderSysVarId("smile", "face"), 4);
    // Only the second face map has this slider, so the search has to go on past the map that
    // findBlendEffectMap returns.
    EXPECT_EQ(doc.sliderSysVarId("frown", "face"), 7);
    // A result of 0 stands for no sysvar, whether the slider is missing from the group or the
    // group does not exist.
    EXPECT_EQ(doc.sliderSysVarId("frown", "brow"), 0);
    EXPECT_EQ(doc.sliderSysVarId("smile", "hand"), 0);

    // Removes every map of the group, not just the first match.
    doc.removeBlendEffectMaps("face");
    ASSERT_EQ(doc.blendEffectMaps.size(), 1u);
    EXPECT_EQ(doc.blendEffectMaps[0].sliderGroup, "brow");
}

// ---------------------------------------------------------------------------
// The lockable mapping

TEST_F(ZaMappingDoc, LockableMapping) {
    ZaLockableMapping doc;
    EXPECT_TRUE(doc.sysVarLocks.enabled);
    doc.sysVarLocks.lockedIds = {1, 3};
    // Assigning a plain mapping replaces the body maps but leaves the locks alone, so they now
    // apply to the new contents.
    doc = docOf(kThree);
    EXPECT_EQ(doc.sysVarLocks.lockedIds, (std::set<int>{1, 3}));

    ZtDArray<int> ids;
    // Bodies 2 and 5 both use sysvar 3, but the lockable mapping leaves out a locked sysvar.
    // Sysvar 7 is not locked yet and is answered as usual.
    doc.bodyIdsUsingSysVar(ids, 3);
    EXPECT_TRUE(idsOf(ids).empty());
    doc.bodyIdsUsingSysVar(ids, 7);
    EXPECT_EQ(idsOf(ids), (std::vector<int>{5, 9}));

    // Body 2: TX 1 and RZ 3 both locked. Body 9: RY reads 7 and 1, one locked.
    EXPECT_EQ(idsOf(doc.lockedTransformCodes(2)), (std::vector<int>{1, 6}));
    // This query lists single locked ids, while the one above lists transforms whose sysvars are
    // all locked. Body 9 shows the difference: 1 is reported although RY, which also reads 7, is
    // not locked.
    EXPECT_EQ(idsOf(doc.lockedSysVarIds(2)), (std::vector<int>{1, 3}));
    EXPECT_TRUE(idsOf(doc.lockedTransformCodes(9)).empty());
    EXPECT_EQ(idsOf(doc.lockedSysVarIds(9)), std::vector<int>{1});
    doc.sysVarLocks.lockedIds.insert(7);
    // With 7 locked as well, both terms of RY are locked and its code appears. The undriven
    // transforms of body 9 do not count as locked.
    EXPECT_EQ(idsOf(doc.lockedTransformCodes(9)), std::vector<int>{5});
    EXPECT_TRUE(idsOf(doc.lockedTransformCodes(4)).empty());
    EXPECT_TRUE(idsOf(doc.lockedSysVarIds(-1)).empty());

    // Switching the locks off suspends them without emptying the set, and the query for sysvar 3
    // finds its bodies again.
    doc.sysVarLocks.enabled = false;
    EXPECT_TRUE(idsOf(doc.lockedTransformCodes(2)).empty());
    EXPECT_TRUE(idsOf(doc.lockedSysVarIds(2)).empty());
    doc.bodyIdsUsingSysVar(ids, 3);
    EXPECT_EQ(idsOf(ids), (std::vector<int>{2, 5}));
}
