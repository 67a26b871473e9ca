#include "app/DofList.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "bodymap/ZaUnlockedTransform.h"
#include "bodymap/ZaUnlockedTransformList.h"

#include <algorithm>
#include <functional>
#include <new>
#include <unordered_map>
#include <unordered_set>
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

void DofList::setMapping(const ZaMapping& mapping) {
    std::vector<ZwHListItem*> top;
    // Made whole before the old tree goes; a refusal takes only them.
    try {
        buildItems(mapping, top);
    } catch (const std::bad_alloc&) {
        for (ZwHListItem* item : top)
            deleteItem(item);
        throw;
    }
    clear();
    // Gathered in a vector: an array grown by one per body would move its
    // items each time past a large tree's new items.
    ZtDArray<ZwHListItem*> rows;
    rows.setSize(static_cast<int>(top.size()));
    std::copy(top.begin(), top.end(), rows.items);
    list.appendTopItems(rows);
}

void DofList::buildItems(const ZaMapping& mapping, std::vector<ZwHListItem*>& top) const {
    if (nested && hasModel() && modelBodies.bodies.items[0]) {
        std::vector<bool> placed;
        buildNested(mapping, nullptr, modelBodies.bodies.items[0], top, placed);
        // Body maps of bodies the hierarchy does not reach go alone after
        // it, in ascending id.
        ZtDArray<int> left;
        mapping.bodyIds(left);
        std::sort(left.items, left.items + left.count);
        for (int i = 0; i < left.count; ++i) {
            const int id = left.items[i];
            if (id < 1 || (static_cast<size_t>(id) < placed.size() && placed[id]))
                continue;
            top.push_back(newBodyItem(id, mapping));
        }
    } else {
        buildFlat(mapping, top);
    }
}

MotifBodyItem* DofList::newBodyItem(int bodyId, const ZaMapping& mapping) const {
    const ZaUnlockedBodyMap* map = mapping.bodyMap(bodyId);
    auto* item = new MotifBodyItem(bodyId, map != nullptr, listWidget());
    if (map)
        linkTransformItems(item, *map);
    return item;
}

void DofList::buildFlat(const ZaMapping& mapping, std::vector<ZwHListItem*>& top) const {
    ZtDArray<int> ids;
    mapping.bodyIds(ids);
    int topId = -1;
    for (int i = 0; i < ids.count; ++i)
        topId = std::max(topId, ids.items[i]);
    if (hasModel())
        topId = std::max(topId, modelBodies.bodies.count - 1);
    for (int id = 1; id <= topId; ++id) {
        if (mapping.bodyMap(id) || hasModel())
            top.push_back(newBodyItem(id, mapping));
    }
}

void DofList::buildNested(const ZaMapping& mapping, MotifBodyItem* parent, const ZaBodyObj* body,
                          std::vector<ZwHListItem*>& top, std::vector<bool>& placed) const {
    // The item of each open body, under which its children's items go. The
    // model's root gets no item; its body map is left out.
    std::vector<MotifBodyItem*> open{parent};
    ZtWalkTree(
        body, [](const ZaBodyObj* b) { return static_cast<int>(b->children().size()); },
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
            if (id != 0) {
                item = newBodyItem(id, mapping);
                if (b->parentId() == 0 || !above)
                    top.push_back(item);
                else
                    above->addChild(item);
            }
            open.push_back(item);
            return ZtWalkStep::Into;
        },
        [&](const ZaBodyObj*) { open.pop_back(); });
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
    out.clear();
    for (ZwHListItem* child : list.root()->children().items()) {
        if (const MotifBodyItem* body = BodyItemOf(child))
            exportBodyItem(out, body);
    }
    out.recountSysVars();
}

void DofList::exportBodyItem(ZaMapping& out, const MotifBodyItem* top) const {
    // A body's map once the maps of the body items below it are out.
    const_cast<MotifBodyItem*>(top)->walkSubtree(
        [](ZwHListItem* item) { return BodyItemOf(item) ? ZtWalkStep::Into : ZtWalkStep::Over; },
        [&](ZwHListItem* item) {
            const MotifBodyItem* body = BodyItemOf(item);
            if (!body->mapped)
                return;
            ZaExtBodyMap map;
            exportBodyMap(body, map);
            // Appended without a recount each: the caller recounts once.
            out.addBodyMapCopy(map);
        });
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

MotifBodyItem* DofList::addBodyMap(int bodyId, ZwHListItem* start) {
    const bool topLevel = !start;
    if (topLevel)
        start = list.root();
    int smaller = 0;
    bool stop = false;
    MotifBodyItem* item = addBodyMapIn(bodyId, start, topLevel ? &smaller : nullptr, &stop);
    if (item || stop || !topLevel)
        return item;
    item = new MotifBodyItem(bodyId, true, listWidget());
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
    std::vector<ZwHListItem*> leaving;
    std::vector<MotifBodyItem*> gone, unmapped;
    int changed = 0;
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
    list.removeItems(leaving);
    forgetBodyItems(gone);
    for (MotifBodyItem* item : unmapped) {
        if (swallowed.count(item))
            continue;
        item->mapped = false;
        list.updateItem(item);
        bodyChanged(item);
        ++changed;
    }
    for (ZwHListItem* item : leaving)
        deleteItem(item);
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
    auto* item = new CombinationTransformItem;
    item->setFromTransform(transform);
    for (int i = 0; i < item->numTerms(); ++i)
        item->addChild(new CoefficientItem(item->sysVarIds.items[i], item->coefficients.items[i]));
    item->addChild(new ConstantItem(item->constant));
    return item;
}

void DofList::linkTransformItems(MotifBodyItem* body,
                                 const ZaUnlockedTransformList& transforms) const {
    for (int i = 0; i < transforms.count; ++i) {
        const ZaUnlockedTransform* t = transforms.items[i];
        if (t->isCombination() || t->simpleSysVarId() != 0)
            body->addChild(makeTransformItem(*t));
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
