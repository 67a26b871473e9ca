// Animations, their children and their drawables destroyed in every order:
// whatever goes first, nothing left behind keeps a pointer to it (run under
// AddressSanitizer, every later walk over the lists would read freed memory).
#include "scene/ZagAnim.h"

#include "tests/scene/AnimFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace {

using vtest::NamedDrawable;

// Reads every list of a live animation.
int64_t walk(ZagAnim& a) {
    int64_t n = a.descendantCount(true) + a.drawables.count() + a.transparentDrawables.count() +
                a.attachmentDrawables.count();
    for (ZagDrawable* d : a.drawables.items())
        n += d->name.length();
    for (ZagDrawable* d : a.transparentDrawables.items())
        n += d->name.length();
    for (int i = 0; i < a.bodyData.count; ++i) {
        for (ZagDrawable* d : a.bodyData.items[i].drawables.items())
            n += d->name.length();
        for (ZagDrawable* d : a.bodyData.items[i].attachmentDrawables.items())
            n += d->name.length();
        for (ZagAnim* c : a.bodyData.items[i].childAnimations.items())
            n += c->name.length();
    }
    for (ZagAnim* c : a.children)
        n += c->name.length() + (c->parentAnim == &a);
    if (a.parentAnim)
        n += a.parentAnim->name.length();
    std::ostringstream os;
    a.printDrawables(os);
    return n;
}

TEST(ZagAnimLifetime, DestroyingInAnyOrderLeavesNoDanglingPointer) {
    vtest::FourBodyModel fb;
    // 0 parent, 1 child on body 5, 2 grandchild on the child, 3 a drawable
    // on the parent and on the child's body 2, 4 a drawable in the
    // parent's transparent and attachment lists and the child's list, 5 a
    // second top-level animation holding the grandchild as a plain drawable.
    std::array<int, 6> order = {0, 1, 2, 3, 4, 5};
    int rounds = 0;
    do {
        auto* parent = new ZagAnim;
        auto* child = new ZagAnim;
        auto* grandchild = new ZagAnim;
        auto* d = new NamedDrawable("d");
        auto* e = new NamedDrawable("e");
        auto* other = new ZagAnim;
        parent->setModel(&fb.model);
        child->setModel(&fb.model);
        parent->addChildToBody(5, child);
        child->addChild(grandchild);
        parent->addDrawable(d);
        child->addBodyDrawable(2, d);
        parent->addTransparentDrawable(e);
        parent->addAttachmentDrawable(e);
        child->addDrawable(e);
        other->addDrawable(grandchild);
        grandchild->attach(child, nullptr);  // attached where it is a child again

        std::array<ZgDrawable*, 6> objects = {parent, child, grandchild, d, e, other};
        std::array<ZagAnim*, 6> anims = {parent, child, grandchild, nullptr, nullptr, other};
        for (int k : order) {
            delete objects[static_cast<size_t>(k)];
            anims[static_cast<size_t>(k)] = nullptr;
            for (ZagAnim* a : anims)
                if (a)
                    walk(*a);
        }
        ++rounds;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(rounds, 720);
}

TEST(ZagAnimLifetime, ADestroyedAnimationFreesItsChildrenAndDetachesItsDrawables) {
    vtest::FourBodyModel fb;
    ZagAnim child;
    NamedDrawable d, onBody;
    {
        ZagAnim parent;
        parent.setModel(&fb.model);
        parent.addChildToBody(1, &child);
        parent.addDrawable(&d);
        parent.addBodyAttachmentDrawable(2, &onBody);
    }
    EXPECT_EQ(child.parentAnim, nullptr);
    EXPECT_EQ(child.parentBody, nullptr);
    EXPECT_EQ(child.anim, nullptr);
    EXPECT_EQ(d.anim, nullptr);
    EXPECT_EQ(onBody.anim, nullptr);
    EXPECT_EQ(onBody.bodyId, -1);
    EXPECT_EQ(d.name, ZtStr("drawable"));  // alive, not deleted
}

}  // namespace
