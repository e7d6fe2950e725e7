#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class Component;
class Scene;

// A scene file that cannot be used. The message names the file, and where it can, the object,
// the component and the field; a file with several problems lists them all, one per line.
class SceneError : public std::runtime_error {
public:
    SceneError(const std::string& message, std::vector<std::string> problems)
        : std::runtime_error(message), _problems(std::move(problems)) {}
    const std::vector<std::string>& Problems() const { return _problems; }

private:
    std::vector<std::string> _problems;
};

// Builds the objects, templates and components of a scene file into an empty scene. The created
// hooks are left to the caller (Scene::FinishConstruction). Throws SceneError.
void BuildSceneFromFile(Scene& scene, const std::string& path);
// The file's text, read whole, refused (false, with why) when larger than a scene may be.
bool ReadSceneText(const std::string& path, std::string& text, std::string& error);
void BuildSceneFromText(Scene& scene, const std::string& text, const std::string& fileName);

// A scene file read and parsed once, to build its scene from as often as it is wanted without
// reading or parsing the file again: a sweep's races, each played by a copy of the process that
// read it.
class SceneDocument {
public:
    // Throws SceneError, as building from the file would, for a file that cannot be read or
    // is not JSON.
    static std::shared_ptr<const SceneDocument> Read(const std::string& path);
    ~SceneDocument();
    const std::string& Path() const { return _path; }

private:
    struct Parsed;
    SceneDocument(std::string path, std::unique_ptr<Parsed> parsed);
    friend void BuildSceneFromDocument(Scene& scene, const SceneDocument& document);

    std::string _path;
    std::unique_ptr<Parsed> _parsed;
};
// The scene of the document, as BuildSceneFromFile builds it from the file. Throws SceneError.
void BuildSceneFromDocument(Scene& scene, const SceneDocument& document);

// Sets some fields of one component of a built scene from a JSON object of fields, checked
// as the scene file's own are; each problem names where, object, component and field.
void LoadComponentFields(const Scene& scene, Component& component, const std::string& fieldsJson,
                         const std::string& where, const std::string& type,
                         std::vector<std::string>& problems);

}  // namespace platform
