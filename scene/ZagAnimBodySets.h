// Where animations meet in an animation tree, and queries over the bodies
// chosen per animation (ZagAnimBodySets, ZagAnimBodyData.h): the scene
// keeps its selection as (animation, body) pairs, groups them by
// animation, and handles a group in the space of the deepest place that
// all its animations share.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtList.h"
#include "scene/ZagAnimBodyData.h"

#include <set>

// --- Common ancestors
// The deepest (animation, body) place that both a and b lie under: two
// animations on one body of a parent give {parent, that body}; on two
// bodies, or one under the other, {the upper animation, null}; animations
// of two trees {null, null}.
void ZagCommonAncestor(ZagAnimBody_t& result, ZagAnim* a, ZagAnim* b);
// The same over a list, pair by pair, carrying only the animation on; one
// animation gives {it, null}, none {null, null}.
void ZagCommonAncestorOfList(ZagAnimBody_t& result, const ZtList<ZagAnim*>& anims);
// Over the animations of the sets in their order; {null, null} for none.
void ZagCommonAncestorOfSets(ZagAnimBody_t& result, const ZagAnimBodySets& sets);

// --- Body sets
void ZagAnimBodySetsAnimations(const ZagAnimBodySets& sets, ZtList<ZagAnim*>& out);
// True when some animation's set holds a body.
bool ZagAnimBodySetsHasBodies(const ZagAnimBodySets& sets);
int ZagAnimBodySetsNumBodies(const ZagAnimBodySets& sets);
bool ZagAnimBodySetsHasAnim(const ZagAnimBodySets& sets, ZagAnim* anim);
bool ZagAnimBodySetsHasBody(const ZagAnimBodySets& sets, ZagAnim* anim, ZagBody* body);
void ZagAddAnimations(std::set<ZagAnim*>& out, const ZagAnimBodySets& sets);
void ZagAddAnimations(std::set<ZagAnim*>& out, const ZtDArray<ZagAnimBody_t>& pairs);
