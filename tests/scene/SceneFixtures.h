// What the scene tests share: a scene whose passes are drawn as the 3-D
// view draws them, the process-wide lights and lighting model put back to
// their start-up state, and models loaded from the shared model texts.
#pragma once

#include "base/ZtErrorState.h"
#include "drawing/ZagModel.h"
#include "scene/ZagScene.h"
#include "scene/ZagSceneLights.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <string>

namespace vtest {

// A concrete scene, as the view makes one.
class TestScene : public ZagScene {
public:
    using ZagScene::ZagScene;
    void renderPasses(const ZgGLConfig* camera, DrawCallback drawCallback,
                      void* clientData) override {
        ++renderPassCount;
        drawPasses(camera, drawCallback, clientData);
    }
    bool isOrthographic() const override { return orthographic; }

    int renderPassCount = 0;
    bool orthographic = false;
};

// The state before the first scene of the process: no lights, the lighting
// model empty.
inline void resetSceneLighting() {
    for (int slot = 0; slot < ZagSceneLights::SlotCount; ++slot)
        delete ZagGlobalSceneLights.takeLight(slot);
    ZagGlobalLightingModel.clear();
}

// Loads the model text through a file; false with the messages when no
// model came (warnings, such as a texture file that is not there, pass).
inline bool loadModel(ZagModel& model, const TempDir& dir, const std::string& name,
                      const std::string& text) {
    const std::string path = dir.file(name);
    std::ofstream(path) << text;
    model.load(path.c_str());
    const std::string said = messagesOf(ZtGlobalErrorState);
    const bool ok = !model.isEmpty();
    if (!ok)
        ADD_FAILURE() << name << ": " << said;
    ZtGlobalErrorState.clear();
    return ok;
}

}  // namespace vtest
