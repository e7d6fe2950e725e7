#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support.h"
#include "app/hosts/AheadVisibility.h"
#include "app/runner/GameComponents.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/scenefile/SceneFile.h"

using namespace platform;

namespace {

// A camera low behind the player's racer, one item 3.5 units in front of the racer's body, one
// 31 units ahead and one behind (neither counted), and a rival parked out of the way; each case
// moves the bodies and sets how opaque they are drawn.
const char* const AheadScene = R"({
  "objects": [
    {"name": "Camera", "position": [0, 1.2, -6],
     "components": [{"type": "Camera", "_fieldOfView": 60, "_far": 400}]},
    {"name": "You",
     "components": [{"type": "PlayerController", "_controlType": "Real"}],
     "children": [{"name": "Model", "components": [{"type": "MeshRenderer", "_mesh": "Racer",
                    "_materials": [{"_name": "Body", "_color": [0.2, 0.6, 1, 1]}]}]}]},
    {"name": "Rival", "position": [-40, 0, 0],
     "components": [{"type": "PlayerController", "_controlType": "Fake"}],
     "children": [{"name": "Model", "components": [{"type": "MeshRenderer", "_mesh": "Racer",
                    "_materials": [{"_name": "Body", "_color": [1, 0.5, 0, 1]}]}]}]},
    {"name": "Item", "position": [0, 0.3, 4], "scale": 0.6,
     "components": [{"type": "FoodController"}]},
    {"name": "FarItem", "position": [0, 0.3, 32], "scale": 0.6,
     "components": [{"type": "FoodController"}]},
    {"name": "PassedItem", "position": [0, 0.3, -3], "scale": 0.6,
     "components": [{"type": "FoodController"}]}
  ]})";

class AheadView : public ::testing::Test {
protected:
    AheadView()
        : world([](Scene& scene) {
              app::RegisterGameComponents();
              BuildSceneFromText(scene, AheadScene, "ahead.json");
          }) {
        camera().SetFocus(&Object("You"));
    }

    GameObject& Object(const std::string& path) { return *world.Scene().Find(path); }
    Camera& camera() { return *Object("Camera").GetComponent<Camera>(); }
    void SetAlpha(const std::string& racer, float alpha) {
        Object(racer + "/Model").GetComponent<MeshRenderer>()->MaterialAt(0).color.a = alpha;
    }
    void AddFrame() { ahead.AddFrame(world.Scene(), camera(), 390, 844); }

    testing_support::TestWorld world;
    app::AheadVisibility ahead;
};

TEST_F(AheadView, AnItemIsHiddenOnlyByABodyInTheWayAndDrawnOpaque) {
    const struct {
        const char* name;
        float youX, youAlpha;
        Vector3 rival;
        float rivalAlpha;
        float least, most;  // the item's share in view
    } cases[] = {
        {"the racer right behind it", 0, 1, {-40, 0, 0}, 1, 0, 0},
        {"the racer beside it", 3, 1, {-40, 0, 0}, 1, 1, 1},
        {"the racer covering half of it", 0.5f, 1, {-40, 0, 0}, 1, 0.25f, 0.75f},
        {"the racer drawn see-through", 0, 0.35f, {-40, 0, 0}, 1, 1, 1},
        {"an opaque rival in front", 3, 1, {0, 0, 2}, 1, 0, 0},
        {"a see-through rival in front", 3, 1, {0, 0, 2}, 0.3f, 1, 1},
    };
    for (const auto& c : cases) {
        ahead = app::AheadVisibility();
        Object("You").SetPosition({c.youX, 0, 0});
        SetAlpha("You", c.youAlpha);
        Object("Rival").SetPosition(c.rival);
        SetAlpha("Rival", c.rivalAlpha);
        AddFrame();
        const std::vector<float> shares = ahead.ItemShares();
        ASSERT_EQ(shares.size(), 1u) << c.name;  // neither the far item nor the passed one
        EXPECT_GE(shares[0], c.least) << c.name;
        EXPECT_LE(shares[0], c.most) << c.name;
    }
}

TEST_F(AheadView, AnItemsShareIsAveragedOverTheFramesItWasAhead) {
    EXPECT_EQ(ahead.Report(), "");  // nothing measured, no line
    AddFrame();                     // hidden right behind the racer
    Object("You").SetPosition({3, 0, 0});
    AddFrame();  // in full view
    EXPECT_EQ(ahead.Report(), "ahead visible: min 0.500 p10 0.500 mean 0.500");
    // Eaten: its average is final, and a frame without it changes nothing.
    world.Scene().Destroy(Object("Item"));
    world.Scene().FlushDestroys();
    AddFrame();
    EXPECT_EQ(ahead.Report(), "ahead visible: min 0.500 p10 0.500 mean 0.500");
}

TEST_F(AheadView, AnItemOffTheScreenIsNotSeen) {
    Object("You").SetPosition({3, 0, 0});
    Object("Camera").SetRotation(Quaternion::Euler(0, 90, 0));  // looking across the track
    AddFrame();
    EXPECT_EQ(ahead.Report(), "ahead visible: min 0.000 p10 0.000 mean 0.000");
}

}  // namespace
