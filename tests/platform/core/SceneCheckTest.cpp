/*
 * Checks the problems reported for a scene's set-up, above all layers that components look for but
 * no object is on. ProblemsOf builds a scene from JSON text and returns the messages of
 * CheckSceneSetup. Looker is the component under check: its fields, filled from that text, supply
 * both the layers it looks for and a problem of its own. Whole lists of messages are compared, so
 * an extra message, a lost one or a changed order fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneCheck.h"
#include "platform/scenefile/SceneFile.h"

using namespace platform;

namespace {

// A component whose rays look for the layers it is given, and that reports a set-up problem
// when it is given one.
class Looker : public Component {
public:
    std::vector<std::string> looksFor;
    std::string problem;
    void Fields(FieldVisitor& v) override {
        Field(v, "_looksFor", looksFor);
        Field(v, "_problem", problem);
    }
    // An empty problem counts as none, so texts that leave out "_problem" test the layers alone.
    void CheckSetup(std::vector<std::string>& problems) const override {
        if (!problem.empty()) problems.push_back(problem);
    }
    // Appends to names, keeping what is already in it.
    void LayersLookedFor(std::vector<std::string>& names) const override {
        names.insert(names.end(), looksFor.begin(), looksFor.end());
    }
};

// Looker has to be registered before the text is built, since the text refers to it by type name.
// "walls.json" only labels the messages; the scene comes from the string.
std::vector<std::string> ProblemsOf(const std::string& text) {
    ComponentRegistry::Register<Looker>("Looker");
    Scene scene;
    BuildSceneFromText(scene, text, "walls.json");
    return CheckSceneSetup(scene, "walls.json");
}

struct LayerCase {
    const char* name;
    const char* objects;  // besides the looker, which looks for "CheckedWalls"
    bool refused;
};

// The instantiation below runs these tests as "Cases/LayersLookedFor", which keeps them apart from
// the plain tests that use the same suite name.
class LayersLookedFor : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayersLookedFor, AreRefusedWhenNoObjectOfTheSceneIsOnThem) {
    const LayerCase c = GetParam();
    // A refusal must therefore rest on the objects of this scene, not on whether the name is
    // known.
    Layers::IndexOf("CheckedWalls");  // the layer exists, as another scene would have made it
    // The case's piece goes between the looker and the closing "]}". It starts with a comma to add
    // an object, or with "]" to end the objects and open "templates", whose array the same "]}"
    // then closes.
    const std::string text = std::string(R"({"objects": [{"name": "Eyes", "components": [
          {"type": "Looker", "_looksFor": ["CheckedWalls"]}]})") +
                             c.objects + "]}";
    const std::vector<std::string> problems = ProblemsOf(text);
    if (!c.refused) {
        EXPECT_EQ(problems, std::vector<std::string>{});
        return;
    }
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "walls.json: object 'Eyes', component 'Looker': It looks for the "
                            "layer \"CheckedWalls\", which no object of the scene is on."}));
}

// Inactive objects and children of templates count as being on their layer, as they can be
// switched on or copied later. One missing letter makes a different layer.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayersLookedFor,
    ::testing::Values(LayerCase{"OnAnObject", R"(, {"name": "Wall", "layer": "CheckedWalls"})",
                                false},
                      LayerCase{"OnAnInactiveChild",
                                R"(, {"name": "Track", "children": [
                      {"name": "Wall", "layer": "CheckedWalls", "active": false}]})",
                                false},
                      LayerCase{"OnATemplatesChild",
                                R"(], "templates": [{"name": "Piece", "children": [
                      {"name": "Wall", "layer": "CheckedWalls"}]})",
                                false},
                      LayerCase{"Misspelt", R"(, {"name": "Wall", "layer": "CheckedWals"})", true},
                      LayerCase{"OnNoObject", R"(, {"name": "Wall"})", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayersLookedFor, ANameNoSceneHasEverUsedIsRefusedAndDefaultIsOnEveryPlainObject) {
    // Eyes names no layer and so is on Default itself, which leaves only the second name to
    // report.
    EXPECT_EQ(ProblemsOf(R"({"objects": [{"name": "Eyes", "components": [
        {"type": "Looker", "_looksFor": ["Default", "NamedByNoSceneAtAll"]}]}]})"),
              (std::vector<std::string>{
                  "walls.json: object 'Eyes', component 'Looker': It looks for the layer "
                  "\"NamedByNoSceneAtAll\", which no object of the scene is on."}));
}

// Every problem of the scene is reported at once, each component's in its order: its own
// set-up problems, then the layers it looks for in vain.
TEST(LayersLookedFor, AreReportedTogetherWithEveryOtherProblemOfTheScene) {
    // Left stands on CheckedFloor itself, so of its three layers only the roof and the sky are
    // missing. Right looks for the roof too and gets its own message: problems are listed for each
    // component, not once for each layer.
    EXPECT_EQ(ProblemsOf(R"({"objects": [
        {"name": "Left", "layer": "CheckedFloor", "components": [
          {"type": "Looker", "_looksFor": ["CheckedRoof", "CheckedFloor", "CheckedSky"],
           "_problem": "It has no eyes."}]},
        {"name": "Right", "components": [
          {"type": "Looker", "_looksFor": ["CheckedRoof"]}]}]})"),
              (std::vector<std::string>{
                  "walls.json: object 'Left', component 'Looker': It has no eyes.",
                  "walls.json: object 'Left', component 'Looker': It looks for the layer "
                  "\"CheckedRoof\", which no object of the scene is on.",
                  "walls.json: object 'Left', component 'Looker': It looks for the layer "
                  "\"CheckedSky\", which no object of the scene is on.",
                  "walls.json: object 'Right', component 'Looker': It looks for the layer "
                  "\"CheckedRoof\", which no object of the scene is on."}));
}

}  // namespace
