// Matrices and box corners of (animation, body) pairs from several
// animations of one tree, in the space of the animation asked: the pairs
// are grouped by animation, each group posed at its own frame through the
// memoised body matrices, then carried into the target's space through
// the top of the tree.
#include "scene/ZagAnim.h"

#include "base/ZtPolygon.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"

#include <algorithm>
#include <cfloat>
#include <functional>
#include <vector>

namespace {

// Which frame a group's animation is posed at (null: at rest); false
// leaves the group out. offset: the frame offsets from it up to the root.
using FrameChoice = std::function<bool(const ZagAnim& a, int offset, const ZaFrame*& frame)>;

// The sum of the frame offsets from a up to, not including, ancestor;
// false when a does not lie under ancestor (or is it). The walk ends at
// the top of a's tree, and at an animation met twice (a parent chain that
// loops back).
bool offsetUpTo(const ZagAnim* a, const ZagAnim* ancestor, int& offset) {
    std::vector<const ZagAnim*> seen;
    offset = 0;
    for (const ZagAnim* p = a; p; p = p->parentAnim) {
        if (p == ancestor)
            return true;
        for (const ZagAnim* q : seen)
            if (q == p)
                return false;
        seen.push_back(p);
        offset += p->frameOffset;
    }
    return false;
}

// The top of a's tree; null when its parent chain loops back.
const ZagAnim* topOf(const ZagAnim* a) {
    std::vector<const ZagAnim*> seen;
    for (const ZagAnim* p = a; p; p = p->parentAnim) {
        for (const ZagAnim* q : seen)
            if (q == p)
                return nullptr;
        seen.push_back(p);
    }
    return seen.empty() ? nullptr : seen.back();
}

struct PairGroup {
    ZagAnim* anim;
    std::vector<int> positions;  // in the input, in order
};

// The pairs by animation, in order of first appearance.
std::vector<PairGroup> groupByAnimation(const ZtArray<ZagAnimBody_t>& pairs) {
    std::vector<PairGroup> groups;
    for (int k = 0; k < pairs.count; ++k) {
        ZagAnim* a = pairs.items[k].anim;
        PairGroup* group = nullptr;
        for (PairGroup& g : groups)
            if (g.anim == a)
                group = &g;
        if (!group) {
            groups.push_back(PairGroup{a, {}});
            group = &groups.back();
        }
        group->positions.push_back(k);
    }
    return groups;
}

// Every pair invalid with the identity.
void resetOutputs(ZtArray<ZtCoordSystem>& matrices, ZtDArray<bool>& valid, int n) {
    matrices.setSize(0);
    matrices.setSizeFill(n, ZtIdentityCoordSystem);
    valid.setSize(0);
    valid.setSizeFill(n, false);
}

// root null: the top of the target's tree.
void computeMatrices(const ZagAnim& target, ZtArray<ZtCoordSystem>& matrices, ZtDArray<bool>& valid,
                     const ZtArray<ZagAnimBody_t>& pairs, const ZagAnim* root,
                     const FrameChoice& choose) {
    resetOutputs(matrices, valid, pairs.count);
    const ZagAnim* top = topOf(&target);
    if (!top)
        return;
    if (!root)
        root = top;
    ZtCoordSystem targetToTop, topToTarget;
    ZagAnim::relativeCurrentMatrix(top, targetToTop, &target);
    topToTarget.setRigidInverse(targetToTop);

    for (const PairGroup& group : groupByAnimation(pairs)) {
        const ZagAnim* a = group.anim;
        int offset = 0, unused = 0;
        if (!a || !offsetUpTo(a, root, offset) || !offsetUpTo(a, top, unused))
            continue;
        const ZagModel* model = a->model();
        if (!model)
            continue;
        const ZaFrame* frame = nullptr;
        if (!choose(*a, offset, frame))
            continue;

        ZtArray<ZtCoordSystem> bodyMatrices;
        ZtArray<bool> done;
        bodyMatrices.setSizeFill(model->bodies.count, ZtIdentityCoordSystem);
        done.setSizeFill(model->bodies.count, false);
        auto ownBody = [&](int k) {
            ZagBody* b = pairs.items[k].body;
            return b && model->body(b->id()) == b ? b : nullptr;
        };
        for (int k : group.positions)
            if (ZagBody* b = ownBody(k))
                a->computeBodyMatrix(b, frame, bodyMatrices, done);

        ZtCoordSystem toTop, toTarget;
        ZagAnim::relativeCurrentMatrix(top, toTop, a);
        toTarget.setConcatenation(toTop, topToTarget);
        for (int k : group.positions) {
            ZagBody* b = ownBody(k);
            if (!b || !done.items[b->id()])
                continue;
            matrices.items[k].setConcatenation(bodyMatrices.items[b->id()], toTarget);
            valid.items[k] = true;
        }
    }
}

bool choiceAtFrame(const ZagAnim& a, int frame, const ZaFrame*& out) {
    // With body maps and frames only a stored frame poses the bodies;
    // without body maps the frame does not matter.
    out = a.hasFrames() ? a.frameByNumber(frame) : nullptr;
    return !(a.bodyMaps() && a.hasFrames()) || out;
}

bool choiceAtCurrentFrame(const ZagAnim& a, const ZaFrame*& out) {
    out = a.hasFrames() ? a.currentFrameValues(false) : nullptr;
    return !(a.bodyMaps() && a.hasFrames()) || out;
}

void boxCorners(ZtArray<ZtPoint>& corners, const ZtArray<ZagAnimBody_t>& pairs,
                const ZtArray<ZtCoordSystem>& matrices, const ZtDArray<bool>& valid) {
    corners.setSize(8 * pairs.count);
    int written = 0;
    ZtArray<ZtPoint> box;
    for (int k = 0; k < pairs.count; ++k) {
        if (!valid.items[k])
            continue;
        ZagBody* b = pairs.items[k].body;
        if (b->elementCount() == 0 && b->bones.count == 0) {
            ZtBoxCorners(box, -1, -1, -1, 1, 1, 1);
        } else {
            if (!b->boundsValid)
                b->computeBounds();
            ZtBoxCorners(box, b->minX, b->minY, b->minZ, b->maxX, b->maxY, b->maxZ);
        }
        for (int i = 0; i < 8; ++i)
            ZtCoordSystem::transformPoint(corners.items[written++], box.items[i],
                                          matrices.items[k]);
    }
    corners.setSize(written);
}

}  // namespace

void ZagAnim::bodyMatricesAtFrame(ZtArray<ZtCoordSystem>& matrices, ZtDArray<bool>& valid,
                                  const ZtArray<ZagAnimBody_t>& pairs, ZagAnim* root, int frame) {
    if (!root) {
        resetOutputs(matrices, valid, pairs.count);
        return;
    }
    computeMatrices(*this, matrices, valid, pairs, root,
                    [frame](const ZagAnim& a, int offset, const ZaFrame*& out) {
                        return choiceAtFrame(a, frame - offset, out);
                    });
}

void ZagAnim::bodyMatrices(ZtArray<ZtCoordSystem>& matrices, ZtDArray<bool>& valid,
                           const ZtArray<ZagAnimBody_t>& pairs) {
    computeMatrices(
        *this, matrices, valid, pairs, nullptr,
        [](const ZagAnim& a, int, const ZaFrame*& out) { return choiceAtCurrentFrame(a, out); });
}

void ZagAnim::bodyBoxCornersAtFrame(ZtArray<ZtPoint>& corners, const ZtArray<ZagAnimBody_t>& pairs,
                                    ZagAnim* root, int frame) {
    ZtArray<ZtCoordSystem> matrices;
    ZtDArray<bool> valid;
    bodyMatricesAtFrame(matrices, valid, pairs, root, frame);
    boxCorners(corners, pairs, matrices, valid);
}

void ZagAnim::bodyBoxCorners(ZtArray<ZtPoint>& corners, const ZtArray<ZagAnimBody_t>& pairs) {
    ZtArray<ZtCoordSystem> matrices;
    ZtDArray<bool> valid;
    bodyMatrices(matrices, valid, pairs);
    boxCorners(corners, pairs, matrices, valid);
}

bool ZagAnim::bodiesBoxAtFrame(ZtArray<ZtPoint>& box, const ZtArray<ZagAnimBody_t>& pairs,
                               ZagAnim* root, int frame) {
    box.setSize(8);
    ZtArray<ZtPoint> corners;
    bodyBoxCornersAtFrame(corners, pairs, root, frame);
    if (corners.count == 0)
        return false;
    float x0 = FLT_MAX, y0 = FLT_MAX, z0 = FLT_MAX;
    float x1 = -FLT_MAX, y1 = -FLT_MAX, z1 = -FLT_MAX;
    for (int i = 0; i < corners.count; ++i) {
        const ZtPoint& p = corners.items[i];
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        z0 = std::min(z0, p.z);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
        z1 = std::max(z1, p.z);
    }
    ZtBoxCorners(box, x0, y0, z0, x1, y1, z1);
    return true;
}
