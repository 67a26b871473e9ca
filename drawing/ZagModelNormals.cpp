// Combining the normals of coincident vertices of different bodies. Where
// two bodies of a skinned model meet, their skins share a seam of vertices
// at the same places; each body sums its normals from its own faces only,
// which would show the seam as a crease. Every vertex therefore also takes
// the normals of the vertices of other bodies within NormalTolerance of it,
// all compared in the rest pose and in world orientation.
#include "drawing/ZagModel.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtSortedBoxNearestFunc.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagVertex.h"

#include <vector>

namespace {

struct VertexInfo {
    ZagVertex* vertex;  // not owned; its normal stays as it was until the end
    int body;           // the slot (= id) of the body holding it
    ZtPoint sum;        // being accumulated, in world orientation
};

ZtPoint rotated(const ZtCoordSystem& m, const ZtPoint& v) {
    const float* s = m.s;
    return ZtPoint(s[0] * v.x + s[4] * v.y + s[8] * v.z, s[1] * v.x + s[5] * v.y + s[9] * v.z,
                   s[2] * v.x + s[6] * v.y + s[10] * v.z);
}

// Adds each record's world normal to the other's sum when they belong to
// different bodies. The world normals are formed again for each pair (pairs
// are few next to vertices, and the records stay small).
class VertexNormalCombiner {
public:
    VertexNormalCombiner(ZtDArray<VertexInfo>& infos, const std::vector<ZtCoordSystem>& world)
        : infos_(&infos), world_(&world) {}
    void operator()(int a, int b) const {
        VertexInfo& va = infos_->items[a];
        VertexInfo& vb = infos_->items[b];
        if (va.body == vb.body)
            return;
        va.sum += rotated((*world_)[static_cast<size_t>(vb.body)], vb.vertex->normal);
        vb.sum += rotated((*world_)[static_cast<size_t>(va.body)], va.vertex->normal);
    }

private:
    ZtDArray<VertexInfo>* infos_;
    const std::vector<ZtCoordSystem>* world_;
};

ZtPoint rotatedBack(const ZtCoordSystem& m, const ZtPoint& v) {
    const float* s = m.s;
    return ZtPoint(s[0] * v.x + s[1] * v.y + s[2] * v.z, s[4] * v.x + s[5] * v.y + s[6] * v.z,
                   s[8] * v.x + s[9] * v.y + s[10] * v.z);
}

// W(body) = W(parent) x rest local, down from the root (identity); the
// bodies' scales are left out.
void restWorldMatrices(ZagBody* b, const ZtCoordSystem& parentWorld,
                       std::vector<ZtCoordSystem>& out) {
    ZtCoordSystem world;
    world.setConcatenation(b->restLocal, parentWorld);
    if (b->id() >= 0 && b->id() < static_cast<int>(out.size()))
        out[b->id()] = world;
    for (int i = 0; i < b->numChildren(); ++i)
        restWorldMatrices(b->childBody(i), world, out);
}

}  // namespace

void ZagModel::combineNormals() {
    ZagBody* root = body(0);
    if (!root)
        return;
    std::vector<ZtCoordSystem> world(static_cast<size_t>(bodies.count));
    for (int i = 0; i < root->numChildren(); ++i)
        restWorldMatrices(root->childBody(i), ZtCoordSystem(), world);

    int total = 0;
    for (int i = 1; i < bodies.count; ++i)
        if (bodies.items[i])
            total += bodies.items[i]->vertices.count;
    ZtDArray<ZtPoint> points;
    ZtDArray<VertexInfo> infos;
    points.setSize(total);
    infos.setSize(total);
    int n = 0;
    for (int i = 1; i < bodies.count; ++i) {
        const ZagBody* b = bodies.items[i];
        for (int k = 0; b && k < b->vertices.count; ++k, ++n) {
            ZagVertex* v = b->vertices.items[k];
            ZtCoordSystem::transformPoint(points.items[n], *v, world[i]);
            infos.items[n] = VertexInfo{v, i, rotated(world[i], v->normal)};
        }
    }

    ZtSortedBoxNearestFunc<ZtDArray<ZtPoint>> nearest(points);
    nearest(VertexNormalCombiner(infos, world), NormalTolerance);

    for (int k = 0; k < infos.count; ++k) {
        const VertexInfo& info = infos.items[k];
        info.vertex->setNormal(rotatedBack(world[info.body], info.sum));
    }
}

void ZagModel::recombineNormals() {
    combineNormals();
    for (int i = 1; i < bodies.count; ++i)
        if (ZagBody* b = bodies.items[i]) {
            b->normalizeVertexNormals();
            b->captureEffectVertexBases();
        }
}
