#include "platform/core/SceneCheck.h"

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"

namespace platform {

namespace {

void AddLayersOf(const GameObject& object, uint64_t& layers) {
    if (object.Layer() >= 0 && object.Layer() < Layers::MaxLayers)
        layers |= uint64_t{1} << object.Layer();
    for (const GameObject* child : object.Children()) AddLayersOf(*child, layers);
}

// The layers that the scene's objects are on, templates and inactive ones included: the items
// that a template makes are on its layer.
uint64_t LayersInUse(const Scene& scene) {
    uint64_t layers = 0;
    for (const GameObject* root : scene.Roots()) AddLayersOf(*root, layers);
    for (const GameObject* root : scene.TemplateRoots()) AddLayersOf(*root, layers);
    return layers;
}

}  // namespace

std::vector<std::string> CheckSceneSetup(const Scene& scene, const std::string& fileName) {
    std::vector<std::string> problems;
    const uint64_t inUse = LayersInUse(scene);
    for (const Component* c : scene.LiveComponents()) {
        if (!c) continue;
        std::vector<std::string> own;
        c->CheckSetup(own);
        // Any name makes a layer, so a misspelt one on an object leaves the rays that look for
        // the right one with nothing to find.
        std::vector<std::string> looked;
        c->LayersLookedFor(looked);
        for (const std::string& name : looked) {
            const int layer = Layers::Find(name);
            if (layer < 0 || !(inUse & (uint64_t{1} << layer)))
                own.push_back("It looks for the layer \"" + name +
                              "\", which no object of the scene is on.");
        }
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
