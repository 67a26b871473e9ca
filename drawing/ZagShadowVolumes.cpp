// The stencil-shadow volumes of one body's shadow description: for a light
// brought into the body's frame, which faces face it, which edges are
// silhouettes and whether the camera's near plane may lie in a set's
// shadow; then the parts of every volume the state selects (sides, near
// cap, far cap at infinity) go into the stencil buffer. The walks over the
// scene's animation tree that call these per body are the scene's
// (scene/ZagShadowPasses.cpp).
//
// Nothing here allocates: the per-frame work changes flags and the stored
// lights only.
#include "drawing/ZagShadowData.h"

#include "base/ZtCoordSystem.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagShadowState.h"
#include "drawing/ZagVertex.h"
#include "graphics/ZgDrawingArea.h"
#include "graphics/ZgGL.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr float LightTolerance = 0.001f;

const ZtPoint& position(const ZagShadowFace& face, int i) { return *face.vertices.items[i]; }

// The light's direction part and its w.
ZtPoint direction(const ZaLightPosAttr& l) { return ZtPoint(l.x, l.y, l.z); }

// v sent as the point at infinity away from the light.
void vertexAtInfinity(const ZtPoint& v, const ZtPoint& light) {
    glVertex4f(v.x - light.x, v.y - light.y, v.z - light.z, 0);
}

void vertex(const ZtPoint& v) { glVertex3f(v.x, v.y, v.z); }

// Draws with the projection pushed one depth step away from the viewer
// when away is set.
template <class Draw>
void pushedAway(bool away, const Draw& draw) {
    uint16_t depth = 0;
    if (away) {
        ZgSetMatrixMode(ZgProjectionMode);
        depth = ZgPushMatrix();
        float m[16];
        ZgGetCurrentMatrix(m);
        ZgApplyDepthBias(m, -1);
        ZgLoadMatrix(m);
        ZgSetMatrixMode(ZgModelviewMode);
    }
    draw();
    if (away) {
        ZgSetMatrixMode(ZgProjectionMode);
        ZgPopMatrix(depth);
        ZgSetMatrixMode(ZgModelviewMode);
    }
}

}  // namespace

// --- Faces

ZtPoint ZagShadowFace::newellNormal() const {
    ZtPoint n;
    const int count = vertices.count;
    if (count == 0)
        return n;
    const ZtPoint* previous = &position(*this, count - 1);
    for (int i = 0; i < count; ++i) {
        const ZtPoint& p = position(*this, i);
        n.x += (previous->y - p.y) * (previous->z + p.z);
        n.y += (previous->z - p.z) * (previous->x + p.x);
        n.z += (previous->x - p.x) * (previous->y + p.y);
        previous = &p;
    }
    return n;
}

bool ZagShadowFace::hasZeroArea() const {
    const int count = vertices.count;
    float longest = 0;
    for (int i = 0; i < count; ++i) {
        ZtPoint e = position(*this, (i + 1) % count) - position(*this, i);
        longest = std::fmax(longest, e.dot(e));
    }
    // The normal's length is twice the area; compared with the square of the
    // longest edge so that the test does not depend on the model's units.
    ZtPoint n = newellNormal();
    return n.dot(n) <= 1e-12f * longest * longest;
}

bool ZagShadowFace::isLit(const ZagShadowState& state) const {
    const ZaLightPosAttr& l = *state.bodyLight;
    ZtPoint n, p;
    if (normal) {
        n = *normal;
        p = position(*this, 0);
    } else {
        n = newellNormal();
        p = position(*this, vertices.count - 1);
    }
    return n.dot(direction(l)) - n.dot(p) * l.w >= 0;
}

void ZagShadowFace::updateSilhouette() {
    for (int i = 0; i < edges.count; ++i) {
        ZagShadowEdge& e = edges.items[i];
        e.open = !e.neighbour || e.neighbour->lit != lit;
    }
}

// --- Sets

void ZagShadowFaceSet::updateForLight(bool force, const ZagShadowState& state) {
    if (force || !rigid) {
        bool changed = false;
        for (int i = 0; i < faces.count; ++i) {
            ZagShadowFace* face = faces.items[i];
            if (face->normal && !force)
                continue;
            if (!face->normal)
                face->degenerate = face->hasZeroArea();
            if (face->degenerate)
                continue;
            const bool lit = face->isLit(state);
            changed |= lit != face->lit;
            face->lit = lit;
        }
        // A face of no area follows the face across its first edge that has
        // one, so that the silhouette runs where the faces with area turn.
        for (int i = 0; i < faces.count; ++i) {
            ZagShadowFace* face = faces.items[i];
            if (!face->degenerate)
                continue;
            for (int k = 0; k < face->edges.count; ++k) {
                const ZagShadowFace* across = face->edges.items[k].neighbour;
                if (across && !across->degenerate) {
                    changed |= across->lit != face->lit;
                    face->lit = across->lit;
                    break;
                }
            }
        }
        if (changed)
            for (int i = 0; i < faces.count; ++i)
                faces.items[i]->updateSilhouette();
    }
    nearPlaneInside = nearPlaneInVolume(state);
}

namespace {

// A convex polygon cut down plane by plane, in place.
struct ClipPolygon {
    static constexpr int MaxCorners = 32;  // 4 corners + one per cut, at most 18 cuts
    ZtPoint corners[MaxCorners];
    int count = 0;

    // Keeps the part with (p - c) . normal > 0; false when less than a
    // polygon remains.
    bool keepAbove(const ZtPoint& c, const ZtPoint& normal) {
        ZtPoint out[MaxCorners];
        int n = 0;
        for (int i = 0; i < count && n + 2 <= MaxCorners; ++i) {
            const ZtPoint& a = corners[i];
            const ZtPoint& b = corners[(i + 1) % count];
            const float da = (a - c).dot(normal);
            const float db = (b - c).dot(normal);
            if (da > 0)
                out[n++] = a;
            if ((da > 0) != (db > 0) && da != db)
                out[n++] = a + (b - a) * (da / (da - db));
        }
        for (int i = 0; i < n; ++i)
            corners[i] = out[i];
        count = n;
        return count >= 3;
    }
};

// The corners of a box are numbered by bits: 1 maximum x, 2 maximum y,
// 4 maximum z. Faces are counter-clockwise seen from outside, in the order
// +z, -z, -x, +x, +y, -y.
constexpr int BoxFaces[6][4] = {{4, 5, 7, 6}, {0, 2, 3, 1}, {0, 4, 6, 2},
                                {1, 3, 7, 5}, {2, 6, 7, 3}, {0, 1, 5, 4}};
constexpr float BoxNormals[6][3] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0},
                                    {1, 0, 0}, {0, 1, 0},  {0, -1, 0}};

// The box face other than f that has both corners.
int boxFaceAcross(int f, int a, int b) {
    for (int g = 0; g < 6; ++g) {
        if (g == f)
            continue;
        bool hasA = false, hasB = false;
        for (int k = 0; k < 4; ++k) {
            hasA |= BoxFaces[g][k] == a;
            hasB |= BoxFaces[g][k] == b;
        }
        if (hasA && hasB)
            return g;
    }
    return f;
}

}  // namespace

bool ZagShadowFaceSet::nearPlaneInVolume(const ZagShadowState& state) const {
    if (!closed)
        return true;
    const ZaLightPosAttr& l = *state.bodyLight;
    const ZtPoint toLight = direction(l);

    // The near-plane rectangle in the body's frame.
    const ZtCoordSystem inverse(state.inverseModelview);
    ClipPolygon rectangle;
    const float near = -state.zNear;
    const ZtPoint eyeCorners[4] = {{state.left, state.top, near},
                                   {state.left, state.bottom, near},
                                   {state.right, state.bottom, near},
                                   {state.right, state.top, near}};
    for (const ZtPoint& c : eyeCorners)
        ZtCoordSystem::transformPoint(rectangle.corners[rectangle.count++], c, inverse);

    // The box around the set.
    ZtPoint low = position(*faces.items[0], 0), high = low;
    for (int i = 0; i < faces.count; ++i)
        for (int k = 0; k < faces.items[i]->vertices.count; ++k) {
            const ZtPoint& p = position(*faces.items[i], k);
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::fmin(low[axis], p[axis]);
                high[axis] = std::fmax(high[axis], p[axis]);
            }
        }
    ZtPoint corners[8];
    for (int c = 0; c < 8; ++c)
        corners[c] =
            ZtPoint(c & 1 ? high.x : low.x, c & 2 ? high.y : low.y, c & 4 ? high.z : low.z);
    bool lit[6];
    for (int f = 0; f < 6; ++f) {
        const ZtPoint n(BoxNormals[f][0], BoxNormals[f][1], BoxNormals[f][2]);
        lit[f] = n.dot(toLight) - n.dot(corners[BoxFaces[f][0]]) * l.w >= 0;
    }

    // Behind every face turned towards the light...
    for (int f = 0; f < 6; ++f) {
        if (!lit[f])
            continue;
        const ZtPoint inward(-BoxNormals[f][0], -BoxNormals[f][1], -BoxNormals[f][2]);
        if (!rectangle.keepAbove(corners[BoxFaces[f][0]], inward))
            return false;
    }
    // ...and inside the planes through the light and the box's silhouette.
    for (int f = 0; f < 6; ++f) {
        if (!lit[f])
            continue;
        for (int k = 0; k < 4; ++k) {
            const int a = BoxFaces[f][k], b = BoxFaces[f][(k + 1) % 4];
            if (lit[boxFaceAcross(f, a, b)])
                continue;
            const ZtPoint& pa = corners[a];
            ZtPoint normal = (corners[b] - pa).cross(pa * l.w - toLight);
            const float length = normal.length();
            if (!(length > 0))
                continue;
            normal *= 1 / length;
            if (!rectangle.keepAbove(pa, normal))
                return false;
        }
    }
    return true;
}

void ZagShadowFaceSet::drawVolume(const ZagShadowState& state) const {
    const ZaLightPosAttr& l = *state.bodyLight;
    const ZtPoint light = direction(l);
    const bool pointLight = l.w != 0;

    if (state.nearCap) {
        // The faces turned away from the light, reversed, pushed back when
        // the state asks for it.
        pushedAway(state.nearCapBias, [this] {
            for (int i = 0; i < faces.count; ++i) {
                const ZagShadowFace& face = *faces.items[i];
                if (face.lit)
                    continue;
                glBegin(GL_POLYGON);
                for (int k = face.vertices.count - 1; k >= 0; --k)
                    vertex(position(face, k));
                glEnd();
            }
        });
        // The lit faces lie on the very surfaces the scene drew, computed
        // along another path of the driver: always pushed back one step so
        // that they count as behind the surface, never as before it in some
        // pixels and behind it in others.
        if (!state.darkFacesOnly)
            pushedAway(true, [this] {
                for (int i = 0; i < faces.count; ++i) {
                    const ZagShadowFace& face = *faces.items[i];
                    if (!face.lit)
                        continue;
                    glBegin(GL_POLYGON);
                    for (int k = 0; k < face.vertices.count; ++k)
                        vertex(position(face, k));
                    glEnd();
                }
            });
    }

    for (int i = 0; i < faces.count; ++i) {
        const ZagShadowFace& face = *faces.items[i];
        const int count = face.vertices.count;
        if (face.lit) {
            if (state.darkFacesOnly)
                continue;
            if (state.farCap && pointLight) {
                glBegin(GL_POLYGON);
                for (int k = count - 1; k >= 0; --k)
                    vertexAtInfinity(position(face, k), light);
                glEnd();
            }
        } else if (state.farCap && pointLight) {
            glBegin(GL_POLYGON);
            for (int k = 0; k < count; ++k)
                vertexAtInfinity(position(face, k), light);
            glEnd();
        }
        if (!state.sides)
            continue;
        for (int k = 0; k < face.edges.count; ++k) {
            const ZagShadowEdge& e = face.edges.items[k];
            if (!e.open)
                continue;
            const ZtPoint& p0 = *e.vertex0;
            const ZtPoint& p1 = *e.vertex1;
            if (state.silhouetteLines) {
                glPushAttrib(GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT |
                             GL_STENCIL_BUFFER_BIT);
                glDisable(GL_STENCIL_TEST);
                ZgColorMask(true, true, true, true);
                glDisable(GL_DEPTH_TEST);
                ZagSetFlatColorPacked(0xff00ff, 255);
                glBegin(GL_LINE_STRIP);
                vertex(p0);
                vertex(p1);
                glEnd();
                glPopAttrib();
            }
            const ZtPoint& first = face.lit ? p1 : p0;
            const ZtPoint& second = face.lit ? p0 : p1;
            if (!pointLight) {
                glBegin(GL_TRIANGLES);
                vertex(first);
                vertex(second);
                glVertex4f(-light.x, -light.y, -light.z, 0);
                glEnd();
            } else {
                glBegin(GL_POLYGON);
                vertex(first);
                vertex(second);
                vertexAtInfinity(second, light);
                vertexAtInfinity(first, light);
                glEnd();
            }
        }
    }
}

// --- One body

void ZagShadowData::prepareForLight(ZagShadowState& state, const ZtCoordSystem& modelview) {
    ZtCoordSystem inverse;
    inverse.setAffineInverse(modelview);
    const ZaLightPosAttr& eye = *state.lightPosition;
    const float in[4] = {eye.x, eye.y, eye.z, eye.w};
    float l[4];
    ZtCoordSystem::transformVec4(l, in, inverse);
    const bool moved = std::fabs(l[0] - light.x) >= LightTolerance ||
                       std::fabs(l[1] - light.y) >= LightTolerance ||
                       std::fabs(l[2] - light.z) >= LightTolerance ||
                       std::fabs(l[3] - light.w) >= LightTolerance;
    if (moved)
        light.set(l[0], l[1], l[2], l[3]);
    state.inverseModelview = inverse.s;
    state.bodyLight = &light;
    for (int i = 0; i < sets.count; ++i)
        sets.items[i]->updateForLight(moved, state);
    state.inverseModelview = nullptr;  // the inverse lives on this call's stack
}

void ZagShadowData::drawVolumes(ZagShadowState& state) {
    state.bodyLight = &light;
    for (int i = 0; i < sets.count; ++i) {
        const ZagShadowFaceSet& set = *sets.items[i];
        const bool zPass = set.closed && !set.nearPlaneInside;
        if (zPass != state.zPassGroup)
            continue;
        if (!state.showVolumes) {
            set.drawVolume(state);
            continue;
        }
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        ZgColorMask(true, true, true, true);
        ZgSetColorOverride(0xff000000u, 0x3f000000u);
        const ZaLightDiffuseAttr* c = state.lightColor;
        ZagSetFlatColor(c ? c->red : 1, c ? c->green : 1, c ? c->blue : 1, 1);
        ZgSetBlendFunc(ZgBlendSrcAlpha, ZgBlendOneMinusSrcAlpha);
        set.drawVolume(state);
        ZgSetColorOverride(0, 0);
        glPopAttrib();
    }
}
