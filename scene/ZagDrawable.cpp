/*
 * Keeps the link between a drawable and the animation it hangs on, and computes the rotation
 * between two bodies of the model. The link is an animation pointer plus a body id, set by attach,
 * cleared by detach and resolved to a body only when needed. The rotation is built up factor by
 * factor and returns early once no further factor applies.
 */
#include "scene/ZagDrawable.h"

#include "base/ZtCoordSystem.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaMapping.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"
#include "scene/ZagAnim.h"

ZagDrawable::ZagDrawable(const ZagDrawable& other)
    : ZgDrawable(other), relativeBody(other.relativeBody), relativeMode(other.relativeMode) {}

ZagDrawable& ZagDrawable::operator=(const ZagDrawable& other) {
    if (this != &other) {
        ZgDrawable::operator=(other);
        // The fields are cleared directly, not through the virtual detach, so an override of it
        // does not run here.
        anim = nullptr;
        bodyId = -1;
    }
    return *this;
}

ZagDrawable::~ZagDrawable() {
    // No animation may keep a record of a drawable that is gone.
    ZagAnim::forgetDrawableEverywhere(this);
}

void ZagDrawable::attach(ZagAnim* animation, ZaGenericBody* body) {
    anim = animation;
    bodyId = body ? body->id() : -1;
}

void ZagDrawable::detach() {
    anim = nullptr;
    bodyId = -1;
}

// The body is looked up by id on each call, so the answer follows whatever model the animation has
// at that moment.
ZagBody* ZagDrawable::attachedBody() const {
    if (!anim || !anim->model() || bodyId == -1)
        return nullptr;
    return anim->model()->body(bodyId);
}

namespace {

// The body's posed world matrix without its translation.
ZtCoordSystem worldOrientation(const ZagBody* body) {
    ZtCoordSystem w = body->posedWorld;
    w[12] = w[13] = w[14] = 0;
    return w;
}

}  // namespace

// out = out x inverse(W(A)) x W(R) x inverse(M(R)), each factor where it
// applies; a product X x Y applies Y first.
void ZagDrawable::frameRelativeToBody(ZtCoordSystem& out) {
    out = ZtCoordSystem();
    ZagBody* attached = bodyId != -1 ? attachedBody() : nullptr;
    ZagBody* relative = relativeBody;
    // With the same body on both sides the two world factors cancel, leaving the identity unless
    // mode 1 still has the animated rotation to remove.
    bool cancel = bodyId != -1 && attached == relative;
    if (cancel && relativeMode != 1)
        return;
    if (!cancel) {
        if (attached) {
            ZtCoordSystem inverse;
            inverse.setScaledInverse(worldOrientation(attached));
            out.setConcatenation(inverse, out);
        }
        if (!relative)
            return;
        out.setConcatenation(worldOrientation(relative), out);
    }
    if (!relative || relativeMode != 1 || !anim || !anim->bodyMaps() || !anim->hasFrames())
        return;
    // Without a map for the body or a current frame, the result stays the product of the world
    // factors gathered so far.
    const ZaUnlockedBodyMap* map = anim->bodyMaps()->bodyMap(relative->id());
    const ZaFrame* frame = anim->currentFrameValues(false);
    if (!map || !frame)
        return;
    ZtCoordSystem m;
    ZaLocalTransform(m, *frame, ZaReadOnlyBodyMap(map));
    // The translation goes before the inversion, so that the inverse carries none either.
    m[12] = m[13] = m[14] = 0;
    m.setScaledInverse(m);
    out.setConcatenation(m, out);
}
