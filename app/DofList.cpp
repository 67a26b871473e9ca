#include "app/DofList.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "bodymap/ZaUnlockedTransform.h"
#include "bodymap/ZaUnlockedTransformList.h"

#include <algorithm>
#include <unordered_map>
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

void DofList::setMapping(const ZaMapping& mapping) {
    clear();
    ZaMapping copy(mapping);
    ZtDArray<ZwHListItem*> top;
    if (nested && hasModel() && modelBodies.bodies.items[0]) {
        buildNested(copy, nullptr, modelBodies.bodies.items[0], top);
        // Body maps of bodies the hierarchy does not reach go alone after
        // it, in ascending id.
        ZtDArray<int> left;
        copy.bodyIds(left);
        std::sort(left.items, left.items + left.count);
        for (int i = 0; i < left.count; ++i) {
            if (left.items[i] < 1)
                continue;
            top.append(newBodyItem(left.items[i], copy));
        }
    } else {
        buildFlat(copy, top);
    }
    list.appendTopItems(top);
}

MotifBodyItem* DofList::newBodyItem(int bodyId, const ZaMapping& mapping) const {
    const ZaUnlockedBodyMap* map = mapping.bodyMap(bodyId);
    auto* item = new MotifBodyItem(bodyId, map != nullptr, listWidget());
    if (map)
        linkTransformItems(item, *map);
    return item;
}

void DofList::buildFlat(const ZaMapping& mapping, ZtDArray<ZwHListItem*>& top) const {
    ZtDArray<int> ids;
    mapping.bodyIds(ids);
    int topId = -1;
    for (int i = 0; i < ids.count; ++i)
        topId = std::max(topId, ids.items[i]);
    if (hasModel())
        topId = std::max(topId, modelBodies.bodies.count - 1);
    // Appended in one step: the table of a large model is not grown item
    // by item.
    std::vector<ZwHListItem*> items;
    for (int id = 1; id <= topId; ++id) {
        if (mapping.bodyMap(id) || hasModel())
            items.push_back(newBodyItem(id, mapping));
    }
    const int from = top.count;
    top.setSize(from + static_cast<int>(items.size()));
    std::copy(items.begin(), items.end(), top.items + from);
}

void DofList::buildNested(ZaMapping& copy, MotifBodyItem* parent, const ZaBodyObj* body,
                          ZtDArray<ZwHListItem*>& top) const {
    // The item of each open body, under which its children's items go.
    std::vector<MotifBodyItem*> open{parent};
    ZtWalkTree(
        body, [](const ZaBodyObj* b) { return static_cast<int>(b->children().size()); },
        [](const ZaBodyObj* b, int i) -> const ZaBodyObj* {
            return b->children()[static_cast<size_t>(i)];
        },
        [&](const ZaBodyObj* b) {
            const int id = b->id();
            MotifBodyItem* item = nullptr;
            MotifBodyItem* above = open.back();
            if (id == 0) {
                // The model's root: its body map is dropped, it gets no item.
                copy.removeBodyMap(0);
            } else {
                item = newBodyItem(id, copy);
                copy.removeBodyMap(id);
                if (b->parentId() == 0 || !above)
                    top.append(item);
                else
                    above->addChild(item);
            }
            open.push_back(item);
            return ZtWalkStep::Into;
        },
        [&](const ZaBodyObj*) { open.pop_back(); });
}

void DofList::clear() {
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
        [&](ZwHListItem* item) { exportOneBodyItem(out, BodyItemOf(item)); });
}

void DofList::exportOneBodyItem(ZaMapping& out, const MotifBodyItem* item) const {
    ZaExtBodyMap map;
    map.bodyId = item->mapped ? item->bodyId : -1;
    for (ZwHListItem* child : item->constChildren().items()) {
        if (auto* simple = dynamic_cast<const MotifSimpleTransformItem*>(child)) {
            map.appendSimple(codeOf(simple->dofType), simple->sysVarId);
        } else if (auto* comb = dynamic_cast<const CombinationTransformItem*>(child)) {
            map.appendCombination(codeOf(comb->dofType), comb->sysVarIds, comb->coefficients,
                                  comb->constant);
        }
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
    // Appended without a recount each: the caller recounts once.
    if (map.bodyId != -1)
        out.addBodyMapCopy(map);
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
    return found;
}

ZwHListItem* DofList::rowParent(ZwHListItem* item) const {
    ZwHListItem* parent = item->parent();
    return parent == list.root() ? nullptr : parent;
}

void DofList::removeBody(int bodyId, bool withDescendants) {
    const ZaBodyObj* body = withDescendants ? modelBody(bodyId) : nullptr;
    if (!body) {
        removeOneBody(bodyId, findBodyItem(bodyId));
        return;
    }
    // The model's descendants of the body, each before its parent, and
    // the first item of each id found in one walk over the tree: the
    // bodies all have model bodies, so no removal deletes a body item.
    std::vector<int> ids;
    ZtWalkTree(
        body, [](const ZaBodyObj* b) { return static_cast<int>(b->children().size()); },
        [](const ZaBodyObj* b, int i) -> const ZaBodyObj* {
            return b->children()[static_cast<size_t>(i)];
        },
        [](const ZaBodyObj*) { return ZtWalkStep::Into; },
        [&](const ZaBodyObj* b) { ids.push_back(b->id()); });
    std::unordered_map<int, MotifBodyItem*> firstItem;
    list.root()->walkSubtree([&](ZwHListItem* item) {
        if (item == list.root())
            return ZtWalkStep::Into;
        MotifBodyItem* each = BodyItemOf(item);
        if (!each)
            return ZtWalkStep::Over;
        firstItem.emplace(each->bodyId, each);
        return ZtWalkStep::Into;
    });
    for (int id : ids) {
        const auto at = firstItem.find(id);
        removeOneBody(id, at == firstItem.end() ? nullptr : at->second);
    }
}

void DofList::removeOneBody(int bodyId, MotifBodyItem* item) {
    if (!item)
        return;
    for (ZwHListItem* child : childrenOf(item)) {
        if (BodyItemOf(child))
            continue;
        list.removeItem(item, child);
        deleteItem(child);
    }
    if (!modelBody(bodyId)) {
        list.removeItem(rowParent(item), item);
        deleteItem(item);
        return;
    }
    item->mapped = false;
    list.updateItem(item);
}

void DofList::removeBodyItem(MotifBodyItem* item, bool withDescendants) {
    removeBody(item->bodyId, withDescendants);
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
    for (int i = 0; i < transforms.count; ++i) {
        const ZaUnlockedTransform* t = transforms.items[i];
        if (t->isCombination() || t->simpleSysVarId() != 0)
            list.appendItem(body, makeTransformItem(*t));
    }
}

MotifBaseItem* DofList::replaceTransformItem(MotifBaseItem* item,
                                             const ZaUnlockedTransform& transform) {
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
    for (ZwHListItem* child : childrenOf(list.root()))
        renumberIn(child, ZtArray<int>(), oldId, newId);
}

void DofList::renumberSysVars(const ZtArray<int>& table) {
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
