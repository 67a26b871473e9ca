// The scene's table of lights: eight slots, each empty or holding a light,
// slot n lit as OpenGL light n. The table owns the lights it holds. One
// table serves the whole process (ZagGlobalSceneLights) and every scene
// uses it unless handed another; the process-wide lighting model
// (ZagGlobalLightingModel) sits beside it.
#pragma once

#include "drawing/ZagLight.h"

class ZagSceneLights {
public:
    static constexpr int SlotCount = 8;

    ZagSceneLights() = default;
    ZagSceneLights(const ZagSceneLights&) = delete;
    ZagSceneLights& operator=(const ZagSceneLights&) = delete;
    // Deletes every light still held.
    ~ZagSceneLights();

    // Slot numbers outside 0..7 are refused: the setters and takeLight
    // then change nothing (false or null), the readers give null.
    static bool isSlot(int slot) { return slot >= 0 && slot < SlotCount; }

    // Stores the light in the slot (a light already there is neither
    // checked nor deleted); its id becomes slot + 1.
    bool setLight(ZagLight* light, int slot);
    // Stores the light in the first empty slot (id = slot + 1) and returns
    // the slot; -1 when every slot is taken.
    int addLight(ZagLight* light);
    bool isFull() const;
    // Empties the slot and returns its light, which the caller now owns.
    ZagLight* takeLight(int slot);
    ZagLight* light(int slot) const { return isSlot(slot) ? slots_[slot] : nullptr; }
    int count() const { return SlotCount; }

    // Applies, slot by slot, each light whose world-fixed flag equals
    // worldFixed, leaving out the shadow-casting ones when
    // skipShadowCasting; slot n goes to OpenGL light n.
    void applyLights(bool worldFixed, bool skipShadowCasting);
    // Every light with a position becomes directional from +x (a scene
    // with z up) or from +z (y up): from the default eye's side.
    void aimAlongX();
    void aimAlongZ();

private:
    void aimAll(float x, float y, float z);

    ZagLight* slots_[SlotCount] = {};  // owned
};

// The table every scene uses unless given another, and the lighting model
// the first scene sets up.
extern ZagSceneLights ZagGlobalSceneLights;
extern ZagLightingModel ZagGlobalLightingModel;
