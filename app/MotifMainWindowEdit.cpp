// The edits the panels report and the drags in the tree. Each panel action
// works on a copy of the selection taken before the first change, every
// item in row order; the panel shown guarantees the items' kind. A new
// sysvar id is the count of the tree exported at that moment plus one, as
// long as it does not pass ZaMaxSysVarId.
#include "app/MotifMainWindow.h"

#include "bodymap/ZaUnlockedTransform.h"

namespace {

template <class T>
ZtDArray<T*> selectedOf(ZwHList2& list) {
    ZtDArray<T*> out;
    const auto items = list.selectedItems();
    for (int i = 0; i < items.count; ++i) {
        ZwHListItem* item = items.items[i];
        if (auto* t = dynamic_cast<T*>(item))
            out.append(t);
    }
    return out;
}

bool isRotation(ZaDofType dof) { return dof < ZaDofTX; }

}  // namespace

// --- Bodies

bool MotifMainWindow::insertTransformItem(MotifBodyItem* body, MotifTransformItem* item) {
    if (!body->mapped) {
        DofList::deleteItem(item);
        return false;
    }
    int index = 0;
    for (ZwHListItem* child : body->children().items()) {
        auto* base = dynamic_cast<MotifBaseItem*>(child);
        if (!base || !base->isTransform())
            break;
        ++index;
    }
    if (body->childCount() == 0)
        tree.list.appendItem(body, item);
    else
        tree.list.insertItem(body, index, item);
    tree.list.updateItem(body);
    tree.bodyChanged(body);
    return true;
}

void MotifMainWindow::addBodyMap() {
    const auto bodies = selectedOf<MotifBodyItem>(tree.list);
    for (int i = 0; i < bodies.count; ++i) {
        MotifBodyItem* body = bodies.items[i];
        tree.addBodyMap(body->bodyId);
        tree.list.selectItem(body, true);
    }
}

void MotifMainWindow::addTransform() {
    const ZaDofType dof = bodyPanel.chosenDofType;
    const bool combination = bodyPanel.linearCombination();
    const auto bodies = selectedOf<MotifBodyItem>(tree.list);
    // Each body's new id is the highest in use plus one, so the ids of one
    // action count up from the tree's. A body whose id would pass
    // ZaMaxSysVarId, which no DOF file holds, gets no transform: it is
    // refused like a body without a map (renumbering the ids makes room).
    int freshId = bodies.count > 0 ? tree.highestSysVarId() : 0;
    bool refused = false, added = false;
    for (int i = 0; i < bodies.count; ++i) {
        MotifBodyItem* body = bodies.items[i];
        if (freshId >= ZaMaxSysVarId) {
            refused = true;
            continue;
        }
        const int id = freshId + 1;
        MotifTransformItem* item;
        if (combination) {
            auto* comb = new CombinationTransformItem;
            comb->dofType = dof;
            comb->addChild(new CoefficientItem(id, 0.0f));
            comb->addChild(new ConstantItem(0.0f));
            comb->syncFromChildren();
            item = comb;
        } else {
            auto* simple = new MotifSimpleTransformItem;
            simple->dofType = dof;
            simple->sysVarId = id;
            item = simple;
        }
        if (insertTransformItem(body, item)) {
            freshId = id;
            added = true;
        } else {
            refused = true;
        }
    }
    // As the panels answer a value they refuse.
    if (refused && mainForm)
        XBell(XtDisplay(mainForm), 100);
    // Greyed once a selected body has the kind, as the panel shows it for
    // a new selection; when every body was refused it stays to be pressed.
    if (added)
        bodyPanel.setDofSensitive(dof, false);
    listChanged();
}

void MotifMainWindow::removeBodyMapFromPanel() {
    removeBodyMaps(
        bodyPanel.form, bodyPanel.withDescendants,
        bodyPanel.withDescendants ? "Remove Body Map and Descendants" : "Remove Body Map");
}

// --- Simple transforms

void MotifMainWindow::sysVarIdChanged() {
    ZtDArray<MotifSimpleTransformItem*> items = selectedOf<MotifSimpleTransformItem>(tree.list);
    if (items.count == 0)
        return;
    for (int i = 0; i < items.count; ++i) {
        MotifSimpleTransformItem* item = items.items[i];
        item->sysVarId = simplePanel.sysVarId;
        tree.list.updateItem(item);
        tree.bodyChanged(item);
    }
    if (MotifBodyItem* body = owningBody(static_cast<BaseItem*>(items.items[0])))
        viewShowSysVars(body->usedSysVarIds(), items.items[0]->sysVarId);
    listChanged();
}

namespace {

// Takes the item's row out of the list and deletes it with its subtree.
void removeAndDelete(DofList& tree, ZwHListItem* item) {
    tree.bodyChanged(item);
    ZwHListItem* parent = item->parent();
    tree.list.removeItem(parent, item);
    tree.list.updateItem(parent);
    DofList::deleteItem(item);
}

}  // namespace

void MotifMainWindow::removeTransform() {
    const auto items = selectedOf<MotifTransformItem>(tree.list);
    for (int i = 0; i < items.count; ++i) {
        MotifTransformItem* item = items.items[i];
        removeAndDelete(tree, item);
    }
    hidePanels();
    listChanged();
    viewClear();
}

void MotifMainWindow::convertToCombination() {
    const auto items = selectedOf<MotifSimpleTransformItem>(tree.list);
    for (int i = 0; i < items.count; ++i) {
        MotifSimpleTransformItem* item = items.items[i];
        // An undriven transform (id 0) becomes a combination of no terms,
        // whose constant 0 leaves the body where the undriven one did: a
        // term of sysvar 0 is one no DOF file holds. Converted back it is
        // undriven again.
        ZtDArray<float> coefficients;
        ZtDArray<int> ids;
        if (item->sysVarId >= ZaMinTermSysVarId) {
            coefficients.append(1.0f);
            ids.append(item->sysVarId);
        }
        MotifBaseItem* replacement;
        if (isRotation(item->dofType))
            replacement = tree.replaceTransformItem(
                item, ZaCombRotation(item->axis(), coefficients, ids, 0.0f));
        else
            replacement = tree.replaceTransformItem(
                item, ZaCombTranslation(item->axis(), coefficients, ids, 0.0f));
        tree.list.selectItem(replacement, true);
    }
    // The view would otherwise keep the old transforms until the next edit.
    listChanged();
}

// --- Combinations

void MotifMainWindow::addTerm() {
    const auto combinations = selectedOf<CombinationTransformItem>(tree.list);
    for (int i = 0; i < combinations.count; ++i) {
        CombinationTransformItem* comb = combinations.items[i];
        int index = comb->childCount() - 1;
        if (index < 0)
            index = 0;
        tree.list.insertItem(comb, index, new CoefficientItem(1, 0.0f));
        comb->syncFromChildren();
        tree.list.updateItem(comb);
        tree.bodyChanged(comb);
    }
    listChanged();
}

// The term with the largest coefficient drives the simple transform; the
// first of equal ones wins. Without terms the transform is driven by none.
void MotifMainWindow::convertToSimple() {
    const auto combinations = selectedOf<CombinationTransformItem>(tree.list);
    for (int i = 0; i < combinations.count; ++i) {
        CombinationTransformItem* comb = combinations.items[i];
        int sysVarId = 0;
        const int terms = comb->numTerms();
        if (terms > 0) {
            int best = 0;
            for (int t = 1; t < terms; ++t)
                if (comb->coefficients.items[t] > comb->coefficients.items[best])
                    best = t;
            sysVarId = comb->sysVarIds.items[best];
        }
        MotifBaseItem* replacement;
        if (isRotation(comb->dofType))
            replacement = tree.replaceTransformItem(comb, ZaRotation(comb->axis(), sysVarId));
        else
            replacement = tree.replaceTransformItem(comb, ZaTranslation(comb->axis(), sysVarId));
        tree.list.selectItem(replacement, true);
    }
    listChanged();
}

void MotifMainWindow::removeCombination() {
    const auto combinations = selectedOf<CombinationTransformItem>(tree.list);
    for (int i = 0; i < combinations.count; ++i) {
        CombinationTransformItem* comb = combinations.items[i];
        removeAndDelete(tree, comb);
    }
    listChanged();
    viewClear();
    hidePanels();
}

// --- Terms and constants

void MotifMainWindow::termChanged() {
    ZtDArray<CoefficientItem*> terms = selectedOf<CoefficientItem>(tree.list);
    for (int i = 0; i < terms.count; ++i) {
        CoefficientItem* term = terms.items[i];
        term->coefficient = svTermPanel.coefficient;
        term->sysVarId = svTermPanel.sysVarId;
        auto* comb = dynamic_cast<CombinationTransformItem*>(term->parent());
        if (comb)
            comb->syncFromChildren();
        tree.list.updateItem(term);
        if (comb)
            tree.list.updateItem(comb);
        tree.bodyChanged(term);
    }
    listChanged();
    if (terms.count > 0)
        if (MotifBodyItem* body = owningBody(static_cast<BaseItem*>(terms.items[0])))
            viewShowSysVars(body->usedSysVarIds(), svTermPanel.sysVarId);
}

void MotifMainWindow::removeTerm() {
    const auto terms = selectedOf<CoefficientItem>(tree.list);
    for (int i = 0; i < terms.count; ++i) {
        CoefficientItem* term = terms.items[i];
        auto* comb = dynamic_cast<CombinationTransformItem*>(term->parent());
        removeAndDelete(tree, term);
        if (comb) {
            comb->syncFromChildren();
            tree.list.updateItem(comb);
        }
    }
    listChanged();
    hidePanels();
    viewClear();
}

void MotifMainWindow::constantChanged() {
    const auto items = selectedOf<ConstantItem>(tree.list);
    for (int i = 0; i < items.count; ++i) {
        ConstantItem* item = items.items[i];
        item->constant = constPanel.constant;
        tree.list.updateItem(item);
        if (auto* comb = dynamic_cast<CombinationTransformItem*>(item->parent())) {
            comb->constant = constPanel.constant;
            tree.list.updateItem(comb);
        }
        tree.bodyChanged(item);
    }
    listChanged();
}

// --- Dragging rows: only among siblings, never after a constant

bool MotifMainWindow::canMoveItem(ZwHList2* list, ZwHListItem* item, ZwHListItem* newParent,
                                  int index, void*) {
    if (!newParent || newParent == list->root())
        return false;
    if (index > newParent->childCount() || item->parent() != newParent)
        return false;
    auto* moved = dynamic_cast<MotifBaseItem*>(item);
    auto* parent = dynamic_cast<MotifBaseItem*>(newParent);
    if (!moved || !parent)
        return false;
    if (moved->isTransform() && parent->isBody())
        return true;
    return moved->isCoefficient() && parent->isCombination() && index < newParent->childCount();
}

void MotifMainWindow::moveItem(ZwHList2* list, ZwHListItem* item, ZwHListItem* newParent, int index,
                               void* window) {
    auto* w = static_cast<MotifMainWindow*>(window);
    w->hidePanels();
    if (item->parent() == newParent && item->index() < index)
        --index;
    list->removeItem(item->parent(), item);
    if (index == newParent->childCount())
        list->appendItem(newParent, item);
    else
        list->insertItem(newParent, index, item);
    if (auto* comb = dynamic_cast<CombinationTransformItem*>(newParent))
        comb->syncFromChildren();
    list->updateItem(newParent);
    w->tree.bodyChanged(newParent);
    list->selectItem(item, true);
    // The new order reaches the view at once.
    w->listChanged();
}
