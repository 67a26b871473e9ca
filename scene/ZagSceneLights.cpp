/*
 * Keeps lights in a fixed array and gives each occupied slot to the OpenGL light of the same
 * index. Lights enter through setLight or addLight and leave through takeLight; applying and
 * aiming walk the same array and pass over empty slots.
 */
#include "scene/ZagSceneLights.h"

ZagSceneLights ZagGlobalSceneLights;
ZagLightingModel ZagGlobalLightingModel;

ZagSceneLights::~ZagSceneLights() {
    for (ZagLight*& l : slots_) {
        delete l;
        l = nullptr;
    }
}

bool ZagSceneLights::setLight(ZagLight* light, int slot) {
    if (!isSlot(slot))
        return false;
    slots_[slot] = light;
    // Null is accepted and simply empties the slot, so only a real light gets an id.
    if (light)
        light->id = slot + 1;
    return true;
}

int ZagSceneLights::addLight(ZagLight* light) {
    for (int slot = 0; slot < SlotCount; ++slot)
        if (!slots_[slot]) {
            setLight(light, slot);
            return slot;
        }
    return -1;
}

bool ZagSceneLights::isFull() const {
    for (const ZagLight* l : slots_)
        if (!l)
            return false;
    return true;
}

ZagLight* ZagSceneLights::takeLight(int slot) {
    if (!isSlot(slot))
        return nullptr;
    ZagLight* l = slots_[slot];
    // Once the slot is cleared, the destructor can no longer delete the light handed out.
    slots_[slot] = nullptr;
    return l;
}

void ZagSceneLights::applyLights(bool worldFixed, bool skipShadowCasting) {
    for (int slot = 0; slot < SlotCount; ++slot) {
        ZagLight* l = slots_[slot];
        if (!l || l->fixedToViewer != worldFixed)
            continue;
        if (skipShadowCasting && l->castsShadows)
            continue;
        l->apply(slot);
    }
}

void ZagSceneLights::aimAll(float x, float y, float z) {
    for (ZagLight* l : slots_) {
        if (!l)
            continue;
        if (ZaLightPosAttr* p = l->positionAttr()) {
            p->x = x;
            p->y = y;
            p->z = z;
            // With w = 0 OpenGL reads x, y and z as a direction, not a place.
            p->w = 0;
        }
    }
}

void ZagSceneLights::aimAlongX() { aimAll(1, 0, 0); }
void ZagSceneLights::aimAlongZ() { aimAll(0, 0, 1); }
