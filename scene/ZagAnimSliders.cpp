// The mapping's blend-effect maps bound to the model's slider groups, the
// sliders set from a frame, and the images of texture sequences chosen by
// sysvar values.
#include "scene/ZagAnim.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagModel.h"
#include "drawing/ZagSliderGroup.h"
#include "graphics/ZgTexture.h"

namespace {

// The value of a sysvar id in a frame; 0 for an id the frame lacks.
float sysVarValue(const ZaFrame& frame, int sysVarId) {
    if (sysVarId < 1 || sysVarId > frame.numValues())
        return 0;
    return frame.values.items[sysVarId - 1].value;
}

}  // namespace

void ZagAnim::setUpSliders() {
    if (!bodyMaps_ || !model_) {
        sliderMaps.setSize(0);
        return;
    }
    const std::vector<ZaBlendEffectMap>& maps = bodyMaps_->blendEffectMaps;
    sliderMaps.setSize(0);
    sliderMaps.resize(static_cast<int>(maps.size()));
    const ZtNameIndex<ZagSliderGroup> groups(model_->sliderGroups);
    for (size_t i = 0; i < maps.size(); ++i) {
        // Judged by what this set-up added, not by the newest message: an
        // older error or a later warning must not decide it.
        ZtErrorMark mark;
        sliderMaps.items[i].setUp(maps[i], groups);
        if (mark.errorAdded()) {
            ZtError("Unable to set up sliders.");
            sliderMaps.setSize(0);
            return;
        }
    }
}

void ZagAnim::applySliders(const ZaFrame* frame) {
    for (int i = 0; i < sliderMaps.count; ++i) {
        const ZagSliderMap& map = sliderMaps.items[i];
        ZagSliderGroup* group = map.group;
        if (!group)
            continue;
        for (int k = 0; k < map.pairs.count; ++k) {
            const ZagSliderMap::Pair& pair = map.pairs.items[k];
            float value = frame ? sysVarValue(*frame, pair.sysVarId) : 0;
            if (pair.sliderIndex >= 0 && pair.sliderIndex < group->sliders.count)
                group->sliders.items[pair.sliderIndex].value = value;
        }
    }
}

void ZagAnim::applyCurrentSliders() { applySliders(frames_ ? currentFrameValues(false) : nullptr); }

void ZagAnim::applyTextureFrames(const ZaFrame& frame) {
    if (!model_ || !bodyMaps_)
        return;
    for (const ZaMaterialTextureIndexMap& map : bodyMaps_->materialTextureIndexMaps.items()) {
        ZagMaterial* material = model_->material(map.materialId);
        if (!material || map.sysVarId > frame.numValues())
            continue;
        for (int i = 0; i < material->textures.count; ++i) {
            ZgTexture* texture = material->textures.items[i];
            int n = texture ? texture->frames().count : 0;
            if (n <= 0)
                continue;
            // Images are counted from 1 in the value; out of range clamps.
            float x = sysVarValue(frame, map.sysVarId);
            int k = !(x >= 1) ? 1 : x >= static_cast<float>(n) ? n : static_cast<int>(x);
            texture->setFrame(k - 1);
        }
    }
}
