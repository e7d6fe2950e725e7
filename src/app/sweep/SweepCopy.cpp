#include "app/sweep/SweepCopy.h"

#include <optional>
#include <utility>

#include "app/runner/GameRunner.h"
#include "platform/os/OutputFile.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/scenefile/SceneOverrides.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStorage.h"
#include "platform/text/TextFile.h"

namespace app {

namespace {

// The settings file of a race's folder, which the sweep made empty for the race and removes
// after it: written whole and renamed into place as the store's own file is, the same bytes,
// but not waited on to reach the disk, which keeping it would be worth only for a folder that
// outlives the race.
class RaceFolderStorage : public platform::SettingsStorage {
public:
    explicit RaceFolderStorage(std::string path) : _path(std::move(path)) {}

    std::optional<std::string> Read() const override {
        std::string text;
        if (!platform::ReadTextFile(_path, text)) return std::nullopt;
        return text;
    }
    bool Write(const std::string& text) override {
        std::string error;
        return platform::OutputFile::WriteWhole(_path, text + '\n', error);
    }
    std::string SetAside(const std::string&) override { return {}; }  // never there to set aside
    std::string Name() const override { return _path; }

private:
    std::string _path;
};

}  // namespace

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
    if (!options.dataDir.empty())
        services.settings = std::make_unique<platform::Settings>(
            std::make_unique<RaceFolderStorage>(options.dataDir + "/settings.json"));
    // The copy ends with its race: the level's objects, bodies and files are left for the
    // process's end to take in one go, not taken apart one by one first.
    GameRunner* const runner = new GameRunner(std::move(options), std::move(services));
    return runner->Run();
}

}  // namespace app
