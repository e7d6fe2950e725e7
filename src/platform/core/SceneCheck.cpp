#include "platform/core/SceneCheck.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform {

std::vector<std::string> CheckSceneSetup(const Scene& scene, const std::string& fileName) {
    std::vector<std::string> problems;
    for (const Component* c : scene.LiveComponents()) {
        if (!c) continue;
        std::vector<std::string> own;
        c->CheckSetup(own);
        const char* type = ComponentTypeName(typeid(*c));
        for (const std::string& p : own)
            problems.push_back(DescribeSceneProblem(fileName, c->Owner().Path(), type, "", p));
    }
    return problems;
}

std::string DescribeSceneProblem(const std::string& file, const std::string& object,
                                 const std::string& component, const std::string& field,
                                 const std::string& problem) {
    std::string s = file;
    if (!object.empty()) s += ": object '" + object + "'";
    if (!component.empty()) s += ", component '" + component + "'";
    if (!field.empty()) s += ", field '" + field + "'";
    return s + ": " + problem;
}

}  // namespace platform
