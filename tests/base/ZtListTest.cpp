#include "base/ZtList.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

char A = 'a', B = 'b', C = 'c', D = 'd';

// The live items as a string of their characters, walked through the chain
// itself so that it does not depend on the cursors under test.
std::string live(const ZtDoubleLinkedList& l) {
    std::string s;
    for (ZtDLListNode* n = l.firstNode(); n; n = n->next)
        if (!n->deleted)
            s += *static_cast<char*>(n->data);
    return s;
}

// Every node of the chain, deleted ones in brackets; also checks that the
// chain is linked both ways and that the ends are right.
std::string chain(const ZtDoubleLinkedList& l) {
    std::string s;
    ZtDLListNode* prev = nullptr;
    for (ZtDLListNode* n = l.firstNode(); n; n = n->next) {
        EXPECT_EQ(n->prev, prev);
        char c = *static_cast<char*>(n->data);
        s += n->deleted ? std::string("[") + c + "]" : std::string(1, c);
        prev = n;
    }
    EXPECT_EQ(l.lastNode(), prev);
    return s;
}

void fill(ZtDoubleLinkedList& l, const char* items) {
    for (const char* p = items; *p; ++p)
        l.append(*p == 'a' ? &A : *p == 'b' ? &B : *p == 'c' ? &C : &D);
}

}  // namespace

TEST(ZtDoubleLinkedList, AppendPrependRemoveAndIndex) {
    ZtDoubleLinkedList l;
    EXPECT_EQ(l.last(), nullptr);
    l.append(&B);
    l.append(&C);
    l.prepend(&A);
    EXPECT_EQ(chain(l), "abc");
    EXPECT_EQ(l.count(), 3);
    EXPECT_EQ(l[0], &A);
    EXPECT_EQ(l[2], &C);
    EXPECT_EQ(l.last()->data, &C);

    int reached = -1;
    EXPECT_EQ(l.nodeAt(1, &reached)->data, &B);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(l.nodeAt(7, &reached), nullptr);
    EXPECT_EQ(reached, 3);

    // Unpinned nodes are unlinked at once, at either end and inside.
    EXPECT_EQ(l.remove(l.nodeAt(2)), &C);
    EXPECT_EQ(chain(l), "ab");
    EXPECT_EQ(l.removeAt(0), &A);
    EXPECT_EQ(chain(l), "b");
    EXPECT_EQ(l.remove(l.last()), &B);
    EXPECT_EQ(l.firstNode(), nullptr);
    EXPECT_EQ(l.lastNode(), nullptr);
    EXPECT_EQ(l.count(), 0);
}

TEST(ZtDoubleLinkedList, IndexPastTheEndPrintsAndGivesNull) {
    ZtDoubleLinkedList l;
    fill(l, "abc");
    testing::internal::CaptureStdout();
    EXPECT_EQ(l[5], nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ZtDoubleLinkedList::operator [] (int) : element 5 not found!\n");

    ZtDoubleLinkedList empty;
    testing::internal::CaptureStdout();
    EXPECT_EQ(empty[0], nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ZtDoubleLinkedList::operator [] (int) : element 0 not found!\n");
}

TEST(ZtDoubleLinkedList, StreamOutput) {
    std::ostringstream empty;
    empty << ZtDoubleLinkedList();
    EXPECT_EQ(empty.str(), "[\nEmpty\n]");

    ZtDoubleLinkedList l;
    l.append(&A);
    l.append(&B);
    std::ostringstream expect;
    expect << "[\n   " << static_cast<void*>(&A) << "\n   " << static_cast<void*>(&B) << "\n]";
    std::ostringstream got;
    got << l;
    EXPECT_EQ(got.str(), expect.str());
}

TEST(ZtDoubleLinkedList, AppendAllCopiesLiveItemsAndSelfAppendOnce) {
    ZtDoubleLinkedList l, m;
    fill(l, "ab");
    fill(m, "cd");
    ZtDLListReadCursor onC(m);
    m.remove(onC.node());   // c is deleted but pinned: it must not be copied
    l.appendAll(m);
    EXPECT_EQ(live(l), "abd");
    l.appendAll(l);
    EXPECT_EQ(live(l), "abdabd");
}

// The item under a cursor is removed through the list: the node stays,
// marked deleted, until the cursor leaves it.
TEST(ZtDLListCursor, RemovedItemSurvivesUntilCursorLeaves) {
    ZtDoubleLinkedList l;
    fill(l, "abc");
    ZtDLListCursor cur(l);
    cur.next();
    ZtDLListNode* bNode = cur.node();
    EXPECT_EQ(l.remove(bNode), &B);
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(chain(l), "a[b]c");
    EXPECT_EQ(l[1], &C);         // positions count live nodes only
    EXPECT_EQ(cur.index(), 1);

    auto r = vtest::runInChild([&] {
        cur.data();
        return 0;
    });
    EXPECT_NE(r.signal, 0);
    EXPECT_EQ(r.output, "Zt_DLListCursor::data(): retrieving data from deleted node.\n");

    // Removing it a second time would count it out twice.
    auto twice = vtest::runInChild([&] {
        l.remove(bNode);
        return 0;
    });
    EXPECT_NE(twice.signal, 0);
    EXPECT_EQ(twice.output, "ZtDoubleLinkedList::remove(): node already removed.\n");

    cur.next();
    EXPECT_EQ(cur.data(), &C);
    EXPECT_EQ(chain(l), "ac");
}

TEST(ZtDLListCursor, TwoCursorsOnRemovedItem) {
    ZtDoubleLinkedList l;
    fill(l, "abc");
    auto* first = new ZtDLListCursor(l);
    ZtDLListReadCursor second(l);
    first->next();
    second.next();
    EXPECT_EQ(first->remove(), &B);
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(chain(l), "a[b]c");

    delete first;                  // the other cursor still stands on b
    EXPECT_EQ(chain(l), "a[b]c");
    EXPECT_EQ(second.node()->pins, 1);

    second.previous();             // leaving it frees the node
    EXPECT_EQ(second.data(), &A);
    EXPECT_EQ(chain(l), "ac");
}

TEST(ZtDLListCursor, RemoveOnlyItemThroughCursor) {
    ZtDoubleLinkedList l;
    fill(l, "a");
    {
        ZtDLListCursor cur(l);
        EXPECT_EQ(cur.remove(), &A);
        EXPECT_EQ(l.count(), 0);
        EXPECT_EQ(l.last(), nullptr);
        EXPECT_NE(l.firstNode(), nullptr);
        auto r = vtest::runInChild([&] {
            cur.remove();
            return 0;
        });
        EXPECT_NE(r.signal, 0);
        EXPECT_EQ(r.output, "Zt_DLListCursor::data(): retrieving data from deleted node.\n");
    }
    EXPECT_EQ(l.firstNode(), nullptr);
    EXPECT_EQ(l.lastNode(), nullptr);
}

// A read-only cursor leaves the list's end pointers alone: a removed end
// node stays in the chain, and everything else walks past it.
TEST(ZtDLListReadCursor, RemovedEndNodeStaysUntilListDies) {
    ZtDoubleLinkedList l;
    fill(l, "abc");
    {
        ZtDLListReadCursor cur(l);
        EXPECT_EQ(l.remove(cur.node()), &A);
    }
    EXPECT_EQ(chain(l), "[a]bc");
    EXPECT_EQ(l[0], &B);
    EXPECT_EQ(l.nodeAt(0)->data, &B);
    ZtDLListReadCursor fresh(l);
    EXPECT_EQ(fresh.data(), &B);
    EXPECT_EQ(fresh.index(), 0);

    {
        ZtDLListReadCursor atEnd(l);
        atEnd.toLast();
        l.remove(atEnd.node());
    }
    EXPECT_EQ(chain(l), "[a]b[c]");
    EXPECT_EQ(l.last()->data, &B);
    EXPECT_EQ(l.count(), 1);

    // A read-write cursor passing over them frees them.
    ZtDLListCursor rw(l);
    EXPECT_EQ(chain(l), "b[c]");
    rw.next();
    EXPECT_TRUE(rw.isDone());
    EXPECT_EQ(chain(l), "b");
    // The list destructor frees what is left (LeakSanitizer checks).
}

TEST(ZtDLListReadCursor, InnerRemovedNodeIsFreed) {
    ZtDoubleLinkedList l;
    fill(l, "abc");
    ZtDLListReadCursor cur(l);
    cur.next();
    l.remove(cur.node());
    cur.next();
    EXPECT_EQ(chain(l), "ac");
    EXPECT_EQ(cur.data(), &C);
}

TEST(ZtDLListCursor, Positioning) {
    ZtDoubleLinkedList l;
    fill(l, "abc");
    ZtDLListCursor cur(l);
    EXPECT_FALSE(cur.isDone());
    EXPECT_EQ(cur.data(), &A);

    cur.toIndex(3);
    EXPECT_TRUE(cur.isDone());
    EXPECT_EQ(cur.node(), nullptr);
    EXPECT_EQ(cur.index(), 3);
    EXPECT_EQ(cur.previousNode()->data, &C);
    cur.previous();
    EXPECT_FALSE(cur.isDone());
    EXPECT_EQ(cur.data(), &C);
    EXPECT_EQ(cur.index(), 2);

    cur.toFirst();
    EXPECT_EQ(cur.data(), &A);
    EXPECT_EQ(cur.previousNode(), nullptr);
    cur.toLast();
    EXPECT_EQ(cur.data(), &C);
    cur.next();
    EXPECT_TRUE(cur.isDone());
    cur.next();                   // with no node it starts from the front
    EXPECT_EQ(cur.data(), &A);

    // Only one pin at a time, whatever the moves.
    for (ZtDLListNode* n = l.firstNode(); n; n = n->next)
        EXPECT_EQ(n->pins, n == cur.node() ? 1 : 0);

    ZtDoubleLinkedList empty;
    ZtDLListCursor e(empty);
    EXPECT_TRUE(e.isDone());
    e.toFirst();
    EXPECT_TRUE(e.isDone());
    e.toLast();
    EXPECT_TRUE(e.isDone());
}

TEST(ZtDLListCursor, InsertAndSetData) {
    ZtDoubleLinkedList l;
    fill(l, "b");
    ZtDLListCursor cur(l);
    cur.insertBefore(&A);          // at the list's first: prepends
    cur.insertAfter(&C);           // at the list's last: appends
    EXPECT_EQ(chain(l), "abc");
    cur.insertAfter(&D);           // inside
    EXPECT_EQ(chain(l), "abdc");
    cur.insertBefore(&D);
    EXPECT_EQ(chain(l), "adbdc");
    EXPECT_EQ(l.count(), 5);

    cur.toIndex(l.count());        // done: before appends, after prepends
    cur.insertBefore(&A);
    cur.insertAfter(&C);
    EXPECT_EQ(chain(l), "cadbdca");

    cur.toIndex(2);
    cur.setData(&B);
    EXPECT_EQ(chain(l), "cabbdca");
}

TEST(ZtDLListCursor, SwapData) {
    ZtDoubleLinkedList l;
    fill(l, "abc");
    ZtDLListCursor x(l), y(l);
    y.toLast();
    Zt_DLListCursor::swapData(x, y);
    EXPECT_EQ(chain(l), "cba");
    Zt_DLListCursor::swapData(x, x);
    EXPECT_EQ(chain(l), "cba");

    x.remove();
    auto r = vtest::runInChild([&] {
        Zt_DLListCursor::swapData(x, y);
        return 0;
    });
    EXPECT_NE(r.signal, 0);
    EXPECT_EQ(r.output, "Zt_DLListCursor::data(): retrieving data from deleted node.\n");
}

TEST(ZtDLListReadRange, BodyMayRemoveItems) {
    struct Case {
        const char* items;
        char removeWhenSeen;   // '*' removes every item it gets
        bool removeUpcoming;   // remove the item the cursor now stands on
        const char* seen;
        const char* left;
    };
    const Case cases[] = {
        {"abc", '*', false, "abc", ""},
        {"abc", 'b', false, "abc", "ac"},
        {"abc", 'a', true, "ac", "ac"},   // b is removed while pinned and skipped
        {"abc", 'b', true, "ab", "ab"},   // c is the end node
        {"", '*', false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.items) + " remove " + c.removeWhenSeen);
        ZtDoubleLinkedList l;
        fill(l, c.items);
        std::string seen;
        ZtDLListReadRange range(l);
        for (void* item : range) {
            char ch = *static_cast<char*>(item);
            seen += ch;
            if (c.removeWhenSeen != '*' && ch != c.removeWhenSeen)
                continue;
            ZtDLListNode* n = l.firstNode();
            while (n && (n->deleted || n->data != item))
                n = n->next;
            if (c.removeUpcoming) {
                n = n->next;
                while (n && n->deleted)
                    n = n->next;
            }
            if (n)
                l.remove(n);
        }
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(live(l), c.left);
        EXPECT_EQ(l.count(), static_cast<int>(std::string(c.left).size()));
    }
}

namespace {

// Counts constructions and destructions to show who frees the heap copies.
struct TrackedItem {
    static int alive;
    int v;
    explicit TrackedItem(int x) : v(x) { ++alive; }
    TrackedItem(const TrackedItem& o) : v(o.v) { ++alive; }
    ~TrackedItem() { --alive; }
};
int TrackedItem::alive = 0;

}  // namespace

TEST(ZtList, OwnsHeapCopies) {
    {
        ZtList<TrackedItem> l;
        {
            TrackedItem t(1);
            l.append(t).append(TrackedItem(2));
        }
        EXPECT_EQ(TrackedItem::alive, 2);
        EXPECT_EQ((*l[1]).v, 2);

        ZtList<TrackedItem> copy(l);
        copy.appendList(l);
        EXPECT_EQ(copy.count(), 4);
        EXPECT_EQ(TrackedItem::alive, 6);
        copy.items();   // an unused range pins nothing for long
        int sum = 0;
        for (TrackedItem& t : copy.items())
            sum = sum * 10 + t.v;
        EXPECT_EQ(sum, 1212);

        copy = l;
        EXPECT_EQ(TrackedItem::alive, 4);
        copy.clear();
        EXPECT_EQ(copy.count(), 0);
        EXPECT_EQ(TrackedItem::alive, 2);
    }
    EXPECT_EQ(TrackedItem::alive, 0);
}

TEST(ZtList, PointerElementsAreNotDeleted) {
    TrackedItem outside(7);
    {
        ZtList<TrackedItem*> l;
        l.append(&outside);
        EXPECT_EQ(*l.lastItem(), &outside);
    }
    EXPECT_EQ(TrackedItem::alive, 1);
    EXPECT_EQ(outside.v, 7);
}
