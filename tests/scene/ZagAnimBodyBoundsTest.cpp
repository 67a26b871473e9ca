// Matrices and box corners of (animation, body) pairs from three levels
// of an animation tree, in the space of the animation asked: each level
// posed at its own frame through the frame offsets (at a root frame) or at
// its current frame, pairs that cannot be posed left invalid with the
// identity and no corners, bodies without skin and bones as the box -1..1,
// and the box around all corners.
#include "scene/ZagAnim.h"

#include "drawing/ZagLine.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vtest::expectNearMatrix;

using vtest::translation;

// One level of the tree: the four-body model, body 1 moved along x by
// sysvar 1, frames whose values equal their numbers.
struct Level {
    // The model, mapping and motion are declared before anim, so they are built first and are
    // still there when anim is destroyed.
    vtest::FourBodyModel fb;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;
    Level(const char* name, std::initializer_list<int> frameIds) {
        // In {1, 1} the first number selects the move along x and the second the sysvar that
        // drives it. The temporary unique_ptr frees the map at the end of this statement.
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(1, {{1, 1}})));
        // As values equal frame numbers, body 1 stands at x = 15 in frame 15, and an expected x
        // tells which frame was used.
        vtest::fillFrames(motion, frameIds);
        anim.setModel(&fb.model);
        anim.setBodyMaps(&mapping);
        anim.setFrames(&motion);
        anim.name = name;
    }
};

// R (frame 15); C on R's body 5 (at (0, 2, 0)) with offset 10, frame 5,
// transform (0, 0, 100); G on the whole of C with offset 3, frame 2,
// transform (100, 0, 0). At R's frame 15 every level has its frame.
class ZagAnimBodyBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        R.fb.b5->setRestLocal(translation(0, 2, 0));
        // A child's frame is its parent's minus the offset: 15 - 10 = 5 for C, then 5 - 3 = 2 for
        // G.
        C.anim.frameOffset = 10;
        C.anim.transform = translation(0, 0, 100);
        G.anim.frameOffset = 3;
        G.anim.transform = translation(100, 0, 0);
        // C hangs on a body and so takes that body's place, (0, 2, 0). G hangs on the whole of C
        // and does not follow C's moving body 1.
        R.anim.addChildToBody(5, &C.anim);
        C.anim.addChild(&G.anim);
        // Comes after the links and offsets because the number travels down through them, setting
        // C to 5 and G to 2.
        R.anim.setCurrentFrame(15);
    }

    // Keeps order, repeats and null members, as results are matched to pairs by position.
    static ZtDArray<ZagAnimBody_t> pairsOf(std::initializer_list<ZagAnimBody_t> list) {
        ZtDArray<ZagAnimBody_t> out;
        for (const ZagAnimBody_t& p : list)
            out.append(p);
        return out;
    }

    // Checks one box of eight corners starting at index first. In the corner number x changes
    // fastest, then y, then z, so corner 5 is (x1, y0, z1).
    static void expectCorners(const ZtArray<ZtPoint>& got, int first, float x0, float y0, float z0,
                              float x1, float y1, float z1) {
        const float want[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                                  {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
        // Guards the indexing below; a failure leaves this helper but not the test that called it.
        ASSERT_GE(got.count, first + 8);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(testing::Message() << "corner " << first + i);
            // Floats near 100 are about 0.000008 apart, so the tolerance leaves room for the
            // rounding of several products.
            EXPECT_NEAR(got.items[first + i].x, want[i][0], 1e-4);
            EXPECT_NEAR(got.items[first + i].y, want[i][1], 1e-4);
            EXPECT_NEAR(got.items[first + i].z, want[i][2], 1e-4);
        }
    }

    // Members are destroyed in reverse order, so G goes before C and C before R: children before
    // their parents.
    Level R{"R", {15}}, C{"C", {5}}, G{"G", {2}};
};

struct MatrixCase {
    const char* what;
    ZagAnimBody_t pair;
    bool valid;
    ZtCoordSystem want;  // the identity for an invalid pair
};

// Results are compared by index with the cases. The matrix is checked for invalid pairs too, so a
// stale or half-built matrix fails even when its flag is right.
void expectMatrices(const ZtArray<ZtCoordSystem>& matrices, const ZtDArray<bool>& valid,
                    const std::vector<MatrixCase>& cases) {
    ASSERT_EQ(matrices.count, static_cast<int>(cases.size()));
    ASSERT_EQ(valid.count, static_cast<int>(cases.size()));
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        EXPECT_EQ(valid.items[k], cases[k].valid);
        expectNearMatrix(matrices.items[k], cases[k].want);
    }
}

ZtDArray<ZagAnimBody_t> pairsIn(const std::vector<MatrixCase>& cases) {
    ZtDArray<ZagAnimBody_t> pairs;
    for (const MatrixCase& c : cases)
        pairs.append(c.pair);
    return pairs;
}

TEST_F(ZagAnimBodyBoundsTest, MatricesAtARootFrameThroughTheOffsets) {
    const ZtCoordSystem I;
    struct Run {
        const char* what;
        // The target gives the space of the results, while root says whose numbering frame belongs
        // to; the two need not be the same animation.
        ZagAnim* target;
        ZagAnim* root;
        int frame;
        std::vector<MatrixCase> cases;
    };
    // In R's space C's origin is (0, 2, 0) + (0, 0, 100), and its body 1 adds x = 5, giving (5, 2,
    // 100). G adds 100 and its body 2 inherits x = 2 from body 1, giving (102, 2, 100). In C's
    // space (0, 2, 100) is subtracted, so R's body 2 at (15, 0, 0) becomes (15, -2, -100).
    const Run runs[] = {
        {"in R at R's frame 15",
         &R.anim,
         &R.anim,
         15,
         {{"R's body 2 under the moved body 1", {&R.anim, R.fb.b2}, true, translation(15, 0, 0)},
          {"C's body 1 at C's frame 5", {&C.anim, C.fb.b1}, true, translation(5, 2, 100)},
          {"G's body 2 at G's frame 2", {&G.anim, G.fb.b2}, true, translation(102, 2, 100)},
          {"the same pair again", {&C.anim, C.fb.b1}, true, translation(5, 2, 100)},
          {"R's root body", {&R.anim, R.fb.root}, true, I},
          {"a body of another model", {&R.anim, C.fb.b1}, false, I},
          {"no body", {&C.anim, nullptr}, false, I},
          {"no animation", {nullptr, R.fb.b1}, false, I}}},
        {"no stored frame at R's frame 14 (C at 4, G at 1)",
         &R.anim,
         &R.anim,
         14,
         {{"R", {&R.anim, R.fb.b2}, false, I},
          {"C", {&C.anim, C.fb.b1}, false, I},
          {"G", {&G.anim, G.fb.b2}, false, I}}},
        {"with C as the root, at C's frame 5",
         &R.anim,
         &C.anim,
         5,
         {{"G", {&G.anim, G.fb.b2}, true, translation(102, 2, 100)},
          {"C", {&C.anim, C.fb.b1}, true, translation(5, 2, 100)},
          {"R does not lie under C", {&R.anim, R.fb.b2}, false, I}}},
        {"in C's space",
         &C.anim,
         &R.anim,
         15,
         {{"R", {&R.anim, R.fb.b2}, true, translation(15, -2, -100)},
          {"C", {&C.anim, C.fb.b1}, true, translation(5, 0, 0)},
          {"G", {&G.anim, G.fb.b2}, true, translation(102, 0, 0)}}},
        {"without a root", &R.anim, nullptr, 15, {{"R", {&R.anim, R.fb.b2}, false, I}}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        ZtArray<ZtCoordSystem> matrices;
        ZtDArray<bool> valid;
        // Old contents of another size: the call has to resize both arrays and overwrite each
        // entry, or the 7s and the true flags show up in the comparison.
        matrices.setSizeFill(2, translation(7, 7, 7));  // replaced
        valid.setSizeFill(2, true);
        run.target->bodyMatricesAtFrame(matrices, valid, pairsIn(run.cases), run.root, run.frame);
        expectMatrices(matrices, valid, run.cases);
    }
}

TEST_F(ZagAnimBodyBoundsTest, AnimationsWithoutModelBodyMapsOrFrames) {
    const ZtCoordSystem I;
    // The frames are chosen to isolate one cause each: noMaps has no frame 15 and is still valid,
    // while noModel stores frame 15 and is still invalid.
    Level noMaps("noMaps", {1}), noFrames("noFrames", {}), noModel("noModel", {15});
    noMaps.anim.setBodyMaps(nullptr);
    noFrames.anim.setFrames(nullptr);
    noModel.anim.setModel(nullptr);
    for (Level* l : {&noMaps, &noFrames, &noModel})
        R.anim.addChild(&l->anim);
    // It stores frame 15 and has a model, so its pair can fail only because its parents never lead
    // to R.
    Level other("other", {15});  // a tree of its own

    const std::vector<MatrixCase> cases = {
        {"without body maps any frame poses at rest", {&noMaps.anim, noMaps.fb.b2}, true, I},
        {"without frames at rest", {&noFrames.anim, noFrames.fb.b2}, true, I},
        {"without a model nothing", {&noModel.anim, noModel.fb.b2}, false, I},
        {"another tree", {&other.anim, other.fb.b2}, false, I},
    };
    ZtArray<ZtCoordSystem> matrices;
    ZtDArray<bool> valid;
    R.anim.bodyMatricesAtFrame(matrices, valid, pairsIn(cases), &R.anim, 15);
    expectMatrices(matrices, valid, cases);
    // The current-frame form has to give the same answers, as R already stands at 15.
    R.anim.bodyMatrices(matrices, valid, pairsIn(cases));
    expectMatrices(matrices, valid, cases);

    // A parent chain that loops back ends the walk: nothing hangs.
    Level a("a", {15}), b("b", {15});
    // The parent pointers are set directly, which leaves the child lists alone and closes the loop
    // a, b, a.
    a.anim.parentAnim = &b.anim;
    b.anim.parentAnim = &a.anim;
    const std::vector<MatrixCase> looped = {{"a", {&a.anim, a.fb.b1}, false, I}};
    // Neither animation in the loop is R, so the search for the root could go round for ever. The
    // walk is started once with a as the target and once with R.
    a.anim.bodyMatricesAtFrame(matrices, valid, pairsIn(looped), &R.anim, 15);
    expectMatrices(matrices, valid, looped);
    R.anim.bodyMatricesAtFrame(matrices, valid, pairsIn(looped), &R.anim, 15);
    expectMatrices(matrices, valid, looped);
    // Undone before the Levels go out of scope: b is destroyed first, and a would be left pointing
    // at it.
    a.anim.parentAnim = nullptr;
    b.anim.parentAnim = nullptr;
}

TEST_F(ZagAnimBodyBoundsTest, MatricesAtTheCurrentFrames) {
    const ZtCoordSystem I;
    std::vector<MatrixCase> cases = {
        {"R", {&R.anim, R.fb.b2}, true, translation(15, 0, 0)},
        {"C", {&C.anim, C.fb.b1}, true, translation(5, 2, 100)},
        {"G", {&G.anim, G.fb.b2}, true, translation(102, 2, 100)},
    };
    ZtArray<ZtCoordSystem> matrices;
    ZtDArray<bool> valid;
    R.anim.bodyMatrices(matrices, valid, pairsIn(cases));
    expectMatrices(matrices, valid, cases);

    // At 16 only R holds its last frame (hold mode); C at 6 and G at 3 do not.
    R.anim.frameLookupMode = 1;
    // The first case stays as it was, since R holds frame 15 and its body 2 remains at x = 15.
    R.anim.setCurrentFrame(16);
    cases[1] = {"C", {&C.anim, C.fb.b1}, false, I};
    cases[2] = {"G", {&G.anim, G.fb.b2}, false, I};
    R.anim.bodyMatrices(matrices, valid, pairsIn(cases));
    expectMatrices(matrices, valid, cases);
    // No new setCurrentFrame is needed: the mode is read when the matrices are asked for, so R at
    // 16 now finds no frame.
    R.anim.frameLookupMode = 0;
    cases[0] = {"R", {&R.anim, R.fb.b2}, false, I};
    R.anim.bodyMatrices(matrices, valid, pairsIn(cases));
    expectMatrices(matrices, valid, cases);
}

TEST_F(ZagAnimBodyBoundsTest, BoxCornersOfTheValidPairs) {
    // C's body 1 has skin with a stored box; R's body 2 neither skin nor
    // bones; G's body 5 only a bone, its box not computed yet.
    C.fb.b1->addElement(new ZagLine);
    C.fb.b1->minX = 0, C.fb.b1->maxX = 2;
    C.fb.b1->minY = 0, C.fb.b1->maxY = 1;
    C.fb.b1->minZ = 0, C.fb.b1->maxZ = 3;
    // Marks the box as up to date, so the numbers above are used as they stand and not computed
    // again from the empty line.
    C.fb.b1->boundsValid = true;
    G.fb.b5->bones.resize(1);
    // Forces the query to compute this box, which the check of the flag after the call confirms.
    G.fb.b5->boundsValid = false;
    const ZtDArray<ZagAnimBody_t> pairs =
        pairsOf({{&R.anim, R.fb.b2}, {&R.anim, nullptr}, {&C.anim, C.fb.b1}, {&G.anim, G.fb.b5}});

    for (bool atFrame : {true, false}) {
        SCOPED_TRACE(atFrame ? "at R's frame 15" : "at the current frames");
        ZtArray<ZtPoint> corners;
        if (atFrame)
            R.anim.bodyBoxCornersAtFrame(corners, pairs, &R.anim, 15);
        else
            R.anim.bodyBoxCorners(corners, pairs);
        // Three valid pairs give 3 x 8 corners. The pair without a body takes up no space, so C's
        // corners start at 8 and G's at 16.
        ASSERT_EQ(corners.count, 24);
        // The default box -1..1 moved by 15 along x.
        expectCorners(corners, 0, 14, -1, -1, 16, 1, 1);
        // The stored box 0..2, 0..1, 0..3 moved by (5, 2, 100).
        expectCorners(corners, 8, 5, 2, 100, 7, 3, 103);
        EXPECT_TRUE(G.fb.b5->boundsValid);
        // Read only after the query, which is what fills in these bounds.
        const ZagBody* g = G.fb.b5;  // G's body 5 at rest, G at (100, 2, 100)
        expectCorners(corners, 16, g->minX + 100, g->minY + 2, g->minZ + 100, g->maxX + 100,
                      g->maxY + 2, g->maxZ + 100);
    }

    ZtArray<ZtPoint> corners;
    // At 14 no level has a stored frame, so the list comes back empty instead of holding boxes at
    // rest.
    R.anim.bodyBoxCornersAtFrame(corners, pairs, &R.anim, 14);
    EXPECT_EQ(corners.count, 0);
}

TEST_F(ZagAnimBodyBoundsTest, TheBoxAroundAllCorners) {
    C.fb.b1->addElement(new ZagLine);
    C.fb.b1->minX = 0, C.fb.b1->maxX = 2;
    C.fb.b1->minY = 0, C.fb.b1->maxY = 1;
    C.fb.b1->minZ = 0, C.fb.b1->maxZ = 3;
    C.fb.b1->boundsValid = true;
    const ZtDArray<ZagAnimBody_t> pairs = pairsOf({{&R.anim, R.fb.b2}, {&C.anim, C.fb.b1}});
    ZtArray<ZtPoint> box;
    EXPECT_TRUE(R.anim.bodiesBoxAtFrame(box, pairs, &R.anim, 15));
    ASSERT_EQ(box.count, 8);
    // Per axis the smallest and largest of both boxes: x from 5 (C) to 16 (R), y from -1 (R) to 3
    // (C), z from -1 (R) to 103 (C). The corners come in the same order as for a single pair.
    expectCorners(box, 0, 5, -1, -1, 16, 3, 103);

    EXPECT_FALSE(R.anim.bodiesBoxAtFrame(box, pairs, &R.anim, 14));
    // An empty list is reported just like a list in which no pair can be posed.
    EXPECT_FALSE(R.anim.bodiesBoxAtFrame(box, ZtDArray<ZagAnimBody_t>(), &R.anim, 15));
}

}  // namespace
