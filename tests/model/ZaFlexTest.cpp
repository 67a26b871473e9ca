// Flex weights on small hand-built models: coinciding corners of different
// bodies (seams, three bodies translation one point, corners snapped across cells,
// the id list), refused tolerances, weights spread over a body's cell
// graph one ring per call, the dominant body of a polygon, and polygons
// moved to it.
#include "model/ZaFlex.h"

#include "model/ZaModel.h"
#include "model/ZaModelUtil.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/SmallModel.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

using ZaFlexTest = vtest::ModelTest;
using vtest::messagesOf;

using vtest::translation;

using vtest::corners;

// Returns what model.addPolygon() hands back, not the local p: that is the polygon the model works
// on, so a test can add effects through the pointer before a flex call and read the new ones after
// it.
ZaPolygon* addPolygon(ZaModel& model, int bodyId, std::initializer_list<ZtPoint> points) {
    ZaPolygon p;
    p.bodyId = bodyId;
    p.setVertices(corners(points));
    return model.addPolygon(bodyId, p);
}

// "flex 0.5", "flex2 7 0.25", ... in the vertex's order.
std::string effectsOf(const ZaVertex& v) {
    // Six significant digits print a third as 0.333333 and leave 0.5 as it is. The text also fixes
    // the order of the effects, so a change in the order they are added fails a test even when the
    // weights are right.
    std::ostringstream os;
    os.precision(6);
    for (int i = 0; i < v.effects.count(); ++i) {
        if (i)
            os << ", ";
        if (const ZaVertexFlex2Effect* f2 = ZaAsFlex2Effect(v.effects[i]))
            os << "flex2 " << f2->bodyId << ' ' << f2->weight;
        else if (const ZaVertexFlexEffect* f = ZaAsFlexEffect(v.effects[i]))
            os << "flex " << f->weight;
        else
            os << "type " << v.effects[i]->type;
    }
    return os.str();
}

// Brackets each corner's effects, so a corner without effects still shows as "[]" and the position
// of a bracket is the index of the corner.
std::string effectsOf(const ZaPolygon& p) {
    std::string s;
    for (int i = 0; i < p.vertices.count; ++i)
        s += "[" + effectsOf(p.vertices.items[i]) + "]";
    return s;
}

// Body ids that limit a flex call to those bodies. The calls that pass an empty ZtList<int>()
// instead set no limit.
ZtList<int> idList(std::initializer_list<int> ids) {
    ZtList<int> list;
    for (int id : ids)
        list.append(id);
    return list;
}

// Body 1 under 0 translation (0, 0, 10); body 2 under 1 translation (0, 0, -5), so that its
// corner (0, 0, 0) lies on body 1's (0, 0, -5).
void seamModel(ZaModel& model) {
    // Adding up the translations puts body 1's origin at world (0, 0, 10) and body 2's at (0, 0,
    // 5). The shared point is world (0, 0, 5), which is (0, 0, -5) in body 1 and (0, 0, 0) in body
    // 2.
    model.addReferenceBody();
    model.createBody(1, 0, "upper", translation(0, 0, 10));
    model.createBody(2, 1, "lower", translation(0, 0, -5));
    model.linkBodies();
}

TEST_F(ZaFlexTest, SeamCornersShareHalfTheirWeightWithTheOtherBody) {
    ZaModel model;
    seamModel(model);
    // Corners 0 and 1 of both polygons meet, at world (0, 0, 5) and (1, 0, 5). Corner 2 lies at
    // (0, 0, 10) for the upper and at (0, 0, 0) for the lower polygon, so it has no partner and
    // has to stay without effects.
    ZaPolygon* upper = addPolygon(model, 1, {{0, 0, -5}, {1, 0, -5}, {0, 0, 0}});
    ZaPolygon* lower = addPolygon(model, 2, {{0, 0, 0}, {1, 0, 0}, {0, 0, -5}});
    // A leftover effect on a corner that will be flexed. If the call only added effects, this one
    // would still be listed in front of the new one.
    upper->vertices.items[0].addEffect(new ZaVertexFlex2Effect(0.9f, 5));

    EXPECT_TRUE(ZaFlexVertices(model, model.body(0), ZtList<int>(), 0.001f));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
    // The old effect is replaced; the child flexes toward its parent.
    EXPECT_EQ(effectsOf(*upper), "[flex2 2 0.5][flex2 2 0.5][]");
    // Body 2's partner is its own parent, body 1, so the weight is stored as a flex effect without
    // a body id. The upper corners point from parent to child, which needs a flex2 effect naming
    // body 2.
    EXPECT_EQ(effectsOf(*lower), "[flex 0.5][flex 0.5][]");
    // The call leaves its tolerance in the global, where code that computes cells without a
    // tolerance argument, such as ZaFlexCellOf(), can use it.
    EXPECT_EQ(ZaFlexTolerance, 0.001f);
}

TEST_F(ZaFlexTest, ThreeBodiesAtOnePointTakeAThirdEach) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "a", translation(1, 0, 0));
    model.createBody(2, 1, "b", translation(-1, 0, 0));
    model.createBody(3, 0, "c", translation(0, 2, 0));
    model.linkBodies();
    // World origins are (1, 0, 0) for body 1, (0, 0, 0) for body 2 and (0, 2, 0) for body 3, so
    // corner 0 of each polygon lands on the world origin. No other corners meet.
    ZaPolygon* a = addPolygon(model, 1, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    ZaPolygon* b = addPolygon(model, 2, {{0, 0, 0}, {0, -1, 0}, {0, 0, -1}});
    ZaPolygon* c = addPolygon(model, 3, {{0, -2, 0}, {0, 5, 0}, {0, 0, 7}});
    EXPECT_TRUE(ZaFlexVertices(model, model.body(0), ZtList<int>(), 0.001f));
    // With three bodies at the point each effect weighs 1/3, and the third left over stays with
    // the corner's own body. Bodies 1 and 3 both hang under body 0 and are not each other's
    // parent, so they are linked by flex2; only body 2, whose parent is body 1, gets a plain flex.
    EXPECT_EQ(effectsOf(a->vertices.items[0]), "flex2 2 0.333333, flex2 3 0.333333");
    EXPECT_EQ(effectsOf(b->vertices.items[0]), "flex 0.333333, flex2 3 0.333333");
    EXPECT_EQ(effectsOf(c->vertices.items[0]), "flex2 1 0.333333, flex2 2 0.333333");
    EXPECT_EQ(effectsOf(a->vertices.items[1]), "");
}

// Two bodies side by side under body 0, one corner each near the origin.
TEST_F(ZaFlexTest, CloseCornersAreSnappedAcrossCellsAndFarOnesLeftAlone) {
    // Neither body is shifted, so x1 and x2 are world positions too. The tolerance is 0.001:
    // 0.0004 and 0.0012 are 0.0008 apart but in different cells, while 0.0004 and -0.0014 are
    // 0.0018 apart and still share cell 0. Sharing a cell is enough to flex; the distance matters
    // only between cells.
    struct Case {
        float x1, x2;  // the two corners' x (y and z 0)
        const char* messages;
        const char* effects1;
    } cases[] = {
        {0, 0, "", "flex2 2 0.5"},
        // 1.5 tolerances apart: not close.
        {0.0004f, 0.0019f, "", ""},
        // 0.8 tolerances apart in neighbouring cells: snapped, then flexed.
        {0.0004f, 0.0012f, "WARNING: 1 close pairs unflexed, the tolerance is too high.\n",
         "flex2 2 0.5"},
        // 0.8 tolerances apart in one cell (cell 0 reaches down to -1.5
        // tolerances): flexed without snapping.
        {0, -0.0008f, "", "flex2 2 0.5"},
        // Beyond the tolerance in the same cell: still one cell, flexed.
        {0.0004f, -0.0014f, "", "flex2 2 0.5"},
    };
    for (const Case& c : cases) {
        ZaModel model;
        model.addReferenceBody();
        model.createBody(1, 0, "one", translation(0, 0, 0));
        model.createBody(2, 0, "two", translation(0, 0, 0));
        model.linkBodies();
        // The other two corners have opposite x in the two bodies, so only the first corners can
        // come together.
        ZaPolygon* p1 = addPolygon(model, 1, {{c.x1, 0, 0}, {5, 5, 5}, {6, 6, 6}});
        ZaPolygon* p2 = addPolygon(model, 2, {{c.x2, 0, 0}, {-5, 5, 5}, {-6, 6, 6}});
        // True is expected for the snapped pair as well: the close-pair message is a warning and
        // does not make the call fail.
        EXPECT_TRUE(ZaFlexVertices(model, model.body(0), ZtList<int>(), 0.001f));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.x1 << ' ' << c.x2;
        EXPECT_EQ(effectsOf(p1->vertices.items[0]), c.effects1) << c.x1 << ' ' << c.x2;
        // The corners themselves never move.
        EXPECT_EQ(p2->vertices.items[0].x, c.x2);
        // The error state is global, so without this the snapping warning would show up in the
        // messages of the next case.
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaFlexTest, AListedBodyFlexesOnlyPairsItTakesPartIn) {
    ZaModel model;
    model.addReferenceBody();
    for (int id = 3; id <= 5; ++id)
        model.createBody(id, 0, "b", translation(0, 0, 0));
    model.linkBodies();
    // Two pairs exist: bodies 3 and 4 meet at (0, 0, 0), bodies 4 and 5 at (7, 0, 0). With only
    // body 5 listed the first pair is left alone. The second is flexed on both sides, so body 4
    // gets an effect without being listed itself.
    ZaPolygon* p3 = addPolygon(model, 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ZaPolygon* p4 = addPolygon(model, 4, {{0, 0, 0}, {7, 0, 0}, {8, 8, 0}});
    ZaPolygon* p5 = addPolygon(model, 5, {{9, 9, 9}, {7, 0, 0}, {0, 9, 0}});
    EXPECT_TRUE(ZaFlexVertices(model, model.body(0), idList({5}), 0.001f));
    EXPECT_EQ(effectsOf(*p3), "[][][]");
    EXPECT_EQ(effectsOf(*p4), "[][flex2 5 0.5][]");
    EXPECT_EQ(effectsOf(*p5), "[][flex2 4 0.5][]");

    // The sub-tree of body 4 alone holds no pair.
    ZaModel other;
    other.addReferenceBody();
    other.createBody(1, 0, "a", translation(0, 0, 0));
    other.createBody(2, 0, "b", translation(0, 0, 0));
    other.linkBodies();
    ZaPolygon* q = addPolygon(other, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    addPolygon(other, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The start is body 1, which has no children, and its sibling body 2 lies outside that
    // sub-tree. All three corners coincide, yet nothing is flexed.
    EXPECT_TRUE(ZaFlexVertices(other, other.body(1), ZtList<int>(), 0.001f));
    EXPECT_EQ(effectsOf(*q), "[][][]");
}

TEST_F(ZaFlexTest, NothingToFlexAndRefusedTolerances) {
    ZaModel empty;
    // A null start body is accepted for a model without bodies and counts as nothing to do, not as
    // an error.
    EXPECT_TRUE(ZaFlexVertices(empty, nullptr, ZtList<int>(), 0.001f));
    ZaModel bare;
    seamModel(bare);
    EXPECT_TRUE(ZaFlexVertices(bare, bare.body(0), ZtList<int>(), 0.001f));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");

    // NaN and infinity need cases of their own, because a plain test for tolerance <= 0 is false
    // for both and would let them through.
    struct Case {
        float tolerance;
        const char* message;
    } cases[] = {
        {0, "Invalid flex tolerance 0: it must be a number above 0.\n"},
        {-0.5f, "Invalid flex tolerance -0.5: it must be a number above 0.\n"},
        {NAN, "Invalid flex tolerance nan: it must be a number above 0.\n"},
        {INFINITY, "Invalid flex tolerance inf: it must be a number above 0.\n"},
    };
    for (const Case& c : cases) {
        ZaModel model;
        seamModel(model);
        ZaPolygon* p = addPolygon(model, 1, {{0, 0, -5}, {1, 0, -5}, {0, 0, 0}});
        addPolygon(model, 2, {{0, 0, 0}, {1, 0, 0}, {0, 0, -5}});
        EXPECT_FALSE(ZaFlexVertices(model, model.body(0), ZtList<int>(), c.tolerance));
        EXPECT_FALSE(model.propagateFlexWeights(ZtList<int>(), c.tolerance));
        // The message is expected twice, once from each of the two refused calls above.
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), std::string(c.message) + c.message);
        // Corners 0 and 1 coincide with corners of body 2 and would be flexed under a valid
        // tolerance, so the empty brackets show that a refused call changes no vertex.
        EXPECT_EQ(effectsOf(*p), "[][][]");
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaFlexTest, HugeCoordinatesFallIntoTheOuterCellsWithoutOverflow) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "a", translation(0, 0, 0));
    model.createBody(2, 0, "b", translation(0, 0, 0));
    model.linkBodies();
    // In cells of 0.001 the coordinate 3e38 would have the number 3e41, beyond int and even beyond
    // float, and converting such a value to int is undefined in C++. The two huge corners must
    // still meet. The NaN corner has to stay unflexed without spoiling the ordinary pair at (1, 1,
    // 1).
    ZaPolygon* a = addPolygon(model, 1, {{3e38f, -3e38f, 0}, {NAN, 0, 0}, {1, 1, 1}});
    addPolygon(model, 2, {{3e38f, -3e38f, 0}, {2, 2, 2}, {1, 1, 1}});
    EXPECT_TRUE(ZaFlexVertices(model, model.body(0), ZtList<int>(), 0.001f));
    EXPECT_EQ(effectsOf(*a), "[flex2 2 0.5][][flex2 2 0.5]");
}

// One body (3, parent 1) with two quads side by side and a third row
// above; cells one unit wide. The bottom corners carry the given weights.
struct Sheet {
    // Holds the model itself; the three polygon pointers below refer into it and are valid only as
    // long as the Sheet lives.
    ZaModel model;
    ZaPolygon* left;
    ZaPolygon* right;
    ZaPolygon* top;

    Sheet() {
        model.addReferenceBody();
        model.createBody(1, 0, "parent", translation(0, 0, 0));
        model.createBody(3, 1, "sheet", translation(0, 0, 0));
        model.linkBodies();
        // Corners run round each quad from the lower left, so items 0 and 1 are the bottom edge.
        // Left and right share the edge x = 1, and top sits on the left quad's upper edge.
        left = addPolygon(model, 3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        right = addPolygon(model, 3, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
        top = addPolygon(model, 3, {{0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
        for (ZaPolygon* p : {left, right})
            for (int k = 0; k < 2; ++k) {
                // The shared corner (1, 0, 0) gets the same effects in both quads. Body 7 is not
                // in this model: spreading only passes its id on with the weight.
                p->vertices.items[k].addEffect(new ZaVertexFlexEffect(0.5f));
                p->vertices.items[k].addEffect(new ZaVertexFlex2Effect(0.25f, 7));
            }
    }
};

TEST_F(ZaFlexTest, WeightsSpreadOneRingPerCallOverTheFullNeighbourCount) {
    Sheet s;
    // These corners fall into the same cells as weighted corners of the sheet. They must still
    // stay empty, since each body spreads weights over a graph of its own corners only.
    ZaPolygon* bodyOne = addPolygon(s.model, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Weighted, but not the first corner of its cell: it keeps its effect
    // and spreads nothing.
    s.top->vertices.items[0].addEffect(new ZaVertexFlex2Effect(0.125f, 9));
    // The new weight of a cell is the sum over its weighted neighbours divided by the number of
    // all its neighbours, weighted or not. Neighbours are joined by polygon edges, not diagonals:
    // cell (0, 1) has (0, 0), (1, 1) and (0, 2), of which only (0, 0) is weighted, so it gets 0.5
    // / 3 = 0.166667.
    EXPECT_TRUE(s.model.propagateFlexWeights(ZtList<int>(), 1));
    EXPECT_EQ(ZaFlexTolerance, 1);
    // Weighted cells: the bottom row. Cell (1, 1) has four neighbours,
    // (0, 1) three and (2, 1) two; the flex weight goes to the parent.
    EXPECT_EQ(effectsOf(*s.left),
              "[flex 0.5, flex2 7 0.25][flex 0.5, flex2 7 0.25]"
              "[flex 0.125, flex2 7 0.0625][flex 0.166667, flex2 7 0.0833333]");
    EXPECT_EQ(effectsOf(*s.right),
              "[flex 0.5, flex2 7 0.25][flex 0.5, flex2 7 0.25]"
              "[flex 0.25, flex2 7 0.125][flex 0.125, flex2 7 0.0625]");
    EXPECT_EQ(effectsOf(*s.top), "[flex2 9 0.125][flex 0.125, flex2 7 0.0625][][]");
    // Body 1 has no weighted corner of its own.
    EXPECT_EQ(effectsOf(*bodyOne), "[][][]");

    // The next call reaches the top row's upper corners.
    EXPECT_TRUE(s.model.propagateFlexWeights(idList({3}), 1));
    // Both upper cells have two neighbours, one of them weighted by the first call. Corner (1, 2)
    // takes 0.125 / 2 = 0.0625 from (1, 1), and corner (0, 2) takes 0.166667 / 2 = 0.0833333 from
    // (0, 1). Corners weighted earlier keep their values.
    EXPECT_EQ(effectsOf(*s.top),
              "[flex2 9 0.125][flex 0.125, flex2 7 0.0625]"
              "[flex 0.0625, flex2 7 0.03125][flex 0.0833333, flex2 7 0.0416667]");
    EXPECT_EQ(effectsOf(*bodyOne), "[][][]");
}

TEST_F(ZaFlexTest, StripsJoinTheCellsOfEachTriangle) {
    // Joins the x of the neighbouring cells into one string, one digit each, so "23" means cells 2
    // and 3. A cell missing from the graph makes at() throw.
    auto neighboursOf = [](const ZaFlexGraph& g, float x) {
        std::string s;
        for (const ZaFlexCell& c : g.nodes.at(ZaFlexCellOf(x, 0, 0)).neighbours)
            s += std::to_string(c.x);
        return s;
    };
    // Has to be set before any cell is computed. At width 1 the corner at x = n falls into cell n.
    ZaFlexTolerance = 1;
    ZtDArray<ZaVertex> v = corners({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    ZtDArray<int> flags;
    flags.resize(5);
    ZaFlexGraph plain;
    plain.addTriangleStrip(v, flags);
    // Triangles (0, 1, 2), (2, 1, 3), (2, 3, 4).
    EXPECT_EQ(neighboursOf(plain, 4), "23");
    EXPECT_EQ(neighboursOf(plain, 0), "12");
    // Corner 2 belongs to all three triangles and is entered once for each, so the list of a
    // cell's vertices may hold the same corner repeatedly.
    EXPECT_EQ(plain.nodes.at(ZaFlexCellOf(2, 0, 0)).vertices.size(), 3u);

    // The flag on vertex 3 leaves the triangle that vertex completes, (2, 1, 3), as it was. It
    // changes the next one, which keeps corner 1 in place of corner 2, so cell 4 is joined to 1
    // and 3.
    flags.items[3] = 1;
    ZaFlexGraph swapped;
    swapped.addTriangleStrip(v, flags);
    // Triangles (0, 1, 2), (2, 1, 3), (3, 1, 4).
    EXPECT_EQ(neighboursOf(swapped, 4), "13");

    // Two corners make no triangle, so not even their cells may be entered, although five flags
    // are given.
    ZtDArray<ZaVertex> two = corners({{0, 0, 0}, {1, 0, 0}});
    ZaFlexGraph none;
    none.addTriangleStrip(two, flags);
    EXPECT_TRUE(none.nodes.empty());
    ZaFlexTolerance = 0.001f;
}

TEST_F(ZaFlexTest, DominantBodyTable) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "parent", translation(0, 0, 0));
    model.createBody(3, 1, "body", translation(0, 0, 0));
    model.linkBodies();
    // Each corner hands out a weight of 1: its effects give their share to other bodies and the
    // body keeps the rest. In the fifth case the first corner gives 0.4 to body 7 and 0.4 to the
    // parent and keeps 0.2; the second keeps 1, so body 3 wins with 1.2. Two corners at flex 0.5
    // give bodies 1 and 3 a total of 1 each, the tie.
    struct Case {
        std::vector<std::vector<std::pair<int, float>>>
            effects;  // per corner: (body or -2 flex, weight)
        int body;
        float weight;
    } cases[] = {
        {{{}, {}, {}}, 3, 3},
        {{{{7, 0.8f}}, {{7, 0.8f}}, {{7, 0.8f}}}, 7, 2.4f},
        // Flex weights go to the parent: a tie goes to the smaller id.
        {{{{-2, 0.5f}}, {{-2, 0.5f}}}, 1, 1},
        // Weights toward the body itself or -1 count for nothing.
        {{{{3, 0.9f}}, {{-1, 0.9f}}}, 3, 2},
        {{{{7, 0.4f}, {-2, 0.4f}}, {}}, 3, 1.2f},
        {{}, -1, 0},
    };
    for (const Case& c : cases) {
        ZtDArray<ZaVertex> v;
        for (const auto& corner : c.effects) {
            ZaVertex x;
            for (const auto& e : corner) {
                // The marker -2 exists only in this table; -1 could not serve, because it is
                // itself tested as a body id.
                if (e.first == -2)
                    x.addEffect(new ZaVertexFlexEffect(e.second));
                else
                    x.addEffect(new ZaVertexFlex2Effect(e.second, e.first));
            }
            v.append(x);
        }
        // Starts at a value no case expects, so the 0 for a polygon without corners proves that
        // the function sets the weight there too.
        float weight = -1;
        EXPECT_EQ(ZaDominantBody(v, *model.body(3), weight), c.body);
        EXPECT_FLOAT_EQ(weight, c.weight);
    }
}

// Body 1 under 0 translation (0, 5, 0); body 3 under 1 translation (1, 0, 0); body 7 under 0
// translation (10, 0, 0).
void rehomeModel(ZaModel& model) {
    // In world terms body 1 is at (0, 5, 0), body 3 at (1, 5, 0) and body 7 at (10, 0, 0). A point
    // changing from body 3 to body 7 therefore moves by (-9, 5, 0) in local coordinates.
    model.addReferenceBody();
    model.createBody(1, 0, "parent", translation(0, 5, 0));
    model.createBody(3, 1, "body", translation(1, 0, 0));
    model.createBody(7, 0, "other", translation(10, 0, 0));
    model.linkBodies();
}

TEST_F(ZaFlexTest, PolygonsMoveToTheirDominantBodyInItsFrame) {
    ZaModel model;
    rehomeModel(model);
    ZaPolygon* stays = addPolygon(model, 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ZaPolygon* moves = addPolygon(model, 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ZaPolygon* last = addPolygon(model, 1, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    for (int k = 0; k < 3; ++k) {
        // Over three corners body 7 collects 2.4, while the parent and body 3 itself get 0.3 each,
        // so the polygon goes to body 7. The small flex effect is there to show that other effects
        // survive the move.
        moves->vertices.items[k].addEffect(new ZaVertexFlex2Effect(0.8f, 7));
        moves->vertices.items[k].addEffect(new ZaVertexFlexEffect(0.1f));
    }
    moves->materialId = 4;
    ZaTexturedPolygon tp;
    tp.bodyId = 3;
    tp.setVertices(corners({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    tp.textureCoords.resize(4);
    for (int k = 0; k < 4; ++k) {
        // The s coordinate records the corner's index, which tells afterwards which pairs were
        // kept. A 2 in second place means corner 1, the repeat of corner 0, went together with its
        // coordinate.
        tp.textureCoords.items[k].s = static_cast<float>(k);
        tp.vertices.items[k].addEffect(new ZaVertexFlex2Effect(1, 7));
    }
    model.addTexturedPolygon(3, tp);

    // The pointer moves is not read after this call, since the model now holds a copy in that
    // polygon's place; stays and last were not moved and remain valid.
    model.rehomePolygons();
    ASSERT_EQ(model.body(3)->polygons.count(), 1);
    EXPECT_EQ(model.body(3)->polygons[0], stays);
    ASSERT_EQ(model.body(7)->polygons.count(), 1);
    const ZaPolygon* moved = model.body(7)->polygons[0];
    EXPECT_EQ(moved->bodyId, 7);
    EXPECT_EQ(moved->materialId, 4);
    // The copy took the original's place in the model's list.
    ASSERT_EQ(model.polygons.size(), 3u);
    EXPECT_EQ(model.polygons[0], stays);
    EXPECT_EQ(model.polygons[1], moved);
    EXPECT_EQ(model.polygons[2], last);
    // (1, 0, 0) of body 3 is (2, 5, 0) in the world, (-8, 5, 0) in body 7;
    // no flex2 effect toward body 7 is left.
    vtest::expectNear(static_cast<ZtPoint>(moved->vertices.items[1]), ZtPoint(-8, 5, 0), "moved");
    EXPECT_EQ(effectsOf(*moved), "[flex 0.1][flex 0.1][flex 0.1]");

    // The textured polygon's repeated corner is dropped with its pair.
    ASSERT_EQ(model.body(7)->texturedPolygons.count(), 1);
    const ZaTexturedPolygon* t = model.body(7)->texturedPolygons[0];
    EXPECT_EQ(t->vertices.count, 3);
    EXPECT_EQ(t->textureCoords.count, 3);
    EXPECT_EQ(t->textureCoords.items[1].s, 2);
    EXPECT_EQ(model.body(3)->texturedPolygons.count(), 0);
    EXPECT_EQ(model.texturedPolygons.size(), 1u);
}

TEST_F(ZaFlexTest, ACopyLeftWithTwoCornersIsRemovedAgain) {
    ZaModel model;
    rehomeModel(model);
    // All corners lean to body 7 with 2.7 against 0.3, so the polygon is moved. Dropping the
    // repeated corner then leaves two, too few for a polygon, and both the copy and the original
    // have to disappear without a message.
    ZaPolygon* p = addPolygon(model, 3, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    for (int k = 0; k < 3; ++k)
        p->vertices.items[k].addEffect(new ZaVertexFlex2Effect(0.9f, 7));
    ZaPolygon* other = addPolygon(model, 1, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    model.rehomePolygons();
    EXPECT_EQ(model.body(3)->polygons.count(), 0);
    EXPECT_EQ(model.body(7)->polygons.count(), 0);
    // The polygon listed after the removed one must close up to index 0, with no empty entry left
    // before it.
    ASSERT_EQ(model.polygons.size(), 1u);
    EXPECT_EQ(model.polygons[0], other);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
}

TEST_F(ZaFlexTest, RemovingFlex2EffectsOfOneBody) {
    ZaVertex v;
    v.addEffect(new ZaVertexFlex2Effect(0.1f, 7));
    v.addEffect(new ZaVertexFlexEffect(0.2f));
    v.addEffect(new ZaVertexFlex2Effect(0.3f, 8));
    v.addEffect(new ZaVertexFlex2Effect(0.4f, 7));
    v.removeFlex2Effects(7);
    // The order is not kept: the body 8 effect, added after the flex effect, now stands first, as
    // when the last effect fills the gap of a removed one. Both effects toward body 7 are gone, at
    // the front and at the end.
    EXPECT_EQ(effectsOf(v), "flex2 8 0.3, flex 0.2");
    v.removeFlex2Effects(5);
    EXPECT_EQ(effectsOf(v), "flex2 8 0.3, flex 0.2");
}

}  // namespace
