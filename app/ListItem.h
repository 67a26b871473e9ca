// The toolkit-neutral view of the DOF tree's items, through which the main
// window's logic reads a selection without knowing the list widget: every
// item says what it is (body, term, constant, combination or simple
// transform) and which item holds it; a body item adds its id, whether it
// has a body map and the sysvar ids its transforms use; a simple transform
// item its sysvar id. The Motif items (MotifListItem.h) implement them.
#pragma once

#include "base/ZtArray.h"

class ListItem {
public:
    virtual ~ListItem() = default;
};

class BaseItem : public ListItem {
public:
    virtual bool isBody() const = 0;
    virtual bool isCoefficient() const = 0;
    virtual bool isConstant() const = 0;
    virtual bool isCombination() const = 0;
    virtual bool isSimple() const = 0;
    // The item holding this one, null at the top level.
    virtual BaseItem* parentItem() const = 0;
};

class BodyItem {
public:
    // The sysvar ids of the body's transforms in child order, repeats and
    // zeros kept.
    virtual ZtDArray<int> usedSysVarIds() const = 0;
    virtual int bodyIdOf() const = 0;
    // The body has a body map in the tree.
    virtual bool isMapped() const = 0;

protected:
    ~BodyItem() = default;
};

class SimpleTransformItem {
public:
    virtual ~SimpleTransformItem() = default;
    virtual int sysVarIdOf() const = 0;
};

// The body item that holds the item (the item itself for a body), or null.
BodyItem* ListItemOwningBody(const BaseItem* item);
