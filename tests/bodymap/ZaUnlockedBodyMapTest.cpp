/*
 * Checks the ordered list of transforms of one body, from edits in memory to its text record. A
 * transform is either simple, with one sysvar id, or a combination of a constant and sysvar terms.
 * Many tests build maps from a short text notation and describe the outcome in it, so a row shows
 * the order before and after. Normalising fixes the order, filling adds missing kinds, and the
 * reader normalises what it has read, so a record written back can list its codes in another
 * order. Failed writes and reads report to the global error state.
 */
#include "bodymap/ZaUnlockedBodyMap.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtStream.h"
#include "bodymap/ZaFrame.h"
#include "tests/support/GeometrySupport.h"

#include "tests/bodymap/FrameSupport.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::arrayOf;
using vtest::frameOf;
using vtest::messagesOf;

// A list written as kinds, "TX RY* cRZ": a '*' marks a driven simple
// transform (sysvar id = its position + 1), a leading 'c' a combination.
void fill(ZaUnlockedTransformList& list, const std::string& text) {
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        bool comb = word[0] == 'c';
        if (comb)
            word.erase(0, 1);
        bool driven = word.back() == '*';
        int code = ZaTransformCodeFromName(word.substr(0, 2).c_str());
        // A combination gets no terms here, just the constant 1. For a simple transform,
        // list.count is still the length before the append, so in "TX RY*" the RY gets id 2; 0
        // means undriven.
        if (comb)
            list.appendCombination(code, ZtDArray<int>(), ZtDArray<float>(), 1);
        else
            list.appendSimple(code, driven ? list.count + 1 : 0);
    }
}

ZaUnlockedBodyMap mapOf(const std::string& text, int bodyId = 1) {
    ZaUnlockedBodyMap m;
    m.bodyId = bodyId;
    fill(m, text);
    return m;
}

// The list in the same notation (ids left out).
std::string describe(const ZaUnlockedTransformList& list) {
    std::string s;
    for (int i = 0; i < list.count; ++i) {
        const ZaUnlockedTransform* t = list.items[i];
        std::ostringstream os;
        os << t->dofType();
        if (i > 0)
            s += ' ';
        if (t->isCombination())
            s += 'c';
        s += os.str();
        if (!t->isCombination() && t->isActive())
            s += '*';
    }
    return s;
}

std::string written(const ZaUnlockedBodyMap& m) {
    ZtOSStream os;
    EXPECT_TRUE(m.write(os));
    return os.str().chars();
}

// The global error state outlives a single test, so the tests that look at it use this fixture.
// Loops that compare messages also clear it for each row.
class GlobalErrors : public vtest::GlobalErrorsCleared {};

}  // namespace

TEST(ZaUnlockedBodyMap, Normalisation) {
    struct Row {
        const char* before;
        const char* after;
    };
    // Driven transforms keep their order among themselves. An undriven one goes straight behind
    // the nearest earlier kind that is present in the sequence TX TY TZ RZ RY RX, or to the front
    // if there is none. In "TZ* TX* TY* RX RY RZ" that puts RZ behind TZ*, RY behind RZ and RX
    // behind RY, which gives "TZ* RZ RY RX TX* TY*".
    const Row rows[] = {
        {"RX RY RZ TX TY TZ", "TX TY TZ RZ RY RX"},
        {"RX* RY* RZ TX TY TZ", "TX TY TZ RZ RX* RY*"},
        {"RX* RY* RZ* TX* TY* TZ*", "RX* RY* RZ* TX* TY* TZ*"},
        {"TZ* TX* TY* RX RY RZ", "TZ* RZ RY RX TX* TY*"},
        {"TX TY TZ RX RY RZ", "TX TY TZ RZ RY RX"},
        {"RY* TY TX TZ RZ RX", "TX TY TZ RZ RY* RX"},
        // Combinations are driven whatever they hold.
        {"cRX TX TY TZ RY RZ", "TX TY TZ RZ RY cRX"},
        {"TY* RX* TX TZ RZ RY", "TX TY* TZ RZ RY RX*"},
        // A second undriven transform of a kind, and an undriven one beside a
        // driven one of its kind, are dropped.
        {"TX TX TY TZ RX RY RZ", "TX TY TZ RZ RY RX"},
        {"RZ* TX TY TZ RX RY RZ", "TX TY TZ RZ* RY RX"},
        // A missing kind: the next kind follows the one before it.
        {"RX RY RZ TX TZ", "TX TZ RZ RY RX"},
        {"RY RZ", "RZ RY"},
        {"TY* RX", "TY* RX"},
        {"", ""},
    };
    for (const Row& r : rows) {
        ZaUnlockedBodyMap m = mapOf(r.before);
        m.normalize();
        EXPECT_EQ(describe(m), r.after) << r.before;
        // A bare list gives the same order (and leaves the dropped ones alone).
        ZaUnlockedTransformList bare;
        fill(bare, r.before);
        // The bare list does not own its transforms, so normalising it drops pointers without
        // deleting the objects. This copy of the pointers, taken before anything is dropped, is
        // what frees all of them afterwards.
        ZtDArray<ZaUnlockedTransform*> owned(bare);
        bare.normalize();
        EXPECT_EQ(describe(bare), r.after) << r.before;
        owned.deleteAll();
    }
}

TEST(ZaUnlockedBodyMap, FillMissingDofs) {
    struct Row {
        const char* before;
        const char* after;
    };
    // Added transforms are undriven and are placed as in normalising: in "RX* TZ*" TX and TY go to
    // the front, and RZ and RY follow TZ*. A combination fills its kind, so cTY gets no simple TY
    // beside it.
    const Row rows[] = {
        {"RY*", "TX TY TZ RZ RY* RX"},
        {"", "TX TY TZ RZ RY RX"},
        {"RX RY RZ TX TY TZ", "TX TY TZ RZ RY RX"},
        {"RX* TZ*", "TX TY RX* TZ* RZ RY"},
        {"cTY RZ", "TX cTY TZ RZ RY RX"},
    };
    for (const Row& r : rows) {
        ZaUnlockedBodyMap m = mapOf(r.before);
        m.fillMissingDofs();
        EXPECT_EQ(describe(m), r.after) << r.before;
    }
}

TEST(ZaUnlockedBodyMap, AppliesLeftToRightOntoTheIdentity) {
    // RX driven by sysvar 1, then TY by sysvar 2: M = R(x, a) T(y, d).
    ZaUnlockedBodyMap m;
    m.appendSimple(4, 1);
    m.appendSimple(2, 2);
    m.appendSimple(1, 0);
    const float a = 0.6f, d = 2.0f;
    ZaFrame f = frameOf({a, d});
    ZtCoordSystem M;
    // The rotation turns the later shift along y: with a = 0.6 and d = 2 the result is about (0,
    // 1.651, 1.129). In the other order it would stay at (0, 2, 0). The undriven TX adds nothing.
    for (int i = 0; i < m.count; ++i)
        m.items[i]->apply(f, M);
    EXPECT_PRED_FORMAT3(vtest::near, M.translation(), ZtPoint(0, d * std::cos(a), d * std::sin(a)),
                        1e-6f);

    ZtQuaternion q;
    m.localRotationQuaternion(q, f);
    // q and -q are the same rotation, so the signs of w and x are left open.
    EXPECT_NEAR(std::fabs(q.w), std::cos(a / 2), 1e-6);
    EXPECT_NEAR(std::fabs(q.v.x), std::sin(a / 2), 1e-6);
    EXPECT_NEAR(q.v.y, 0, 1e-6);
    EXPECT_NEAR(q.v.z, 0, 1e-6);
}

TEST(ZaUnlockedBodyMap, Queries) {
    ZaUnlockedBodyMap m;
    m.appendSimple(1, 7);                                  // TX 7
    m.appendSimple(2, 0);                                  // TY undriven
    m.appendCombination(3, ZtDArray<int>(), ZtDArray<float>(), 2);   // cTZ
    m.appendSimple(6, -1);                                 // RZ -1: active
    m.appendSimple(5, 0);                                  // RY undriven
    m.appendCombination(4, arrayOf<int>({3, 3, 8}), arrayOf<float>({1, 1, 1}), 0);                     // cRX 3 3 8

    EXPECT_TRUE(m.hasTX());
    // TY is in the list but undriven, so hasTY is false while findTY still returns it.
    EXPECT_FALSE(m.hasTY());
    EXPECT_TRUE(m.hasTZ());
    EXPECT_TRUE(m.hasRX());
    EXPECT_FALSE(m.hasRY());
    EXPECT_TRUE(m.hasRZ());
    EXPECT_TRUE(m.hasTranslation());
    EXPECT_TRUE(m.hasRotation());
    EXPECT_EQ(m.findTY(), m.items[1]);
    EXPECT_EQ(m.findTZ(), nullptr);   // only simple ones
    EXPECT_EQ(m.findRX(), nullptr);
    EXPECT_EQ(m.sysVarIdTX(), 7);
    EXPECT_EQ(m.sysVarIdRZ(), -1);
    // RX is a combination without a single id, so the answer is 0, as for an undriven transform.
    EXPECT_EQ(m.sysVarIdRX(), 0);
    EXPECT_EQ(m.findByDofType(ZaDofTZ), m.items[2]);
    EXPECT_EQ(m.findByKindAndAxis(ZaKindCombRotation, ZtXAxis), m.items[5]);
    EXPECT_EQ(m.findByCode(3), m.items[2]);
    EXPECT_EQ(m.findByCode(4), m.items[5]);
    EXPECT_EQ(m.findByCode(7), nullptr);

    ZtList<int> codes;
    codes.append(99);
    m.transformCodes(codes);
    std::vector<int> got;
    for (int& x : codes.items())
        got.push_back(x);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 6, 5, 4}));
    EXPECT_EQ(m.codeAt(6), -1);

    int order[3] = {0, 0, 0};
    // Axes are numbered 1 to 3 for x, y and z. This order includes the undriven RY, while the
    // active axes below leave it out.
    m.rotationAxisOrder(order);
    EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{3, 2, 1}));
    ZtDArray<int> active;
    m.activeRotationAxes(active);
    ASSERT_EQ(active.count, 2);
    EXPECT_EQ(active.items[0], 3);
    EXPECT_EQ(active.items[1], 1);

    ZtDArray<int> all, translations, rotations;
    m.sysVarIds(all);
    m.translationSysVarIds(translations);
    m.rotationSysVarIds(rotations);
    EXPECT_EQ(all.count, 4);   // 7, then 3 3 8 (the -1 adds nothing)
    EXPECT_EQ(translations.count, 1);
    EXPECT_EQ(rotations.count, 3);
    EXPECT_TRUE(m.usesSysVar(8));
    // 0 marks an undriven transform, so it does not count as a used sysvar although TY and RY hold
    // it.
    EXPECT_FALSE(m.usesSysVar(0));
    ZtList<ZaUnlockedTransform*> using3;
    m.collectTransformsUsing(using3, 3);
    ASSERT_EQ(using3.count(), 1);
    EXPECT_EQ(*using3[0], m.items[5]);
}

TEST(ZaUnlockedBodyMap, Edits) {
    ZaUnlockedBodyMap m = mapOf("TX TY");
    m.insertSimple(0, 6, 4);
    m.insertSimple(99, 5, 0);
    m.insertSimple(1, 9, 1);   // bad code: nothing
    EXPECT_EQ(describe(m), "RZ* TX TY RY");
    m.insertCombination(-1, 4, ZtDArray<int>(), ZtDArray<float>(), 0);
    EXPECT_EQ(describe(m), "RZ* TX TY RY cRX");
    // The map takes over the new object, so nothing here deletes it. setTransform copies what it
    // gets, which lets rx live on the stack.
    m.insertAfterDofType(ZaDofTX, new ZaTranslation(ZtZAxis, 3));
    EXPECT_EQ(describe(m), "RZ* TX TZ* TY RY cRX");
    ZaRotation rx(ZtXAxis, 5);
    m.setTransform(5, rx);
    // Index 6 is one past the last of the six transforms, and the call changes nothing.
    m.setTransform(6, rx);
    EXPECT_EQ(describe(m), "RZ* TX TZ* TY RY RX*");
    EXPECT_NE(m.items[5], &rx);

    ZtDArray<int> table;   // 1->10, 2->20, 3->30, 4->40
    for (int i = 1; i <= 4; ++i)
        table.append(10 * i);
    m.appendCombination(2, arrayOf<int>({2, 9, 0}), arrayOf<float>({1, 1, 1}), 0);
    // Id k becomes entry k - 1 of the table: 4 turns into 40 and 2 into 20. Ids past the table, 5
    // and 9, and the undriven 0 stay as they are.
    m.renumberSysVars(table);
    EXPECT_EQ(m.items[0]->simpleSysVarId(), 40);
    EXPECT_EQ(m.items[2]->simpleSysVarId(), 30);
    EXPECT_EQ(m.items[5]->simpleSysVarId(), 5);   // beyond the table
    EXPECT_EQ(m.items[1]->simpleSysVarId(), 0);
    const ZaSysVarComb& comb = m.items[6]->combination();
    EXPECT_EQ(comb.sysVarIds.items[0], 20);
    EXPECT_EQ(comb.sysVarIds.items[1], 9);
    EXPECT_EQ(comb.sysVarIds.items[2], 0);
}

TEST(ZaUnlockedBodyMap, CopiesAssignmentAndEquality) {
    ZaUnlockedBodyMap a = mapOf("TX* TY TZ RZ RY RX", 5);
    a.scaleSysVarIds[1] = 4;
    a.attributes.append(ZaBodyMapAttribute("visible", 0, 4));

    ZaUnlockedBodyMap b(a);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(b.scaleSysVarIds[1], 4);
    EXPECT_NE(b.items[0], a.items[0]);   // deep
    b.items[0]->setSysVarId(9);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.items[0]->simpleSysVarId(), 1);

    ZaUnlockedBodyMap c = mapOf("RX", 2);
    c.scaleSysVarIds[0] = 8;
    // Assignment takes over the transforms, attributes and body id but not the scale ids, while
    // the copy constructor above takes those too.
    c = a;
    EXPECT_TRUE(c == a);
    EXPECT_EQ(c.scaleSysVarIds[0], 8);   // scale ids keep their values
    EXPECT_EQ(c.scaleSysVarIds[1], 0);

    c.scaleSysVarIds[2] = 3;
    EXPECT_TRUE(c == a);   // scale ids are not compared
    c.bodyId = 6;
    EXPECT_FALSE(c == a);
    EXPECT_TRUE(c.sameTransformsAndAttributes(a));
    c.attributes.items[0].name = "Visible";
    EXPECT_FALSE(c.sameTransformsAndAttributes(a));

    // The index starts at 9 to show that it is written on both outcomes, 0 when found and -1 when
    // not. The lookup ignores case although the comparison above does not.
    int index = 9;
    EXPECT_EQ(c.findAttribute("VISIBLE", &index), &c.attributes.items[0]);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(c.findAttribute("hidden", &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(c.findAttribute("visible", nullptr), &c.attributes.items[0]);
    EXPECT_TRUE(c.hasTypedAttribute());
    c.attributes.items[0].valueType = 5;
    EXPECT_FALSE(c.hasTypedAttribute());

    // Clearing drops the transforms and resets the scale ids but keeps the body id and the
    // attributes.
    c.clear();
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.scaleSysVarIds[0], 0);
    EXPECT_EQ(c.bodyId, 6);
    EXPECT_EQ(c.attributes.count, 1);
}

TEST(ZaUnlockedBodyMap, CodeListConstructorAndPrint) {
    ZtList<int> codes, ids;
    for (int c : {4, 5, 6, 1, 2, 3})
        codes.append(c);
    for (int id : {11, 12, 13, 14, 15, 16})   // in code order
        ids.append(id);
    // The codes set the order of the list, while the ids are looked up by code and not by
    // position. RX comes first with code 4 and so takes the fourth id, 14.
    ZaUnlockedBodyMap m(3, codes, ids);
    EXPECT_EQ(describe(m), "RX* RY* RZ* TX* TY* TZ*");
    EXPECT_EQ(m.items[0]->simpleSysVarId(), 14);
    EXPECT_EQ(m.items[3]->simpleSysVarId(), 11);

    std::ostringstream os;
    os << mapOf("TX* cRY", 12);
    EXPECT_EQ(os.str(),
              "12  Translation  XAxis  1\nCombRotation  YAxis  \n  System Variables:\n"
              "  Coefficients:\n");
}

TEST(ZaUnlockedBodyMap, WriterLayout) {
    ZaUnlockedBodyMap m;
    m.bodyId = 12;
    m.appendSimple(1, 7);
    m.appendSimple(2, 0);
    m.appendSimple(3, 0);
    m.appendSimple(6, 11);
    m.appendSimple(5, 0);
    m.appendCombination(4, arrayOf<int>({4, 9}), arrayOf<float>({1, -0.25f}), 0.5f);
    // The second line gives the codes in list order, but the six entries after it always run in
    // code order 1 to 6. RX is last in the list and still has the fourth entry. A simple transform
    // is its sysvar id. A combination starts with -(terms + 1), so two terms give -3, then come
    // the constant 0.5 and the pairs 4 1 and 9 -0.25.
    EXPECT_EQ(written(m), "12\n1 2 3 6 5 4\n7\n0\n0\n-3 0.5 4 1 9 -0.25 \n0\n11\n");

    ZaUnlockedBodyMap empty = mapOf("TX TY TZ RZ RY RX");
    empty.setTransform(5, ZaCombRotation(ZtXAxis, ZtDArray<float>(), ZtDArray<int>(), 0.5f));
    EXPECT_EQ(written(empty), "1\n1 2 3 6 5 4\n0\n0\n0\n-1 0.5 \n0\n0\n");
}

TEST_F(GlobalErrors, WriterRefusesMapsWithoutEachKindOnce) {
    struct Row {
        const char* text;
        const char* message;
    };
    const Row rows[] = {
        {"TX TY TZ RZ RY", "transformation type 4 occurs 0 times."},
        {"TX TY TZ RZ RY RX RX*", "transformation type 4 occurs 2 times."},
        {"TX cTX TY TZ RZ RY RX", "transformation type 1 occurs 2 times."},
    };
    for (const Row& r : rows) {
        ZtGlobalErrorState.clear();
        ZaUnlockedBodyMap m = mapOf(r.text, 8);
        ZtOSStream os;
        // The kinds are checked before anything goes out, so a refused map leaves the stream
        // empty. A combination counts with its simple kind: TX and cTX are two of type 1.
        EXPECT_FALSE(m.write(os));
        EXPECT_EQ(os.str(), "");
        EXPECT_EQ(messagesOf(ZtGlobalErrorState),
                  std::string("Cannot write the body map of body id 8: ") + r.message + "\n");
    }
}

TEST_F(GlobalErrors, ReaderMessages) {
    struct Row {
        const char* record;
        const char* message;
    };
    // The number in "transform #n" is the code, since the entries stand in code order. An entry of
    // 0 is a valid undriven transform, but an id below 1 inside a combination is refused. By the
    // -(terms + 1) rule -2147483648 announces 2147483647 terms. 99999999999 does not fit an int,
    // so it fails as an unreadable id and not as a large one.
    const Row rows[] = {
        {"", "Error reading body id"},
        {"x", "Error reading body id"},
        {"12 1 2 3", "Cannot read transformation type for body id 12."},
        {"12 1 2 3 x 5 6", "Cannot read transformation type for body id 12."},
        {"12 1 2 7 4 5 6", "Invalid transformation type (7) for body id 12."},
        {"12 1 2 0 4 5 6", "Invalid transformation type (0) for body id 12."},
        {"12 1 2 3 4 2 6 0 0 0 0 0 0", "Repeated transformation type (2) for body id 12."},
        {"-3 1 1 1 1 1 1", "Repeated transformation type (1) for body id -3."},
        {"12 1 2 3 4 5 6 0 0", "Unable to read system variable id for transform #3, body 12."},
        {"12 1 2 3 4 5 6 0 0 0 a", "Unable to read system variable id for transform #4, body 12."},
        {"12 1 2 3 4 5 6 -1",
         "Unable to read constant for linear combination for transform #1, "
         "body 12."},
        {"12 1 2 3 4 5 6 0 -3 1.5 4 2 9",
         "Cannot read sysvar/coefficent pair for transform #2, "
         "body id 12."},
        {"12 1 2 3 4 5 6 0 -2 1.5 4",
         "Cannot read sysvar/coefficent pair for transform #2, "
         "body id 12."},
        {"12 1 2 3 4 5 6 0 0 0 0 0 -2 0 0 1",
         "Invalid system variable id in linear combination "
         "for transform #6, body id 12."},
        {"12 1 2 3 4 5 6 -2 0 -4 1",
         "Invalid system variable id in linear combination "
         "for transform #1, body id 12."},
        // A declared term count far beyond the record fails on the first
        // missing pair instead of allocating it.
        {"5 1 2 3 4 5 6 -2147483648 0 1 1",
         "Cannot read sysvar/coefficent pair for transform #1, "
         "body id 5."},
        {"5 1 2 3 4 5 6 99999999999",
         "Unable to read system variable id for transform #1, "
         "body 5."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.record);
        ZtGlobalErrorState.clear();
        std::istringstream in(r.record);
        ZaUnlockedBodyMap* m = ZaUnlockedBodyMap::create(in);
        EXPECT_EQ(m, nullptr);
        delete m;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), std::string(r.message) + "\n");

        // Reading into a map that holds transforms leaves them and keeps the
        // body id read.
        ZaUnlockedBodyMap held = mapOf("RX*", 77);
        std::istringstream again(r.record);
        EXPECT_FALSE(held.read(again));
        EXPECT_EQ(describe(held), "RX*");
    }
}

TEST_F(GlobalErrors, ReaderBuildsNormalisedMaps) {
    // The entries follow code order and not the codes line, so the fourth one, 5, belongs to RX,
    // code 4.
    std::istringstream in("9\n4 5 6 1 2 3\n0 0 0 5 0 0\n");
    ZaUnlockedBodyMap* m = ZaUnlockedBodyMap::create(in);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bodyId, 9);
    EXPECT_EQ(describe(*m), "TX TY TZ RZ RY RX*");
    EXPECT_EQ(m->sysVarIdRX(), 5);
    delete m;

    std::istringstream c("1 1 2 3 4 5 6 -1 2.5 0 0 0 0 0");
    ZaUnlockedBodyMap map;
    ASSERT_TRUE(map.read(c));
    // findTX looks at simple transforms only, so the combination has to be fetched by its code.
    ASSERT_TRUE(map.findTX() == nullptr);
    const ZaSysVarComb& comb = map.findByCode(1)->combination();
    EXPECT_EQ(comb.numTerms(), 0);
    EXPECT_EQ(comb.constant, 2.5f);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

// Every term of a long combination is kept in record order (the terms were
// once appended one at a time, reallocating each time).
TEST_F(GlobalErrors, ReaderKeepsEveryTermOfALongCombination) {
    const int n = 20000;
    // By the -(terms + 1) rule n terms are announced as -20001.
    std::string record = "3 1 2 3 4 5 6 -" + std::to_string(n + 1) + " 0.5";
    for (int i = 1; i <= n; ++i)
        record += " " + std::to_string(i) + " " + std::to_string(i % 7) + ".25";
    record += " 0 0 0 0 0";
    std::istringstream in(record);
    ZaUnlockedBodyMap map;
    ASSERT_TRUE(map.read(in)) << messagesOf(ZtGlobalErrorState);
    const ZaSysVarComb& comb = map.findByCode(1)->combination();
    ASSERT_EQ(comb.numTerms(), n);
    EXPECT_EQ(comb.constant, 0.5f);
    for (int i : {0, 1, n / 2, n - 1}) {
        EXPECT_EQ(comb.sysVarIds.items[i], i + 1);
        EXPECT_EQ(comb.coefficients.items[i], static_cast<float>((i + 1) % 7) + 0.25f);
    }
}

TEST_F(GlobalErrors, RecordsReadBackEqualAfterWriting) {
    struct Row {
        const char* record;
        const char* codesWritten;   // the second line, in normalised order
    };
    // The last row shows the reordering. Its entries are three terms for TX, 9 for TY, the bare
    // constant 1e+06 for TZ, 0 for RX and RY, and 10 for RZ. The driven kinds keep the order 2 6 1
    // 3. The undriven RY goes behind RZ and RX behind RY, which gives 2 6 5 4 1 3.
    const Row rows[] = {
        {"12\n1 2 3 6 5 4\n7\n0\n0\n-3 0.5 4 1 9 -0.25 \n0\n11\n", "1 2 3 6 5 4"},
        {"3\n4 5 6 1 2 3\n1\n2\n3\n4\n5\n6\n", "4 5 6 1 2 3"},
        {"0\n1 2 3 6 5 4\n-1 0 \n-2 -1.5 2 3 \n0\n0\n0\n0\n", "1 2 3 6 5 4"},
        {"44 2 6 1 4 3 5 -4 0.125 7 1 7 -1 8 2 9 -1 1e+06 0 0 10", "2 6 5 4 1 3"},
    };
    for (const Row& r : rows) {
        std::istringstream in(r.record);
        ZaUnlockedBodyMap m;
        ASSERT_TRUE(m.read(in)) << r.record << messagesOf(ZtGlobalErrorState);
        std::string text = written(m);
        EXPECT_EQ(text.substr(text.find('\n') + 1, std::string(r.codesWritten).size()),
                  r.codesWritten);
        // A record already in the writer's layout and order comes back as it was.
        if (std::string(r.record).find(std::string("\n") + r.codesWritten) != std::string::npos) {
            EXPECT_EQ(text, r.record);
        }
        std::istringstream again(text);
        ZaUnlockedBodyMap back;
        ASSERT_TRUE(back.read(again));
        EXPECT_TRUE(back == m) << text;
        EXPECT_EQ(written(back), text);
    }
}

TEST_F(GlobalErrors, CoefficientsComeBackWithSixDigits) {
    ZaUnlockedBodyMap m = mapOf("TX TY TZ RZ RY RX");
    m.setTransform(0, ZaCombTranslation(ZtXAxis, arrayOf<float>({1.23456789f}), arrayOf<int>({1}),
                                        0.333333343f));
    // The writer keeps six significant digits, so 1.23456789 comes back as 1.23457 and the maps
    // differ. Reading back equal, as in the test before, needs numbers that fit into six digits.
    std::istringstream in(written(m));
    ZaUnlockedBodyMap back;
    ASSERT_TRUE(back.read(in));
    const ZaSysVarComb& comb = back.findByCode(1)->combination();
    EXPECT_EQ(comb.coefficients.items[0], 1.23457f);
    EXPECT_EQ(comb.constant, 0.333333f);
    EXPECT_FALSE(back == m);
}

TEST(ZaBodyMapAttribute, SetValueRoundsAndClamps) {
    struct Row {
        int valueType;
        double x;
        float stored;
    };
    // Type 4 ends up as 0 or 1: 0.7 rounds to 1, 5.5 is cut to 1 and -3 to 0. Type 3 rounds to a
    // whole number with halves going up, so 2.5 gives 3 and -2.5 gives -2, and 1e30 passes through
    // although no int could hold it. Types 0 and 1 store the number as it is.
    const Row rows[] = {
        {4, 0.7, 1}, {4, -3, 0}, {4, 0.49, 0}, {4, 5.5, 1}, {3, 2.5, 3}, {3, -2.5, -2},
        {3, 1e30, 1e30f}, {0, 0.7, 0.7f}, {1, -2.25, -2.25f},
    };
    for (const Row& r : rows) {
        ZaBodyMapAttribute a("x", 2, r.valueType);
        ZaFrame f = frameOf({0, 0});
        a.setValue(f, 1, r.x);
        // Sysvar ids count from 1, so sysvar 2 is the value at index 1.
        EXPECT_EQ(f.values.items[1].value, r.stored) << r.valueType << " " << r.x;
        EXPECT_EQ(f.tags, nullptr);
        double back = 0;
        EXPECT_TRUE(a.value(&back, 1, f));
        EXPECT_EQ(back, double(r.stored));
    }
}

TEST(ZaBodyMapAttribute, ValuesWithoutASysVarLiveInTags) {
    ZaBodyMapAttribute scale("scale", 0, 0);
    EXPECT_EQ(scale.tagName(3), "body3.scale");
    ZaFrame f = frameOf({1});
    double out = 0;
    EXPECT_FALSE(scale.value(&out, 3, f));
    // With sysvar id 0 the attribute has no place among the frame's values, so it goes into a tag,
    // and the tag list is made on demand.
    scale.setValue(f, 3, 0.25);
    ASSERT_NE(f.tags, nullptr);
    EXPECT_EQ(ZaTagValue(*f.tags, "body3.scale"), "0.25");
    EXPECT_TRUE(scale.value(&out, 3, f));
    EXPECT_EQ(out, 0.25);
    EXPECT_FALSE(scale.value(&out, 4, f));   // another body's tag

    ZaBodyMapAttribute beyond("x", 2, 3);   // the frame has one value
    // Sysvar 2 is past the end of this frame, so the value falls back to a tag as well. It is not
    // rounded there, although type 3 rounds when it is stored in the frame.
    beyond.setValue(f, 1, 1.0 / 3);   // 16 significant digits
    EXPECT_EQ(ZaTagValue(*f.tags, "body1.x"), "0.3333333333333333");
    EXPECT_EQ(f.values.items[0].value, 1.0f);

    // The tag text must be one finite number and nothing else: inf and a trailing word both make
    // the read fail.
    ZaSetTag(f.tags, "body1.x", "inf");
    EXPECT_FALSE(beyond.value(&out, 1, f));
    ZaSetTag(f.tags, "body1.x", "2 apples");
    EXPECT_FALSE(beyond.value(&out, 1, f));
}
