// The sliders that drive a model's blend effects: a named group of named
// weights (one per SLIDER_GROUP section of a model file), looked up by
// slider name through an index sorted in byte order, and the slider map that
// binds a mapping document's blend-effect map to one group by sysvar id.
// The values are set every frame by the animated model and read by the
// bodies when they apply their blend effects.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtNameIndex.h"
#include "base/ZtStr.h"

struct ZaMDSliderGroup;
struct ZaBlendEffectMap;

struct ZagSlider {
    int index = 0;  // its position in the group
    ZtStr name;
    float value = 0;  // the current weight
};
ZT_BITWISE_MOVABLE(ZagSlider);  // an int, a string and a float

class ZagSliderGroup {
public:
    ZagSliderGroup() = default;
    // The record's name and one slider per name in the record's order (index
    // = position, value 0); id -1 until the model numbers its groups.
    explicit ZagSliderGroup(const ZaMDSliderGroup& record);

    // Copies of the sliders (index, name and value); the index is rebuilt.
    void setSliders(const ZtArray<ZagSlider>& sliders);
    // The index of the slider of that name, -1 when the group has none. Of
    // two sliders with one name, either may be found.
    int sliderIndex(const ZtStr& name) const;
    // Slider k takes values[k] for every k below count and below the number
    // of sliders.
    void setSliderValues(const float values[], int count);
    // The name and the slider names in slider order.
    void toModelData(ZaMDSliderGroup& out) const;

    int id = -1;  // 1-based position in the model; -1 until set
    ZtStr name;
    ZtDArray<ZagSlider> sliders;  // in the record's order
    ZtDArray<int> sortedIndex;    // slider positions in byte order of their names

private:
    void rebuildSortedIndex();
};

// Which sysvar drives which slider of the group a mapping names.
class ZagSliderMap {
public:
    struct Pair {
        int sliderIndex;
        int sysVarId;
    };

    // Binds to the first group of that name and pairs every slider of the
    // map that the group has with its sysvar id, in the map's order. An
    // unknown group: the error "The mapping specifies a slider group that
    // doesn't exist in the model.", no pairs, unbound, 0. An unknown slider:
    // the warning "The mapping specifies slider <name>, which doesn't exist
    // in the model." and no pair. Otherwise the number of the map's entries.
    int setUp(const ZaBlendEffectMap& map, const ZtArray<ZagSliderGroup*>& groups);
    // The same with the groups found by name through an index of them
    // (made once where many maps are set up).
    int setUp(const ZaBlendEffectMap& map, const ZtNameIndex<ZagSliderGroup>& groups);

    ZtDArray<Pair> pairs;
    ZagSliderGroup* group = nullptr;  // not owned; null when unbound
};
// Its pairs array and a pointer.
ZT_BITWISE_MOVABLE(ZagSliderMap);
