/*
 * Turns texts such as "Racers/Player:Mover.speed=40" into values set on a built scene.
 * SceneFileBuilder parses the texts once and returns a function that, at each call, builds the
 * scene from the file, applies the overrides in order and then checks the set-up. Texts of the
 * wrong shape are reported only when that function runs, before it touches the scene. A step that
 * finds problems throws a SceneError, so the steps after it do not run.
 */
#include "platform/scenefile/SceneOverrides.h"

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scenefile/SceneFile.h"

namespace platform {

namespace {

using nlohmann::json;

// VALUE as JSON, or as a text when it does not parse.
json ValueOf(const std::string& value) {
    // The false makes a failed parse return a discarded value instead of throwing. 1e999 fails as
    // well and becomes a text, which a number field then refuses. A text field that is to hold 40
    // needs the quotes in VALUE, since a bare 40 is read as a number.
    json parsed = json::parse(value, nullptr, false);
    if (parsed.is_discarded()) return json(value);
    return parsed;
}

// {"a": {"b": VALUE}} for the field "a.b".
json FieldsFor(const std::string& field, json value) {
    // Splitting at the last dot wraps the value from the inside out: a.b.c becomes {"c": VALUE}
    // under a.b, then {"b": {"c": VALUE}} under a.
    const size_t dot = field.rfind('.');
    if (dot == std::string::npos) return json::object({{field, std::move(value)}});
    return FieldsFor(field.substr(0, dot),
                     json::object({{field.substr(dot + 1), std::move(value)}}));
}

Component* FindComponent(const GameObject& object, const std::string& type) {
    for (const std::unique_ptr<Component>& owned : object.Components()) {
        Component* c = owned.get();
        // The first match wins, so a second component of the same type on the object cannot be
        // reached by an override.
        if (c && type == ComponentTypeName(typeid(*c))) return c;
    }
    return nullptr;
}

}  // namespace

bool ParseSceneOverride(const std::string& text, SceneOverride& out, std::string& error) {
    const size_t colon = text.find(':');
    // Each search starts at the mark before it, and a mark that is missing passes npos on, so one
    // test of equals covers all three. "A:B.c.d=1=2" gives the component B, the field c.d and the
    // value 1=2.
    const size_t dot = colon == std::string::npos ? colon : text.find('.', colon);
    const size_t equals = dot == std::string::npos ? dot : text.find('=', dot);
    if (equals == std::string::npos || colon == 0 || dot == colon + 1 || equals == dot + 1) {
        error = "--set needs OBJECT:Component.field=VALUE, not '" + text + "'";
        return false;
    }
    out.text = text;
    out.object = text.substr(0, colon);
    out.component = text.substr(colon + 1, dot - colon - 1);
    out.field = text.substr(dot + 1, equals - dot - 1);
    out.value = text.substr(equals + 1);
    return true;
}

void ApplySceneOverrides(Scene& scene, const std::vector<SceneOverride>& overrides,
                         const std::string& fileName) {
    std::vector<std::string> problems;
    for (const SceneOverride& o : overrides) {
        const std::string where = "--set '" + o.text + "'";
        GameObject* object = scene.Find(o.object);
        if (!object) {
            problems.push_back(where + ": no object '" + o.object + "' in " + fileName);
            continue;
        }
        Component* component = FindComponent(*object, o.component);
        if (!component) {
            problems.push_back(where + ": object '" + o.object + "' has no component '" +
                               o.component + "'");
            continue;
        }
        const json value = ValueOf(o.value);
        // "enabled" and "type" are handled here because the unknown-field check in
        // LoadComponentFields passes over both names, so an override of either could do nothing
        // without a message.
        if (o.field == "enabled") {
            if (value.is_boolean())
                component->SetEnabled(value.get<bool>());
            else
                problems.push_back(where + ": field 'enabled': expected true or false");
            continue;
        }
        if (o.field == "type") {
            problems.push_back(where + ": a component's type cannot be set");
            continue;
        }
        LoadComponentFields(scene, *component, FieldsFor(o.field, value).dump(), where, o.component,
                            problems);
    }
    // The overrides that were accepted have already been set when this throws.
    if (problems.empty()) return;
    std::string message;
    for (const std::string& p : problems) message += (message.empty() ? "" : "\n") + p;
    throw SceneError(message, problems);
}

Engine::SceneBuilder SceneFileBuilder(const std::string& path,
                                      const std::vector<std::string>& overrides) {
    std::vector<SceneOverride> parsed;
    std::vector<std::string> problems;
    for (const std::string& text : overrides) {
        SceneOverride o;
        std::string error;
        if (ParseSceneOverride(text, o, error))
            parsed.push_back(o);
        else
            problems.push_back(error);
    }
    // The captures are copies, so the function can run at each load, after the arguments are gone.
    return [path, parsed, problems](Scene& scene) {
        if (!problems.empty()) throw SceneError(problems.front(), problems);
        BuildSceneFromFile(scene, path);
        if (!parsed.empty()) ApplySceneOverrides(scene, parsed, path);
        // A scene that the scene check refuses is not played either: it would only play wrongly.
        // A value the field takes can still leave the scene set up wrong (a chain's longest
        // shorter than its shortest), so the check runs after the values are set.
        std::vector<std::string> setup = CheckSceneSetup(scene, path);
        if (setup.empty()) return;
        // The set-up check runs with or without overrides; the ending is added only when there are
        // some, as a value from outside the file may then be the cause.
        if (!parsed.empty())
            for (std::string& p : setup) p += " (with --set)";
        std::string message;
        for (const std::string& p : setup) message += (message.empty() ? "" : "\n") + p;
        throw SceneError(message, setup);
    };
}

}  // namespace platform
