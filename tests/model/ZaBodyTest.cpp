// Bodies: the "X" record read and written byte for byte with its messages,
// the diagnostic dump, ids that children and elements follow, the element
// lists (order, removal, room), descent, and walks that end on parent or
// children loops.
#include "model/ZaBody.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using vtest::messagesOf;
using vtest::readV1Record;
using vtest::writtenV1;

using ZaBodyTest = vtest::ModelTest;

// The record's layout: letter, name, id, parent name, parent id, three rows of axes and a last row
// with the translation. The body has no parent link here, so a placeholder stands for the name
// while the stored parent id is still written.
const char* const kPelvis =
    "   X\n"
    " Pelvis\n"
    " 4\n"
    " <NOT_YET_ASSIGNED>\n"
    " 2\n"
    "  1.000000  0.000000  0.000000\n"
    "  0.000000  1.000000  0.000000\n"
    "  0.000000  0.000000  1.000000\n"
    "  0.000000  10.000000  0.000000\n";

// The 16 elements in storage order, with the translation at 12 to 14. Default number formatting
// prints whole values without decimals, so the expected matrices can be short strings such as "1 0
// 0 0".
std::string matrixOf(const ZaBodyObj& b) {
    std::ostringstream os;
    for (int i = 0; i < 16; ++i)
        os << (i ? " " : "") << b.coordSystem().s[i];
    return os.str();
}

// Links child under parent, as the model does.
void link(ZaBodyObj& parent, ZaBodyObj& child) {
    // Both directions are needed: walks upward follow the parent link, walks downward the children
    // list. The parent id is a copy of the id at this moment, and a later setId on the parent
    // renews it through the children list.
    child.setParent(&parent);
    child.setParentId(parent.id());
    parent.appendChild(&child);
}

}  // namespace

TEST_F(ZaBodyTest, RecordIsWrittenByteForByteAndReadBack) {
    ZaBodyObj pelvis;
    pelvis.setId(4);
    pelvis.setParentId(2);
    pelvis.setName("Pelvis");
    ZtCoordSystem m;
    m.setTranslation(ZtPoint(0, 10, 0));
    pelvis.setCoordSystem(m);
    EXPECT_EQ(writtenV1(pelvis), kPelvis);

    // The reader starts after the letter's line.
    ZaBodyObj back;
    std::string messages;
    // The first 5 characters, three spaces, the letter and the line end, are cut off.
    ASSERT_TRUE(readV1Record(back, std::string(kPelvis).substr(5), &messages)) << messages;
    EXPECT_EQ(back.name(), "Pelvis");
    EXPECT_EQ(back.id(), 4);
    EXPECT_EQ(back.parentId(), 2);
    EXPECT_EQ(back.coordSystem(), m);
    // Reading restores the parent id only. The link to a body has to be made afterwards, when the
    // parent is known.
    EXPECT_EQ(back.parent(), nullptr);

    // With a parent link, its name and id are written.
    ZaBodyObj hips;
    hips.setId(2);
    hips.setName("Hips");
    link(hips, pelvis);
    // The compared head is 5 + 8 + 3 + 6 + 3 = 25 characters, up to the end of the parent id's
    // line.
    EXPECT_EQ(writtenV1(pelvis).substr(0, 25), "   X\n Pelvis\n 4\n Hips\n 2\n");

    // A parent name longer than the reader skips (found by the fuzzer) is
    // written only that far, so that the parent id is still found.
    hips.setName(std::string(90, 'h').c_str());
    const std::string longParent = writtenV1(pelvis);
    const std::string head = "   X\n Pelvis\n 4\n " + std::string(78, 'h') + "\n 2\n";
    EXPECT_EQ(longParent.substr(0, head.size()), head);
    ZaBodyObj reread;
    ASSERT_TRUE(readV1Record(reread, longParent.substr(5), &messages)) << messages;
    EXPECT_EQ(reread.parentId(), 2);

    // The stream keeps fixed notation and gets its precision back.
    std::ostringstream os;
    // A precision other than the record's six decimals, so that a write which forgets to restore
    // it is noticed.
    os.precision(3);
    ASSERT_TRUE(pelvis.writeV1(os));
    EXPECT_EQ(os.precision(), 3);
    EXPECT_TRUE(os.flags() & std::ios::fixed);
}

TEST_F(ZaBodyTest, ReadTable) {
    struct Case {
        const char* text;
        bool ok;
        const char* name;
        const char* matrix;
        const char* messages;
    };
    const char* identity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    // Fields are stored as they are read, so a failed read keeps what came before the fault. The
    // matrix is taken in whole rows: with 11 of 12 numbers the axes are kept but the translation
    // stays 0, and a fault in the second row leaves that row at its identity value. Names lose
    // their outer blanks, and the text after the id is skipped.
    const Case cases[] = {
        {"  left arm  \n7\nparent\n3\n1 0 0 0 1 0 0 0 1 5 6 7\n", true, "left arm",
         "1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1", ""},
        {"   \n7 rest of the line\nparent name\n3 2 0 0 0 2 0 0 0 2 0 0 0\n", true, "",
         "2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1", ""},
        {"", false, "", identity, "Unable to read name.\n"},
        {"arm\nx", false, "arm", identity, "Unable to read id.\n"},
        {"arm\n7\nparent\nx", false, "arm", identity, "Unable to read parent id.\n"},
        {"arm\n7\nparent\n3\n2 0 0 0 2 0 0 0 2 5 6", false, "arm", "2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1",
         "Unable to read matrix.\n"},
        {"arm\n7\nparent\n3\n2 0 0 0 x", false, "arm", "2 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
         "Unable to read matrix.\n"},
    };
    for (const Case& c : cases) {
        ZaBodyObj b;
        std::string messages;
        EXPECT_EQ(readV1Record(b, c.text, &messages), c.ok) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
        EXPECT_EQ(matrixOf(b), c.matrix) << c.text;
        // The empty text fails before a name is read, so its name is not compared.
        if (*c.text) {
            EXPECT_EQ(b.name(), c.name) << c.text;
        }
    }
    // A name line of blanks gives an empty name, not a null one.
    ZaBodyObj b;
    std::string messages;
    // The record ends before its matrix and the read fails, but the name has been stored by then;
    // only that is checked.
    readV1Record(b, "   \n1\n\n0\n", &messages);
    EXPECT_FALSE(b.name().isNull());
}

TEST_F(ZaBodyTest, WriteFailuresNameTheirRow) {
    ZaBodyObj b;
    b.setId(4);
    b.setName("Pelvis");
    // The head takes 5 + 8 + 3 + 20 + 4 = 40 characters and the four rows 31 each, 164 in all. The
    // last limit in the table, 163, thus cuts off just the final line end.
    const std::string full = writtenV1(b);
    struct Case {
        size_t limit;
        const char* messages;
    };
    // Lines: "   X\n" (5), " Pelvis\n" (8), " 4\n" (3), " <NOT_YET_ASSIGNED>\n" (20),
    // " -1\n" (4), then rows of 31 characters.
    const Case cases[] = {
        {0, "Unable to write name and id.\n"},
        {20, "Unable to write transformation row 1.\n"},
        {40, "Unable to write transformation row 1.\n"},
        {40 + 31, "Unable to write transformation row 2.\n"},
        {full.size() - 1, "Unable to write transformation row 4.\n"},
    };
    for (const Case& c : cases) {
        // The buffer takes this many characters and then fails. A limit of 20 falls inside the
        // placeholder, which has no message of its own, so the fault is reported at row 1.
        vtest::FailingBuf buf(c.limit);
        std::ostream os(&buf);
        EXPECT_FALSE(b.writeV1(os)) << c.limit;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.limit;
        // Messages accumulate in the global state; without clearing, the next case would see this
        // one's as well.
        ZtGlobalErrorState.clear();
    }
    ZaBodyObj parent;
    parent.setName("Hips");
    link(parent, b);
    // The name and id lines end at 16 and the line with "Hips" at 22, so a limit of 20 fails
    // inside the parent name. With a link, that step has its own message.
    vtest::FailingBuf buf(20);
    std::ostream os(&buf);
    EXPECT_FALSE(b.writeV1(os));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Unable to write parent name.\n");
}

TEST_F(ZaBodyTest, PrintDumpsTheFields) {
    ZaBodyObj root, a, b, unnamed;
    root.setId(1);
    root.setName("root");
    a.setName("a");
    b.setName("b");
    link(root, a);
    // Linked between a and b, so that the dump shows a child without a name keeping its place in
    // the list as NULL.
    link(root, unnamed);
    link(root, b);
    std::ostringstream os;
    root.print(os);
    std::ostringstream matrix;
    matrix << ZtCoordSystem();
    EXPECT_EQ(os.str(), "---\nName:\troot\nId:\t1\nParent Id:\t-1\nParent Name:\t[parent unassigned]\n"
                        "Num Children:\t3\na,NULL,b\n" + matrix.str() + "\n");
    std::ostringstream child;
    unnamed.print(child);
    // Finding the text at position 0 is a test for a prefix; what follows "Num " is not compared.
    EXPECT_EQ(child.str().rfind("---\nName:\tNULL\nId:\t-1\nParent Id:\t1\nParent Name:\troot\nNum ", 0),
              0u);
}

TEST_F(ZaBodyTest, IdsChildrenAndCopies) {
    ZaBodyObj parent, c1, c2;
    parent.setId(3);
    link(parent, c1);
    link(parent, c2);
    parent.setId(7);
    // The children were linked while the parent had id 3. Changing the id must reach them, or
    // their parent ids would name a body that no longer exists.
    EXPECT_EQ(c1.parentId(), 7);
    EXPECT_EQ(c2.parentId(), 7);

    ZaBodyObj stranger;
    // Removing a body that is not among the children changes nothing.
    parent.removeChild(&stranger);
    EXPECT_EQ(parent.numChildren(), 2);
    parent.removeChild(&c1);
    ASSERT_EQ(parent.numChildren(), 1);
    EXPECT_EQ(parent.child(0), &c2);
    // An index outside the list, on either side, gives null instead of reading past the items.
    EXPECT_EQ(parent.child(1), nullptr);
    EXPECT_EQ(parent.child(-1), nullptr);

    parent.setName("p");
    parent.setScale(2);
    // A copy takes the id and the scale but no links: otherwise it would claim children whose
    // parent is the original.
    ZaBodyObj copy(parent);
    EXPECT_EQ(copy.id(), 7);
    EXPECT_EQ(copy.scale(), 2);
    EXPECT_EQ(copy.numChildren(), 0);
    EXPECT_EQ(copy.parent(), nullptr);

    ZaBodyObj target;
    target.setScale(5);
    // Unlike the copy constructor, setFrom leaves the target's scale alone, so 5 stays although
    // the source has 2.
    target.setFrom(parent);
    EXPECT_EQ(target.id(), 7);
    EXPECT_EQ(target.name(), "p");
    // The names are equal but must not share storage.
    EXPECT_NE(target.name().rep(), parent.name().rep());
    EXPECT_EQ(target.scale(), 5);
    ZaBodyObj unnamed;
    // Unset values are carried over too: the former name becomes null and the id -1, with nothing
    // left from the previous setFrom.
    target.setFrom(unnamed);
    EXPECT_TRUE(target.name().isNull());
    EXPECT_EQ(target.id(), -1);
}

TEST_F(ZaBodyTest, DescentAndLoops) {
    ZaBodyObj zero, a, b, c, other;
    zero.setId(0);
    a.setId(1);
    b.setId(2);
    c.setId(3);
    other.setId(9);
    link(zero, a);
    link(a, b);
    link(b, c);
    EXPECT_FALSE(zero.isDescendantOf(a));
    EXPECT_FALSE(c.isDescendantOf(c));
    EXPECT_TRUE(c.isDescendantOf(zero));
    // other has no parent link at all, yet it counts as a descendant of the body with id 0.
    EXPECT_TRUE(other.isDescendantOf(zero));
    EXPECT_TRUE(c.isDescendantOf(a));
    EXPECT_FALSE(a.isDescendantOf(c));
    EXPECT_FALSE(c.isDescendantOf(other));
    // The length includes the starting body: c, b, a and zero make 4.
    EXPECT_EQ(ZaAncestorChainLength(&c), 4);
    EXPECT_EQ(ZaAncestorChainLength(nullptr), 0);

    // Parent links that loop (c -> a -> b -> c, reached from a tail d) end
    // every walk.
    ZaBodyObj d;
    d.setId(4);
    a.setParent(&c);
    d.setParent(&c);
    // The walk from a visits a, c and b and stops on coming back to a. From d it is one longer,
    // since d leads into the loop without being part of it.
    EXPECT_EQ(ZaAncestorChainLength(&a), 3);
    EXPECT_EQ(ZaAncestorChainLength(&d), 4);
    EXPECT_FALSE(d.isDescendantOf(other));
    EXPECT_TRUE(d.isDescendantOf(b));
    a.setParent(&a);
    EXPECT_EQ(ZaAncestorChainLength(&a), 1);
    EXPECT_FALSE(a.isDescendantOf(b));

    // Children lists that loop visit every body once.
    c.appendChild(&a);
    c.appendChild(&b);
    std::string order;
    // The lists now run a to b, b to c, and c back to a and b. A body comes before its children,
    // and those already visited are skipped, hence 1, 2, 3.
    ZaForEachInSubtree(&a, [&](ZaBodyObj* body) { order += std::to_string(body->id()); });
    EXPECT_EQ(order, "123");
}

TEST_F(ZaBodyTest, ElementListsKeepOrderAndRoom) {
    // Declared before its elements and so destroyed after them: the lists hold addresses only and
    // do not own what they point to.
    ZaBody body;
    ZaPolygon a, b, c, stranger;
    body.addPolygon(&a);
    body.addPolygon(&b);
    body.addPolygon(&c);
    // The first add reserves room for 100, so the following adds need no new storage.
    EXPECT_EQ(body.polygons.capacity(), 100);
    body.removePolygon(&stranger);
    EXPECT_EQ(body.polygons.count(), 3);
    // Removal by index fills the gap with the last element: a, b, c becomes c, b. Indices kept
    // from before a removal may therefore name another polygon.
    body.removePolygon(0);
    ASSERT_EQ(body.polygons.count(), 2);
    EXPECT_EQ(body.polygons[0], &c);
    EXPECT_EQ(body.polygons[1], &b);
    body.removePolygon(&b);
    EXPECT_EQ(body.polygons.count(), 1);
    body.compact();
    EXPECT_EQ(body.polygons.capacity(), 1);
    body.appendPolygons({&a, &b});
    EXPECT_EQ(body.polygons.count(), 3);
    // After compact the room was 1; the two new polygons do not fit, and it grows by 100 instead
    // of to the 3 needed.
    EXPECT_EQ(body.polygons.capacity(), 101);
    body.setPolygons({&b});
    EXPECT_EQ(body.polygons.capacity(), 1);
    EXPECT_EQ(body.polygons[0], &b);
    body.clearPolygons();
    EXPECT_EQ(body.polygons.count(), 0);
    // Clearing drops the elements but keeps the room.
    EXPECT_EQ(body.polygons.capacity(), 1);

    // Room grows geometrically: a long run of adds reallocates rarely and
    // compact gives the spare room back.
    std::vector<ZaBone> bones(1000);
    for (ZaBone& bone : bones)
        body.addBone(&bone);
    EXPECT_GE(body.bones.capacity(), 1000);
    EXPECT_LT(body.bones.capacity(), 2000);
    // Bones alone do not count as geometry; the line added below does.
    EXPECT_FALSE(body.hasGeometry());
    body.compact();
    EXPECT_EQ(body.bones.capacity(), 1000);
    ZaLine line;
    body.addLine(&line);
    EXPECT_TRUE(body.hasGeometry());
}

TEST_F(ZaBodyTest, SetIdMovesTheElementsAndChildren) {
    ZaBody body, child;
    body.setId(3);
    link(body, child);
    ZaPolygon polygon;
    polygon.vertices.resize(1);
    // The effect names body 3, the body's present id. The mesh below gets the same one, which lets
    // the two kinds be compared after the id changes.
    polygon.vertices.items[0].addEffect(new ZaVertexFlex2Effect(0.5f, 3));
    ZaTexturedPolygon textured;
    ZaFlexiblePolygon flexible;
    ZaTMesh mesh;
    mesh.bodyId = 3;
    mesh.vertices.resize(1);
    mesh.vertices.items[0].addEffect(new ZaVertexFlex2Effect(0.5f, 3));
    ZaTexturedTMesh texturedMesh;
    ZaLine line;
    ZaBone bone;
    body.addPolygon(&polygon);
    body.addTexturedPolygon(&textured);
    body.addFlexiblePolygon(&flexible);
    body.addTMesh(&mesh);
    body.addTexturedTMesh(&texturedMesh);
    body.addLine(&line);
    body.addBone(&bone);
    body.setId(7);
    EXPECT_EQ(child.parentId(), 7);
    for (int id : {polygon.bodyId, textured.bodyId, flexible.bodyId, mesh.bodyId,
                   texturedMesh.bodyId, line.bodyId, bone.bodyId})
        EXPECT_EQ(id, 7);
    // Polygons keep their flex2 effects; meshes move theirs along.
    EXPECT_EQ(ZaAsFlex2Effect(polygon.vertices.items[0].effects[0])->bodyId, 3);
    // The polygon's effect still names the old id while the mesh's has followed. Whoever renumbers
    // a body has to treat the polygons' effects separately, as renumberFlex2Body does further
    // down.
    EXPECT_EQ(ZaAsFlex2Effect(mesh.vertices.items[0].effects[0])->bodyId, 7);

    // The vertices of polygons, textured polygons and meshes, in that order.
    std::vector<ZaVertex*> vertices;
    body.collectVertices(vertices);
    // Only the first polygon and the plain mesh were given a vertex, one apiece.
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_EQ(vertices[0], &polygon.vertices.items[0]);
    EXPECT_EQ(vertices[1], &mesh.vertices.items[0]);
    ZtList<int> ids;
    body.collectFlex2BodyIds(ids);
    ASSERT_EQ(ids.count(), 2);
    EXPECT_EQ(*ids[0], 3);
    EXPECT_EQ(*ids[1], 7);
    body.renumberFlex2Body(3, 5);
    EXPECT_EQ(ZaAsFlex2Effect(polygon.vertices.items[0].effects[0])->bodyId, 5);

    // ZaBody's links are bodies; a plain skeleton body does not count.
    EXPECT_EQ(child.parent(), &body);
    ZaBodyObj plain;
    child.setParent(&plain);
    // ZaBody's own parent() gives null when the linked object is not a ZaBody. The link itself is
    // intact, as the call through the base class shows.
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_EQ(child.ZaBodyObj::parent(), &plain);
}
