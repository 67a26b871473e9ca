// Shared by the tests of the keyboard shortcut table and its file: the
// table is process-wide, so each test starts from an empty one.
#pragma once

#include "widgets/ZwAccelerator.h"
#include "widgets/ZwShortCuts.h"

#include <string>

namespace vtest {

// Modifier masks in the tables of shortcut tests.
constexpr int S = ZwAccelShift, C = ZwAccelControl, A = ZwAccelAlt;

inline void clearShortCuts() {
    while (ZwShortCutRecords().count > 0) {
        const ZwWidgetShortCut& r = ZwShortCutRecords().items[0];
        ZtStr name = r.function;
        if (r.keep)
            ZwRemoveShortCut(name);
        else
            ZwRemoveTransientShortCut(name);
    }
    ZwSuppressModifiedShortCuts(false, false, false);
    ZwSuppressPlainShortCuts(false);
    ZwSuppressIntFieldKeys(false);
    ZwSuppressFloatFieldKeys(false);
    ZwSuppressDigitKeys(false);
}

// "name=text" per record, the display text empty for a record without a key.
inline std::string shortCutKeys() {
    std::string out;
    for (int i = 0; i < ZwShortCutRecords().count; ++i) {
        const ZwWidgetShortCut& r = ZwShortCutRecords().items[i];
        out += std::string(r.function.chars()) + "=" + (r.hasKey() ? r.displayText().chars() : "") +
               (r.keep ? "" : "(transient)") + ";";
    }
    return out;
}

}  // namespace vtest
