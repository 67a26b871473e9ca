#include "base/ZtArray.h"

#include "base/ZtStr.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <string>
#include <vector>

namespace {

using vtest::refs;
using vtest::texts;

// The child's output without the sanitizer's own "==pid==" notes.
std::string withoutSanitizerNotes(const std::string& out) {
    std::string kept;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        end = end == std::string::npos ? out.size() : end + 1;
        if (out.compare(start, 2, "==") != 0) kept.append(out, start, end - start);
        start = end;
    }
    return kept;
}

std::vector<int> values(const ZtArray<int>& a) { return std::vector<int>(a.items, a.items + a.count); }

// Counts live objects so tests can see what the array constructs and destroys.
struct Tracked {
    static int live;
    int value = 7;
    Tracked() { ++live; }
    explicit Tracked(int v) : value(v) { ++live; }
    Tracked(const Tracked& o) : value(o.value) { ++live; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --live; }
};
int Tracked::live = 0;

struct Plain {
    int a;
    float b;
};

struct WithName {
    ZtStr name;
    int id;
};

}  // namespace

ZT_BITWISE_MOVABLE(Tracked);
ZT_BITWISE_MOVABLE(WithName);

// The trait that guards the bitwise moves: plain data and our own safe types
// pass, standard containers with inner pointers do not.
static_assert(ZtBitwiseMovable<int>::value, "");
static_assert(ZtBitwiseMovable<double*>::value, "");
static_assert(ZtBitwiseMovable<Plain>::value, "");
static_assert(ZtBitwiseMovable<ZtStr>::value, "");
static_assert(ZtBitwiseMovable<ZtArray<ZtStr>>::value, "");
static_assert(ZtBitwiseMovable<ZtDArray<int>>::value, "");
static_assert(ZtBitwiseMovable<WithName>::value, "");
static_assert(!ZtBitwiseMovable<std::string>::value, "");
static_assert(!ZtBitwiseMovable<std::map<int, int>>::value, "");
static_assert(!ZtBitwiseMovable<std::vector<int>>::value, "");

TEST(ZtArray, SetSizeLeavesRawSlotsResizeConstructsThem) {
    ZtArray<ZtStr> a;
    EXPECT_EQ(a.items, nullptr);
    a.setSize(0);  // nothing on an empty array
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.count, 0);

    a.resize(3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(a.items[i].isNull());
    a.items[0] = "x";

    // setSize to 5: slots 3 and 4 are raw, the caller constructs into them.
    a.setSize(5);
    EXPECT_EQ(a.count, 5);
    new (&a.items[3]) ZtStr("three");
    new (&a.items[4]) ZtStr("four");
    EXPECT_EQ(texts(a), (std::vector<std::string>{"x", "<null>", "<null>", "three", "four"}));

    // resize from 5 to 7: the new slots are null strings.
    a.resize(7);
    EXPECT_TRUE(a.items[5].isNull());
    EXPECT_TRUE(a.items[6].isNull());

    // Shrinking destroys the strings that go: their blocks lose a reference.
    ZtStr kept("shared");
    a.items[1] = kept;
    a.items[4] = kept;
    EXPECT_EQ(refs(kept), 3);
    a.setSize(2);
    EXPECT_EQ(refs(kept), 2);
    a.setSize(0);
    EXPECT_EQ(refs(kept), 1);
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.count, 0);
}

TEST(ZtArray, ConstructionAndDestructionAreCounted) {
    ASSERT_EQ(Tracked::live, 0);
    {
        ZtDArray<Tracked> a;
        a.resize(2);  // two default-constructed
        EXPECT_EQ(Tracked::live, 2);
        a.setSizeFill(4, Tracked(3));  // two copies of the value
        EXPECT_EQ(Tracked::live, 4);
        EXPECT_EQ(a.items[3].value, 3);
        EXPECT_EQ(a.items[1].value, 7);
        a.append(Tracked(9));
        a.insert(1, 2, Tracked(5));
        EXPECT_EQ(Tracked::live, 7);
        ZtDArray<Tracked> b(a);
        EXPECT_EQ(Tracked::live, 14);
        std::vector<int> seen;
        for (int i = 0; i < b.count; ++i) seen.push_back(b.items[i].value);
        EXPECT_EQ(seen, (std::vector<int>{7, 5, 5, 7, 3, 3, 9}));
        b.setSize(1);
        EXPECT_EQ(Tracked::live, 8);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(ZtArray, NestedArrays) {
    ZtArray<ZtDArray<int>> outer;
    outer.resize(2);
    EXPECT_EQ(outer.items[0].count, 0);
    EXPECT_EQ(outer.items[1].items, nullptr);
    outer.items[0].append(1);
    outer.items[0].append(2);
    outer.items[1].append(3);
    outer.resize(5);  // the inner arrays move bitwise with the storage
    EXPECT_EQ(values(outer.items[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(values(outer.items[1]), (std::vector<int>{3}));
    outer.setSize(0);  // each inner array frees its own storage (LeakSanitizer checks)
    EXPECT_EQ(outer.count, 0);
}

TEST(ZtArray, AssignmentCases) {
    ZtStr s1("one"), s2("two"), s3("three");
    ZtArray<ZtStr> three;
    three.resize(3);
    three.items[0] = s1;
    three.items[1] = s2;
    three.items[2] = s3;

    // Longer source: every string copied, sharing its text with the source.
    ZtArray<ZtStr> a;
    a.resize(1);
    a.items[0] = "old";
    a = three;
    EXPECT_EQ(texts(a), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(a.items[1].rep(), s2.rep());
    EXPECT_EQ(refs(s2), 3);

    // Equal counts: element-wise assignment.
    ZtArray<ZtStr> b;
    b.resize(3);
    b = three;
    EXPECT_EQ(texts(b), texts(three));
    EXPECT_EQ(refs(s2), 4);

    // Shorter source: the surplus is destroyed first.
    ZtArray<ZtStr> one;
    one.resize(1);
    one.items[0] = "solo";
    b = one;
    EXPECT_EQ(texts(b), (std::vector<std::string>{"solo"}));
    EXPECT_EQ(refs(s2), 3);

    // Assigning an empty array empties; self-assignment changes nothing.
    a = *&a;
    EXPECT_EQ(texts(a), (std::vector<std::string>{"one", "two", "three"}));
    a = ZtArray<ZtStr>();
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(refs(s2), 2);

    ZtDArray<ZtStr> d(three);
    ZtDArray<ZtStr> e;
    e = d;
    EXPECT_EQ(texts(e), texts(three));
}

TEST(ZtArray, AppendAndInsert) {
    int x = 1, y = 2, z = 3, v = 9;
    ZtDArray<int*> p;
    p.append(&x);
    p.append(&y);
    p.append(&z);
    p.insert(0, 1, &v);
    ASSERT_EQ(p.count, 4);
    EXPECT_EQ(p.items[0], &v);
    EXPECT_EQ(p.items[1], &x);
    EXPECT_EQ(p.items[2], &y);
    EXPECT_EQ(p.items[3], &z);
    p.insert(2, 0, &v);  // nothing is added
    EXPECT_EQ(p.count, 4);
    p.insert(4, 2, nullptr);  // at the end
    EXPECT_EQ(p.count, 6);
    EXPECT_EQ(p.items[5], nullptr);

    // Appending or inserting one of the array's own elements: the value is
    // read before the storage moves.
    ZtDArray<ZtStr> s;
    s.append("a");
    for (int i = 0; i < 20; ++i) s.append(s.items[0]);
    s.insert(1, 3, s.items[20]);
    s.setSizeFill(30, s.items[0]);
    ASSERT_EQ(s.count, 30);
    for (int i = 0; i < s.count; ++i) EXPECT_EQ(s.items[i], "a") << i;
}

TEST(ZtArray, Sort) {
    auto cmp = [](const int* a, const int* b) { return *a - *b; };
    struct Case {
        std::vector<int> in;
        int direction, first, last;
        std::vector<int> out;
    };
    const Case cases[] = {
        {{3, 1, 2}, 1, 0, 2, {3, 2, 1}},
        {{3, 1, 2}, 0, 0, 2, {1, 2, 3}},
        {{3, 1, 2}, 0, 1, 1, {3, 1, 2}},  // a range of one element
        {{3, 1, 2}, 0, 0, -1, {3, 1, 2}},
        {{5, 4, 3, 2, 1}, 0, 1, 3, {5, 2, 3, 4, 1}},
        {{2, 2, 1, 1, 3, 3, 0}, 0, 0, 6, {0, 1, 1, 2, 2, 3, 3}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 1, 0, 7, {8, 7, 6, 5, 4, 3, 2, 1}},
        {{}, 0, 0, 5, {}},
    };
    for (const Case& c : cases) {
        ZtDArray<int> a;
        for (int v : c.in) a.append(v);
        a.sort(+cmp, c.direction, c.first, c.last);
        EXPECT_EQ(values(a), c.out);
    }

    // A larger shuffled input comes out ordered.
    ZtDArray<int> big;
    for (int i = 0; i < 1000; ++i) big.append((i * 7919) % 1000);
    big.sort(+cmp, 0, 0, big.count - 1);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(big.items[i], i);
}

TEST(ZtArray, SortStringsWithIndicesAndUnique) {
    ZtDArray<ZtStr> names;
    ZtDArray<int> index;
    const char* in[] = {"pear", "apple", "fig", "apple", "kiwi"};
    for (int i = 0; i < 5; ++i) {
        names.append(in[i]);
        index.append(i);
    }
    names.sortWithIndices(index, 0, 0, names.count - 1);
    EXPECT_EQ(texts(names), (std::vector<std::string>{"apple", "apple", "fig", "kiwi", "pear"}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(names.items[i], in[index.items[i]]);

    names.unique();
    EXPECT_EQ(texts(names), (std::vector<std::string>{"apple", "fig", "kiwi", "pear"}));

    names.sortWithIndices(index, 1, 0, names.count - 1);
    EXPECT_EQ(texts(names), (std::vector<std::string>{"pear", "kiwi", "fig", "apple"}));

    ZtDArray<ZtStr> runs;
    for (const char* s : {"a", "a", "b", "a", "a", "a"}) runs.append(s);
    runs.unique();
    EXPECT_EQ(texts(runs), (std::vector<std::string>{"a", "b", "a"}));
    ZtDArray<ZtStr> none;
    none.unique();
    EXPECT_EQ(none.count, 0);
}

TEST(ZtArray, PointerArrays) {
    int p = 1, q = 2;
    ZtDArray<int*> a;
    for (int* x : {&p, static_cast<int*>(nullptr), &q, static_cast<int*>(nullptr),
                   static_cast<int*>(nullptr)})
        a.append(x);
    a.trimTrailingNulls();
    ASSERT_EQ(a.count, 3);
    EXPECT_EQ(a.items[0], &p);
    EXPECT_EQ(a.items[1], nullptr);
    EXPECT_EQ(a.items[2], &q);

    ZtDArray<int*> nulls;
    nulls.append(nullptr);
    nulls.trimTrailingNulls();
    EXPECT_EQ(nulls.count, 0);
    EXPECT_EQ(nulls.items, nullptr);

    // deleteAll deletes through the virtual destructor, skipping nulls.
    ASSERT_EQ(Tracked::live, 0);
    ZtDArray<ZtArray<Tracked>*> owned;
    owned.append(new ZtDArray<Tracked>);
    owned.append(nullptr);
    owned.append(new ZtArray<Tracked>);
    owned.items[0]->resize(3);
    owned.items[2]->resize(1);
    EXPECT_EQ(Tracked::live, 4);
    owned.deleteAll();
    EXPECT_EQ(owned.count, 0);
    EXPECT_EQ(Tracked::live, 0);
}

TEST(ZtArray, FailedAllocationIsFatal) {
    struct Huge {
        char bytes[1 << 20];
    };
    auto r = vtest::runInChild([] {
        ZtArray<Huge> a;
        a.setSize(4000000);  // about 4 TB
        std::printf("allocated\n");
        return 0;
    });
    EXPECT_EQ(r.signal, SIGABRT);
    EXPECT_EQ(withoutSanitizerNotes(r.output),
              "\nUnable to allocate memory!\n"
              "Attempted to allocate 4000000 elements, total size: 4194304000000.\n\n");

    // Growing an existing array goes through realloc and ends the same way.
    auto g = vtest::runInChild([] {
        ZtDArray<Huge> a;
        a.setSize(1);
        a.setSize(5000000);
        return 0;
    });
    EXPECT_EQ(g.signal, SIGABRT) << g.exitCode << g.output;
    EXPECT_NE(g.output.find("Attempted to allocate 5000000 elements, total size: 5242880000000.\n"),
              std::string::npos);
}

// Storage of 2 MB and more is advised to use huge pages; contents survive
// growing and shrinking across that size either way.
TEST(ZtArray, LargeStorageKeepsItsContentsAcrossTheHugePageSize) {
    const int line = static_cast<int>(ZtArrayHugePageBytes / sizeof(int));
    struct Case {
        int first, then;
    };
    const Case cases[] = {
        {line, line + 1},      // large, grown in place or moved
        {line - 1, 3 * line},  // small grown past the line
        {3 * line, 10},        // large shrunk to small
        {5 * line + 7, line},  // large shrunk to the line
    };
    for (const Case& c : cases) {
        ZtDArray<int> a;
        a.setSize(c.first);
        for (int i = 0; i < c.first; ++i)
            a.items[i] = i * 7;
        a.setSize(c.then);
        const int kept = std::min(c.first, c.then);
        int wrong = 0;
        for (int i = 0; i < kept; ++i)
            wrong += a.items[i] != i * 7;
        EXPECT_EQ(wrong, 0) << c.first << " -> " << c.then;
        for (int i = kept; i < c.then; ++i)
            a.items[i] = -1;  // the new slots are there to write
    }
}
