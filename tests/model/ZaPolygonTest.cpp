// Polygon elements: the "F", "P" and "f" records read and written byte for
// byte, the repeated-corner removal of the reader and of
// ZaRemoveDuplicateVertices (which differ on runs), every message, copies,
// renumbering, reversing and the flexible-polygon normal; polygons from
// the block pool against polygons from the heap.
#include "model/ZaPolygon.h"

#include "base/ZtBlockPool.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "tests/model/HumanoidModel.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::messagesOf;
using vtest::readV1Record;
using vtest::writtenV1;

using ZaPolygonTest = vtest::ModelTest;

// Coordinates go through the stream's default format, so 1.0f prints as "1" and 0.5f as "0.5". The
// template takes both ZaVertex and ZaFlexibleVertex arrays. Effects and modes do not appear in the
// text, so tests that care about them check them separately.
template <class V>
std::string cornersOf(const ZtArray<V>& vertices) {
    std::ostringstream os;
    for (int i = 0; i < vertices.count; ++i)
        os << (i ? " " : "") << vertices.items[i].x << ',' << vertices.items[i].y << ','
           << vertices.items[i].z;
    return os.str();
}

std::string pairsOf(const ZtArray<ZaTextureCoords>& pairs) {
    std::ostringstream os;
    for (int i = 0; i < pairs.count; ++i)
        os << (i ? " " : "") << pairs.items[i].s << '/' << pairs.items[i].t;
    return os.str();
}

// An empty list gives an empty array, which the duplicate-removal table uses as its smallest case.
// The corners carry no effects; a test that needs one adds it afterwards.
ZtDArray<ZaVertex> verticesAt(std::initializer_list<ZtPoint> points) {
    ZtDArray<ZaVertex> v;
    for (const ZtPoint& p : points)
        v.append(ZaVertex(p));
    return v;
}

}  // namespace

// Each record is read and written back, and the text must come out unchanged, which pins the
// spacing, the six decimals and the order of the fields together. The smooth flag shows only in
// the written letter, so it is set by hand after the reading.
TEST_F(ZaPolygonTest, RecordsAreWrittenByteForByte) {
    // The header holds body id, material id and corner count. After a corner's x, y and z come its
    // effects, closed by -1; a corner without effects has the -1 alone, as the first two here.
    const std::string triangle =
        "F   3   2   3\n"
        "0.000000   0.000000   0.000000   -1\n"
        "1.000000   0.000000   0.000000   -1\n"
        "1.000000   1.000000   0.000000   3 0.500000 4 -1\n";
    ZaPolygon p;
    std::string messages;
    // The reader is handed the text behind the record's letter, so substr(1) drops the "F" while
    // the comparison below still uses the whole text.
    ASSERT_TRUE(readV1Record(p, triangle.substr(1), &messages)) << messages;
    EXPECT_EQ(messages, "");
    EXPECT_EQ(p.bodyId, 3);
    EXPECT_EQ(p.materialId, 2);
    EXPECT_EQ(p.vertexCount, 3);
    EXPECT_EQ(writtenV1(p), triangle);
    // Smooth puts an S in front of the letter: the record starts "SF" here and "SP" for a textured
    // polygon. The rest of the line keeps its form, so the first six characters are enough to
    // compare.
    p.smooth = 1;
    EXPECT_EQ(writtenV1(p).substr(0, 6), "SF   3");

    // In a "P" record the texture pair stands before the corner's position, so the first corner
    // has the pair 0.5/0.25 and lies at the origin.
    const std::string textured =
        "P   7   1   3\n"
        "0.500000   0.250000   0.000000   0.000000   0.000000   -1\n"
        "1.000000   0.000000   1.000000   0.000000   0.000000   -1\n"
        "1.000000   1.000000   1.000000   1.000000   0.000000   2 0.250000 -1\n";
    ZaTexturedPolygon tp;
    ASSERT_TRUE(readV1Record(tp, textured.substr(1), &messages)) << messages;
    EXPECT_EQ(pairsOf(tp.textureCoords), "0.5/0.25 1/0 1/1");
    EXPECT_EQ(writtenV1(tp), textured);
    tp.smooth = 1;
    EXPECT_EQ(writtenV1(tp).substr(0, 6), "SP   7");

    // The flexible header has a fourth number, the other body's id, and a line with the mode goes
    // before every corner. The two modes differ, 0 and 4, so a mode given to the wrong corner
    // would show.
    const std::string flexible =
        "f   3   2   2   5\n"
        " 0\n"
        "0.000000   0.000000   0.000000   -1\n"
        " 4\n"
        "1.000000   2.000000   3.000000   3 1.000000 5 -1\n";
    ZaFlexiblePolygon fp;
    ASSERT_TRUE(readV1Record(fp, flexible.substr(1), &messages)) << messages;
    EXPECT_EQ(fp.otherBodyId, 5);
    EXPECT_EQ(fp.vertices.items[1].mode, 4);
    EXPECT_EQ(writtenV1(fp), flexible);
}

// The reader drops a corner equal to the one before it, and a last corner equal to the first. Both
// count as repeats and give one warning apiece; a polygon left with fewer than three corners adds
// the degenerate warning after those. None of this makes the read fail.
TEST_F(ZaPolygonTest, ReaderDropsRepeatedCornersWithWarnings) {
    const char* dup = "WARNING: Duplicate vertex removed in polygon.\n";
    const char* degenerate = "WARNING: Degnerate polygon in model.\n";
    struct Case {
        const char* corners;
        const char* kept;
        int count;
        std::string messages;
    };
    // In the first case the origin comes three times and then 1,0,0: two repeats go, two corners
    // stay, and two are too few, hence two duplicate warnings and a degenerate one. In the third,
    // the second 1,1,0 and the closing origin go, leaving four of six. A lone corner is both first
    // and last but is not taken as a repeat of itself.
    const Case cases[] = {
        {"0 0 0 -1 0 0 0 -1 0 0 0 -1 1 0 0 -1", "0,0,0 1,0,0", 2,
         std::string(dup) + dup + degenerate},
        {"0 0 0 -1 1 0 0 -1 1 1 0 -1 0 0 0 -1", "0,0,0 1,0,0 1,1,0", 3, dup},
        {"0 0 0 -1 1 0 0 -1 1 1 0 -1 1 1 0 -1 0 1 0 -1 0 0 0 -1", "0,0,0 1,0,0 1,1,0 0,1,0", 4,
         std::string(dup) + dup},
        {"", "", 0, degenerate},
        {"5 5 5 -1", "5,5,5", 1, degenerate},
        {"0 0 0 -1 0 0 0 -1", "0,0,0", 1, std::string(dup) + degenerate},
    };
    for (const Case& c : cases) {
        int n = 0;
        // Every corner in the table ends in -1 and no coordinate is negative, so the minus signs
        // give the corner count for the header. A negative coordinate in a new case would be
        // counted as a corner too.
        for (const char* s = c.corners; *s; ++s)
            n += *s == '-';
        ZaPolygon p;
        std::string messages;
        ASSERT_TRUE(readV1Record(p, "1 1 " + std::to_string(n) + "\n" + c.corners, &messages))
            << c.corners;
        EXPECT_EQ(cornersOf(p.vertices), c.kept) << c.corners;
        // The header names the corners in the text, but vertexCount must give those that were
        // kept: 4 in the header of the first case, 2 after the reading.
        EXPECT_EQ(p.vertexCount, c.count) << c.corners;
        EXPECT_EQ(messages, c.messages) << c.corners;
    }

    // A textured polygon keeps each pair with its corner.
    ZaTexturedPolygon tp;
    std::string messages;
    // The third corner repeats the second but brings another pair, 0.3/0.3, and an effect. The
    // whole later corner goes: its pair is missing below, and its effect is not handed to the
    // corner that stays.
    ASSERT_TRUE(readV1Record(tp,
                           "1 1 4\n0.1 0.1 0 0 0 -1\n0.2 0.2 1 0 0 -1\n0.3 0.3 1 0 0 2 0.5 -1\n"
                           "0.4 0.4 1 1 0 -1\n",
                           &messages));
    EXPECT_EQ(cornersOf(tp.vertices), "0,0,0 1,0,0 1,1,0");
    EXPECT_EQ(pairsOf(tp.textureCoords), "0.1/0.1 0.2/0.2 0.4/0.4");
    EXPECT_EQ(tp.vertices.items[1].effects.count(), 0);
    EXPECT_EQ(tp.vertexCount, 3);
}

// A failed read must return false and leave exactly these messages. They run from the inner step
// to the outer one: a bad coordinate first reports x, y and z, then the vertex that held it.
TEST_F(ZaPolygonTest, ReadErrorTable) {
    struct Case {
        char kind;   // F, P or f
        const char* text;
        const char* messages;
    };
    // Each text breaks off or goes wrong one field later than the one before, so the expected
    // message tells which field the reader had reached. A pair cut short in a "P" record gives the
    // vertex message alone, as the position has not been tried yet.
    const Case cases[] = {
        {'F', "x", "Unable to read body id.\n"},
        {'F', "3 x", "Unable to read material id.\n"},
        {'F', "3 2 x", "Unable to read the number of vertices.\n"},
        {'F', "3 2 -1", "Invalid number of vertices (-1).\n"},
        {'F', "3 2 2\n0 0 0 -1\n", "Unable to read x,y and z.\nUnable to read vertex.\n"},
        {'F', "3 2 1\n0 0 0 9 -1\n", "Unknown vertex effect type - 9.\nUnable to read vertex.\n"},
        {'P', "3 2 1\n0.5", "Unable to read vertex.\n"},
        {'P', "3 2 1\n0.5 0.5 1 1", "Unable to read x,y and z.\nUnable to read vertex.\n"},
        {'f', "x", "Unable to read body id.\n"},
        {'f', "3 x", "Unable to read material id.\n"},
        {'f', "3 2 x", "Unable to read number of vertices.\n"},
        {'f', "3 2 -4 5", "Invalid number of vertices (-4).\n"},
        {'f', "3 2 1 x", "Unable to read other body id.\n"},
        {'f', "3 2 1 5\nx", "Unable to read mode.\nUnable to read flexible vertex.\n"},
        {'f', "3 2 1 5\n0 1 1 1 4 -1",
         "Unknown vertex effect type - 4.\nUnable to read flexible vertex.\n"},
    };
    for (const Case& c : cases) {
        std::string messages;
        bool ok;
        // The kind picks the class, since the text holds no record letter. A fresh polygon is made
        // for every case, so nothing from an earlier failed read is left in it.
        if (c.kind == 'F') {
            ZaPolygon p;
            ok = readV1Record(p, c.text, &messages);
        } else if (c.kind == 'P') {
            ZaTexturedPolygon p;
            ok = readV1Record(p, c.text, &messages);
        } else {
            ZaFlexiblePolygon p;
            ok = readV1Record(p, c.text, &messages);
        }
        EXPECT_FALSE(ok) << c.kind << ' ' << c.text;
        EXPECT_EQ(messages, c.messages) << c.kind << ' ' << c.text;
    }
}

TEST_F(ZaPolygonTest, HugeCornerCountCostsOnlyTheCornersThatArrive) {
    // A count of two billion must not be allocated up front.
    ZaTexturedPolygon p;
    std::string messages;
    // One corner arrives and the text then ends, so the second corner fails at its texture pair.
    // The read has to stop there rather than go on to the count in the header.
    EXPECT_FALSE(readV1Record(p, "3 2 2000000000\n0 0 1 2 3 -1\n", &messages));
    EXPECT_EQ(messages, "Unable to read vertex.\n");
    // The bound leaves room for an array that grows in steps, but not for one sized from the
    // header.
    EXPECT_LE(p.vertices.count, 16);
    ZaFlexiblePolygon f;
    EXPECT_FALSE(readV1Record(f, "3 2 2000000000 1\n0 1 2 3 -1\n", &messages));
    EXPECT_LE(f.vertices.count, 16);
}

// The stream buffer gives out after a set number of characters, so the limit decides which part of
// the record fails. A limit of 0 stops the header; the larger ones let it through and stop inside
// the first corner.
TEST_F(ZaPolygonTest, WriteFailuresAreReported) {
    ZaTexturedPolygon p;
    p.bodyId = 3;
    p.setVertices(verticesAt({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    p.textureCoords.resize(3);
    ZaFlexiblePolygon f;
    f.vertices.resize(2);
    struct Case {
        bool flexible;
        size_t limit;
        const char* messages;
    };
    // The flexible header takes less than 20 characters and the mode line three more. With a limit
    // of 19 the mode is what fails, and with 25 the mode is out and the coordinates fail.
    const Case cases[] = {
        {false, 0, "Unable to write body id material id and number of vertices.\n"},
        {false, 20, "Unable to write x,y and z.\nUnable to write vertex.\n"},
        {true, 0, "Unable to write body id, material id, numberof vertices, and other body id.\n"},
        {true, 19, "Unable to write mode.\nUnable to write flexible vertex.\n"},
        {true, 25, "Unable to write x,y and z.\nUnable to write flexible vertex.\n"},
    };
    for (const Case& c : cases) {
        vtest::FailingBuf buf(c.limit);
        std::ostream os(&buf);
        EXPECT_FALSE(c.flexible ? f.writeV1(os) : p.writeV1(os)) << c.limit;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.flexible << ' ' << c.limit;
        // The messages gather in one global state, so without this the next case would find those
        // of this one in front of its own.
        ZtGlobalErrorState.clear();
    }
}

// After taking a corner out, the function steps on without comparing the corner that moved up into
// the gap. A run of three therefore loses only one, where the reader would reduce it to a single
// corner.
TEST_F(ZaPolygonTest, RemoveDuplicateVerticesSkipsAfterARemoval) {
    const ZtPoint A(0, 0, 0), B(1, 0, 0), C(1, 1, 0);
    struct Case {
        ZtDArray<ZaVertex> corners;
        const char* kept;
        bool removed;
    };
    // For A, A, A, B the first pair matches and one A goes, leaving A, A, B; the next comparison
    // is the second A with B, so two A's stay. The last corner is also compared with the first,
    // which turns A, B, C, A into A, B, C. The result says whether anything was removed, and it is
    // false for one corner or none.
    const Case cases[] = {
        {verticesAt({A, A, A, B}), "0,0,0 0,0,0 1,0,0", true},
        {verticesAt({A, B, C, A}), "0,0,0 1,0,0 1,1,0", true},
        {verticesAt({A, B, B, B, C}), "0,0,0 1,0,0 1,0,0 1,1,0", true},
        {verticesAt({A, A}), "0,0,0", true},
        {verticesAt({A, B, A}), "0,0,0 1,0,0", true},
        {verticesAt({A, B}), "0,0,0 1,0,0", false},
        {verticesAt({A}), "0,0,0", false},
        {verticesAt({}), "", false},
    };
    for (const Case& c : cases) {
        ZtDArray<ZaVertex> v = c.corners;
        EXPECT_EQ(ZaRemoveDuplicateVertices(v), c.removed) << cornersOf(c.corners);
        EXPECT_EQ(cornersOf(v), c.kept) << cornersOf(c.corners);
    }

    // Pairs follow their corners, effects theirs.
    ZtDArray<ZaVertex> v = verticesAt({A, B, B, C});
    v.items[3].addEffect(new ZaVertexFlexEffect(0.5f));
    ZtDArray<ZaTextureCoords> pairs;
    for (float s : {0.1f, 0.2f, 0.3f, 0.4f})
        pairs.append(ZaTextureCoords(s, s));
    EXPECT_TRUE(ZaRemoveDuplicateVertices(v, &pairs));
    EXPECT_EQ(cornersOf(v), "0,0,0 1,0,0 1,1,0");
    EXPECT_EQ(pairsOf(pairs), "0.1/0.1 0.2/0.2 0.4/0.4");
    EXPECT_EQ(v.items[2].effects.count(), 1);
}

// The polygon lies on body 5 while its first corner's effect names body 4. The two ids can then be
// told apart when the polygon is renumbered, and the effect marks the first corner when the order
// is reversed.
TEST_F(ZaPolygonTest, CopiesRenumberingAndReversing) {
    ZaPolygon p;
    p.bodyId = 5;
    p.materialId = 2;
    p.smooth = 1;
    p.setVertices(verticesAt({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    p.vertices.items[0].addEffect(new ZaVertexFlex2Effect(0.5f, 4));
    {
        ZaPolygon copy(p);
        EXPECT_EQ(copy.bodyId, 5);
        EXPECT_EQ(copy.smooth, 1);
        EXPECT_EQ(copy.vertexCount, 3);
        // An edit of the copy's corner leaves the original's as it was.
        ZaAsFlex2Effect(copy.vertices.items[0].effects.edit(0))->bodyId = 8;
        EXPECT_EQ(ZaAsFlex2Effect(p.vertices.items[0].effects[0])->bodyId, 4);
        ZaPolygon assigned;
        // The mark belongs to the object and not to its contents: assignment brings over the
        // corners but must leave the target's own value of 1.
        assigned.magic = 1;
        assigned = p;
        EXPECT_EQ(assigned.magic, 1);
        EXPECT_EQ(cornersOf(assigned.vertices), cornersOf(p.vertices));
    }
    auto flex2Body = [&](const ZaPolygon& q) {
        return ZaAsFlex2Effect(q.vertices.items[0].effects[0])->bodyId;
    };
    // Renumbering reaches the effects as well as the polygon: 4 to 9 changes only the effect,
    // since the polygon is on 5, and 5 to 6 then changes only the polygon.
    p.renumberBody(4, 9);
    EXPECT_EQ(p.bodyId, 5);
    EXPECT_EQ(flex2Body(p), 9);
    p.renumberBody(5, 6);
    EXPECT_EQ(p.bodyId, 6);
    // setBodyId moves the polygon alone. It is first put on 9, the body its effect already names,
    // and then on 1: the effect must stay at 9 although the two ids were equal.
    p.setBodyId(9);
    EXPECT_EQ(p.bodyId, 9);
    EXPECT_EQ(flex2Body(p), 9);
    p.setBodyId(1);
    EXPECT_EQ(flex2Body(p), 9);

    ZtDArray<ZaTextureCoords> pairs;
    // The two numbers of a pair differ and add up to 1, so a pair with its halves exchanged would
    // show in the text below.
    for (float s : {0.1f, 0.2f, 0.3f})
        pairs.append(ZaTextureCoords(s, 1 - s));
    ZaTexturedPolygon tp(p, pairs);
    // Corners, pairs and effects turn round together: the corner with the effect goes from index 0
    // to index 2, and its pair 0.1/0.9 becomes the last.
    tp.reverse();
    EXPECT_EQ(cornersOf(tp.vertices), "1,1,0 1,0,0 0,0,0");
    EXPECT_EQ(pairsOf(tp.textureCoords), "0.3/0.7 0.2/0.8 0.1/0.9");
    EXPECT_EQ(tp.vertices.items[2].effects.count(), 1);
    EXPECT_EQ(tp.texturedMagic, ZaTexturedPolygon::kTexturedMagic);

    const ZaTextureCoords raw[3] = {{1, 2}, {3, 4}, {5, 6}};
    tp.setTextureCoords(raw);
    EXPECT_EQ(pairsOf(tp.textureCoords), "1/2 3/4 5/6");

    // clear empties the corners and resets the body id but leaves vertexCount at 3, so after it
    // vertexCount no longer tells how many corners there are; vertices.count does.
    p.clear();
    EXPECT_EQ(p.bodyId, 0);
    EXPECT_EQ(p.vertices.count, 0);
    EXPECT_EQ(p.vertexCount, 3);
}

// Corner 0 is left where resize puts it, at the origin. Going from there to 1,0,0 and 1,1,0 runs
// counterclockwise seen from +Z, so the normal is +Z; with corners 0 and 2 exchanged it turns to
// -Z.
TEST_F(ZaPolygonTest, FlexibleNormalFollowsTheCornerOrder) {
    ZtDArray<ZaFlexibleVertex> v;
    v.resize(3);
    v.items[1].setPoint(ZtPoint(1, 0, 0));
    v.items[2].setPoint(ZtPoint(1, 1, 0));
    EXPECT_EQ(ZaFlexibleVertexArrayNormal(v), ZtPoint(0, 0, 1));
    v.items[0].setPoint(ZtPoint(1, 1, 0));
    v.items[2].setPoint(ZtPoint(0, 0, 0));
    EXPECT_EQ(ZaFlexibleVertexArrayNormal(v), ZtPoint(0, 0, -1));
    // Collinear corners have no normal.
    v.items[1].setPoint(ZtPoint(0.5f, 0.5f, 0));
    EXPECT_EQ(ZaFlexibleVertexArrayNormal(v), ZtPoint());

    ZaFlexiblePolygon f;
    f.vertices = v;
    f.vertices.items[0].mode = 2;
    ZaFlexiblePolygon g;
    // The mode is part of a flexible corner and has to come along with the position, so it is
    // checked apart from cornersOf, which leaves it out.
    g = f;
    EXPECT_EQ(g.vertices.items[0].mode, 2);
    EXPECT_EQ(cornersOf(g.vertices), cornersOf(f.vertices));
}

namespace {

// Corner i at (i, i * i, 1) with a flex2 effect naming body i + 1.
ZtDArray<ZaVertex> numberedCorners(int n) {
    ZtDArray<ZaVertex> v;
    for (int i = 0; i < n; ++i) {
        // With z at 1 no numbered corner lies at 0,0,0, so a corner that resize adds can be told
        // from these. Corner 2 is 2,4,1 and its effect names body 3.
        v.append(ZaVertex(static_cast<float>(i), static_cast<float>(i * i), 1));
        v.items[i].addEffect(new ZaVertexFlex2Effect(0.5f, i + 1));
    }
    return v;
}

// cornersOf with each corner's flex2 bodies.
std::string cornersAndEffectsOf(const ZtArray<ZaVertex>& vertices) {
    std::ostringstream os;
    for (int i = 0; i < vertices.count; ++i) {
        const ZaVertex& v = vertices.items[i];
        os << (i ? " " : "") << v.x << ',' << v.y << ',' << v.z;
        // Effects of another kind give null here and leave no mark in the text. A numbered corner
        // reads as "1,1,1@2".
        for (const Za_VertexEffect* e : v.effects)
            if (const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(e))
                os << '@' << f->bodyId;
    }
    return os.str();
}

// An edit of the first corner's position and effect, when there is one.
void editFirstCorner(ZtArray<ZaVertex>& vertices) {
    // With corners present, the first must have a flex2 effect in its first place, as the numbered
    // ones do: the result of the conversion is used without a test. The effect is reached through
    // edit, the way to change one without touching copies of the corner.
    if (vertices.count == 0)
        return;
    vertices.items[0].x = 99;
    ZaAsFlex2Effect(vertices.items[0].effects.edit(0))->bodyId = 77;
}

}  // namespace

TEST_F(ZaPolygonTest, CornersBelowAtAndBeyondTheInlineRoom) {
    // A polygon keeps its first few corners inside itself; past that they
    // move to storage of their own. For counts on both sides of the bound,
    // copies, assignments between polygons of other counts, growth and
    // shrinking keep every corner and its effects, and an edit of one
    // polygon's corners leaves every other polygon as it was. Under the
    // address sanitizer a corner storage freed twice, freed while inside
    // its polygon, or lost, fails here too.
    const int counts[] = {0, 2, 3, ZaCornerArray::kInline, ZaCornerArray::kInline + 1, 9};
    for (int n : counts) {
        const std::string expected = cornersAndEffectsOf(numberedCorners(n));
        ZaPolygon p;
        p.setVertices(numberedCorners(n));
        EXPECT_EQ(p.vertexCount, n);
        EXPECT_EQ(cornersAndEffectsOf(p.vertices), expected) << n;
        {
            ZaPolygon copy(p);
            EXPECT_EQ(cornersAndEffectsOf(copy.vertices), expected) << n;
            editFirstCorner(copy.vertices);
            EXPECT_EQ(cornersAndEffectsOf(p.vertices), expected) << n;
            // The copy is made after the edit and must hold the edited values, 99 and body 77. The
            // original is changed only afterwards, so by then no two of the three polygons may
            // share a corner.
            ZaPolygon copyOfCopy(copy);
            editFirstCorner(p.vertices);
            EXPECT_EQ(cornersAndEffectsOf(copyOfCopy.vertices), cornersAndEffectsOf(copy.vertices))
                << n;
            // The edit above changed p's first corner; it is filled again because the assignments
            // below expect the numbered corners.
            p.setVertices(numberedCorners(n));
        }
        // Every count is assigned over every other, so corners go from inside to inside, from
        // inside to storage of their own and back, and between two such storages. Assigning m
        // corners to q again afterwards goes the other way, m over n.
        for (int m : counts) {
            ZaPolygon q;
            q.setVertices(numberedCorners(m));
            q = p;
            EXPECT_EQ(cornersAndEffectsOf(q.vertices), expected) << n << " over " << m;
            editFirstCorner(q.vertices);
            EXPECT_EQ(cornersAndEffectsOf(p.vertices), expected) << n << " over " << m;
            // The corner array itself, assigned from any array of vertices.
            q.vertices = numberedCorners(m);
            EXPECT_EQ(cornersAndEffectsOf(q.vertices), cornersAndEffectsOf(numberedCorners(m)))
                << m << " over " << n;
        }

        // Growing one corner at a time past the bound keeps what was there.
        ZaPolygon grown(p);
        // The first n of these equal p's corners, so after appending the other six the grown
        // polygon must match the whole array. Growth from 0 starts with nothing to carry over.
        ZtDArray<ZaVertex> more = numberedCorners(n + 6);
        for (int i = n; i < n + 6; ++i)
            grown.vertices.append(more.items[i]);
        EXPECT_EQ(cornersAndEffectsOf(grown.vertices), cornersAndEffectsOf(more)) << n;
        // Shrinking, emptying and filling again.
        grown.vertices.setSize(2);
        EXPECT_EQ(cornersAndEffectsOf(grown.vertices), cornersAndEffectsOf(numberedCorners(2)))
            << n;
        grown.clear();
        EXPECT_EQ(grown.vertices.count, 0);
        grown.setVertices(numberedCorners(n));
        EXPECT_EQ(cornersAndEffectsOf(grown.vertices), expected) << n;
        // resize adds one corner at the origin without effects. The blank goes in front of it only
        // when other corners precede it: for n = 0 the whole text is "0,0,0".
        grown.vertices.resize(n + 1);
        EXPECT_EQ(cornersAndEffectsOf(grown.vertices), expected + (n ? " " : "") + "0,0,0") << n;

        // Textured copies, reversed apart from their original.
        ZtDArray<ZaTextureCoords> pairs;
        for (int i = 0; i < n; ++i)
            pairs.append(ZaTextureCoords(static_cast<float>(i), 0));
        ZaTexturedPolygon textured(p, pairs);
        // Reversed once, the copy must leave its original alone; reversed twice, it must be back
        // in the first order, corners, effects and pairs alike.
        ZaTexturedPolygon reversed(textured);
        reversed.reverse();
        EXPECT_EQ(cornersAndEffectsOf(textured.vertices), expected) << n;
        EXPECT_EQ(pairsOf(textured.textureCoords), pairsOf(pairs)) << n;
        reversed.reverse();
        EXPECT_EQ(cornersAndEffectsOf(reversed.vertices), expected) << n;
        EXPECT_EQ(pairsOf(reversed.textureCoords), pairsOf(pairs)) << n;
    }

    // Polygons held by value move by copying as their vector grows.
    std::vector<ZaPolygon> held;
    for (int n : counts) {
        held.emplace_back();
        held.back().setVertices(numberedCorners(n));
    }
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(cornersAndEffectsOf(held[i].vertices),
                  cornersAndEffectsOf(numberedCorners(counts[i])))
            << i;
}

TEST_F(ZaPolygonTest, PolygonsFromTheBlockPoolBuildAndEditAsHeapPolygonsDo) {
    // The humanoid built, a body removed, triangulated, copied and built
    // again over the freed polygons: each stage's model data must be the
    // same whether the polygons come from the block pool or from the heap.
    // Under AddressSanitizer freed pool blocks stay poisoned, so a polygon
    // used after its deletion is reported here.
    const std::string text = vtest::humanoidModelText();
    // Each run builds its own models and destroys them before returning, so no polygon made under
    // one pool setting is freed under the other.
    auto stages = [&text] {
        std::vector<std::string> dumps;
        auto dump = [&dumps](const ZaModel& model) {
            // The dump is taken from the data and not from the polygons' addresses, which differ
            // between pool and heap. The messages go in with it, so a warning given in only one of
            // the runs counts as a difference.
            ZaModelData md;
            EXPECT_TRUE(md.setFromModel(model, false));
            dumps.push_back(vtest::dumpOf(md) + messagesOf(ZtGlobalErrorState));
            ZtGlobalErrorState.clear();
        };
        ZaModelData md;
        EXPECT_TRUE(vtest::readModelText(md, text, nullptr));
        auto model = std::make_unique<ZaModel>();
        EXPECT_TRUE(md.buildModel(*model));
        EXPECT_GT(model->polygons.size(), 100u);
        dump(*model);
        EXPECT_TRUE(model->removeBody(model->body(3)));
        dump(*model);
        model->triangulate();
        dump(*model);
        ZaModel copy(*model);
        // The copy is dumped only after its original is gone, so it has to own its polygons. The
        // model built next can then take up the blocks just freed.
        model.reset();
        dump(copy);
        ZaModel again;
        EXPECT_TRUE(md.buildModel(again));
        dump(again);
        return dumps;
    };
    const bool wasEnabled = ZtBlockPool::enabled();
    ZtBlockPool::setEnabled(false);
    const std::vector<std::string> fromHeap = stages();
    ZtBlockPool::setEnabled(true);
    const std::vector<std::string> fromPool = stages();
    // A second round finds every block it needs among the freed ones.
    const size_t chunks = ZtBlockPool::chunkBytes();
    EXPECT_EQ(stages(), fromPool);
    EXPECT_EQ(ZtBlockPool::chunkBytes(), chunks);
    // The setting is shared by the whole program, so it is put back before the ASSERT below, which
    // would leave the function at once on a mismatch.
    ZtBlockPool::setEnabled(wasEnabled);
    ASSERT_EQ(fromPool.size(), fromHeap.size());
    for (size_t i = 0; i < fromPool.size(); ++i)
        EXPECT_EQ(fromPool[i], fromHeap[i]) << "stage " << i;
}
