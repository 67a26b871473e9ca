// Vertex visitors: one operation applied to vertex after vertex by the walks
// over a body's geometry. Changing visitors localise vertices into a frame
// and move them into a pose with their flex effects applied; read-only
// visitors measure a bounding box or the largest distance from a point.
// None owns what its pointers point to.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "base/ZtPoint.h"
#include "model/ZaVertex.h"

class ZaVertexVisitor {
public:
    virtual ~ZaVertexVisitor() = default;
    virtual void visit(ZaVertex& v) = 0;
};

class ZaConstVertexVisitor {
public:
    virtual ~ZaConstVertexVisitor() = default;
    virtual void visit(const ZaVertex& v) = 0;
};

// Lets a read-only visitor take part in a walk over changeable vertices.
class ToConstVertexVisitor : public ZaVertexVisitor {
public:
    explicit ToConstVertexVisitor(ZaConstVertexVisitor* targetValue) : target(targetValue) {}
    void visit(ZaVertex& v) override { target->visit(v); }

    ZaConstVertexVisitor* target;
};

// Transforms every vertex by a 4x4 column-major matrix (ZaVertex::transform:
// no division by w).
class LocalizeVisitor : public ZaVertexVisitor {
public:
    explicit LocalizeVisitor(const float* matrixValue) : matrix(matrixValue) {}
    void visit(ZaVertex& v) override { v.transform(matrix); }

    const float* matrix;   // 16 floats
};

// Moves the vertices of body bodyId: without effects, P becomes move x P.
// With effects, each flex effect of weight w adds w (flex x P - P) and each
// flex2 effect naming body o adds w (Q - P), where Q is where P would go if
// it were fixed to body o while o moves from fromTransforms[o] to
// toTransforms[o], seen in the frame of the vertex's own body (each frame
// taken as rigid); move is applied to the sum. fromTransforms and
// toTransforms hold one global transform per body id; a flex2 effect
// naming a body outside them (or a bodyId outside them) is ignored.
class MoveVisitor : public ZaVertexVisitor {
public:
    MoveVisitor(int bodyIdValue, const ZtCoordSystem* moveValue, const ZtCoordSystem* flexValue,
                const ZtArray<ZtCoordSystem>* from, const ZtArray<ZtCoordSystem>* to,
                bool applyEffectsValue)
        : bodyId(bodyIdValue),
          move(moveValue),
          flex(flexValue),
          fromTransforms(from),
          toTransforms(to),
          applyEffects(applyEffectsValue) {}
    void visit(ZaVertex& v) override;

    int bodyId;
    const ZtCoordSystem* move;
    const ZtCoordSystem* flex;
    const ZtArray<ZtCoordSystem>* fromTransforms;
    const ZtArray<ZtCoordSystem>* toTransforms;
    bool applyEffects;
};

// Widens the box to take in every vertex (a coordinate that is not a
// number changes nothing). Start the minima at the largest float and the
// maxima at its negative.
class BoundingBoxVisitor : public ZaConstVertexVisitor {
public:
    BoundingBoxVisitor(float* xMin, float* xMax, float* yMin, float* yMax, float* zMin,
                       float* zMax)
        : xmin(xMin), xmax(xMax), ymin(yMin), ymax(yMax), zmin(zMin), zmax(zMax) {}
    void visit(const ZaVertex& v) override;

    float *xmin, *xmax, *ymin, *ymax, *zmin, *zmax;
};

// Raises *maximum to the largest distance of a vertex from the centre.
class FurthestDistanceVisitor : public ZaConstVertexVisitor {
public:
    FurthestDistanceVisitor(float* maximumValue, const ZtPoint& centreValue)
        : maximum(maximumValue), centre(centreValue) {}
    void visit(const ZaVertex& v) override;

    float* maximum;
    ZtPoint centre;
};
