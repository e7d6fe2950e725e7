/*
 * Turns scene JSON into game objects, and sets component fields from JSON. Builder walks the
 * document twice: first it creates the objects and their components, then it hands each
 * component's JSON to a JsonLoader, which the component's own field list drives by asking for its
 * fields by name. The second walk waits because a reference field is looked up by path, and its
 * target may stand later in the file. Wrong content is collected as text in one shared list, and
 * Throw turns that list into a single SceneError at the end. The walks keep pointers into the
 * parsed JSON, so it has to outlive the build.
 */
#include "platform/scenefile/SceneFile.h"

#include <climits>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneCheck.h"
#include "platform/text/JsonText.h"
#include "platform/text/TextFile.h"

namespace platform {

namespace {

using nlohmann::json;

// Names the place a problem is reported at. The object or component is left empty when the problem
// does not belong to one.
struct Where {
    std::string file;
    std::string object;
    std::string component;
};

std::string Describe(const Where& w, const std::string& field, const std::string& problem) {
    return DescribeSceneProblem(w.file, w.object, w.component, field, problem);
}

// Takes whole numbers as well as fractions. The value is judged as a double, because a number such
// as 1e39 would already be spoiled once narrowed to a float.
bool IsFloat(const json& j) {
    return j.is_number() && FitsFloat(j.get<double>());
}

// Unsigned numbers are judged apart: read as int64_t, 18446744073709551615 would turn into -1 and
// pass the range test below.
bool IsInt(const json& j) {
    if (j.is_number_unsigned()) return j.get<uint64_t>() <= uint64_t{INT_MAX};
    return j.is_number_integer() && j.get<int64_t>() >= INT_MIN && j.get<int64_t>() <= INT_MAX;
}

// Fills out and count for an array whose length lies within the two bounds. After a false return
// count is untouched and out may be partly written, so callers use both only on true.
bool ReadFloats(const json& j, float* out, size_t minCount, size_t maxCount, size_t& count) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!IsFloat(j[i])) return false;
        out[i] = j[i].get<float>();
    }
    count = j.size();
    return true;
}

// Sets a component's fields from the JSON object that describes it, collecting every problem.
class JsonLoader : public FieldVisitor {
public:
    JsonLoader(const json& fields, const Where& where, const Scene& scene,
               std::vector<std::string>& problems)
        : _where(where), _scene(scene), _problems(problems) {
        // The bottom level is the component's own JSON object, with an empty prefix. It is held by
        // pointer, so the object must outlive the loader.
        _stack.push_back({&fields, "", {}});
    }

    void Visit(const char* name, float& v) override {
        if (const json* j = Take(name)) {
            // The second test only picks the message: a number that is too large is told apart
            // from a value that is no number.
            if (IsFloat(*j))
                v = j->get<float>();
            else if (j->is_number())
                Problem(name, "the number " + j->dump() + " does not fit a float (at most 3.4e38)");
            else
                Problem(name, "expected a number");
        }
    }
    void Visit(const char* name, int& v) override {
        if (const json* j = Take(name)) {
            // 3000000000 is reported as out of range, while 3.0 gets "expected a whole number",
            // since the JSON library holds it as a floating-point value.
            if (IsInt(*j))
                v = j->get<int>();
            else if (j->is_number_integer())
                Problem(name,
                        "the number " + j->dump() + " is out of range (-2147483648 to 2147483647)");
            else
                Problem(name, "expected a whole number");
        }
    }
    void Visit(const char* name, bool& v) override {
        if (const json* j = Take(name)) {
            if (j->is_boolean())
                v = j->get<bool>();
            else
                Problem(name, "expected true or false");
        }
    }
    void Visit(const char* name, std::string& v) override {
        if (const json* j = Take(name)) {
            if (j->is_string())
                v = j->get<std::string>();
            else
                Problem(name, "expected a text");
        }
    }
    void Visit(const char* name, Vector2& v) override {
        if (const json* j = Take(name)) {
            float f[2];
            size_t n;
            if (ReadFloats(*j, f, 2, 2, n))
                v = {f[0], f[1]};
            else
                Problem(name, "expected [x, y]");
        }
    }
    void Visit(const char* name, Vector3& v) override {
        if (const json* j = Take(name)) {
            float f[3];
            size_t n;
            if (ReadFloats(*j, f, 3, 3, n))
                v = {f[0], f[1], f[2]};
            else
                Problem(name, "expected [x, y, z]");
        }
    }
    void Visit(const char* name, Quaternion& v) override {
        if (const json* j = Take(name)) {
            float f[3];
            size_t n;
            if (ReadFloats(*j, f, 3, 3, n))
                v = Quaternion::Euler(f[0], f[1], f[2]);
            else
                Problem(name, "expected Euler angles in degrees [x, y, z]");
        }
    }
    void Visit(const char* name, Color& v) override {
        if (const json* j = Take(name)) {
            // Alpha starts at 1, so [1, 0, 0] gives an opaque red. The range test must come second
            // in the condition, because n is set only when ReadFloats succeeds.
            float f[4] = {1, 1, 1, 1};
            size_t n;
            if (ReadFloats(*j, f, 3, 4, n) && InUnitRange(f, n))
                v = {f[0], f[1], f[2], f[3]};
            else
                Problem(name, "expected a colour [r, g, b] or [r, g, b, a], each 0..1");
        }
    }
    // Stores the position of the matching name: the second name in the list gives 1. The match is
    // exact, case included. A value that is not a text, or a text that matches nothing, falls
    // through to the message that lists the allowed names.
    void VisitEnum(const char* name, int& v, const EnumNames& names) override {
        if (const json* j = Take(name)) {
            if (j->is_string()) {
                for (int i = 0; i < names.count; ++i)
                    if (j->get<std::string>() == names.names[i]) {
                        v = i;
                        return;
                    }
            }
            std::string allowed;
            for (int i = 0; i < names.count; ++i)
                allowed += std::string(i ? ", " : "") + "\"" + names.names[i] + "\"";
            Problem(name, "expected one of " + allowed);
        }
    }
    void VisitRef(const char* name, RefSlot& r) override {
        if (const json* j = Take(name)) {
            if (j->is_null()) {
                // An explicit null clears the reference, whereas a key that is left out keeps what
                // the component already has.
                r.PointAt(nullptr);
                return;
            }
            if (!j->is_string()) {
                Problem(name, "expected the path of an object, or null");
                return;
            }
            const std::string path = j->get<std::string>();
            GameObject* target = _scene.Find(path);
            // Two failures are told apart here: the path names no object, or the object is there
            // but the slot cannot take it, as when it lacks the component type the slot wants.
            if (!target)
                Problem(name, "no object '" + path + "'");
            else if (!r.PointAtObject(target))
                Problem(name, "object '" + path + "' has no " + r.TypeName());
        }
    }
    void VisitRecord(const char* name, Record& r) override {
        if (const json* j = Take(name)) {
            if (!j->is_object()) {
                Problem(name, "expected an object of fields");
                return;
            }
            // While this level is on top, the record's fields are looked up in its own JSON object
            // and reported under its name. Each Enter needs its Leave, or later fields would be
            // read from the wrong object.
            Enter(*j, name);
            r.Fields(*this);
            Leave();
        }
    }
    void VisitArray(const char* name, ArraySlot& a) override {
        if (const json* j = Take(name)) {
            if (!j->is_array()) {
                Problem(name, "expected an array");
                return;
            }
            // The array takes the length given in the file before its elements are visited, so []
            // leaves it with none.
            a.Resize(j->size());
            for (size_t i = 0; i < j->size(); ++i) {
                // Take finds values by name and an element has none, so a copy of it is wrapped as
                // {"": element} for a visit under the empty name to find. The third element of
                // "_points" is entered as "_points[2]", which is how its problems are reported.
                json wrapper = json::object({{"", (*j)[i]}});
                _arrayElements.push_back(std::move(wrapper));
                Enter(_arrayElements.back(), std::string(name) + "[" + std::to_string(i) + "]");
                a.VisitElement(*this, i);
                Leave();
                _arrayElements.pop_back();
            }
        }
    }

    // Reports the keys of the top level that no Visit asked for, such as a misspelt field. It must
    // run after the field list has been visited, since that is what fills the seen names. Nested
    // records get it from Leave; the component's own level gets it from whoever made the loader.
    void ReportUnknownFields() {
        const Level& top = _stack.back();
        for (auto it = top.fields->begin(); it != top.fields->end(); ++it) {
            // These two keys are handled outside the field list, so they would otherwise be
            // reported as unknown.
            if (it.key() == "type" || it.key() == "enabled") continue;
            if (!top.seen.count(it.key())) Problem(it.key().c_str(), "no such field");
        }
    }

private:
    // One JSON object being read, the dotted path that leads to it, and the names asked for in it
    // so far.
    struct Level {
        const json* fields;
        std::string prefix;
        std::set<std::string> seen;
    };

    static bool InUnitRange(const float* f, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (f[i] < 0 || f[i] > 1) return false;
        return true;
    }

    // Returns null for an absent key, and the Visit methods then leave the field at its current
    // value. A key counts as seen even when its value turns out wrong, so it yields one problem
    // and not "no such field" as well.
    const json* Take(const char* name) {
        Level& top = _stack.back();
        auto it = top.fields->find(name);
        if (it == top.fields->end()) return nullptr;
        top.seen.insert(name);
        return &*it;
    }

    void Enter(const json& fields, const std::string& name) {
        const std::string& prefix = _stack.back().prefix;
        // Entering "_limits" inside "_settings" gives the prefix "_settings._limits". The new
        // level is complete before push_back can move the old ones, so reading the old prefix
        // through a reference holds.
        _stack.push_back({&fields, prefix.empty() ? name : prefix + "." + name, {}});
    }

    void Leave() {
        // The wrapper of an array element is told by its "" key and has no field names to check.
        // The report has to come before the pop, because it reads the top level's prefix and seen
        // names.
        if (_stack.back().fields->is_object() && !_stack.back().fields->contains("")) {
            ReportUnknownFields();
        }
        _stack.pop_back();
    }

    void Problem(const char* name, const std::string& problem) {
        const std::string& prefix = _stack.back().prefix;
        std::string field = name;
        // "_speed" under the prefix "_settings" becomes "_settings._speed". An empty name stands
        // for the array element itself, so the prefix alone is used, as in "_points[2]".
        if (!prefix.empty()) field = field.empty() ? prefix : prefix + "." + field;
        _problems.push_back(Describe(_where, field, problem));
    }

    Where _where;
    const Scene& _scene;
    std::vector<std::string>& _problems;
    std::vector<Level> _stack;
    std::vector<json> _arrayElements;
};

// A component already in the scene whose fields are still to be set. Neither pointer owns: the
// object holds the component, and the parsed document holds the JSON.
struct PendingFields {
    Component* component;
    const json* fields;
    Where where;
};

// Fills one scene from one document. It throws nothing of its own for wrong content: the caller
// looks at Problems() after Build.
class Builder {
public:
    Builder(Scene& scene, std::string file) : _scene(scene), _file(std::move(file)) {}

    void Build(const json& doc) {
        if (!doc.is_object()) {
            Fail("", "the file must hold a JSON object with \"objects\" and \"templates\"");
            return;
        }
        // "name" is accepted at the top of the file but not used in the build. Unknown keys are
        // reported without stopping it.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects" && it.key() != "templates" && it.key() != "name")
                Fail("", "unknown key '" + it.key() + "'");
        // The contains test is needed, since operator[] on a const JSON object must not be given a
        // missing key.
        if (doc.contains("templates")) Objects(doc["templates"], nullptr, "", true, "templates");
        if (doc.contains("objects")) Objects(doc["objects"], nullptr, "", false, "objects");
        // By now every object and component that could be made exists, so the first object in the
        // file can refer to the last.
        for (const PendingFields& p : _pending) {
            JsonLoader loader(*p.fields, p.where, _scene, _problems);
            p.component->Fields(loader);
            loader.ReportUnknownFields();
        }
    }

    std::vector<std::string>& Problems() { return _problems; }

private:
    void Fail(const std::string& object, const std::string& problem) {
        _problems.push_back(Describe({_file, object, ""}, "", problem));
    }

    // The parent's path is handed down, so that a deep tree costs no more than its size.
    void Objects(const json& list, GameObject* parent, const std::string& parentPath,
                 bool templates, const std::string& what) {
        if (!list.is_array()) {
            Fail(parentPath, "'" + what + "' must be an array");
            return;
        }
        for (const json& o : list) Object(o, parent, parentPath, templates);
    }

    // Creates one object, applies its own settings, then goes on to its components and children.
    // Without a usable name nothing is created, and whatever the entry holds is skipped too, so
    // problems inside it stay unlisted until it has a name.
    void Object(const json& o, GameObject* parent, const std::string& parentPath, bool templates) {
        if (!o.is_object() || !o.contains("name") || !o["name"].is_string()) {
            Fail(parentPath.empty() ? "" : parentPath + "/", "every object needs a \"name\"");
            return;
        }
        const std::string name = o["name"].get<std::string>();
        // Only the root of a template is created as one; its descendants are ordinary children of
        // their parent.
        GameObject* object =
            templates && !parent ? _scene.CreateTemplate(name) : _scene.CreateObject(name, parent);
        // A child "Player" of "Racers" gets the path "Racers/Player", the form used in messages.
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        // A key read further down must also be listed here, or files that use it are refused.
        static const std::set<std::string> keys = {"name",   "tag",        "layer",
                                                   "active", "position",   "rotation",
                                                   "scale",  "components", "children"};
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!keys.count(it.key())) Fail(path, "unknown key '" + it.key() + "'");
        if (o.contains("tag")) {
            if (o["tag"].is_string())
                object->SetTag(o["tag"].get<std::string>());
            else
                Fail(path, "\"tag\" must be a text");
        }
        if (o.contains("layer")) {
            // A layer that is not a text becomes -1, so it shares the message for a name that
            // gives no valid index.
            const int layer =
                o["layer"].is_string() ? Layers::IndexOf(o["layer"].get<std::string>()) : -1;
            if (layer < 0)
                Fail(path, "\"layer\" must be a layer name");
            else
                object->SetLayer(layer);
        }
        if (o.contains("active")) {
            if (o["active"].is_boolean())
                object->SetActive(o["active"].get<bool>());
            else
                Fail(path, "\"active\" must be true or false");
        }
        float f[3];
        size_t n;
        if (o.contains("position")) {
            if (ReadFloats(o["position"], f, 3, 3, n))
                object->SetLocalPosition({f[0], f[1], f[2]});
            else
                Fail(path, "\"position\" must be [x, y, z], numbers within 3.4e38");
        }
        if (o.contains("rotation")) {
            if (ReadFloats(o["rotation"], f, 3, 3, n))
                object->SetLocalRotation(Quaternion::Euler(f[0], f[1], f[2]));
            else
                Fail(path, "\"rotation\" must be Euler angles in degrees [x, y, z]");
        }
        if (o.contains("scale")) {
            // A single number scales all three axes: 2 means [2, 2, 2]. A number too large for a
            // float falls to the array test, fails there too and ends in the same message.
            if (IsFloat(o["scale"])) {
                const float s = o["scale"].get<float>();
                object->SetLocalScale({s, s, s});
            } else if (ReadFloats(o["scale"], f, 3, 3, n)) {
                object->SetLocalScale({f[0], f[1], f[2]});
            } else {
                Fail(path, "\"scale\" must be a number or [x, y, z]");
            }
        }
        if (o.contains("components")) {
            const json& list = o["components"];
            if (!list.is_array()) {
                Fail(path, "\"components\" must be an array");
            } else {
                for (const json& c : list) Component(c, *object, path);
            }
        }
        if (o.contains("children")) Objects(o["children"], object, path, templates, "children");
    }

    // Adds the component to its object at once but only queues its fields. An unknown type adds
    // nothing, and its fields go unchecked.
    void Component(const json& c, GameObject& object, const std::string& path) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            Fail(path, "every component needs a \"type\"");
            return;
        }
        const std::string type = c["type"].get<std::string>();
        // Inside this class the plain name Component means this method, so the type is written
        // with its namespace.
        std::unique_ptr<platform::Component> component = ComponentRegistry::Create(type);
        if (!component) {
            Fail(path, "unknown component type '" + type + "'");
            return;
        }
        // Ownership passes to the object here; raw is kept to set the enabled state and to queue
        // the fields.
        platform::Component* raw = object.AddComponent(std::move(component));
        if (c.contains("enabled")) {
            if (c["enabled"].is_boolean())
                raw->SetEnabled(c["enabled"].get<bool>());
            else
                Fail(path, "\"enabled\" of a " + type + " must be true or false");
        }
        // Stores the address of the JSON in the document, not a copy, so the document must stay
        // unchanged until Build returns.
        _pending.push_back({raw, &c, {_file, path, type}});
    }

    Scene& _scene;
    std::string _file;
    std::vector<std::string> _problems;
    std::vector<PendingFields> _pending;
};

// Joins the problems with a line break between them and passes the list along as well. Callers
// make sure there is at least one, as the message would otherwise be empty.
[[noreturn]] void Throw(const std::vector<std::string>& problems) {
    std::string message;
    for (const std::string& p : problems) message += (message.empty() ? "" : "\n") + p;
    throw SceneError(message, problems);
}

}  // namespace

// Defined here so that the header can do without the JSON library.
struct SceneDocument::Parsed {
    json doc;
};

SceneDocument::SceneDocument(std::string path, std::unique_ptr<Parsed> parsed)
    : _path(std::move(path)), _parsed(std::move(parsed)) {}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// Parsed type.
SceneDocument::~SceneDocument() = default;

std::shared_ptr<const SceneDocument> SceneDocument::Read(const std::string& path) {
    std::string text, problem;
    if (!ReadSceneText(path, text, problem)) Throw({problem});
    auto parsed = std::make_unique<Parsed>();
    // Only the JSON syntax is checked at this point. A document that parses but is no valid scene
    // is refused when a scene is built from it.
    if (!ParseJsonText(text, parsed->doc, problem)) Throw({path + ": " + problem});
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<const SceneDocument>(new SceneDocument(path, std::move(parsed)));
}

void BuildSceneFromDocument(Scene& scene, const SceneDocument& document) {
    Builder builder(scene, document.Path());
    builder.Build(document._parsed->doc);
    // Problems are known only once the whole document has been walked, so when this throws, the
    // scene already holds what could be built and should not be used.
    if (!builder.Problems().empty()) Throw(builder.Problems());
}

void BuildSceneFromText(Scene& scene, const std::string& text, const std::string& fileName) {
    // Declared before the builder and kept to the end of the function, because the queued fields
    // point into it.
    json doc;
    std::string problem;
    if (!ParseJsonText(text, doc, problem)) Throw({fileName + ": " + problem});
    Builder builder(scene, fileName);
    builder.Build(doc);
    if (!builder.Problems().empty()) Throw(builder.Problems());
}

bool ReadSceneText(const std::string& path, std::string& text, std::string& error) {
    // The game's scene is some 70 KB: two hundred times that is no scene.
    constexpr size_t MaxSceneBytes = 16u << 20;
    // The limit comes to 16 * 1,048,576 = 16,777,216 bytes.
    return ReadTextFile(path, text, error, MaxSceneBytes);
}

void BuildSceneFromFile(Scene& scene, const std::string& path) {
    std::string text, error;
    if (!ReadSceneText(path, text, error)) Throw({error});
    BuildSceneFromText(scene, text, path);
}

void LoadComponentFields(const Scene& scene, Component& component, const std::string& fieldsJson,
                         const std::string& where, const std::string& type,
                         std::vector<std::string>& problems) {
    // The text must be valid JSON: this form of parse throws the library's own exception and adds
    // nothing to problems.
    const json fields = json::parse(fieldsJson);
    // The given where stands in the file's place in messages. Fields that the JSON leaves out keep
    // their values, so {"_settings": {"_speed": 40}} changes that one field of the record.
    JsonLoader loader(fields, {where, component.Owner().Path(), type}, scene, problems);
    component.Fields(loader);
    loader.ReportUnknownFields();
}

}  // namespace platform
