/*
 * Loads small JSON scenes given as text and checks the result: objects and component values for a
 * good scene, parts of the SceneError message for a bad one. Everything carries the fields under
 * test, and its Fields() ties JSON keys to members. The fixture registers it before each test,
 * because a scene names its components by type string. Most bad scenes go through Error(), which
 * builds into a scratch Scene and hands back the message; good ones are built directly and
 * searched by path. The last test goes through an Engine, where a failed load must leave the
 * active scene in place.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Layers.h"
#include "platform/scenefile/SceneFile.h"

using namespace platform;

namespace {

enum class Kind { Real = 0, Fake = 1 };
// Indexed by the enum's value, so the order must match Kind: "Fake" sits at index 1 and loads as
// Kind::Fake. The names are also listed in the error for an unknown value.
const char* const KindNames[] = {"Real", "Fake"};

// A group of fields nested inside a component. It has its own key list, so errors name its members
// with a dotted path such as '_tuning._speed'.
class Tuning : public Record {
public:
    float speed = 1;
    Ref<GameObject> point;
    void Fields(FieldVisitor& v) override {
        Field(v, "_speed", speed);
        Field(v, "_point", point);
    }
};

// The defaults differ from the values the first test loads, so a field the loader skipped would
// show up there. A new kind of field needs a member here and a line in Fields(), or its key is
// refused as "no such field".
class Everything : public Component {
public:
    float f = 0;
    int i = 0;
    bool b = false;
    std::string s;
    Vector3 v;
    Color c;
    Kind kind = Kind::Real;
    Tuning tuning;
    Ref<Everything> other;
    std::vector<Ref<GameObject>> list;
    std::vector<float> numbers;
    void Fields(FieldVisitor& vis) override {
        Field(vis, "_f", f);
        Field(vis, "_i", i);
        Field(vis, "_b", b);
        Field(vis, "_s", s);
        Field(vis, "_v", v);
        Field(vis, "_c", c);
        EnumField(vis, "_kind", kind, KindNames);
        Field(vis, "_tuning", tuning);
        Field(vis, "_other", other);
        Field(vis, "_list", list);
        Field(vis, "_numbers", numbers);
    }
};

class SceneFiles : public ::testing::Test {
protected:
    void SetUp() override { ComponentRegistry::Register<Everything>("Everything"); }
    // Returns the message of the refusal, or "" when the text loads. The case tables search the
    // result for a non-empty text, so a bad scene that loads by mistake fails its case instead of
    // passing unnoticed.
    std::string Error(const std::string& text) {
        Scene scene;
        try {
            BuildSceneFromText(scene, text, "level.json");
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(SceneFiles, EveryKindOfFieldLoads) {
    Scene scene;
    // A comes before B and Food is a template, so A's references can only be resolved once the
    // objects they name exist. "_point" and "_list" hold paths to objects, while "_other" names
    // object B and yields the Everything on it, which is why B has one. B is inactive and must
    // still be found. The single number in "scale" stands for all three axes.
    BuildSceneFromText(scene, R"({
      "templates": [ {"name": "Food", "layer": "Food"} ],
      "objects": [
        {"name": "A", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
         "components": [ {"type": "Everything", "_f": 1.5, "_i": 3, "_b": true, "_s": "You",
           "_v": [1, 2, 3], "_c": [1, 0, 0, 0.5], "_kind": "Fake",
           "_tuning": {"_speed": 9, "_point": "B/End"},
           "_other": "B", "_list": ["B", "Food", null], "_numbers": [1, 2]} ]},
        {"name": "B", "active": false, "components": [ {"type": "Everything"} ],
         "children": [ {"name": "End"} ]}
      ]})",
                       "level.json");
    GameObject* a = scene.Find("A");
    ASSERT_NE(a, nullptr);
    const Everything* e = a->GetComponent<Everything>();
    EXPECT_EQ(e->f, 1.5f);
    EXPECT_EQ(e->i, 3);
    EXPECT_TRUE(e->b);
    EXPECT_EQ(e->s, "You");
    EXPECT_EQ(e->v, Vector3(1, 2, 3));
    EXPECT_EQ(e->c, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(e->kind, Kind::Fake);
    EXPECT_EQ(e->tuning.speed, 9);
    EXPECT_TRUE(e->tuning.point == Ref<GameObject>(scene.Find("B/End")));
    EXPECT_TRUE(e->other == Ref<Everything>(scene.Find("B")->GetComponent<Everything>()));
    ASSERT_EQ(e->list.size(), 3u);
    EXPECT_TRUE(e->list[1] == Ref<GameObject>(scene.Find("Food")));
    // The null entry keeps its place in the list as an empty reference, so the size is still 3.
    EXPECT_FALSE(e->list[2]);
    EXPECT_EQ(e->numbers, (std::vector<float>{1, 2}));
    EXPECT_EQ(a->Tag(), "Player");
    EXPECT_EQ(a->LocalScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(scene.Find("B")->ActiveSelf());
    EXPECT_TRUE(scene.Find("Food")->IsTemplate());
    EXPECT_EQ(Layers::NameOf(scene.Find("Food")->Layer()), "Food");
}

TEST_F(SceneFiles, ErrorsNameTheFileObjectComponentAndField) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "_f": "fast"}]}]})",
         "level.json: object 'A', component 'Everything', field '_f': expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "_kind": "Boss"}]}]})",
         "field '_kind': expected one of \"Real\", \"Fake\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "_other": "Nope"}]}]})",
         "field '_other': no object 'Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything",
            "_tuning": {"_speed": []}}]}]})",
         "field '_tuning._speed': expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "_typo": 1}]}]})",
         "field '_typo': no such field"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B",
            "components": [{"type": "Everything", "_other": "A"}]}]}]})",
         "object 'A/B', component 'Everything', field '_other': object 'A' has no Everything"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nonsense"}]}]})",
         "level.json: object 'A': unknown component type 'Nonsense'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything",
            "_list": ["A", 5]}]}]})",
         "field '_list[1]': expected the path of an object, or null"},
        {"{\"objects\": [\n  {\"name\": }]}", "level.json: line 2, column 12: not valid JSON"},
    };
    for (const Case& c : cases) {
        const std::string error = Error(c.text);
        EXPECT_NE(error.find(c.expected), std::string::npos)
            << "expected: " << c.expected << "\n     got: " << error;
    }
}

TEST_F(SceneFiles, NumbersThatDoNotFitAreRefusedAndNamed) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each number breaks a different limit. 1e999 is too large even for a double, so it is refused
    // with its line and column. 4294967299 is 2^32 + 3 and would become 3 if cut to 32 bits;
    // -2147483649 is one below the smallest int. 1e39 fits a double but not a float, whose largest
    // value is about 3.4028e38. Vectors and scale report such a number as a wrong shape.
    const Case cases[] = {
        {"{\"objects\": [\n {\"name\": \"A\", \"position\": [0, 0, 1e999]}]}",
         "level.json: line 2, column 35: field 'position': the number 1e999 is too large"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "_i": 4294967299}]}]})",
         "field '_i': the number 4294967299 is out of range"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "_i": -2147483649}]}]})",
         "field '_i': the number -2147483649 is out of range"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "_f": 1e39}]}]})",
         "field '_f': the number 1e+39 does not fit a float"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "_v": [0, -1e39, 0]}]}]})",
         "field '_v': expected [x, y, z]"},
        {R"({"objects": [{"name": "A", "position": [0, 0, 1e39]}]})",
         "object 'A': \"position\" must be [x, y, z]"},
        {R"({"objects": [{"name": "A", "scale": 1e39}]})", "object 'A': \"scale\" must be"},
    };
    for (const Case& c : cases) {
        const std::string error = Error(c.text);
        EXPECT_NE(error.find(c.expected), std::string::npos)
            << "expected: " << c.expected << "\n     got: " << error;
    }

    // The other side of the limits: the smallest and largest int and floats just inside the range
    // must load unchanged, so a range check that is too strict fails here.
    Scene scene;
    BuildSceneFromText(scene, R"({"objects": [{"name": "A", "position": [0, 0, 3.4e38],
        "components": [{"type": "Everything", "_i": -2147483648, "_f": -3.4e38}]},
        {"name": "B", "components": [{"type": "Everything", "_i": 2147483647}]}]})",
                       "level.json");
    // Written as a subtraction because 2147483648 does not fit an int, so negating it would not
    // give an int constant.
    EXPECT_EQ(scene.Find("A")->GetComponent<Everything>()->i, -2147483647 - 1);
    EXPECT_EQ(scene.Find("A")->GetComponent<Everything>()->f, -3.4e38f);
    EXPECT_EQ(scene.Find("B")->GetComponent<Everything>()->i, 2147483647);
    EXPECT_EQ(scene.Find("A")->LocalPosition().z, 3.4e38f);
}

// A chain of objects, each the only child of the one before: {"name": "o1", "children": [...]}.
std::string NestedObjects(int depth) {
    std::string text = "{\"objects\": [";
    for (int i = 1; i <= depth; ++i)
        text +=
            "{\"name\": \"o" + std::to_string(i) + "\"" + (i < depth ? ", \"children\": [" : "");
    // Closes the innermost object, which has no children list. Each of the depth - 1 objects
    // around it then needs "]}", and the last "]}" ends the objects list and the root. Depth 2
    // gives {"objects": [{"name": "o1", "children": [{"name": "o2"}]}]}.
    text += "}";
    for (int i = 1; i < depth; ++i) text += "]}";
    return text + "]}";
}

TEST_F(SceneFiles, DeepTreesLoadUpToTheDepthLimitAndDeeperOnesAreRefused) {
    Scene scene;
    // Each object below the first adds two JSON levels, its own braces and its parent's children
    // list. 250 objects therefore make 2 + 250 + 249 = 501 levels, just under the limit of 512.
    BuildSceneFromText(scene, NestedObjects(250), "level.json");
    std::string path = "o1";
    for (int i = 2; i <= 250; ++i) path += "/o" + std::to_string(i);
    const GameObject* deepest = scene.Find(path);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->Path(), path);

    // Ten thousand levels once overflowed the stack; now the file is refused, the limit named.
    const std::string error = Error(NestedObjects(10000));
    // The text has no line breaks, so the line is 1; the column is left open because it depends on
    // where the reader gives up.
    EXPECT_NE(error.find("level.json: line 1, column "), std::string::npos) << error;
    EXPECT_NE(error.find("nest more than 512 levels deep"), std::string::npos) << error;
    // Plain arrays count towards the limit as well, even inside a component's field: 600 brackets
    // exceed it with an object tree only one deep.
    EXPECT_NE(Error("{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Everything\", "
                    "\"_numbers\": " +
                    std::string(600, '[') + std::string(600, ']') + "}]}]}")
                  .find("512 levels"),
              std::string::npos);
}

TEST_F(SceneFiles, EveryProblemIsReportedAndABrokenLoadKeepsTheRunningScene) {
    // Two bad fields in one component, a text for a float and a fraction for an int. Both must be
    // in the one message, so loading cannot stop at the first.
    const std::string error = Error(
        R"({"objects": [{"name": "A", "components": [{"type": "Everything", "_f": "x", "_i": 1.5}]}]})");
    EXPECT_NE(error.find("field '_f'"), std::string::npos);
    EXPECT_NE(error.find("field '_i'"), std::string::npos);

    Engine engine;
    engine.AddScene("good", [](Scene& s) { s.CreateObject("Keep"); });
    // The builder throws in the middle of LoadScene, since a name must be a text. Afterwards the
    // index is still 0 and "Keep" is still found, so the old scene may be given up only once the
    // new one is built.
    engine.AddScene("bad", [](Scene& s) {
        BuildSceneFromText(s, R"({"objects": [{"name": 5}]})", "bad.json");
    });
    engine.LoadScene(0);
    EXPECT_THROW(engine.LoadScene(1), SceneError);
    EXPECT_EQ(engine.ActiveSceneIndex(), 0);
    EXPECT_NE(engine.ActiveScene()->Find("Keep"), nullptr);
}

}  // namespace
