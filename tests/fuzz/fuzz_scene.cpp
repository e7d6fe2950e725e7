// Feeds arbitrary text to the scene loader and then to the set-up check. A file may be refused
// with a SceneError; anything else escaping, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/runner/GameComponents.h"
#include "platform/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneCheck.h"
#include "platform/scenefile/SceneFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    app::RegisterGameComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::Engine engine;
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::Scene scene("fuzz.json");
    try {
        platform::BuildSceneFromText(scene, text, "fuzz.json");
        platform::CheckSceneSetup(scene, "fuzz.json");
    } catch (const platform::SceneError&) {
    }
    return 0;
}
