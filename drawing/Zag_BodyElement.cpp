/*
 * Holds what the drawable elements have in common: the validity check, access to the vertex array
 * by element type, and loops over an array of vertex pointers for extents, effects and renumbered
 * bodies.
 */
#include "drawing/Zag_BodyElement.h"

#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"

#include <cfloat>

static_assert(alignof(ZagTexturedPolygon) <= ZtBlockPool::kAlignment &&
                  alignof(ZagTexturedTMesh) <= ZtBlockPool::kAlignment &&
                  alignof(ZagLine) <= ZtBlockPool::kAlignment,
              "elements live in the block pool, whose blocks are 8-byte aligned");

Zag_BodyElement::~Zag_BodyElement() { magic = 0; }

bool Zag_BodyElement::isValid() const {
    // The material is dereferenced to read its tag, so a pointer that is not null must still point
    // to readable memory.
    return magic == kMagic && (!material || material->tag == ZagMaterial::kMagic);
}

ZagVertex* const* Zag_BodyElement::vertexArray(int& count) const {
    // The casts are unchecked, so type must match the real class. Flexible polygons, bones and
    // lines take the default branch.
    switch (type) {
    case Polygon:
    case TexturedPolygon: {
        auto* p = static_cast<const ZagPolygon*>(this);
        count = p->vertices.count;
        return p->vertices.items;
    }
    case TMesh:
    case TexturedTMesh: {
        auto* m = static_cast<const ZagTMesh*>(this);
        count = m->vertices.count;
        return m->vertices.items;
    }
    default: return nullptr;
    }
}

float Zag_BodyElement::extent(ZagVertex* const* vertices, int count, int axis, bool wantMax) {
    // Starts at the opposite extreme so that the first ordinary coordinate replaces it: for a
    // maximum over -2, 5, 3 it becomes -2, then 5, and stays. A NaN compares false and is passed
    // over.
    float e = wantMax ? -FLT_MAX : FLT_MAX;
    for (int i = 0; i < count; ++i) {
        float v = (*vertices[i])[axis];
        if (wantMax ? v > e : v < e)
            e = v;
    }
    return e;
}

bool Zag_BodyElement::anyHasEffects(ZagVertex* const* vertices, int count) {
    for (int i = 0; i < count; ++i)
        if (vertices[i]->hasEffects())
            return true;
    return false;
}

void Zag_BodyElement::remapFlex2Targets(ZagVertex* const* vertices, int count, int oldId,
                                        int newId) {
    // Elements share vertices, so one vertex may get the same call several times; after the first,
    // no effect toward oldId is left to change.
    for (int i = 0; i < count; ++i)
        vertices[i]->remapFlex2Target(oldId, newId);
}
