#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/scenefile/SceneFile.h"

namespace platform {

// One scene value set for a run from outside the file: "OBJECT:Component.field=VALUE", where
// OBJECT is the object's path ("Racers/Player", or a template's name), the field may name a
// field of a record ("_fakeControlSettings._speed"), and VALUE is written as in the scene
// file (40, true, [1, 0, 0], "Player"); a VALUE that is not JSON is taken as a text.
struct SceneOverride {
    std::string text;  // as given, for messages
    std::string object;
    std::string component;
    std::string field;
    std::string value;
};

// Splits the text; false, with what is wrong, when it has not that shape, is not UTF-8 or has a
// field path deeper than records nest in a scene file.
bool ParseSceneOverride(const std::string& text, SceneOverride& out, std::string& error);

// Sets each value in a built scene through its component's field list, in order (a later one
// wins). Throws SceneError naming every override whose object, component or field names nothing
// or whose value the field refuses.
void ApplySceneOverrides(Scene& scene, const std::vector<SceneOverride>& overrides,
                         const std::string& fileName);

// Builds the scene file and then applies the overrides, given as texts, at every load of the
// scene, and checks the scene's setup when there are any; a text of the wrong shape, and a
// setup problem, are SceneErrors too. The builder is one for Engine::AddScene.
std::function<void(Scene&)> SceneFileBuilder(const std::string& path,
                                             const std::vector<std::string>& overrides);
// The same, from the text that `text` holds at each load instead of the file (named by path in
// messages): a scene that is watched keeps the last text that passed, whatever the file holds.
std::function<void(Scene&)> SceneTextBuilder(std::shared_ptr<const std::string> text,
                                             const std::string& path,
                                             const std::vector<std::string>& overrides);
// The same, from a scene file read and parsed once (named by its path in messages).
std::function<void(Scene&)> SceneDocumentBuilder(std::shared_ptr<const SceneDocument> document,
                                                 const std::vector<std::string>& overrides);

}  // namespace platform
