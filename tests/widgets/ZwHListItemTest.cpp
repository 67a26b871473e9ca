// The items of the hierarchical list as plain data: linking, unlinking,
// positions, counts, deleting subtrees in order and the copy assignment.
#include <gtest/gtest.h>

#include "widgets/ZwHListItem.h"

#include <string>
#include <vector>

namespace {

// Names in the order their items were destroyed, filled by ~NamedItem. It is shared by the whole
// run and stack items add to it too when a test ends, so a test that checks the order clears it
// just before the deletion.
std::vector<std::string> destroyed;

class NamedItem : public ZwHListItem {
public:
    explicit NamedItem(std::string name) : name(std::move(name)) {}
    ~NamedItem() override { destroyed.push_back(name); }
    ZtStr label() const override { return ZtStr(name.c_str()); }
    // The cast is unchecked, so the child must be a NamedItem. The copy takes only the name, with
    // a quote added to tell it from its source: "s1" gives "s1'".
    ZwHListItem* copyChild(const ZwHListItem* child) override {
        return new NamedItem(static_cast<const NamedItem*>(child)->name + "'");
    }
    std::string name;
};

// Joins the children's labels in list order with single spaces, and gives "" for an item without
// children.
std::string names(const ZwHListItem& item) {
    std::string s;
    for (ZwHListItem* c : item.constChildren().items())
        s += (s.empty() ? "" : " ") + std::string(c->label().chars());
    return s;
}

TEST(ZwHListItemTest, ANewItemIsCollapsedAndUnlinked) {
    NamedItem a("a");
    EXPECT_FALSE(a.isExpanded());
    EXPECT_FALSE(a.leaf);
    EXPECT_FALSE(a.isMarked());
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(a.childCount(), 0);
    EXPECT_EQ(a.magic, 9879876);
    EXPECT_EQ(a.index(), -1);
    EXPECT_EQ(a.pixmap(), 2u);
    EXPECT_EQ(a.mask(), 2u);
}

TEST(ZwHListItemTest, InsertingAddingAndPositions) {
    NamedItem p("p"), a("a"), b("b"), c("c"), d("d"), stray("stray");
    p.addChild(&b);
    p.insertChild(&a, 0);
    p.insertChild(&d, 2);  // at the count: appends
    // The list is "a b d" here, so position 2 puts c before d.
    p.insertChild(&c, 2);
    EXPECT_EQ(names(p), "a b c d");
    for (ZwHListItem* item : {&a, &b, &c, &d})
        EXPECT_EQ(item->parent(), &p);
    EXPECT_EQ(a.index(), 0);
    EXPECT_EQ(d.index(), 3);
    EXPECT_EQ(p.child(2), &c);
    EXPECT_EQ(p.child(4), nullptr);
    EXPECT_EQ(p.child(-1), nullptr);
    // An item whose parent does not list it.
    stray.insertChild(&a, 0);
    // Inserting made stray the parent, and removing leaves that pointer alone. The index is then
    // looked up in stray's list, where a no longer is, hence -1.
    stray.removeChild(&a);
    EXPECT_EQ(a.parent(), &stray);
    EXPECT_EQ(a.index(), -1);
}

TEST(ZwHListItemTest, RemovingTakesEveryOccurrenceAndKeepsTheParentPointer) {
    NamedItem p("p"), a("a"), b("b"), absent("x");
    p.addChild(&a);
    p.addChild(&b);
    // The same pointer a second time: the list is now "a b a", and one removeChild has to leave
    // just "b".
    p.addChild(&a);
    EXPECT_TRUE(p.removeChild(&a));
    EXPECT_EQ(names(p), "b");
    EXPECT_EQ(a.parent(), &p);
    EXPECT_FALSE(p.removeChild(&absent));
    EXPECT_EQ(names(p), "b");
}

TEST(ZwHListItemTest, CountsAndDescendants) {
    NamedItem root("r"), leaf("leaf");
    auto* a = new NamedItem("a");
    auto* b = new NamedItem("b");
    root.addChild(a);
    root.addChild(b);
    for (const char* n : {"b1", "b2", "b3"})
        b->addChild(new NamedItem(n));
    EXPECT_EQ(leaf.descendantCount(), 0);
    // Both levels count: a and b, plus the three children of b.
    EXPECT_EQ(root.descendantCount(), 5);
    EXPECT_EQ(b->descendantCount(), 3);
    EXPECT_TRUE(root.hasDescendant(b->child(2)));
    EXPECT_TRUE(root.hasDescendant(a));
    EXPECT_FALSE(a->hasDescendant(b));
    EXPECT_FALSE(root.hasDescendant(&root));
    destroyed.clear();
    root.deleteChildren();
}

TEST(ZwHListItemTest, DeleteChildrenGoesLastFirstAndDeepestFirst) {
    NamedItem root("root");
    auto* a = new NamedItem("a");
    auto* b = new NamedItem("b");
    root.addChild(a);
    root.addChild(b);
    a->addChild(new NamedItem("a1"));
    a->addChild(new NamedItem("a2"));
    b->addChild(new NamedItem("b1"));
    b->child(0)->addChild(new NamedItem("b1x"));
    destroyed.clear();
    root.deleteChildren();
    // b is root's last child, so its branch goes first, from the bottom up: b1x, b1, b. Then a's
    // children go from the last, a2 and a1, before a itself.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"b1x", "b1", "b", "a2", "a1", "a"}));
    EXPECT_EQ(root.childCount(), 0);
    EXPECT_EQ(root.magic, ZwHListItem::kMagic);
}

TEST(ZwHListItemTest, CopyAssignmentAppendsCopiesAndTakesTheFlags) {
    NamedItem parent("parent"), source("source"), target("target"), kept("kept");
    parent.addChild(&source);
    source.addChild(new NamedItem("s1"));
    source.addChild(new NamedItem("s2"));
    source.setExpanded(true);
    source.leaf = true;
    target.addChild(&kept);
    target.magic = 5;
    // Assigning through the base reference runs only ZwHListItem's assignment. Between two
    // NamedItems the name would be copied as well.
    ZwHListItem& asItem = target;
    asItem = source;
    EXPECT_EQ(names(target), "kept s1' s2'");
    EXPECT_EQ(target.child(1)->parent(), nullptr);  // the copies' parents are not set
    // The parent pointer comes from source, although only source was added to parent's children.
    EXPECT_EQ(target.parent(), &parent);
    EXPECT_TRUE(target.isExpanded());
    EXPECT_TRUE(target.leaf);
    EXPECT_EQ(target.magic, 5);
    asItem = target;  // itself: changes nothing
    EXPECT_EQ(target.childCount(), 3);
    // kept lives on the stack, so it must leave the list before deleteChildren deletes what is
    // still there, the two heap copies.
    target.removeChild(&kept);
    target.deleteChildren();
    source.deleteChildren();
}

TEST(ZwHListItemTest, TheRootItem) {
    ZwHList2_RootItem root;
    NamedItem child("c");
    EXPECT_STREQ(root.label().chars(), "$$ ROOT HLIST ITEM $$");
    EXPECT_EQ(root.copyChild(&child), nullptr);
}

}  // namespace
