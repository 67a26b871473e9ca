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

#include <algorithm>
#include <cfloat>
#include <vector>

namespace {

struct VertexInfo {
    ZagVertex* vertex;  // not owned; its normal stays as it was until the end
    int body;           // the slot (= id) of the body holding it
    ZtPoint sum;        // being accumulated, in world orientation
};

// The box of a body's vertices in the world; NaN coordinates are left out.
struct WorldBox {
    ZtPoint lo{FLT_MAX, FLT_MAX, FLT_MAX};
    ZtPoint hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    void add(const ZtPoint& p) {
        lo = ZtPoint(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = ZtPoint(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // p lies within margin of the box.
    bool holds(const ZtPoint& p, float margin) const {
        return p.x >= lo.x - margin && p.x <= hi.x + margin && p.y >= lo.y - margin &&
               p.y <= hi.y + margin && p.z >= lo.z - margin && p.z <= hi.z + margin;
    }
    // The boxes come within margin of each other.
    bool meets(const WorldBox& o, float margin) const {
        return lo.x <= o.hi.x + margin && o.lo.x <= hi.x + margin && lo.y <= o.hi.y + margin &&
               o.lo.y <= hi.y + margin && lo.z <= o.hi.z + margin && o.lo.z <= hi.z + margin;
    }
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

// W(body) = W(parent) x rest local, down from the root's children (the
// root counts as identity); the bodies' scales are left out. A body whose
// id has no slot still passes its matrix down.
void restWorldMatrices(ZagBody* root, std::vector<ZtCoordSystem>& out) {
    std::vector<ZtCoordSystem> path;  // the matrices of the open bodies
    root->walkSubtree(
        [&](ZagBody* b) {
            if (b == root) {
                path.emplace_back();
                return ZtWalkStep::Into;
            }
            ZtCoordSystem world;
            world.setConcatenation(b->restLocal, path.back());
            if (b->id() >= 0 && b->id() < static_cast<int>(out.size()))
                out[b->id()] = world;
            path.push_back(world);
            return ZtWalkStep::Into;
        },
        [&](ZagBody*) { path.pop_back(); });
}

// For each body, the other bodies whose boxes come within margin of its
// box. A sweep along x over the boxes that hold vertices tests only the
// pairs that overlap in x, so that a model of many bodies apart from one
// another is not a test of every pair.
std::vector<std::vector<const WorldBox*>> nearBoxes(const std::vector<WorldBox>& boxes,
                                                    float margin) {
    std::vector<int> order;
    for (size_t i = 1; i < boxes.size(); ++i)
        if (boxes[i].lo.x <= boxes[i].hi.x)
            order.push_back(static_cast<int>(i));
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return boxes[a].lo.x < boxes[b].lo.x; });
    std::vector<std::vector<const WorldBox*>> near(boxes.size());
    std::vector<int> open;  // boxes that may still meet the ones to come
    for (int i : order) {
        const WorldBox& box = boxes[static_cast<size_t>(i)];
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](int j) { return boxes[j].hi.x + margin < box.lo.x; }),
                   open.end());
        for (int j : open)
            if (boxes[j].meets(box, margin)) {
                near[static_cast<size_t>(i)].push_back(&boxes[static_cast<size_t>(j)]);
                near[static_cast<size_t>(j)].push_back(&box);
            }
        open.push_back(i);
    }
    return near;
}

}  // namespace

void ZagModel::combineNormals() {
    ZagBody* root = body(0);
    if (!root)
        return;
    std::vector<ZtCoordSystem> world(static_cast<size_t>(bodies.count));
    restWorldMatrices(root, world);

    // Only a vertex near another body's box can be near one of its
    // vertices: the others keep their own normal (turned to the world and
    // back, as a vertex without partners would) and stay out of the search.
    const float margin = 4 * NormalTolerance;
    std::vector<WorldBox> boxes(static_cast<size_t>(bodies.count));
    int total = 0;
    for (int i = 1; i < bodies.count; ++i)
        if (const ZagBody* b = bodies.items[i]) {
            total += b->vertices.count;
            for (int k = 0; k < b->vertices.count; ++k) {
                ZtPoint p;
                ZtCoordSystem::transformPoint(p, *b->vertices.items[k], world[i]);
                boxes[i].add(p);
            }
        }
    ZtDArray<ZtPoint> points;
    ZtDArray<VertexInfo> infos;
    points.setSize(total);  // room for all; only what is used is touched
    infos.setSize(total);
    int n = 0;
    const std::vector<std::vector<const WorldBox*>> nearOf = nearBoxes(boxes, margin);
    for (int i = 1; i < bodies.count; ++i) {
        const ZagBody* b = bodies.items[i];
        if (!b)
            continue;
        const std::vector<const WorldBox*>& near = nearOf[static_cast<size_t>(i)];
        for (int k = 0; k < b->vertices.count; ++k) {
            ZagVertex* v = b->vertices.items[k];
            ZtPoint p;
            ZtCoordSystem::transformPoint(p, *v, world[i]);
            bool nearOther = false;
            for (size_t m = 0; m < near.size() && !nearOther; ++m)
                nearOther = near[m]->holds(p, margin);
            const ZtPoint normal = rotated(world[i], v->normal);
            if (!nearOther) {
                v->setNormal(rotatedBack(world[i], normal));
                continue;
            }
            points.items[n] = p;
            infos.items[n] = VertexInfo{v, i, normal};
            ++n;
        }
    }
    points.setSize(n);
    infos.setSize(n);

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
