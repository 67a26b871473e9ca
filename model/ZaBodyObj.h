// A skeleton body: a named, numbered coordinate frame with a parent, its
// children (in the order they were linked), a local transform relative to
// the parent and a scale. It implements the body interface that the
// body-map evaluation reads (bodymap/ZaGenericBody.h). The editor's body
// list uses it alone; ZaBody (model/ZaBody.h) adds the geometry lists. A
// body never owns its parent or children: whoever holds the bodies links and
// deletes them. Also the version-1 body record ("X").
#pragma once

#include "base/ZtCoordSystem.h"
#include "base/ZtStr.h"
#include "bodymap/ZaGenericBody.h"

#include <iosfwd>
#include <unordered_set>
#include <utility>
#include <vector>

class ZtStreamPlace;

class ZaBodyObj : public ZaGenericBody {
public:
    static constexpr int kMagic = 10005266;

    ZaBodyObj() = default;
    // Id, parent id, name, local transform and scale; no parent, no children.
    ZaBodyObj(const ZaBodyObj& other);
    ZaBodyObj& operator=(const ZaBodyObj&) = delete;
    ~ZaBodyObj() override;

    // --- [SECTION] The body interface
    const ZtStr& name() const override { return name_; }
    int parentId() const override { return parentId_; }
    int id() const override { return id_; }
    ZaBodyObj* parent() const override { return parent_; }
    int numChildren() const override { return static_cast<int>(children_.size()); }
    // Null when i is not the index of a child.
    ZaBodyObj* child(int i) const override;
    ZtCoordSystem& getCoordSystem(ZtCoordSystem& out) const override;
    float scale() const override { return scale_; }

    // --- [SECTION] Fields
    // Sets the id and makes it every child's parent id.
    void setId(int newId);
    void setParentId(int id) { parentId_ = id; }
    void setName(const ZtStr& name) { name_ = name; }
    const ZtCoordSystem& coordSystem() const { return transform_; }
    void setCoordSystem(const ZtCoordSystem& m) { transform_ = m; }
    void setScale(float s) { scale_ = s; }
    // Parent id, then id (setId), a copy of the name and the local
    // transform from the source; scale, parent and children stay.
    void setFrom(const ZaGenericBody& source);

    // --- [SECTION] Links (never owned)
    void setParent(ZaBodyObj* parent) { parent_ = parent; }
    void appendChild(ZaBodyObj* child);
    // Takes the first occurrence out; later children keep their order. A
    // body that is not a child changes nothing.
    void removeChild(ZaBodyObj* child);
    void clearChildren() { children_.clear(); }
    const std::vector<ZaBodyObj*>& children() const { return children_; }

    // False for the reference body (id 0) and for the body itself; true
    // against any body with id 0; otherwise whether `other` is met on the
    // way up the parents before a body with id 0 or one without parent.
    bool isDescendantOf(const ZaGenericBody& other) const;

    // --- [SECTION] Version-1 record
    // The body record after the line holding its letter "X"; false after
    // an error on the global error state (fields read so far stay). Parent
    // and children are not touched. idPlace and parentIdPlace (when given)
    // note where the id and the parent id stand, for a message about them.
    bool readV1(std::istream& is, ZtStreamPlace* idPlace = nullptr,
                ZtStreamPlace* parentIdPlace = nullptr);
    // The whole record, letter included; leaves fixed notation on.
    bool writeV1(std::ostream& os) const;
    // A dump of the fields for diagnostics.
    void print(std::ostream& os) const;

    int magic = kMagic;   // kMagic while alive, 0 after destruction

private:
    int id_ = -1;                        // 0 the reference body; -1 unassigned
    int parentId_ = -1;                  // -1: none
    ZtStr name_;
    ZtCoordSystem transform_;            // local transform, relative to the parent
    float scale_ = 1;
    ZaBodyObj* parent_ = nullptr;
    std::vector<ZaBodyObj*> children_;   // in link order
};

// --- [SECTION] Walks that end whatever the links hold

// The number of distinct bodies on the chain body, parent, grandparent, ...
// up to the first body without a parent or, when the parents loop, up to
// the last body before the chain repeats. 0 for null. Walks up the parents
// take at most this many steps.
int ZaAncestorChainLength(const ZaGenericBody* body);

// Calls visit(b) for the body and then each descendant, depth-first with
// children in order. A body met a second time (children lists that loop or
// share a body) is not visited again. Body is ZaBodyObj or a class whose
// child() returns its own type.
template <class Body, class Visit>
void ZaForEachInSubtree(Body* root, Visit visit) {
    if (!root)
        return;
    std::unordered_set<const Body*> seen;
    std::vector<std::pair<Body*, int>> stack;   // a body and its next child
    seen.insert(root);
    visit(root);
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
        Body* body = stack.back().first;
        int i = stack.back().second++;
        if (i >= body->numChildren()) {
            stack.pop_back();
            continue;
        }
        Body* child = body->child(i);
        if (!child || !seen.insert(child).second)
            continue;
        visit(child);
        stack.emplace_back(child, 0);
    }
}
