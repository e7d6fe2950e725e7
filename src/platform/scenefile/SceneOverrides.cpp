#include "platform/scenefile/SceneOverrides.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneCheck.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/text/JsonText.h"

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

// {"a": {"b": VALUE}} for the field "a.b", built from the innermost field outwards.
json FieldsFor(const std::string& field, json value) {
    size_t end = field.size();
    for (;;) {
        const size_t dot = end == 0 ? std::string::npos : field.rfind('.', end - 1);
        const size_t start = dot == std::string::npos ? 0 : dot + 1;
        value = json::object({{field.substr(start, end - start), std::move(value)}});
        if (dot == std::string::npos) return value;
        end = dot;
    }
}

// Where the text stops being UTF-8, or npos when it is: a value or a field name that is not
// could never be written out again as JSON.
size_t FirstNonUtf8Byte(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        size_t length = 1;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // no overlong forms
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        } else {
            return i;
        }
        if (i + length > text.size()) return i;
        if (byte(i + 1) < low || byte(i + 1) > high) return i;
        for (size_t k = 2; k < length; ++k)
            if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return i;
        i += length;
    }
    return std::string::npos;
}

// The text as a message shows it: bytes that are not UTF-8 as \xFF, and a long one cut short.
std::string Shown(const std::string& text) {
    constexpr size_t MaxShown = 120;  // bytes of the message, before "..."
    std::string shown;
    size_t i = 0;
    while (i < text.size() && shown.size() < MaxShown) {
        const size_t bad = FirstNonUtf8Byte(text.substr(i, 4));
        if (bad == 0) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
            shown += escaped;
            ++i;
            continue;
        }
        // One character, whole: as many bytes as its lead byte says.
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        shown += text.substr(i, length);
        i += length;
    }
    if (i < text.size()) shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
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
    const size_t dot = colon == std::string::npos ? colon : text.find('.', colon);
    const size_t equals = dot == std::string::npos ? dot : text.find('=', dot);
    if (equals == std::string::npos || colon == 0 || dot == colon + 1 || equals == dot + 1) {
        error = "--set needs OBJECT:Component.field=VALUE, not '" + Shown(text) + "'";
        return false;
    }
    const size_t notUtf8 = FirstNonUtf8Byte(text);
    if (notUtf8 != std::string::npos) {
        error = "--set '" + Shown(text) + "': byte " + std::to_string(notUtf8 + 1) +
                " is not UTF-8 text";
        return false;
    }
    const std::string field = text.substr(dot + 1, equals - dot - 1);
    // Each part of the path is a record inside the one before, and records nest no deeper than
    // a scene file may.
    const size_t parts = 1 + static_cast<size_t>(std::count(field.begin(), field.end(), '.'));
    if (parts > static_cast<size_t>(MaxJsonDepth)) {
        error = "--set '" + Shown(text) + "': the field path has " + std::to_string(parts) +
                " parts; records nest at most " + std::to_string(MaxJsonDepth) + " deep";
        return false;
    }
    out.text = text;
    out.object = text.substr(0, colon);
    out.component = text.substr(colon + 1, dot - colon - 1);
    out.field = field;
    out.value = text.substr(equals + 1);
    return true;
}

void ApplySceneOverrides(Scene& scene, const std::vector<SceneOverride>& overrides,
                         const std::string& fileName) {
    std::vector<std::string> problems;
    for (const SceneOverride& o : overrides) {
        const std::string where = "--set '" + Shown(o.text) + "'";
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
    if (problems.empty()) return;
    std::string message;
    for (const std::string& p : problems) message += (message.empty() ? "" : "\n") + p;
    throw SceneError(message, problems);
}

namespace {

// Builds with `build`, then applies the overrides and checks the scene's setup.
std::function<void(Scene&)> CheckedBuilder(std::function<void(Scene&)> build,
                                           const std::string& path,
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
    return [build, path, parsed, problems](Scene& scene) {
        if (!problems.empty()) throw SceneError(problems.front(), problems);
        build(scene);
        if (!parsed.empty()) ApplySceneOverrides(scene, parsed, path);
        // A scene that the scene check refuses is not played either: it would only play wrongly.
        // A value the field takes can still leave the scene set up wrong (a chain's longest
        // shorter than its shortest), so the check runs after the values are set.
        std::vector<std::string> setup = CheckSceneSetup(scene, path);
        if (setup.empty()) return;
        if (!parsed.empty())
            for (std::string& p : setup) p += " (with --set)";
        std::string message;
        for (const std::string& p : setup) message += (message.empty() ? "" : "\n") + p;
        throw SceneError(message, setup);
    };
}

}  // namespace

std::function<void(Scene&)> SceneFileBuilder(const std::string& path,
                                             const std::vector<std::string>& overrides) {
    return CheckedBuilder([path](Scene& scene) { BuildSceneFromFile(scene, path); }, path,
                          overrides);
}

std::function<void(Scene&)> SceneTextBuilder(std::shared_ptr<const std::string> text,
                                             const std::string& path,
                                             const std::vector<std::string>& overrides) {
    return CheckedBuilder([text, path](Scene& scene) { BuildSceneFromText(scene, *text, path); },
                          path, overrides);
}

std::function<void(Scene&)> SceneDocumentBuilder(std::shared_ptr<const SceneDocument> document,
                                                 const std::vector<std::string>& overrides) {
    const std::string path = document->Path();
    return CheckedBuilder([document](Scene& scene) { BuildSceneFromDocument(scene, *document); },
                          path, overrides);
}

}  // namespace platform
