/*
 * Describes a scene as text: its totals, its tree, one object with its component fields, and the
 * paths closest to one that was asked for. AllObjects gives the totals, the tree and the path
 * search the same object order. Field values come from Component::Fields, which calls back a
 * visitor: ReferenceCounter adds up set references, and FieldLister gathers rows that
 * DescribeSceneObject first measures and then prints in columns. The visitors receive fields by
 * mutable reference, but the overrides here only read them.
 */
#include "platform/scenefile/SceneDescription.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"

namespace platform {

namespace {

// Applies to arrays only; a long string field is printed whole.
constexpr size_t MaxValueText = 64;  // characters of a value shown before "..."

// The shortest text that reads back as the same float.
std::string FloatText(float v) {
    // NaN equals nothing, itself included, so the read-back tests below could never succeed for
    // it.
    if (std::isnan(v)) return "nan";
    if (v == 0) v = 0;  // no "-0"
    char text[48];
    const double magnitude = std::fabs(static_cast<double>(v));
    if (magnitude >= 1e-4 && magnitude < 1e9) {  // as the scene file writes it: no exponent
        // Tries ever more decimals until the text reads back exactly: 0.1f fails as "0" and
        // returns as "0.1". Twelve are enough, since from 1e-4 up they cover the nine significant
        // digits that tell any two floats apart.
        for (int decimals = 0; decimals <= 12; ++decimals) {
            std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(v));
            if (std::strtof(text, nullptr) == v) return text;
        }
    }
    // Zero, infinities and magnitudes outside the range above end here. Zero gives "0" and 1e9
    // gives "1e+09", both at the first try.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(text, nullptr) == v) break;
    }
    return text;
}

std::string FloatsText(std::initializer_list<float> values) {
    std::string text = "[";
    for (const float v : values) text += (text.size() > 1 ? ", " : "") + FloatText(v);
    return text + "]";
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A reference to a component shows its owner's path; which component is meant can only be told
// from the type column.
std::string PathOf(const Object* target) {
    if (!target) return "null";
    if (const auto* object = dynamic_cast<const GameObject*>(target)) return object->Path();
    if (const auto* component = dynamic_cast<const Component*>(target))
        return component->Owner().Path();
    return "?";
}

// The dots count towards the limit: a longer text keeps its first 61 characters.
std::string Shortened(const std::string& text) {
    if (text.size() <= MaxValueText) return text;
    return text.substr(0, MaxValueText - 3) + "...";
}

// One printed line. The type "record" also serves as a marker, by which VisitArray leaves out
// header rows. An empty meaning stands for no note, so the note's pointers must not be null.
struct FieldRow {
    std::string name;  // as --set takes it after the record's name ("_speed")
    int depth = 0;     // records it lies in
    std::string type;
    std::string value;
    FieldNote note{"", ""};
};

// Lists a component's fields as rows, records flattened into dotted names, arrays on one line.
class FieldLister : public FieldVisitor {
public:
    explicit FieldLister(int depth = 0) : _depth(depth) {}
    std::vector<FieldRow>& Rows() { return _rows; }

    void Visit(const char* name, float& v) override { Add(name, "float", FloatText(v)); }
    void Visit(const char* name, int& v) override { Add(name, "int", std::to_string(v)); }
    void Visit(const char* name, bool& v) override { Add(name, "bool", v ? "true" : "false"); }
    void Visit(const char* name, std::string& v) override { Add(name, "text", Quoted(v)); }
    void Visit(const char* name, Vector2& v) override {
        Add(name, "[x, y]", FloatsText({v.x, v.y}));
    }
    void Visit(const char* name, Vector3& v) override {
        Add(name, "[x, y, z]", FloatsText({v.x, v.y, v.z}));
    }
    void Visit(const char* name, Quaternion& v) override {
        // Euler angles in degrees, as the scene file writes them, without the float noise.
        const Vector3 e = v.EulerAngles();
        // Rounds to thousandths, so an angle of 89.99999 prints as 90.
        auto round = [](float a) { return std::round(a * 1000) / 1000; };
        Add(name, "degrees [x, y, z]", FloatsText({round(e.x), round(e.y), round(e.z)}));
    }
    void Visit(const char* name, Color& v) override {
        Add(name, "colour", FloatsText({v.r, v.g, v.b, v.a}));
    }
    void VisitEnum(const char* name, int& v, const EnumNames& names) override {
        std::string type;
        for (int i = 0; i < names.count; ++i) type += std::string(i ? "|" : "") + names.names[i];
        // A value outside the names is printed as its number, which also keeps the lookup inside
        // the table.
        Add(name, type, v >= 0 && v < names.count ? Quoted(names.names[v]) : std::to_string(v));
    }
    void VisitRef(const char* name, RefSlot& r) override {
        Add(name, std::string("ref ") + r.TypeName(), PathOf(r.Target()));
    }
    void VisitRecord(const char* name, Record& r) override {
        // A record's fields follow its name, one deeper: --set names them after it and a dot.
        const bool named = *name != 0;
        // The header row takes the pending note. A record with an empty name gets no header and no
        // extra depth, so its fields appear as if they belonged to the caller.
        if (named) _rows.push_back({std::string(name) + ".", _depth, "record", "", _pending});
        _pending = FieldNote{"", ""};
        // Inner rows keep their bare names, and only the depth shows where they belong: a record
        // "motion" with a field "speed" gives "motion." at depth 0 and "speed" at depth 1.
        FieldLister inner(named ? _depth + 1 : _depth);
        r.Fields(inner);
        for (FieldRow& row : inner.Rows()) _rows.push_back(std::move(row));
    }
    void VisitArray(const char* name, ArraySlot& a) override {
        std::string value = "[", elementType;
        for (size_t i = 0; i < a.Size(); ++i) {
            // A fresh lister for each element keeps its rows out of this component's own and
            // starts again at depth 0.
            FieldLister element;
            a.VisitElement(element, i);
            const std::vector<FieldRow>& parts = element.Rows();
            value += i ? ", " : "";
            // One unnamed row is a plain value and is printed bare, as in [1, 2]. Anything else is
            // joined in braces, as in [{x: 1, y: 2}], with the fields of nested records in the
            // same list.
            if (parts.size() == 1 && parts[0].name.empty() && parts[0].depth == 0) {
                value += parts[0].value;
                elementType = parts[0].type;
            } else {
                std::string record;
                for (const FieldRow& part : parts)
                    if (part.type != "record")
                        record += (record.empty() ? "" : ", ") + part.name + ": " + part.value;
                value += "{" + record + "}";
                elementType = "record";
            }
            if (value.size() > MaxValueText) break;  // the rest would not be shown
        }
        const std::string count = " (" + std::to_string(a.Size()) + ")";
        // An empty array has no element to take a type from and shows as "array" with "[]". The
        // total count is added only when the value is cut, where the closing bracket is left off.
        Add(name, elementType.empty() ? "array" : "array of " + elementType,
            value.size() > MaxValueText ? Shortened(value) + count : value + "]");
    }
    // A note comes before its field and waits here until the next row takes it.
    void Note(const FieldNote& note) override { _pending = note; }

private:
    void Add(const char* name, std::string type, std::string value) {
        _rows.push_back({name, _depth, std::move(type), std::move(value), _pending});
        // Cleared once used, or the next field without a note would show this one's.
        _pending = FieldNote{"", ""};
    }

    int _depth;
    std::vector<FieldRow> _rows;
    FieldNote _pending{"", ""};
};

// Counts the reference fields that point somewhere, inside records and arrays too.
class ReferenceCounter : public FieldPasser {
public:
    size_t count = 0;
    void VisitRef(const char*, RefSlot& r) override { count += r.Target() ? 1 : 0; }
    void VisitRecord(const char*, Record& r) override { r.Fields(*this); }
    void VisitArray(const char*, ArraySlot& a) override {
        // Passes itself down, so references at any nesting depth add to the same count.
        for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(*this, i);
    }
};

// Every object in the scene file's order: templates first, each parent before its children.
void Collect(const std::vector<GameObject*>& roots, std::vector<const GameObject*>& out) {
    for (const GameObject* root : roots) {
        out.push_back(root);
        Collect(root->Children(), out);
    }
}

// The pointers are borrowed from the scene and hold only as long as its objects do.
std::vector<const GameObject*> AllObjects(const Scene& scene) {
    std::vector<const GameObject*> all;
    Collect(scene.TemplateRoots(), all);
    Collect(scene.Roots(), all);
    return all;
}

int Depth(const GameObject& object) {
    int depth = 0;
    for (const GameObject* p = object.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

std::string Lower(std::string text) {
    // The cast matters: tolower is undefined for negative values, which a plain char may hold for
    // bytes above 127.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Counts the insertions, deletions and replacements that turn a into b, keeping a single row of
// the usual table. After round i, row[j] is the distance between the first i characters of a and
// the first j of b. A swap of neighbours costs two: "lable" to "label" is 2.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because the next column needs the previous round's
            // value as its diagonal.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string LastPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The result ends in at least one space even when the text is too long, so neighbouring columns
// never run together.
std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

}  // namespace

SceneCounts CountScene(const Scene& scene) {
    SceneCounts counts;
    // Counts template roots only, while the object total below includes the templates and their
    // children.
    counts.templates = scene.TemplateRoots().size();
    for (const GameObject* object : AllObjects(scene)) {
        ++counts.objects;
        for (const std::unique_ptr<Component>& component : object->Components()) {
            ++counts.components;
            ReferenceCounter counter;
            component->Fields(counter);
            counts.references += counter.count;
        }
    }
    return counts;
}

// Gives, for example, "5 objects (1 template), 9 components, 0 references".
std::string SceneCountsText(const SceneCounts& counts) {
    auto count = [](size_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    return count(counts.objects, "object") + " (" + count(counts.templates, "template") + "), " +
           count(counts.components, "component") + ", " + count(counts.references, "reference");
}

std::string DescribeSceneTree(const Scene& scene) {
    std::string text;
    // Each heading is printed once, before the first object of its kind. This relies on AllObjects
    // listing all templates before the other objects; a kind with no objects gets no heading.
    bool inTemplates = false, inObjects = false;
    for (const GameObject* object : AllObjects(scene)) {
        const bool isTemplate = object->IsTemplate();
        if (isTemplate && !inTemplates) text += "templates:\n", inTemplates = true;
        if (!isTemplate && !inObjects) text += "objects:\n", inObjects = true;
        const std::string path = object->Path();
        std::string line = std::string(2 * (Depth(*object) + 1), ' ') + path;
        std::string components;
        // typeid of the dereferenced pointer gives the component's concrete type, not the base
        // class.
        for (const std::unique_ptr<Component>& c : object->Components())
            components +=
                (components.empty() ? "" : ", ") + std::string(ComponentTypeName(typeid(*c)));
        if (!components.empty()) line += "  " + components;
        // Two objects of one path: --set and references reach the first.
        if (scene.Find(path) != object) line += "  (not reachable: an earlier object has its path)";
        text += line + "\n";
    }
    return text;
}

// The header lines show the object's own local transform and its direct children by name; then
// each component follows with its fields. Rows must be gathered before any is printed, as the
// column widths depend on all of them.
std::string DescribeSceneObject(const GameObject& object) {
    const Vector3 p = object.LocalPosition(), s = object.LocalScale();
    const Vector3 r = object.LocalRotation().EulerAngles();
    auto round = [](float a) { return std::round(a * 1000) / 1000; };
    const char* kind = !object.IsTemplate() ? ""
                       : object.Parent()    ? "  (in a template)"
                                            : "  (template)";
    std::string text = object.Path() + kind + "\n";
    text += "  " + std::string(object.ActiveSelf() ? "active" : "inactive");
    if (!object.Tag().empty()) text += ", tag " + Quoted(object.Tag());
    text += ", layer " + Quoted(Layers::NameOf(object.Layer())) + "\n";
    text += "  position " + FloatsText({p.x, p.y, p.z}) + ", rotation " +
            FloatsText({round(r.x), round(r.y), round(r.z)}) + ", scale " +
            FloatsText({s.x, s.y, s.z}) + "\n";
    if (!object.Children().empty()) {
        std::string names;
        for (const GameObject* child : object.Children())
            names += (names.empty() ? "" : ", ") + child->Name();
        text += "  children: " + names + "\n";
    }
    for (const std::unique_ptr<Component>& component : object.Components()) {
        text += "  " + std::string(ComponentTypeName(typeid(*component)));
        text += component->Enabled() ? "\n" : "  (disabled)\n";
        FieldLister lister;
        component->Fields(lister);
        // Columns as wide as their cells, within bounds: a longer cell pushes its line on.
        size_t nameWidth = 0, typeWidth = 0, valueWidth = 0;
        for (const FieldRow& row : lister.Rows()) {
            nameWidth = std::max(nameWidth, 2 * row.depth + row.name.size());
            typeWidth = std::max(typeWidth, row.type.size());
            // Only rows with a note count here, since a value with nothing after it needs no
            // padding and should not push the notes of other rows to the right.
            if (*row.note.meaning) valueWidth = std::max(valueWidth, row.value.size());
        }
        // With the cap at 30, a name of 35 characters gets a single space and shifts only its own
        // line.
        nameWidth = std::min<size_t>(nameWidth, 30);
        typeWidth = std::min<size_t>(typeWidth, 16);
        valueWidth = std::min<size_t>(valueWidth, 20);
        for (const FieldRow& row : lister.Rows()) {
            const std::string name = std::string(2 * row.depth, ' ') + row.name;
            std::string line =
                "    " + Padded(name, nameWidth + 1) + Padded(row.type, typeWidth + 1);
            if (*row.note.meaning) {
                line += Padded(row.value, valueWidth + 1) + " ";
                // The unit leads the meaning, as in "unit: meaning", and is left out when empty.
                if (*row.note.unit) line += std::string(row.note.unit) + ": ";
                line += row.note.meaning;
            } else {
                line += row.value;
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            text += line + "\n";
        }
    }
    return text;
}

// Suggests up to most existing paths for one that was not matched, nearest first; the result is
// empty if nothing is close enough. Case is ignored when comparing, but paths are returned as the
// scene spells them.
std::vector<std::string> NearObjectPaths(const Scene& scene, const std::string& path, size_t most) {
    const std::string asked = Lower(path), askedLast = Lower(LastPart(path));
    // The allowance grows with the last name: up to 8 characters allow 2 edits, 12 allow 4.
    const size_t within = std::max<size_t>(2, askedLast.size() / 3);
    std::vector<std::pair<size_t, std::string>> near;
    for (const GameObject* object : AllObjects(scene)) {
        const std::string candidate = object->Path();
        // Takes the better of two measures: the whole path, or the last name alone, so an object
        // under another parent is still found. The latter costs one more if the question held a
        // slash. "Enemies/Gobln" against "Monsters/Goblin" is 1 + 1 = 2 and just passes.
        const size_t distance =
            std::min(EditDistance(asked, Lower(candidate)),
                     EditDistance(askedLast, Lower(LastPart(candidate))) + (asked != askedLast));
        if (distance <= within) near.emplace_back(distance, candidate);
    }
    // Stable, so paths equally near stay in scene order.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> paths;
    for (const auto& [distance, candidate] : near) {
        // Only the nearest and those almost as near: "level" means Level, not a Label.
        if (paths.size() == most || distance > near.front().first + 1) break;
        // Objects may share a path, which should be suggested only once.
        if (std::find(paths.begin(), paths.end(), candidate) == paths.end())
            paths.push_back(candidate);
    }
    return paths;
}

}  // namespace platform
