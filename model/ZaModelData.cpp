/*
 * Keeps a model as flat lists of heap records that refer to one another by name instead of by
 * pointer. Adding a record stores a copy that the model owns, and removing it or clearing the
 * model deletes that copy. Because the links are names, a rename has to run through the records
 * that hold the name, and a lookup scans its list for the first match. The walks join the lists as
 * they go: from a body to its geometries by body name, then on to their vertex sets or material
 * groups. Slider groups keep a sorted index beside their names for binary search.
 */
#include "model/ZaModelData.h"

#include "base/ZtEuler.h"
#include "base/ZtMatrix3.h"
#include "model/ZaMDLimits.h"
#include "model/ZaMDText.h"
#include "model/ZaMaterial.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Deletes the records for which drop() holds and closes the gaps, keeping
// the order of the others.
template <class T, class Drop>
void removeRecords(ZtDArray<T*>& array, Drop drop) {
    // Compacts in place: with A, B, C and drop() true for B, C moves to slot 1 and the count
    // becomes 2. Null entries are kept and not passed to drop().
    int kept = 0;
    for (int i = 0; i < array.count; ++i) {
        T* record = array.items[i];
        if (record && drop(*record)) {
            delete record;
            continue;
        }
        // kept is never ahead of i, so this write cannot overwrite an entry still to be read.
        array.items[kept++] = record;
    }
    array.setSize(kept);
}

ZtStr mappedName(const std::map<ZtStr, ZtStr>& names, const ZtStr& name) {
    // A null name stays null and is not looked up in the map.
    if (name.isNull())
        return name;
    auto it = names.find(name);
    return it == names.end() ? name : it->second;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

void ZaMDCoordSystem::setRotation(const ZtFloatArray& angles) {
    // A shorter array leaves the remaining angles as they were, and values past the third are
    // ignored.
    for (int i = 0; i < 3 && i < angles.count; ++i)
        rotation[i] = angles.items[i];
}

void ZaMDBody::getCoordSystem(ZtCoordSystem& out) const {
    ZtMatrix3 r;
    // The order in which the three angles apply comes from the record itself, so the same angles
    // can give different matrices in two bodies.
    ZtEulerToMatrix3(r, coordSystem.rotation, coordSystem.rotationOrder);
    out.setDiagonal(1.0f);
    out.setRotationAndTranslation(r, coordSystem.translation);
}

void ZaMDSliderGroup::setSliders(const ZtDArray<ZtStr>& names) {
    sliders = names;
    // Filled and sorted in one go: the index is as long as the names, which
    // a file can make long. Names already in order (as the reader gives
    // them) keep the identity.
    sortedIndex.setSize(names.count);
    bool inOrder = true;
    for (int i = 0; i < names.count; ++i) {
        sortedIndex.items[i] = i;
        // Equal neighbours count as in order, so repeated names alone do not trigger the sort.
        if (i > 0 && std::strcmp(names.items[i - 1].chars(), names.items[i].chars()) > 0)
            inOrder = false;
    }
    // Sorts positions, not names, so sliders keeps the caller's order. For b, c, a the index
    // becomes 2, 0, 1.
    if (!inOrder)
        std::sort(sortedIndex.items, sortedIndex.items + sortedIndex.count, [&](int a, int b) {
            const int c = std::strcmp(names.items[a].chars(), names.items[b].chars());
            // Equal names are ordered by position, which makes the result the same on every run.
            return c != 0 ? c < 0 : a < b;
        });
}

// Binary search through sortedIndex, which must match sliders; changing sliders without setSliders
// breaks it. The result is a position in sliders, not in the sorted order: for b, c, a with index
// 2, 0, 1, searching c probes b, then c, and returns 1. With repeated names it may return any one
// of them. An empty group gives -1 at once.
int ZaMDSliderGroup::findSlider(const ZtStr& slider) const {
    int low = 0, high = sliders.count - 1;
    while (low <= high) {
        int mid = low + (high - low) / 2;
        int k = sortedIndex.items[mid];
        int c = std::strcmp(slider.chars(), sliders.items[k].chars());
        if (c == 0)
            return k;
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Construction, copy, destruction

ZaModelData::ZaModelData(const ZaModelData& other) { copyFrom(other); }

ZaModelData& ZaModelData::operator=(const ZaModelData& other) {
    // Clearing first would destroy the source in a self-assignment.
    if (this != &other) {
        // copyFrom appends to the lists, so the old records must go first.
        clear();
        copyFrom(other);
    }
    return *this;
}

ZaModelData::~ZaModelData() { clear(); }

void ZaModelData::copyFrom(const ZaModelData& other) {
    bodiesExternal = other.bodiesExternal;
    materialsExternal = other.materialsExternal;
    combineVertexNormals = other.combineVertexNormals;
    lengthUnits = other.lengthUnits;
    lengthScale = other.lengthScale;
    angleUnits = other.angleUnits;
    angleScale = other.angleScale;
    ZaMDAppendCopies(bodies, other.bodies);
    ZaMDAppendCopies(materials, other.materials);
    ZaMDAppendCopies(vertices, other.vertices);
    ZaMDAppendCopies(geometries, other.geometries);
    ZaMDAppendCopies(includes, other.includes);
    ZaMDAppendCopies(sliderGroups, other.sliderGroups);
}

// Deletes the records and resets the unit names. The flags and scales keep their values; an
// assignment overwrites them right afterwards.
void ZaModelData::clear() {
    lengthUnits = nullptr;
    angleUnits = nullptr;
    bodies.deleteAll();
    materials.deleteAll();
    vertices.deleteAll();
    geometries.deleteAll();
    sliderGroups.deleteAll();
    includes.deleteAll();
}

// Only records count here; units, scales and flags may be set on a model that is still empty.
bool ZaModelData::isEmptyExceptIncludes() const {
    return bodies.count == 0 && sliderGroups.count == 0 && materials.count == 0 &&
           vertices.count == 0 && geometries.count == 0;
}

bool ZaModelData::isEmpty() const { return isEmptyExceptIncludes() && includes.count == 0; }

// ---------------------------------------------------------------------------
// Adding and removing

ZaMDBody* ZaModelData::addBody(const ZaMDBody& body) {
    // The returned pointer is to the stored copy, which the model still owns: the caller may edit
    // it but must not delete it, and it dangles once the record is removed.
    bodies.append(new ZaMDBody(body));
    return bodies.items[bodies.count - 1];
}

void ZaModelData::addSliderGroup(const ZaMDSliderGroup& group) {
    sliderGroups.append(new ZaMDSliderGroup(group));
}

ZaMDMaterial* ZaModelData::addMaterial(const ZaMDMaterial& material) {
    materials.append(new ZaMDMaterial(material));
    return materials.items[materials.count - 1];
}

ZaMDVertices* ZaModelData::addVertices(const ZaMDVertices& vertexSet) {
    vertices.append(new ZaMDVertices(vertexSet));
    return vertices.items[vertices.count - 1];
}

ZaMDGeometry* ZaModelData::addGeometry(const ZaMDGeometry& geometry) {
    geometries.append(new ZaMDGeometry(geometry));
    return geometries.items[geometries.count - 1];
}

ZaMDMaterial* ZaModelData::addMaterial(const ZaMaterial& material) {
    ZaMDMaterial record;
    record.setFromMaterial(material);
    // Goes through the other overload, so the result points to the stored copy and not to the
    // local record.
    return addMaterial(record);
}

// Appends to whatever names already holds. A texture used by two materials is listed twice.
void ZaModelData::textureFileNames(ZtArray<ZtStr>& names) const {
    for (int i = 0; i < materials.count; ++i) {
        const ZtDArray<ZaMDTexture>& t = materials.items[i]->textures;
        for (int k = 0; k < t.count; ++k) {
            names.setSize(names.count + 1);
            // Constructs the string directly in the added slot; assigning would need a live string
            // there already.
            new (static_cast<void*>(names.items + names.count - 1)) ZtStr(t.items[k].name);
        }
    }
}

void ZaModelData::addInclude(const ZaMDInclude& include) {
    includes.append(new ZaMDInclude(include));
}

int ZaModelData::setSliderGroups(const ZtArray<ZaMDSliderGroup>& groups) {
    // The argument may hold copies of our own records: copy before deleting.
    ZtDArray<ZaMDSliderGroup*> copies;
    for (int i = 0; i < groups.count; ++i)
        copies.append(new ZaMDSliderGroup(groups.items[i]));
    sliderGroups.deleteAll();
    // Only the pointers are copied here, so the new records now belong to sliderGroups and must
    // not be deleted through copies.
    sliderGroups = copies;
    return sliderGroups.count;
}

// Removes every set of that name. Geometries that refer to it keep the name, and verticesByName
// then finds nothing for them.
void ZaModelData::removeVertices(const ZtStr& name) {
    removeRecords(vertices, [&](const ZaMDVertices& v) { return v.name == name; });
}

void ZaModelData::removeGeometry(const ZtStr& bodyName) {
    removeRecords(geometries, [&](const ZaMDGeometry& g) { return g.body == bodyName; });
}

void ZaModelData::clearGeometry() {
    geometries.deleteAll();
    vertices.deleteAll();
}

void ZaModelData::clearIncludes() { includes.deleteAll(); }

void ZaModelData::removeUnusedMaterials() {
    // Use is decided by name alone. If the groups name only "steel", then "steel" stays while
    // "bone" and unnamed materials are deleted. With no geometries nothing is in use, so all
    // materials go.
    std::map<ZtStr, bool> used;
    for (int i = 0; i < geometries.count; ++i) {
        const ZaMDGeometry* g = geometries.items[i];
        if (!g)
            continue;
        for (int k = 0; k < g->materialGroups.count; ++k)
            if (!g->materialGroups.items[k]->material.isNull())
                used[g->materialGroups.items[k]->material] = true;
    }
    removeRecords(materials, [&](const ZaMDMaterial& m) {
        return m.name.isNull() || used.find(m.name) == used.end();
    });
}

// Changes the materials and the geometries together, so that the references still resolve. If
// newName is already taken, both records bear it and materialByName returns the first.
void ZaModelData::renameMaterial(const char* oldName, const char* newName) {
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i] && materials.items[i]->name == oldName)
            materials.items[i]->name = newName;
    for (int i = 0; i < geometries.count; ++i)
        if (geometries.items[i])
            geometries.items[i]->renameMaterial(oldName, newName);
}

// Each name is mapped once, from its old value, so a map that swaps A and B works: A becomes B and
// is not turned back. Names missing from the map stay.
void ZaModelData::renameBodies(const std::map<ZtStr, ZtStr>& names) {
    for (int i = 0; i < bodies.count; ++i) {
        ZaMDBody* b = bodies.items[i];
        if (!b)
            continue;
        b->name = mappedName(names, b->name);
        // The root stays the root, even when a body of the map is named
        // "GLOBAL": such a body cannot be a parent in a file.
        if (!ZaMDIsRootParentName(b->parentName))
            b->parentName = mappedName(names, b->parentName);
    }
    for (int i = 0; i < geometries.count; ++i) {
        ZaMDGeometry* g = geometries.items[i];
        if (!g)
            continue;
        g->body = mappedName(names, g->body);
        // The vertex set's name is renamed here on the geometry's side and below on the set
        // itself; the two results must agree or verticesByName loses the link.
        g->vertices = ZaMDRenamedVerticesName(names, g->vertices);
    }
    for (int i = 0; i < vertices.count; ++i)
        if (vertices.items[i])
            vertices.items[i]->renameBodies(names);
}

// ---------------------------------------------------------------------------
// Queries

ZaMDBody* ZaModelData::bodyByName(const ZtStr& name) const {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->name == name)
            return bodies.items[i];
    return nullptr;
}

ZaMDBody* ZaModelData::bodyById(int id) const {
    for (int i = 0; i < bodies.count; ++i) {
        ZaMDBody* b = bodies.items[i];
        // Bodies without an id are skipped, so their value is not read.
        if (b && !b->id.isEmpty() && b->id.value() == id)
            return b;
    }
    return nullptr;
}

int ZaModelData::maxBodyId() const {
    // Starting from 0 means a model with no ids gives 0, the same as one whose highest id is 0.
    int highest = 0;
    for (int i = 0; i < bodies.count; ++i) {
        const ZaMDBody* b = bodies.items[i];
        if (b && !b->id.isEmpty() && b->id.value() > highest)
            highest = b->id.value();
    }
    return highest;
}

void ZaModelData::childBodies(ZtList<ZaMDBody*>& out, const ZtStr& parentName) const {
    // Adds direct children only, in list order, and does not empty out first.
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->parentName == parentName)
            out.append(bodies.items[i]);
}

ZaMDMaterial* ZaModelData::materialByName(const ZtStr& name) const {
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i] && materials.items[i]->name == name)
            return materials.items[i];
    return nullptr;
}

ZaMDVertices* ZaModelData::verticesByName(const ZtStr& name) const {
    for (int i = 0; i < vertices.count; ++i) {
        ZaMDVertices* v = vertices.items[i];
        // Null names compare equal, so without the null test a geometry that names no vertices
        // would be given an unnamed set.
        if (v && !v->name.isNull() && v->name == name)
            return v;
    }
    return nullptr;
}

void ZaModelData::geometriesOfBody(ZtList<ZaMDGeometry*>& out, const ZtStr& bodyName) const {
    for (int i = 0; i < geometries.count; ++i) {
        ZaMDGeometry* g = geometries.items[i];
        // A geometry without a body name is left out even when bodyName is null, so it does not
        // attach to an unnamed body.
        if (g && !g->body.isNull() && g->body == bodyName)
            out.append(g);
    }
}

// ---------------------------------------------------------------------------
// Walks

void ZaModelData::forEachBodyGeometry(GeometryVisitor& visitor) const {
    // Follows the order of bodies, not of geometries. A geometry whose body name matches no body
    // is not visited, and two bodies of one name both receive it.
    for (int i = 0; i < bodies.count; ++i) {
        ZaMDBody* b = bodies.items[i];
        if (!b)
            continue;
        ZtList<ZaMDGeometry*> list;
        // The list is gathered before the visits, so a visitor must not delete geometries of this
        // body: the list would still point to them.
        geometriesOfBody(list, b->name);
        for (ZaMDGeometry*& g : list.items())
            visitor.visit(*b, *g);
    }
}

void ZaModelData::forEachBodyVertices(VerticesVisitor& visitor) const {
    for (int i = 0; i < bodies.count; ++i) {
        ZaMDBody* b = bodies.items[i];
        if (!b)
            continue;
        ZtList<ZaMDGeometry*> list;
        geometriesOfBody(list, b->name);
        for (ZaMDGeometry*& g : list.items())
            if (ZaMDVertices* v = verticesByName(g->vertices))
                visitor.visit(*b, *v);
    }
}

void ZaModelData::forEachBodyMaterialGroup(MaterialGroupVisitor& visitor) const {
    for (int i = 0; i < bodies.count; ++i) {
        ZaMDBody* b = bodies.items[i];
        if (!b)
            continue;
        ZtList<ZaMDGeometry*> list;
        geometriesOfBody(list, b->name);
        // One visit per group: a body with two geometries of 2 and 1 groups gets 3 visits,
        // geometry by geometry.
        for (ZaMDGeometry*& g : list.items())
            for (int k = 0; k < g->materialGroups.count; ++k)
                visitor.visit(*b, *g->materialGroups.items[k]);
    }
}
