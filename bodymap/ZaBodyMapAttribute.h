// A named per-body value of a body map: driven by a sysvar when its id lies
// within the frame, otherwise kept in the frame's tag "body<id>.<name>".
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

class ZaFrame;

// Value types that change what setValue stores; 1 to 4 count as typed.
const int ZaAttributeInteger = 3;   // rounded
const int ZaAttributeBoolean = 4;   // rounded and clamped to 0 or 1

class ZaBodyMapAttribute {
public:
    ZtStr name;
    int sysVarId = 0;   // below 1 or beyond the frame: the value is in a tag
    int valueType = 0;

    ZaBodyMapAttribute() = default;
    ZaBodyMapAttribute(const ZtStr& name, int sysVarId, int valueType)
        : name(name), sysVarId(sysVarId), valueType(valueType) {}

    bool isTyped() const { return valueType >= 1 && valueType <= 4; }
    // "body<bodyId>.<name>"
    ZtStr tagName(int bodyId) const;
    void setValue(ZaFrame& frame, int bodyId, double x) const;
    // False when neither the sysvar nor a tag holding a finite number gives it.
    bool value(double* out, int bodyId, const ZaFrame& frame) const;

    bool operator==(const ZaBodyMapAttribute& other) const {
        return name == other.name && sysVarId == other.sysVarId && valueType == other.valueType;
    }
    bool operator!=(const ZaBodyMapAttribute& other) const { return !(*this == other); }
};
ZT_BITWISE_MOVABLE(ZaBodyMapAttribute);
