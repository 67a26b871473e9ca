/*
 * Owns a table of bodies indexed by id and the lists of elements, materials and slider groups that
 * go with them. An element enters through addElement, which puts one copy into both the model's
 * list and a body's list; removeElement takes that pointer out of both before deleting it, so the
 * two must stay in step. addBody links a body only to a parent that is already stored. When bodies
 * arrive in another order, linkBodies must run before the walks that start at body 0, because it
 * rebuilds parents and children from the ids. Refusals are reported through ZtError and show as a
 * null or false result.
 */
#include "model/ZaModel.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"

#include <memory>
#include <unordered_set>

namespace {

// Last first: elements that live in the block pool then go back to its
// free lists so that the next model takes their blocks in the order they
// were first handed out, one after the other in memory.
template <class T>
void deleteAll(std::vector<T*>& list) {
    for (auto e = list.rbegin(); e != list.rend(); ++e)
        delete *e;
    list.clear();
}

template <class T>
void deleteAll(ZtList<T*>& list) {
    // Null entries, which sliderGroups may hold, are harmless here because deleting null does
    // nothing.
    for (T*& e : list.items())
        delete e;
    list.clear();
}

}  // namespace

// ---------------------------------------------------------------------------
// State

ZaModel::~ZaModel() {
    clear();
    // Clearing a vector keeps its capacity; swapping with an empty temporary hands the storage
    // over to be freed at the end of the statement.
    std::vector<ZaBody*>().swap(bodies);
    std::vector<ZaPolygon*>().swap(polygons);
    std::vector<ZaBone*>().swap(bones);
    std::vector<ZaTexturedPolygon*>().swap(texturedPolygons);
    std::vector<ZaFlexiblePolygon*>().swap(flexiblePolygons);
    std::vector<ZaTMesh*>().swap(tmeshes);
    std::vector<ZaTexturedTMesh*>().swap(texturedTMeshes);
    std::vector<ZaLine*>().swap(lines);
    std::vector<ZaMuscle*>().swap(muscles);
    lengthUnits = nullptr;
    angleUnits = nullptr;
    magic = 0;
}

void ZaModel::clear() {
    // Bodies go before the elements, so no stored body is left listing a deleted element.
    deleteAll(bodies);
    deleteAll(bones);
    deleteAll(lightingModels);
    deleteAll(lights);
    deleteAll(materials);
    deleteAll(tmeshes);
    deleteAll(texturedTMeshes);
    deleteAll(polygons);
    deleteAll(texturedPolygons);
    deleteAll(flexiblePolygons);
    deleteAll(lines);
    deleteAll(muscles);
    deleteAll(sliderGroups);
}

int ZaModel::numBodies() const {
    int n = 0;
    // Slot 0 is the reference body and is not counted.
    for (size_t i = 1; i < bodies.size(); ++i)
        if (bodies[i])
            ++n;
    return n;
}

ZaBody* ZaModel::body(int id) const {
    // The sign is tested before the cast, since a negative id would turn into a huge index. The
    // parent id -1 therefore simply finds no body.
    return id >= 0 && static_cast<size_t>(id) < bodies.size() ? bodies[static_cast<size_t>(id)]
                                                               : nullptr;
}

ZaBody* ZaModel::bodyForAdd(int bodyId) const {
    ZaBody* b = body(bodyId);
    if (!b)
        ZtError("There is no body with id %d in the model.", bodyId);
    return b;
}

// ---------------------------------------------------------------------------
// Adding

ZaMaterial* ZaModel::addMaterial(const ZaMaterial& material) {
    // The list holds pointers, so the returned address stays good when the list grows, until the
    // material itself is deleted.
    ZaMaterial* copy = new ZaMaterial(material);
    materials.append(copy);
    return copy;
}

void ZaModel::addLightingModel(const ZaLightingModel& lightingModel) {
    lightingModels.append(new ZaLightingModel(lightingModel));
}

void ZaModel::addLight(const ZaLight& light) { lights.append(new ZaLight(light)); }

template <class T>
T* ZaModel::addElement(std::vector<T*>& list, ZaElementList<T> ZaBody::*listed, int bodyId,
                       const T& element) {
    // The body is looked up before anything is copied, so a refusal leaves both lists as they
    // were. bodyId decides only which body lists the copy; the element's own body id is not
    // compared with it.
    ZaBody* b = bodyForAdd(bodyId);
    if (!b)
        return nullptr;
    T* copy = new T(element);
    list.push_back(copy);
    (b->*listed).add(copy);
    return copy;
}

ZaBone* ZaModel::addBone(const ZaBone& bone) {
    return addElement(bones, &ZaBody::bones, bone.bodyId, bone);
}

ZaPolygon* ZaModel::addPolygon(int bodyId, const ZaPolygon& polygon) {
    return addElement(polygons, &ZaBody::polygons, bodyId, polygon);
}

ZaTexturedPolygon* ZaModel::addTexturedPolygon(int bodyId, const ZaTexturedPolygon& polygon) {
    return addElement(texturedPolygons, &ZaBody::texturedPolygons, bodyId, polygon);
}

ZaTMesh* ZaModel::addTMesh(int bodyId, const ZaTMesh& mesh) {
    return addElement(tmeshes, &ZaBody::tmeshes, bodyId, mesh);
}

ZaTexturedTMesh* ZaModel::addTexturedTMesh(int bodyId, const ZaTexturedTMesh& mesh) {
    return addElement(texturedTMeshes, &ZaBody::texturedTMeshes, bodyId, mesh);
}

ZaLine* ZaModel::addLine(int bodyId, const ZaLine& line) {
    return addElement(lines, &ZaBody::lines, bodyId, line);
}

ZaBody* ZaModel::addBody(const ZaBodyObj& source) {
    int id = source.id();
    if (id < 0) {
        ZtError("Invalid body id %d: body ids cannot be negative.", id);
        return nullptr;
    }
    // The table grows to id + 1 slots even for a single body, so this limit also bounds its size.
    if (id > ZaMaxBodyId) {
        ZtError("Invalid body id %d: body ids cannot exceed %d.", id, ZaMaxBodyId);
        return nullptr;
    }
    // Works before the table has grown, because body gives null for ids beyond its end.
    if (body(id)) {
        ZtError("Duplicate body id %d.", id);
        return nullptr;
    }
    // The table first and the parent's list last: memory refused on the way
    // leaves the body in neither, and nothing of it behind.
    if (static_cast<size_t>(id) >= bodies.size())
        bodies.resize(static_cast<size_t>(id) + 1, nullptr);
    std::unique_ptr<ZaBody> b(new ZaBody(source));
    // A parent that is not stored yet is no error here; the body waits without one until
    // linkBodies. The new body's own slot is still empty, so a body naming itself as parent finds
    // none either.
    if (id != 0)
        if (ZaBody* parent = body(b->parentId())) {
            parent->appendChild(b.get());
            b->setParent(parent);
        }
    // The slot exists already, so this assignment cannot fail, and ownership passes from b to the
    // table without a gap.
    bodies[static_cast<size_t>(id)] = b.get();
    return b.release();
}

ZaBody* ZaModel::createBody(int id, int parentId, const char* name, const ZtCoordSystem& local) {
    ZaBodyObj source;
    source.setId(id);
    source.setParentId(parentId);
    source.setName(name);
    source.setCoordSystem(local);
    return addBody(source);
}

ZaBody* ZaModel::addReferenceBody() {
    // Goes through the same checks as other bodies, so a second call reports a duplicate id and
    // gives null.
    return createBody(0, -1, "ReferenceSystemZero", ZtCoordSystem());
}

// ---------------------------------------------------------------------------
// Slider groups

void ZaModel::setSliderGroups(const ZtArray<ZaMDSliderGroup*>& groups) {
    // The old groups are deleted before the copies are made, so the array must not point to groups
    // of this model.
    deleteAll(sliderGroups);
    for (int i = 0; i < groups.count; ++i)
        if (groups.items[i])
            sliderGroups.append(new ZaMDSliderGroup(*groups.items[i]));
}

void ZaModel::addSliderGroups(const ZtList<ZaMDSliderGroup*>& groups) {
    for (ZaMDSliderGroup*& g : groups.items())
        if (g)
            sliderGroups.append(new ZaMDSliderGroup(*g));
}

void ZaModel::replaceSliderGroups(const ZtList<ZaMDSliderGroup*>& groups) {
    // Given its own list, the model would delete the groups before copying them.
    if (&groups == &sliderGroups)
        return;
    deleteAll(sliderGroups);
    // Nulls are kept so that each group stays at the same position as in the source list.
    for (ZaMDSliderGroup*& g : groups.items())
        sliderGroups.append(g ? new ZaMDSliderGroup(*g) : nullptr);
}

ZaMDSliderGroup* ZaModel::sliderGroupByName(const ZtStr& name) const {
    for (ZaMDSliderGroup*& g : sliderGroups.items())
        if (g && g->name == name)
            return g;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Look-ups

ZaBody* ZaModel::bodyByName(const char* name) const {
    for (ZaBody* b : bodies)
        if (b && b->name() == name)
            return b;
    return nullptr;
}

ZaMaterial* ZaModel::materialById(int id) const {
    // Entries are read without a null check, here and in the other material loops, so materials
    // must not hold null entries, unlike sliderGroups.
    for (ZaMaterial*& m : materials.items())
        if (m->id == id)
            return m;
    return nullptr;
}

ZaMaterial* ZaModel::materialByName(const char* name) const {
    for (ZaMaterial*& m : materials.items())
        if (m->name == name)
            return m;
    return nullptr;
}

int ZaModel::findEqualMaterialId(const ZaMaterial& material, bool withTextures) const {
    const ZaMaterial* m = ZaFindEqualMaterial(materials, material, withTextures);
    return m ? m->id : 0;
}

int ZaModel::maxMaterialId() const {
    // Starting at 0 means negative ids never win, and an empty list gives 0.
    int maxId = 0;
    for (ZaMaterial*& m : materials.items())
        if (m->id > maxId)
            maxId = m->id;
    return maxId;
}

int ZaModel::nextFreeMaterialId() const {
    // n materials leave one of the ids 1 .. n + 1 free, so only ids up to
    // there need marking.
    int maxId = maxMaterialId();
    // With ids 1, 2 and 900 the limit is 4, not 900, and the loop finds 3. With ids 1, 2 and 3 the
    // limit is 3, every id is taken and the result is 4. An empty list gives limit 0 and the
    // result 1. Repeated ids only leave more of the range free.
    int limit = materials.count() < maxId ? materials.count() + 1 : maxId;
    std::vector<bool> taken(static_cast<size_t>(limit) + 1, false);
    for (ZaMaterial*& m : materials.items())
        if (m->id >= 1 && m->id <= limit)
            taken[static_cast<size_t>(m->id)] = true;
    for (int id = 1; id <= limit; ++id)
        if (!taken[static_cast<size_t>(id)])
            return id;
    return maxId + 1;
}

// ---------------------------------------------------------------------------
// Collections

void ZaModel::collectTextureFileNames(ZtList<ZtStr>& names) const {
    for (ZaMaterial*& m : materials.items())
        for (int i = 0; i < m->textures.count; ++i)
            names.append(m->textures.items[i].fileName);
}

void ZaModel::collectBodyNames(std::set<ZtStr>& names) const {
    // The walk follows children lists, so a body that is not linked below body 0 is not reached.
    // Names shared by several bodies appear once in the set.
    ZaForEachInSubtree(body(0), [&](ZaBody* b) {
        if (b != bodies[0])
            names.insert(b->name());
    });
}

void ZaModel::leafBodies(ZtList<ZaBody*>& out) const {
    ZaForEachInSubtree(body(0), [&](ZaBody* b) {
        if (b->numChildren() == 0)
            out.append(b);
    });
}

int ZaModel::vertexCount() const {
    int n = 0;
    // A generic lambda, because the lists hold different types that have only the vertices member
    // in common.
    auto add = [&](const auto& list) {
        for (const auto* e : list)
            n += e->vertices.count;
    };
    add(polygons);
    add(texturedPolygons);
    add(tmeshes);
    add(texturedTMeshes);
    add(lines);
    return n;
}

void ZaModel::splitMaterialsByUse(ZtList<ZaMaterial*>& inUse,
                                  ZtList<ZaMaterial*>& notInUse) const {
    // One pass over the elements instead of one per material.
    std::unordered_set<int> used;
    auto collect = [&](const auto& list) {
        for (const auto* e : list)
            used.insert(e->materialId);
    };
    collect(polygons);
    collect(bones);
    collect(texturedPolygons);
    collect(flexiblePolygons);
    collect(muscles);
    collect(tmeshes);
    collect(texturedTMeshes);
    collect(lines);
    // Both output lists are appended to, not emptied first, and they receive the model's own
    // pointers, not copies.
    for (ZaMaterial*& m : materials.items())
        (used.count(m->id) ? inUse : notInUse).append(m);
}

void ZaModel::materialsInUse(ZtList<ZaMaterial*>& inUse) const {
    ZtList<ZaMaterial*> unused;
    splitMaterialsByUse(inUse, unused);
}

void ZaModel::materialsNotInUse(ZtList<ZaMaterial*>& notInUse) const {
    ZtList<ZaMaterial*> used;
    splitMaterialsByUse(used, notInUse);
}

void ZaModel::materialsInUseByBody(ZtList<ZaMaterial*>& inUse, int bodyId) const {
    const ZaBody* b = bodyForAdd(bodyId);
    if (!b)
        return;
    std::unordered_set<int> used;
    auto collect = [&](const auto& list) {
        for (const auto* e : list)
            used.insert(e->materialId);
    };
    // Muscles are not looked at here, so a material that only a muscle uses is left out, although
    // splitMaterialsByUse counts it as used.
    collect(b->polygons);
    collect(b->bones);
    collect(b->texturedPolygons);
    collect(b->flexiblePolygons);
    collect(b->tmeshes);
    collect(b->texturedTMeshes);
    collect(b->lines);
    for (ZaMaterial*& m : materials.items())
        if (used.count(m->id))
            inUse.append(m);
}

// ---------------------------------------------------------------------------
// Linking

bool ZaModel::linkBodies(
    const std::function<void(const ZaBody&)>& parentRefused,
    const std::function<void(const std::vector<const ZaBody*>&)>& loopRefused) {
    // Set before the first check so that the result reflects the errors added during this call.
    ZtErrorMark mark;
    size_t n = bodies.size();
    // Parents. A parent id must name a stored body.
    for (size_t i = 1; i < n; ++i) {
        ZaBody* b = bodies[i];
        if (!b)
            continue;
        ZaBody* parent = body(b->parentId());
        if (!parent) {
            ZtError("Body %d names the parent id %d, which is not a body of the model.", b->id(),
                    b->parentId());
            if (parentRefused)
                parentRefused(*b);
        }
        // Also run for a refused body, whose parent becomes null, so no link from an earlier call
        // survives.
        b->setParent(parent);
    }
    // Loops: walk up from each body not yet seen; meeting a body of the
    // same walk closes a loop, which is cut above the walk's last body.
    enum : char { Unseen, OnWalk, Done };
    // Each body joins at most one walk, which keeps the search linear in the number of slots even
    // for long chains.
    std::vector<char> state(n, Unseen);
    std::vector<size_t> walk;
    for (size_t i = 1; i < n; ++i) {
        walk.clear();
        size_t at = i;
        // The walk stops at body 0, at a body already seen or at one without a parent. A non-null
        // parent also means that the parent id was found in the table, so the next index is in
        // range.
        while (at != 0 && state[at] == Unseen && bodies[at] && bodies[at]->parent()) {
            state[at] = OnWalk;
            walk.push_back(at);
            at = static_cast<size_t>(bodies[at]->parentId());
        }
        // Say 1 has parent 2, 2 has parent 3 and 3 has parent 2. The walk from 1 holds 1, 2, 3 and
        // comes back to 2, so body 3 loses its parent while 1 stays below 2. Stopping at a Done
        // body is no loop, since that body belongs to an earlier walk.
        if (at != 0 && state[at] == OnWalk) {
            ZaBody* last = bodies[walk.back()];
            ZtError("Body %d is its own ancestor: the parent ids of the model's bodies form a loop.",
                    bodies[at]->id());
            if (loopRefused) {
                // The loop is the walk from `at` on.
                std::vector<const ZaBody*> loop;
                // Collected from the end of the walk, so the body about to be cut comes first and
                // each later one is a child of the one before it. Bodies that merely lead into the
                // loop are left out.
                for (size_t k = walk.size(); k-- > 0;) {
                    loop.push_back(bodies[walk[k]]);
                    if (walk[k] == at)
                        break;
                }
                loopRefused(loop);
            }
            last->setParent(nullptr);
        }
        // Later walks that reach these bodies stop there, so a loop is reported only once.
        for (size_t k : walk)
            state[k] = Done;
    }
    // Children, in increasing id order.
    for (ZaBody* b : bodies)
        if (b)
            b->clearChildren();
    // addBody may have listed some of these children already; had the lists not been emptied
    // first, they would stand there twice.
    for (size_t i = 1; i < n; ++i)
        if (bodies[i] && bodies[i]->parent())
            bodies[i]->parent()->appendChild(bodies[i]);
    for (ZaBody* b : bodies)
        if (b)
            b->compact();
    return !mark.errorAdded();
}

// ---------------------------------------------------------------------------
// Removing a single polygon

template <class T>
bool ZaModel::removeElement(std::vector<T*>& list, int bodyId, int index,
                            ZaElementIndexer<T>& indexer) {
    ZaBody* b = bodyForAdd(bodyId);
    if (!b)
        return false;
    ZaElementList<T>& listed = ZaBodyElements<T>(*b);
    if (index < 0 || index >= listed.count()) {
        ZtError("Body %d lists no element at place %d.", bodyId, index);
        return false;
    }
    T* element = listed[index];
    int at = indexer.indexOf(element);
    // The indexer comes from the caller and may be out of step with the list, so its answer is
    // checked against the stored pointer before anything is changed.
    if (at < 0 || static_cast<size_t>(at) >= list.size() || list[static_cast<size_t>(at)] != element) {
        ZtError("An element of body %d is missing from the model's list.", bodyId);
        return false;
    }
    listed.removeAt(index);
    indexer.remove(element);
    size_t last = list.size() - 1;
    // Filling the gap with the last element avoids shifting the rest, but changes the list's
    // order. In a list of five with at 1, the element from place 4 moves to 1 and the indexer
    // learns its new place. When at is already the last place, nothing moves.
    if (static_cast<size_t>(at) < last) {
        list[static_cast<size_t>(at)] = list[last];
        indexer.setIndex(list[static_cast<size_t>(at)], at);
    }
    list.pop_back();
    // Deleted last, when neither list refers to it any more and the indexer no longer needs the
    // pointer.
    delete element;
    return true;
}

bool ZaModel::removePolygon(int bodyId, int index, ZaElementIndexer<ZaPolygon>& indexer) {
    return removeElement(polygons, bodyId, index, indexer);
}

bool ZaModel::removePolygon(int bodyId, int index) {
    // This indexer lives for one call only; a caller that removes many polygons can keep one of
    // its own and pass it to the other overload.
    ZaElementSearchIndexer<ZaPolygon> indexer(polygons);
    return removePolygon(bodyId, index, indexer);
}

bool ZaModel::removeTexturedPolygon(int bodyId, int index,
                                    ZaElementIndexer<ZaTexturedPolygon>& indexer) {
    return removeElement(texturedPolygons, bodyId, index, indexer);
}

bool ZaModel::removeTexturedPolygon(int bodyId, int index) {
    ZaElementSearchIndexer<ZaTexturedPolygon> indexer(texturedPolygons);
    return removeTexturedPolygon(bodyId, index, indexer);
}

// ---------------------------------------------------------------------------
// Sub-tree helpers

void ZaMoveBodyTree(std::vector<ZaBody*>& from, std::vector<ZaBody*>& to, ZaBody* body) {
    ZaForEachInSubtree(body, [&](ZaBody* b) {
        size_t id = static_cast<size_t>(b->id());
        if (b->id() >= 0 && id < from.size() && id < to.size()) {
            // Cleared before the other slot is set, so a body keeps its slot even if both tables
            // are the same. Only the tables change; parent and child links stay, and `to` must be
            // large enough beforehand.
            from[id] = nullptr;
            to[id] = b;
        }
    });
}

void ZaAccumulateBodyTransform(ZtCoordSystem& m, const ZaGenericBody* body) {
    ZtCoordSystem local;
    // For body 5 under 3 under 0, the transform of 5 is applied first, then that of 3, and the
    // walk stops at 0. The count is tested before the id because body may be null once the last
    // ancestor has been passed.
    for (int steps = ZaAncestorChainLength(body); steps > 0 && body->id() != 0; --steps) {
        // Starts fresh each round so that nothing of the previous body's transform carries over.
        local = ZtCoordSystem();
        m.transformBy(body->getCoordSystem(local));
        body = body->parent();
    }
}
