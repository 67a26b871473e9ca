/*
 * Reads and writes one named value of a body in a frame. Both directions first ask the frame
 * whether it holds the sysvar id; if it does, the float there is used, otherwise the value travels
 * as text in the frame's tag list.
 */
#include "bodymap/ZaBodyMapAttribute.h"

#include "base/ZtStream.h"
#include "bodymap/ZaFrame.h"

#include <cmath>

ZtStr ZaBodyMapAttribute::tagName(int bodyId) const {
    ZtStr tag;
    tag.sprintf("body%d.", bodyId);
    tag += name;
    return tag;
}

void ZaBodyMapAttribute::setValue(ZaFrame& frame, int bodyId, double x) const {
    if (frame.hasSysVar(sysVarId)) {
        float v = static_cast<float>(x);
        // Halves round up: 2.5 becomes 3 and -2.5 becomes -2. A value kept in a tag is not rounded
        // or clamped.
        if (valueType == ZaAttributeInteger || valueType == ZaAttributeBoolean) {
            // Rounded as a double and kept there: a value beyond the range of
            // int stays as large as it was.
            v = static_cast<float>(std::floor(static_cast<double>(v) + 0.5));
            if (valueType == ZaAttributeBoolean)
                v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
        }
        frame.setValue(sysVarId, v);
        return;
    }
    ZtOSStream os;
    ZtPrintPrecise(os, x);
    ZaSetTag(frame.tags, tagName(bodyId), os.str());
}

bool ZaBodyMapAttribute::value(double* out, int bodyId, const ZaFrame& frame) const {
    if (frame.hasSysVar(sysVarId)) {
        *out = frame.value(sysVarId);
        return true;
    }
    if (!frame.tags)
        return false;
    ZtStr text = ZaTagValue(*frame.tags, tagName(bodyId));
    if (text.isNull())
        return false;
    return text.toDouble(out, false);
}
