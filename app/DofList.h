// DofList: the DOF tree, the main window's live copy of the document. A
// hierarchical list of body, transform, term and constant items
// (MotifListItem.h), the bodies of the loaded model, and the choice between
// a flat list of bodies and one nested by the model's body hierarchy. The
// main window fills it from a mapping document, edits it through the
// panels, and exports it into a document whenever it needs one (to compare,
// save, and hand to the 3-D view and the add-body-maps dialog).
//
// Shape: the root's children are body items (nested: only the bodies whose
// parent is the model's root body); a body item's children are its
// transform items in application order, then (nested) the body items of its
// child bodies; a combination item's children are its terms and its
// constant. Body 0, the model's root, never gets an item. While a model is
// loaded every model body has an item, mapped or not.
//
// Every operation changes the rows at once through the list. The list owns
// the items below its root; DofList owns the list and the body copies.
#pragma once

#include "app/MotifListItem.h"

#include "base/ZtArray.h"
#include "bodymap/ZaMapping.h"
#include "model/ZaBodyHierarchy.h"
#include "widgets/ZwHList2.h"

#include <X11/Intrinsic.h>

#include <cstdint>
#include <vector>

class ZaUnlockedTransform;
class ZaUnlockedTransformList;
class ZwArgList;

class DofList {
public:
    DofList() = default;
    DofList(const DofList&) = delete;
    DofList& operator=(const DofList&) = delete;

    // The list's widgets under parent (ZwHList2::create); the body items
    // made afterwards take the list's top widget for their bullets.
    Widget create(Widget parent, const char* name, const ZwArgList& args);
    Widget listWidget() const { return list.widget(); }

    // --- Building
    // The items of a tree made aside, before they replace the tree's
    // (takeItems): memory refused while they are made (std::bad_alloc)
    // takes only them. Those the tree has not taken go with the object.
    class Items {
    public:
        Items() = default;
        ~Items();
        Items(const Items&) = delete;
        Items& operator=(const Items&) = delete;
        // The rows the items take in the list, each item one.
        int64_t rows() const { return rows_; }

    private:
        friend class DofList;
        ZtDArray<ZwHListItem*> top_;  // the top items with their subtrees
        int64_t rows_ = 0;
    };
    // Makes the items of a tree of the mapping in items, in place of what
    // it held: nested when `nested` is set and bodies (a model's) are
    // given, else flat; each body item of a model body takes the body's
    // name. The tree is not touched: the toolkit is not called.
    void makeItems(const ZaMapping& mapping, bool nested, const ZaBodyHierarchy& bodies,
                   Items& items) const;
    // The tree's rows and items go and the made ones take their place;
    // rows() rows are made in the list. Everything recorded as changed.
    void takeItems(Items& items);
    // makeItems of the tree's nesting and model bodies, then takeItems.
    // Body names stay as makeItems gives them.
    void setMapping(const ZaMapping& mapping);
    // At most the memory the list takes beyond the items for `rows` rows
    // (the toolkit's strings and row records).
    static uint64_t memoryForRows(int64_t rows);
    // At most the memory `rows` new items take with their rows.
    static uint64_t memoryForNewRows(int64_t rows);
    // At most the rows a tree of the mapping has beside a model whose body
    // table has modelBodySlots slots (the root's included; 0 for no
    // model): a row for each mapped body, and with a model for each id up
    // to the largest, nested or not; one for each driven simple transform,
    // and for each combination one, one a term and one for its constant.
    static int64_t rowsFor(const ZaMapping& mapping, int modelBodySlots);
    // At most the memory the editor takes to show the mapping beside such a
    // model: the tree's items and rows, the copies of the document it
    // keeps and hands the 3-D view, and its copies of the model's bodies.
    static uint64_t memoryToShow(const ZaMapping& mapping, int modelBodySlots);
    // Removes every row and deletes every item.
    void clear();
    // Each body item of a model body takes the body's name.
    void refreshBodyNames();
    // Copies of the model's bodies (ZaBodyHierarchy::assign).
    bool setModelBodies(const ZtArray<ZaBodyObj*>& bodies);
    // The model's body of that id, or null (ids beyond the model included).
    const ZaBodyObj* modelBody(int bodyId) const;

    // --- Export
    // out becomes the tree's document: the body map of every mapped body
    // item (children before parents when nested), each with the inactive
    // kinds filled in and normalised, and the sysvar count recounted.
    void exportMapping(ZaMapping& out) const;
    // The document the items would export once the tree took them.
    void exportItems(const Items& items, ZaMapping& out) const;
    // The mapped body items in the order of the export, for a writer that
    // takes their body maps one at a time (exportBodyMap).
    void exportOrder(std::vector<const MotifBodyItem*>& out) const;
    // At most the memory the export takes (exportMapping): a body map for
    // each mapped body item, with its order, and a term's share for each of
    // the other rows; for a command that makes it, sized before it runs.
    uint64_t memoryToExport() const;
    // Whether the export would hold exactly doc's body maps, each equal;
    // found body by body, without making the export (the question before
    // changes are lost needs no memory to ask).
    bool exportsBodyMapsOf(const ZaMapping& doc) const;

    // --- Changes
    // What changed since the last takeChanges, for a holder of a copy of
    // the document (the 3-D view) that takes over only what changed. The
    // tree's own operations record the bodies they touch; an edit that
    // changes items directly records its body through bodyChanged.
    // Rebuilding or emptying the tree and renumbering record everything.
    struct Changes {
        bool everything = false;
        std::vector<MotifBodyItem*> bodies;  // changed and still in the tree
        std::vector<int> goneIds;            // bodies whose item was deleted
    };
    // Records the body item the item belongs to (the item itself for one).
    void bodyChanged(ZwHListItem* item);
    // The record since the last call, each body once; a new one starts.
    Changes takeChanges();
    // The body map the export holds for one mapped body item (its child
    // bodies left out).
    void exportBodyMap(const MotifBodyItem* item, ZaExtBodyMap& out) const;
    // The sysvar count of the export: the highest id a transform uses, 0
    // for none.
    int highestSysVarId() const;

    // --- Body items
    // The first body item with the id in a pre-order walk of start's
    // subtree (the whole tree for null), or null.
    MotifBodyItem* findBodyItem(int bodyId, ZwHListItem* start = nullptr) const;
    // Makes the body mapped: an unmapped item only turns green; with no
    // item anywhere, a new mapped item goes at the top level before the
    // first one with a larger id: made, the one given (which the tree then
    // takes) when there is one. A mapped one fails with "Body ID already
    // exists" in the global error state (null).
    MotifBodyItem* addBodyMap(int bodyId, ZwHListItem* start = nullptr,
                              MotifBodyItem* made = nullptr);
    // Takes the body's transforms away; a model body stays listed
    // unmapped, any other loses its item. With descendants, the model's
    // child bodies go first, recursively (also in a flat tree).
    void removeBody(int bodyId, bool withDescendants);
    void removeBodyItem(MotifBodyItem* item, bool withDescendants);
    // removeBody of each id in turn, in one walk over the tree and one
    // deletion of rows, however many: the tree left is the one removing
    // them one by one leaves. An id without an item is passed over, and
    // with mappedOnly one whose item is unmapped too (its descendants
    // with it). Returns how many items lost their map or went.
    int removeBodies(const std::vector<int>& bodyIds, bool withDescendants, bool mappedOnly);
    // removeBodies in two steps, for a command that runs the first as
    // refusable work: the plan (what goes, what stays unmapped) is made
    // without touching the tree or the toolkit, and then applied.
    struct Removal {
        std::vector<ZwHListItem*> leaving;     // items that go, with their subtrees
        std::vector<MotifBodyItem*> gone;      // the body items among them
        std::vector<MotifBodyItem*> unmapped;  // model bodies' items that lose their map
        int changed = 0;
    };
    void planRemoval(const std::vector<int>& bodyIds, bool withDescendants, bool mappedOnly,
                     Removal& removal) const;
    // Returns how many items lost their map or went; removal is emptied.
    int applyRemoval(Removal& removal);
    // At most the memory a plan of removal takes for that many bodies
    // (those named and, with descendants, all below them).
    static uint64_t memoryToRemove(int64_t bodies);
    // The body items of the tree, mapped or not.
    int64_t bodyItemCount() const;
    // Mapped body items of start's subtree (the whole tree for null) with
    // no transform child, or whose body the model lacks; descendants are
    // appended before their ancestors.
    void unusedBodyItems(ZtDArray<MotifBodyItem*>& out, ZwHListItem* start = nullptr) const;
    void bodyItemsNotInModel(ZtDArray<MotifBodyItem*>& out, ZwHListItem* start = nullptr) const;
    void collectBodyItems(ZtDArray<MotifBodyItem*>& out, ZwHListItem* start, bool noTransform,
                          bool notInModel) const;

    // --- Transform items
    // A simple item (a leaf) or a combination item with one term item per
    // term and the constant item, all new and not in the list.
    MotifBaseItem* makeTransformItem(const ZaUnlockedTransform& transform) const;
    // Appends the item of every combination and of every simple transform
    // driven by a sysvar (id not 0), in list order.
    void addTransformItems(MotifBodyItem* body, const ZaUnlockedTransformList& transforms);
    // The transform's item takes the old item's place under the same
    // parent; the old one is deleted with its children.
    MotifBaseItem* replaceTransformItem(MotifBaseItem* item, const ZaUnlockedTransform& transform);

    // --- Sysvar ids
    // Every simple transform, term and combination using oldId uses newId.
    void renumberSysVar(int oldId, int newId);
    // The same for a whole table in one walk: id k (1 and above, within
    // the table) becomes table[k-1]; other ids stay.
    void renumberSysVars(const ZtArray<int>& table);

    // Deletes an item that is in no list, with its subtree.
    static void deleteItem(ZwHListItem* item);

    ZwHList2 list;
    bool nested = false;
    ZaBodyHierarchy modelBodies;

private:
    bool hasModel() const { return modelBodies.bodies.count > 0; }
    struct Build;
    MotifBodyItem* newBodyItem(int bodyId, Build& build) const;
    void linkTransformItems(MotifBodyItem* body, const ZaUnlockedTransformList& transforms) const;
    void buildFlat(Build& build) const;
    void buildNested(Build& build) const;
    void recordEverything();
    // exportOrder of the body items among the given tops and below them.
    static void exportOrderOf(ZwHListItem* const* tops, int count,
                              std::vector<const MotifBodyItem*>& out);
    void exportBodies(const std::vector<const MotifBodyItem*>& bodies, ZaMapping& out) const;
    // The items are about to be deleted.
    void forgetBodyItems(std::vector<MotifBodyItem*> items);
    MotifBodyItem* addBodyMapIn(int bodyId, ZwHListItem* start, int* smaller, bool* stop);
    void renumberIn(ZwHListItem* item, const ZtArray<int>& table, int oldId, int newId);
    void renumberItem(ZwHListItem* item, const ZtArray<int>& table, int oldId, int newId);
    ZwHListItem* rowParent(ZwHListItem* item) const;

    Changes changes_;
};
