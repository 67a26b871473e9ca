#include "scene/ZagScene.h"

#include "base/ZtColor.h"
#include "drawing/ZagMaterial.h"
#include "graphics/ZgGL.h"
#include "graphics/ZgGLConfig.h"
#include "scene/ZagSceneLights.h"

// The pass order of one frame:
//   occluders (depth only) - lights, world-fixed then moving with the
//   scene - floor and axes - fog - opaque - wireframe overlay - shadows
//   per light - transparent - the client's drawing - attachments (a faint
//   ghost behind the model, then plain) - highlight overlay.
// Everything happens inside one attribute push; all eight lights end off.

namespace {

constexpr float HighlightAlpha = 0.35f;

void colorWrites(bool on) { ZgColorMask(on, on, on, on); }

void fogOn(const ZagScene& scene) {
    float c[4] = {0, 0, 0, 1};
    ZtUnpackColor(&c[0], &c[1], &c[2], static_cast<int>(scene.fogColor));
    ZgEnableFog(scene.fogDensity, c);
}

// A perspective projection with the far plane at infinity, from the
// camera's frustum.
void loadShadowProjection(const ZgGLConfig::Frustum& f) {
    double m[16] = {0};
    const double l = f.left, r = f.right, b = f.bottom, t = f.top, n = f.closest;
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -0.9998;
    m[11] = -1;
    m[14] = -1.9998 * n;
    ZgLoadMatrixd(m);
}

}  // namespace

int ZagScene::render(const ZgGLConfig* camera, DrawCallback drawCallback, void* clientData) {
    if (preRenderCallback)
        preRenderCallback(this, preRenderData);
    ZagGlobalGLPicker.reset();
    renderPasses(camera, drawCallback, clientData);
    ZagMaterial::unbindCurrent();
    if (postRenderCallback)
        return postRenderCallback(this, postRenderData);
    return 0;
}

// What one frame draws, decided once before its first pass.
struct ZagScene::FramePlan {
    bool picking = false;         // a selection-mode frame of the picker
    bool drawOpaqueTree = false;  // the animation tree in the opaque passes
    bool shadowsDrawn = false;    // the stencil-shadow passes
    bool lightsSkipped = false;   // the lights left to the shadow passes
};

void ZagScene::drawPasses(const ZgGLConfig* camera, DrawCallback drawCallback, void* clientData) {
    if (hidden)
        return;
    FramePlan plan;
    plan.picking = ZagGlobalGLPicker.isPicking();
    plan.drawOpaqueTree = !plan.picking || isPickable();
    plan.shadowsDrawn = !plan.picking && shadowMode != 0 && !isOrthographic() && camera;
    plan.lightsSkipped = plan.shadowsDrawn && shadowMode != 2;

    uint16_t shadowProjectionDepth = 0;
    beginFrame(plan, camera, shadowProjectionDepth);
    drawOccluderPass();
    drawLightsFloorAndAxes(plan);
    drawOpaquePass(plan);
    if (plan.shadowsDrawn)
        drawShadowPasses(*camera);
    drawTransparentPass(drawCallback, clientData);
    drawAttachmentPass();
    drawHighlightPass();
    endFrame(plan, shadowProjectionDepth);
}

// One attribute push around the whole frame; the shadow passes need a
// projection whose far plane lies at infinity.
void ZagScene::beginFrame(const FramePlan& plan, const ZgGLConfig* camera,
                          uint16_t& projectionDepth) {
    ZgPushAttributes(ZgAttribAll);
    ZgSetRescaleNormal(true);
    if (plan.shadowsDrawn) {
        ZgSetMatrixMode(ZgProjectionMode);
        projectionDepth = ZgPushMatrix();
        loadShadowProjection(camera->frustum);
        ZgSetMatrixMode(ZgModelviewMode);
    }
}

// The occluders fill the depth buffer only.
void ZagScene::drawOccluderPass() {
    if (!hasOccluders())
        return;
    colorWrites(false);
    ZgSetDepthFunc(ZgDepthLEqual);
    drawOccluders(true);
    colorWrites(true);
    ZgSetDepthFunc(ZgDepthLess);
}

// World-fixed lights under the view alone, the others with the scene.
void ZagScene::drawLightsFloorAndAxes(const FramePlan& plan) {
    applyLighting(true, plan.lightsSkipped);
    const uint16_t sceneDepth = ZgPushMatrix();
    ZgMultMatrix(&transform[0]);
    applyLighting(false, plan.lightsSkipped);
    if (!plan.picking) {
        if (!floor.hidden)
            floor.draw(true);
        if (!axes.hidden)
            axes.draw(true);
    }
    ZgPopMatrix(sceneDepth);
}

// The opaque bodies under fog, then the flat wireframe overlay over them.
void ZagScene::drawOpaquePass(const FramePlan& plan) {
    uint16_t overlayDepth = 0;
    if (wireframeOverlayMode == 1)
        overlayDepth = ZgPushMatrix();
    if (fogEnabled)
        fogOn(*this);
    if (plan.drawOpaqueTree)
        drawOpaque(true);
    if (fogEnabled)
        ZgDisableFog();

    if (wireframeOverlayMode != 1)
        return;
    ZgPopMatrix(overlayDepth);
    depthBias = true;
    setOverlayPass(true, true);
    const bool wireframeBefore = display.wireframe;
    if (!wireframeBefore)
        setWireframe(true, true);
    const int flatBefore = flatShading;
    setFlatShading(1, false);
    if (plan.drawOpaqueTree)
        drawOpaque(true);
    if (!wireframeBefore)
        setWireframe(false, true);
    setFlatShading(flatBefore, false);
    setOverlayPass(false, true);
    depthBias = false;
}

// Each shadow-casting light in turn, added over an ambient-free frame.
void ZagScene::drawShadowPasses(const ZgGLConfig& camera) {
    float ambient[4];
    ZgGetLightModelAmbient(ambient);
    const float black[4] = {0, 0, 0, 0};
    ZgSetLightModelAmbient(black);
    ZgSetStencilTest(true);
    ZgSetBlendFunc(ZgBlendOne, ZgBlendOne);
    ZgSetDepthMask(false);
    for (int slot = 0; slot < lightTable->count(); ++slot) {
        ZagLight* l = lightTable->light(slot);
        if (l && !l->castsShadows)
            ZgDisableLight(slot);
    }
    int64_t w = 0, h = 0;
    ZgViewportSize(w, h);
    shadowPasses->animation = this;
    for (int slot = 0; slot < lightTable->count(); ++slot) {
        ZagLight* l = lightTable->light(slot);
        if (!l || !l->on || !l->castsShadows)
            continue;
        drawShadowsOfLight(camera, *l, slot, w, h);
    }
    ZgSetLightModelAmbient(ambient);
    for (int slot = 0; slot < lightTable->count(); ++slot) {
        ZagLight* l = lightTable->light(slot);
        if (l && l->on)
            ZgEnableLight(slot);
    }
    ZgDisableBlending();
    ZgSetStencilTest(false);
    ZgSetDepthMask(true);
}

// The transparent bodies, then whatever the client draws.
void ZagScene::drawTransparentPass(DrawCallback drawCallback, void* clientData) {
    if (transparentBlendMode == 1) {
        ZgSetBlendFunc(ZgBlendSrcAlpha, ZgBlendOneMinusSrcAlpha);
        ZgSetDepthMask(false);
    } else {
        ZgSetBlendFunc(ZgBlendOne, ZgBlendOne);
    }
    drawTransparent(true);
    if (drawCallback)
        drawCallback(this, clientData);
    ZgSetDepthMask(true);
    ZgSetBlendFunc(ZgBlendOne, ZgBlendZero);
}

// The attachments: the parts hidden behind the model show faintly through
// it, then all of them plainly.
void ZagScene::drawAttachmentPass() {
    if (!hasAttachmentsToDraw(true))
        return;
    ZgSetColorOverride(0xFF000000u, 0x3F000000u);
    ZgSetDepthMask(false);
    ZgSetDepthFunc(ZgDepthGreater);
    ZgSetBlendFunc(ZgBlendSrcAlpha, ZgBlendOneMinusSrcAlpha);
    drawAllBodyAttachments(true);
    ZgSetColorOverride(0, 0);
    ZgSetDepthMask(true);
    ZgSetDepthFunc(ZgDepthLess);
    ZgSetBlendFunc(ZgBlendOne, ZgBlendZero);
    drawAllBodyAttachments(true);
}

// The highlighted bodies again, see-through over the frame.
void ZagScene::drawHighlightPass() {
    if (!highlightOverlay || !isAnyBodyHighlighted(true))
        return;
    ZagMaterial::unbindCurrent();
    freeTreeGLResources();
    applyAlpha(HighlightAlpha, true);
    createTreeGLResources();
    ZgSetBlendFunc(ZgBlendSrcAlpha, ZgBlendOneMinusSrcAlpha);
    ZgSetDepthMask(false);
    drawHighlighted(true);
    ZgSetDepthMask(true);
    ZgSetBlendFunc(ZgBlendOne, ZgBlendZero);
    ZagMaterial::unbindCurrent();
    freeTreeGLResources();
    reapplyAlpha(true);
    createTreeGLResources();
}

// All eight lights off and the GL state as the frame found it.
void ZagScene::endFrame(const FramePlan& plan, uint16_t projectionDepth) {
    for (int i = 0; i < 8; ++i)
        ZgDisableLight(i);
    if (plan.shadowsDrawn) {
        ZgSetMatrixMode(ZgProjectionMode);
        ZgPopMatrix(projectionDepth);
        ZgSetMatrixMode(ZgModelviewMode);
    }
    ZgPopAttributes();
    ZagMaterial::unbindCurrent();
}

void ZagScene::drawShadowsOfLight(const ZgGLConfig& camera, ZagLight& light, int slot, int64_t w,
                                  int64_t h) {
    ZagShadowPasses& s = *shadowPasses;
    ZgClearStencil();
    colorWrites(false);
    ZgSetLighting(false);
    ZgSetFlatShading(true);
    ZagMaterial::unbindCurrent();
    if (light.fixedToViewer) {
        light.apply(slot);
    } else {
        const uint16_t depth = ZgPushMatrix();
        ZgMultMatrix(&transform[0]);
        light.apply(slot);
        ZgPopMatrix(depth);
    }
    s.left = camera.frustum.left;
    s.right = camera.frustum.right;
    s.bottom = camera.frustum.bottom;
    s.top = camera.frustum.top;
    s.zNear = camera.frustum.closest;
    s.zFar = camera.frustum.farthest;
    s.prepareForLight(light);
    ZgSetFaceCulling(true);
    ZgStencilFunc(ZgDepthAlways, 0, ~0u);
    ZgStencilMask(~0u);

    auto volumes = [&s](bool zPass, bool sides, bool nearCap, bool farCap, bool bias) {
        s.zPassGroup = zPass;
        s.sides = sides;
        s.nearCap = nearCap;
        s.farCap = farCap;
        s.nearCapBias = bias;
        s.drawPass();
    };
    if (shadowMode == 2) {
        // Depth-fail counting for every silhouette set.
        ZgCullFace(ZgFaceFront);
        ZgStencilOp(ZgStencilKeep, ZgStencilIncr, ZgStencilKeep);
        volumes(true, true, true, true, true);
        volumes(false, true, true, true, true);
        ZgCullFace(ZgFaceBack);
        ZgStencilOp(ZgStencilKeep, ZgStencilDecr, ZgStencilKeep);
        volumes(true, true, true, true, true);
        volumes(false, true, true, true, true);
        darkenShadowedPixels(w, h);
    } else {
        // Depth-pass counting for the sets marked safe, depth-fail with caps
        // for the others.
        ZgCullFace(ZgFaceBack);
        ZgStencilOp(ZgStencilKeep, ZgStencilKeep, ZgStencilIncr);
        volumes(true, true, false, false, false);
        ZgCullFace(ZgFaceFront);
        ZgStencilOp(ZgStencilKeep, ZgStencilKeep, ZgStencilDecr);
        volumes(true, true, false, false, false);
        ZgCullFace(ZgFaceFront);
        ZgStencilOp(ZgStencilKeep, ZgStencilIncr, ZgStencilIncr);
        volumes(false, false, true, true, false);
        ZgStencilOp(ZgStencilKeep, ZgStencilIncr, ZgStencilKeep);
        volumes(false, true, false, false, false);
        ZgCullFace(ZgFaceBack);
        ZgStencilOp(ZgStencilKeep, ZgStencilDecr, ZgStencilKeep);
        volumes(false, false, true, false, false);
        ZgStencilOp(ZgStencilKeep, ZgStencilDecr, ZgStencilKeep);
        volumes(false, true, false, false, false);
        if (shadowMode == 1)
            drawLitPass();
        else
            darkenShadowedPixels(w, h);
    }
    ZgSetDepthFunc(ZgDepthLess);
    ZgDisableLight(slot);
}

void ZagScene::darkenShadowedPixels(int64_t w, int64_t h) {
    colorWrites(true);
    ZgSetDepthMask(false);
    ZgDisableDepthTest();
    ZgStencilMask(0);
    ZgSetBlendFunc(ZgBlendSrcAlpha, ZgBlendOneMinusSrcAlpha);
    ZgStencilFunc(ZgDepthNotEqual, 0, ~0u);
    ZagSetFlatColor(0, 0, 0, shadowDarkness);
    ZgSetMatrixMode(ZgProjectionMode);
    const uint16_t projectionDepth = ZgPushMatrix();
    ZgSetMatrixMode(ZgModelviewMode);
    const uint16_t modelviewDepth = ZgPushMatrix();
    ZgLoadIdentity();
    ZgOrtho2D(0, static_cast<double>(w), 0, static_cast<double>(h));
    const float z = 0.0001f;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    ZgBeginPolygon();
    ZgVertex3f(0, 0, z);
    ZgVertex3f(fw, 0, z);
    ZgVertex3f(fw, fh, z);
    ZgVertex3f(0, fh, z);
    ZgEndPolygon();
    ZgSetMatrixMode(ZgProjectionMode);
    ZgPopMatrix(projectionDepth);
    ZgSetMatrixMode(ZgModelviewMode);
    ZgPopMatrix(modelviewDepth);
    ZgStencilMask(~0u);
    ZgEnableDepthTest();
}

void ZagScene::drawLitPass() {
    ZgSetLighting(true);
    ZgStencilFunc(ZgDepthEqual, 0, ~0u);
    ZgStencilOp(ZgStencilKeep, ZgStencilKeep, ZgStencilIncr);
    ZgSetFaceCulling(true);
    ZgSetDepthFunc(ZgDepthEqual);
    colorWrites(true);
    ZgCullFace(ZgFaceBack);
    ZgSetFlatShading(false);
    if (fogEnabled)
        fogOn(*this);
    drawBodiesOnly(true);
    if (fogEnabled)
        ZgDisableFog();
}
