/*
 * Tries out the varied values of a sweep on real scenes before any race is run. Each value is
 * first applied alone to a newly built scene, and the fields of the component it names are printed
 * before and after; equal prints mark the value the scene already has, which becomes the baseline.
 * Then every variant is built with all its values together. The first problem ends the check with
 * a message put in terms of --vary.
 */
#include "app/sweep/SweepVariants.h"

#include <cstdint>
#include <cstring>

#include "platform/Engine.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/scenefile/SceneOverrides.h"

namespace app {

namespace {

using platform::FieldVisitor;

// Every field value of a component as one text, bit for bit: two texts are equal when the
// fields are, whatever way a value was written (40, 40.0, 4e1).
class FieldPrint : public FieldVisitor {
public:
    std::string text;

    void Visit(const char* name, float& v) override { Add(name, &v, sizeof v); }
    void Visit(const char* name, int& v) override { Add(name, &v, sizeof v); }
    void Visit(const char* name, bool& v) override {
        text += std::string(name) + (v ? "=1;" : "=0;");
    }
    // The length comes first, so a string holding ";" or "=" can't pass for the end of its field:
    // "a;b" is printed as 3:a;b;.
    void Visit(const char* name, std::string& v) override {
        text += std::string(name) + "=" + std::to_string(v.size()) + ":" + v + ";";
    }
    void Visit(const char* name, platform::Vector2& v) override { Add(name, &v, sizeof v); }
    void Visit(const char* name, platform::Vector3& v) override { Add(name, &v, sizeof v); }
    void Visit(const char* name, platform::Quaternion& v) override { Add(name, &v, sizeof v); }
    void Visit(const char* name, platform::Color& v) override { Add(name, &v, sizeof v); }
    void VisitEnum(const char* name, int& v, const platform::EnumNames&) override {
        Add(name, &v, sizeof v);
    }
    // The target's address stands for the reference, so prints can only be compared while the same
    // scene is alive.
    void VisitRef(const char* name, platform::RefSlot& r) override {
        const auto target = reinterpret_cast<uintptr_t>(r.Target());  // within one scene
        Add(name, &target, sizeof target);
    }
    // The record's fields go through this same visitor and land in the same text, between braces.
    void VisitRecord(const char* name, platform::Record& r) override {
        text += std::string(name) + "{";
        r.Fields(*this);
        text += "}";
    }
    void VisitArray(const char* name, platform::ArraySlot& a) override {
        text += std::string(name) + "[" + std::to_string(a.Size()) + ":";
        for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(*this, i);
        text += "]";
    }

private:
    void Add(const char* name, const void* bytes, size_t size) {
        text += name;
        text += "=";
        // The bytes may include zeros, so they are appended by size and not as a C string.
        text.append(static_cast<const char*>(bytes), size);
        text += ";";
    }
};

// The field values of the component a --vary names, or nothing when it names none.
bool PrintOf(const platform::Scene& scene, const SweepVary& vary, std::string& print) {
    const size_t colon = vary.path.find(':');
    // Same reading of the path as in ParseVary, which has made sure that both marks are there. For
    // "Car:Body.mass" the type is the 4 characters from index 4, "Body".
    const size_t dot = vary.path.find('.', colon);
    platform::GameObject* object = scene.Find(vary.path.substr(0, colon));
    if (!object) return false;
    const std::string type = vary.path.substr(colon + 1, dot - colon - 1);
    for (const std::unique_ptr<platform::Component>& owned : object->Components()) {
        platform::Component* c = owned.get();
        // typeid of the dereferenced pointer gives the component's actual class, and the null test
        // must come before it. The first component of that type is the one printed.
        if (!c || type != platform::ComponentTypeName(typeid(*c))) continue;
        FieldPrint fields;
        c->Fields(fields);
        // The enabled state is added so that a value which switches the component on or off counts
        // as a change.
        print = fields.text + (c->Enabled() ? "enabled" : "disabled");
        return true;
    }
    return false;
}

// A problem of a --set made of a --vary's value, said of the --vary: "--set 'TEXT': " goes.
std::string Said(const SweepVary& vary, const std::string& value, const std::string& problem,
                 bool valueMatters) {
    std::string what = problem;
    const std::string set = "--set '" + vary.path + "=" + value + "': ";
    // The prefix is cut only when it matches exactly; any other problem is passed on whole.
    if (what.compare(0, set.size(), set) == 0) what = what.substr(set.size());
    return "--vary '" + vary.Text() +
           "': " + (valueMatters ? "the value '" + value + "': " : std::string()) + what;
}

// The sets shared by all races come first and the variant's own after them, the same order in
// which single values are tried.
std::vector<std::string> Overrides(const SweepSetup& setup, const std::vector<std::string>& more) {
    std::vector<std::string> all = setup.sets;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

}  // namespace

// Writes the baseline of each --vary as well as checking it, so it has to run before
// BaselineVariant is relied on. Where no value matches the scene, the baseline keeps the index it
// came with, 0 from ParseVary.
bool CheckSweepVaries(SweepSetup& setup, const std::string& scenePath, std::string& error) {
    if (setup.varies.empty()) return true;
    // Declared ahead of the scenes, so it outlives each of them.
    platform::Engine engine;
    // The scene as every race sets it, before any value of a --vary.
    std::vector<platform::SceneOverride> sets;
    for (const std::string& text : setup.sets) {
        platform::SceneOverride o;
        if (!platform::ParseSceneOverride(text, o, error)) return false;
        sets.push_back(o);
    }
    for (SweepVary& vary : setup.varies) {
        bool baselineFound = false;
        for (size_t i = 0; i < vary.values.size(); ++i) {
            const std::string& value = vary.values[i];
            platform::SceneOverride o;
            if (!platform::ParseSceneOverride(vary.path + "=" + value, o, error)) {
                error = Said(vary, value, error, true);
                return false;
            }
            try {
                // A new scene for each value, so that no value tried earlier is still in it when
                // the next one is compared.
                platform::Scene scene(scenePath);
                platform::BuildSceneFromFile(scene, scenePath);
                platform::ApplySceneOverrides(scene, sets, scenePath);
                std::string own, varied;
                const bool found = PrintOf(scene, vary, own);
                platform::ApplySceneOverrides(scene, {o}, scenePath);
                // The first match wins. If the scene has 40, the values 30,40,40.0 give baseline
                // 1, though 40.0 prints the same.
                if (found && PrintOf(scene, vary, varied) && own == varied && !baselineFound) {
                    vary.baseline = i;
                    baselineFound = true;
                }
            } catch (const platform::SceneError& e) {
                error = Said(vary, value, e.Problems().empty() ? e.what() : e.Problems().front(),
                             vary.values.size() > 1);
                return false;
            }
        }
    }
    // Values that each fit can still leave a scene set up wrong together: every variant is
    // checked as its races will be.
    const size_t variants = static_cast<size_t>(VariantCount(setup));
    std::string paths;
    for (const SweepVary& vary : setup.varies) paths += (paths.empty() ? "" : " / ") + vary.path;
    for (size_t v = 0; v < variants; ++v) {
        try {
            platform::Scene scene(scenePath);
            platform::SceneFileBuilder(scenePath, Overrides(setup, VariantSets(setup, v)))(scene);
        } catch (const platform::SceneError& e) {
            // Label and paths are joined in the same order, so the first value belongs to the
            // first path, as in "40 / 2 of Car:Body.mass / Car:Engine.power".
            error = "--vary: the variant " + VariantLabel(setup, v) + " of " + paths + ": " +
                    (e.Problems().empty() ? e.what() : e.Problems().front());
            return false;
        }
    }
    return true;
}

}  // namespace app
