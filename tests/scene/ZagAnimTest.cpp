// The animated model without OpenGL: its initial state, copies, the palette
// made once, the body-map table, and the per-body entries through body
// additions, deletions and renumbering.
#include "scene/ZagAnim.h"

#include "drawing/ZagMaterial.h"
#include "model/ZaMaterial.h"
#include "tests/scene/AnimFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vtest::FourBodyModel;
using vtest::NamedDrawable;

// Lists the ids in table order, so a comparison checks the order of the entries as well as which
// bodies are there.
std::vector<int> idsOf(const ZagAnim& a) {
    std::vector<int> ids;
    for (int i = 0; i < a.bodyData.count; ++i)
        ids.push_back(a.bodyData.items[i].bodyId);
    return ids;
}

// This table is addressed by body id and gives the position in bodyData, or -1 for an id without a
// body.
std::vector<int> bodyIndexOf(const ZagAnim& a) {
    return std::vector<int>(a.bodyIndex.items, a.bodyIndex.items + a.bodyIndex.count);
}

TEST(ZagAnim, ANewAnimationShowsNothingAndHasTheDocumentedDefaults) {
    ZagAnim a;
    EXPECT_EQ(a.animMagic, ZagAnim::kMagic);
    EXPECT_EQ(ZagAnim::kMagic, 9991764u);
    EXPECT_EQ(a.name, ZtStr("Animation"));
    EXPECT_FALSE(a.hidden);
    EXPECT_EQ(a.model(), nullptr);
    EXPECT_EQ(a.bodyMaps(), nullptr);
    EXPECT_EQ(a.frames(), nullptr);
    EXPECT_EQ(a.userValue(), 0);
    EXPECT_EQ(a.currentFrame(), 0);
    EXPECT_TRUE(a.isPickable());
    EXPECT_TRUE(a.drawAttachedDrawables);
    EXPECT_EQ(a.axesSizePercent, 100);
    EXPECT_TRUE(a.axesLabels);
    EXPECT_TRUE(a.skinShown);
    EXPECT_FALSE(a.bonesShown);
    EXPECT_FALSE(a.display.backFaceCulling);
    EXPECT_TRUE(a.display.vertexEffects);
    EXPECT_TRUE(a.display.castsShadow);
    EXPECT_EQ(a.display.tintWeight, 0.5f);
    EXPECT_TRUE(a.display.colour.isEmpty());
    EXPECT_EQ(a.frameLookupMode, 0);
    EXPECT_EQ(a.firstFrameNumber, 1);
    EXPECT_EQ(a.frameRate, -1);
    EXPECT_EQ(a.frameOffset, 0);
    EXPECT_EQ(a.paletteMaterials.count, 0);
    EXPECT_EQ(a.transform, ZtCoordSystem());
    EXPECT_TRUE(a.isEmpty());
    // These three are static and shared by every animation, so the check holds only while no
    // earlier test in the same program leaves them changed.
    EXPECT_EQ(ZagAnim::selectionStyle, 0);
    EXPECT_EQ(ZagAnim::currentSelectionBoxColour, 0x00FFFFu);
    EXPECT_EQ(ZagAnim::selectionBoxColour, 0xFFFFFFu);

    // A new body entry differs from the animation's settings in culling.
    ZagAnimBodyData_t entry;
    // The id -1 marks an entry not yet tied to a body; real ids start at 0.
    EXPECT_EQ(entry.bodyId, -1);
    EXPECT_TRUE(entry.display.backFaceCulling);
    EXPECT_EQ(entry.selectionSerial, 0);
}

TEST(ZagAnim, TheFullConstructorSetsUpEverythingButThePaletteAndTheFrameIndex) {
    FourBodyModel fb;
    ZaLockableMapping mapping;
    ZaMotion motion;
    // Two real frames make sure that the empty frameIndex below is not just the result of an empty
    // motion.
    vtest::fillFrames(motion, {1, 2});
    ZagAnim a(&fb.model, &mapping, &motion, 42);
    EXPECT_EQ(a.model(), &fb.model);
    EXPECT_EQ(a.bodyMaps(), &mapping);
    EXPECT_EQ(a.frames(), &motion);
    EXPECT_EQ(a.userValue(), 42);
    EXPECT_EQ(idsOf(a), (std::vector<int>{0, 1, 2, 5}));
    // setModel would have made the palette, but this constructor fills the body entries without
    // it.
    EXPECT_EQ(a.paletteMaterials.count, 0);
    EXPECT_EQ(a.frameIndex.count, 0);
    EXPECT_FALSE(a.isEmpty());
}

TEST(ZagAnim, ACopySharesModelMappingAndFramesButNoEntriesChildrenOrDrawables) {
    FourBodyModel fb;
    ZaLockableMapping mapping;
    // The single map is for body 2, so the table addressed by id needs places 0, 1 and 2. That is
    // the count of 3 expected of the copy.
    mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(2, {{1, 1}})));
    ZaMotion motion;
    ZagAnim parent;
    parent.setModel(&fb.model);
    ZagAnim a;
    a.setModel(&fb.model);
    a.setBodyMaps(&mapping);
    a.setFrames(&motion);
    a.setUserValue(7);
    // From here the source gets values that differ from the defaults, so that a member the copy
    // leaves out can be told from one it takes over.
    a.pickable = false;
    a.twoSidedLighting = true;
    a.frameLookupMode = 1;
    a.transform.setTranslation(ZtPoint(1, 2, 3));
    a.skinShown = false;
    a.setCurrentFrame(9);
    a.hidden = true;
    a.name = "walk";
    ZagAnim child;
    a.addChild(&child);
    NamedDrawable d;
    a.addDrawable(&d);
    // Being a child on body 5 gives the source a parent and a parent body, the two links whose
    // treatment in the copy is checked below.
    parent.addChildToBody(5, &a);

    {
        // The inner block destroys the copy while the source and the parent are still alive, which
        // the last check needs.
        ZagAnim copy(a);
        EXPECT_EQ(copy.model(), &fb.model);
        EXPECT_EQ(copy.bodyMaps(), &mapping);
        EXPECT_EQ(copy.frames(), &motion);
        EXPECT_EQ(copy.userValue(), 7);
        EXPECT_FALSE(copy.pickable);
        EXPECT_TRUE(copy.twoSidedLighting);
        EXPECT_EQ(copy.frameLookupMode, 1);
        EXPECT_EQ(copy.transform, a.transform);
        EXPECT_TRUE(copy.hidden);
        EXPECT_EQ(copy.name, ZtStr("walk"));
        // The copy knows the parent although the parent does not list it. Its destructor must
        // therefore not take this pointer as proof that it is a registered child.
        EXPECT_EQ(copy.parentAnim, &parent);
        EXPECT_EQ(copy.parentBody, fb.b5);
        EXPECT_EQ(copy.anim, nullptr);  // the copy is not in the parent's lists
        // Here and on the next line the copy shows the defaults, not the source's false and 9.
        EXPECT_TRUE(copy.skinShown);
        EXPECT_EQ(copy.currentFrame(), 0);
        // The copy refers to a frame number of its own; with a shared one, moving either animation
        // would move the other.
        EXPECT_NE(copy.currentFrameRef, a.currentFrameRef);
        EXPECT_EQ(copy.bodyData.count, 0);
        EXPECT_TRUE(copy.children.empty());
        EXPECT_TRUE(copy.drawables.isEmpty());
        EXPECT_EQ(copy.paletteMaterials.count, 0);
        EXPECT_EQ(copy.bodyMapById.count, 3);  // the mapping's table is rebuilt
        // The table is new but points at the same map object inside the shared mapping, so edits
        // to that map show through both animations.
        EXPECT_EQ(copy.bodyMapFor(2).bodyMap, mapping.bodyMap(2));
    }
    // The copy went first: the parent must not lose its real child.
    EXPECT_EQ(parent.children, (std::vector<ZagAnim*>{&a}));
}

TEST(ZagAnim, SetModelMakesTheEightColourPaletteOnce) {
    FourBodyModel fb;
    ZagAnim a;
    // Without a model no palette is made, so it is the first real model that triggers it.
    a.setModel(nullptr);
    EXPECT_EQ(a.paletteMaterials.count, 0);
    a.setModel(&fb.model);
    ASSERT_EQ(a.paletteMaterials.count, 8);
    EXPECT_TRUE(a.paletteNeedsCompile);
    const int bytes[8][3] = {{0, 66, 159},   {86, 108, 127},  {172, 190, 74}, {206, 121, 73},
                             {112, 71, 190}, {143, 114, 160}, {79, 230, 250}, {74, 178, 98}};
    for (int i = 0; i < 8; ++i) {
        const ZagMaterial* m = a.paletteMaterials.items[i];
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->attributes.count, 1);
        // Asking for attribute kind 2 must give the diffuse attribute; the cast returns null if
        // another type comes back.
        auto* diffuse = dynamic_cast<const ZaMatDiffuseAttr*>(m->findAttribute(2));
        ASSERT_NE(diffuse, nullptr) << i;
        // Components are floats from 0 to 1, so the expected bytes are divided by 255.
        EXPECT_FLOAT_EQ(diffuse->red, bytes[i][0] / 255.0f) << i;
        EXPECT_FLOAT_EQ(diffuse->green, bytes[i][1] / 255.0f) << i;
        EXPECT_FLOAT_EQ(diffuse->blue, bytes[i][2] / 255.0f) << i;
    }
    // The pointers are kept, not the colours, because a palette made a second time with equal
    // colours must also fail.
    std::vector<ZagMaterial*> first(a.paletteMaterials.items, a.paletteMaterials.items + 8);
    // Cleared by hand, so that setting a model again shows whether it asks for another compile.
    // Reusing the palette must not.
    a.paletteNeedsCompile = false;
    a.setModel(nullptr);  // entries gone, palette kept
    EXPECT_EQ(a.bodyData.count, 0);
    EXPECT_EQ(a.paletteMaterials.count, 8);
    a.setModel(&fb.model);
    EXPECT_EQ(std::vector<ZagMaterial*>(a.paletteMaterials.items, a.paletteMaterials.items + 8),
              first);
    EXPECT_FALSE(a.paletteNeedsCompile);
}

TEST(ZagAnim, TheBodyMapTableHoldsEachIdsLastMapAndLeavesOutNegativeIds) {
    ZaLockableMapping mapping;
    ZaUnlockedBodyMap* first7 = vtest::newBodyMap(7, {{1, 1}});
    ZaUnlockedBodyMap* map2 = vtest::newBodyMap(2, {{2, 2}});
    ZaUnlockedBodyMap* second7 = vtest::newBodyMap(7, {{3, 3}});
    vtest::appendBodyMap(mapping, first7);
    vtest::appendBodyMap(mapping, map2);
    vtest::appendBodyMap(mapping, second7);
    vtest::appendBodyMap(mapping, vtest::newBodyMap(-4, {{4, 4}}));

    ZagAnim a;
    a.setBodyMaps(&mapping);
    // The table runs from 0 to the highest id, so 7 gives 8 places. The map with id -4 has no
    // place in it.
    ASSERT_EQ(a.bodyMapById.count, 8);
    for (int id = 0; id < 8; ++id) {
        ZaWritableBodyMapWrapper w = a.bodyMapFor(id);
        // For id 7 the map appended last is expected. Ids between the mapped ones must give null.
        const ZaUnlockedBodyMap* want = id == 2 ? map2 : id == 7 ? second7 : nullptr;
        EXPECT_EQ(w.bodyMap, want) << id;
        // The wrapper carries the mapping's locks together with a found map, and null for both
        // when there is none.
        EXPECT_EQ(w.locks, want ? &mapping.sysVarLocks : nullptr) << id;
    }
    // An id past the end or below 0 gets an empty wrapper, so callers need not check the range
    // first.
    EXPECT_EQ(a.bodyMapFor(8).bodyMap, nullptr);
    EXPECT_EQ(a.bodyMapFor(-4).bodyMap, nullptr);
    a.setBodyMaps(nullptr);
    EXPECT_EQ(a.bodyMapById.count, 0);
    EXPECT_EQ(a.bodyMaps(), nullptr);
}

TEST(ZagAnim, TheBodyTableFollowsTheModelsBodyArray) {
    ZagAnim a;
    // Rebuilding before a model is set must simply leave the table empty.
    a.rebuildBodyTable();
    EXPECT_EQ(a.bodyData.count, 0);
    ZagModel empty;
    a.setModel(&empty);
    EXPECT_EQ(a.bodyData.count, 0);
    EXPECT_EQ(a.bodyIndex.count, 0);

    FourBodyModel fb;
    a.setModel(&fb.model);
    EXPECT_EQ(idsOf(a), (std::vector<int>{0, 1, 2, 5}));
    // The highest id is 5, so there are six places. Ids 3 and 4 have no body and hold -1, and id 5
    // leads to position 3, which the next line confirms.
    EXPECT_EQ(bodyIndexOf(a), (std::vector<int>{0, 1, 2, -1, -1, 3}));
    EXPECT_EQ(a.bodyEntry(5), &a.bodyData.items[3]);
    // These cover a negative id, the two gaps, the first id past the table and one far beyond it.
    for (int id : {-1, 3, 4, 6, 100})
        EXPECT_EQ(a.bodyEntry(id), nullptr) << id;

    // A model whose body count disagrees with its array: the array counts.
    fb.model.bodyCount = 1;
    a.rebuildBodyTable();
    EXPECT_EQ(idsOf(a), (std::vector<int>{0, 1, 2, 5}));
    fb.model.bodyCount = 3;
}

TEST(ZagAnim, BodyEditsKeepTheMarksAndAttachmentsOfSurvivingBodies) {
    FourBodyModel fb;
    ZagAnim a;
    a.setModel(&fb.model);
    NamedDrawable on5("on five");
    NamedDrawable attachment5("attachment on five");
    ZagAnim child;
    // Body 2 gets one kind of mark and body 5 several, plus two drawables and a child. Body 5 is
    // the telling one, since its position in the table shifts with the edits that follow.
    a.highlightBody(2);
    a.bodyEntry(5)->selected = true;
    a.bodyEntry(5)->display.colour = 0x123456u;
    a.addBodyDrawable(5, &on5);
    a.addBodyAttachmentDrawable(5, &attachment5);
    a.addChildToBody(5, &child);
    a.bodyEntry(1)->axesShown = true;

    // Body 3 is added under body 1 and sorts in before body 5, whose entry moves from position 3
    // to 4. Its marks have to be carried by id; kept by position, they would end up on the new
    // body.
    ZagBody* b3 = a.addBody(fb.b1, 3);
    ASSERT_NE(b3, nullptr);
    EXPECT_EQ(idsOf(a), (std::vector<int>{0, 1, 2, 3, 5}));
    EXPECT_EQ(bodyIndexOf(a), (std::vector<int>{0, 1, 2, 3, -1, 4}));
    EXPECT_TRUE(a.bodyEntry(2)->highlighted);
    EXPECT_TRUE(a.bodyEntry(5)->selected);
    EXPECT_EQ(a.bodyEntry(5)->display.colour.value(), 0x123456u);
    // The new body starts with a fresh entry, culling on and no marks, and inherits nothing from
    // its neighbours.
    EXPECT_FALSE(a.bodyEntry(3)->highlighted);
    EXPECT_TRUE(a.bodyEntry(3)->display.backFaceCulling);
    EXPECT_TRUE(a.bodyHasDrawable(5, &on5));

    a.changeBodyId(5, 7);
    EXPECT_EQ(idsOf(a), (std::vector<int>{0, 1, 2, 3, 7}));
    EXPECT_EQ(a.bodyEntry(5), nullptr);
    // The entry is fetched again after every edit, because an edit can move the entries and an
    // older pointer might then refer to something else.
    ASSERT_NE(a.bodyEntry(7), nullptr);
    EXPECT_TRUE(a.bodyEntry(7)->selected);
    EXPECT_EQ(a.bodyEntry(7)->display.colour.value(), 0x123456u);
    // Drawables and attachments store the body id themselves, so renumbering has to update them
    // too. The body object stays the same, as the attachedBody check shows.
    EXPECT_EQ(on5.bodyId, 7);
    EXPECT_EQ(attachment5.bodyId, 7);
    EXPECT_EQ(on5.attachedBody(), fb.b5);
    EXPECT_EQ(a.childrenOfBody(7).count(), 1);

    a.deleteBody(1);  // 2 and 3 move up to the root
    EXPECT_EQ(idsOf(a), (std::vector<int>{0, 2, 3, 7}));
    // Removing body 1 shifts each later entry one position down, and the marks must again follow
    // their ids.
    EXPECT_TRUE(a.bodyEntry(2)->highlighted);
    EXPECT_EQ(a.bodyEntry(1), nullptr);
    EXPECT_TRUE(a.bodyHasDrawable(7, &on5));
}

TEST(ZagAnim, CopyStateFromTakesTheLooksAndRebuildsTheTable) {
    FourBodyModel fb;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim other;
    other.setModel(&fb.model);
    other.setBodyMaps(&mapping);
    other.setFrames(&motion);
    other.highlightBody(1);
    other.display.wireframe = true;
    other.display.colour = 0xff00ffu;
    other.axesLabels = false;
    other.occluderOnly = true;
    other.frameLookupMode = 1;
    other.setCurrentFrame(12);
    other.skinShown = false;
    other.name = "source";
    ZagAnim otherChild;
    other.addChild(&otherChild);

    ZagAnim a;
    ZagAnim holder;
    // Placing the target in another animation first shows that copying the state also takes it out
    // of there: anim goes back to null and bodyId to -1.
    holder.addDrawable(&a);
    a.copyStateFrom(other);
    EXPECT_EQ(a.model(), &fb.model);
    EXPECT_EQ(a.bodyMaps(), &mapping);
    EXPECT_EQ(a.frames(), &motion);
    EXPECT_TRUE(a.display.wireframe);
    EXPECT_EQ(a.display.colour.value(), 0xff00ffu);
    EXPECT_FALSE(a.axesLabels);
    EXPECT_TRUE(a.occluderOnly);
    EXPECT_EQ(a.frameLookupMode, 1);
    // Unlike the copy constructor, which starts at frame 0, this takes over the current frame.
    EXPECT_EQ(a.currentFrame(), 12);
    EXPECT_EQ(a.name, ZtStr("source"));
    EXPECT_TRUE(a.skinShown);  // not copied
    EXPECT_EQ(a.anim, nullptr);
    EXPECT_EQ(a.bodyId, -1);
    EXPECT_EQ(idsOf(a), (std::vector<int>{0, 1, 2, 5}));
    // The entries are built anew from the model, so the highlight on the source's body 1 is not
    // carried over.
    EXPECT_FALSE(a.bodyEntry(1)->highlighted);
    EXPECT_TRUE(a.children.empty());
    EXPECT_EQ(a.bodyMapById.count, 0);  // not rebuilt for the new mapping
}

TEST(ZagAnim, ChildChangedTravelsUpToTheTop) {
    struct Top : ZagAnim {
        std::vector<ZagAnim*> changed;
        // Records the call and does not pass it on, so the list holds exactly what arrives at the
        // top.
        void childChanged(ZagAnim* child) override { changed.push_back(child); }
    } top;
    ZagAnim middle, leaf;
    top.addChild(&middle);
    middle.addChild(&leaf);
    // The qualified name runs the base version, which passes the news to the parent. With no
    // parent it must return quietly, and it adds nothing to the list.
    top.ZagAnim::childChanged(&leaf);  // the top has no parent to tell
    middle.detachChild(&leaf);
    // The list holds leaf and not middle: the animation that changed is passed up as it is, not
    // replaced by the level it came through.
    EXPECT_EQ(top.changed, std::vector<ZagAnim*>{&leaf});
    EXPECT_EQ(leaf.parentAnim, nullptr);
}

}  // namespace
