#include "app/DofList.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "bodymap/ZaUnlockedTransform.h"
#include "bodymap/ZaUnlockedTransformList.h"

#include <algorithm>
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
    for (int id = 1; id <= topId; ++id) {
        if (mapping.bodyMap(id) || hasModel())
            top.append(newBodyItem(id, mapping));
    }
}

void DofList::buildNested(ZaMapping& copy, MotifBodyItem* parent, const ZaBodyObj* body,
                          ZtDArray<ZwHListItem*>& top) const {
    const int id = body->id();
    MotifBodyItem* item = nullptr;
    if (id == 0) {
        // The model's root: its body map is dropped, it gets no item.
        copy.removeBodyMap(0);
    } else {
        item = newBodyItem(id, copy);
        copy.removeBodyMap(id);
        if (body->parentId() == 0 || !parent)
            top.append(item);
        else
            parent->addChild(item);
    }
    for (const ZaBodyObj* child : body->children())
        buildNested(copy, item, child, top);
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

void DofList::exportBodyItem(ZaMapping& out, const MotifBodyItem* item) const {
    ZaExtBodyMap map;
    map.bodyId = item->mapped ? item->bodyId : -1;
    for (ZwHListItem* child : item->constChildren().items()) {
        if (auto* simple = dynamic_cast<const MotifSimpleTransformItem*>(child)) {
            map.appendSimple(codeOf(simple->dofType), simple->sysVarId);
        } else if (auto* comb = dynamic_cast<const CombinationTransformItem*>(child)) {
            map.appendCombination(codeOf(comb->dofType), comb->sysVarIds, comb->coefficients,
                                  comb->constant);
        } else if (auto* body = dynamic_cast<const MotifBodyItem*>(child)) {
            exportBodyItem(out, body);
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
    for (ZwHListItem* child : start->children().items()) {
        MotifBodyItem* body = BodyItemOf(child);
        if (!body)
            continue;
        if (body->bodyId == bodyId)
            return body;
        if (MotifBodyItem* found = findBodyItem(bodyId, body))
            return found;
    }
    return nullptr;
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
    for (ZwHListItem* child : start->children().items()) {
        MotifBodyItem* body = BodyItemOf(child);
        if (!body)
            continue;
        if (smaller && body->bodyId < bodyId)
            ++*smaller;
        if (body->bodyId == bodyId) {
            *stop = true;
            if (body->mapped) {
                ZtError("Body ID already exists");
                return nullptr;
            }
            body->mapped = true;
            list.updateItem(body);
            return body;
        }
        // Judged by what this search added, never by what the state held
        // before it.
        ZtErrorMark mark;
        MotifBodyItem* found = addBodyMapIn(bodyId, body, nullptr, stop);
        if (found || *stop)
            return found;
        if (mark.errorAdded()) {
            *stop = true;
            return nullptr;
        }
    }
    return nullptr;
}

ZwHListItem* DofList::rowParent(ZwHListItem* item) const {
    ZwHListItem* parent = item->parent();
    return parent == list.root() ? nullptr : parent;
}

void DofList::removeBody(int bodyId, bool withDescendants) {
    if (withDescendants) {
        if (const ZaBodyObj* body = modelBody(bodyId)) {
            for (const ZaBodyObj* child : body->children())
                removeBody(child->id(), true);
        }
    }
    MotifBodyItem* item = findBodyItem(bodyId);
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
    bool hasOther = false;
    for (ZwHListItem* child : start->children().items()) {
        if (BodyItemOf(child))
            collectBodyItems(out, child, noTransform, notInModel);
        else
            hasOther = true;
    }
    MotifBodyItem* self = start == list.root() ? nullptr : BodyItemOf(start);
    if (!self || !self->mapped)
        return;
    if ((noTransform && !hasOther) || (notInModel && !modelBody(self->bodyId)))
        out.append(self);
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

void DofList::renumberIn(ZwHListItem* item, const ZtArray<int>& table, int oldId, int newId) {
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
    for (ZwHListItem* child : item->children().items())
        renumberIn(child, table, oldId, newId);
}
