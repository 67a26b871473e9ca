// Picking and click selection on a real OpenGL window: two copies of the
// two-quad model, A one unit nearer the eye than B, so that the torsos
// overlap at pixel (50, 75). Rectangles with corners in any order, the
// filter, and clicks timed by a clock the test sets: a click within three
// whole seconds of the last one takes the next hit behind the current
// pair, a later one the nearest.
#include "tests/scene/SceneGLFixture.h"

#include "drawing/ZagBody.h"

#include <string>
#include <vector>

namespace {

long fakeTicks = 0;
clock_t readFakeTicks() { return static_cast<clock_t>(fakeTicks); }
long hundredPerSecond() { return 100; }

class ZagScenePickGuiTest : public vtest::SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        anim.transform[14] = 1;  // A: nearer
        setUpAnimation(far);
        scene->addChild(&far);
        scene->setCurrentFrame(1);
        scene->createTreeGLResources();
        scene->clock = {readFakeTicks, hundredPerSecond};
        fakeTicks = 100000;
    }
    void TearDown() override {
        scene->clearSelection();
        scene->detachChild(&far);
        far.freeGLResources(false);
        SceneGLTest::TearDown();
    }

    // "A Torso", "B Head", ... for the pairs.
    std::string nameOf(const ZagAnim* a, const ZagBody* b) const {
        if (!a)
            return "none";
        return std::string(a == &anim  ? "A "
                           : a == &far ? "B "
                                       : "? ") +
               (b ? b->name().chars() : "whole");
    }
    std::vector<std::string> names(const ZtDArray<ZagPickAnimBody>& hits) const {
        std::vector<std::string> out;
        for (int i = 0; i < hits.count; ++i)
            out.push_back(nameOf(hits.items[i].animation, hits.items[i].body));
        return out;
    }
    std::string current() const { return nameOf(scene->lastSelectedAnim, scene->lastSelectedBody); }

    ZagAnim far;  // B
};

TEST_F(ZagScenePickGuiTest, HitsComeNearestFirstWhateverTheCornerOrder) {
    struct Case {
        const char* what;
        float x1, y1, x2, y2;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {"one pixel on both torsos", 50, 75, 50, 75, {"A Torso", "B Torso"}},
        {"left to right, bottom to top", 40, 70, 60, 80, {"A Torso", "B Torso"}},
        {"right to left", 60, 70, 40, 80, {"A Torso", "B Torso"}},
        {"top to bottom", 40, 80, 60, 70, {"A Torso", "B Torso"}},
        {"both reversed", 60, 80, 40, 70, {"A Torso", "B Torso"}},
        {"only the nearer torso reaches so far left", 19, 75, 19, 75, {"A Torso"}},
        {"empty space", 100, 20, 100, 20, {}},
        {"everything", 0, 0, 199, 149, {"A Torso", "A Head", "B Torso", "B Head"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZtDArray<ZagPickAnimBody> hits;
        scene->pick(hits, false, c.x1, c.y1, c.x2, c.y2);
        std::vector<std::string> got = names(hits);
        if (c.hits.size() == 4) {
            // Near and far bodies: A's before B's.
            ASSERT_EQ(got.size(), 4u);
            EXPECT_EQ(got[0].substr(0, 1), "A");
            EXPECT_EQ(got[1].substr(0, 1), "A");
            continue;
        }
        EXPECT_EQ(got, c.hits);
        for (int i = 1; i < hits.count; ++i)
            EXPECT_LE(hits.items[i - 1].depth, hits.items[i].depth);
    }
}

bool refuseAll(ZagScene*, ZagAnim*, int, void*) { return false; }
bool refuseNear(ZagScene*, ZagAnim* a, int, void* nearAnim) { return a != nearAnim; }

TEST_F(ZagScenePickGuiTest, TheFilterRemovesHitsAndVetoesClicks) {
    ZtDArray<ZagPickAnimBody> hits;
    scene->selectFilter = refuseAll;
    scene->pick(hits, false, 50, 75, 50, 75);
    EXPECT_EQ(hits.count, 0);
    scene->clickSelect(0, 50, 75);
    EXPECT_FALSE(scene->hasSelection());

    scene->selectFilter = refuseNear;
    scene->selectFilterData = &anim;
    scene->pick(hits, false, 50, 75, 50, 75);
    EXPECT_EQ(names(hits), (std::vector<std::string>{"B Torso"}));
    scene->clickSelect(1, 50, 75);  // toggle takes the first accepted hit
    EXPECT_EQ(current(), "B Torso");
    scene->selectFilter = nullptr;
}

TEST_F(ZagScenePickGuiTest, RepeatedClicksCycleThroughTheBodiesUnderThePointer) {
    struct Step {
        long afterTicks;  // since the previous click
        const char* selected;
    };
    const Step steps[] = {
        {0, "A Torso"},    // the first click takes the nearest
        {100, "B Torso"},  // 1 s later: the next one behind
        {100, "A Torso"},  // 1 s later: wraps to the nearest
        {300, "A Torso"},  // 3 s later: the nearest again
        {299, "B Torso"},  // within three whole seconds
        {300, "A Torso"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.afterTicks) + " ticks later");
        fakeTicks += s.afterTicks;
        scene->clickSelect(0, 50, 75);
        EXPECT_EQ(current(), s.selected);
        ASSERT_EQ(scene->selection.count, 1);
        EXPECT_EQ(nameOf(scene->selection.items[0].anim, scene->selection.items[0].body),
                  s.selected);
        EXPECT_EQ(scene->lastClickTicks, fakeTicks);
        EXPECT_TRUE(scene->lastSelectedAnim->isBodyCurrent(scene->lastSelectedBody->id()));
    }
    // A click on empty space clears the selection.
    fakeTicks += 10;
    scene->clickSelect(0, 100, 20);
    EXPECT_FALSE(scene->hasSelection());
    EXPECT_FALSE(scene->hasCurrentPair());
    EXPECT_FALSE(anim.anyBodySelected());
}

TEST_F(ZagScenePickGuiTest, ToggleClicksAddAndRemoveWithoutTakingTheTime) {
    scene->clickSelect(0, 150, 75);  // A's head, with B's behind it
    EXPECT_EQ(current(), "A Head");
    const long clicked = scene->lastClickTicks;
    fakeTicks += 50;
    scene->clickSelect(1, 50, 75);
    EXPECT_EQ(current(), "A Torso");
    EXPECT_EQ(scene->selection.count, 2);
    EXPECT_EQ(scene->lastClickTicks, clicked);
    EXPECT_FALSE(anim.isBodyCurrent(2));
    // Toggling the current body off makes the latest remaining one current.
    scene->clickSelect(1, 50, 75);
    EXPECT_EQ(scene->selection.count, 1);
    EXPECT_EQ(current(), "A Head");
    EXPECT_TRUE(anim.isBodyCurrent(2));
    EXPECT_FALSE(anim.isBodySelected(1));
    // The cycling reference is that recomputed pair: a quick click on the
    // heads takes the one behind A's head.
    fakeTicks += 50;
    scene->clickSelect(0, 150, 75);
    EXPECT_EQ(current(), "B Head");
    // A toggle on empty space changes nothing.
    scene->clickSelect(1, 100, 20);
    EXPECT_EQ(current(), "B Head");
    EXPECT_EQ(scene->selection.count, 1);
}

}  // namespace
