/*
 * Keeps a use count per sysvar id, so that the highest id in use is the last key of an ordered
 * map. Sliders are counted by assign alone; add and remove touch body maps only.
 */
#include "bodymap/ZaSysVarUseCounts.h"

#include "bodymap/ZaMapping.h"

void ZaSysVarUseCounts::assign(const ZaMapping& mapping) {
    uses_.clear();
    for (ZaUnlockedBodyMap* const& map : mapping.bodyMaps.items())
        add(*map);
    for (const ZaBlendEffectMap& group : mapping.blendEffectMaps)
        for (const ZaBlendEffectSlider& slider : group.sliders)
            count(slider.sysVarId, 1);
}

void ZaSysVarUseCounts::add(const ZaUnlockedBodyMap& map) {
    map.forEachCountedSysVarId([this](int id) { count(id, 1); });
}

void ZaSysVarUseCounts::remove(const ZaUnlockedBodyMap& map) {
    map.forEachCountedSysVarId([this](int id) { count(id, -1); });
}

void ZaSysVarUseCounts::count(int id, int by) {
    if (id < 1)
        return;
    auto it = uses_.find(id);
    if (it == uses_.end()) {
        if (by > 0)
            uses_.emplace(id, by);
        return;
    }
    // Erasing at zero keeps highest() right: with uses 3 and 7, 7, one removal of 7 leaves 7
    // highest, the second leaves 3.
    it->second += by;
    if (it->second <= 0)
        uses_.erase(it);
}
