// The items of the DOF tree, the live data of the document: one item per
// body, per transform of a body, per term of a linear combination and per
// combination constant, each an item of the hierarchical list with its row
// label. A body item shows a green bullet when the body has a body map,
// a red one when not. The mapping document is made from these items on
// demand (DofList::exportMapping); the items only move data between
// themselves and a ZaUnlockedTransform.
//
// Row labels (integers in decimal, reals in six significant digits):
//     (007) Head                     body 7 named Head ("(012) " unnamed)
//     TX: 12                         simple transform driven by sysvar 12
//     RY: sv(3)*1 + sv(4)*-0.5 + 0.25  combination; the constant only when
//                                    it is not 0
//      SV Term: sv(3)*1              a term (leading blank)
//     Constant: 0                    the constant
#pragma once

#include "app/ListItem.h"

#include "base/ZtArray.h"
#include "base/ZtStr.h"
#include "bodymap/ZaDofType.h"
#include "bodymap/ZaSysVarComb.h"
#include "widgets/ZwHListItem.h"

#include <X11/Intrinsic.h>

class ZaUnlockedTransform;

// An item of the DOF tree's list: copies no children and keeps the list's
// default pixmap.
class MotifListItem : public ZwHListItem {
public:
    ZwHListItem* copyChild(const ZwHListItem*) override { return nullptr; }
};

class MotifBaseItem : public MotifListItem, public BaseItem {
public:
    ZtStr label() const override;  // ""
    bool isBody() const override { return false; }
    bool isCoefficient() const override { return false; }
    bool isConstant() const override { return false; }
    virtual bool isTransform() const { return false; }
    bool isSimple() const override { return false; }
    bool isCombination() const override { return false; }
    // The list parent when it is a DOF tree item, else null.
    BaseItem* parentItem() const override;
    MotifBaseItem* parentBaseItem() const;
};

// A term of a combination: sysVarId times coefficient. Always a leaf.
class CoefficientItem : public MotifBaseItem {
public:
    CoefficientItem(int sysVarId, float coefficient);
    ZtStr label() const override;
    bool isCoefficient() const override { return true; }

    int sysVarId;
    float coefficient;
};

// The constant of a combination. Always a leaf.
class ConstantItem : public MotifBaseItem {
public:
    explicit ConstantItem(float constant);
    ZtStr label() const override;
    bool isConstant() const override { return true; }

    float constant;
};

class MotifTransformItem : public MotifBaseItem {
public:
    bool isTransform() const override { return true; }
    // 1 for RY and TY, 2 for RZ and TZ, 0 for RX and TX.
    int axis() const;

    ZaDofType dofType = ZaDofTX;
};

// A transform driven by one sysvar (0: not driven). Always a leaf.
class MotifSimpleTransformItem : public MotifTransformItem, public SimpleTransformItem {
public:
    MotifSimpleTransformItem();
    ZtStr label() const override;
    bool isSimple() const override { return true; }
    int sysVarIdOf() const override { return sysVarId; }

    // The DOF type of the transform's class and axis, and its sysvar id.
    void setFromTransform(const ZaUnlockedTransform& transform);
    // An axis outside 0 to 2 leaves the DOF type; the id is stored anyway.
    void setDof(bool rotation, int axis, int sysVarId);

    int sysVarId = 0;
};

// A transform driven by a linear combination; its children are one
// CoefficientItem per term, in term order, then one ConstantItem.
class CombinationTransformItem : public MotifTransformItem, public ZaSysVarComb {
public:
    CombinationTransformItem();  // expanded, not a leaf
    ZtStr label() const override;
    bool isCombination() const override { return true; }

    // The DOF type and the combination of a combination transform.
    void setFromTransform(const ZaUnlockedTransform& transform);
    // Rebuilds the combination from the children after one was edited: the
    // terms in child order, the constant of the (last) constant child, 0
    // without one.
    void syncFromChildren();
};

// A body: its transform items in application order, then (in a nested
// tree) the body items of its child bodies.
class MotifBodyItem : public MotifBaseItem, public BodyItem {
public:
    MotifBodyItem(int bodyId, bool mapped, Widget listWidget);  // expanded, not a leaf
    ZtStr label() const override;
    // Green bullet when mapped, red when not; the pictures are made once,
    // in the colours of listWidget (none without one).
    Pixmap pixmap() const override;
    bool isBody() const override { return true; }

    ZtDArray<int> usedSysVarIds() const override;
    int bodyIdOf() const override { return bodyId; }
    bool isMapped() const override { return mapped; }
    // One of the transform children has that DOF type.
    bool hasTransform(ZaDofType dof) const;

    bool mapped;
    int bodyId;
    ZtStr name = "";
    Widget listWidget;
};

// The item as a DOF tree item (null for any other list item).
MotifBaseItem* DofItemOf(ZwHListItem* item);
MotifBodyItem* BodyItemOf(ZwHListItem* item);
