/*
 * Holds the body maps that connect bodies to sysvars, together with blend-effect sliders, material
 * texture entries and include records. Each body map is owned through the list, which keeps
 * insertion order, and is also entered in an index by body id for direct lookup; code that adds,
 * removes or renumbers a map must keep both in step. The sysvar functions walk the transforms to
 * count, renumber or search ids, and numSysVars is refreshed only where a function does so
 * explicitly. The lockable mapping adds a lock record and answers queries in its light.
 */
#include "bodymap/ZaMapping.h"

#include "base/ZtDataFileHeader.h"
#include "base/ZtErrorState.h"

#include <algorithm>
#include <utility>

// The text itself is base's, which the header readers check against.
const ZtStr ZaMappingFileId(ZtMappingFileId);

namespace {

// The distinct ids the transforms of the maps read, ascending.
std::vector<int> distinctSysVarIds(const ZtList<ZaUnlockedBodyMap*>& maps) {
    // One transform may read several sysvars and several transforms the same one, so ids are
    // collected with repeats first: 5, 3, 5 becomes 3, 5.
    std::vector<int> ids;
    for (ZaUnlockedBodyMap*& map : maps.items())
        for (int i = 0; i < map->count; ++i)
            map->items[i]->forEachSysVarId([&](int id) { ids.push_back(id); });
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Equal lengths and equal elements position by position.
template <class T, class Eq>
bool sameInOrder(const ZtList<T>& a, const ZtList<T>& b, Eq eq) {
    // With the counts equal, both cursors end together and no element is left uncompared.
    if (a.count() != b.count())
        return false;
    ZtDLListReadCursor ca(a), cb(b);
    for (; !ca.isDone() && !cb.isDone(); ca.next(), cb.next())
        if (!eq(*static_cast<T*>(ca.data()), *static_cast<T*>(cb.data())))
            return false;
    return true;
}

void setArray(ZtDArray<int>& out, const std::vector<int>& v) {
    out.setSize(static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        out.items[i] = v[i];
}

}  // namespace

// Accepts 0 to ZaMaxBodyId inclusive. The id becomes a position in the body map index, so a
// negative one must never get through, and the upper bound limits how large the index can grow.
bool ZaCheckBodyId(int bodyId) {
    if (bodyId < 0) {
        ZtError("Invalid body id %d: body ids cannot be negative.", bodyId);
        return false;
    }
    if (bodyId > ZaMaxBodyId) {
        ZtError("Invalid body id %d: body ids cannot exceed %d.", bodyId, ZaMaxBodyId);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Construction, copying, clearing

ZaMapping::ZaMapping() : magic(kMagic) {}

ZaMapping::ZaMapping(const ZaMapping& other) : magic(kMagic) { copyFrom(other); }

// The maps are copied, so the caller keeps its own. A map with a bad or repeated body id is
// reported and left out.
ZaMapping::ZaMapping(const ZtList<ZaUnlockedBodyMap*>& maps) : magic(kMagic) {
    for (ZaUnlockedBodyMap*& map : maps.items())
        insertBodyMap(new ZaUnlockedBodyMap(*map));
    numSysVars = countDistinctSysVarIds(maps);
}

ZaMapping& ZaMapping::operator=(const ZaMapping& other) {
    // Assigning a mapping to itself must stop here, as clear would destroy the source before the
    // copy.
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

ZaMapping::~ZaMapping() {
    clear();
    bodyMapIndex.freeStorage();
    magic = 0;
}

// Expects an empty mapping, which both callers provide: it appends maps and includes and does not
// free earlier ones. The index is not copied but rebuilt by insertBodyMap. Include records are
// held by pointer and need a copy each, or both mappings would delete the same one.
void ZaMapping::copyFrom(const ZaMapping& other) {
    numSysVars = other.numSysVars;
    for (ZaUnlockedBodyMap*& map : other.bodyMaps.items())
        insertBodyMap(new ZaUnlockedBodyMap(*map));
    blendEffectMaps = other.blendEffectMaps;
    materialTextureIndexMaps = other.materialTextureIndexMaps;
    for (ZaMappingInclude*& inc : other.includes.items())
        includes.append(new ZaMappingInclude(*inc));
}

// Moves the maps and includes by pointer, so pointers to them held elsewhere remain usable, and
// leaves the other mapping empty.
void ZaMapping::takeFrom(ZaMapping& other) {
    if (this == &other)
        return;
    clear();
    for (ZaUnlockedBodyMap*& map : other.bodyMaps.items()) {
        // Taken out of the other index before the handover, as insertBodyMap may delete the map
        // and the map is no longer the other's in any case.
        other.bodyMapIndex.items[map->bodyId] = nullptr;
        insertBodyMap(map);
    }
    // Empties the list without deleting the maps. It has to come before the final clear of the
    // other mapping, which would otherwise delete maps that now belong here; the same holds for
    // the includes below.
    other.bodyMaps.clear();
    for (ZaMappingInclude*& inc : other.includes.items())
        includes.append(inc);
    other.includes.clear();
    numSysVars = other.numSysVars;
    blendEffectMaps = std::move(other.blendEffectMaps);
    materialTextureIndexMaps = other.materialTextureIndexMaps;
    other.clear();
}

// Exchanges the contents without copying a map. List and index must be swapped together, since
// each index entry points to a map in its own list.
void ZaMapping::swap(ZaMapping& other) {
    bodyMaps.swapNodes(other.bodyMaps);
    bodyMapIndex.swapStorage(other.bodyMapIndex);
    std::swap(numSysVars, other.numSysVars);
    blendEffectMaps.swap(other.blendEffectMaps);
    materialTextureIndexMaps.swapNodes(other.materialTextureIndexMaps);
    includes.swapNodes(other.includes);
}

void ZaMapping::clear() {
    // Each map leaves the list and the index before it is deleted, so neither refers to a freed
    // map at any step. The list allocates a slot that holds the map pointer; slot and map are two
    // separate deletions, and the pointer is read out before its slot goes.
    while (bodyMaps.count() > 0) {
        ZaUnlockedBodyMap* map = *bodyMaps.lastItem();
        delete static_cast<ZaUnlockedBodyMap**>(bodyMaps.remove(bodyMaps.last()));
        if (map->bodyId >= 0 && map->bodyId < bodyMapIndex.count)
            bodyMapIndex.items[map->bodyId] = nullptr;
        delete map;
    }
    // The index keeps its size with null entries, so refilling the mapping need not grow it again;
    // only the destructor releases that storage.
    numSysVars = 0;
    blendEffectMaps.clear();
    materialTextureIndexMaps.clear();
    clearIncludes();
}

void ZaMapping::clearIncludes() {
    // The list holds plain pointers, so the records are deleted one by one before it is emptied.
    for (ZaMappingInclude*& inc : includes.items())
        delete inc;
    includes.clear();
}

// ---------------------------------------------------------------------------
// Body maps

bool ZaMapping::insertBodyMap(ZaUnlockedBodyMap* map) {
    // Takes ownership in every case: a refused map is deleted here, and the caller must not use
    // the pointer after a false result.
    const int id = map->bodyId;
    if (!ZaCheckBodyId(id)) {
        delete map;
        return false;
    }
    // Keeps body ids unique, which the index with its one entry per id and the comparison of two
    // mappings depend on.
    if (bodyMap(id)) {
        ZtError("Cannot add a second body map for body id %d.", id);
        delete map;
        return false;
    }
    if (id >= bodyMapIndex.count) {
        // Grown geometrically so that maps arriving in ascending id order
        // cost no reallocation each; entries past the largest id are null.
        long long wanted = std::max<long long>(id + 1LL, 2LL * bodyMapIndex.count);
        // From 8 entries, id 8 grows the index to 16 and id 40 to 41. The cap never cuts off the
        // entry needed, because the id has already passed the range check, and the long long
        // arithmetic keeps the doubling from overflowing.
        bodyMapIndex.setSizeFill(static_cast<int>(std::min<long long>(wanted, ZaMaxBodyId + 1LL)),
                                 nullptr);
    }
    bodyMapIndex.items[id] = map;
    bodyMaps.append(map);
    return true;
}

// Leaves numSysVars as it was, so a caller adding many maps can call recountSysVars once at the
// end instead of after each map.
bool ZaMapping::addBodyMapCopy(const ZaUnlockedBodyMap& map) {
    return insertBodyMap(new ZaUnlockedBodyMap(map));
}

bool ZaMapping::addBodyMap(const ZaUnlockedBodyMap& map) {
    bool added = addBodyMapCopy(map);
    recountSysVars();
    return added;
}

// Any int may be passed: a negative id, one past the index and one without a map all give null.
// The other methods use this as their test for whether a map exists.
ZaUnlockedBodyMap* ZaMapping::bodyMap(int bodyId) const {
    if (bodyId < 0 || bodyId >= bodyMapIndex.count)
        return nullptr;
    return bodyMapIndex.items[bodyId];
}

// The caller has already taken the map out of the list. The index entry is cleared only if it
// points to this very map, so another map at that id would not be lost.
void ZaMapping::unlinkAndDelete(ZaUnlockedBodyMap* map) {
    if (bodyMap(map->bodyId) == map)
        bodyMapIndex.items[map->bodyId] = nullptr;
    delete map;
}

void ZaMapping::removeBodyMap(int bodyId) {
    ZtDArray<int> ids;
    ids.append(bodyId);
    removeBodyMaps(ids);
}

void ZaMapping::removeBodyMaps(const ZtArray<int>& bodyIds) {
    // Taken off the index first: the walk then deletes every map that is
    // no longer at its id.
    bool any = false;
    for (int i = 0; i < bodyIds.count; ++i) {
        const int id = bodyIds.items[i];
        // Ids without a map are ignored, and so is an id given twice, since its entry is already
        // null the second time.
        if (bodyMap(id)) {
            bodyMapIndex.items[id] = nullptr;
            any = true;
        }
    }
    if (!any)
        return;
    ZtDLListCursor c(bodyMaps);
    for (; !c.isDone(); c.next()) {
        ZaUnlockedBodyMap* map = *static_cast<ZaUnlockedBodyMap**>(c.data());
        // A map still found at its own id was not asked for and stays. One pass over the list thus
        // serves any number of ids. Maps that stay keep their order, and numSysVars is not
        // changed.
        if (bodyMap(map->bodyId) == map)
            continue;
        delete static_cast<ZaUnlockedBodyMap**>(c.remove());
        delete map;
    }
}

void ZaMapping::removeInactiveBodyMaps() {
    ZtDLListCursor c(bodyMaps);
    for (; !c.isDone(); c.next()) {
        ZaUnlockedBodyMap* map = *static_cast<ZaUnlockedBodyMap**>(c.data());
        // A map stays if it has either kind of motion; only one with neither is removed.
        if (map->hasTranslation() || map->hasRotation())
            continue;
        delete static_cast<ZaUnlockedBodyMap**>(c.remove());
        unlinkAndDelete(map);
    }
}

bool ZaMapping::changeBodyId(int oldId, int newId) {
    ZaUnlockedBodyMap* map = bodyMap(oldId);
    // Nothing to move counts as success, also when the old id has no map.
    if (oldId == newId || !map)
        return true;
    if (!ZaCheckBodyId(newId))
        return false;
    // Checked before anything is changed, so after a false result the map is still at its old id.
    if (bodyMap(newId)) {
        ZtError("Cannot move the body map of body id %d to body id %d: that body already has "
                "one.",
                oldId, newId);
        return false;
    }
    // The old entry, the id in the map and the new entry change together; a lookup by either id is
    // right afterwards. The map keeps its place in the list.
    bodyMapIndex.items[oldId] = nullptr;
    map->bodyId = newId;
    if (newId >= bodyMapIndex.count)
        bodyMapIndex.setSizeFill(newId + 1, nullptr);
    bodyMapIndex.items[newId] = map;
    return true;
}

// The ids come in list order, which is the order of insertion and not ascending.
void ZaMapping::bodyIds(ZtDArray<int>& out) const {
    out.setSize(bodyMaps.count());
    int i = 0;
    for (ZaUnlockedBodyMap*& map : bodyMaps.items())
        out.items[i++] = map->bodyId;
}

// ---------------------------------------------------------------------------
// Sysvars

void ZaMapping::recountSysVars() {
    int m = 0;
    auto see = [&m](int id) { m = std::max(m, id); };
    for (ZaUnlockedBodyMap*& map : bodyMaps.items())
        map->forEachCountedSysVarId(see);
    for (const ZaBlendEffectMap& bem : blendEffectMaps)
        for (const ZaBlendEffectSlider& s : bem.sliders)
            see(s.sysVarId);
    numSysVars = m;
}

void ZaMapping::usedSysVarIds(ZtDArray<int>& out) const {
    setArray(out, distinctSysVarIds(bodyMaps));
}

// Counts different ids, not the highest one: ids 2 and 7 give 2, where recountSysVars would give
// 7.
int ZaMapping::countDistinctSysVarIds(const ZtList<ZaUnlockedBodyMap*>& maps) {
    return static_cast<int>(distinctSysVarIds(maps).size());
}

// Element id - 1 of the table is the new id. Each slider id is looked up once, so a table of 2, 1
// exchanges the two ids cleanly. A slider id outside the table stays as it is.
void ZaMapping::remapSysVarIds(const ZtArray<int>& table) {
    for (ZaUnlockedBodyMap*& map : bodyMaps.items())
        map->renumberSysVars(table);
    for (ZaBlendEffectMap& bem : blendEffectMaps)
        for (ZaBlendEffectSlider& s : bem.sliders)
            if (s.sysVarId >= 1 && s.sysVarId <= table.count)
                s.sysVarId = table.items[s.sysVarId - 1];
}

// Closes the gaps in the numbering. If transforms use 3 and 7 and a slider uses 5, the old ids are
// listed as 3, 7, 5 and become 1, 2, 3. Element i of the result is the old id of new id i + 1, the
// form ZaFrame::selectValues takes to rearrange a frame to match.
ZtDArray<int> ZaMapping::renumberSysVarIds() {
    std::vector<int> old = distinctSysVarIds(bodyMaps);
    // A slider driven by a sysvar that no transform uses keeps a sysvar of
    // its own after the transforms' ones (id 0 would not read back).
    std::vector<int> sliderOnly;
    // The search needs the transform ids in ascending order, so the slider ids are gathered apart
    // and appended only afterwards.
    for (const ZaBlendEffectMap& bem : blendEffectMaps)
        for (const ZaBlendEffectSlider& s : bem.sliders)
            if (s.sysVarId >= 1 && !std::binary_search(old.begin(), old.end(), s.sysVarId))
                sliderOnly.push_back(s.sysVarId);
    std::sort(sliderOnly.begin(), sliderOnly.end());
    sliderOnly.erase(std::unique(sliderOnly.begin(), sliderOnly.end()), sliderOnly.end());
    old.insert(old.end(), sliderOnly.begin(), sliderOnly.end());

    // The table covers every id in use even when numSysVars is stale.
    int size = numSysVars;
    for (int id : old)
        size = std::max(size, id);
    // For old ids 3, 7, 5 and a size of 7 the table becomes 0, 0, 1, 0, 3, 0, 2. The zeros belong
    // to ids not found in use.
    ZtDArray<int> table;
    table.setSizeFill(size, 0);
    for (size_t i = 0; i < old.size(); ++i)
        if (old[i] >= 1)
            table.items[old[i] - 1] = static_cast<int>(i) + 1;
    remapSysVarIds(table);
    recountSysVars();

    ZtDArray<int> result;
    setArray(result, old);
    return result;
}

void ZaMapping::transformsUsingSysVar(ZtList<ZaUnlockedTransform*>& out, int sysVarId) const {
    for (ZaUnlockedBodyMap*& map : bodyMaps.items())
        map->collectTransformsUsing(out, sysVarId);
}

// Transforms are compared by address, so t must be the mapping's own object; a copy would find its
// original and count as shared. Several uses of an id within t itself do not count.
bool ZaMapping::sharesSysVar(const ZaUnlockedTransform* t) const {
    bool shared = false;
    t->forEachSysVarId([&](int id) {
        for (ZaUnlockedBodyMap*& map : bodyMaps.items()) {
            // This return leaves only the call for the current id. The walk over the remaining ids
            // goes on, and the flag makes each of those calls end at once.
            if (shared)
                return;
            for (int i = 0; i < map->count && !shared; ++i)
                shared = map->items[i] != t && map->items[i]->usesSysVar(id);
        }
    });
    return shared;
}

void ZaMapping::bodyIdsUsingSysVar(ZtDArray<int>& out, int sysVarId) const {
    out.setSize(0);
    // Id 0 stands for no sysvar, so it gives an empty result even if a transform carries it.
    if (sysVarId == 0)
        return;
    for (ZaUnlockedBodyMap*& map : bodyMaps.items())
        if (map->usesSysVar(sysVarId))
            out.append(map->bodyId);
}

// The body of t is listed too when another of its transforms uses one of the same ids. The result
// is ascending and free of repeats, unlike that of bodyIdsUsingSysVar, which follows list order.
void ZaMapping::bodiesSharingSysVars(ZtDArray<int>& out, const ZaUnlockedTransform* t) const {
    std::vector<int> ids;
    t->forEachSysVarId([&](int id) {
        for (ZaUnlockedBodyMap*& map : bodyMaps.items())
            for (int i = 0; i < map->count; ++i)
                if (map->items[i] != t && map->items[i]->usesSysVar(id))
                    ids.push_back(map->bodyId);
    });
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    setArray(out, ids);
}

// ---------------------------------------------------------------------------
// Blend-effect maps

ZaBlendEffectMap* ZaMapping::findBlendEffectMap(const ZtStr& sliderGroup) {
    for (ZaBlendEffectMap& bem : blendEffectMaps)
        if (bem.sliderGroup == sliderGroup)
            return &bem;
    return nullptr;
}

const ZaBlendEffectMap* ZaMapping::findBlendEffectMap(const ZtStr& sliderGroup) const {
    // The cast is harmless because the other overload only searches, and the result is const again
    // on return.
    return const_cast<ZaMapping*>(this)->findBlendEffectMap(sliderGroup);
}

int ZaMapping::sliderSysVarId(const ZtStr& slider, const char* sliderGroup) const {
    const ZtStr group(sliderGroup);
    for (const ZaBlendEffectMap& bem : blendEffectMaps) {
        if (bem.sliderGroup != group)
            continue;
        // A group without the slider does not end the search, as a later map may carry the same
        // group name. The result 0 means not found.
        for (const ZaBlendEffectSlider& s : bem.sliders)
            if (s.slider == slider)
                return s.sysVarId;
    }
    return 0;
}

void ZaMapping::removeBlendEffectMaps(const ZtStr& sliderGroup) {
    // Removes every map of the group, not just the first one findBlendEffectMap would return; the
    // others keep their order.
    blendEffectMaps.erase(std::remove_if(blendEffectMaps.begin(), blendEffectMaps.end(),
                                         [&](const ZaBlendEffectMap& bem) {
                                             return bem.sliderGroup == sliderGroup;
                                         }),
                          blendEffectMaps.end());
}

// ---------------------------------------------------------------------------
// Include records and comparison

void ZaMapping::addInclude(const ZtStr& fileName, int bodyIdOffset, int sysVarIdOffset) {
    // The record belongs to the mapping and is deleted by clearIncludes. A file added twice gives
    // two records.
    includes.append(new ZaMappingInclude{fileName, bodyIdOffset, sysVarIdOffset});
}

// Body maps may be stored in a different order and still compare equal, while blend-effect maps,
// their sliders, material entries and includes must match position by position. The value of
// numSysVars is not compared.
bool ZaMapping::operator==(const ZaMapping& other) const {
    if (bodyMaps.count() != other.bodyMaps.count())
        return false;
    // Body ids are unique on both sides and the counts are equal, so a
    // counterpart found through the index for every map of this document
    // accounts for every map of the other.
    for (ZaUnlockedBodyMap*& map : bodyMaps.items()) {
        const ZaUnlockedBodyMap* counterpart = other.bodyMap(map->bodyId);
        if (!counterpart || !(*map == *counterpart))
            return false;
    }

    if (blendEffectMaps.size() != other.blendEffectMaps.size())
        return false;
    for (size_t i = 0; i < blendEffectMaps.size(); ++i) {
        const ZaBlendEffectMap& a = blendEffectMaps[i];
        const ZaBlendEffectMap& b = other.blendEffectMaps[i];
        if (a.sliderGroup != b.sliderGroup || a.sliders.size() != b.sliders.size())
            return false;
        for (size_t j = 0; j < a.sliders.size(); ++j)
            if (a.sliders[j].slider != b.sliders[j].slider ||
                a.sliders[j].sysVarId != b.sliders[j].sysVarId)
                return false;
    }

    return sameInOrder(materialTextureIndexMaps, other.materialTextureIndexMaps,
                       [](const ZaMaterialTextureIndexMap& a, const ZaMaterialTextureIndexMap& b) {
                           return a.materialId == b.materialId && a.sysVarId == b.sysVarId;
                       }) &&
           sameInOrder(includes, other.includes,
                       [](const ZaMappingInclude* a, const ZaMappingInclude* b) {
                           return a->fileName == b->fileName &&
                                  a->bodyIdOffset == b->bodyIdOffset &&
                                  a->sysVarIdOffset == b->sysVarIdOffset;
                       });
}

// ---------------------------------------------------------------------------
// The lockable mapping

ZaLockableMapping::ZaLockableMapping() { sysVarLocks.enabled = true; }

// Replaces the mapping contents only; the lock record of this object stays as it was.
ZaLockableMapping& ZaLockableMapping::operator=(const ZaMapping& other) {
    ZaMapping::operator=(other);
    return *this;
}

void ZaLockableMapping::bodyIdsUsingSysVar(ZtDArray<int>& out, int sysVarId) const {
    // A locked sysvar cannot be changed, so it is reported as moving no body, even though its
    // transforms still refer to it.
    if (sysVarLocks.isLocked(sysVarId)) {
        out.setSize(0);
        return;
    }
    ZaMapping::bodyIdsUsingSysVar(out, sysVarId);
}

// Lists a transform only when all its sysvars are locked: with two ids of which one is locked it
// can still move and is left out.
ZtDArray<int> ZaLockableMapping::lockedTransformCodes(int bodyId) const {
    ZtDArray<int> codes;
    const ZaUnlockedBodyMap* map = bodyMap(bodyId);
    if (!sysVarLocks.enabled || !map)
        return codes;
    for (int i = 0; i < map->count; ++i) {
        int ids = 0, locked = 0;
        map->items[i]->forEachSysVarId([&](int id) {
            ++ids;
            locked += sysVarLocks.isLocked(id) ? 1 : 0;
        });
        // The test for ids above 0 keeps out transforms without any sysvar, for which both counts
        // are 0 and would match.
        if (ids > 0 && locked == ids)
            codes.append(map->items[i]->code());
    }
    return codes;
}

ZtDArray<int> ZaLockableMapping::lockedSysVarIds(int bodyId) const {
    ZtDArray<int> ids;
    const ZaUnlockedBodyMap* map = bodyMap(bodyId);
    if (!sysVarLocks.enabled || !map)
        return ids;
    // Ids are added per transform, so one used by two transforms of the body appears twice.
    for (int i = 0; i < map->count; ++i)
        map->items[i]->forEachSysVarId([&](int id) {
            if (sysVarLocks.isLocked(id))
                ids.append(id);
        });
    return ids;
}
