#include "app/DofList.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "bodymap/ZaUnlockedTransform.h"
#include "bodymap/ZaUnlockedTransformList.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The DOF file's transform code of a DOF type (TX 1 .. RZ 6), 0 for none.
int codeOf(ZaDofType dof) {
    int code = ZaDofTypeToCode(dof);
    return code < 0 ? 0 : code;
}

// The children of an item, copied, so that the walk survives changes.
std::vector<ZwHListItem*> childrenOf(ZwHListItem* item) {
    std::vector<ZwHListItem*> out;
    out.reserve(static_cast<size_t>(item->childCount()));
    for (ZwHListItem* child : item->children().items())
        out.push_back(child);
    return out;
}

// What a renumbering does to one id: a whole table (id k becomes
// table[k-1]) or one old id becoming a new one.
struct IdMap {
    const ZtArray<int>* table;
    int oldId, newId;
    int operator()(int id) const {
        if (table)
            return id >= 1 && id <= table->count ? table->items[id - 1] : id;
        return id == oldId ? newId : id;
    }
};

}  // namespace

Widget DofList::create(Widget parent, const char* name, const ZwArgList& args) {
    return list.create(parent, name, args);
}

// --- Building

namespace {

// The memory showing a document takes, at the most measured (release
// build, peak growth of the editor over DOF files of 300,000 body maps of
// undriven transforms, 200,000 of six driven ones and 50,000 of six
// combinations of 30 terms each, and a model of 100,000 bodies), with
// half again for room: a row 300 bytes, a body map 400, a model body 560
// (its copies, its row's item and the view's).
constexpr uint64_t kBytesPerRow = 450;
// Of a row, what the list makes beyond its item: the label's string and the
// row's records in the list and the grid.
constexpr uint64_t kBytesPerListRow = 300;
constexpr uint64_t kBytesPerBodyMap = 600;
constexpr uint64_t kBytesPerModelBody = 850;

}  // namespace

int64_t DofList::rowsFor(const ZaMapping& mapping, int modelBodySlots) {
    int64_t rows = 0;
    int largestId = 0;
    for (const ZaUnlockedBodyMap* map : mapping.bodyMaps.items()) {
        ++rows;
        largestId = std::max(largestId, map->bodyId);
        for (int i = 0; i < map->count; ++i) {
            const ZaUnlockedTransform& t = *map->items[i];
            if (t.isCombination())
                rows += 2 + t.combination().numTerms();
            else if (t.simpleSysVarId() != 0)
                ++rows;
        }
    }
    // With a model every id up to the largest gets a row (flat), or every
    // model body and every map the hierarchy leaves out (nested).
    if (modelBodySlots > 0)
        rows += std::max(largestId, modelBodySlots - 1);
    return rows;
}

uint64_t DofList::memoryToShow(const ZaMapping& mapping, int modelBodySlots) {
    return static_cast<uint64_t>(rowsFor(mapping, modelBodySlots)) * kBytesPerRow +
           static_cast<uint64_t>(mapping.numBodyMaps()) * kBytesPerBodyMap +
           static_cast<uint64_t>(std::max(modelBodySlots, 0)) * kBytesPerModelBody;
}

uint64_t DofList::memoryForRows(int64_t rows) {
    return static_cast<uint64_t>(std::max<int64_t>(rows, 0)) * kBytesPerListRow;
}

uint64_t DofList::memoryForNewRows(int64_t rows) {
    return static_cast<uint64_t>(std::max<int64_t>(rows, 0)) * kBytesPerRow;
}

// --- Making the items aside

// What one making of items works with.
struct DofList::Build {
    const ZaMapping& mapping;
    const ZaBodyHierarchy& bodies;
    std::vector<ZwHListItem*>& top;

    bool hasModel() const { return bodies.bodies.count > 0; }
    const ZaBodyObj* body(int id) const {
        return id >= 0 && id < bodies.bodies.count ? bodies.bodies.items[id] : nullptr;
    }
};

DofList::Items::~Items() {
    for (int i = 0; i < top_.count; ++i)
        deleteItem(top_.items[i]);
}

void DofList::makeItems(const ZaMapping& mapping, bool nested, const ZaBodyHierarchy& bodies,
                        Items& items) const {
    Items made;
    std::vector<ZwHListItem*> top;
    Build build{mapping, bodies, top};
    // The items made before memory was refused are in top.
    try {
        if (nested && build.hasModel() && bodies.bodies.items[0])
            buildNested(build);
        else
            buildFlat(build);
        // Gathered in a vector: an array grown by one per body would move
        // its items each time past a large tree's new items.
        made.top_.setSize(static_cast<int>(top.size()));
    } catch (const std::bad_alloc&) {
        for (ZwHListItem* item : top)
            deleteItem(item);
        throw;
    }
    std::copy(top.begin(), top.end(), made.top_.items);
    for (ZwHListItem* item : top)
        item->walkSubtree([&](ZwHListItem*) {
            ++made.rows_;
            return ZtWalkStep::Into;
        });
    made.top_.swapStorage(items.top_);
    std::swap(made.rows_, items.rows_);
}

void DofList::takeItems(Items& items) {
    clear();
    list.appendTopItems(items.top_);
    // The list owns them now.
    items.top_.freeStorage();
    items.rows_ = 0;
}

void DofList::setMapping(const ZaMapping& mapping) {
    Items items;
    makeItems(mapping, nested, modelBodies, items);
    takeItems(items);
}

MotifBodyItem* DofList::newBodyItem(int bodyId, Build& build) const {
    const ZaUnlockedBodyMap* map = build.mapping.bodyMap(bodyId);
    std::unique_ptr<MotifBodyItem> item(new MotifBodyItem(bodyId, map != nullptr, listWidget()));
    if (const ZaBodyObj* body = build.body(bodyId))
        item->name = body->name();
    if (map)
        linkTransformItems(item.get(), *map);
    return item.release();
}

// Every id up to the largest of the document's and the model's, each with
// an item when the document maps it or a model is loaded.
void DofList::buildFlat(Build& build) const {
    ZtDArray<int> ids;
    build.mapping.bodyIds(ids);
    int topId = -1;
    for (int i = 0; i < ids.count; ++i)
        topId = std::max(topId, ids.items[i]);
    if (build.hasModel())
        topId = std::max(topId, build.bodies.bodies.count - 1);
    build.top.reserve(static_cast<size_t>(std::max(topId, 0)));
    for (int id = 1; id <= topId; ++id) {
        if (build.mapping.bodyMap(id) || build.hasModel())
            build.top.push_back(newBodyItem(id, build));
    }
}

// The model's hierarchy, each body's item under its parent's, then the
// body maps of bodies the hierarchy does not reach, alone after it in
// ascending id.
void DofList::buildNested(Build& build) const {
    // The ids that got their place, by id.
    std::vector<bool> placed;
    // The item of each open body, under which its children's items go. The
    // model's root gets no item; its body map is left out.
    std::vector<MotifBodyItem*> open{nullptr};
    ZtWalkTree(
        static_cast<const ZaBodyObj*>(build.bodies.bodies.items[0]),
        [](const ZaBodyObj* b) { return static_cast<int>(b->children().size()); },
        [](const ZaBodyObj* b, int i) -> const ZaBodyObj* {
            return b->children()[static_cast<size_t>(i)];
        },
        [&](const ZaBodyObj* b) {
            const int id = b->id();
            if (id >= 0) {
                if (static_cast<size_t>(id) >= placed.size())
                    placed.resize(static_cast<size_t>(id) + 1, false);
                placed[static_cast<size_t>(id)] = true;
            }
            MotifBodyItem* item = nullptr;
            MotifBodyItem* above = open.back();
            open.push_back(nullptr);
            if (id != 0) {
                std::unique_ptr<MotifBodyItem> made(newBodyItem(id, build));
                if (b->parentId() == 0 || !above)
                    build.top.push_back(made.get());
                else
                    above->addChild(made.get());
                item = made.release();
            }
            open.back() = item;
            return ZtWalkStep::Into;
        },
        [&](const ZaBodyObj*) { open.pop_back(); });
    ZtDArray<int> left;
    build.mapping.bodyIds(left);
    std::sort(left.items, left.items + left.count);
    for (int i = 0; i < left.count; ++i) {
        const int id = left.items[i];
        if (id < 1 || (static_cast<size_t>(id) < placed.size() && placed[id]))
            continue;
        std::unique_ptr<MotifBodyItem> made(newBodyItem(id, build));
        build.top.push_back(made.get());
        made.release();
    }
}

void DofList::clear() {
    recordEverything();
    std::vector<ZwHListItem*> items = childrenOf(list.root());
    if (items.empty())
        return;
    list.removeChildren(list.root());
    for (ZwHListItem* item : items)
        deleteItem(item);
}

void DofList::deleteItem(ZwHListItem* item) {
    item->deleteChildren();
    delete item;
}

void DofList::refreshBodyNames() {
    // One walk finds the first item of each id, so that the names of a
    // large model take one pass over the tree.
    std::vector<MotifBodyItem*> byId(static_cast<size_t>(modelBodies.bodies.count), nullptr);
    std::vector<ZwHListItem*> stack = childrenOf(list.root());
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        ZwHListItem* item = stack.back();
        stack.pop_back();
        MotifBodyItem* body = BodyItemOf(item);
        if (!body)
            continue;
        if (body->bodyId >= 0 && body->bodyId < modelBodies.bodies.count &&
            !byId[static_cast<size_t>(body->bodyId)])
            byId[static_cast<size_t>(body->bodyId)] = body;
        std::vector<ZwHListItem*> children = childrenOf(item);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    for (int id = 0; id < modelBodies.bodies.count; ++id) {
        const ZaBodyObj* model = modelBodies.bodies.items[id];
        MotifBodyItem* item = byId[static_cast<size_t>(id)];
        if (!model || !item)
            continue;
        item->name = model->name();
        list.updateItem(item);
    }
}

bool DofList::setModelBodies(const ZtArray<ZaBodyObj*>& bodies) {
    return modelBodies.assign(bodies);
}

const ZaBodyObj* DofList::modelBody(int bodyId) const {
    if (bodyId < 0 || bodyId >= modelBodies.bodies.count)
        return nullptr;
    return modelBodies.bodies.items[bodyId];
}

// --- Export

void DofList::exportMapping(ZaMapping& out) const {
    std::vector<const MotifBodyItem*> bodies;
    exportOrder(bodies);
    exportBodies(bodies, out);
}

void DofList::exportItems(const Items& items, ZaMapping& out) const {
    std::vector<const MotifBodyItem*> bodies;
    exportOrderOf(items.top_.items, items.top_.count, bodies);
    exportBodies(bodies, out);
}

void DofList::exportBodies(const std::vector<const MotifBodyItem*>& bodies, ZaMapping& out) const {
    out.clear();
    ZaExtBodyMap map;
    for (const MotifBodyItem* body : bodies) {
        exportBodyMap(body, map);
        // Appended without a recount each: one recount follows.
        out.addBodyMapCopy(map);
    }
    out.recountSysVars();
}

void DofList::exportOrder(std::vector<const MotifBodyItem*>& out) const {
    const ZtList<ZwHListItem*>& tops = list.root()->children();
    std::vector<ZwHListItem*> gathered;
    gathered.reserve(static_cast<size_t>(tops.count()));
    for (ZwHListItem* top : tops.items())
        gathered.push_back(top);
    exportOrderOf(gathered.data(), static_cast<int>(gathered.size()), out);
}

void DofList::exportOrderOf(ZwHListItem* const* tops, int count,
                            std::vector<const MotifBodyItem*>& out) {
    out.clear();
    // A body's map once the maps of the body items below it are out.
    for (int i = 0; i < count; ++i) {
        if (!BodyItemOf(tops[i]))
            continue;
        tops[i]->walkSubtree(
            [](ZwHListItem* item) {
                return BodyItemOf(item) ? ZtWalkStep::Into : ZtWalkStep::Over;
            },
            [&](ZwHListItem* item) {
                const MotifBodyItem* body = BodyItemOf(item);
                if (body->mapped)
                    out.push_back(body);
            });
    }
}

void DofList::exportBodyMap(const MotifBodyItem* item, ZaExtBodyMap& map) const {
    map.clear();
    map.attributes.setSize(0);
    map.bodyId = item->bodyId;
    for (ZwHListItem* child : item->constChildren().items()) {
        if (auto* simple = dynamic_cast<const MotifSimpleTransformItem*>(child))
            map.appendSimple(codeOf(simple->dofType), simple->sysVarId);
        else if (auto* comb = dynamic_cast<const CombinationTransformItem*>(child))
            map.appendCombination(codeOf(comb->dofType), comb->sysVarIds, comb->coefficients,
                                  comb->constant);
    }
    if (!map.hasTX())
        map.appendSimple(1, 0);
    if (!map.hasTY())
        map.appendSimple(2, 0);
    if (!map.hasTZ())
        map.appendSimple(3, 0);
    if (!map.hasRX())
        map.appendSimple(4, 0);
    if (!map.hasRY())
        map.appendSimple(5, 0);
    if (!map.hasRZ())
        map.appendSimple(6, 0);
    map.normalize();
}

namespace {

// What the export of a mapped body item takes at most (its body map copied
// into the document with six transforms, the document's index of it and
// its place in the export's order: 380 bytes measured), and what any other
// row adds (a term of a combination: 8 bytes measured), with room.
constexpr uint64_t kExportBytesPerBodyMap = 600;
constexpr uint64_t kExportBytesPerRow = 24;

}  // namespace

uint64_t DofList::memoryToExport() const {
    uint64_t bodies = 0, rows = 0;
    list.root()->walkSubtree([&](ZwHListItem* item) {
        if (item == list.root())
            return ZtWalkStep::Into;
        const MotifBodyItem* body = BodyItemOf(item);
        if (body && body->mapped)
            ++bodies;
        else
            ++rows;
        return ZtWalkStep::Into;
    });
    return bodies * kExportBytesPerBodyMap + rows * kExportBytesPerRow;
}

bool DofList::exportsBodyMapsOf(const ZaMapping& doc) const {
    int mapped = 0;
    bool equal = true;
    ZaExtBodyMap map;
    list.root()->walkSubtree([&](ZwHListItem* item) {
        if (item == list.root())
            return ZtWalkStep::Into;
        const MotifBodyItem* body = BodyItemOf(item);
        if (!body)
            return ZtWalkStep::Over;
        if (!body->mapped)
            return ZtWalkStep::Into;
        ++mapped;
        const ZaUnlockedBodyMap* stored = doc.bodyMap(body->bodyId);
        if (!stored)
            return (equal = false), ZtWalkStep::Stop;
        exportBodyMap(body, map);
        if (!(*stored == map))
            return (equal = false), ZtWalkStep::Stop;
        return ZtWalkStep::Into;
    });
    return equal && mapped == doc.numBodyMaps();
}

int DofList::highestSysVarId() const {
    int highest = 0;
    std::vector<ZwHListItem*> bodies = childrenOf(list.root());
    while (!bodies.empty()) {
        const MotifBodyItem* body = BodyItemOf(bodies.back());
        bodies.pop_back();
        if (!body)
            continue;
        for (ZwHListItem* child : body->constChildren().items()) {
            if (BodyItemOf(child))
                bodies.push_back(child);
            else if (!body->mapped)
                continue;  // the export leaves it out
            else if (auto* simple = dynamic_cast<const MotifSimpleTransformItem*>(child))
                highest = std::max(highest, simple->sysVarId);
            else if (auto* comb = dynamic_cast<const CombinationTransformItem*>(child))
                for (int i = 0; i < comb->sysVarIds.count; ++i)
                    highest = std::max(highest, comb->sysVarIds.items[i]);
        }
    }
    return highest;
}

// --- Changes

void DofList::bodyChanged(ZwHListItem* item) {
    if (changes_.everything)
        return;
    for (ZwHListItem* p = item; p && p != list.root(); p = p->parent()) {
        if (MotifBodyItem* body = BodyItemOf(p)) {
            if (changes_.bodies.empty() || changes_.bodies.back() != body)
                changes_.bodies.push_back(body);
            return;
        }
    }
}

DofList::Changes DofList::takeChanges() {
    Changes taken = std::move(changes_);
    changes_ = Changes();
    std::sort(taken.bodies.begin(), taken.bodies.end());
    taken.bodies.erase(std::unique(taken.bodies.begin(), taken.bodies.end()), taken.bodies.end());
    return taken;
}

void DofList::recordEverything() {
    changes_.everything = true;
    changes_.bodies.clear();
    changes_.goneIds.clear();
}

void DofList::forgetBodyItems(std::vector<MotifBodyItem*> items) {
    if (changes_.everything || items.empty())
        return;
    for (const MotifBodyItem* item : items)
        changes_.goneIds.push_back(item->bodyId);
    std::sort(items.begin(), items.end());
    auto& bodies = changes_.bodies;
    bodies.erase(std::remove_if(bodies.begin(), bodies.end(),
                                [&](MotifBodyItem* body) {
                                    return std::binary_search(items.begin(), items.end(), body);
                                }),
                 bodies.end());
}

// --- Body items

MotifBodyItem* DofList::findBodyItem(int bodyId, ZwHListItem* start) const {
    if (!start)
        start = list.root();
    MotifBodyItem* found = nullptr;
    start->walkSubtree([&](ZwHListItem* item) {
        if (item == start)
            return ZtWalkStep::Into;
        MotifBodyItem* body = BodyItemOf(item);
        if (!body)
            return ZtWalkStep::Over;
        if (body->bodyId != bodyId)
            return ZtWalkStep::Into;
        found = body;
        return ZtWalkStep::Stop;
    });
    return found;
}

MotifBodyItem* DofList::addBodyMap(int bodyId, ZwHListItem* start, MotifBodyItem* made) {
    const bool topLevel = !start;
    if (topLevel)
        start = list.root();
    int smaller = 0;
    bool stop = false;
    MotifBodyItem* item = addBodyMapIn(bodyId, start, topLevel ? &smaller : nullptr, &stop);
    if (item || stop || !topLevel)
        return item;
    item = made ? made : new MotifBodyItem(bodyId, true, listWidget());
    item->mapped = true;
    if (const ZaBodyObj* body = modelBody(bodyId))
        item->name = body->name();
    list.insertItem(nullptr, smaller, item);
    list.updateItem(item);
    bodyChanged(item);
    return item;
}

MotifBodyItem* DofList::addBodyMapIn(int bodyId, ZwHListItem* start, int* smaller, bool* stop) {
    // The first body item of the id below start; smaller counts the body
    // items directly under start with a smaller id that come before it.
    MotifBodyItem* found = nullptr;
    start->walkSubtree([&](ZwHListItem* item) {
        if (item == start)
            return ZtWalkStep::Into;
        MotifBodyItem* body = BodyItemOf(item);
        if (!body)
            return ZtWalkStep::Over;
        if (smaller && item->parent() == start && body->bodyId < bodyId)
            ++*smaller;
        if (body->bodyId != bodyId)
            return ZtWalkStep::Into;
        found = body;
        return ZtWalkStep::Stop;
    });
    if (!found)
        return nullptr;
    *stop = true;
    if (found->mapped) {
        ZtError("Body ID already exists");
        return nullptr;
    }
    found->mapped = true;
    list.updateItem(found);
    bodyChanged(found);
    return found;
}

ZwHListItem* DofList::rowParent(ZwHListItem* item) const {
    ZwHListItem* parent = item->parent();
    return parent == list.root() ? nullptr : parent;
}

void DofList::removeBody(int bodyId, bool withDescendants) {
    removeBodies({bodyId}, withDescendants, false);
}

void DofList::removeBodyItem(MotifBodyItem* item, bool withDescendants) {
    removeBody(item->bodyId, withDescendants);
}

int DofList::removeBodies(const std::vector<int>& bodyIds, bool withDescendants, bool mappedOnly) {
    Removal removal;
    planRemoval(bodyIds, withDescendants, mappedOnly, removal);
    return applyRemoval(removal);
}

uint64_t DofList::memoryToRemove(int64_t bodies) {
    // An entry in each table the plan makes for a body (the items of the
    // ids, the order, the ids done, the items that go or stay unmapped),
    // with room.
    return static_cast<uint64_t>(std::max<int64_t>(bodies, 0)) * 256;
}

int64_t DofList::bodyItemCount() const {
    int64_t bodies = 0;
    list.root()->walkSubtree([&](ZwHListItem* item) {
        if (item == list.root())
            return ZtWalkStep::Into;
        if (!BodyItemOf(item))
            return ZtWalkStep::Over;
        ++bodies;
        return ZtWalkStep::Into;
    });
    return bodies;
}

void DofList::planRemoval(const std::vector<int>& bodyIds, bool withDescendants, bool mappedOnly,
                          Removal& removal) const {
    // The ids in the order of removal: with descendants, each body's model
    // descendants, each before its parent, then the body.
    auto forEachId = [&](int id, const std::function<void(int)>& each) {
        const ZaBodyObj* body = withDescendants ? modelBody(id) : nullptr;
        if (!body) {
            each(id);
            return;
        }
        ZtWalkTree(
            body, [](const ZaBodyObj* b) { return static_cast<int>(b->children().size()); },
            [](const ZaBodyObj* b, int i) -> const ZaBodyObj* {
                return b->children()[static_cast<size_t>(i)];
            },
            [](const ZaBodyObj*) { return ZtWalkStep::Into; },
            [&](const ZaBodyObj* b) { each(b->id()); });
    };
    // The first item of each of those ids, found in one walk over the tree
    // (an id has one item: a body map gets a new item only where its id
    // has none).
    std::unordered_map<int, MotifBodyItem*> itemOf;
    for (int id : bodyIds)
        forEachId(id, [&](int each) { itemOf.emplace(each, nullptr); });
    list.root()->walkSubtree([&](ZwHListItem* item) {
        if (item == list.root())
            return ZtWalkStep::Into;
        MotifBodyItem* body = BodyItemOf(item);
        if (!body)
            return ZtWalkStep::Over;
        const auto at = itemOf.find(body->bodyId);
        if (at != itemOf.end() && !at->second)
            at->second = body;
        return ZtWalkStep::Into;
    });
    auto lookUp = [&](int id) -> MotifBodyItem* {
        const auto at = itemOf.find(id);
        return at == itemOf.end() ? nullptr : at->second;
    };
    std::vector<int> order;
    for (int id : bodyIds) {
        const MotifBodyItem* item = lookUp(id);
        if (item && (!mappedOnly || item->mapped))
            forEachId(id, [&](int each) { order.push_back(each); });
    }
    // What goes: the item of a body the model lacks, with its subtree; of
    // any other its transform items, the item staying unmapped. Each id is
    // done once; a body item inside a subtree that goes goes with it.
    std::unordered_set<int> done;
    std::unordered_set<const MotifBodyItem*> swallowed;
    std::vector<ZwHListItem*>& leaving = removal.leaving;
    std::vector<MotifBodyItem*>& gone = removal.gone;
    std::vector<MotifBodyItem*> unmapped;
    int& changed = removal.changed;
    changed = 0;
    for (int id : order) {
        MotifBodyItem* item = lookUp(id);
        if (!item || !done.insert(id).second)
            continue;
        if (modelBody(id)) {
            for (ZwHListItem* child : item->children().items())
                if (!BodyItemOf(child))
                    leaving.push_back(child);
            unmapped.push_back(item);
            continue;
        }
        item->walkSubtree([&](ZwHListItem* each) {
            MotifBodyItem* body = BodyItemOf(each);
            if (!body)
                return ZtWalkStep::Over;
            if (body != item)
                swallowed.insert(body);
            if (lookUp(body->bodyId) == body)
                itemOf[body->bodyId] = nullptr;
            gone.push_back(body);
            return ZtWalkStep::Into;
        });
        leaving.push_back(item);
        ++changed;
    }
    // A body that goes inside another's subtree is not unmapped on its own.
    for (MotifBodyItem* item : unmapped)
        if (!swallowed.count(item)) {
            removal.unmapped.push_back(item);
            ++changed;
        }
}

int DofList::applyRemoval(Removal& removal) {
    list.removeItems(removal.leaving);
    forgetBodyItems(std::move(removal.gone));
    for (MotifBodyItem* item : removal.unmapped) {
        item->mapped = false;
        list.updateItem(item);
        bodyChanged(item);
    }
    for (ZwHListItem* item : removal.leaving)
        deleteItem(item);
    const int changed = removal.changed;
    removal = Removal();
    return changed;
}

void DofList::unusedBodyItems(ZtDArray<MotifBodyItem*>& out, ZwHListItem* start) const {
    collectBodyItems(out, start, true, false);
}

void DofList::bodyItemsNotInModel(ZtDArray<MotifBodyItem*>& out, ZwHListItem* start) const {
    collectBodyItems(out, start, false, true);
}

void DofList::collectBodyItems(ZtDArray<MotifBodyItem*>& out, ZwHListItem* start, bool noTransform,
                               bool notInModel) const {
    if (!start)
        start = list.root();
    // Each body item after the body items below it.
    start->walkSubtree(
        [&](ZwHListItem* item) {
            return item == start || BodyItemOf(item) ? ZtWalkStep::Into : ZtWalkStep::Over;
        },
        [&](ZwHListItem* item) {
            MotifBodyItem* self = item == list.root() ? nullptr : BodyItemOf(item);
            if (!self || !self->mapped)
                return;
            bool hasOther = false;
            for (ZwHListItem* child : item->children().items())
                hasOther = hasOther || !BodyItemOf(child);
            if ((noTransform && !hasOther) || (notInModel && !modelBody(self->bodyId)))
                out.append(self);
        });
}

// --- Transform items

MotifBaseItem* DofList::makeTransformItem(const ZaUnlockedTransform& transform) const {
    if (!transform.isCombination()) {
        auto* item = new MotifSimpleTransformItem;
        item->setFromTransform(transform);
        return item;
    }
    // Its children go with it when memory is refused on the way.
    std::unique_ptr<CombinationTransformItem, void (*)(ZwHListItem*)> item(
        new CombinationTransformItem, deleteItem);
    item->setFromTransform(transform);
    for (int i = 0; i < item->numTerms(); ++i) {
        std::unique_ptr<CoefficientItem> term(
            new CoefficientItem(item->sysVarIds.items[i], item->coefficients.items[i]));
        item->addChild(term.get());
        term.release();
    }
    std::unique_ptr<ConstantItem> constant(new ConstantItem(item->constant));
    item->addChild(constant.get());
    constant.release();
    return item.release();
}

void DofList::linkTransformItems(MotifBodyItem* body,
                                 const ZaUnlockedTransformList& transforms) const {
    for (int i = 0; i < transforms.count; ++i) {
        const ZaUnlockedTransform* t = transforms.items[i];
        if (!t->isCombination() && t->simpleSysVarId() == 0)
            continue;
        std::unique_ptr<MotifBaseItem> item(makeTransformItem(*t));
        body->addChild(item.get());
        item.release();
    }
}

void DofList::addTransformItems(MotifBodyItem* body, const ZaUnlockedTransformList& transforms) {
    bodyChanged(body);
    for (int i = 0; i < transforms.count; ++i) {
        const ZaUnlockedTransform* t = transforms.items[i];
        if (t->isCombination() || t->simpleSysVarId() != 0)
            list.appendItem(body, makeTransformItem(*t));
    }
}

MotifBaseItem* DofList::replaceTransformItem(MotifBaseItem* item,
                                             const ZaUnlockedTransform& transform) {
    bodyChanged(item);
    ZwHListItem* parent = rowParent(item);
    const int index = item->index();
    list.removeItem(parent, item);
    deleteItem(item);
    MotifBaseItem* replacement = makeTransformItem(transform);
    list.insertItem(parent, index, replacement);
    return replacement;
}

// --- Sysvar ids

void DofList::renumberSysVar(int oldId, int newId) {
    if (oldId == newId)
        return;
    recordEverything();
    for (ZwHListItem* child : childrenOf(list.root()))
        renumberIn(child, ZtArray<int>(), oldId, newId);
}

void DofList::renumberSysVars(const ZtArray<int>& table) {
    recordEverything();
    for (ZwHListItem* child : childrenOf(list.root()))
        renumberIn(child, table, 0, 0);
}

void DofList::renumberIn(ZwHListItem* top, const ZtArray<int>& table, int oldId, int newId) {
    top->walkSubtree([&](ZwHListItem* item) {
        renumberItem(item, table, oldId, newId);
        return ZtWalkStep::Into;
    });
}

void DofList::renumberItem(ZwHListItem* item, const ZtArray<int>& table, int oldId, int newId) {
    const IdMap map{table.count > 0 ? &table : nullptr, oldId, newId};
    if (auto* term = dynamic_cast<CoefficientItem*>(item)) {
        const int id = map(term->sysVarId);
        if (id != term->sysVarId) {
            term->sysVarId = id;
            list.updateItem(term);
        }
    } else if (auto* simple = dynamic_cast<MotifSimpleTransformItem*>(item)) {
        const int id = map(simple->sysVarId);
        if (id != simple->sysVarId) {
            simple->sysVarId = id;
            list.updateItem(simple);
        }
    } else if (auto* comb = dynamic_cast<CombinationTransformItem*>(item)) {
        bool changed = false;
        for (int i = 0; i < comb->sysVarIds.count; ++i) {
            const int id = map(comb->sysVarIds.items[i]);
            changed |= id != comb->sysVarIds.items[i];
            comb->sysVarIds.items[i] = id;
        }
        if (changed)
            list.updateItem(comb);
    }
}
