// Drawable vertices: conversion from model vertices, the effect list, the
// flex-weight tables by body id, the flex effect, the way back to model
// vertices and the polygon normal.
#include "drawing/ZagVertex.h"

#include "base/ZtCoordSystem.h"
#include "drawing/ZagSliderGroup.h"
#include "model/ZaModelData.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// "flex 0.25", "flex2 0.5>7", "blend face/smile (1 2 3)" ... joined by "; ".
std::string describe(const Za_VertexEffect* e) {
    // Drawing effects and model effects share the same type tags but are different classes. Each
    // case tries the drawing class with dynamic_cast first; if that gives null, the tag alone
    // justifies the static_cast to the model class.
    std::ostringstream os;
    switch (e->type) {
    case Za_VertexEffect::Flex:
        if (auto* d = dynamic_cast<const ZagVertexFlexEffect*>(e))
            os << "flex " << d->weight;
        else
            os << "flex " << static_cast<const ZaVertexFlexEffect*>(e)->weight;
        break;
    case Za_VertexEffect::Flex2:
        if (auto* d = dynamic_cast<const ZagVertexFlex2Effect*>(e))
            os << "flex2 " << d->weight << ">" << d->bodyId;
        else
            os << "flex2 " << static_cast<const ZaVertexFlex2Effect*>(e)->weight << ">"
               << static_cast<const ZaVertexFlex2Effect*>(e)->bodyId;
        break;
    case Za_VertexEffect::Blend:
        // The two forms print differently: a drawing effect holds a group pointer and a slider
        // number ("blend face/1"), a model effect holds two names ("blend face/blink"). A drawing
        // effect whose group was not found prints "-".
        if (auto* d = dynamic_cast<const ZagVertexBlendEffect*>(e)) {
            os << "blend " << (d->group ? d->group->name.chars() : "-") << "/" << d->sliderIndex;
            os << " (" << d->delta.x << " " << d->delta.y << " " << d->delta.z << ")";
        } else {
            auto* m = static_cast<const ZaVertexBlendEffect*>(e);
            os << "blend " << m->sliderGroup.chars() << "/" << m->sliderName.chars();
            os << " (" << m->vector.x << " " << m->vector.y << " " << m->vector.z << ")";
        }
        break;
    case Za_VertexEffect::Morph: {
        // Only the drawing class is looked into; a model morph prints as the bare word. One
        // coordinate of op is enough to show that the point was carried over.
        auto* d = dynamic_cast<const ZagVertexMorphL1V2Effect*>(e);
        os << "morph";
        if (d)
            os << " " << d->op.x << " " << d->vn << " " << d->lv << " " << d->uv;
        break;
    }
    case Za_VertexEffect::Bulge: {
        // Prints bo.y and bc.z only, so a test that wants to see these points must set those
        // coordinates, as the conversion test does with 6 and 7.
        auto* d = dynamic_cast<const ZagVertexBulgeEffect*>(e);
        os << "bulge";
        if (d)
            os << " " << d->bo.y << " " << d->bc.z << " " << d->br << " " << d->vn << " " << d->fv;
        break;
    }
    default: os << "type " << e->type;
    }
    return os.str();
}

// Drawing vertices keep their effects in a plain array with a count field, model vertices in a
// class with count() and an index operator; hence the two overloads with the same output.
template <class T>
std::string effectsOf(const ZtArray<T*>& effects) {
    std::string s;
    for (int i = 0; i < effects.count; ++i)
        s += (i ? "; " : "") + describe(effects.items[i]);
    return s;
}

std::string effectsOf(const ZaVertexEffects& effects) {
    std::string s;
    for (int i = 0; i < effects.count(); ++i)
        s += (i ? "; " : "") + describe(effects[i]);
    return s;
}

// Each entry is followed by a space, the last one too, so expected texts end in a space, as in
// "5:1 ".
std::string weightsOf(const ZagFlexWeights& w) {
    std::ostringstream os;
    for (const auto& e : w)
        os << e.first << ":" << e.second << " ";
    return os.str();
}

// An effect type the conversion does not know.
class OddEffect : public Za_VertexEffect {
public:
    // Tag 9 matches none of the cases in describe(). The conversion is expected to print its
    // message for it, drop the effect and go on with the next one.
    OddEffect() : Za_VertexEffect(9) {}
    bool read(std::istream&) override { return true; }
    bool write(std::ostream&) const override { return true; }
    Za_VertexEffect* clone() const override { return new OddEffect; }
};

// The caller gets a new heap object and must hand it on or hold it. The y and z of the vector are
// fixed, so dx alone tells several blends apart in an expected text.
ZaVertexBlendEffect* blend(const char* group, const char* slider, float dx) {
    auto* b = new ZaVertexBlendEffect;
    b->sliderGroup = group;
    b->sliderName = slider;
    b->vector = ZtPoint(dx, 2, 3);
    return b;
}

class ZagVertexTest : public testing::Test {
protected:
    // One group, "face", with smile at 0 and blink at 1. Tests name "hand" or "nod" when they want
    // a group or slider that cannot be found.
    ZagVertexTest() {
        ZaMDSliderGroup r;
        r.name = "face";
        ZtDArray<ZtStr> names;
        names.append("smile");
        names.append("blink");
        r.setSliders(names);
        face = std::make_unique<ZagSliderGroup>(r);
        groups.append(face.get());
    }

    // A vertex at (1, 2, 3) with flex 0.25 and flex2 0.5 toward body 7.
    static void addFlexPair(ZagVertex& v) {
        // The flex effect goes in first; the expected texts depend on this order. Together the two
        // take 0.75 of the weight, which leaves 0.25 for the vertex's own body.
        v.addEffect(new ZagVertexFlexEffect(0.25f));
        v.addEffect(new ZagVertexFlex2Effect(0.5f, 7));
    }

    // Owns the group; the list below only points at it. Members are destroyed in reverse order, so
    // the list goes before the group does.
    std::unique_ptr<ZagSliderGroup> face;
    ZtDArray<ZagSliderGroup*> groups;
};

}  // namespace

TEST_F(ZagVertexTest, ConvertsModelEffectsDroppingZeroWeights) {
    struct Case {
        std::vector<Za_VertexEffect*> effects;
        std::string expected;
        std::string printed;
    };
    auto* morph = new ZaVertexMorphL1V2Effect;
    morph->op = ZtPoint(4, 0, 0);
    morph->vn = 5;
    morph->lv = 0.5f;
    morph->uv = 1.5f;
    auto* bulge = new ZaVertexBulgeEffect;
    bulge->bo = ZtPoint(0, 6, 0);
    bulge->bc = ZtPoint(0, 0, 7);
    bulge->br = 2;
    bulge->vn = 3;
    bulge->fv = 0.25f;
    // A weight of 0 drops a flex or flex2 effect, while a negative weight stays. Blends are kept
    // even when nothing matches: an unknown group gives no group and slider -1, a known group with
    // an unknown slider keeps the group and gets -1.
    std::vector<Case> cases = {
        {{new ZaVertexFlexEffect(0), new ZaVertexFlex2Effect(0, 4)}, "", ""},
        {{new ZaVertexFlexEffect(0.25f)}, "flex 0.25", ""},
        {{new ZaVertexFlex2Effect(-0.5f, 4), new ZaVertexFlexEffect(0)}, "flex2 -0.5>4", ""},
        {{morph, bulge}, "morph 4 5 0.5 1.5; bulge 6 7 2 3 0.25", ""},
        {{blend("face", "blink", 1), blend("hand", "grip", 2), blend("face", "nod", 3)},
         "blend face/1 (1 2 3); blend -/-1 (2 2 3); blend face/-1 (3 2 3)",
         ""},
        {{new OddEffect, new ZaVertexFlexEffect(1)}, "flex 1", "Unknown vertex effect\n"},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        ZaVertex model(1, 2, 3);
        for (Za_VertexEffect* e : cases[c].effects)
            model.addEffect(e);
        // The unknown-effect message goes to standard output from within the constructor, so the
        // capture must start before the vertex is made and end before the first check.
        testing::internal::CaptureStdout();
        ZagVertex v(model, groups);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), cases[c].printed) << c;
        EXPECT_EQ(effectsOf(v.effects), cases[c].expected) << c;
        EXPECT_EQ(ZtPoint(v), ZtPoint(1, 2, 3));
        EXPECT_EQ(v.normal, ZtPoint());
        EXPECT_EQ(v.magic, ZagVertex::kMagic);
        EXPECT_TRUE(v.effectsValid());
    }
}

TEST_F(ZagVertexTest, EffectListOwnsAndRemovesItsEffects) {
    ZagVertex v(ZtPoint(0, 0, 0));
    EXPECT_FALSE(v.hasEffects());
    auto* a = new ZagVertexFlexEffect(0.25f);
    auto* b = new ZagVertexFlex2Effect(0.5f, 3);
    auto* c = new ZagVertexMorphL1V2Effect;
    v.addEffect(a);
    v.addEffect(b);
    v.addEffect(c);
    EXPECT_TRUE(v.hasEffect(b));
    // Flex and flex2 weights both count, 0.25 + 0.5; the morph effect adds nothing.
    EXPECT_FLOAT_EQ(v.totalFlexWeight(), 0.75f);

    // Not held: nothing changes.
    ZagVertexFlexEffect stranger(0.125f);
    v.removeEffect(&stranger);
    EXPECT_EQ(effectsOf(v.effects), "flex 0.25; flex2 0.5>3; morph 0 0 0 0");

    // The last effect moves into the freed slot.
    v.removeEffect(a);
    // Removal does not keep the order, so a position in the list is no longer valid after a
    // removal.
    EXPECT_EQ(effectsOf(v.effects), "morph 0 0 0 0; flex2 0.5>3");
    EXPECT_FALSE(v.hasDuplicateEffects());
    // Appends to the array directly, to get the same pointer into the list twice.
    v.effects.append(b);
    EXPECT_TRUE(v.hasDuplicateEffects());
    // Cuts off the second entry for b again, so that the list does not hold one effect twice when
    // the vertex gives up its effects.
    v.effects.setSize(2);

    // A dead effect is told apart by its magic word.
    b->magic = 0;
    EXPECT_FALSE(v.effectsValid());
    // Put back before the vertex goes out of scope, so that its effects are whole again by then.
    b->magic = Za_VertexEffect::kMagic;
}

TEST_F(ZagVertexTest, CollectsFlexWeightsPerBody) {
    struct Case {
        std::vector<std::pair<int, float>> effects;  // body -1: a flex effect
        float result;
        std::string weights;
    };
    // The own body is 5 and flex effects count toward 3. The own body gets what the others leave,
    // which is also the result: 1 - 0.25 - 0.5 = 0.25. Two flex2 effects toward the same body add
    // up, so 0.25 twice toward 7 gives one entry of 0.5.
    std::vector<Case> cases = {
        {{}, 1, "5:1 "},
        {{{-1, 0.25f}, {7, 0.5f}}, 0.25f, "3:0.25 5:0.25 7:0.5 "},
        // Summing to exactly 1: no entry for the own body.
        {{{-1, 0.5f}, {7, 0.5f}}, 0, "3:0.5 7:0.5 "},
        // A flex2 effect toward the own body is not counted.
        {{{5, 0.75f}}, 1, "5:1 "},
        {{{7, 0.25f}, {7, 0.25f}, {-1, 0.25f}}, 0.25f, "3:0.25 5:0.25 7:0.5 "},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        ZagVertex v;
        for (const auto& e : cases[c].effects) {
            if (e.first < 0)
                v.addEffect(new ZagVertexFlexEffect(e.second));
            else
                v.addEffect(new ZagVertexFlex2Effect(e.second, e.first));
        }
        ZagFlexWeights w;
        EXPECT_FLOAT_EQ(v.collectFlexWeights(w, 5, 3), cases[c].result) << c;
        EXPECT_EQ(weightsOf(w), cases[c].weights) << c;
    }
}

TEST_F(ZagVertexTest, MovesAWeightFromOneBodyToAnother) {
    ZagVertex v;
    v.addEffect(new ZagVertexMorphL1V2Effect);
    addFlexPair(v);
    // The arguments are the body to take from, the body to give to, the own body, and the flex id
    // before and after. The 0.5 goes from 7 to 9; the flex id stays 3, so the 0.25 remains a flex
    // effect.
    v.moveFlexWeight(7, 9, 5, 3, 3);
    EXPECT_EQ(effectsOf(v.effects), "morph 0 0 0 0; flex 0.25; flex2 0.5>9");

    // Moving onto a body that already has weight adds to it; a new flex id
    // turns the old flex share into a flex2 effect toward the old parent.
    v.moveFlexWeight(9, 3, 5, 3, 4);
    // Body 9's 0.5 joins the 0.25 that 3 already had. With the flex id now 4, weight toward 3 can
    // no longer be written as a flex effect and becomes a flex2 effect.
    EXPECT_EQ(effectsOf(v.effects), "morph 0 0 0 0; flex2 0.75>3");
    // An absent body moves nothing.
    v.moveFlexWeight(8, 2, 5, 4, 4);
    EXPECT_EQ(effectsOf(v.effects), "morph 0 0 0 0; flex2 0.75>3");
}

TEST_F(ZagVertexTest, RemovesFlexEffectsByBody) {
    struct Case {
        int bodyId;
        std::string left;
    };
    // Parent 4 is the flex id.
    std::vector<Case> cases = {
        {4, "flex2 0.25>7; morph 0 0 0 0"},
        {7, "flex 0.5; flex2 0.125>4; morph 0 0 0 0"},
        {9, "flex 0.5; flex2 0.125>4; morph 0 0 0 0; flex2 0.25>7"},
    };
    for (const Case& c : cases) {
        ZagVertex v;
        v.addEffect(new ZagVertexFlexEffect(0.5f));
        v.addEffect(new ZagVertexFlex2Effect(0.125f, 4));
        v.addEffect(new ZagVertexMorphL1V2Effect);
        v.addEffect(new ZagVertexFlex2Effect(0.25f, 7));
        // When the body is the flex id, both the plain flex effect and any flex2 effect naming
        // that body must go. Effects from the end fill the gaps: for body 4 the flex2 toward 7
        // takes slot 0, then the morph takes slot 1. An effect moved into a gap has to be looked
        // at as well.
        v.removeFlexEffects(c.bodyId, 4);
        EXPECT_EQ(effectsOf(v.effects), c.left) << c.bodyId;
    }
    ZagVertex v;
    addFlexPair(v);
    v.addEffect(new ZagVertexBulgeEffect);
    v.addEffect(new ZagVertexFlexEffect(0.125f));
    v.addEffect(new ZagVertexMorphL1V2Effect);
    v.removeAllFlexEffects();
    // Here the survivors come out in their old order, the bulge before the morph, unlike the
    // removal by body above.
    EXPECT_EQ(effectsOf(v.effects), "bulge 0 0 0 0 0; morph 0 0 0 0");

    ZagVertex r;
    addFlexPair(r);
    r.addEffect(new ZagVertexFlex2Effect(0.125f, 2));
    // Only the target changes; the weight, the place in the list and effects toward other bodies
    // stay.
    r.remapFlex2Target(7, 8);
    EXPECT_EQ(effectsOf(r.effects), "flex 0.25; flex2 0.5>8; flex2 0.125>2");
}

TEST_F(ZagVertexTest, FlexEffectPullsTowardTheFlexFrame) {
    struct Case {
        float weight;
        ZtCoordSystem m;
        ZtPoint expected;
    };
    ZtCoordSystem identity;
    ZtCoordSystem shift;
    shift.setTranslation(ZtPoint(1, 2, 3));
    // A quarter turn about z: the point is taken into the rotated frame.
    ZtCoordSystem turn;
    // s[0], s[1] are the frame's x axis (0, 1, 0) and s[4], s[5] its y axis (-1, 0, 0). Measured
    // along these, the point (1, 2, 3) has x = 2 and y = -1.
    turn.s[0] = 0;
    turn.s[1] = 1;
    turn.s[4] = -1;
    turn.s[5] = 0;
    // The result is (1 - weight) times the point plus weight times the point as seen from the
    // frame. From the shifted frame (1, 2, 3) is the origin, so weight 0.5 gives (0.5, 1, 1.5) and
    // weight 0 leaves the point alone.
    std::vector<Case> cases = {
        {1, identity, ZtPoint(1, 2, 3)},       {1, shift, ZtPoint(0, 0, 0)},
        {0.5f, shift, ZtPoint(0.5f, 1, 1.5f)}, {0, shift, ZtPoint(1, 2, 3)},
        {1, turn, ZtPoint(2, -1, 3)},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        // The start at (9, 9, 9) must leave no trace: the position comes from the point passed to
        // applyEffects, not from where the vertex was.
        ZagVertex v(ZtPoint(9, 9, 9));
        v.addEffect(new ZagVertexFlexEffect(cases[c].weight));
        v.setNormal(ZtPoint(0, 0, 1));
        v.applyEffects(ZtPoint(1, 2, 3), cases[c].m);
        EXPECT_FLOAT_EQ(v.x, cases[c].expected.x) << c;
        EXPECT_FLOAT_EQ(v.y, cases[c].expected.y) << c;
        EXPECT_FLOAT_EQ(v.z, cases[c].expected.z) << c;
        EXPECT_EQ(v.normal, ZtPoint(0, 0, 1));
    }
}

TEST_F(ZagVertexTest, WritesModelVerticesBack) {
    // Own body 5, parent (flex id) 3 written as flex target 3.
    ZagVertex v(ZtPoint(1, 2, 3));
    addFlexPair(v);
    // No expected text below contains a morph: this effect is not written to the model vertex.
    v.addEffect(new ZagVertexMorphL1V2Effect);
    ZaVertexBlendEffect b;
    b.sliderGroup = "face";
    b.sliderName = "blink";
    b.vector = ZtPoint(1, 0, 0);
    // The one blend whose group and slider both exist. The three added after it lack a group or a
    // slider and must not appear in the output.
    v.addEffect(new ZagVertexBlendEffect(b, groups));
    b.sliderGroup = "hand";
    v.addEffect(new ZagVertexBlendEffect(b, groups));
    b.sliderGroup = "face";
    b.sliderName = "nod";
    v.addEffect(new ZagVertexBlendEffect(b, groups));
    std::unique_ptr<ZaVertexBlendEffect> unknown(blend("x", "y", 0));
    v.addEffect(new ZagVertexBlendEffect(*unknown, groups));

    // Maps id n to 10 * n for the ids 0 to 7.
    ZtDArray<int> map;
    for (int id : {0, 10, 20, 30, 40, 50, 60, 70})
        map.append(id);
    struct Case {
        int skipId;
        int flexTarget;
        const ZtArray<int>* idMap;
        std::string expected;
    };
    // The own body's remaining 0.25 is written as an effect toward body 5 unless 5 is the id to
    // skip. An effect becomes a plain flex when its target equals flexTarget: with target 5 the
    // own share turns into the flex and the parent's share into a flex2 toward 3. The comparison
    // is made after mapping, since parent 3 maps to 30 and matches the target 30.
    std::vector<Case> cases = {
        {-1, 3, nullptr, "flex 0.25; flex2 0.5>7; blend face/blink (1 0 0); flex2 0.25>5"},
        {5, 3, nullptr, "flex 0.25; flex2 0.5>7; blend face/blink (1 0 0)"},
        {7, 5, nullptr, "flex2 0.25>3; blend face/blink (1 0 0); flex 0.25"},
        {-2, 30, &map, "flex 0.25; flex2 0.5>70; blend face/blink (1 0 0); flex2 0.25>50"},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        ZaVertex out;
        // The list already holds the face group, and its count must still be 1 afterwards: a group
        // in use is not entered twice.
        ZtDArray<ZagSliderGroup*> used;
        used.append(face.get());
        v.toModelVertex(out, 5, cases[c].skipId, 3, cases[c].flexTarget, cases[c].idMap, &used);
        EXPECT_EQ(ZtPoint(out), ZtPoint(1, 2, 3));
        EXPECT_EQ(effectsOf(out.effects), cases[c].expected) << c;
        EXPECT_EQ(used.count, 1);
    }

    // An id beyond the map maps to -1; the weights of the own body sum up.
    ZagVertex far(ZtPoint(0, 1, 0));
    far.addEffect(new ZagVertexFlex2Effect(0.5f, 12));
    ZtDArray<ZaVertex> outs;
    outs.setSize(0);
    outs.resize(1);
    ZtDArray<ZagVertex*> vertices;
    vertices.append(&far);
    vertices.append(&v);  // beyond the output array: not converted
    ZtDArray<ZagSliderGroup*> used;
    ZagVerticesToModel(outs, vertices, 5, -2, 3, 30, &map, &used);
    EXPECT_EQ(effectsOf(outs.items[0].effects), "flex2 0.5>-1; flex2 0.5>50");
    // The second vertex has a blend on the face group, so an empty list also shows that it was not
    // converted.
    EXPECT_EQ(used.count, 0);
}

TEST(ZagPolygonNormal, NewellNormalAndLength) {
    struct Case {
        std::vector<ZtPoint> points;
        ZtPoint normal;
        float length;
    };
    // The length is twice the area: 2 for the unit square, 4 for the triangle with two sides of 2.
    // Reversing the order of the corners flips the normal. Points on one line, or no points at
    // all, give length 0 and a zero normal, with no division by that length.
    std::vector<Case> cases = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}, 2},
        {{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1}, 2},
        {{{0, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {1, 0, 0}, 4},
        {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 0, 0}, 0},
        {{}, {0, 0, 0}, 0},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        std::vector<std::unique_ptr<ZagVertex>> owned;
        std::vector<ZagVertex*> vertices;
        for (const ZtPoint& p : cases[c].points) {
            owned.push_back(std::make_unique<ZagVertex>(p));
            vertices.push_back(owned.back().get());
        }
        // Filled with nines so that the zero normals in the last two cases must really be written
        // by the function.
        ZtPoint n(9, 9, 9);
        EXPECT_FLOAT_EQ(ZagPolygonNormal(n, vertices.data(), static_cast<int>(vertices.size())),
                        cases[c].length)
            << c;
        EXPECT_EQ(n, cases[c].normal) << c;
    }
}
