/*
 * Moves the pivot to the centre of one body, the mean centre of several or the centre of an
 * animation tree, and fits the view to body boxes. The single-body and pair versions carry centres
 * through the animation's matrix into the scene before calling setPivot. Null bodies do not count
 * towards a mean, and when no centre is found the pivot stays where it was.
 */
#include "scene/ZagSceneManip.h"

namespace {

// The frame number an animation's bodies are placed at: its current one,
// or 0 when it has no frames.
int placingFrame(const ZagAnim* animation) {
    return animation->hasFrames() ? animation->currentFrame() : 0;
}

}  // namespace

// found is true only if a centre exists and setPivot accepts it.
void ZagSceneManip::setPivotToBody(ZagAnim* animation, ZagBody* body, bool& found) {
    found = false;
    if (!animation || !body)
        return;
    ZtPoint centre;
    bool ok = false;
    animation->currentBodyCentre(centre, body, ok);
    if (!ok)
        return;
    ZtCoordSystem toScene;
    relativeCurrentMatrix(this, toScene, animation);
    ZtPoint inScene;
    ZtCoordSystem::transformPoint(inScene, centre, toScene);
    found = setPivot(inScene);
}

void ZagSceneManip::setPivotToBodies(ZagAnim* animation, const ZtArray<ZagBody*>& bodies) {
    if (!animation)
        return;
    const int n = placingFrame(animation);
    ZtPoint sum(0, 0, 0);
    int counted = 0;
    for (int i = 0; i < bodies.count; ++i) {
        if (!bodies.items[i])
            continue;
        ZtPoint centre;
        animation->bodyCentreAtFrame(centre, bodies.items[i], n);
        sum += centre;
        ++counted;
    }
    // Also guards the division when the list is empty or holds only nulls.
    if (counted > 0)
        setPivot(sum * (1.0f / static_cast<float>(counted)));
}

// Returns how many bodies went into the mean, or 0 if the pivot was not set.
int ZagSceneManip::setPivotToPairs(const ZtArray<ZagAnimBody_t>& pairs) {
    ZtPoint sum(0, 0, 0);
    int counted = 0;
    const ZagAnim* chainOf = nullptr;  // the animation toScene belongs to
    ZtCoordSystem toScene;
    for (int i = 0; i < pairs.count; ++i) {
        ZagAnim* animation = pairs.items[i].anim;
        ZagBody* body = pairs.items[i].body;
        if (!animation || !body)
            continue;
        // An animation with frames but no values for the current one cannot place its bodies.
        if (animation->hasFrames() && !animation->currentFrameValues(true))
            continue;
        // The matrix is kept while neighbouring pairs share an animation: the order A, A, B, A
        // computes it three times, A, A, A, B twice.
        if (animation != chainOf) {
            relativeCurrentMatrix(this, toScene, animation);
            chainOf = animation;
        }
        ZtPoint centre, inScene;
        animation->bodyCentreAtFrame(centre, body, placingFrame(animation));
        ZtCoordSystem::transformPoint(inScene, centre, toScene);
        sum += inScene;
        ++counted;
    }
    if (counted == 0 || !setPivot(sum * (1.0f / static_cast<float>(counted))))
        return 0;
    return counted;
}

bool ZagSceneManip::setPivotToAnimation(ZagAnim* tree, bool skipHighlighted,
                                        const std::set<ZtStr>* excludedNames) {
    ZtPoint centre;
    // setPivot is not called unless a centre was found.
    return topMoversCentre(centre, tree, skipHighlighted, excludedNames) && setPivot(centre);
}

void ZagSceneManip::fitViewToBodies(const ZtArray<ZagAnimBody_t>& pairs, bool recenterPivot) {
    ZtDArray<ZtPoint> corners;
    bodyBoxCorners(corners, pairs);
    fitView(corners, recenterPivot);
}

void ZagSceneManip::fitViewToBodyList(ZagAnim* animation, const ZtArray<ZagBody*>& bodies,
                                      bool recenterPivot) {
    ZtDArray<ZagAnimBody_t> pairs;
    for (int i = 0; i < bodies.count; ++i)
        pairs.append({animation, bodies.items[i]});
    fitViewToBodies(pairs, recenterPivot);
}
