#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/scenefile/SceneFile.h"
#include "racers/StarController.h"

using namespace platform;
using game::StarController;

namespace {

constexpr float Frame = 0.02f;

// A racer carrying one star, tilted so that a spin about the world's up axis would show, with
// its view off the spin axis; the trail starts far from the view.
std::string RacerWithStar(bool starActive, float rotateSpeed) {
    return R"({"objects": [
      {"name": "Racer", "position": [0, 0, 5], "children": [
        {"name": "Star", "active": )" +
           std::string(starActive ? "true" : "false") + R"(, "position": [0, 2, 0],
         "rotation": [30, 0, 0],
         "components": [{"type": "StarController", "_effect": "Trail",
                         "_starView": "Racer/Star/View", "_rotateSpeed": )" +
           std::to_string(rotateSpeed) + R"(}],
         "children": [{"name": "View", "position": [1, 0, 0]}]}]},
      {"name": "Trail", "position": [100, 0, 0],
       "components": [{"type": "ParticleSystem", "_duration": 1}]}
    ]})";
}

class Stars : public ::testing::Test {
protected:
    void Load(bool starActive, float rotateSpeed) {
        app::RegisterGameComponents();
        const std::string text = RacerWithStar(starActive, rotateSpeed);
        world.reset();  // one engine at a time
        world = std::make_unique<testing_support::TestWorld>(
            [text](Scene& s) { BuildSceneFromText(s, text, "star.json"); });
        Scene& s = world->Scene();
        star = s.Find("Racer/Star")->GetComponent<StarController>();
        trail = s.Find("Trail")->GetComponent<ParticleSystem>();
        view = s.Find("Racer/Star/View");
    }
    bool Shown() const { return star->Owner().ActiveSelf(); }
    void ExpectTrailOnView() const {
        const Vector3 a = trail->Owner().Position(), b = view->Position();
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }

    std::unique_ptr<testing_support::TestWorld> world;
    StarController* star = nullptr;
    ParticleSystem* trail = nullptr;
    GameObject* view = nullptr;
};

TEST_F(Stars, ASecondShowRestartsTheEffectAndTheStarStaysOneFullRunFromIt) {
    Load(false, 90);
    world->Frames(1, Frame);
    ASSERT_FALSE(Shown());

    star->Show();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(trail->IsPlaying());
    world->Frames(10, Frame);  // 0.2 s
    EXPECT_NEAR(trail->Elapsed(), 0.2f, 1e-4f);

    star->Show();
    EXPECT_TRUE(trail->IsPlaying());
    EXPECT_NEAR(trail->Elapsed(), 0.0f, 1e-6f);

    world->Frames(49, Frame);  // 1.18 s after the first show, past a first run's end
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(trail->IsPlaying());

    world->Frames(2, Frame);  // 1.22 s after the first show, 1 s after the second
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(trail->IsPlaying());

    star->Show();  // a hidden star can be shown again
    EXPECT_TRUE(Shown());
    world->Frames(49, Frame);
    EXPECT_TRUE(Shown());
    world->Frames(2, Frame);
    EXPECT_FALSE(Shown());
}

TEST_F(Stars, SpinsAboutItsOwnUpAxisAndTheTrailFollowsTheView) {
    for (float speed : {0.0f, 90.0f, -45.0f}) {
        SCOPED_TRACE(speed);
        Load(true, speed);
        const Quaternion start = star->Owner().LocalRotation();

        world->Frames(30, Frame);  // 0.6 s
        const Quaternion expected = start * Quaternion::AngleAxis(speed * 0.6f, Vector3::Up());
        EXPECT_GT(std::fabs(Dot(star->Owner().LocalRotation(), expected)), 0.999999f);
        ExpectTrailOnView();

        star->Owner().Parent()->SetPosition({-3, 0, 40});  // the racer runs on
        world->Frames(1, Frame);
        ExpectTrailOnView();
    }
}

}  // namespace
