#include "drawing/ZagBody.h"

#include "base/ZtErrorState.h"
#include "base/ZtMatrix3.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagSliderGroup.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "graphics/ZgGL.h"
#include "model/ZaBodyObj.h"
#include "model/ZaMDGeometry.h"
#include "model/ZaMDVertices.h"
#include "model/ZaScaling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <vector>

// ---------------------------------------------------------------------------
// Construction

ZagBody::ZagBody() : Zag_ModelComponent(Body) { resetBounds(); }

ZagBody::~ZagBody() {
    children.setSize(0);
    for (int i = 0; i < elementCount_; ++i)
        delete elements.items[i];
    elements.freeStorage();
    elementCount_ = 0;
    vertices.deleteAll();
    effectVertices.freeStorage();
    opaqueElements.freeStorage();
    transparentElements.freeStorage();
    freeRenderElements();
    freeShadowData();
    restLocal = ZtCoordSystem();
    scale_ = 1;
    parent_ = nullptr;
    storedParentId = 0;
    name_ = ZtStr();
    bones.freeStorage();
    overrideColour.reset();
    magic = 0;
}

void ZagBody::resetBounds() {
    minX = minY = minZ = FLT_MAX;
    maxX = maxY = maxZ = -FLT_MAX;
    boundsValid = false;
}

int ZagBody::parentId() const { return parent_ ? parent_->id_ : storedParentId; }

ZtCoordSystem& ZagBody::getCoordSystem(ZtCoordSystem& out) const {
    out = restLocal;
    return out;
}

void ZagBody::setRestLocal(const ZtCoordSystem& m) {
    restLocal = m;
    drawMatrix = m;
}

void ZagBody::addChild(ZagBody* child) {
    children.append(child);
    child->parent_ = this;
}

// ---------------------------------------------------------------------------
// Tree and matrices

void ZagBody::updateRestWorld() {
    if (parent_) {
        restWorld.setConcatenation(restLocal, parent_->restWorld);
        model = parent_->model;
    } else {
        restWorld = restLocal;
    }
    restWorld.scaleLocal(scale_, scale_, scale_);
    for (int i = 0; i < children.count; ++i)
        children.items[i]->updateRestWorld();
}

void ZagBody::toRootMatrix(ZtCoordSystem& out) const {
    out = ZtCoordSystem();
    for (const ZagBody* b = this; b && b->id_ != 0; b = b->parent_) {
        out.scale(b->scale_, b->scale_, b->scale_);
        out.transformBy(b->restLocal);
        out.s[15] = 1;
    }
}

void ZagBody::premultiplyDrawMatrix(const float m[16]) {
    uint16_t depth = ZgPushMatrix();
    ZgLoadMatrix(m);
    ZgMultMatrix(drawMatrix.s);
    ZgGetModelviewMatrix(drawMatrix.s);
    restLocal = drawMatrix;
    ZgPopMatrix(depth);
}

bool ZagBody::isDescendantOf(const ZaGenericBody* other) const {
    if (!other)
        return false;
    for (const ZagBody* b = parent_; b && b->id_ != 0; b = b->parent_)
        if (b->id_ == other->id())
            return true;
    return false;
}

ZagBody* ZagBody::findBody(int bodyId) {
    if (id_ == bodyId)
        return this;
    for (int i = 0; i < children.count; ++i)
        if (ZagBody* found = children.items[i]->findBody(bodyId))
            return found;
    return nullptr;
}

bool ZagBody::hasChildWithId(int bodyId) const {
    for (int i = 0; i < children.count; ++i)
        if (children.items[i]->id_ == bodyId)
            return true;
    return false;
}

void ZagBody::removeChildrenWithId(int bodyId) {
    int kept = 0;
    for (int i = 0; i < children.count; ++i) {
        ZagBody* c = children.items[i];
        if (c->id_ != bodyId) {
            children.items[kept++] = c;
            continue;
        }
        c->parent_ = nullptr;
        c->updateRestWorld();
        c->storedParentId = -1;
    }
    children.setSize(kept);
}

bool ZagBody::anyInSubtree(bool (ZagBody::*predicate)() const) const {
    bool any = (this->*predicate)();
    return anyInChildren(predicate) || any;
}

bool ZagBody::anyInChildren(bool (ZagBody::*predicate)() const) const {
    bool any = false;
    for (int i = 0; i < children.count; ++i)
        any = children.items[i]->anyInSubtree(predicate) || any;
    return any;
}

void ZagBody::forEachVertexInSubtree(ZagVertexVisitor& visitor) {
    for (int i = 0; i < vertices.count; ++i)
        visitor.visit(*vertices.items[i]);
    for (int i = 0; i < children.count; ++i)
        children.items[i]->forEachVertexInSubtree(visitor);
}

void ZagBody::ancestorPath(ZtDArray<ZagBody*>& path) {
    int depth = 0;
    for (ZagBody* b = this; b; b = b->parent_)
        ++depth;
    path.setSize(0);
    path.setSizeFill(depth, nullptr);
    for (ZagBody* b = this; b; b = b->parent_)
        path.items[--depth] = b;
}

ZagBody* ZagBody::commonAncestor(ZagBody* a, ZagBody* b) {
    if (!a || !b)
        return nullptr;
    ZtDArray<ZagBody*> pa, pb;
    a->ancestorPath(pa);
    b->ancestorPath(pb);
    ZagBody* common = nullptr;
    for (int i = 0; i < pa.count && i < pb.count && pa.items[i] == pb.items[i]; ++i)
        common = pa.items[i];
    return common;
}

ZagBody* ZagBody::commonAncestor(const ZtArray<ZagBody*>& bodies) {
    if (bodies.count == 0)
        return nullptr;
    ZagBody* common = bodies.items[0];
    for (int i = 1; i < bodies.count && common; ++i)
        common = commonAncestor(common, bodies.items[i]);
    return common;
}

void ZagBody::copyToModelBody(ZaBodyObj& out) const {
    out.setParentId(storedParentId);
    out.setId(id_);
    out.setName(name_);
    out.setCoordSystem(restLocal);
}

void ZagBody::getRestRotation(ZtMatrix3& out) const { restLocal.getRotation(out); }

void ZagBody::inverseScaling(const ZaBodyScaling& given, ZaBodyScaling& out) const {
    out = given;
    for (int k = 0; k < 3; ++k) {
        float f = given.scalingVector[k];
        out.scalingVector[k] = f != 0 ? 1 / f : 1;
    }
    out.correction = restLocal.translation();
}

// ---------------------------------------------------------------------------
// Materials

ZagMaterial* ZagBody::findMaterialByName(const ZtArray<ZagMaterial*>& materials,
                                         const ZtStr& wanted) {
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i] && materials.items[i]->name == wanted)
            return materials.items[i];
    return nullptr;
}

void ZagBody::updateDominantMaterial() {
    ZtDArray<ZagMaterial*> used;
    ZtDArray<int> counts;
    for (int i = 0; i < elementCount_; ++i) {
        ZagMaterial* m = elements.items[i]->material;
        if (!m)
            continue;
        int k = 0;
        while (k < used.count && used.items[k] != m)
            ++k;
        if (k == used.count) {
            used.append(m);
            counts.append(0);
        }
        ++counts.items[k];
    }
    dominantMaterial = nullptr;
    int best = 0;
    for (int k = 0; k < used.count; ++k) {
        if (counts.items[k] > best) {
            best = counts.items[k];
            dominantMaterial = used.items[k];
        }
    }
}

void ZagBody::collectMaterials(ZtDArray<ZagMaterial*>& out) const {
    auto add = [&out](ZagMaterial* m) {
        if (!m)
            return;
        for (int i = 0; i < out.count; ++i)
            if (out.items[i] == m)
                return;
        out.append(m);
    };
    for (int i = 0; i < bones.count; ++i)
        add(bones.items[i].material);
    for (int i = 0; i < elementCount_; ++i)
        add(elements.items[i]->material);
}

bool ZagBody::usesTransparentMaterial() const {
    ZtDArray<ZagMaterial*> materials;
    collectMaterials(materials);
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i]->transparent)
            return true;
    return false;
}

bool ZagBody::usesMaterial(const ZagMaterial* m) const {
    for (int i = 0; i < elementCount_; ++i)
        if (elements.items[i]->material == m)
            return true;
    for (int i = 0; i < bones.count; ++i)
        if (bones.items[i].material == m)
            return true;
    return false;
}

bool ZagBody::findElementWithoutMaterial(int* typeOut) const {
    for (int i = 0; i < elementCount_; ++i) {
        if (!elements.items[i]->material) {
            if (typeOut)
                *typeOut = elements.items[i]->type;
            return true;
        }
    }
    return false;
}

void ZagBody::removeFlexEffectsOf(int bodyId) {
    for (int i = 0; i < vertices.count; ++i)
        vertices.items[i]->removeFlexEffects(bodyId, storedParentId);
}

void ZagBody::moveFlexWeights(int oldFlexId, int fromId, int newFlexId, int toId) {
    for (int i = 0; i < vertices.count; ++i)
        vertices.items[i]->moveFlexWeight(fromId, toId, id_, oldFlexId, newFlexId);
}

// ---------------------------------------------------------------------------
// Bounds

namespace {

void widen(float* b, const Zag_BodyElement& e) {
    int count = 0;
    if (ZagVertex* const* v = e.vertexArray(count)) {
        // The element's six extents in one walk over its corners, each
        // taken as Zag_BodyElement::extent takes it.
        float x[6] = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
        for (int i = 0; i < count; ++i)
            for (int axis = 0; axis < 3; ++axis) {
                const float c = (*v[i])[axis];
                if (c < x[2 * axis])
                    x[2 * axis] = c;
                if (c > x[2 * axis + 1])
                    x[2 * axis + 1] = c;
            }
        for (int k = 0; k < 6; ++k)
            b[k] = k % 2 == 0 ? std::fmin(b[k], x[k]) : std::fmax(b[k], x[k]);
        return;
    }
    b[0] = std::fmin(b[0], e.minX());
    b[1] = std::fmax(b[1], e.maxX());
    b[2] = std::fmin(b[2], e.minY());
    b[3] = std::fmax(b[3], e.maxY());
    b[4] = std::fmin(b[4], e.minZ());
    b[5] = std::fmax(b[5], e.maxZ());
}

}  // namespace

void ZagBody::computeBounds() {
    float b[6] = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
    if (elementCount_ > 0) {
        for (int i = 0; i < elementCount_; ++i)
            widen(b, *elements.items[i]);
    } else if (bones.count > 0) {
        for (int i = 0; i < bones.count; ++i)
            widen(b, bones.items[i]);
        for (int k = 0; k < 6; ++k)
            b[k] += k % 2 == 0 ? -0.06f : 0.06f;
    } else {
        for (int k = 0; k < 6; ++k)
            b[k] = k % 2 == 0 ? -1.0f : 1.0f;
    }
    minX = b[0], maxX = b[1], minY = b[2], maxY = b[3], minZ = b[4], maxZ = b[5];
    boundsValid = true;
}

void ZagBody::getBounds(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin,
                        float& zmax, float radius, int sides) {
    if (!boundsValid)
        computeBounds();
    if (elementCount_ > 0) {
        xmin = minX, xmax = maxX, ymin = minY, ymax = maxY, zmin = minZ, zmax = maxZ;
        return;
    }
    float b[6] = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
    for (int i = 0; i < bones.count; ++i) {
        const ZagBone& bone = bones.items[i];
        float e[6];
        bone.prismBounds(radius, sides >= 3 ? sides : bone.sides, e[0], e[1], e[2], e[3], e[4],
                         e[5]);
        for (int k = 0; k < 6; ++k)
            b[k] = k % 2 == 0 ? std::fmin(b[k], e[k] - 0.06f) : std::fmax(b[k], e[k] + 0.06f);
    }
    xmin = b[0], xmax = b[1], ymin = b[2], ymax = b[3], zmin = b[4], zmax = b[5];
}

float ZagBody::boundsExtent() {
    if (!boundsValid)
        computeBounds();
    return std::fmax(maxX - minX, std::fmax(maxY - minY, maxZ - minZ));
}

float ZagBody::boundsMaxAbs() {
    if (!boundsValid)
        computeBounds();
    if (minX == FLT_MAX)
        return 0;
    float m = 0;
    for (float v : {minX, maxX, minY, maxY, minZ, maxZ})
        m = std::fmax(m, std::fabs(v));
    return m;
}

void ZagBody::printBounds(std::ostream& os) {
    if (!boundsValid)
        computeBounds();
    os << name_ << " (" << id_ << "): " << minX << " " << maxX << ", " << minY << " " << maxY
       << ", " << minZ << " " << maxZ << "\n";
}

// ---------------------------------------------------------------------------
// Validity

bool ZagBody::elementsValid() const {
    for (int i = 0; i < elementCount_; ++i) {
        const Zag_BodyElement* e = elements.items[i];
        if (!e || !e->isValid() || !e->material)
            return false;
        if (e->type == Zag_BodyElement::Polygon || e->type == Zag_BodyElement::TexturedPolygon) {
            auto* p = static_cast<const ZagPolygon*>(e);
            for (int k = 0; k < p->vertices.count; ++k)
                if (!p->vertices.items[k] || p->vertices.items[k]->magic != ZagVertex::kMagic)
                    return false;
        }
        if (e->type == Zag_BodyElement::TexturedPolygon) {
            auto* t = static_cast<const ZagTexturedPolygon*>(e);
            for (int k = 0; k < t->texCoords.count; ++k)
                if (t->texCoords.items[k].magic != ZaTextureCoords::kMagic)
                    return false;
        }
    }
    return true;
}

bool ZagBody::isValid() const {
    if (magic != kMagic || !elementsValid())
        return false;
    for (int i = 0; i < vertices.count; ++i)
        if (!vertices.items[i]->effectsValid())
            return false;
    if (overrideMaterial && overrideMaterial->tag != ZagMaterial::kMagic)
        return false;
    for (int i = 0; i < children.count; ++i)
        if (!children.items[i]->isValid())
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Elements and vertices

int ZagBody::addElement(Zag_BodyElement* e) {
    if (elementCount_ == elements.count)
        elements.setSizeFill(elements.count + std::max(ElementStep, elements.count), nullptr);
    elements.items[elementCount_] = e;
    boundsValid = false;
    return elementCount_++;
}

void ZagBody::trimElementArray() { elements.setSize(elementCount_); }

template <class E>
E* ZagBody::added(E* e, ZagMaterial* m) {
    e->material = m;
    addElement(e);
    return e;
}

ZagPolygon* ZagBody::newPolygon(const ZaPolygon& p, ZagMaterial* m,
                                const ZtArray<ZagSliderGroup*>& groups) {
    auto* e = new ZagPolygon;
    e->buildFrom(p, vertexTree, groups);
    return added(e, m);
}

ZagTexturedPolygon* ZagBody::newTexturedPolygon(const ZaTexturedPolygon& p, ZagMaterial* m,
                                                const ZtArray<ZagSliderGroup*>& groups) {
    auto* e = new ZagTexturedPolygon;
    e->buildFrom(p, vertexTree, groups);
    return added(e, m);
}

ZagPolygon* ZagBody::newPolygonFromFlexible(const ZaFlexiblePolygon& p, ZagMaterial* m,
                                            const ZtArray<ZagSliderGroup*>& groups) {
    auto* e = new ZagPolygon;
    e->buildFromFlexible(p, vertexTree, groups);
    return added(e, m);
}

ZagTMesh* ZagBody::newTMesh(const ZaTMesh& mesh, ZagMaterial* m,
                            const ZtArray<ZagSliderGroup*>& groups) {
    auto* e = new ZagTMesh;
    e->buildFrom(mesh, vertexTree, groups);
    return added(e, m);
}

ZagTexturedTMesh* ZagBody::newTexturedTMesh(const ZaTexturedTMesh& mesh, ZagMaterial* m,
                                            const ZtArray<ZagSliderGroup*>& groups) {
    auto* e = new ZagTexturedTMesh;
    e->buildFrom(mesh, vertexTree, groups);
    return added(e, m);
}

ZagLine* ZagBody::newLine(const ZaLine& line, ZagMaterial* m,
                          const ZtArray<ZagSliderGroup*>& groups) {
    auto* e = new ZagLine;
    e->buildFrom(line, vertexTree, groups);
    return added(e, m);
}

void ZagBody::adoptVertexTree() {
    vertexTree.takeAdded(vertices);
    vertexTree.clear();
    trimElementArray();
    rebuildEffectVertices();
}

void ZagBody::rebuildEffectVertices() {
    effectVertices.setSize(0);
    hasDeformingEffects = false;
    for (int i = 0; i < vertices.count; ++i) {
        ZagVertex* v = vertices.items[i];
        if (!v->hasEffects())
            continue;
        effectVertices.append(ZagBody_EffectVertex{*v, v->normal, v});
        for (int k = 0; k < v->effects.count; ++k) {
            int type = v->effects.items[k]->type;
            if (type == Za_VertexEffect::Flex || type == Za_VertexEffect::Flex2 ||
                type == Za_VertexEffect::Blend)
                hasDeformingEffects = true;
        }
    }
}

void ZagBody::resetAndRebuildEffectVertices() {
    resetAllEffectVertices();
    rebuildEffectVertices();
}

void ZagBody::transformTreeVertices(const ZtCoordSystem& m) {
    ZtDArray<ZagVertex*> inTree;
    vertexTree.appendInOrder(inTree);
    for (int i = 0; i < inTree.count; ++i) {
        ZtPoint& p = *inTree.items[i];
        ZtCoordSystem::transformPoint(p, p, m);
    }
}

// ---------------------------------------------------------------------------
// Geometry from model data

namespace {

// The vertices one material group made, by model vertex. They join the
// body's vertex array, in the order they were made, when the group is done
// (one growth of the array instead of one per vertex).
class GroupVertices {
public:
    GroupVertices(const ZaMDVertices* set, ZtDArray<ZagVertex*>& bodyVertices)
        : set_(set), vertices_(bodyVertices) {
        map_.setSizeFill(set ? set->coordinates.count : 0, nullptr);
    }
    ~GroupVertices() {
        const int old = vertices_.count;
        vertices_.setSize(old + static_cast<int>(made_.size()));
        std::copy(made_.begin(), made_.end(), vertices_.items + old);
    }
    GroupVertices(const GroupVertices&) = delete;
    GroupVertices& operator=(const GroupVertices&) = delete;

    // The vertex of 1-based model index i, made on first use; null for an
    // index the set does not have.
    ZagVertex* at(int i) {
        if (i < 1 || i > map_.count)
            return nullptr;
        ZagVertex*& v = map_.items[i - 1];
        if (!v) {
            v = new ZagVertex(set_->coordinates.items[i - 1]);
            made_.push_back(v);
        }
        return v;
    }
    bool holds(int i) const { return i >= 1 && i <= map_.count; }
    // The vertex already made for index i, or null.
    ZagVertex* made(int i) const { return holds(i) ? map_.items[i - 1] : nullptr; }

private:
    const ZaMDVertices* set_;
    ZtDArray<ZagVertex*>& vertices_;
    ZtDArray<ZagVertex*> map_;
    std::vector<ZagVertex*> made_;
};

// Drops each corner at the position of the one before it, then a last
// corner at the first one's; the pairs, when there are, follow.
void removeRepeatedCorners(ZtDArray<ZagVertex*>& corners, ZtDArray<ZaTextureCoords>* pairs) {
    int kept = 0;
    for (int i = 0; i < corners.count; ++i) {
        if (kept > 0 && ZtPoint(*corners.items[i]) == ZtPoint(*corners.items[kept - 1]))
            continue;
        corners.items[kept] = corners.items[i];
        if (pairs)
            pairs->items[kept] = pairs->items[i];
        ++kept;
    }
    if (kept > 1 && ZtPoint(*corners.items[kept - 1]) == ZtPoint(*corners.items[0]))
        --kept;
    corners.setSize(kept);
    if (pairs)
        pairs->setSize(kept);
}

void warnIndex(const ZtStr& body, const char* what, int index) {
    ZtWarning(
        "Body \"%s\": a %s names vertex %d, which its vertex set does not have; it is left out.",
        body.chars(), what, index);
}

}  // namespace

void ZagBody::buildGeometry(const ZtArray<ZaMDMaterialGroup*>& groups,
                            const ZaMDVertices* vertexSet,
                            const ZtArray<ZaTextureCoords>& texCoords,
                            const ZtArray<ZagBody*>& modelBodies,
                            const ZtArray<ZagMaterial*>& materials,
                            const ZtArray<ZagSliderGroup*>& sliderGroups) {
    for (int g = 0; g < groups.count; ++g) {
        const ZaMDMaterialGroup& group = *groups.items[g];
        GroupVertices made(vertexSet, vertices);
        ZagMaterial* material = findMaterialByName(materials, group.material);

        for (int i = 0; i < group.bones.count; ++i) {
            bones.resize(bones.count + 1);
            ZagBone& bone = bones.items[bones.count - 1];
            bone.start = group.bones.items[i].first;
            bone.end = group.bones.items[i].second;
            bone.material = material;
            bone.rebuild();
        }

        // The corners of primitive k of a plain list; false with a warning
        // when an index is outside the vertex set.
        auto corners = [&](const ZaMDIndexLists& list, int k, const char* what,
                           ZtDArray<ZagVertex*>& out) {
            const int* index = list.primitive(k);
            out.setSize(list.primitiveSize(k));
            for (int n = 0; n < out.count; ++n) {
                ZagVertex* v = made.at(index[n]);
                if (!v) {
                    warnIndex(name_, what, index[n]);
                    return false;
                }
                out.items[n] = v;
            }
            return true;
        };
        auto texturedCorners = [&](const ZaMDTIndexLists& list, int k, const char* what,
                                   ZtDArray<ZagVertex*>& out, ZtDArray<ZaTextureCoords>& pairs) {
            const ZaMDTVertexIndex* index = list.primitive(k);
            out.setSize(list.primitiveSize(k));
            pairs.setSize(out.count);
            for (int n = 0; n < out.count; ++n) {
                int t = index[n].texCoordIndex;
                if (t < 1 || t > texCoords.count) {
                    ZtWarning(
                        "Body \"%s\": a %s names texture coordinates %d, which its geometry "
                        "does not have; it is left out.",
                        name_.chars(), what, t);
                    return false;
                }
                ZagVertex* v = made.at(index[n].vertexIndex);
                if (!v) {
                    warnIndex(name_, what, index[n].vertexIndex);
                    return false;
                }
                out.items[n] = v;
                pairs.items[n] = texCoords.items[t - 1];
            }
            return true;
        };

        ZtDArray<ZagVertex*> list;
        ZtDArray<ZaTextureCoords> pairs;
        for (int k = 0; k < group.polygons.primitiveCount(); ++k) {
            if (!corners(group.polygons, k, "polygon", list))
                continue;
            removeRepeatedCorners(list, nullptr);
            if (list.count > 2) {
                auto* p = new ZagPolygon;
                p->setVertices(list);
                added(p, material);
            }
        }
        for (int k = 0; k < group.texturedPolygons.primitiveCount(); ++k) {
            if (!texturedCorners(group.texturedPolygons, k, "textured polygon", list, pairs))
                continue;
            removeRepeatedCorners(list, &pairs);
            if (list.count > 2) {
                auto* p = new ZagTexturedPolygon;
                p->setVertices(list);
                p->setTextureCoords(pairs);
                added(p, material);
            }
        }
        ZtDArray<int> noSwaps;
        for (int k = 0; k < group.triangleStrips.primitiveCount(); ++k) {
            if (!corners(group.triangleStrips, k, "triangle strip", list))
                continue;
            removeRepeatedCorners(list, nullptr);
            if (list.count > 2) {
                auto* m = new ZagTMesh;
                m->setVertices(list, noSwaps);
                added(m, material);
            }
        }
        for (int k = 0; k < group.texturedTriangleStrips.primitiveCount(); ++k) {
            if (!texturedCorners(group.texturedTriangleStrips, k, "textured triangle strip", list,
                                 pairs))
                continue;
            removeRepeatedCorners(list, &pairs);
            if (list.count > 2) {
                auto* m = new ZagTexturedTMesh;
                m->setVertices(list, noSwaps);
                m->setTextureCoords(pairs);
                added(m, material);
            }
        }
        for (int k = 0; k < group.lines.primitiveCount(); ++k) {
            if (!corners(group.lines, k, "line", list))
                continue;
            removeRepeatedCorners(list, nullptr);
            if (list.count > 1) {
                auto* l = new ZagLine;
                l->setVertices(list);
                l->width = group.lineWidth;
                added(l, material);
            }
        }

        if (!vertexSet)
            continue;
        const ZaMDVEffects& effects = vertexSet->effects;
        for (int f = 0; f < effects.flexEffects.count; ++f) {
            const ZaMDFlexVEffects& flex = *effects.flexEffects.items[f];
            const ZagBody* other = nullptr;
            if (!parent_ || flex.body != parent_->name_)
                for (int b = 0; b < modelBodies.count && !other; ++b)
                    if (modelBodies.items[b] && modelBodies.items[b]->name_ == flex.body)
                        other = modelBodies.items[b];
            for (int w = 0; w < flex.weights.count; ++w) {
                const auto& pair = flex.weights.items[w];
                if (!made.holds(pair.vertexIndex)) {
                    if (g == 0)  // once, not once per group
                        warnIndex(name_, "flex effect", pair.vertexIndex);
                    continue;
                }
                ZagVertex* v = made.made(pair.vertexIndex);
                if (pair.weight == 0 || !v)
                    continue;
                if (other)
                    v->addEffect(new ZagVertexFlex2Effect(pair.weight, other->id_));
                else
                    v->addEffect(new ZagVertexFlexEffect(pair.weight));
            }
        }
        for (int b = 0; b < effects.blendEffects.count; ++b) {
            const ZaMDBlendVEffects& blend = *effects.blendEffects.items[b];
            ZaVertexBlendEffect model;
            model.sliderGroup = blend.sliderGroup;
            model.sliderName = blend.sliderName;
            for (int k = 0; k < blend.vectors.count; ++k) {
                const auto& vector = blend.vectors.items[k];
                if (!made.holds(vector.vertexIndex)) {
                    if (g == 0)  // once, not once per group
                        warnIndex(name_, "blend effect", vector.vertexIndex);
                    continue;
                }
                ZagVertex* v = made.made(vector.vertexIndex);
                if (!v)
                    continue;
                model.vector = ZtPoint(vector.x, vector.y, vector.z);
                v->addEffect(new ZagVertexBlendEffect(model, sliderGroups));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Vertex effects, normals and posing

namespace {

// R^T v with R the rotation part of m.
ZtPoint rotateTransposed(const ZtCoordSystem& m, const ZtPoint& v) {
    const float* s = m.s;
    return ZtPoint(s[0] * v.x + s[1] * v.y + s[2] * v.z, s[4] * v.x + s[5] * v.y + s[6] * v.z,
                   s[8] * v.x + s[9] * v.y + s[10] * v.z);
}

ZtPoint rotate(const ZtCoordSystem& m, const ZtPoint& v) {
    const float* s = m.s;
    return ZtPoint(s[0] * v.x + s[4] * v.y + s[8] * v.z, s[1] * v.x + s[5] * v.y + s[9] * v.z,
                   s[2] * v.x + s[6] * v.y + s[10] * v.z);
}

// The local coordinates of y in the frame of m, for orthogonal axes of any
// length; an axis of length 0 (a body scaled to 0) gives 0.
ZtPoint axisInverse(const ZtCoordSystem& m, const ZtPoint& y) {
    const float* s = m.s;
    ZtPoint d = y - ZtPoint(s[12], s[13], s[14]);
    ZtPoint out;
    for (int k = 0; k < 3; ++k) {
        ZtPoint axis(s[4 * k], s[4 * k + 1], s[4 * k + 2]);
        float lengthSquared = axis.dot(axis);
        out[k] = lengthSquared != 0 ? d.dot(axis) / lengthSquared : 0;
    }
    return out;
}

ZtPoint transformed(const ZtCoordSystem& m, const ZtPoint& p) {
    ZtPoint out;
    ZtCoordSystem::transformPoint(out, p, m);
    return out;
}

}  // namespace

void ZagBody::setAnimatedTransform(const ZtCoordSystem& m) {
    ZtCoordSystem local;
    local.setConcatenation(m, restLocal);
    if (parent_)
        posedWorld.setConcatenation(local, parent_->posedWorld);
    else
        posedWorld = local;
    posedWorld.scaleLocal(scale_, scale_, scale_);
}

void ZagBody::resetEffectVertices(int start, int count) {
    for (int i = start; i < start + count && i < effectVertices.count; ++i) {
        ZagBody_EffectVertex& r = effectVertices.items[i];
        static_cast<ZtPoint&>(*r.vertex) = r.basePosition;
        r.vertex->setNormal(r.baseNormal);
    }
}

void ZagBody::resetAllEffectVertices() { resetEffectVertices(0, effectVertices.count); }

void ZagBody::applyVertexEffectsRange(int start, int count, const ZtCoordSystem* flexMatrix) {
    if (effectsDone)
        return;
    resetEffectVertices(start, count);
    applyBlendEffects(start, count);
    if (flexMatrix)
        applyFlexEffects(*flexMatrix, start, count);
    applyFlex2Effects(start, count);
}

void ZagBody::applyVertexEffects(const ZtCoordSystem* flexMatrix) {
    applyVertexEffectsRange(0, effectVertices.count, flexMatrix);
}

void ZagBody::captureEffectVertexBases() {
    for (int i = 0; i < effectVertices.count; ++i) {
        ZagBody_EffectVertex& r = effectVertices.items[i];
        r.basePosition = *r.vertex;
        r.baseNormal = r.vertex->normal;
    }
}

void ZagBody::applyBlendEffects(int start, int count) {
    for (int i = start; i < start + count && i < effectVertices.count; ++i) {
        ZagVertex& v = *effectVertices.items[i].vertex;
        for (int k = 0; k < v.effects.count; ++k) {
            if (v.effects.items[k]->type != Za_VertexEffect::Blend)
                continue;
            auto* b = static_cast<const ZagVertexBlendEffect*>(v.effects.items[k]);
            if (!b->isResolved())
                continue;
            static_cast<ZtPoint&>(v) += b->delta * b->group->sliders.items[b->sliderIndex].value;
            boundsValid = false;
        }
    }
}

void ZagBody::applyFlexEffects(const ZtCoordSystem& m, int start, int count) {
    ZtPoint t(m.s[12], m.s[13], m.s[14]);
    for (int i = start; i < start + count && i < effectVertices.count; ++i) {
        const ZagBody_EffectVertex& r = effectVertices.items[i];
        ZagVertex& v = *r.vertex;
        for (int k = 0; k < v.effects.count; ++k) {
            if (v.effects.items[k]->type != Za_VertexEffect::Flex)
                continue;
            float w = static_cast<const ZagVertexFlexEffect*>(v.effects.items[k])->weight;
            ZtPoint q = rotateTransposed(m, r.basePosition - t);
            static_cast<ZtPoint&>(v) += (q - r.basePosition) * w;
            ZtPoint n1 = rotateTransposed(m, r.baseNormal);
            v.setNormal(v.normal + (n1 - r.baseNormal) * w);
            boundsValid = false;
        }
    }
}

void ZagBody::applyFlex2Effects(int start, int count) {
    ZagBody* top = nullptr;
    for (int i = start; i < start + count && i < effectVertices.count; ++i) {
        const ZagBody_EffectVertex& r = effectVertices.items[i];
        ZagVertex& v = *r.vertex;
        for (int k = 0; k < v.effects.count; ++k) {
            if (v.effects.items[k]->type != Za_VertexEffect::Flex2)
                continue;
            auto* f = static_cast<const ZagVertexFlex2Effect*>(v.effects.items[k]);
            if (!top)
                top = root();
            const ZagBody* other = top->findBody(f->bodyId);
            if (!other)
                continue;  // a body the tree does not hold moves nothing
            ZtPoint q = axisInverse(
                posedWorld,
                transformed(other->posedWorld,
                            axisInverse(other->restWorld, transformed(restWorld, r.basePosition))));
            static_cast<ZtPoint&>(v) += (q - r.basePosition) * f->weight;
            ZtPoint n1 = rotateTransposed(
                posedWorld,
                rotate(other->posedWorld,
                       rotateTransposed(other->restWorld, rotate(restWorld, r.baseNormal))));
            v.setNormal(v.normal + (n1 - r.baseNormal) * f->weight);
            boundsValid = false;
        }
    }
}

ZagBody* ZagBody::root() {
    ZagBody* b = this;
    while (b->parent_)
        b = b->parent_;
    return b;
}

void ZagBody::applyScalingCorrection(const ScalingFrames& frames, bool undo) {
    // A body outside the tables keeps its frame and is not corrected.
    static const ZtCoordSystem identity;
    auto inTable = [](const ZtArray<ZtCoordSystem>& table, const ZagBody* b,
                      const ZtCoordSystem* otherwise) {
        return b->id_ >= 0 && b->id_ < table.count ? table.items + b->id_ : otherwise;
    };
    const ZtCoordSystem& own = *inTable(frames.corrections, this, &identity);
    const ZtCoordSystem& ownBefore = *inTable(frames.worldBefore, this, &restWorld);
    const ZtCoordSystem& ownAfter = *inTable(frames.worldAfter, this, &restWorld);
    ZagBody* top = nullptr;
    ZtDArray<ZtCoordSystem> others;
    ZtDArray<float> weights;
    for (int i = 0; i < vertices.count; ++i) {
        ZagVertex& v = *vertices.items[i];
        others.setSize(0);
        weights.setSize(0);
        for (int k = 0; k < v.effects.count; ++k) {
            const Zag_VertexEffect* e = v.effects.items[k];
            const ZagBody* other = nullptr;
            float w = 0;
            if (e->type == Za_VertexEffect::Flex) {
                other = parent_;
                w = static_cast<const ZagVertexFlexEffect*>(e)->weight;
            } else if (e->type == Za_VertexEffect::Flex2) {
                auto* f = static_cast<const ZagVertexFlex2Effect*>(e);
                if (!top)
                    top = root();
                other = top->findBody(f->bodyId);
                w = f->weight;
            }
            if (!other)
                continue;
            const ZtCoordSystem& otherBefore =
                *inTable(frames.worldBefore, other, &other->restWorld);
            const ZtCoordSystem& otherAfter = *inTable(frames.worldAfter, other, &other->restWorld);
            const ZtCoordSystem& otherCorrection = *inTable(frames.corrections, other, &identity);
            // p from this body's frame into the other's, through its
            // correction and back: an affine map, read off where it takes
            // the origin and the three unit points.
            auto toward = [&](const ZtPoint& p) {
                const ZtPoint inOther = axisInverse(otherBefore, transformed(ownBefore, p));
                return axisInverse(ownAfter,
                                   transformed(otherAfter, transformed(otherCorrection, inOther)));
            };
            const ZtPoint origin = toward(ZtPoint());
            ZtCoordSystem m;
            for (int axis = 0; axis < 3; ++axis) {
                ZtPoint unit;
                unit[axis] = 1;
                const ZtPoint column = toward(unit) - origin;
                for (int row = 0; row < 3; ++row)
                    m.s[4 * axis + row] = column[row];
            }
            for (int row = 0; row < 3; ++row)
                m.s[12 + row] = origin[row];
            others.append(m);
            weights.append(w);
        }
        static_cast<ZtPoint&>(v) =
            flexedScalingMove(own, others.items, weights.items, others.count, v, undo);
    }
    ZtCoordSystem bonesMap = own;
    if (undo)
        bonesMap.setAffineInverse(own);
    for (int i = 0; i < bones.count; ++i) {
        ZagBone& bone = bones.items[i];
        bone.start = transformed(bonesMap, bone.start);
        bone.end = transformed(bonesMap, bone.end);
        bone.rebuild();
    }
    boundsValid = false;
}

void ZagBody::computeFaceNormals() {
    for (int i = 0; i < elementCount_; ++i) {
        Zag_BodyElement* e = elements.items[i];
        if (e->type == Zag_BodyElement::Polygon || e->type == Zag_BodyElement::TexturedPolygon)
            static_cast<ZagPolygon*>(e)->computeNormal();
        else if (e->type == Zag_BodyElement::TMesh || e->type == Zag_BodyElement::TexturedTMesh)
            static_cast<ZagTMesh*>(e)->computeNormals();
    }
}

void ZagBody::accumulateVertexNormals() {
    if (normalsComputed)
        for (int i = 0; i < vertices.count; ++i)
            vertices.items[i]->setNormal(ZtPoint());
    for (int i = 0; i < elementCount_; ++i) {
        Zag_BodyElement* e = elements.items[i];
        if (e->type == Zag_BodyElement::Polygon || e->type == Zag_BodyElement::TexturedPolygon) {
            auto* p = static_cast<ZagPolygon*>(e);
            for (int k = 0; k < p->vertices.count; ++k)
                p->vertices.items[k]->normal += p->faceNormal;
        } else if (e->type == Zag_BodyElement::TMesh || e->type == Zag_BodyElement::TexturedTMesh) {
            // The triangles by the strip rule, each with the normal of the
            // triangle ending at its last vertex.
            auto* m = static_cast<ZagTMesh*>(e);
            int a, b, c;
            for (ZagStripWalker w(m->swaps.items, m->swaps.count, m->vertices.count); !w.done();) {
                w.next(a, b, c);
                const ZtPoint& n = m->faceNormals.items[c];
                for (int k : {a, b, c})
                    m->vertices.items[k]->normal += n;
            }
        }
    }
}

void ZagBody::normalizeVertexNormals() {
    for (int i = 0; i < vertices.count; ++i) {
        ZtPoint& n = vertices.items[i]->normal;
        float length = n.length();
        n = length > 0 ? n * (1 / length) : ZtPoint();
    }
}

void ZagBody::computeNormals() {
    computeFaceNormals();
    recomputeVertexNormals();
}

void ZagBody::recomputeVertexNormals() {
    accumulateVertexNormals();
    normalizeVertexNormals();
    normalsComputed = 1;
}

void ZagBody::computeNormalsIfVertices() {
    if (vertices.count > 0)
        computeNormals();
}
