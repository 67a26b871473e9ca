// The walks of the stencil-shadow passes over the scene's animation tree:
// per light, a preparation walk brings the light into each shadow-casting
// body's frame and updates its silhouettes; then drawing walks put the parts
// of every volume the state selects into the stencil buffer.
#include "scene/ZagShadowPasses.h"

#include "bodymap/ZaFrame.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagLight.h"
#include "drawing/ZagModel.h"
#include "drawing/ZagShadowData.h"
#include "graphics/ZgGL.h"
#include "scene/ZagAnim.h"

ZagShadowPasses::~ZagShadowPasses() = default;

void ZagShadowPasses::prepareForLight(ZagLight& light) { ZagShadowLightPosition(*this, light); }

// --- The walks over the animation tree

namespace {

// The walks multiply the same matrices in the same order as the opaque pass
// does, so that OpenGL computes bit for bit the same model-view matrix for
// each body: a volume's cap then lies exactly on the surface it starts at.
struct ShadowWalk {
    ZagShadowPasses& state;
    bool prepare;  // the preparation walk, else a drawing walk

    void visitAnimation(ZagAnim& animation);
    void visitBody(ZagAnim& animation, const ZaFrame* frame, bool bodiesShown, ZagBody& body);
    // One body in the matrix of its parent, before its children.
    void enterBody(ZagAnim& animation, const ZaFrame* frame, bool bodiesShown, ZagBody& body);
};

void ShadowWalk::visitAnimation(ZagAnim& animation) {
    // An animation drawn with its back faces culled casts the shadow of its
    // dark faces alone.
    state.darkFacesOnly = animation.display.backFaceCulling;
    const uint16_t depth = ZgPushMatrix();
    ZgMultMatrix(animation.transform.s);
    ZagModel* model = animation.model();
    if (model && model->body(0)) {
        const ZaFrame* frame = animation.currentFrameValues(false);
        visitBody(animation, frame, !animation.hidden, *model->body(0));
    }
    for (ZagAnim* child : animation.children) {
        if (child->parentBody)
            continue;  // walked on its body
        visitAnimation(*child);
        state.darkFacesOnly = animation.display.backFaceCulling;
    }
    ZgPopMatrix(depth);
}

void ShadowWalk::visitBody(ZagAnim& animation, const ZaFrame* frame, bool bodiesShown,
                           ZagBody& top) {
    // Each body in its own push, popped once its children are done; a walk
    // of a child animation, inside enterBody, pushes and pops above ours.
    std::vector<uint16_t>& depths = state.walkDepths;
    top.walkSubtree(
        [&](ZagBody* body) {
            depths.push_back(ZgPushMatrix());
            enterBody(animation, frame, bodiesShown, *body);
            return ZtWalkStep::Into;
        },
        [&](ZagBody*) {
            ZgPopMatrix(depths.back());
            depths.pop_back();
        });
}

void ShadowWalk::enterBody(ZagAnim& animation, const ZaFrame* frame, bool bodiesShown,
                           ZagBody& body) {
    ZgMultMatrix(body.drawMatrix.s);
    ZtCoordSystem pose;
    if (frame && animation.poseMatrix(pose, &body, frame))
        ZgMultMatrix(pose.s);
    ZgScale(body.scale(), body.scale(), body.scale());
    if (bodiesShown && body.shadowData && animation.castsShadow(body.id())) {
        if (prepare) {
            ZtCoordSystem modelview;
            ZgGetModelviewMatrix(modelview.s);
            body.shadowData->prepareForLight(state, modelview);
        } else {
            body.shadowData->drawVolumes(state);
        }
    }
    // Children carried by the body stand where the body is drawn.
    if (const ZagAnimBodyData_t* entry = animation.bodyEntry(body.id()))
        for (ZagAnim* child : entry->childAnimations.items()) {
            visitAnimation(*child);
            state.darkFacesOnly = animation.display.backFaceCulling;
        }
}

void walk(ZagShadowPasses& state, bool prepare) {
    if (!state.animation)
        return;
    ShadowWalk w{state, prepare};
    w.visitAnimation(*state.animation);
}

}  // namespace

void ZagShadowPasses::drawPass() {
    lightPosition = nullptr;
    walk(*this, false);
    bodyLight = nullptr;
}

// The light goes where the scene's lit pass puts it: a world-fixed light
// under the view matrix alone, any other with the scene's own transform
// after it.
void ZagShadowLightPosition(ZagShadowPasses& state, ZagLight& light) {
    state.showVolumes = light.sceneFlag;
    state.lightColor = light.diffuseAttr();
    if (!state.animation)
        return;
    float out[4] = {0, 0, 1, 0};
    // A light without a position shines as OpenGL's default does: along -z
    // of the eye.
    if (const ZaLightPosAttr* position = light.positionAttr()) {
        ZtCoordSystem m;
        ZgGetModelviewMatrix(m.s);
        if (!light.fixedToViewer)
            m.setConcatenation(state.animation->transform, m);
        const float in[4] = {position->x, position->y, position->z, position->w};
        ZtCoordSystem::transformVec4(out, in, m);
    }
    ZaLightPosAttr eye(out[0], out[1], out[2], out[3]);
    state.lightPosition = &eye;
    walk(state, true);
    state.lightPosition = nullptr;
    state.bodyLight = nullptr;
}
