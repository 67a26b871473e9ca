#include "drawing/ZagBoneReshape.h"

#include "base/ZtMemoryRefusal.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagBone.h"
#include "drawing/ZagModel.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagVertex.h"

#include <cstdint>

namespace {

// At most the bytes a bone's prism of n sides holds: its corners, its faces
// with their corner lists, and the arrays it draws from (six array vertices
// a side, each with a position and a normal; 4n - 4 triangles), with the
// allocator's few bytes a block.
uint64_t prismBytes(int n) {
    if (n < 1)
        return 0;
    const uint64_t sides = static_cast<uint64_t>(n);
    const uint64_t blocks = 2 * (sides + 2) + 5;
    return 2 * sides * sizeof(ZagVertex) +
           (sides + 2) * (sizeof(ZagPolygon) + sizeof(ZagPolygon*)) +
           6 * sides * sizeof(ZagVertex*) + 6 * sides * 6 * sizeof(float) +
           (4 * sides) * 3 * sizeof(unsigned) + blocks * 16;
}

// A copy of the bone with the sides, its prism built (memory is taken
// here), then put in the bone's place; the old prism goes with the copy.
void reshape(ZagBone& bone, int sides) {
    ZagBone next(bone);
    next.sides = sides;
    next.rebuild();
    bone.swapGeometry(next);
}

// Bodies whose bounds come from their bones take the new ones.
void boundsFromBones(ZagBody& body) {
    if (body.elementCount() == 0)
        body.computeBounds();
}

}  // namespace

uint64_t ZagBoneReshape::memoryToApply(int sides) const {
    uint64_t more = prismBytes(sides);
    for (int i = 0; i < model_.bodies.count; ++i)
        if (const ZagBody* body = model_.bodies.items[i])
            for (int b = 0; b < body->bones.count; ++b) {
                const int old = body->bones.items[b].sides;
                more += sizeof(int);
                if (prismBytes(sides) > prismBytes(old))
                    more += prismBytes(sides) - prismBytes(old);
            }
    return more;
}

void ZagBoneReshape::apply(int sides, float radius) {
    started_ = true;
    oldRadius_ = ZagBoneRadius;
    changed_ = 0;
    int bones = 0;
    for (int i = 0; i < model_.bodies.count; ++i)
        if (const ZagBody* body = model_.bodies.items[i])
            bones += body->bones.count;
    oldSides_.setSize(bones);
    int at = 0;
    // What the new prisms take beyond the old ones they replace, each old
    // one going as its new one comes; checked against the memory left
    // before any bone changes.
    uint64_t more = prismBytes(sides);
    for (int i = 0; i < model_.bodies.count; ++i)
        if (const ZagBody* body = model_.bodies.items[i])
            for (int b = 0; b < body->bones.count; ++b) {
                const int old = body->bones.items[b].sides;
                oldSides_.items[at++] = old;
                if (prismBytes(sides) > prismBytes(old))
                    more += prismBytes(sides) - prismBytes(old);
            }
    ZtRequireMemory(more);

    ZagBoneRadius = radius;
    for (int i = 0; i < model_.bodies.count; ++i) {
        ZagBody* body = model_.bodies.items[i];
        if (!body)
            continue;
        for (int b = 0; b < body->bones.count; ++b) {
            // A prism of the same shape would come out as it is.
            ZagBone& bone = body->bones.items[b];
            if (bone.sides != sides || radius != oldRadius_)
                reshape(bone, sides);
            ++changed_;
        }
    }
    for (int i = 0; i < model_.bodies.count; ++i) {
        ZagBody* body = model_.bodies.items[i];
        if (!body)
            continue;
        for (int b = 0; b < body->bones.count; ++b)
            body->bones.items[b].overrideMaterial = nullptr;
        boundsFromBones(*body);
    }
}

void ZagBoneReshape::undo() {
    // A command refused before it ran changed nothing.
    if (!started_)
        return;
    ZagBoneRadius = oldRadius_;
    int at = 0;
    for (int i = 0; i < model_.bodies.count && at < changed_; ++i) {
        ZagBody* body = model_.bodies.items[i];
        if (!body)
            continue;
        for (int b = 0; b < body->bones.count && at < changed_; ++b, ++at)
            reshape(body->bones.items[b], oldSides_.items[at]);
        boundsFromBones(*body);
    }
    changed_ = 0;
}
