/*
 * Checks how locked sysvars restrict what can be changed through a transform or a body map.
 * ZaSysVarLocks pairs a set of ids with a switch; the wrappers join such locks to a transform or
 * map by pointer and answer which sysvars are still free. To set a combination, the locked terms
 * count as part of the constant at their values in the given frame, and only the remaining terms
 * move. Absent locks and disabled ones leave everything free.
 */
#include "bodymap/ZaSysVarLocks.h"

#include "bodymap/ZaFrame.h"
#include "bodymap/ZaSysVarComb.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "bodymap/ZaUnlockedTransform.h"

#include "tests/bodymap/FrameSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vtest::arrayOf;
using vtest::frameOf;
using vtest::idsOf;
using vtest::valuesOf;

ZaSysVarLocks locksOf(bool enabled, std::set<int> ids) {
    ZaSysVarLocks l;
    l.enabled = enabled;
    l.lockedIds = ids;
    return l;
}

// The rotation starts with empty term arrays, and the terms are added one at a time, so a list may
// repeat an id.
ZaCombRotation combRotation(float constant, std::vector<std::pair<int, float>> terms) {
    ZaCombRotation t(ZtXAxis, ZtDArray<float>(), ZtDArray<int>(), constant);
    for (auto& term : terms)
        t.addTerm(term.first, term.second);
    return t;
}

}  // namespace

// Disabled locks keep their ids but lock nothing, the same as having no locks.
TEST(ZaSysVarLocks, LockTest) {
    ZaSysVarLocks on = locksOf(true, {2, 5}), off = locksOf(false, {2, 5});
    EXPECT_TRUE(ZaIsLocked(&on, 2));
    EXPECT_FALSE(ZaIsLocked(&on, 3));
    EXPECT_FALSE(ZaIsLocked(&off, 2));
    EXPECT_FALSE(ZaIsLocked(nullptr, 2));
}

TEST(ZaSysVarLocks, FoldingLockedTermsIntoTheConstant) {
    // 1 + 2 sv1 + 1 sv2 with sv1 locked at 3: 7 + 1 sv2.
    ZaCombRotation source = combRotation(1, {{1, 2}, {2, 1}});
    ZaSysVarLocks locks = locksOf(true, {1});
    ZaTransformWrapper w(&source, &locks);
    ZaFrame f = frameOf({3, 0});
    ZaSysVarComb folded(w, source, f);
    EXPECT_EQ(folded.constant, 7.0f);
    ASSERT_EQ(folded.numTerms(), 1);
    EXPECT_EQ(folded.sysVarIds.items[0], 2);
    EXPECT_EQ(folded.coefficients.items[0], 1.0f);
    // The two agree on this frame because the 7 contains sv1 = 3. Folding is a snapshot: if a
    // locked value changes, the combination has to be folded again.
    EXPECT_EQ(folded.value(f), source.value(f));

    // All terms locked: no terms, the source's value as constant.
    ZaSysVarLocks all = locksOf(true, {1, 2});
    ZaSysVarComb none(ZaTransformWrapper(&source, &all), source, frameOf({3, 4}));
    EXPECT_EQ(none.numTerms(), 0);
    EXPECT_EQ(none.constant, 11.0f);

    // A locked id beyond the frame adds nothing; no or disabled locks copy.
    ZaSysVarLocks beyond = locksOf(true, {2});
    EXPECT_EQ(ZaSysVarComb(ZaTransformWrapper(&source, &beyond), source, frameOf({3})).constant,
              1.0f);
    ZaSysVarLocks off = locksOf(false, {1, 2});
    EXPECT_TRUE(ZaSysVarComb(ZaTransformWrapper(&source, &off), source, f) == source);
    EXPECT_TRUE(ZaSysVarComb(ZaTransformWrapper(&source, nullptr), source, f) == source);
}

TEST(ZaSysVarLocks, SetValueMovesOnlyFreeSysVars) {
    ZaCombRotation comb = combRotation(1, {{1, 2}, {2, 1}});
    ZaSysVarLocks locks = locksOf(true, {1});
    ZaFrame f = frameOf({3, 0});
    // With sv1 locked at 3 the combination is 7 + sv2, so reaching 9 takes sv2 = 2. Spreading the
    // change over both terms would have moved sv1 too.
    ZaTransformWrapper(&comb, &locks).setValue(f, 9);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{3, 2}));

    ZaSysVarLocks all = locksOf(true, {1, 2});
    // With no free term left, the wanted 100 cannot be reached and the frame stays as it is, at a
    // value of 9.
    ZaTransformWrapper(&comb, &all).setValue(f, 100);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{3, 2}));

    ZaRotation r(ZtYAxis, 2);
    ZaSysVarLocks lock2 = locksOf(true, {2});
    ZaTransformWrapper(&r, &lock2).setValue(f, 5);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{3, 2}));
    lock2.enabled = false;
    ZaTransformWrapper(&r, &lock2).setValue(f, 5);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{3, 5}));
    ZaTransformWrapper(&r, nullptr).setValue(f, 6);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{3, 6}));
}

TEST(ZaSysVarLocks, TransformWrapperQueries) {
    ZaRotation r(ZtYAxis, 4);
    ZaSysVarLocks locks = locksOf(true, {4, 0});
    ZaTransformWrapper w(&r, &locks);
    EXPECT_EQ(w.magic, 1039529);
    // A value no sysvar id has, to show that the output is left alone when the call returns false.
    int out = -7;
    EXPECT_FALSE(w.freeSimpleSysVarId(&out));
    EXPECT_EQ(out, -7);
    EXPECT_TRUE(idsOf(w.freeSysVarIds()).empty());
    // A simple rotation whose sysvar is locked has nothing left to drive it, so it goes by the
    // combination's name, and by "Rotation" again once the locks are off.
    EXPECT_EQ(w.kindName(false), "Combination Rotation");
    EXPECT_EQ(w.kindName(true), "CR");
    EXPECT_FALSE(w.usesFreeSysVar(4));

    // The wrapper was built before this change and still follows it, as it reads the locks through
    // its pointer. The locks and the transform therefore have to outlive the wrapper.
    locks.enabled = false;
    EXPECT_TRUE(w.freeSimpleSysVarId(&out));
    EXPECT_EQ(out, 4);
    EXPECT_EQ(idsOf(w.freeSysVarIds()), (std::vector<int>{4}));
    EXPECT_EQ(w.kindName(false), "Rotation");
    EXPECT_TRUE(w.usesFreeSysVar(4));

    // Id 0 is never locked and never free.
    locks.enabled = true;
    ZaTranslation t(ZtXAxis, 0);
    ZaTransformWrapper tw(&t, &locks);
    EXPECT_TRUE(idsOf(tw.freeSysVarIds()).empty());
    EXPECT_FALSE(tw.usesFreeSysVar(0));
    EXPECT_FALSE(tw.freeSimpleSysVarId(&out));
    EXPECT_EQ(tw.kindName(false), "Translation");

    ZaTranslation locked(ZtZAxis, 5);
    ZaSysVarLocks lock5 = locksOf(true, {5});
    EXPECT_EQ(ZaTransformWrapper(&locked, &lock5).kindName(true), "CT");

    ZaCombRotation comb = combRotation(0, {{3, 1}, {4, 1}, {3, 2}});
    ZaTransformWrapper cw(&comb, &locks);
    EXPECT_FALSE(cw.freeSimpleSysVarId(&out));
    // An id is listed once for each free term that uses it, so callers that need distinct ids must
    // remove the repeats themselves.
    EXPECT_EQ(idsOf(cw.freeSysVarIds()), (std::vector<int>{3, 3}));
    EXPECT_TRUE(cw.usesFreeSysVar(3));
    EXPECT_FALSE(cw.usesFreeSysVar(4));
    EXPECT_EQ(cw.kindName(false), "Combination Rotation");
}

// An empty set locks nothing whether enabled or not, so it equals absent locks. Once there are
// ids, both the switch and the set have to match: a and b hold the same ids and still differ.
TEST(ZaSysVarLocks, SameLocks) {
    ZaSysVarLocks emptyOn = locksOf(true, {}), emptyOff = locksOf(false, {});
    ZaSysVarLocks a = locksOf(true, {2, 5}), b = locksOf(false, {2, 5}), c = locksOf(true, {2, 5});
    ZaSysVarLocks d = locksOf(true, {2, 6});
    auto same = [](const ZaSysVarLocks* x, const ZaSysVarLocks* y) {
        // The comparison involves only the locks, so the wrappers need no body map.
        return ZaWritableBodyMapWrapper(nullptr, x).sameLocks(ZaWritableBodyMapWrapper(nullptr, y));
    };
    EXPECT_TRUE(same(nullptr, &emptyOn));
    EXPECT_TRUE(same(&emptyOn, nullptr));
    EXPECT_TRUE(same(&emptyOn, &emptyOff));
    EXPECT_TRUE(same(nullptr, nullptr));
    EXPECT_FALSE(same(&a, &b));
    EXPECT_TRUE(same(&a, &c));
    EXPECT_FALSE(same(&a, &d));
    EXPECT_FALSE(same(&a, nullptr));
    EXPECT_FALSE(same(nullptr, &a));
}

TEST(ZaSysVarLocks, BodyMapWrapperFreeIds) {
    // TX driven by sv3, RX by 2 + 0.5 sv3 - sv6 with 6 locked.
    ZaUnlockedBodyMap m;
    m.appendSimple(1, 3);
    m.appendCombination(4, arrayOf<int>({3, 6}), arrayOf<float>({0.5f, -1}), 2);
    // The dofs filled in here add no ids to the lists below, which hold just sv3 from the two
    // transforms set above.
    m.fillMissingDofs();
    ZaSysVarLocks locks = locksOf(true, {6});

    ZtWrapperPtr<ZaWritableBodyMapWrapper> handle(ZaWritableBodyMapWrapper(&m, &locks));
    ZtDArray<int> all, translations, rotations;
    // The full list names sysvar 3 twice, for TX and for RX; the two lists by kind have it once
    // each. The locked sysvar 6 appears in none of them.
    handle->freeSysVarIds(all);
    handle->freeTranslationSysVarIds(translations);
    handle->freeRotationSysVarIds(rotations);
    EXPECT_EQ(idsOf(all), (std::vector<int>{3, 3}));
    EXPECT_EQ(idsOf(translations), (std::vector<int>{3}));
    EXPECT_EQ(idsOf(rotations), (std::vector<int>{3}));

    // Handles live in arrays indexed by body id; an empty one has no map.
    ZtDArray<ZtWrapperPtr<ZaWritableBodyMapWrapper>> byBody;
    byBody.append(ZtWrapperPtr<ZaWritableBodyMapWrapper>());
    byBody.append(handle);
    EXPECT_EQ(byBody.items[0]->bodyMap, nullptr);
    // The array holds a copy of the handle, and the copy still points to the same map.
    EXPECT_EQ((*byBody.items[1]).bodyMap, &m);
    ZtDArray<int> none;
    // Asking an empty handle for its ids must be harmless, since an array indexed by body id has
    // such entries where no map belongs.
    byBody.items[0]->freeSysVarIds(none);
    EXPECT_EQ(none.count, 0);
}
