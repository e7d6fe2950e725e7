#pragma once

#include <string>
#include <vector>

namespace app {

// What a command about a scene file printed, and its exit code.
struct SceneCommandOutput {
    int exitCode = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// --check-scene: every set-up problem, or on success what was checked. With --set values the
// scene is checked as the run would play it.
SceneCommandOutput CheckSceneCommand(const std::string& path, const std::vector<std::string>& sets);

// --describe [OBJECT]: the tree of the scene's objects, or one object's components and fields;
// an object that names nothing is refused with the paths nearest to it.
SceneCommandOutput DescribeSceneCommand(const std::string& path,
                                        const std::vector<std::string>& sets,
                                        const std::string& object);

}  // namespace app
