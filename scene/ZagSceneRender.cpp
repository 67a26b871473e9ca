/*
 * Draws the scene in passes, for a frame or for the picker, and adds stencil shadows light by
 * light. drawPasses leaves the opaque depth in place and freezes it; drawShadowsOfLight then
 * counts shadow volumes against it in the stencil buffer, and darkenShadowedPixels or drawLitPass
 * turns the counts into colour. The passes share GL state such as depth function, blending, colour
 * writes and light switches, so a pass that changes one has to hand it on as the next expects.
 */
#include "scene/ZagScene.h"

#include "base/ZtColor.h"
#include "drawing/ZagMaterial.h"
#include "graphics/ZgGL.h"
#include "graphics/ZgGLConfig.h"
#include "scene/ZagSceneLights.h"

#include <GL/gl.h>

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
    // GL reads four floats for the fog colour; the unpacking fills three and alpha stays 1.
    float c[4] = {0, 0, 0, 1};
    ZtUnpackColor(&c[0], &c[1], &c[2], static_cast<int>(scene.fogColor));
    glEnable(GL_FOG);
    glFogf(GL_FOG_DENSITY, scene.fogDensity);
    glFogfv(GL_FOG_COLOR, c);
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
    // Near plane n maps to depth -1: (0.9998n - 1.9998n) / n. A point at infinity comes to 0.9998,
    // just inside the far plane, so far-reaching shadow volumes are not clipped there.
    m[10] = -0.9998;
    m[11] = -1;
    m[14] = -1.9998 * n;
    glLoadMatrixd(m);
}

}  // namespace

int ZagScene::render(const ZgGLConfig* camera, DrawCallback drawCallback, void* clientData) {
    if (preRenderCallback)
        preRenderCallback(this, preRenderData);
    ZagGlobalGLPicker.reset();
    renderPasses(camera, drawCallback, clientData);
    ZagMaterial::unbindCurrent();
    // The post-render callback decides the return value; without one it is 0.
    if (postRenderCallback)
        return postRenderCallback(this, postRenderData);
    return 0;
}

void ZagScene::drawPasses(const ZgGLConfig* camera, DrawCallback drawCallback, void* clientData) {
    if (hidden)
        return;
    const bool picking = ZagGlobalGLPicker.isPicking();
    const bool drawOpaqueTree = !picking || isPickable();
    // The shadow projection is built from a perspective frustum, so an orthographic view or a null
    // camera, as in ZagScene::pick, means no shadows.
    const bool shadowsDrawn = !picking && shadowMode != 0 && !isOrthographic() && camera;

    uint16_t shadowProjectionDepth = 0;
    // Saves attributes but not matrix contents, which is why the matrices are pushed and popped
    // separately.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Keeps normals at unit length under a uniformly scaled modelview matrix.
    glEnable(GL_RESCALE_NORMAL);
    if (shadowsDrawn) {
        ZgSetMatrixMode(ZgProjectionMode);
        shadowProjectionDepth = ZgPushMatrix();
        loadShadowProjection(camera->frustum);
        ZgSetMatrixMode(ZgModelviewMode);
    }

    if (hasOccluders()) {
        // Occluders write depth without colour, so they hide what is drawn behind them while
        // staying unseen themselves.
        colorWrites(false);
        ZgSetDepthFunc(ZgDepthLEqual);
        drawOccluders(true);
        colorWrites(true);
        ZgSetDepthFunc(ZgDepthLess);
    }

    // World-fixed lights under the view alone, the others with the scene.
    const bool skip = shadowsDrawn && shadowMode != 2;
    applyLighting(true, skip);
    const uint16_t sceneDepth = ZgPushMatrix();
    ZgMultMatrix(&transform[0]);
    applyLighting(false, skip);
    // Floor and axes stay out of picks.
    if (!picking) {
        if (!floor.hidden)
            floor.draw(true);
        if (!axes.hidden)
            axes.draw(true);
    }
    ZgPopMatrix(sceneDepth);

    uint16_t overlayDepth = 0;
    if (wireframeOverlayMode == 1)
        overlayDepth = ZgPushMatrix();
    if (fogEnabled)
        fogOn(*this);
    if (drawOpaqueTree)
        drawOpaque(true);
    if (fogEnabled)
        glDisable(GL_FOG);

    if (wireframeOverlayMode == 1) {
        ZgPopMatrix(overlayDepth);
        depthBias = true;
        setOverlayPass(true, true);
        // The tree is drawn a second time as wireframe. A tree already in wireframe is left alone,
        // so the reset below does not switch it off.
        const bool wireframeBefore = display.wireframe;
        if (!wireframeBefore)
            setWireframe(true, true);
        const int flatBefore = flatShading;
        setFlatShading(1, false);
        if (drawOpaqueTree)
            drawOpaque(true);
        if (!wireframeBefore)
            setWireframe(false, true);
        setFlatShading(flatBefore, false);
        setOverlayPass(false, true);
        depthBias = false;
    }

    if (shadowsDrawn) {
        float ambient[4];
        glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
        // Ambient light is set to zero for the shadow passes; drawLitPass adds colour once per
        // light and would add the ambient part again each time.
        const float black[4] = {0, 0, 0, 0};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glEnable(GL_BLEND);
        glEnable(GL_STENCIL_TEST);
        glBlendFunc(GL_ONE, GL_ONE);
        // The volumes are tested against the depth of the opaque pass, which must not change while
        // lights are being counted.
        ZgSetDepthMask(false);
        // Lights without shadows go off so that they do not contribute to the lit pass of each
        // caster.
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
            drawShadowsOfLight(*camera, *l, slot, w, h);
        }
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        // drawShadowsOfLight leaves its own slot disabled, so all lights that are on are enabled
        // again for the transparent pass.
        for (int slot = 0; slot < lightTable->count(); ++slot) {
            ZagLight* l = lightTable->light(slot);
            if (l && l->on)
                ZgEnableLight(slot);
        }
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        ZgSetDepthMask(true);
    }

    // Mode 1 blends by alpha and writes no depth, so transparent faces do not hide one another;
    // other modes add their colour up.
    if (transparentBlendMode == 1) {
        ZgSetBlendFunc(ZgBlendSrcAlpha, ZgBlendOneMinusSrcAlpha);
        ZgSetDepthMask(false);
    } else {
        ZgSetBlendFunc(ZgBlendOne, ZgBlendOne);
    }
    drawTransparent(true);
    // The client draws with the transparent pass's blending and depth mask still in force.
    if (drawCallback)
        drawCallback(this, clientData);
    ZgSetDepthMask(true);
    ZgSetBlendFunc(ZgBlendOne, ZgBlendZero);

    if (hasAttachmentsToDraw(true)) {
        // The parts hidden behind the model show faintly through it.
        ZgSetColorOverride(0xFF000000u, 0x3F000000u);
        ZgSetDepthMask(false);
        // Passes only fragments behind the stored depth, which leaves the hidden parts for the
        // ghost.
        ZgSetDepthFunc(ZgDepthGreater);
        ZgSetBlendFunc(ZgBlendSrcAlpha, ZgBlendOneMinusSrcAlpha);
        drawAllBodyAttachments(true);
        ZgSetColorOverride(0, 0);
        ZgSetDepthMask(true);
        ZgSetDepthFunc(ZgDepthLess);
        ZgSetBlendFunc(ZgBlendOne, ZgBlendZero);
        drawAllBodyAttachments(true);
    }

    if (highlightOverlay && isAnyBodyHighlighted(true)) {
        // The GL resources are freed before the alpha changes and created after it, here and again
        // once reapplyAlpha has run.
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

    for (int i = 0; i < 8; ++i)
        ZgDisableLight(i);
    if (shadowsDrawn) {
        // The projection pushed for the shadows goes back to its saved depth, and modelview mode
        // is restored for the caller.
        ZgSetMatrixMode(ZgProjectionMode);
        ZgPopMatrix(shadowProjectionDepth);
        ZgSetMatrixMode(ZgModelviewMode);
    }
    glPopAttrib();
    ZagMaterial::unbindCurrent();
}

void ZagScene::drawShadowsOfLight(const ZgGLConfig& camera, ZagLight& light, int slot, int64_t w,
                                  int64_t h) {
    ZagShadowPasses& s = *shadowPasses;
    // Counts start from zero for every light; those of the previous light would show up as false
    // shadows.
    glClear(GL_STENCIL_BUFFER_BIT);
    // The volumes touch the stencil only. darkenShadowedPixels and drawLitPass both switch colour
    // back on.
    colorWrites(false);
    glDisable(GL_LIGHTING);
    ZgSetFlatShading(true);
    ZagMaterial::unbindCurrent();
    // GL transforms a light's position by the modelview matrix current at the time, so a light
    // that moves with the scene needs the scene transform loaded first.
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
    glEnable(GL_CULL_FACE);
    // The stencil test always passes, leaving the depth test to decide which stencil operation
    // applies.
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilMask(~0u);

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
        glCullFace(GL_FRONT);
        // Back faces behind the visible surface add 1, and below front faces behind it subtract 1.
        // A surface inside a volume has only the back face behind it and ends at 1; one in front
        // of the volume gets 1 - 1 = 0, one beyond it 0.
        glStencilOp(GL_KEEP, GL_INCR, GL_KEEP);
        volumes(true, true, true, true, true);
        volumes(false, true, true, true, true);
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_DECR, GL_KEEP);
        volumes(true, true, true, true, true);
        volumes(false, true, true, true, true);
        darkenShadowedPixels(w, h);
    } else {
        // Depth-pass counting for the sets marked safe, depth-fail with caps
        // for the others.
        glCullFace(GL_BACK);
        // Front faces in front of the surface add 1, then back faces in front of it subtract 1.
        // Adding comes first because GL_DECR stops at 0 and an early subtraction would be lost.
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        volumes(true, true, false, false, false);
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
        volumes(true, true, false, false, false);
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_INCR, GL_INCR);
        volumes(false, false, true, true, false);
        glStencilOp(GL_KEEP, GL_INCR, GL_KEEP);
        volumes(false, true, false, false, false);
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_DECR, GL_KEEP);
        volumes(false, false, true, false, false);
        glStencilOp(GL_KEEP, GL_DECR, GL_KEEP);
        volumes(false, true, false, false, false);
        // Mode 1 adds this light where the count is zero; the others darken what is already drawn
        // where it is not.
        if (shadowMode == 1)
            drawLitPass();
        else
            darkenShadowedPixels(w, h);
    }
    // drawLitPass leaves the depth test at equal, which would spoil the next light's volumes.
    ZgSetDepthFunc(ZgDepthLess);
    ZgDisableLight(slot);
}

void ZagScene::darkenShadowedPixels(int64_t w, int64_t h) {
    colorWrites(true);
    ZgSetDepthMask(false);
    // The rectangle has to cover the pixels whatever depth they hold.
    glDisable(GL_DEPTH_TEST);
    // Keeps the rectangle from altering the counts it is tested against.
    glStencilMask(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    ZagSetFlatColor(0, 0, 0, shadowDarkness);
    ZgSetMatrixMode(ZgProjectionMode);
    // Both stacks return to these saved depths, so the next light's volumes find the camera's
    // matrices again.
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
    // glClear obeys the stencil mask; left at 0, the clear for the next light would do nothing.
    glStencilMask(~0u);
    glEnable(GL_DEPTH_TEST);
}

// Draws the bodies again with this light alone, added to the picture by the one-to-one blending
// set in drawPasses.
void ZagScene::drawLitPass() {
    glEnable(GL_LIGHTING);
    glStencilFunc(GL_EQUAL, 0, ~0u);
    // A pixel that has been lit goes to 1 and fails the test from then on, so a second face at the
    // same depth cannot add the light twice.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glEnable(GL_CULL_FACE);
    // Matches the surfaces already in the depth buffer, so the bodies must be drawn with the same
    // geometry and matrices as in the opaque pass.
    ZgSetDepthFunc(ZgDepthEqual);
    colorWrites(true);
    glCullFace(GL_BACK);
    ZgSetFlatShading(false);
    if (fogEnabled)
        fogOn(*this);
    drawBodiesOnly(true);
    if (fogEnabled)
        glDisable(GL_FOG);
}
