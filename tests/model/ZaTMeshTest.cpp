// Triangle meshes and lines: the "T" and "t" records read and written byte
// for byte with every message, body renumbering (which for meshes moves the
// flex2 effects along), the separate texture pairs of copies, and the line
// operations.
#include "model/ZaLine.h"
#include "model/ZaTMesh.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using vtest::messagesOf;
using vtest::readV1Record;
using vtest::writtenV1;

using ZaTMeshTest = vtest::ModelTest;

// Default stream formatting drops trailing zeros, so corners at x = 3, 2 and 1 read "3,0,0 2,0,0
// 1,0,0" and the tests can compare whole arrays as one string.
std::string cornersOf(const ZtArray<ZaVertex>& vertices) {
    std::ostringstream os;
    for (int i = 0; i < vertices.count; ++i)
        os << (i ? " " : "") << vertices.items[i].x << ',' << vertices.items[i].y << ','
           << vertices.items[i].z;
    return os.str();
}

// The body ids the flex2 effects of the corners name, in order.
std::string flex2Bodies(const ZtArray<ZaVertex>& vertices) {
    std::string s;
    // Effects of other kinds give null from the cast and are skipped, and a corner without flex2
    // effects leaves no gap, so "7 5" shows the order of the ids but not which corner holds each.
    for (int i = 0; i < vertices.count; ++i)
        for (int k = 0; k < vertices.items[i].effects.count(); ++k)
            if (const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(vertices.items[i].effects[k]))
                s += (s.empty() ? "" : " ") + std::to_string(f->bodyId);
    return s;
}

}  // namespace

TEST_F(ZaTMeshTest, RecordsAreWrittenByteForByte) {
    // Spacing and the six decimals are part of the expected text. Each corner line starts with its
    // swap flag, and -1 closes the list of effects even when the list is empty.
    const std::string mesh =
        "T  3  2  3\n"
        "0  1.000000   2.000000   3.000000   3 0.500000 3 -1\n"
        "1  0.000000   0.000000   0.000000   -1\n"
        "0  1.000000   1.000000   1.000000   2 0.250000 -1\n";
    ZaTMesh m;
    std::string messages;
    // substr(1) drops the leading letter: the reader starts at the body id, while writeV1 puts the
    // letter out itself, so the result is compared with the full text.
    ASSERT_TRUE(readV1Record(m, mesh.substr(1), &messages)) << messages;
    EXPECT_EQ(m.swapFlags.count, 3);
    EXPECT_EQ(m.swapFlags.items[1], 1);
    EXPECT_EQ(writtenV1(m), mesh);

    // In the textured record the pair comes before the swap flag on each corner line. Both corners
    // share one point but differ in pair and flag, so a mix-up between corners would show.
    const std::string textured =
        "t  4  1  2\n"
        "0.500000  0.250000  0  1.000000   2.000000   3.000000   -1\n"
        "1.000000  0.000000  1  1.000000   2.000000   3.000000   -1\n";
    ZaTexturedTMesh t;
    ASSERT_TRUE(readV1Record(t, textured.substr(1), &messages)) << messages;
    EXPECT_EQ(t.textureCoords.count, 2);
    EXPECT_EQ(writtenV1(t), textured);

    // No corners: nothing more is read.
    ZaTMesh empty;
    // The F stands for whatever follows in the stream. It must still be there as the next token,
    // which proves that a count of 0 ends the record without touching the next one.
    std::istringstream in("3 2 0 F");
    ASSERT_TRUE(empty.readV1(in));
    EXPECT_EQ(empty.vertices.count, 0);
    std::string next;
    in >> next;
    EXPECT_EQ(next, "F");
    EXPECT_EQ(writtenV1(empty), "T  3  2  0\n");
}

TEST_F(ZaTMeshTest, ReadErrorTable) {
    struct Case {
        bool textured;
        const char* text;
        const char* messages;
    };
    // Messages add up from the inside out: a corner cut off after two numbers first reports its x,
    // y and z and then the vertex. A count of -2 is refused by value, where "x" fails as text.
    const Case cases[] = {
        {false, "x", "Unable to read body id.\n"},
        {false, "3 x", "Unable to read material id.\n"},
        {false, "3 2 x", "Unable to read the number of vertices.\n"},
        {false, "3 2 -2", "Invalid number of vertices (-2).\n"},
        {false, "3 2 1\nx", "Unable to read swap flag.\n"},
        {false, "3 2 1\n0 1 2", "Unable to read x,y and z.\nUnable to read vertex.\n"},
        {false, "3 2 2\n0 1 2 3 -1\n", "Unable to read swap flag.\n"},
        {true, "x", "Unable to read body id.\n"},
        {true, "3 2 1\n0.5", "Unable to read texture coordinates.\n"},
        {true, "3 2 1\n0.5 0.5 x", "Unable to read swap flag.\n"},
        {true, "3 2 1\n0.5 0.5 0 1 2 3 5 -1", "Unknown vertex effect type - 5.\nUnable to read vertex.\n"},
    };
    for (const Case& c : cases) {
        std::string messages;
        bool ok;
        if (c.textured) {
            ZaTexturedTMesh m;
            ok = readV1Record(m, c.text, &messages);
        } else {
            ZaTMesh m;
            ok = readV1Record(m, c.text, &messages);
        }
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }

    // A count of two billion is not allocated up front.
    ZaTexturedTMesh m;
    // The text promises two billion corners and holds one, so reading fails at the second. Storage
    // may grow only with the corners really read, and the swap flags must stay as long as the
    // corners even after the failure.
    std::string messages;
    EXPECT_FALSE(readV1Record(m, "3 2 2000000000\n0 0 0 1 2 3 -1\n", &messages));
    EXPECT_LE(m.vertices.count, 16);
    EXPECT_EQ(m.swapFlags.count, m.vertices.count);
}

TEST_F(ZaTMeshTest, WriteFailuresAreReported) {
    ZaTexturedTMesh m;
    m.vertices.resize(2);
    struct Case {
        size_t limit;
        const char* messages;
    };
    // Limit 0 fails in the record's first line. Limits 20 and 80 both get past it and fail at a
    // corner, which is why their messages are the same.
    const Case cases[] = {
        {0, "Unable to write body id material id and number of vertices.\n"},
        {20, "Unable to write x,y and z.\nUnable to write vertex.\n"},
        {80, "Unable to write x,y and z.\nUnable to write vertex.\n"},
    };
    for (const Case& c : cases) {
        vtest::FailingBuf buf(c.limit);
        std::ostream os(&buf);
        EXPECT_FALSE(m.writeV1(os)) << c.limit;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.limit;
        // The error state is global and collects messages, so without this the next case would
        // also see those of the case before.
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaTMeshTest, RenumberingMovesFlex2EffectsOfMeshesOnly) {
    ZaTMesh m;
    m.bodyId = 3;
    m.vertices.resize(2);
    // One effect names the mesh's own body 3 and the other names body 5. setBodyId(7) must move
    // only the first, giving "7 5".
    m.vertices.items[0].addEffect(new ZaVertexFlex2Effect(0.5f, 3));
    m.vertices.items[1].addEffect(new ZaVertexFlex2Effect(0.5f, 5));
    m.setBodyId(7);
    EXPECT_EQ(m.bodyId, 7);
    EXPECT_EQ(flex2Bodies(m.vertices), "7 5");

    // Assigning the field directly moves no effects. With the mesh on body 4, renumberBody(5, 9)
    // changes only the effect that named 5; renumberBody(4, 1) then changes the mesh's own id.
    m.bodyId = 4;
    m.renumberBody(5, 9);
    EXPECT_EQ(m.bodyId, 4);
    EXPECT_EQ(flex2Bodies(m.vertices), "7 9");
    m.renumberBody(4, 1);
    EXPECT_EQ(m.bodyId, 1);

    ZaLine line;
    line.bodyId = 3;
    ZtDArray<ZaVertex> corners;
    corners.resize(3);
    corners.items[0].setPoint(ZtPoint(1, 0, 0));
    corners.items[2].setPoint(ZtPoint(3, 0, 0));
    corners.items[0].addEffect(new ZaVertexFlex2Effect(0.5f, 3));
    line.setVertices(corners);
    // On a line, setBodyId leaves the effects alone, so the corner still names 3. renumberBody(3,
    // 6) does reach the effect, but the line's own id is 8 by now and does not match 3, so it
    // stays.
    line.setBodyId(8);
    EXPECT_EQ(flex2Bodies(line.vertices), "3");
    line.renumberBody(3, 6);
    EXPECT_EQ(line.bodyId, 8);
    EXPECT_EQ(flex2Bodies(line.vertices), "6");
}

TEST_F(ZaTMeshTest, CopiesOwnTheirCornersAndPairs) {
    ZaTexturedTMesh m;
    m.bodyId = 2;
    m.materialId = 5;
    m.vertices.resize(2);
    m.swapFlags.resize(2);
    m.vertices.items[0].addEffect(new ZaVertexFlexEffect(0.5f));
    {
        // Copied before any pairs are set, so the copy must have none either. Changing the weight
        // through edit(0) must not reach the original, which shows that effects are duplicated
        // with their corner and not shared.
        ZaTexturedTMesh noPairs(m);
        EXPECT_EQ(noPairs.textureCoords.count, 0);
        EXPECT_EQ(noPairs.materialId, 5);
        ZaAsFlexEffect(noPairs.vertices.items[0].effects.edit(0))->weight = 1;
        EXPECT_EQ(ZaAsFlexEffect(m.vertices.items[0].effects[0])->weight, 0.5f);
    }
    const ZaTextureCoords raw[2] = {{0.5f, 0.25f}, {1, 0}};
    m.setTextureCoords(raw);
    ZaTexturedTMesh copy(m);
    copy.textureCoords.items[0].s = 9;
    EXPECT_EQ(m.textureCoords.items[0].s, 0.5f);
    EXPECT_EQ(copy.textureCoords.count, 2);

    // An array with fewer pairs than corners leaves the rest at (0, 0).
    ZtDArray<ZaTextureCoords> one;
    one.append(ZaTextureCoords(7, 8));
    m.setTextureCoords(one);
    ASSERT_EQ(m.textureCoords.count, 2);
    EXPECT_EQ(m.textureCoords.items[0].t, 8);
    EXPECT_EQ(m.textureCoords.items[1].s, 0);
}

TEST_F(ZaTMeshTest, LineOperations) {
    ZaLine line;
    ZtDArray<ZaVertex> corners;
    for (int i = 1; i <= 3; ++i)
        corners.append(ZaVertex(static_cast<float>(i), 0, 0));
    line.setVertices(corners);
    line.bodyId = 4;
    line.materialId = 2;
    EXPECT_EQ(line.vertexCount, 3);
    line.reverse();
    EXPECT_EQ(cornersOf(line.vertices), "3,0,0 2,0,0 1,0,0");

    ZaLine copy(line);
    EXPECT_EQ(copy.bodyId, 4);
    EXPECT_EQ(copy.magic, ZaLine::kMagic);
    EXPECT_EQ(cornersOf(copy.vertices), cornersOf(line.vertices));
    ZaLine assigned;
    // A value other than kMagic makes the difference visible: copy construction yields kMagic,
    // while assignment copies the material but leaves the target's own magic at 1.
    assigned.magic = 1;
    assigned = line;
    EXPECT_EQ(assigned.magic, 1);
    EXPECT_EQ(assigned.materialId, 2);

    line.clear();
    EXPECT_EQ(line.bodyId, 0);
    EXPECT_EQ(line.vertices.count, 0);
    // vertexCount is kept apart from vertices.count: clear() drops the corners and resets the body
    // id, but the 3 stored by setVertices remains.
    EXPECT_EQ(line.vertexCount, 3);
}
