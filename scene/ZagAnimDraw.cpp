// Posing and drawing the animated model: every body posed from its body map
// and the frame (root first, before anything is drawn), one draw pass over
// the body tree with the per-body display overrides and selection looks,
// the drawables attached to the animation and its bodies, the attachment
// pass, and the walks over the tree of child animations for each pass.
#include "scene/ZagAnim.h"

#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagBodyDraw.h"
#include "drawing/ZagGLPicker.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagModel.h"
#include "graphics/ZgDrawingArea.h"
#include "graphics/ZgGL.h"
#include "scene/ZagDecomposeMatrix.h"

namespace {

bool picking() { return ZagGlobalGLPicker.isPicking(); }

// A drawable of a list is drawn unless hidden, or not pickable during a pick.
bool shown(const ZagDrawable* d) { return !d->hidden && (d->isPickable() || !picking()); }

// Unlike shown, this ignores picking, so hasAttachmentsToDraw answers the same during a pick as in
// a normal draw.
bool anyShown(const ZtList<ZagDrawable*>& list) {
    for (const ZagDrawable* d : list.items())
        if (!d->hidden)
            return true;
    return false;
}

bool drawBodyCallback(ZagBody* body, ZagDrawContext& context, ZtCoordSystem& matrix,
                      void* clientData) {
    // clientData is the ZagAnim pointer that drawBodies stored in the context, so the cast holds
    // only while that assignment keeps the same type. The hook below relies on hookData in the
    // same way.
    return static_cast<ZagAnim*>(clientData)->drawBody(body, context, matrix);
}

void afterBodyHook(ZagBody* body, ZagDrawContext& context, bool hasChildren, void* hookData) {
    static_cast<ZagAnim*>(hookData)->drawBodyDrawables(body, context, hasChildren);
}

}  // namespace

// --- Posing

bool ZagAnim::poseMatrix(ZtCoordSystem& out, const ZagBody* body, const ZaFrame* frame) const {
    // out is written only when the answer is true. Callers that need a value in each case must set
    // a default themselves, as poseBodies does.
    if (!bodyMaps_ || !frames_ || !body || !frame)
        return false;
    const ZaWritableBodyMapWrapper ref = bodyMapFor(body->id());
    if (!ref.bodyMap)
        return false;
    ZaLocalTransform(out, *frame, ZaReadOnlyBodyMap(ref.bodyMap));
    return true;
}

// Sets the animated transform of a body before those of its children. A body without a frame or
// body map gets the default transform, so no pose of an earlier frame is left behind. Null
// children end at the first test.
void ZagAnim::poseBodies(ZagBody* body, const ZaFrame* frame) {
    if (!body)
        return;
    ZtCoordSystem a;
    if (!frame || !poseMatrix(a, body, frame))
        a = ZtCoordSystem();
    body->setAnimatedTransform(a);
    for (int i = 0; i < body->children.count; ++i)
        poseBodies(body->children.items[i], frame);
}

void ZagAnim::applyBodyMap(ZtCoordSystem& m, const ZaFrame& frame,
                           const ZaWritableBodyMapWrapper& ref) {
    ZtCoordSystem local;
    ZaLocalTransform(local, frame, ZaReadOnlyBodyMap(ref.bodyMap));
    // m is both an input and the result: the body's local transform is combined with what m
    // already holds, while bodyMapTransform overwrites its output.
    m.setConcatenation(local, m);
}

void ZagAnim::bodyMapTransform(ZtCoordSystem& out, const ZaFrame& frame,
                               const ZaWritableBodyMapWrapper& ref) {
    ZaLocalTransform(out, frame, ZaReadOnlyBodyMap(ref.bodyMap));
}

// The current GL matrix stays changed on return, so pushing and popping around the call is up to
// the caller.
void ZagAnim::multiplyBodyMap(const ZaFrame& frame, const ZaWritableBodyMapWrapper& ref) {
    ZtCoordSystem m;
    bodyMapTransform(m, frame, ref);
    ZgMultMatrix(&m[0]);
}

void ZagAnim::localTransform(ZtCoordSystem& out, const ZaFrame& frame, const ZaMapping& mapping,
                             const ZagBody* body) {
    // Reads the mapping passed in and not the animation's own body maps. A null body or a body
    // without a map leaves out at the default transform.
    const ZaUnlockedBodyMap* map = body ? mapping.bodyMap(body->id()) : nullptr;
    out = ZtCoordSystem();
    if (map)
        ZaLocalTransform(out, frame, ZaReadOnlyBodyMap(map));
}

void ZagAnim::decomposeTransform(float translation[3], float angles[3], ZtPoint& scales) const {
    ZagDecomposeMatrix(translation, angles, scales, transform);
}

// Applies the vertex effects of all bodies without drawing. Poses and sliders are set first, so
// that the effects run on the state of this frame.
void ZagAnim::evaluateAllEffects(const ZaFrame* frame) {
    if (!model_)
        return;
    poseBodies(model_->body(0), frame);
    applySliders(frame);
    for (int i = 0; i < model_->bodies.count; ++i) {
        ZagBody* body = model_->bodies.items[i];
        if (!body)
            continue;
        ZtCoordSystem flex;
        // flex is filled only when poseMatrix succeeds; otherwise the body gets null instead of a
        // default matrix that would pass for a real pose.
        bool hasFlex = frame && poseMatrix(flex, body, frame);
        body->applyVertexEffects(hasFlex ? &flex : nullptr);
    }
}

// --- Drawing

void ZagAnim::draw(bool pushMatrix) {
    // A display list of 0 or less means that the material has no GL resources yet, so they are
    // made before the bodies use it. drawFrame leaves this step out.
    if (display.material && display.material->displayList <= 0)
        display.material->makeGLResources();
    drawFull(pushMatrix, false, false, false);
}

void ZagAnim::drawAtFrame(bool pushMatrix, int frame) {
    // The frame number is written through currentFrameRef and not put back, so it remains the
    // current frame after the draw.
    if (display.material && display.material->displayList <= 0)
        display.material->makeGLResources();
    *currentFrameRef = frame;
    drawFull(pushMatrix, false, false, false);
}

void ZagAnim::drawFrame(bool pushMatrix, int frame) {
    *currentFrameRef = frame;
    drawFull(pushMatrix, false, false, false);
}

// Draws this animation alone for one pass; the walks further down take care of the children. Both
// early returns come before the first push, which keeps the picker and matrix stacks balanced.
void ZagAnim::drawFull(bool pushMatrix, bool transparentPass, bool occluderPass,
                       bool highlightPass) {
    if (!pickable && picking())
        return;
    // A model without transparent parts has nothing to add to the transparent pass. The highlight
    // pass also comes with transparentPass set, so it is exempted here or highlighted opaque
    // bodies would be lost.
    if (!highlightPass && transparentPass && !(model_ && model_->hasTransparentParts()))
        return;
    // The palette is compiled at the first draw after a tint change, so several changes in a row
    // cost one compile.
    if (paletteNeedsCompile) {
        for (int i = 0; i < paletteMaterials.count; ++i)
            if (paletteMaterials.items[i])
                paletteMaterials.items[i]->makeGLResources();
        paletteNeedsCompile = false;
    }
    ZagGlobalGLPicker.pushAnimation(this);
    uint16_t projectionDepth = 0;
    // The bias goes on a pushed copy of the projection matrix. The mode must return to modelview
    // before the animation's transform is multiplied in below.
    if (depthBias) {
        ZgSetMatrixMode(ZgProjectionMode);
        projectionDepth = ZgPushMatrix();
        float m[16];
        ZgGetCurrentMatrix(m);
        ZgApplyDepthBias(m, 1);
        ZgLoadMatrix(m);
        ZgSetMatrixMode(ZgModelviewMode);
    }
    // Without a push the transform stays in the caller's matrix on return. Callers pass false when
    // they restore the matrix themselves.
    uint16_t depth = pushMatrix ? ZgPushMatrix() : 0;
    ZgMultMatrix(&transform[0]);
    // An occluder draws its bodies only in the occluder pass and an ordinary animation only in the
    // others: false/false and true/true match, mixed pairs do not.
    if (occluderOnly == occluderPass && model_)
        drawBodies(transparentPass, highlightPass);
    // Attached drawables belong to the plain opaque pass. The highlight pass skips them too, since
    // it is called with transparentPass set.
    if (drawAttachedDrawables && !transparentPass && !occluderPass) {
        // The null entry covers this animation on the picker's stack while its attached drawables
        // are drawn.
        ZagGlobalGLPicker.pushAnimation(nullptr);
        int n = drawables.count();
        int i = 0;
        for (ZagDrawable* d : drawables.items()) {
            ++i;
            // The last drawable in the list gets false and the others true: with three, true,
            // true, false. Hidden ones are counted as well, so the result depends on the position
            // in the list.
            if (shown(d))
                d->draw(i < n);
        }
        ZagGlobalGLPicker.popAnimation();
    }
    if (depthBias) {
        ZgSetMatrixMode(ZgProjectionMode);
        ZgPopMatrix(projectionDepth);
        ZgSetMatrixMode(ZgModelviewMode);
    }
    if (pushMatrix)
        ZgPopMatrix(depth);
    ZagGlobalGLPicker.popAnimation();
}

// Step 8 of a pass: the bodies, when there is something to show.
void ZagAnim::drawBodies(bool transparentPass, bool highlightPass) {
    // When all is highlighted, the ordinary pass can be skipped, unless a body is selected or
    // carries child animations, which need their parent body posed.
    if (allHighlighted && !highlightPass && !anyBodySelected() && !anyBodyHasChildren())
        return;
    const ZaFrame* frame = nullptr;
    if (frames_) {
        // An animation that has frames but no usable current one draws nothing. One without frames
        // goes on with a null frame, and its bodies take the default pose.
        const ZaFrame* current = currentFrame() > 0 ? currentFrameValues(false) : nullptr;
        if (!current)
            return;
        frame = bodyMaps_ ? current : nullptr;
    }
    // Posing the tree ahead is skipped when only boxes are drawn (mode 2) or the skin is off, and
    // nothing hangs on the bodies. drawBody still multiplies in each body's own matrix.
    if (hasAttachmentsToDraw(true) || anyBodyHasChildren() ||
        (display.displayMode != 2 && skinShown))
        poseBodies(model_->body(0), frame);
    applySliders(frame);
    if (frame)
        applyTextureFrames(*frame);
    ZagDrawContext context;
    context.callback = drawBodyCallback;
    context.clientData = this;
    context.afterDrawHook = afterBodyHook;
    context.hookData = this;
    context.transparentPass = transparentPass;
    context.recomputeNormals = display.recomputeNormals;
    context.axesOnHighlighted = highlightedAxesShown;
    context.highlightPass = highlightPass;
    context.animatedModelFlag = overlayPass;
    // The palette is handed over only when it holds exactly 8 materials; with another count the
    // bones are drawn without a table.
    context.boneMaterialTable =
        usePalette && paletteMaterials.count == 8 ? &paletteMaterials : nullptr;
    // The highlight pass always culls back faces. The choice is kept in cullingApplied because
    // drawBodyDrawables has to set it again after each drawable.
    cullingApplied = highlightPass ? true : display.backFaceCulling;
    ZgSetBackFaceCulling(cullingApplied);
    ZgSetFlatShading(flatShading != 0);
    ZgSetTwoSidedLighting(twoSidedLighting);
    model_->drawBodies(context);
}

// Called for each body during the model's draw. It settles the body's look and multiplies its pose
// into the GL matrix; true means that matrix was filled and applied. A body without an entry is
// left unmarked and unposed.
bool ZagAnim::drawBody(ZagBody* body, ZagDrawContext& context, ZtCoordSystem& matrix) {
    ZagAnimBodyData_t* entry = bodyEntry(body->id());
    if (!entry)
        return false;
    // Starts from a copy of the animation's settings and lays the entry's overrides on top. With
    // mode 0 here and an entry that sets mode 2, only that body becomes a box. Colour and material
    // need no Set mark: being present is enough.
    ZagDisplaySettings s = display;
    if (entry->display.displayModeSet)
        s.displayMode = entry->display.displayMode;
    if (entry->display.flagsSet) {
        s.wireframe = entry->display.wireframe;
        s.vertexEffects = entry->display.vertexEffects;
    }
    if (!entry->display.colour.isEmpty())
        s.colour = entry->display.colour.value();
    if (entry->display.material)
        s.material = entry->display.material;

    bool selectionShown = false;
    // Selection looks are left out while picking. Style 0 adds a box and keeps the body's normal
    // look; style 1 replaces the material.
    if (!picking() && entry->selected) {
        if (selectionStyle == 0) {
            body->selectionBox = true;
            body->selectionBoxColour =
                entry->current ? currentSelectionBoxColour : selectionBoxColour;
        } else if (selectionStyle == 1) {
            body->setMaterial(entry->current ? currentSelectionMaterial : selectionMaterial, true,
                              context.highlightPass);
            // Keeps the colour and material step below from overwriting the selection material
            // just set.
            selectionShown = true;
        }
    }
    // Marking the effects as done beforehand is how they are switched off for this body.
    if (!s.vertexEffects)
        body->effectsDone = true;
    body->axesSizePercent = axesSizePercent;
    if (entry->highlighted)
        body->highlighted = true;
    if (entry->axesShown)
        body->axesMode = axesLabels ? 2 : 1;
    // Body 0, the root from which poseBodies starts, takes none of the display modes, colours or
    // materials below.
    if (body->id() != 0) {
        if (s.displayMode == 1)
            body->flatShading = true;
        else if (s.displayMode == 2)
            body->boxMode = true;
        if (s.wireframe)
            body->wireframe = true;
        if (!selectionShown) {
            // A colour wins over a material. With neither, both are cleared, so that an override
            // from an earlier draw does not stay on the body.
            if (!s.colour.isEmpty()) {
                body->setColor(s.colour.value());
            } else if (s.material) {
                body->setMaterial(s.material, !usePalette, context.highlightPass);
            } else {
                body->clearColor();
                body->clearMaterial(context.highlightPass);
            }
        }
        if (skinShown)
            body->skinShown = true;
        if (bonesShown)
            body->bonesShown = true;
        if (display.bonesInAttachmentPass)
            body->bonesPickOnly = true;
    }
    if (bodyMaps_ && frames_) {
        const ZaFrame* frame = currentFrameValues(false);
        // A null frame or a body without a map makes poseMatrix fail. The GL matrix is then left
        // alone and false is returned.
        if (poseMatrix(matrix, body, frame)) {
            ZgMultMatrix(&matrix[0]);
            return true;
        }
    }
    return false;
}

void ZagAnim::drawBodyDrawables(ZagBody* body, ZagDrawContext&, bool hasChildren) {
    if (!drawAttachedDrawables)
        return;
    ZagAnimBodyData_t* entry = bodyEntry(body->id());
    if (!entry)
        return;
    int n = entry->drawables.count();
    int i = 0;
    for (ZagDrawable* d : entry->drawables.items()) {
        ++i;
        // The last drawable is told whether child bodies follow, as they still need the matrix.
        // Two drawables get true, true on a body with children and true, false on one without.
        if (shown(d))
            d->draw(i < n ? true : hasChildren);
        // A drawable may change the culling, shading and lighting states, so they are set again
        // before the next drawable or body relies on them.
        ZgSetBackFaceCulling(cullingApplied);
        ZgSetFlatShading(flatShading != 0);
        ZgSetTwoSidedLighting(twoSidedLighting);
    }
}

bool ZagAnim::hasAttachmentsToDraw(bool recursive) const {
    if (anyShown(attachmentDrawables))
        return true;
    // Bones moved to the attachment pass count as something to draw even when no drawable is
    // attached.
    if (display.bonesInAttachmentPass && model_)
        return true;
    for (int i = 0; i < bodyData.count; ++i)
        if (anyShown(bodyData.items[i].attachmentDrawables))
            return true;
    if (recursive)
        for (const ZagAnim* child : children)
            if (child->hasAttachmentsToDraw(true))
                return true;
    return false;
}

// Draws what goes over the colour passes: attachment drawables and, if so set, the bones. Checking
// the subtree first avoids matrix work and posing where there is nothing to draw.
void ZagAnim::drawAllBodyAttachments(bool pushMatrix) {
    if (!hasAttachmentsToDraw(true))
        return;
    uint16_t depth = pushMatrix ? ZgPushMatrix() : 0;
    ZgMultMatrix(&transform[0]);
    // Children placed on a body are left out here; the loop over the entries draws them under that
    // body's matrix, so they are not drawn twice.
    for (ZagAnim* child : children)
        if (!child->hidden && !child->parentBody)
            child->drawAllBodyAttachments(true);
    for (ZagDrawable* d : attachmentDrawables.items())
        if (shown(d))
            d->draw(true);
    const ZaFrame* frame = currentFrameValues(false);
    // With frames but no current one, the part that depends on body poses is skipped. Without
    // frames it runs with the default pose.
    if (!frames_ || frame) {
        if (model_)
            poseBodies(model_->body(0), frame);
        // Bones left out of the colour passes (pick-only there) are drawn
        // here, over everything drawn before.
        const bool bonesHere = display.bonesInAttachmentPass && bonesShown;
        const ZtArray<ZagMaterial*>* table =
            usePalette && paletteMaterials.count == 8 ? &paletteMaterials : nullptr;
        for (int i = 0; i < bodyData.count; ++i) {
            ZagAnimBodyData_t& entry = bodyData.items[i];
            ZagBody* body = model_ ? model_->body(entry.bodyId) : nullptr;
            if (!body || (entry.childAnimations.isEmpty() && entry.attachmentDrawables.isEmpty() &&
                          !bonesHere))
                continue;
            uint16_t bodyDepth = ZgPushMatrix();
            // posedWorld places the body within the animation, so the bodies have to be posed
            // before this loop. The push around it keeps one body's matrix from reaching the next.
            ZgMultMatrix(&body->posedWorld[0]);
            for (ZagAnim* child : entry.childAnimations.items())
                child->drawAllBodyAttachments(true);
            int n = entry.attachmentDrawables.count();
            int k = 0;
            for (ZagDrawable* d : entry.attachmentDrawables.items()) {
                ++k;
                if (shown(d))
                    d->draw(k < n);
            }
            if (bonesHere && !entry.highlighted) {
                // The selection material goes to the bones only in style 1, matching drawBody;
                // otherwise null is passed.
                ZagMaterial* selected = nullptr;
                if (entry.selected && selectionStyle == 1)
                    selected = entry.current ? currentSelectionMaterial : selectionMaterial;
                ZagDrawBones(*body, true, false, table, display.displayMode == 2, display.wireframe,
                             display.displayMode == 1, selected);
            }
            ZgPopMatrix(bodyDepth);
        }
    }
    if (pushMatrix)
        ZgPopMatrix(depth);
}

// --- The walks over the tree

void ZagAnim::visitChildren(bool pushMatrix, bool placeOnBodies, void (ZagAnim::*walk)(bool),
                            void (ZagAnim::*beforeChildren)()) {
    // Runs one walk on each child that is not hidden, under this animation's transform. A hidden
    // child takes its whole subtree out of the walk.
    uint16_t depth = pushMatrix ? ZgPushMatrix() : 0;
    ZgMultMatrix(&transform[0]);
    // This runs once the transform is in place and before a child can change the matrix, so it
    // draws in this animation's own space.
    if (beforeChildren)
        (this->*beforeChildren)();
    const size_t n = children.size();
    for (size_t i = 0; i < n; ++i) {
        ZagAnim* child = children[i];
        if (child->hidden)
            continue;
        // The push and pop here already protect the matrix, so the child's walk gets false. Other
        // children push for themselves except the last: three of them get true, true, false, as
        // the closing pop covers the third.
        if (placeOnBodies && child->parentBody) {
            uint16_t bodyDepth = ZgPushMatrix();
            ZgMultMatrix(&child->parentBody->posedWorld[0]);
            (child->*walk)(false);
            ZgPopMatrix(bodyDepth);
        } else {
            (child->*walk)(i + 1 < n);
        }
    }
    if (pushMatrix)
        ZgPopMatrix(depth);
}

void ZagAnim::drawOccluders(bool pushMatrix) {
    // drawFull gets true because visitChildren multiplies the transform in again; without the push
    // it would be applied twice. The walks below do the same.
    drawFull(true, false, true, false);
    visitChildren(pushMatrix, true, &ZagAnim::drawOccluders);
}

void ZagAnim::drawHighlighted(bool pushMatrix) {
    for (int i = 0; i < bodyData.count; ++i)
        if (bodyData.items[i].highlighted) {
            // One call serves all highlighted bodies of this animation, so the loop stops at the
            // first one found.
            drawFull(true, true, false, true);
            break;
        }
    visitChildren(pushMatrix, true, &ZagAnim::drawHighlighted);
}

void ZagAnim::drawBodiesOnly(bool pushMatrix) {
    // The switch is off only for this animation's own draw and is restored before the children are
    // visited; each child does the same for itself.
    bool saved = drawAttachedDrawables;
    drawAttachedDrawables = false;
    drawFull(true, false, false, false);
    drawAttachedDrawables = saved;
    // With placeOnBodies false, children that have a parent body are placed by this animation's
    // transform alone.
    visitChildren(pushMatrix, false, &ZagAnim::drawBodiesOnly);
}

void ZagAnim::drawTransparent(bool pushMatrix) {
    // The test covers the whole subtree, so returning here loses no child with transparent parts.
    // If only a child needs the pass, drawFull returns early and the walk goes on.
    if (!needsTransparentPass())
        return;
    drawFull(true, true, false, false);
    visitChildren(pushMatrix, true, &ZagAnim::drawTransparent, &ZagAnim::drawTransparentDrawables);
}

void ZagAnim::drawTransparentDrawables() {
    // Each drawable gets true, also the last, because the children are drawn under the same matrix
    // afterwards.
    for (ZagDrawable* d : transparentDrawables.items())
        if (shown(d))
            d->draw(true);
}

bool ZagAnim::hasOccluders() const {
    if (occluderOnly)
        return true;
    for (const ZagAnim* child : children)
        if (child->hasOccluders())
            return true;
    return false;
}

bool ZagAnim::needsTransparentPass() const {
    // Transparent drawables count even when hidden, which costs at most a pass that draws nothing.
    if ((model_ && model_->hasTransparentParts()) || !transparentDrawables.isEmpty())
        return true;
    for (const ZagAnim* child : children)
        if (child->needsTransparentPass())
            return true;
    return false;
}
