/*
 * Gives the body-level model its two built-in materials, its bones, its rest and posed world
 * matrices, and the walks over the corners that belong to a body. Body ids are the shared index:
 * child lists, matrix arrays and corner lists are all addressed by them. Bone generation,
 * localising and posing run on one depth-first walk that hands each body its parent's matrix, so a
 * parent's result exists before its children need it. Localising and posing first gather the
 * corner arrays by body, then pass visitors over them in place.
 */
#include "model/ZaModelUtil.h"

#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "model/ZaMDMaterial.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "model/ZaVertexVisitor.h"

#include <cfloat>

namespace {

// The tables below fill these fields by position, so reordering the colours here would silently
// swap their values.
struct BuiltinMaterial {
    ZtFColor emission, ambient, diffuse, specular;
    float shininess;
    float alpha;
};

const BuiltinMaterial kDefaultMaterial = {
    {0, 0, 0}, {0.1402f, 0.1429f, 0.1429f}, {0.5f, 0.5f, 0.5f}, {0.1959f, 0.1959f, 0.1959f}, 60, 1};
const BuiltinMaterial kBoneMaterial = {
    {0, 0, 0}, {0.7f, 0.7f, 0.7f}, {0.7f, 0.7f, 0.7f}, {0, 0, 0}, 30, 1};

// Turns a table into attributes numbered 0 to 5 in the order they are added.
// ZaMDMaterial::setDefault copies the default table into plain fields instead, so an edit to that
// table changes both kinds of material.
void setBuiltin(ZaMaterial& m, const BuiltinMaterial& b, int id, const ZtStr& name) {
    m.addAttribute(ZaMatEmissionAttr(0, b.emission));
    m.addAttribute(ZaMatAmbientAttr(1, b.ambient));
    m.addAttribute(ZaMatDiffuseAttr(2, b.diffuse));
    m.addAttribute(ZaMatSpecularAttr(3, b.specular));
    m.addAttribute(ZaMatShininessAttr(4, b.shininess));
    m.addAttribute(ZaMatAlphaAttr(5, b.alpha));
    m.id = id;
    m.name = name;
}

// The bodies whose parent id is each id, in id order; slot k lists the
// children of body k. Bodies with a parent id outside the array, and a body
// naming itself, are in no list.
std::vector<std::vector<ZaBody*>> childrenByParentId(const ZaModel& model) {
    std::vector<std::vector<ZaBody*>> children(model.bodies.size());
    for (ZaBody* b : model.bodies) {
        if (!b)
            continue;
        int p = b->parentId();
        if (p >= 0 && static_cast<size_t>(p) < children.size() && p != b->id())
            children[static_cast<size_t>(p)].push_back(b);
    }
    return children;
}

// Calls visit(body, parentMatrix) for every body below parentId, depth
// first, each body before its children, children in id order; visit
// returns the matrix its children take as their parent matrix. A body is
// visited once even if parent ids loop back to the start.
template <class Visit>
void forEachBelow(const ZaModel& model, int parentId, const ZtCoordSystem& parentMatrix,
                  Visit visit) {
    std::vector<std::vector<ZaBody*>> children = childrenByParentId(model);
    if (parentId < 0 || static_cast<size_t>(parentId) >= children.size())
        return;
    // Indexed by body id. The start is marked at once, so the body with parentId is itself never
    // passed to visit, only what hangs below it.
    std::vector<char> seen(children.size(), 0);
    seen[static_cast<size_t>(parentId)] = 1;
    struct Step {
        const std::vector<ZaBody*>* list;
        size_t next;
        ZtCoordSystem matrix;
    };
    // An explicit stack, so a deep body chain does not use up the call stack. With bodies 1 and 3
    // under 0 and body 2 under 1, the order is 1, 2, 3: the entry for 0 waits with next = 1 while
    // 2 is handled.
    std::vector<Step> stack;
    stack.push_back({&children[static_cast<size_t>(parentId)], 0, parentMatrix});
    while (!stack.empty()) {
        Step& top = stack.back();
        if (top.next >= top.list->size()) {
            stack.pop_back();
            continue;
        }
        ZaBody* b = (*top.list)[top.next++];
        // The id is used as an index without a check, so each body's id has to lie within the body
        // array.
        size_t id = static_cast<size_t>(b->id());
        if (seen[id])
            continue;
        seen[id] = 1;
        // top refers into the stack's storage, which the push below may move. The result is
        // therefore taken into a local first, and top is not used after the push.
        ZtCoordSystem m = visit(b, top.matrix);
        stack.push_back({&children[id], 0, m});
    }
}

// Collects pointers to the elements' own corner arrays, not copies. Visitors thus change the model
// itself, and the pointers are good only while the elements exist.
template <class T>
void appendCorners(std::vector<std::vector<ZtDArray<ZaVertex>*>>& out,
                   const std::vector<T*>& list) {
    for (T* e : list)
        if (e && e->bodyId >= 0 && static_cast<size_t>(e->bodyId) < out.size())
            out[static_cast<size_t>(e->bodyId)].push_back(&e->vertices);
}

// Scans the whole list for one body. Walks over the whole model use the grouped arrays instead,
// which avoids a full scan for every body.
template <class T>
void visitKind(const std::vector<T*>& list, int bodyId, ZaVertexVisitor& visitor) {
    for (T* e : list) {
        if (!e || e->bodyId != bodyId)
            continue;
        for (int i = 0; i < e->vertices.count; ++i)
            visitor.visit(e->vertices.items[i]);
    }
}

void visitArrays(const std::vector<ZtDArray<ZaVertex>*>& arrays, ZaVertexVisitor& visitor) {
    for (ZtDArray<ZaVertex>* a : arrays)
        for (int i = 0; i < a->count; ++i)
            visitor.visit(a->items[i]);
}

// Must run before a slot is addressed by body id. An array that is already long enough is left as
// it is and never shrunk.
void growTo(ZtArray<ZtCoordSystem>& matrices, const ZaModel& model) {
    int n = static_cast<int>(model.bodies.size());
    if (matrices.count < n)
        matrices.setSizeFill(n, ZtCoordSystem());
}

ZtPoint translationOf(const ZaBody& b) { return b.coordSystem().translation(); }

}  // namespace

// ---------------------------------------------------------------------------
// Built-in materials

ZtStr ZaDefaultMaterialName() { return "default_material"; }
ZtStr ZaBoneMaterialName() { return "bone_material"; }

void ZaMaterial::setDefault(int newId) {
    setBuiltin(*this, kDefaultMaterial, newId, ZaDefaultMaterialName());
}

void ZaMaterial::setBoneMaterial(int newId) {
    setBuiltin(*this, kBoneMaterial, newId, ZaBoneMaterialName());
}

void ZaMDMaterial::setDefault() {
    emission = kDefaultMaterial.emission;
    ambient = kDefaultMaterial.ambient;
    diffuse = kDefaultMaterial.diffuse;
    specular = kDefaultMaterial.specular;
    shininess = kDefaultMaterial.shininess;
    alpha = kDefaultMaterial.alpha;
    name = ZaDefaultMaterialName();
}

ZaMDMaterial* ZaModelData::addDefaultMaterial() {
    ZaMDMaterial m;
    m.setDefault();
    return addMaterial(m);
}

ZaMaterial* ZaModel::addDefaultMaterial(int id) {
    ZaMaterial m;
    m.setDefault(id);
    return addMaterial(m);
}

ZaMaterial* ZaModel::addBoneMaterial(int id) {
    ZaMaterial m;
    m.setBoneMaterial(id);
    return addMaterial(m);
}

// ---------------------------------------------------------------------------
// Bones from the body tree
//
// For each body C below the parent (depth first, each body before its
// children, children in id order): with children, C's bones are replaced by
// one from C's origin to the mean m of the children's translations and, with
// two or more children, one from m to each child whose translation differs
// from m. Without children and with leaf bones asked for, C's bones are
// replaced by one from the origin to C's own translation (to the origin
// with zero-length leaf bones). Otherwise C keeps its bones.

void ZaModel::generateBones(int materialId, bool leafBones, bool zeroLengthLeafBones) {
    generateBonesBelow(0, materialId, leafBones, zeroLengthLeafBones);
}

void ZaModel::generateBonesBelow(int parentId, int materialId, bool leafBones,
                                 bool zeroLengthLeafBones) {
    std::vector<std::vector<ZaBody*>> children = childrenByParentId(*this);
    auto add = [&](int bodyId, const ZtPoint& from, const ZtPoint& to) {
        ZaBone bone;
        bone.bodyId = bodyId;
        bone.materialId = materialId;
        bone.first = from;
        bone.second = to;
        addBone(bone);
    };
    forEachBelow(*this, parentId, ZtCoordSystem(), [&](ZaBody* c, const ZtCoordSystem& m) {
        // Reached only when the walk starts at another body and body 0 hangs below it. Body 0 gets
        // no bones, but its children are still walked.
        if (c->id() == 0)
            return m;
        const std::vector<ZaBody*>& kids = children[static_cast<size_t>(c->id())];
        if (!kids.empty()) {
            // Children at (2,0,0) and (4,0,0) give the mean (3,0,0), hence three bones: origin to
            // mean, and mean to each child. With a single child the mean is that child's
            // translation, and one bone is enough.
            ZtPoint mean;
            for (ZaBody* k : kids)
                mean += translationOf(*k);
            float n = static_cast<float>(kids.size());
            mean = ZtPoint(mean.x / n, mean.y / n, mean.z / n);
            // The old bones go first: removal is by body id, so doing it after the adds would take
            // the new bones too.
            removeBones(c->id());
            add(c->id(), ZtPoint(), mean);
            if (kids.size() >= 2)
                for (ZaBody* k : kids)
                    if ((translationOf(*k) - mean).length() > 0)
                        add(c->id(), mean, translationOf(*k));
        } else if (leafBones) {
            removeBones(c->id());
            add(c->id(), ZtPoint(), zeroLengthLeafBones ? ZtPoint() : translationOf(*c));
        }
        return m;
    });
}

// ---------------------------------------------------------------------------
// World matrices

void ZaRestGlobalTransform(ZtCoordSystem& out, const ZaGenericBody& body) {
    out = ZtCoordSystem();
    if (body.id() == 0)
        return;
    ZaAccumulateBodyTransform(out, &body);
    // The last entry is set to exactly 1, whatever the products along the chain left there.
    out.s[15] = 1;
}

void ZaApplyBodyMap(ZtCoordSystem& m, const ZaMapping& mapping, const ZaFrame& frame, int bodyId) {
    const ZaUnlockedBodyMap* map = mapping.bodyMap(bodyId);
    if (!map)
        return;
    // Each transform multiplies onto the result of the ones before it. Matrix products depend on
    // order, so the list must not be rearranged.
    for (int i = 0; i < map->count; ++i)
        map->items[i]->apply(frame, m);
}

// Relies on the sub-tree walk reaching a body before its children. The start body's parent is
// outside that walk, so its slot must already hold the right world matrix unless the start has no
// parent.
void ZaRestWorldMatrices(ZtArray<ZtCoordSystem>& matrices, const ZaModel& model, int bodyId) {
    ZaBody* start = model.body(bodyId);
    if (!start)
        return;
    growTo(matrices, model);
    ZaForEachInSubtree(start, [&](ZaBody* b) {
        ZtCoordSystem& world = matrices.items[b->id()];
        int p = b->parentId();
        // With 5 slots, parent id 2 uses slot 2, parent id 7 leaves the local transform alone, and
        // parent id -1 gives the identity.
        if (p >= 0 && p < matrices.count)
            world.setConcatenation(b->coordSystem(), matrices.items[p]);
        else
            world = p >= 0 ? b->coordSystem() : ZtCoordSystem();
    });
}

void ZaPosedWorldMatrices(ZtArray<ZtCoordSystem>& matrices, const ZaModel& model,
                          const ZaMapping& mapping, const ZaFrame& frame, int bodyId) {
    ZaBody* start = model.body(bodyId);
    if (!start)
        return;
    growTo(matrices, model);
    ZaForEachInSubtree(start, [&](ZaBody* b) {
        ZtCoordSystem a;
        ZaApplyBodyMap(a, mapping, frame, b->id());
        ZtCoordSystem posed;
        // The body map goes in ahead of the local transform, so it acts in the body's own frame.
        // Unlike the rest matrices, a body with a negative parent id keeps this product instead of
        // becoming the identity.
        posed.setConcatenation(a, b->coordSystem());
        int p = b->parentId();
        if (p >= 0 && p < matrices.count)
            posed.setConcatenation(posed, matrices.items[p]);
        matrices.items[b->id()] = posed;
    });
}

// ---------------------------------------------------------------------------
// Walks over the corners

std::vector<std::vector<ZtDArray<ZaVertex>*>> ZaCornerArraysByBody(const ZaModel& model) {
    std::vector<std::vector<ZtDArray<ZaVertex>*>> out(model.bodies.size());
    appendCorners(out, model.polygons);
    appendCorners(out, model.texturedPolygons);
    appendCorners(out, model.tmeshes);
    appendCorners(out, model.texturedTMeshes);
    return out;
}

// The walk visits the corners in place: no visitor of the system keeps a
// pointer to a corner, so visiting copies and writing them back would give
// the same corners.
void ZaModel::visitBodyVertices(const ZaBody& body, ZaVertexVisitor& visitor) {
    // Flexible polygons are not walked, so the bounding box and sphere below do not account for
    // them.
    int id = body.id();
    visitKind(polygons, id, visitor);
    visitKind(texturedPolygons, id, visitor);
    visitKind(tmeshes, id, visitor);
    visitKind(texturedTMeshes, id, visitor);
}

void ZaModel::bodyBoundingBox(const ZaBody& body, BoundingBoxVisitor& visitor) {
    ToConstVertexVisitor walk(&visitor);
    visitBodyVertices(body, walk);
}

void ZaModel::bodyBoundingSphere(const ZaBody& body, ZtPoint& centre, float& radius) {
    // The limits start inside out so that the first corner replaces both ends of each axis.
    float xmin = FLT_MAX, ymin = FLT_MAX, zmin = FLT_MAX;
    float xmax = -FLT_MAX, ymax = -FLT_MAX, zmax = -FLT_MAX;
    BoundingBoxVisitor box(&xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
    bodyBoundingBox(body, box);
    // An untouched limit means that no corner was visited; the body then gets a unit sphere at the
    // origin.
    if (xmin == FLT_MAX) {
        centre = ZtPoint();
        radius = 1;
        return;
    }
    // The centre is that of the box, and a second walk finds the radius. Corners (0,0,0) and
    // (4,2,0) give centre (2,1,0) and radius about 2.24. This is not always the smallest enclosing
    // sphere.
    centre = ZtPoint((xmin + xmax) * 0.5f, (ymin + ymax) * 0.5f, (zmin + zmax) * 0.5f);
    radius = 0;
    FurthestDistanceVisitor furthest(&radius, centre);
    ToConstVertexVisitor walk(&furthest);
    visitBodyVertices(body, walk);
}

// Body 0 is the start of the walk, so its own corners stay as they are. Each run applies the
// inverses again, so corners that are already local must not be passed through it a second time.
void ZaModel::localizeVertices() { localizeChildren(0, ZtCoordSystem()); }

void ZaModel::localizeChildren(int parentId, const ZtCoordSystem& parentMatrix) {
    std::vector<std::vector<ZtDArray<ZaVertex>*>> corners = ZaCornerArraysByBody(*this);
    forEachBelow(*this, parentId, parentMatrix, [&](ZaBody* b, const ZtCoordSystem& parent) {
        ZtCoordSystem world;
        // With body 1 moved by (1,0,0) and its child 2 by (0,2,0), the world matrix of 2 is a move
        // by (1,2,0), and its corner (1,2,5) becomes (0,0,5).
        world.setConcatenation(b->coordSystem(), parent);
        ZtCoordSystem inverse;
        inverse.setScaledInverse(world);
        LocalizeVisitor localize(inverse.s);
        visitArrays(corners[static_cast<size_t>(b->id())], localize);
        // The children need the world matrix as their parent matrix, not the inverse.
        return world;
    });
}

// The matrices of all bodies are ready before any corner moves, because the visitor receives both
// full arrays and not just the matrix of its own body. Without a mapping both stay empty, and the
// visitor is told so by its last argument.
void ZaModel::poseVertices(const ZaMapping* mapping, const ZaFrame& frame) {
    ZtArray<ZtCoordSystem> rest, posed;
    if (mapping) {
        ZaRestWorldMatrices(rest, *this, 0);
        ZaPosedWorldMatrices(posed, *this, *mapping, frame, 0);
    }
    poseChildren(0, ZtCoordSystem(), mapping, frame, rest, posed);
}

void ZaModel::poseChildren(int parentId, const ZtCoordSystem& parentMatrix,
                           const ZaMapping* mapping, const ZaFrame& frame,
                           const ZtArray<ZtCoordSystem>& restMatrices,
                           const ZtArray<ZtCoordSystem>& posedMatrices) {
    std::vector<std::vector<ZtDArray<ZaVertex>*>> corners = ZaCornerArraysByBody(*this);
    forEachBelow(*this, parentId, parentMatrix, [&](ZaBody* b, const ZtCoordSystem& parent) {
        ZtCoordSystem world;
        world.setConcatenation(b->coordSystem(), parent);
        ZtCoordSystem a;
        if (mapping) {
            // The map is built on a fresh matrix and then put ahead of the rest product, giving
            // parent x local x map. The visitor needs the map on its own as well, so it stays in a
            // separate variable.
            ZaApplyBodyMap(a, *mapping, frame, b->id());
            world.setConcatenation(a, world);
        }
        MoveVisitor move(b->id(), &world, &a, &restMatrices, &posedMatrices, mapping != nullptr);
        visitArrays(corners[static_cast<size_t>(b->id())], move);
        // Returning the posed matrix makes the children follow their parent's movement.
        return world;
    });
}
