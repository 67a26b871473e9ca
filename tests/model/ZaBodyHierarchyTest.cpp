// The body hierarchy: assigning bodies and linking them by parent id, with
// the refusals that leave it empty, and filling it from model files of both
// generations.
#include "model/ZaBodyHierarchy.h"

#include "base/ZtErrorState.h"
#include "model/ZaModel.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using vtest::messagesOf;

using ZaBodyHierarchyTest = vtest::ModelTest;

// Owned bodies in slots, made from (id, parent id) pairs; id -1 leaves the
// slot empty.
class Bodies {
public:
    explicit Bodies(const std::vector<std::pair<int, int>>& slots) {
        array.resize(static_cast<int>(slots.size()));
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].first < 0)
                continue;
            auto* b = new ZaBodyObj;
            b->setId(slots[i].first);
            b->setParentId(slots[i].second);
            b->setName(ZtStr(("b" + std::to_string(slots[i].first)).c_str()));
            array.items[i] = b;
        }
    }
    ~Bodies() {
        for (int i = 0; i < array.count; ++i)
            delete array.items[i];
    }
    Bodies(const Bodies&) = delete;
    Bodies& operator=(const Bodies&) = delete;

    ZtDArray<ZaBodyObj*> array;
};

// "slot:children" for every non-null slot, e.g. "0:1 1:23 2: 3:", and the
// parent of each body checked against the children lists.
std::string linksOf(const ZaBodyHierarchy& h) {
    std::string s;
    for (int i = 0; i < h.bodies.count; ++i) {
        const ZaBodyObj* b = h.bodies.items[i];
        if (!b)
            continue;
        s += (s.empty() ? "" : " ") + std::to_string(i) + ":";
        for (int k = 0; k < b->numChildren(); ++k) {
            s += std::to_string(b->child(k)->id());
            EXPECT_EQ(b->child(k)->parent(), b);
        }
    }
    return s;
}

std::string printed(const ZaBodyHierarchy& h) {
    std::ostringstream os;
    h.print(os);
    return os.str();
}

}  // namespace

TEST_F(ZaBodyHierarchyTest, AssignLinksByParentIdOrEndsEmpty) {
    const struct {
        std::vector<std::pair<int, int>> slots;
        const char* links;
        int count;
        const char* messages;
    } cases[] = {
        {{{0, -1}, {1, 0}, {2, 1}, {3, 1}}, "0:1 1:23 2: 3:", 4, ""},
        // Children in slot order, whatever order the parents come in.
        {{{0, -1}, {1, 3}, {2, 0}, {3, 2}, {4, 3}}, "0:2 1: 2:3 3:14 4:", 5, ""},
        // A null slot stays null and is not counted; slot 0 is never linked.
        {{{0, 2}, {-1, 0}, {2, 0}}, "0:2 2:", 2, ""},
        {{{0, -1}, {1, 0}, {2, 7}, {3, 0}, {4, 0}},
         "",
         0,
         "Could not find parent body 7 for child body 2.\n"},
        {{{0, -1}, {1, -1}}, "", 0, "Body 1 has an invalid parent id.\n"},
        {{{0, -1}, {1, 0}, {-1, 0}, {3, 2}},
         "",
         0,
         "Could not find parent body 2 for child body 3.\n"},
        // Parents that loop: a self parent, two bodies naming each other.
        {{{0, -1}, {1, 1}}, "", 0, "Body 1 is its own ancestor: the parent ids form a loop.\n"},
        {{{0, -1}, {1, 0}, {2, 3}, {3, 2}},
         "",
         0,
         "Body 2 is its own ancestor: the parent ids form a loop.\n"},
    };
    for (const auto& c : cases) {
        Bodies given(c.slots);
        ZaBodyHierarchy h(Bodies({{0, -1}, {1, 0}}).array);
        EXPECT_EQ(h.assign(given.array), *c.messages == '\0') << c.links;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.links;
        ZtGlobalErrorState.clear();
        EXPECT_EQ(linksOf(h), c.links);
        EXPECT_EQ(h.numBodies, c.count) << c.links;
        if (*c.messages == '\0') {
            // Copies: the caller's bodies stay unlinked and its own.
            EXPECT_EQ(h.bodies.count, given.array.count);
            for (int i = 0; i < given.array.count; ++i) {
                if (given.array.items[i]) {
                    EXPECT_NE(h.bodies.items[i], given.array.items[i]);
                    EXPECT_EQ(given.array.items[i]->numChildren(), 0);
                    EXPECT_EQ(h.bodies.items[i]->name(), given.array.items[i]->name());
                }
            }
        } else {
            EXPECT_EQ(h.bodies.count, 0);
        }
    }
}

TEST_F(ZaBodyHierarchyTest, VersionOneAndTwoFilesGiveTheSameHierarchy) {
    // The skeleton of the version-1 fixture written as a version-2 file.
    const std::string v2 =
        "Zelk Graphic Model File\nv2.00\n"
        "BODY {\n NAME: hips\n ID: 4\n COORDINATE_SYSTEM {\n"
        "  TRANSLATION: 0 10 0\n  ROTATION: 0 0 0 Z Y X\n }\n PARENT_NAME: GLOBAL\n}\n"
        "BODY {\n NAME: right_leg\n ID: 2\n COORDINATE_SYSTEM {\n"
        "  TRANSLATION: -1 0 0\n  ROTATION: 0 0 0 Z Y X\n }\n PARENT_NAME: hips\n}\n"
        "BODY {\n NAME: left_leg\n ID: 3\n COORDINATE_SYSTEM {\n"
        "  TRANSLATION: 1 0 0\n  ROTATION: 0 0 0 Z Y X\n }\n PARENT_NAME: hips\n}\n";
    vtest::TempDir dir;
    const std::string v2Path = dir.file("skeleton.mdl");
    vtest::writeFile(v2Path, v2);

    ZaBodyHierarchy fromV1, fromV2, fromStream;
    ASSERT_TRUE(fromV1.readModelFile(vtest::dataPath("model/every-record.v1.mdl").c_str()))
        << messagesOf(ZtGlobalErrorState);
    ASSERT_TRUE(fromV2.readModelFile(v2Path.c_str())) << messagesOf(ZtGlobalErrorState);
    std::istringstream in(v2);
    ASSERT_TRUE(fromStream.readModelFile(in)) << messagesOf(ZtGlobalErrorState);

    EXPECT_EQ(linksOf(fromV1), "0:4 2: 3: 4:23");
    EXPECT_EQ(fromV1.numBodies, 4);
    EXPECT_EQ(fromV1.bodies.items[0]->name(), "ReferenceSystemZero");
    EXPECT_EQ(printed(fromV2), printed(fromV1));
    EXPECT_EQ(printed(fromStream), printed(fromV1));
    EXPECT_NE(printed(fromV1).find("Name:\tright_leg\nId:\t2\nParent Id:\t4\nParent Name:\thips\n"),
              std::string::npos)
        << printed(fromV1);
}

TEST_F(ZaBodyHierarchyTest, FailedReadsKeepTheFormerBodies) {
    ZaBodyHierarchy h;
    ASSERT_TRUE(h.readModelFile(vtest::dataPath("model/every-record.v1.mdl").c_str()));
    const std::string before = printed(h);

    vtest::TempDir dir;
    EXPECT_FALSE(h.readModelFile(dir.file("none.mdl").c_str()));
    EXPECT_NE(messagesOf(ZtGlobalErrorState), "");
    ZtGlobalErrorState.clear();
    EXPECT_EQ(printed(h), before);

    // A file whose parents loop is refused by the model read.
    std::istringstream looping(
        "Zelk Graphic Model File\nv1.30\n"
        "X\n a\n 1\n b\n 2\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n"
        "X\n b\n 2\n a\n 1\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n");
    EXPECT_FALSE(h.readModelFile(looping));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Body 1 is its own ancestor: the parent ids of the model's bodies form a loop.\n");
    ZtGlobalErrorState.clear();
    EXPECT_EQ(printed(h), before);
    EXPECT_EQ(h.numBodies, 4);
}
