/*
 * Builds, links, measures, checks and tears down one body of a drawn model's tree. The element
 * builders pass their corners through vertexTree; adoptVertexTree then moves those vertices into
 * the body's own list and derives the effect vertices from it. Rest matrices pass from parent to
 * child in updateRestWorld, which has to run again after a link or a local matrix changes. Bounds
 * are computed on demand, and adding an element marks them stale. The elements in use are the
 * first elementCount_ ones, as the array is grown ahead and padded with nulls.
 */
#include "drawing/ZagBody.h"

#include "base/ZtIdTable.h"
#include "base/ZtKeptStorage.h"
#include "base/ZtMatrix3.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagSliderGroup.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "graphics/ZgGL.h"
#include "model/ZaBodyObj.h"
#include "model/ZaScaling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>

namespace {

bool isTransparentMaterial(const ZagMaterial* m) { return m && m->transparent; }

}  // namespace

// ---------------------------------------------------------------------------
// Construction

ZagBody::ZagBody() : Zag_ModelComponent(Body) { resetBounds(); }

ZagBody::~ZagBody() {
    treeChanges_.fetch_add(1, std::memory_order_relaxed);
    // Only the list of children is emptied; the child bodies are not deleted here.
    children.setSize(0);
    // Goes by elementCount_, as the slots after it are spare. Elements go before the vertices that
    // they point to.
    for (int i = 0; i < elementCount_; ++i)
        delete elements.items[i];
    elementCount_ = 0;
    for (int i = 0; i < vertices.count; ++i)
        delete vertices.items[i];
    // The large lists serve the next body of about this size.
    ZtKeptStorage::release(elements);
    ZtKeptStorage::release(vertices);
    effectVertices.freeStorage();
    ZtKeptStorage::release(opaqueElements);
    ZtKeptStorage::release(transparentElements);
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

// An inside-out box, so that the first coordinate met replaces both ends of its axis.
void ZagBody::resetBounds() {
    minX = minY = minZ = FLT_MAX;
    maxX = maxY = maxZ = -FLT_MAX;
    boundsValid = false;
}

// The stored id counts only while the body is not linked to a parent.
int ZagBody::parentId() const { return parent_ ? parent_->id_ : storedParentId; }

ZtCoordSystem& ZagBody::getCoordSystem(ZtCoordSystem& out) const {
    out = restLocal;
    return out;
}

// restWorld is not touched here and stays as it was until updateRestWorld runs.
void ZagBody::setRestLocal(const ZtCoordSystem& m) {
    restLocal = m;
    drawMatrix = m;
}

void ZagBody::addChild(ZagBody* child) {
    children.append(child);
    child->parent_ = this;
    treeChanges_.fetch_add(1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Tree and matrices

void ZagBody::updateRestWorld() {
    // Each body before its children, so that a child reads its parent's
    // new matrix.
    walkSubtree([](ZagBody* b) {
        if (b->parent_) {
            // For the body the walk starts at, the parent lies outside the walk, so its restWorld
            // must already be up to date.
            b->restWorld.setConcatenation(b->restLocal, b->parent_->restWorld);
            b->model = b->parent_->model;
        } else {
            b->restWorld = b->restLocal;
        }
        // Scaled after the concatenation, so that children inherit it: a scale of 2 here and 3 on
        // a child put a factor of 6 into the child's restWorld.
        b->restWorld.scaleLocal(b->scale_, b->scale_, b->scale_);
        return ZtWalkStep::Into;
    });
}

void ZagBody::toRootMatrix(ZtCoordSystem& out) const {
    out = ZtCoordSystem();
    // Ends below the body with id 0, whose own matrix and scale are therefore not part of the
    // result.
    for (const ZagBody* b = this; b && b->id_ != 0; b = b->parent_) {
        out.scale(b->scale_, b->scale_, b->scale_);
        out.transformBy(b->restLocal);
        out.s[15] = 1;
    }
}

// Lets the GL matrix stack form the product of m and drawMatrix, and restores the caller's matrix
// with the depth that the push returned. The result also becomes restLocal, so a second call
// builds on the first.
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
    // The climb starts at the parent, so a body is not its own descendant, and it ends before id
    // 0, so asking about the body with that id gives false.
    for (const ZagBody* b = parent_; b && b->id_ != 0; b = b->parent_)
        if (b->id_ == other->id())
            return true;
    return false;
}

ZagBody* ZagBody::findBody(int bodyId) {
    ZagBody* found = nullptr;
    walkSubtree([&](ZagBody* b) {
        if (b->id_ != bodyId)
            return ZtWalkStep::Into;
        found = b;
        return ZtWalkStep::Stop;
    });
    return found;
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
        // Unlinked before the update, so the child is treated as a root and its restWorld no
        // longer contains this body's matrix. The child is not deleted, and whoever still needs it
        // must hold another pointer.
        c->parent_ = nullptr;
        treeChanges_.fetch_add(1, std::memory_order_relaxed);
        c->updateRestWorld();
        c->storedParentId = -1;
    }
    children.setSize(kept);
}

bool ZagBody::anyInSubtree(bool (ZagBody::*predicate)() const) const {
    bool any = false;
    walkSubtree([&](const ZagBody* b) {
        // With the call on the left of ||, the predicate runs on each body even after one has
        // answered true.
        any = (b->*predicate)() || any;
        return ZtWalkStep::Into;
    });
    return any;
}

bool ZagBody::anyInChildren(bool (ZagBody::*predicate)() const) const {
    bool any = false;
    for (int i = 0; i < children.count; ++i)
        any = children.items[i]->anyInSubtree(predicate) || any;
    return any;
}

// Covers the adopted vertices only; those still in vertexTree are not visited.
void ZagBody::forEachVertexInSubtree(ZagVertexVisitor& visitor) {
    walkSubtree([&](ZagBody* b) {
        for (int i = 0; i < b->vertices.count; ++i)
            visitor.visit(*b->vertices.items[i]);
        return ZtWalkStep::Into;
    });
}

void ZagBody::ancestorPath(ZtDArray<ZagBody*>& path) {
    int depth = 0;
    for (ZagBody* b = this; b; b = b->parent_)
        ++depth;
    path.setSize(0);
    path.setSizeFill(depth, nullptr);
    // Filled from the back, so path starts with the topmost ancestor and ends with this body.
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
    // Both paths start at the top, so the last place where they agree is the nearest common
    // ancestor: 0 1 2 5 and 0 1 3 give body 1. A body counts as its own ancestor, and separate
    // trees give null.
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
        // A factor of 2 becomes 0.5, and 0, which has no inverse, becomes 1.
        out.scalingVector[k] = f != 0 ? 1 / f : 1;
    }
    out.correction = restLocal.translation();
}

// ---------------------------------------------------------------------------
// Materials

void ZagBody::updateDominantMaterial() {
    // The elements of each material counted in order of first use, the
    // material looked up in a map once per run of elements of one
    // material: a body of many materials is not searched per element.
    ZtIdTable<size_t, const ZagMaterial*> place;
    std::vector<ZagMaterial*> used;
    std::vector<int> counts;
    ZagMaterial* last = nullptr;
    size_t lastPlace = 0;
    for (int i = 0; i < elementCount_; ++i) {
        ZagMaterial* m = elements.items[i]->material;
        if (!m)
            continue;
        if (m != last) {
            const auto added = place.add(m, used.size());
            if (added.second) {
                used.push_back(m);
                counts.push_back(0);
            }
            last = m;
            lastPlace = *added.first;
        }
        ++counts[lastPlace];
    }
    dominantMaterial = nullptr;
    int best = 0;
    for (size_t k = 0; k < used.size(); ++k) {
        // Strictly greater, so a tie goes to the material used first: elements A B B A choose A.
        if (counts[k] > best) {
            best = counts[k];
            dominantMaterial = used[k];
        }
    }
}

void ZagBody::collectMaterials(ZtDArray<ZagMaterial*>& out) const {
    // Those listed are kept in a set, not searched for each element.
    ZtIdTable<bool, const ZagMaterial*> listed(static_cast<size_t>(out.count));
    // What out already holds stays and is not listed a second time.
    for (int i = 0; i < out.count; ++i)
        listed.add(out.items[i], true);
    auto add = [&out, &listed](ZagMaterial* m) {
        if (m && listed.add(m, true).second)
            out.append(m);
    };
    for (int i = 0; i < bones.count; ++i)
        add(bones.items[i].material);
    for (int i = 0; i < elementCount_; ++i)
        add(elements.items[i]->material);
}

bool ZagBody::usesTransparentMaterial() const {
    for (int i = 0; i < bones.count; ++i)
        if (isTransparentMaterial(bones.items[i].material))
            return true;
    for (int i = 0; i < elementCount_; ++i)
        if (isTransparentMaterial(elements.items[i]->material))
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
            // typeOut may be null, and it is left unwritten when every element has a material.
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
    // The arguments change order here, body ids before flex ids; all are ints, so a mix-up would
    // still compile.
    for (int i = 0; i < vertices.count; ++i)
        vertices.items[i]->moveFlexWeight(fromId, toId, id_, oldFlexId, newFlexId);
}

// ---------------------------------------------------------------------------
// Bounds

namespace {

// b holds the pairs min, max for X, Y, Z, so even indexes are minima; for Y, axis 1, they are 2
// and 3.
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
    // Bones matter only for a body without elements, and a body with neither gets a cube from -1
    // to 1.
    if (elementCount_ > 0) {
        for (int i = 0; i < elementCount_; ++i)
            widen(b, *elements.items[i]);
    } else if (bones.count > 0) {
        for (int i = 0; i < bones.count; ++i)
            widen(b, bones.items[i]);
        // A bone reaching from 0 to 1 on an axis counts as -0.06 to 1.06.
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
    // Not cached, because the box depends on the radius and sides passed in.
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
    // minX still at its starting value means that nothing narrowed the box; 0 is then returned
    // instead of FLT_MAX.
    if (minX == FLT_MAX)
        return 0;
    float m = 0;
    // The coordinate farthest from 0 on any axis: a box from -3 to 1 gives at least 3.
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

bool ZagBody::elementsValid(bool withMaterials) const {
    for (int i = 0; i < elementCount_; ++i) {
        const Zag_BodyElement* e = elements.items[i];
        if (!e || !e->isValid() || (withMaterials && !e->material))
            return false;
        // The type tag decides the casts below; a textured polygon passes both blocks, for its
        // corners and then its texture coordinates.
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
    // One Stop ends the walk and makes the whole subtree invalid. magic is compared first, before
    // anything else of the body is read.
    return walkSubtree([](const ZagBody* b) {
        if (b->magic != kMagic || !b->elementsValid())
            return ZtWalkStep::Stop;
        for (int i = 0; i < b->vertices.count; ++i)
            if (!b->vertices.items[i]->effectsValid())
                return ZtWalkStep::Stop;
        if (b->overrideMaterial && b->overrideMaterial->tag != ZagMaterial::kMagic)
            return ZtWalkStep::Stop;
        return ZtWalkStep::Into;
    });
}

// ---------------------------------------------------------------------------
// Elements and vertices

int ZagBody::addElement(Zag_BodyElement* e) {
    if (elementCount_ == elements.count) {
        const int old = elements.count;
        // At least doubles the array, or adds ElementStep when that is more, so a long run of
        // additions copies seldom. The new slots are nulled.
        ZtKeptStorage::grow(elements, old + std::max(ElementStep, old));
        std::fill(elements.items + old, elements.items + elements.count, nullptr);
    }
    elements.items[elementCount_] = e;
    boundsValid = false;
    return elementCount_++;
}

void ZagBody::trimElementArray() {
    elements.setSize(elementCount_);
    dropBoneRoom();
    dropVertexRoom();
}

ZagPolygon* ZagBody::newPolygon(const ZaPolygon& p, ZagMaterial* m,
                                const ZtArray<ZagSliderGroup*>& groups) {
    // The unique_ptr owns the polygon until added takes it over, so an exception in buildFrom
    // leaks nothing.
    std::unique_ptr<ZagPolygon> e(new ZagPolygon);
    e->buildFrom(p, vertexTree, groups);
    return added(std::move(e), m);
}

ZagTexturedPolygon* ZagBody::newTexturedPolygon(const ZaTexturedPolygon& p, ZagMaterial* m,
                                                const ZtArray<ZagSliderGroup*>& groups) {
    std::unique_ptr<ZagTexturedPolygon> e(new ZagTexturedPolygon);
    e->buildFrom(p, vertexTree, groups);
    return added(std::move(e), m);
}

ZagPolygon* ZagBody::newPolygonFromFlexible(const ZaFlexiblePolygon& p, ZagMaterial* m,
                                            const ZtArray<ZagSliderGroup*>& groups) {
    std::unique_ptr<ZagPolygon> e(new ZagPolygon);
    e->buildFromFlexible(p, vertexTree, groups);
    return added(std::move(e), m);
}

ZagTMesh* ZagBody::newTMesh(const ZaTMesh& mesh, ZagMaterial* m,
                            const ZtArray<ZagSliderGroup*>& groups) {
    std::unique_ptr<ZagTMesh> e(new ZagTMesh);
    e->buildFrom(mesh, vertexTree, groups);
    return added(std::move(e), m);
}

ZagTexturedTMesh* ZagBody::newTexturedTMesh(const ZaTexturedTMesh& mesh, ZagMaterial* m,
                                            const ZtArray<ZagSliderGroup*>& groups) {
    std::unique_ptr<ZagTexturedTMesh> e(new ZagTexturedTMesh);
    e->buildFrom(mesh, vertexTree, groups);
    return added(std::move(e), m);
}

ZagLine* ZagBody::newLine(const ZaLine& line, ZagMaterial* m,
                          const ZtArray<ZagSliderGroup*>& groups) {
    std::unique_ptr<ZagLine> e(new ZagLine);
    e->buildFrom(line, vertexTree, groups);
    return added(std::move(e), m);
}

void ZagBody::appendVertices(ZagVertex* const* from, int n) {
    if (n <= 0)
        return;
    if (vertexRoom_ < n)
        reserveVertices(n - vertexRoom_);
    // vertices.count includes the spare slots at the end. With count 10, room 4 and n 3, the copy
    // fills indexes 6 to 8 and leaves a room of 1.
    std::copy(from, from + n, vertices.items + vertices.count - vertexRoom_);
    vertexRoom_ -= n;
}

void ZagBody::adoptVertexTree() {
    // The vertices are taken before the tree is cleared. The spare slots have to go before the
    // rebuild, which dereferences every entry of vertices.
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
        // Keeps a copy of the position and normal as they are now, beside the pointer to the
        // vertex.
        effectVertices.append(ZagBody_EffectVertex{*v, v->normal, v});
        for (int k = 0; k < v->effects.count; ++k) {
            int type = v->effects.items[k]->type;
            // Other effect types get their vertex listed but do not set the flag.
            if (type == Za_VertexEffect::Flex || type == Za_VertexEffect::Flex2 ||
                type == Za_VertexEffect::Blend)
                hasDeformingEffects = true;
        }
    }
}

void ZagBody::resetAndRebuildEffectVertices() {
    // Reset first, since the rebuild records current positions and would otherwise take in
    // deformed ones.
    resetAllEffectVertices();
    rebuildEffectVertices();
}

// Works only on vertices still in vertexTree, so it has to come before adoptVertexTree empties it.
// Each point is both input and output, and normals are left as they are.
void ZagBody::transformTreeVertices(const ZtCoordSystem& m) {
    ZtDArray<ZagVertex*> inTree;
    vertexTree.appendInOrder(inTree);
    for (int i = 0; i < inTree.count; ++i) {
        ZtPoint& p = *inTree.items[i];
        ZtCoordSystem::transformPoint(p, p, m);
    }
}
