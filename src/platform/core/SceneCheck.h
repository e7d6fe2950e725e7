#pragma once

#include <string>
#include <vector>

namespace platform {

class Scene;

// Every set-up problem of a loaded scene that its components report about themselves.
std::vector<std::string> CheckSceneSetup(const Scene& scene, const std::string& fileName);

// A scene's problem as every scene error words it: "file: object 'Path', component 'Type',
// field 'name': problem", leaving out the parts that are empty.
std::string DescribeSceneProblem(const std::string& file, const std::string& object,
                                 const std::string& component, const std::string& field,
                                 const std::string& problem);

}  // namespace platform
