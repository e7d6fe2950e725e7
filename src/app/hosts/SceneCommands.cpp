/*
 * Answers the two commands that inspect a scene file without playing it. Both go through one
 * helper, which builds the scene and either returns the build's problems as a refusal or hands the
 * finished scene to the command's own callback. Nothing is printed here: text and exit code go
 * back to the caller.
 */
#include "app/hosts/SceneCommands.h"

#include <functional>

#include "app/hosts/ExitCode.h"
#include "platform/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneCheck.h"
#include "platform/scenefile/SceneDescription.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/scenefile/SceneOverrides.h"

namespace app {

namespace {

// Builds the scene as a run would (with its --set values and its check), then tells of it.
SceneCommandOutput WithScene(
    const std::string& path, const std::vector<std::string>& sets,
    const std::function<SceneCommandOutput(const platform::Scene&)>& tell) {
    // Declared before the scene, so the engine is there while the scene is built and outlives it.
    platform::Engine engine;
    platform::Scene scene(path);
    try {
        platform::SceneFileBuilder(path, sets)(scene);
    } catch (const platform::SceneError& e) {
        SceneCommandOutput refused{ExitRefused, "", ""};
        for (const std::string& p : e.Problems()) refused.err += p + "\n";
        // An error without a problem list still has to say something, so its own text stands in.
        if (e.Problems().empty()) refused.err = std::string(e.what()) + "\n";
        return refused;
    }
    // The scene dies on return, so the callback must put what it needs into the output's strings
    // and keep no reference to it.
    return tell(scene);
}

}  // namespace

SceneCommandOutput CheckSceneCommand(const std::string& path,
                                     const std::vector<std::string>& sets) {
    return WithScene(path, sets, [&](const platform::Scene& scene) {
        // Two values read "ok with 2 --set values: ", one reads "ok with 1 --set value: ", none
        // adds nothing.
        const std::string with = sets.empty() ? ""
                                              : " with " + std::to_string(sets.size()) +
                                                    " --set value" + (sets.size() == 1 ? "" : "s");
        return SceneCommandOutput{
            ExitOk,
            path + ": ok" + with + ": " + SceneCountsText(platform::CountScene(scene)) + "\n", ""};
    });
}

SceneCommandOutput DescribeSceneCommand(const std::string& path,
                                        const std::vector<std::string>& sets,
                                        const std::string& object) {
    return WithScene(path, sets, [&](const platform::Scene& scene) {
        // An empty name asks for the whole tree, under the same counts that the check prints.
        if (object.empty())
            return SceneCommandOutput{ExitOk,
                                      path + ": " + SceneCountsText(platform::CountScene(scene)) +
                                          "\n" + DescribeSceneTree(scene),
                                      ""};
        if (const platform::GameObject* found = scene.Find(object))
            return SceneCommandOutput{ExitOk, DescribeSceneObject(*found), ""};
        std::string said = "--describe: no object '" + object + "' in " + path;
        const std::vector<std::string> near = platform::NearObjectPaths(scene, object);
        // The separator depends on the place in the list: three paths read "; did you mean A, B or
        // C", and a single one takes only the opening words.
        for (size_t i = 0; i < near.size(); ++i)
            said += (i == 0 ? "; did you mean " : i + 1 == near.size() ? " or " : ", ") + near[i];
        said += near.empty() ? "; --describe alone lists every object\n" : "?\n";
        return SceneCommandOutput{ExitRefused, "", said};
    });
}

}  // namespace app
