// The game's looks, as the engine's renderer draws them.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "RenderSupport.h"
#include "Support.h"
#include "app/runner/GameComponents.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/render/Looks.h"
#include "platform/render/MeshLibrary.h"

namespace {

using namespace platform;
using testing_support::DrawnFrame;
using testing_support::SameHue;
using testing_support::SetSceneField;
using testing_support::TestWorld;

const Color Background = testing_support::TestBackground;
using testing_support::AddTestCamera;
using testing_support::AddTestMesh;

// The topmost row of the frame that shows the racer's body colour.
int TopOfColour(const DrawnFrame& frame, const Color& color) {
    // Rows count down from the top, so a smaller result means higher on screen. Sampling every
    // second row and fourth column keeps the scan short, but a patch narrower than four pixels can
    // be missed.
    for (int y = 0; y < frame.height; y += 2)
        for (int x = 0; x < frame.width; x += 4)
            if (SameHue(frame.At(x, y), color, 0.2f)) return y;
    // No match gives one past the last row, which callers can tell from a real row.
    return frame.height;
}

// Every value of the field in the components of the type, anywhere in a scene file's objects and
// templates.
void CollectField(const nlohmann::json& node, const std::string& type, const std::string& field,
                  std::set<std::string>& out) {
    if (node.is_object()) {
        // A node without a type reads as an empty string and is passed over; a field that is not a
        // string throws.
        if (node.value("type", "") == type && node.contains(field))
            out.insert(node[field].get<std::string>());
        // Descends into matching nodes too, so objects nested at any depth are reached without
        // knowing the file's layout.
        for (const auto& item : node.items()) CollectField(item.value(), type, field, out);
    } else if (node.is_array()) {
        for (const auto& item : node) CollectField(item, type, field, out);
    }
}

class GameLooksTest : public testing_support::OffscreenTest {
protected:
    void SetUp() override {
        app::RegisterGameComponents();
        OffscreenTest::SetUp();
    }
};

}  // namespace

TEST(GameLooks, EveryMeshTheLevelNamesIsOneTheGameGivesOrTheEnginesCube) {
    // This test uses no fixture, so it registers the components itself.
    app::RegisterGameComponents();
    std::ifstream in(SNACK_ASSETS_DIR "/scenes/level.json");
    // A file that cannot be opened reads as empty input, and parse throws instead of giving an
    // empty scene.
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::set<std::string> meshes;
    CollectField(scene, "MeshRenderer", "_mesh", meshes);
    // Without this, a renamed type or field would leave the set empty and the loop would pass
    // having checked nothing.
    ASSERT_GE(meshes.size(), 5u);
    for (const std::string& mesh : meshes)
        EXPECT_TRUE(mesh == MeshLibrary::Cube || Looks::Meshes().count(mesh)) << mesh;
    EXPECT_TRUE(Looks::Meshes().at("Ground").liesOnGround);
    EXPECT_TRUE(Looks::Meshes().at("Track").liesOnGround);
    EXPECT_FALSE(Looks::Meshes().at("Racer").liesOnGround);
}

TEST_F(GameLooksTest, AJumpTriggerLiftsTheRacerModelAndItLandsAgain) {
    Animator* animator = nullptr;
    const Color blue(0.25f, 0.6f, 1, 1);
    TestWorld world([&](Scene& scene) {
        AddTestCamera(scene);
        GameObject* racer = scene.CreateObject("Racer");
        racer->SetLocalPosition({0, -1.5f, 9});
        animator = racer->AddComponent<Animator>();
        AddTestMesh(scene, "Racer", {0, 0, 0}, blue, racer);
    });
    world.Frames(1);
    const int standing = TopOfColour(Draw(world.engine), blue);
    // Stops here if no blue was found, since the later comparisons need a real starting row.
    ASSERT_LT(standing, Height);
    animator->SetTrigger("Jump");
    world.Frames(21);  // the top of the hop
    const int jumping = TopOfColour(Draw(world.engine), blue);
    // With standing at row 300, say, the hop must reach above row 240.
    EXPECT_LT(jumping, standing - 60);
    world.Frames(60);
    // Four rows of slack is two sampling steps of TopOfColour.
    EXPECT_NEAR(TopOfColour(Draw(world.engine), blue), standing, 4);
}
