// Scene values set for one run from the command line: through the component's own field list,
// refused when they name nothing or the field refuses the value.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/scenefile/SceneOverrides.h"

using namespace platform;

namespace {

// Two fields, so that a test can override one and see that the other keeps the value from the
// file.
class Tuning : public Record {
public:
    float speed = 1;
    int laps = 1;
    void Fields(FieldVisitor& v) override {
        Field(v, "_speed", speed);
        Field(v, "_laps", laps);
    }
};

// The names given to Field() are what an override writes after the component's type, as in
// Tunable._offset; a record's member adds one more step, as in Tunable._tuning._laps.
class Tunable : public Component {
public:
    float offset = 0;
    std::string label;
    Vector3 point;
    Tuning tuning;
    Ref<GameObject> target;
    void Fields(FieldVisitor& v) override {
        Field(v, "_offset", offset);
        Field(v, "_label", label);
        Field(v, "_point", point);
        Field(v, "_tuning", tuning);
        Field(v, "_target", target);
    }
};

// The file's values differ from the members' defaults (16 against 0 for "_offset", 2 against 1 for
// "_speed"), so a test can tell a value kept from the file from one that was reset.
const char* const SceneText = R"({
  "templates": [ {"name": "Food", "components": [ {"type": "Tunable", "_offset": 3} ]} ],
  "objects": [
    {"name": "Level", "components": [ {"type": "Tunable", "_offset": 16, "_label": "x",
      "_tuning": {"_speed": 2, "_laps": 3}} ],
     "children": [ {"name": "End"} ]}
  ]})";

class SceneOverrides : public ::testing::Test {
protected:
    void SetUp() override { ComponentRegistry::Register<Tunable>("Tunable"); }

    // The scene with the overrides applied, or the message they were refused with.
    std::string Apply(const std::vector<std::string>& texts, Scene& scene) {
        // All texts are parsed before the scene is built, and the first malformed one returns at
        // once with its message alone. Refusals from ApplySceneOverrides come later, once the
        // objects and fields can be looked up.
        std::vector<SceneOverride> overrides;
        for (const std::string& text : texts) {
            SceneOverride o;
            std::string error;
            if (!ParseSceneOverride(text, o, error)) return error;
            overrides.push_back(o);
        }
        // Kept outside the try, so that an error in SceneText itself fails the test instead of
        // being taken for a refused override.
        BuildSceneFromText(scene, SceneText, "level.json");
        try {
            ApplySceneOverrides(scene, overrides, "level.json");
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }
    // Needs a scene already built from SceneText, as both lookups are dereferenced unchecked.
    Tunable& Level(Scene& scene) { return *scene.Find("Level")->GetComponent<Tunable>(); }
};

TEST_F(SceneOverrides, SetOnlyTheFieldTheyNameAndALaterOneWins) {
    Scene scene;
    // The overrides apply in the order given: "_offset" is set to 40 first and to 41.5 last, and
    // 41.5 stays. The target is quoted, which makes it a JSON string holding an object's path.
    ASSERT_EQ(Apply({"Level:Tunable._offset=40", "Level:Tunable._tuning._laps=5",
                     "Level:Tunable._label=Finish line", "Level:Tunable._point=[1, 2, 3]",
                     "Level:Tunable._target=\"Level/End\"", "Food:Tunable._offset=7",
                     "Level:Tunable._offset=41.5"},
                    scene),
              "");
    const Tunable& level = Level(scene);
    EXPECT_EQ(level.offset, 41.5f);
    EXPECT_EQ(level.tuning.laps, 5);
    EXPECT_EQ(level.tuning.speed, 2) << "the record's other fields stay as the file set them";
    EXPECT_EQ(level.label, "Finish line") << "a value that is not JSON is a text";
    EXPECT_EQ(level.point.y, 2);
    EXPECT_EQ(level.target.Get(), scene.Find("Level/End"));
    EXPECT_EQ(scene.Find("Food")->GetComponent<Tunable>()->offset, 7) << "templates by name";

    Scene disabled;
    // "enabled" is not in Tunable's field list, yet it can be set in the same way as the listed
    // fields.
    ASSERT_EQ(Apply({"Level:Tunable.enabled=false"}, disabled), "");
    EXPECT_FALSE(Level(disabled).Enabled());
}

TEST_F(SceneOverrides, WhatNamesNothingOrDoesNotFitIsRefusedByName) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The last three texts fail in parsing: one has no '=', one no ':' and one an empty object
    // name. The others parse and are refused against the built scene, from the object through the
    // component to the field and its value. "forty" is not JSON, so it reaches the float field as
    // a text and is refused there.
    const Case cases[] = {
        {"Levl:Tunable._offset=1",
         "--set 'Levl:Tunable._offset=1': no object 'Levl' in level.json"},
        {"Level:Tuneable._offset=1",
         "--set 'Level:Tuneable._offset=1': object 'Level' has no component 'Tuneable'"},
        {"Level:Tunable._ofset=1",
         "--set 'Level:Tunable._ofset=1': object 'Level', component "
         "'Tunable', field '_ofset': no such field"},
        {"Level:Tunable._tuning._lap=1", "field '_tuning._lap': no such field"},
        {"Level:Tunable._offset=forty", "field '_offset': expected a number"},
        {"Level:Tunable._tuning._laps=2.5", "field '_tuning._laps': expected a whole number"},
        {"Level:Tunable._point=[1, 2]", "field '_point': expected [x, y, z]"},
        {"Level:Tunable._target=\"Nowhere\"", "field '_target': no object 'Nowhere'"},
        {"Level:Tunable.enabled=1", "field 'enabled': expected true or false"},
        {"Level:Tunable._offset", "--set needs OBJECT:Component.field=VALUE, not "},
        {"Level._offset=1", "--set needs OBJECT:Component.field=VALUE"},
        {":Tunable._offset=1", "--set needs OBJECT:Component.field=VALUE"},
    };
    for (const Case& c : cases) {
        Scene scene;
        const std::string message = Apply({c.text}, scene);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << " gave: " << message;
    }
    Scene scene;
    // Both texts are well formed, so both reach ApplySceneOverrides, which must go on after the
    // first refusal. Two malformed texts would not show this, as Apply() returns at the first.
    const std::string both = Apply({"Levl:Tunable._offset=1", "Level:Tunable._ofset=1"}, scene);
    EXPECT_NE(both.find("'Levl'"), std::string::npos) << "every refusal is reported together";
    EXPECT_NE(both.find("'_ofset'"), std::string::npos) << both;
}

TEST_F(SceneOverrides, EveryLoadOfTheSceneGetsThem) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "snack-scene-overrides.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a load reads it.
    std::ofstream(path) << SceneText;
    Engine engine;
    engine.AddScene("level", SceneFileBuilder(path.string(), {"Level:Tunable._offset=40"}));
    engine.LoadScene(0);
    // Changes the running scene only. After the second load, 1 would mean the old scene was kept
    // and 16 that the override was applied just once; 40 shows that each load builds from the file
    // and applies it again.
    Level(*engine.ActiveScene()).offset = 1;
    engine.LoadScene(0);
    EXPECT_EQ(Level(*engine.ActiveScene()).offset, 40);

    Engine refused;
    // The unknown field is reported by LoadScene, not here: adding the scene must succeed, because
    // no scene is there yet to check the name against.
    refused.AddScene("level", SceneFileBuilder(path.string(), {"Level:Tunable._nothing=1"}));
    EXPECT_THROW(refused.LoadScene(0), SceneError);
    std::filesystem::remove(path);
}

}  // namespace
