#include "app/sweep/SweepCopy.h"

#include <utility>

#include "app/runner/GameRunner.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/scenefile/SceneOverrides.h"
#include "platform/storage/Settings.h"

namespace app {

SweepCopy::SweepCopy(const std::string& scenePath) {
    if (scenePath.empty()) return;
    try {
        _scene = platform::SceneDocument::Read(scenePath);
    } catch (const platform::SceneError&) {
        _scene.reset();
    }
}

AppErrors SweepCopy::Play(RunOptions options) const {
    options.headless = true;
    RunnerServices services;
    if (_scene && options.scenePath == _scene->Path())
        services.sceneBuilder = platform::SceneDocumentBuilder(_scene, options.sceneSets);
    // The race's settings are kept in memory: the folder the sweep made for the race is removed
    // after it unread, the game plays on whether a save is written or not, and the race's result
    // holds nothing of the store; its analytics still go into the folder.
    if (!options.dataDir.empty()) services.settings = std::make_unique<platform::Settings>("");
    // The copy ends with its race: the level's objects, bodies and files are left for the
    // process's end to take in one go, not taken apart one by one first.
    GameRunner* const runner = new GameRunner(std::move(options), std::move(services));
    return runner->Run();
}

}  // namespace app
