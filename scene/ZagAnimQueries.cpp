// Posed geometry of one body of the animated model: its vertex effects
// evaluated for a frame, the nearest vertex to a point, the closest point
// of its faces as weights of a triangle, and back from weights to a point.
#include "scene/ZagAnim.h"

#include "base/ZtPolygon.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagBodyFaceIterator.h"
#include "drawing/ZagModel.h"
#include "drawing/ZagVertex.h"

void ZagAnim::evaluateBodyEffects(ZagBody* body, const ZaFrame* frame, int start, int count) {
    if (!body)
        return;
    if (model_)
        poseBodies(model_->body(0), frame);
    applySliders(frame);
    ZtCoordSystem flex;
    const bool hasFlex = frame && poseMatrix(flex, body, frame);
    body->applyVertexEffectsRange(start, count, hasFlex ? &flex : nullptr);
}

void ZagAnim::evaluateAllBodyEffects(ZagBody* body, const ZaFrame* frame) {
    if (body)
        evaluateBodyEffects(body, frame, 0, body->effectVertices.count);
}

ZagVertex* ZagAnim::nearestVertex(const ZtPoint& p, ZagBody* body, const ZaFrame* frame) {
    if (!body || body->vertices.count == 0)
        return nullptr;
    evaluateAllBodyEffects(body, frame);
    ZagVertex* nearest = nullptr;
    float best = 0;
    for (int i = 0; i < body->vertices.count; ++i) {
        ZagVertex* v = body->vertices.items[i];
        const ZtPoint d = *v - p;
        const float squared = d.dot(d);
        if (!nearest || squared < best) {
            nearest = v;
            best = squared;
        }
    }
    return nearest;
}

void ZagAnim::closestPointWeights(ZagVertex* triangle[3], ZtPoint& weights, float& side,
                                  const ZtPoint& p, ZagBody* body, const ZaFrame* frame) {
    for (int k = 0; k < 3; ++k)
        triangle[k] = nullptr;
    weights = ZtPoint();
    side = 0;
    if (!body)
        return;
    if (frame)
        evaluateAllBodyEffects(body, frame);
    const ZtPoint closest = ZagClosestPointOnBody(*body, p, &side, triangle);
    // Without faces the triangle stays empty: there is nothing to weigh.
    if (!triangle[0])
        return;
    ZtBarycentric(weights, closest, *triangle[0], *triangle[1], *triangle[2]);
}

void ZagAnim::pointFromWeights(ZtPoint& out, ZagBody* body, const ZaFrame* frame,
                               ZagVertex* const triangle[3], const ZtPoint& weights) {
    if (frame)
        evaluateAllBodyEffects(body, frame);
    out = ZtPoint();
    for (int k = 0; k < 3; ++k)
        if (triangle[k])
            out += *triangle[k] * weights[k];
}

bool ZagAnim::effectVertexPosition(ZtPoint& out, const ZaFrame* frame, ZagBody* body, int index) {
    if (!body || index < 0 || index >= body->effectVertices.count)
        return false;
    evaluateBodyEffects(body, frame, index, 1);
    out = *body->effectVertices.items[index].vertex;
    return true;
}
