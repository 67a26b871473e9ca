// The software rectangle hit tests of the scene: every element is posed and
// projected as drawing places it, clipped at the near plane and against
// the rectangle, and reported to the callbacks with a hit record.
#include "scene/ZagScene.h"

#include "base/ZtPlaneSection.h"
#include "base/ZtPolygon.h"
#include "bodymap/ZaFrame.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagModel.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "graphics/ZgGL.h"

#include <cmath>

namespace {

// A box face or a bone polygon that kept a part inside the rectangle.
struct BoundingPolyHit_t {
    ZtDArray<ZtPoint> polygon;  // clipped, normalised device coordinates
    ZtPoint normal;
};

// A vertex inside the rectangle, whatever its depth.
struct BodyVertHit_t {
    ZagVertex* vertex;
    float depth;
};

}  // namespace

ZT_BITWISE_MOVABLE(BoundingPolyHit_t);

namespace {

// The point (x, y, z, 1) through the matrix and divided by w; a point at
// or behind the eye (w of 0 or below) lands at (0, 0, -2), behind the near
// plane.
ZtPoint projectPoint(const ZtPoint& p, const ZtCoordSystem& m) {
    const float* s = m.s;
    const float w = s[3] * p.x + s[7] * p.y + s[11] * p.z + s[15];
    if (!(w > 0))
        return ZtPoint(0, 0, -2);
    return ZtPoint((s[0] * p.x + s[4] * p.y + s[8] * p.z + s[12]) / w,
                   (s[1] * p.x + s[5] * p.y + s[9] * p.z + s[13]) / w,
                   (s[2] * p.x + s[6] * p.y + s[10] * p.z + s[14]) / w);
}

bool isFinite(const ZtPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A record whose point a degenerate matrix made non-finite is dropped, so
// that nothing downstream (pivots, markers) ever sees such a value.
void reportFace(ZagScene::HitFaceData_t& record, const ZagScene::HitTestParams& params) {
    if (isFinite(record.point) && std::isfinite(record.depth))
        params.faceCallback(record, params.clientData);
}

// The record of a clipped face: the average of its points, mapped back
// into the body's coordinates, and the average's depth.
void reportClippedFace(ZagAnim* animation, ZagBody* body, Zag_BodyElement* element, int index,
                       const ZtPoint& normal, ZtDArray<ZtPoint>& polygon,
                       const ZtCoordSystem& inverse, const ZagScene::HitTestParams& params) {
    ZtPoint sum;
    for (int i = 0; i < polygon.count; ++i)
        sum += polygon.items[i];
    sum *= 1.0f / static_cast<float>(polygon.count);
    ZagScene::HitFaceData_t record;
    record.animation = animation;
    record.body = body;
    record.element = element;
    record.elementIndex = index;
    record.normal = normal;
    ZtCoordSystem::transformPoint(record.point, sum, inverse);
    record.depth = sum.z;
    record.polygon = &polygon;
    reportFace(record, params);
}

// Box faces and bone polygons: point and depth from the first clipped
// point, no element and no polygon.
void reportPolygonHits(const ZtDArray<BoundingPolyHit_t>& hits, ZagAnim* animation, ZagBody* body,
                       const ZtCoordSystem& inverse, const ZagScene::HitTestParams& params) {
    for (int i = 0; i < hits.count; ++i) {
        const BoundingPolyHit_t& hit = hits.items[i];
        ZagScene::HitFaceData_t record;
        record.animation = animation;
        record.body = body;
        record.normal = hit.normal;
        ZtCoordSystem::transformPoint(record.point, hit.polygon.items[0], inverse);
        record.depth = hit.polygon.items[0].z;
        reportFace(record, params);
    }
}

// The positions of a vertex list as points.
void positionsOf(ZtDArray<ZtPoint>& out, ZagVertex* const* vertices, int count) {
    out.setSize(count);
    for (int i = 0; i < count; ++i)
        out.items[i] = *vertices[i];
}

// One polygon of corner positions through projectAndClipPolygon; a hit is
// appended with the normal.
void testBoundingPolygon(ZtDArray<BoundingPolyHit_t>& hits, const ZtDArray<ZtPoint>& points,
                         const ZtPoint& normal, const ZagScene::HitRegion& region) {
    BoundingPolyHit_t hit;
    ZagScene::projectAndClipPolygon(hit.polygon, points, region);
    if (hit.polygon.count == 0)
        return;
    hit.normal = normal;
    hits.append(hit);
}

// The six faces of the body's box, each with its outward axis.
void testBox(ZtDArray<BoundingPolyHit_t>& hits, ZagBody* body, const ZagScene::HitRegion& region) {
    if (!body->boundsValid)
        body->computeBounds();
    const float x0 = body->minX, x1 = body->maxX, y0 = body->minY, y1 = body->maxY;
    const float z0 = body->minZ, z1 = body->maxZ;
    const ZtPoint corners[8] = {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0},
                                {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}};
    static const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 6, 5, 1},
                                    {2, 4, 7, 3}, {5, 4, 2, 1}, {6, 0, 3, 7}};
    static const ZtPoint axes[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0},
                                    {1, 0, 0},  {0, 1, 0}, {0, -1, 0}};
    ZtDArray<ZtPoint> quad;
    quad.setSize(4);
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k)
            quad.items[k] = corners[faces[f][k]];
        testBoundingPolygon(hits, quad, axes[f], region);
    }
}

// A line element: each segment clipped at the near plane and to the
// rectangle; true when any segment keeps a part inside.
bool lineHit(ZtDArray<ZtPoint>& out, const ZagLine& line, const ZagScene::HitRegion& region) {
    ZtDArray<ZtPoint> segment;
    segment.setSize(2);
    for (int j = 0; j + 1 < line.vertices.count; ++j) {
        ZtPoint a = *line.vertices.items[j], b = *line.vertices.items[j + 1];
        ZtPoint pa = projectPoint(a, region.matrix), pb = projectPoint(b, region.matrix);
        if (pa.z >= 1 || pb.z >= 1)
            continue;
        if (!(pa.z > -1) && !(pb.z > -1))
            continue;
        if (!(pa.z > -1) || !(pb.z > -1)) {
            ZtPoint ca, cb;
            if (!ZtClipSegmentToHalfSpace(ca, cb, a, b, region.nearPoint, region.nearNormal))
                continue;
            pa = projectPoint(ca, region.matrix);
            pb = projectPoint(cb, region.matrix);
        }
        segment.items[0] = pa;
        segment.items[1] = pb;
        out.setSize(0);
        ZtClipPolygonToRect(out, segment, region.xmin, region.xmax, region.ymin, region.ymax);
        if (out.count > 0)
            return true;
    }
    return false;
}

// Polygons, strips and lines of the body, in list order.
void testElements(ZagAnim* animation, ZagBody* body, const ZagScene::HitRegion& region,
                  const ZtCoordSystem& inverse, const ZagScene::HitTestParams& params) {
    ZtDArray<ZtPoint> clipped;
    for (int i = 0; i < body->elementCount(); ++i) {
        Zag_BodyElement* e = body->element(i);
        switch (e->type) {
        case Zag_BodyElement::Polygon:
        case Zag_BodyElement::TexturedPolygon: {
            auto* p = static_cast<ZagPolygon*>(e);
            if (ZagScene::projectAndClipFace(clipped, p->vertices.items, p->vertices.count, region))
                reportClippedFace(animation, body, e, i, p->faceNormal, clipped, inverse, params);
            break;
        }
        case Zag_BodyElement::TMesh:
        case Zag_BodyElement::TexturedTMesh: {
            // The triangles of the strip as drawing makes them.
            auto* mesh = static_cast<ZagTMesh*>(e);
            ZagStripWalker walk(mesh->swaps.items, mesh->swaps.count, mesh->vertices.count);
            while (!walk.done()) {
                int a, b, c;
                walk.next(a, b, c);
                ZagVertex* const triangle[3] = {mesh->vertices.items[a], mesh->vertices.items[b],
                                                mesh->vertices.items[c]};
                if (!ZagScene::projectAndClipFace(clipped, triangle, 3, region))
                    continue;
                const ZtPoint normal =
                    c < mesh->faceNormals.count ? mesh->faceNormals.items[c] : ZtPoint();
                reportClippedFace(animation, body, e, i, normal, clipped, inverse, params);
            }
            break;
        }
        case Zag_BodyElement::Line:
            if (lineHit(clipped, *static_cast<ZagLine*>(e), region))
                reportClippedFace(animation, body, e, i, ZtPoint(), clipped, inverse, params);
            break;
        default: break;
        }
    }
}

// Every vertex inside the rectangle, its depth unchecked; reported after
// all were projected.
void testVertices(ZagAnim* animation, ZagBody* body, const ZagScene::HitRegion& region,
                  const ZagScene::HitTestParams& params) {
    ZtDArray<BodyVertHit_t> hits;
    for (int i = 0; i < body->vertices.count; ++i) {
        ZagVertex* v = body->vertices.items[i];
        const ZtPoint p = projectPoint(*v, region.matrix);
        if (p.x >= region.xmin && p.x <= region.xmax && p.y >= region.ymin && p.y <= region.ymax)
            hits.append(BodyVertHit_t{v, p.z});
    }
    for (int i = 0; i < hits.count; ++i) {
        ZagScene::HitVertexData_t record{animation, body, hits.items[i].vertex,
                                         hits.items[i].depth};
        params.vertexCallback(record, params.clientData);
    }
}

void testBones(ZagAnim* animation, ZagBody* body, const ZagScene::HitRegion& region,
               const ZtCoordSystem& inverse, const ZagScene::HitTestParams& params) {
    ZtDArray<ZtPoint> points;
    for (int b = 0; b < body->bones.count; ++b) {
        const ZagBone& bone = body->bones.items[b];
        ZtDArray<BoundingPolyHit_t> hits;
        for (int f = 0; f < bone.faces.count; ++f) {
            const ZagPolygon* face = bone.faces.items[f];
            positionsOf(points, face->vertices.items, face->vertices.count);
            testBoundingPolygon(hits, points, face->faceNormal, region);
        }
        reportPolygonHits(hits, animation, body, inverse, params);
    }
}

// The rest matrix posed by the body map at the current frame, then scaled.
void bodyMatrix(ZtCoordSystem& out, ZagAnim* animation, ZagBody* body) {
    out = body->restLocal;
    const ZaFrame* frame = animation->currentFrameValues(false);
    if (frame) {
        const ZaWritableBodyMapWrapper ref = animation->bodyMapFor(body->id());
        if (ref.bodyMap)
            ZagAnim::applyBodyMap(out, *frame, ref);
    }
    const float s = body->scale();
    out.scaleLocal(s, s, s);
}

// The near plane of the clip volume in the body's coordinates, its normal
// pointing into the volume.
void nearPlaneOf(ZagScene::HitRegion& region, const ZtCoordSystem& inverse) {
    static const ZtPoint corners[4] = {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
    ZtDArray<ZtPoint> quad;
    quad.setSize(4);
    for (int k = 0; k < 4; ++k)
        quad.items[k] = projectPoint(corners[k], inverse);
    region.nearPoint = quad.items[0];
    ZtPolygonNormal(region.nearNormal, quad);
    // A mirroring body matrix turns the corners' winding around; the
    // centre of the volume must stay on the kept side.
    const ZtPoint centre = projectPoint(ZtPoint(0, 0, 0), inverse);
    if ((centre - region.nearPoint).dot(region.nearNormal) < 0)
        region.nearNormal = -region.nearNormal;
}

}  // namespace

// --- The walk

void ZagScene::hitTestRect(int vx0, int vx1, int vy0, int vy1, int rx0, int ry0, int rx1, int ry1,
                           bool cullBackFaces, bool useOverlayFlag, FaceHitCallback faceCallback,
                           VertexHitCallback vertexCallback, void* clientData) {
    float projection[16], modelview[16];
    ZgGetProjectionMatrix(projection);
    ZgGetModelviewMatrix(modelview);
    ZtCoordSystem matrix;
    matrix.setConcatenation(ZtCoordSystem(modelview), ZtCoordSystem(projection));
    hitTestRectThrough(matrix, vx0, vx1, vy0, vy1, rx0, ry0, rx1, ry1, cullBackFaces,
                       useOverlayFlag, faceCallback, vertexCallback, clientData);
}

void ZagScene::hitTestRectThrough(const ZtCoordSystem& matrix, int vx0, int vx1, int vy0, int vy1,
                                  int rx0, int ry0, int rx1, int ry1, bool cullBackFaces,
                                  bool useOverlayFlag, FaceHitCallback faceCallback,
                                  VertexHitCallback vertexCallback, void* clientData) {
    // Corners at pixel centres in normalised device coordinates.
    const float w = static_cast<float>(vx1 - vx0 + 1), h = static_cast<float>(vy1 - vy0 + 1);
    auto ndcX = [&](int x) { return (static_cast<float>(x - vx0) + 0.5f) * 2 / w - 1; };
    auto ndcY = [&](int y) { return (static_cast<float>(y - vy0) + 0.5f) * 2 / h - 1; };
    const float x0 = ndcX(rx0), x1 = ndcX(rx1), y0 = ndcY(ry0), y1 = ndcY(ry1);
    hitTestNdc(this, true, cullBackFaces, useOverlayFlag && highlightOverlay, matrix, faceCallback,
               x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0,
               vertexCallback, clientData);
}

void ZagScene::hitTestNdc(ZagAnim* animation, bool checkPickable, bool cullBackFaces,
                          bool includeHighlighted, const ZtCoordSystem& matrix,
                          FaceHitCallback faceCallback, float xmin, float ymin, float xmax,
                          float ymax, VertexHitCallback vertexCallback, void* clientData) {
    HitTestParams params;
    params.checkPickable = checkPickable;
    params.xmin = xmin;
    params.ymin = ymin;
    params.xmax = xmax;
    params.ymax = ymax;
    params.cullBackFaces = cullBackFaces;
    params.includeHighlighted = includeHighlighted;
    params.faceCallback = faceCallback;
    params.vertexCallback = vertexCallback;
    params.clientData = clientData;
    hitTestAnimation(animation, params, matrix);
}

void ZagScene::hitTestAnimation(ZagAnim* animation, HitTestParams params,
                                const ZtCoordSystem& matrix) {
    if (!animation || animation->hidden)
        return;
    ZtCoordSystem m;
    m.setConcatenation(animation->transform, matrix);
    ZagModel* model = animation->model();
    if (!(params.checkPickable && !animation->isPickable()) &&
        (animation->skinShown || animation->bonesShown) && model &&
        (!animation->hasFrames() || animation->currentFrameValues(false))) {
        ZagBody* root = model->body(0);
        if (root)
            for (int i = 0; i < root->children.count; ++i)
                hitTestBody(animation, root->children.items[i], params, m);
    }
    // A copy: a callback may not change the tree, but the walk must not
    // depend on that.
    const std::vector<ZagAnim*> children = animation->children;
    for (ZagAnim* child : children)
        if (!child->parentBody)
            hitTestAnimation(child, params, m);
}

void ZagScene::hitTestBody(ZagAnim* animation, ZagBody* body, HitTestParams params,
                           const ZtCoordSystem& matrix) {
    ZtCoordSystem local;
    bodyMatrix(local, animation, body);
    HitRegion region;
    region.matrix.setConcatenation(local, matrix);
    region.xmin = params.xmin;
    region.ymin = params.ymin;
    region.xmax = params.xmax;
    region.ymax = params.ymax;
    region.cullBackFaces = params.cullBackFaces;
    ZtCoordSystem inverse;
    inverse.setInverse(region.matrix);
    nearPlaneOf(region, inverse);

    const ZagAnimBodyData_t* entry = animation->bodyEntry(body->id());
    const bool skipped = entry && entry->highlighted && !params.includeHighlighted;
    if (!skipped) {
        const bool boxMode = animation->display.displayMode == 2;
        bool testSkin = true;
        ZtDArray<BoundingPolyHit_t> boxHits;
        // The box does not follow a deformation, so deforming bodies are
        // tested element by element unless they are shown as boxes.
        if (body->effectVertices.count == 0 || boxMode) {
            testBox(boxHits, body, region);
            testSkin = boxHits.count > 0;
        }
        bool testBoneFaces = true;
        if (testSkin && animation->skinShown) {
            if (boxMode) {
                if (params.faceCallback)
                    reportPolygonHits(boxHits, animation, body, inverse, params);
                else
                    testBoneFaces = false;
            } else {
                if (params.faceCallback)
                    testElements(animation, body, region, inverse, params);
                if (params.vertexCallback)
                    testVertices(animation, body, region, params);
            }
        }
        if (testBoneFaces && params.faceCallback && animation->bonesShown)
            testBones(animation, body, region, inverse, params);
    }

    for (int i = 0; i < body->children.count; ++i)
        hitTestBody(animation, body->children.items[i], params, region.matrix);
    if (entry) {
        for (ZagAnim* child : entry->childAnimations.items())
            hitTestAnimation(child, params, region.matrix);
    }
}

// --- Clipping

bool ZagScene::clipPolygonAtNearPlane(ZtDArray<ZtPoint>& out, const ZtArray<ZtPoint>& points,
                                      const ZtPoint& planePoint, const ZtPoint& planeNormal) {
    ZtPlaneSection section(planePoint, planeNormal);
    section.splitPolygon(points, nullptr);
    if (section.pieces.count == 0)
        return false;
    const ZtDArray<int>& indices = section.pieces.items[0].indices;
    out.setSize(indices.count);
    for (int i = 0; i < indices.count; ++i)
        out.items[i] = section.points.items[indices.items[i]].point;
    return true;
}

bool ZagScene::projectAndClipFace(ZtDArray<ZtPoint>& out, ZagVertex* const* vertices, int count,
                                  const HitRegion& region) {
    ZtDArray<ZtPoint> points;
    points.setSize(count);
    bool anyInFront = false, anyBehind = false;
    for (int i = 0; i < count; ++i) {
        points.items[i] = projectPoint(*vertices[i], region.matrix);
        const float z = points.items[i].z;
        if (!(z < 1))
            return false;
        if (z > -1)
            anyInFront = true;
        else
            anyBehind = true;
    }
    if (!anyInFront)
        return false;
    if (anyBehind) {
        ZtDArray<ZtPoint> body, kept;
        positionsOf(body, vertices, count);
        if (!clipPolygonAtNearPlane(kept, body, region.nearPoint, region.nearNormal))
            return false;
        points.setSize(kept.count);
        for (int i = 0; i < kept.count; ++i)
            points.items[i] = projectPoint(kept.items[i], region.matrix);
    }
    if (region.cullBackFaces) {
        if (points.count < 3)
            return false;
        // Twice the signed area by consecutive corners; above 0 the polygon
        // runs clockwise on the screen and faces away.
        float s = 0;
        for (int i = 0; i + 2 < points.count; ++i) {
            const ZtPoint &a = points.items[i], &b = points.items[i + 1], &c = points.items[i + 2];
            s += (a.x - b.x) * (c.y - b.y) - (a.y - b.y) * (c.x - b.x);
        }
        if (s > 0)
            return false;
    }
    out.setSize(0);
    ZtClipPolygonToRect(out, points, region.xmin, region.xmax, region.ymin, region.ymax);
    return out.count > 0;
}

void ZagScene::projectAndClipPolygon(ZtDArray<ZtPoint>& out, const ZtArray<ZtPoint>& points,
                                     const HitRegion& region) {
    out.setSize(0);
    ZtDArray<ZtPoint> projected;
    projected.setSize(points.count);
    bool anyBehind = false, allBehind = true;
    for (int i = 0; i < points.count; ++i) {
        projected.items[i] = projectPoint(points.items[i], region.matrix);
        if (projected.items[i].z > -1)
            allBehind = false;
        else
            anyBehind = true;
    }
    if (points.count == 0 || allBehind)
        return;
    if (anyBehind) {
        ZtDArray<ZtPoint> kept;
        if (!clipPolygonAtNearPlane(kept, points, region.nearPoint, region.nearNormal))
            return;
        projected.setSize(kept.count);
        for (int i = 0; i < kept.count; ++i)
            ZtCoordSystem::transformPoint(projected.items[i], kept.items[i], region.matrix);
    }
    ZtClipPolygonToRect(out, projected, region.xmin, region.xmax, region.ymin, region.ymax);
}
