/*
 * Checks that an optional can be filled, replaced, copied and reset, and that a held class object
 * is destroyed once for each time it was constructed. The int and double tests look at the visible
 * state, while the last test counts constructor and destructor calls through Counted's shared
 * static counters.
 */
#include "base/ZtOptional.h"

#include <gtest/gtest.h>

#include <string>

TEST(ZtOptional, HoldsReplacesAndResets) {
    ZtOptional<int> o;
    EXPECT_TRUE(o.isEmpty());
    o = 150;
    ASSERT_FALSE(o.isEmpty());
    EXPECT_EQ(o.value(), 150);
    o = 5;
    EXPECT_EQ(o.value(), 5);
    EXPECT_EQ(o.address(), o.constAddress());
    o.reset();
    EXPECT_TRUE(o.isEmpty());
    // Resetting an optional that is already empty must leave it empty.
    o.reset();
    EXPECT_TRUE(o.isEmpty());
}

TEST(ZtOptional, CopyAndAssignOptionals) {
    ZtOptional<int> empty, seven, full;
    seven = 7;
    full = 150;

    // Assigning an empty optional empties the target; the 150 it held does not survive.
    full = empty;
    EXPECT_TRUE(full.isEmpty());
    full = seven;
    EXPECT_EQ(full.value(), 7);

    ZtOptional<int> copyOfEmpty(empty);
    EXPECT_TRUE(copyOfEmpty.isEmpty());
    ZtOptional<double> d;
    d = 2.5;
    ZtOptional<double> copyOfD(d);
    EXPECT_EQ(copyOfD.value(), 2.5);

    seven = *&seven;
    EXPECT_EQ(seven.value(), 7);
    seven = seven.value();   // the held value itself
    EXPECT_EQ(seven.value(), 7);
}

namespace {

// Copy assignment touches neither counter, so the totals below hold only if replacing a held value
// destroys the old object and copy-constructs the new one.
struct Counted {
    static int constructed, destroyed;
    std::string s;
    explicit Counted(const char* t) : s(t) { ++constructed; }
    Counted(const Counted& o) : s(o.s) { ++constructed; }
    ~Counted() { ++destroyed; }
};
int Counted::constructed = 0;
int Counted::destroyed = 0;

}  // namespace

TEST(ZtOptional, ClassValueDestroyedExactlyOnce) {
    // Counted from zero on every run, so that the test holds when repeated.
    Counted::constructed = Counted::destroyed = 0;
    {
        Counted a("a"), b("b");
        ZtOptional<Counted> o;
        o = a;                 // +1
        o = b;                 // a's copy destroyed, +1
        EXPECT_EQ(o.value().s, "b");
        ZtOptional<Counted> p(o);   // +1
        p.reset();             // p's copy destroyed
        p = o;                 // +1, destroyed with p
        o = a;                 // b's copy destroyed, +1, destroyed with o
        // Six constructions beyond none would not do: seven have run and three objects are gone,
        // leaving a, b and the copies in o and p.
        EXPECT_EQ(Counted::constructed - Counted::destroyed, 4);
    }
    EXPECT_EQ(Counted::constructed, 7);
    EXPECT_EQ(Counted::destroyed, 7);
}
