#include "base/ZtCLocale.h"

#include "base/ZtFatal.h"

locale_t ZtCLocale() {
    // Made once and kept for the life of the process.
    static locale_t c = [] {
        locale_t l = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (!l)
            ZtFatal("Unable to create the C locale, aborting.\n");
        return l;
    }();
    return c;
}
