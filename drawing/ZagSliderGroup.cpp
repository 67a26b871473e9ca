/*
 * Keeps the sliders in record order beside a list of their positions sorted by name, which a
 * binary search uses to turn a name into an index. The constructor and setSliders both end by
 * rebuilding that list, so code that changes names or the slider count directly would leave
 * lookups wrong. Setting values leaves the order alone. ZagSliderMap resolves the names of a
 * mapping once into index and sysvar id pairs.
 */
#include "drawing/ZagSliderGroup.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "model/ZaModelData.h"

#include <algorithm>
#include <cstring>
#include <vector>

ZagSliderGroup::ZagSliderGroup(const ZaMDSliderGroup& record) : name(record.name) {
    sliders.setSize(0);
    for (int i = 0; i < record.sliders.count; ++i) {
        ZagSlider s;
        s.index = i;
        s.name = record.sliders.items[i];
        sliders.append(s);
    }
    rebuildSortedIndex();
}

void ZagSliderGroup::setSliders(const ZtArray<ZagSlider>& from) {
    sliders = from;
    rebuildSortedIndex();
}

void ZagSliderGroup::rebuildSortedIndex() {
    // strcmp compares as unsigned bytes, the order the search below uses.
    std::vector<int> order(static_cast<size_t>(sliders.count));
    for (int i = 0; i < sliders.count; ++i)
        order[static_cast<size_t>(i)] = i;
    // Positions are sorted, not sliders: the names "b", "a", "c" give 1, 0, 2. The lambda reads
    // the sliders by position, so they must not change during the sort.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return std::strcmp(sliders.items[a].name.chars(), sliders.items[b].name.chars()) < 0;
    });
    sortedIndex.setSize(0);
    sortedIndex.setSizeFill(sliders.count, 0);
    for (int i = 0; i < sliders.count; ++i)
        sortedIndex.items[i] = order[static_cast<size_t>(i)];
}

int ZagSliderGroup::sliderIndex(const ZtStr& sliderName) const {
    const char* wanted = sliderName.chars();
    int low = 0;
    int high = sortedIndex.count - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        int position = sortedIndex.items[middle];
        int c = std::strcmp(wanted, sliders.items[position].name.chars());
        // The result is the slider's own index field, which equals its position only if the array
        // given to setSliders was numbered that way.
        if (c == 0)
            return sliders.items[position].index;
        if (c < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

void ZagSliderGroup::setSliderValues(const float values[], int count) {
    // A short array leaves the later sliders at their old values.
    int n = std::min(count, sliders.count);
    for (int k = 0; k < n; ++k)
        sliders.items[k].value = values[k];
}

void ZagSliderGroup::toModelData(ZaMDSliderGroup& out) const {
    out.name = name;
    ZtDArray<ZtStr> names;
    for (int i = 0; i < sliders.count; ++i)
        names.append(sliders.items[i].name);
    out.setSliders(names);
}

int ZagSliderMap::setUp(const ZaBlendEffectMap& map, const ZtArray<ZagSliderGroup*>& groups) {
    return setUp(map, ZtNameIndex<ZagSliderGroup>(groups));
}

int ZagSliderMap::setUp(const ZaBlendEffectMap& map, const ZtNameIndex<ZagSliderGroup>& groups) {
    pairs.setSize(0);
    group = groups.find(map.sliderGroup);
    if (!group) {
        ZtAddError("The mapping specifies a slider group that doesn't exist in the model.");
        return 0;
    }
    for (const ZaBlendEffectSlider& entry : map.sliders) {
        int index = group->sliderIndex(entry.slider);
        if (index < 0)
            ZtAddWarning(ZtStr("The mapping specifies slider ") + entry.slider +
                         ", which doesn't exist in the model.");
        else
            pairs.append(Pair{index, entry.sysVarId});
    }
    // Counts skipped entries too, so it can be larger than pairs.count.
    return static_cast<int>(map.sliders.size());
}
