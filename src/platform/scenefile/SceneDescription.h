#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class GameObject;
class Scene;

// What a built scene holds, as the scene check went over it.
struct SceneCounts {
    size_t objects = 0;     // every object, the ones inside templates included
    size_t templates = 0;   // template roots
    size_t components = 0;  // on all of those objects
    size_t references = 0;  // reference fields that point at an object or a component
};

SceneCounts CountScene(const Scene& scene);
// "150 objects (4 templates), 322 components, 231 references"
std::string SceneCountsText(const SceneCounts& counts);

// Every object's path as --set takes it, indented by depth, with its components: the templates
// first, then the live objects, in the scene file's order.
std::string DescribeSceneTree(const Scene& scene);

// One object: its path, tag, layer and transform, its children, and each component with every
// field by the name --set takes ("_settings._speed"), its type and value, and its unit and
// meaning where its field list gives them.
std::string DescribeSceneObject(const GameObject& object);

// The paths nearest to one that names nothing (by edit distance, case aside), at most `most`,
// nearest first; none when nothing is near.
std::vector<std::string> NearObjectPaths(const Scene& scene, const std::string& path,
                                         size_t most = 3);

}  // namespace platform
