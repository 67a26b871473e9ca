/*
 * Draws a tree of bodies pass by pass. ZagVisitBody walks the tree: it builds up the model-view
 * matrix, lets a callback adjust the body, and hands it to ZagDrawBody before descending to the
 * children. ZagDrawBody picks bones, skin, axes and selection box from the body's per-frame flags
 * and sends the skin down a box, opaque or transparent path. The context's pass flags decide which
 * path runs, so a scene needs one walk per pass, and the flags have to be set anew for each walk
 * because a visit clears them. Depth sorting and drawing rely on the matrix that the visit has
 * left current.
 */
#include "drawing/ZagBodyDraw.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagGLPicker.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "drawing/Zag_BodyElement.h"
#include "drawing/Zag_BodyRenderElement.h"
#include "graphics/ZgArrow.h"
#include "graphics/ZgGL.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// The alpha byte of the body's override colour after the colour override.
unsigned overrideAlpha(const ZagBody& body) {
    return ZgApplyColorOverride(body.overrideColour.value()) >> 24;
}

// Bodies with neither have no extent worth drawing, so they get no pick name and no solid box.
bool hasSkinOrBones(const ZagBody& body) { return body.elementCount() > 0 || body.bones.count > 0; }

// Bounds are computed lazily; minX to maxZ may be read only after this call.
void ensureBounds(ZagBody& body) {
    if (!body.boundsValid)
        body.computeBounds();
}

// Draws the bounding box in place of the skin, in exactly one of the two passes. A set override
// colour goes first here, even over an override material, and puts the box in the opaque pass with
// alpha 255. Without a colour the material's transparency chooses the pass, and a missing material
// counts as opaque.
void drawBoxSkin(ZagBody& body, bool transparentPass) {
    ZagMaterial* m = body.overrideMaterial ? body.overrideMaterial : body.dominantMaterial;
    if (m) {
        // The box has no texture coordinates, so texturing is off while it is drawn. Transparency
        // is worked out again after each switch, because the test below has to see the untextured
        // state and later draws the textured one.
        m->texturesEnabled = false;
        m->updateTransparency();
    }
    bool draw = false;
    if (body.overrideColour.isEmpty()) {
        const bool transparent = m && m->transparent;
        if (transparent == transparentPass) {
            if (m)
                ZagBindMaterial(m);
            draw = true;
        }
    } else if (!transparentPass) {
        ZagSetFlatColorPacked(body.overrideColour.value(), 255);
        draw = true;
    }
    if (draw) {
        if (body.wireframe) {
            ZgSetLineWidth(1);
            ZagDrawBoxOutline(body, 0);
        } else {
            ZagDrawSolidBox(body);
        }
    }
    if (m) {
        m->texturesEnabled = true;
        m->updateTransparency();
    }
}

// An override applies to the whole skin, so its own transparency decides the pass: an opaque one
// returns here because drawOpaqueSkin handles it. Without an override each element binds its own
// material.
void drawTransparentSkin(ZagBody& body, const ZagDrawContext& context) {
    bool bindEach = false;
    if (body.overrideMaterial) {
        if (!body.overrideMaterial->transparent)
            return;
        ZagBindMaterial(body.overrideMaterial);
    } else if (body.overrideColour.isEmpty()) {
        bindEach = true;
    } else {
        const unsigned alpha = overrideAlpha(body);
        if (alpha == 255)
            return;
        // The stored alpha byte is masked off and the alpha after the colour override is passed
        // instead, the same value that chose the pass.
        ZagSetFlatColorPacked(body.overrideColour.value() & 0xffffff, alpha);
    }
    // In a highlight pass the opaque elements are drawn here as well, ahead of the transparent
    // ones so that those blend over them. Each list is sorted in place and separately, so depth
    // order holds within a list, not across the two.
    if (context.highlightPass && body.highlighted) {
        ZagSortByDepth(body.opaqueElements);
        ZagDrawElements(body.opaqueElements, bindEach, body.flatShading);
    }
    ZagSortByDepth(body.transparentElements);
    ZagDrawElements(body.transparentElements, bindEach, body.flatShading);
}

// The opaque skin over the body's client arrays; the texture coordinate
// array is switched only when the next draw needs another state. Smooth:
// the skin batches, one draw per run of render elements of one material
// (bound first when bindEach) after the moving slots took their vertices'
// present places. Flat: render element by render element, each binding its
// materials and getting the normal array only when its flat drawing reads
// it.
void drawRenderElements(ZagBody& body, bool bindEach, bool flat) {
    if (body.vertices.count == 0)
        return;
    const bool arrays = body.vertexArray.count > 0;
    if (arrays) {
        if (!flat)
            body.refreshMovingSlots();
        glEnableClientState(GL_VERTEX_ARRAY);
        if (!flat)
            glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, body.vertexArray.items);
        glNormalPointer(GL_FLOAT, 0, body.normalArray.items);
        glTexCoordPointer(2, GL_FLOAT, 0, body.texCoordArray.items);
    }
    // Mirrors the GL state of the texture coordinate array, which is taken to be off on entry. The
    // block after the draws switches it off again, so the next caller finds the same state.
    bool texCoordsOn = false;
    auto texCoordsFor = [&](bool wanted) {
        if (!arrays || wanted == texCoordsOn)
            return;
        // The texture coordinate array is enabled per texture unit, so unit 0 has to be selected
        // before the switch.
        glClientActiveTexture(GL_TEXTURE0);
        texCoordsOn = wanted;
        if (texCoordsOn)
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        else
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    };
    if (flat) {
        for (int i = 0; i < body.renderElementCount(); ++i) {
            Zag_BodyRenderElement* r = body.renderElement(i);
            if (r->skip)
                continue;
            texCoordsFor(r->usesTexCoords());
            if (arrays) {
                if (r->flatUsesNormalArray())
                    glEnableClientState(GL_NORMAL_ARRAY);
                else
                    glDisableClientState(GL_NORMAL_ARRAY);
            }
            r->drawFlat();
        }
    } else {
        const unsigned* indices = body.skinBatchIndices();
        for (int i = 0; i < body.skinBatchCount(); ++i) {
            const ZagBody_SkinBatch& b = body.skinBatch(i);
            texCoordsFor(b.texCoords);
            // A batch that carries an element draws itself and does its own binding. The others
            // are plain index runs over the shared arrays.
            if (b.element) {
                b.element->drawSmooth(bindEach);
                continue;
            }
            // With an override bindEach is false, and binding here would replace the material or
            // colour the caller has set.
            if (bindEach)
                ZagBindMaterial(b.material);
            // The first slot and last slot are an inclusive promise to GL that the run's indices
            // stay between them. The offset counts indices, not bytes: a run with first 300 and
            // count 90 reads entries 300 to 389.
            glDrawRangeElements(GL_TRIANGLES, b.minSlot, b.maxSlot, b.count, GL_UNSIGNED_INT,
                                indices + b.first);
        }
    }
    if (texCoordsOn) {
        glClientActiveTexture(GL_TEXTURE0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (arrays) {
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
}

// The counterpart of drawTransparentSkin: with an override the two test the same transparency the
// opposite way, so the skin appears in one pass only. An override alpha of 128, for example,
// returns here and is drawn there.
void drawOpaqueSkin(ZagBody& body) {
    if (body.overrideMaterial || !body.overrideColour.isEmpty()) {
        if (body.overrideMaterial) {
            if (body.overrideMaterial->transparent)
                return;
            ZagBindMaterial(body.overrideMaterial);
        } else {
            if (overrideAlpha(body) != 255)
                return;
            ZagSetFlatColorPacked(body.overrideColour.value() & 0xffffff, 255);
        }
        if (body.flatShading) {
            // Render elements bind their own materials when drawn flat, which would undo the
            // override. The body elements are gathered instead and drawn with binding off.
            ZtDArray<Zag_BodyElement*> all;
            for (int i = 0; i < body.elementCount(); ++i)
                all.append(body.element(i));
            ZagDrawElements(all, false, true);
        } else {
            drawRenderElements(body, false, false);
        }
        return;
    }
    drawRenderElements(body, true, body.flatShading);
}

}  // namespace

// ---------------------------------------------------------------------------
// Visiting and drawing

void ZagVisitBody(ZagBody& body, ZagDrawContext& context, bool pushMatrix) {
    // A subtree with nothing transparent is left out of the transparent pass before the matrix or
    // any flag is touched. A highlight pass never takes this shortcut.
    if (!context.highlightPass && context.transparentPass && !body.subtreeTransparent)
        return;
    uint16_t depth = 0;
    if (pushMatrix)
        depth = ZgPushMatrix();
    // Without a push this product stays in the current matrix after the return, so the caller must
    // not need the old one.
    ZgMultMatrix(body.drawMatrix.s);
    // Names the body for picking before the callback runs. ZagDrawBody tests again, since the
    // callback may have changed the flags.
    if (body.pickable && body.highlighted == context.highlightPass &&
        ZagGlobalGLPicker.isPicking() && hasSkinOrBones(body))
        ZgLoadName(static_cast<unsigned>(ZagGlobalGLPicker.nameFor(&body)));
    if (context.callback) {
        ZtCoordSystem matrix;
        const bool animated = context.callback(&body, context, matrix, context.clientData);
        // Vertex effects are applied only in the pass that draws this skin, and not for a box,
        // which does not show the vertices. The matrix is passed on only when the callback reports
        // that it filled it.
        if (body.highlighted == context.highlightPass && !body.boxMode && body.skinShown &&
            body.effectVertices.count > 0) {
            body.applyVertexEffectsRange(0, body.effectVertices.count,
                                         animated ? &matrix : nullptr);
            // Normals depend on the vertex positions, so they have to follow the effects and
            // precede the drawing.
            if (context.recomputeNormals && body.vertices.count > 0)
                body.computeNormals();
        }
    }
    // The scale comes after the callback and stays in the matrix, so the hook and the children are
    // drawn under it too.
    ZgScale(body.scale(), body.scale(), body.scale());
    // A body with nothing transparent is passed over in the transparent pass, but its hook still
    // runs and its children are still visited, as they may have something to draw.
    if (context.highlightPass || !context.transparentPass || body.transparentElements.count > 0 ||
        body.anyBoneTransparent())
        ZagDrawBody(body, context);
    if (context.afterDrawHook)
        context.afterDrawHook(&body, context, body.numChildren() > 0, context.hookData);
    // The last child gets no push, because nothing after it needs this body's matrix. With three
    // children the first two are bracketed and the third is not, so a long chain of only children
    // takes no extra stack levels.
    for (int i = 0; i < body.numChildren(); ++i)
        ZagVisitBody(*body.childBody(i), context, i + 1 < body.numChildren());
    // The display flags last for one visit. They return to their defaults, with pickable the one
    // that goes back to true, so whatever is wanted in the next pass must be set again.
    body.boxMode = body.wireframe = body.flatShading = false;
    body.bonesShown = body.skinShown = body.selectionBox = false;
    body.highlighted = body.bonesPickOnly = false;
    body.axesMode = 0;
    body.pickable = true;
    if (pushMatrix)
        ZgPopMatrix(depth);
}

// Bones and skin appear only when the body's highlight state matches the pass. The axes and the
// selection box stand outside that test and are kept out of the transparent pass instead.
void ZagDrawBody(ZagBody& body, ZagDrawContext& context) {
    if (body.highlighted == context.highlightPass) {
        if (body.pickable && ZagGlobalGLPicker.isPicking() && hasSkinOrBones(body))
            ZgLoadName(static_cast<unsigned>(ZagGlobalGLPicker.nameFor(&body)));
        // Wireframe is done by the polygon mode, which is set back to fill below so that it does
        // not leak into later bodies. A box draws its own outline and needs no mode change.
        if (!body.boxMode && body.wireframe) {
            ZgSetPolygonMode(ZgPolygonLine);
            ZgSetLineWidth(1);
        }
        // Bones marked as pick-only are drawn just while picking, so they can be hit without being
        // seen.
        if (body.bonesShown && (ZagGlobalGLPicker.isPicking() || !body.bonesPickOnly))
            ZagDrawBones(body, false, context.transparentPass, context.boneMaterialTable,
                         body.boxMode, body.wireframe, body.flatShading, body.overrideMaterial);
        if (body.skinShown && body.elementCount() > 0) {
            if (body.boxMode)
                drawBoxSkin(body, context.transparentPass);
            else if (context.transparentPass)
                drawTransparentSkin(body, context);
            else
                drawOpaqueSkin(body);
        }
        if (body.wireframe)
            ZgSetPolygonMode(ZgPolygonFill);
    }
    // Any mode but 0 draws the axes; mode 2 adds the letters.
    if (body.axesMode != 0 && !context.transparentPass &&
        (!body.highlighted || context.axesOnHighlighted))
        ZagDrawLocalAxes(body, body.axesMode == 2);
    if (body.selectionBox && !context.transparentPass)
        ZagDrawSelectionBox(body);
    body.effectsDone = false;
}

// The default context means the opaque, non-highlight pass with no callback or hook. Children are
// not visited, the body's scale is not applied and its display flags are left as they are.
void ZagDrawBodyStandalone(ZagBody& body) {
    const uint16_t depth = ZgPushMatrix();
    ZgMultMatrix(body.drawMatrix.s);
    ZagDrawContext plain;
    ZagDrawBody(body, plain);
    ZgPopMatrix(depth);
}

void ZagDrawBones(ZagBody& body, bool all, bool transparentPass, const ZtArray<ZagMaterial*>* table,
                  bool box, bool wire, bool /*flat*/, ZagMaterial* overrideMaterial) {
    for (int i = 0; i < body.bones.count; ++i) {
        ZagBone& bone = body.bones.items[i];
        if (!all && body.isBoneTransparent(bone) != transparentPass)
            continue;
        if (wire && !box)
            bone.drawOutline(table, overrideMaterial);
        else
            bone.draw(table, overrideMaterial);
    }
}

// Skips the bind when the material is already current. Null leaves the present material or colour
// in force.
void ZagBindMaterial(ZagMaterial* material) {
    if (material && material != ZagCurrentMaterial)
        material->bind();
}

// With bindEach false the caller must have set the material or colour beforehand.
void ZagDrawElements(const ZtArray<Zag_BodyElement*>& elements, bool bindEach, bool flat) {
    for (int i = 0; i < elements.count; ++i) {
        Zag_BodyElement* e = elements.items[i];
        if (bindEach)
            ZagBindMaterial(e->material);
        if (flat)
            e->drawFlat();
        else
            e->drawSmooth();
    }
}

// Works in place, so the caller's list keeps the new order. The body's matrix and scale must
// already be current, or the depths belong to another space.
void ZagSortByDepth(ZtArray<Zag_BodyElement*>& elements) {
    if (elements.count < 2)
        return;
    ZtCoordSystem modelview;
    ZgGetModelviewMatrix(modelview.s);
    std::vector<std::pair<float, Zag_BodyElement*>> keyed;
    keyed.reserve(static_cast<size_t>(elements.count));
    for (int i = 0; i < elements.count; ++i) {
        const Zag_BodyElement* e = elements.items[i];
        // One depth stands for the whole element, so large or interlocking elements are ordered
        // only approximately.
        const ZtPoint centre((e->minX() + e->maxX()) / 2, (e->minY() + e->maxY()) / 2,
                             (e->minZ() + e->maxZ()) / 2);
        ZtPoint eye;
        ZtCoordSystem::transformPoint(eye, centre, modelview);
        keyed.emplace_back(eye.z, elements.items[i]);
    }
    // Ascending eye z: the farthest first.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < elements.count; ++i)
        elements.items[i] = keyed[static_cast<size_t>(i)].second;
}

// ---------------------------------------------------------------------------
// Local axes and boxes

namespace {

// The tip serves as length, direction and label position at once, because the arrow starts at the
// origin.
void drawArrow(const ZtPoint& tip, float halfWidth, const char* label, ZagMaterial* material) {
    ZagBindMaterial(material);
    ZgArrow arrow;
    arrow.length = tip.length();
    arrow.tail = ZtPoint();
    arrow.labelPosition = tip;
    arrow.halfThickness = halfWidth;
    arrow.label = label;
    arrow.head = 1;
    arrow.lineWidth = 0;
    arrow.direction = tip;
    arrow.draw();
}

void drawThreeArrows(float length, float halfWidth, bool labels,
                     ZagMaterial* const* defaultMaterials) {
    // Three nulls stand in for a missing table, so the arrows are drawn in whatever material is
    // current. A table that is given must hold at least three entries.
    ZagMaterial* none[3] = {nullptr, nullptr, nullptr};
    ZagMaterial* const* m = defaultMaterials ? defaultMaterials : none;
    drawArrow(ZtPoint(length, 0, 0), halfWidth, labels ? "X" : nullptr, m[0]);
    drawArrow(ZtPoint(0, length, 0), halfWidth, labels ? "Y" : nullptr, m[1]);
    drawArrow(ZtPoint(0, 0, length), halfWidth, labels ? "Z" : nullptr, m[2]);
}

// The distance from the origin to the box along one axis: to the nearer
// face when the origin lies inside on that axis, else to the farther one.
float axisExtent(float lo, float hi) {
    // From -2 to 6 the result is 2; from 3 to 9, or from -9 to -3, it is 9.
    if (lo <= 0 && hi >= 0)
        return std::min(std::fabs(lo), std::fabs(hi));
    return lo > 0 ? std::fabs(hi) : std::fabs(lo);
}

}  // namespace

void ZagDrawAxisArrows(bool labels, ZagMaterial* const* defaultMaterials, float percent) {
    // At 50 percent the arrows are 5 long with a half width of 0.075.
    const float s = percent / 100;
    drawThreeArrows(10 * s, 0.15f * s, labels, defaultMaterials);
}

void ZagDrawLocalAxes(ZagBody& body, bool labels) {
    ensureBounds(body);
    // The body with id 0 gets axes of fixed size and ignores its own percentage.
    if (body.id() == 0) {
        ZagDrawAxisArrows(labels, body.defaultMaterials, 100);
        return;
    }
    if (body.elementCount() == 0) {
        ZagDrawAxisArrows(labels, body.defaultMaterials, body.axesSizePercent);
        return;
    }
    // The axis with the smallest extent sets one length for all three arrows. Extents of 5, 20 and
    // 3 give 3, so at 100 percent each arrow is 11 long.
    const float e = std::min({axisExtent(body.minX, body.maxX), axisExtent(body.minY, body.maxY),
                              axisExtent(body.minZ, body.maxZ)});
    const float s = body.axesSizePercent / 100;
    drawThreeArrows((e + 8) * s, 0.1f * s, labels, body.defaultMaterials);
}

void ZagDrawSolidBox(ZagBody& body) {
    ensureBounds(body);
    if (!hasSkinOrBones(body))
        return;
    const float x0 = body.minX, x1 = body.maxX, y0 = body.minY, y1 = body.maxY, z0 = body.minZ,
                z1 = body.maxZ;
    struct Face {
        float n[3];
        float v[4][3];
    };
    // Corners run counter-clockwise seen from outside, matching the outward normals. Keep that
    // order when editing, since GL tells front from back by it.
    const Face faces[6] = {
        {{0, 0, -1}, {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}},
        {{0, 0, 1}, {{x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}}},
        {{-1, 0, 0}, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}},
        {{1, 0, 0}, {{x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0}}},
        {{0, 1, 0}, {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}}},
        {{0, -1, 0}, {{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}}},
    };
    for (const Face& f : faces) {
        ZgBeginPolygon();
        ZgNormal3fv(f.n);
        for (const auto& v : f.v)
            ZgVertex3fv(v);
        ZgEndPolygon();
    }
}

void ZagDrawBoxOutline(ZagBody& body, float margin) {
    ensureBounds(body);
    // These defaults give an empty body a visible cube; the margin is not added to them.
    float x0 = -2, x1 = 2, y0 = -2, y1 = 2, z0 = -2, z1 = 2;
    if (hasSkinOrBones(body)) {
        x0 = body.minX - margin;
        x1 = body.maxX + margin;
        y0 = body.minY - margin;
        y1 = body.maxY + margin;
        z0 = body.minZ - margin;
        z1 = body.maxZ + margin;
    }
    const ZtPoint centre((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    // Each corner's normal points away from the box centre, which gives the lines a direction for
    // lighting. A box shrunk to a point has length 0 and keeps the zero vector instead of dividing
    // by it.
    auto corner = [&](float x, float y, float z) {
        ZtPoint n = ZtPoint(x, y, z) - centre;
        const float length = n.length();
        if (length > 0)
            n *= 1 / length;
        ZgNormal3f(n.x, n.y, n.z);
        ZgVertex3f(x, y, z);
    };
    // Two loops outline the faces at z0 and z1, and four strips join them: twelve edges, none
    // drawn twice.
    ZgBeginLineLoop();
    corner(x0, y0, z0);
    corner(x1, y0, z0);
    corner(x1, y1, z0);
    corner(x0, y1, z0);
    ZgEndLineLoop();
    ZgBeginLineLoop();
    corner(x1, y1, z1);
    corner(x0, y1, z1);
    corner(x0, y0, z1);
    corner(x1, y0, z1);
    ZgEndLineLoop();
    const float edges[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (const auto& e : edges) {
        ZgBeginLineStrip();
        corner(e[0], e[1], z0);
        corner(e[0], e[1], z1);
        ZgEndLineStrip();
    }
}

void ZagDrawSelectionBox(ZagBody& body) {
    // The colour is set here with full alpha, and the margin of 0.5 keeps the lines clear of the
    // surfaces that touch the bounds.
    ZagSetFlatColorPacked(body.selectionBoxColour, 255);
    ZgSetLineWidth(1);
    ZagDrawBoxOutline(body, 0.5f);
}

// Sets no colour, so the lines take the current material or flat colour.
void ZagDrawThinBoxOutline(ZagBody& body) {
    ZgSetLineWidth(1);
    ZagDrawBoxOutline(body, 0);
}
