#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "Support.h"
#include "app/runner/GameComponents.h"
#include "finish/FinishController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scenefile/SceneFile.h"
#include "racers/PlayerController.h"
#include "view/CameraController.h"

using namespace platform;
using game::CameraController;
using game::FinishController;
using game::PlayerController;

namespace {

const Vector3 Offset{1, 5, -10};
const Vector3 FinishOffset{0, 6, -6};
constexpr float FinishZOffset = 4;
constexpr float FinishRise = 3;
constexpr float FollowSpeed = 2;
constexpr float FinishFollowSpeed = 5;

// The player's racer stands where each test puts it: its object is inactive, so it neither runs
// nor steers, but it is the session's racer and can arrive at the finish.
const char* const CameraScene = R"({
  "objects": [
    {"name": "Finish", "position": [0, 0, 100], "components": [{"type": "FinishController"}]},
    {"name": "You", "active": false,
     "components": [{"type": "PlayerController", "_controlType": "Real"}, {"type": "BoxCollider"}]},
    {"name": "Session", "active": false,
     "components": [{"type": "GameController", "_realPlayer": "You"}]},
    {"name": "Camera", "position": [0, 5, -10],
    "components": [{"type": "CameraController", "_offset": [1, 5, -10], "_raceOffset": [1, 5, -10],
                    "_finishOffset": [0, 6, -6], "_finishZOffset": 4, "_finishRise": 3,
                    "_followSpeed": 2, "_finishFollowSpeed": 5}]}
  ]})";

class FollowCamera : public ::testing::Test {
protected:
    FollowCamera()
        : world([](Scene& scene) {
              app::RegisterGameComponents();
              BuildSceneFromText(scene, CameraScene, "camera.json");
          }) {
        world.Frames(1);  // the camera takes its racer and finish line
    }

    GameObject& Object(const std::string& path) { return *world.Scene().Find(path); }
    GameObject& Racer() { return Object("You"); }
    GameObject& CameraObject() { return Object("Camera"); }
    CameraController& Camera() { return *CameraObject().GetComponent<CameraController>(); }
    void Arrive() {
        FinishController::Instance()->TriggerEntered(*Racer().GetComponent<BoxCollider>());
    }
    void Lose() { Racer().GetComponent<PlayerController>()->EverythingVomitedEvent.Raise(); }
    void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    testing_support::TestWorld world;
};

// After the finish the camera takes its own offset, which grows with the racer too, and rises
// and moves along the track by amounts that do not.
TEST_F(FollowCamera, TheOffsetsGrowWithTheRacerButTheFinishRiseAndShiftDoNot) {
    struct Case {
        float scale;
        bool finished;
        Vector3 offset;
    };
    const Case cases[] = {
        {1, false, Offset},
        {2, false, Offset * 2},
        {0.5f, false, Offset * 0.5f},
        {1, true, FinishOffset + Vector3(0, FinishRise, FinishZOffset)},
        {2, true, FinishOffset * 2 + Vector3(0, FinishRise, FinishZOffset)},
        {3, true, FinishOffset * 3 + Vector3(0, FinishRise, FinishZOffset)},
    };
    Racer().SetPosition({2, 0, 30});
    for (const Case& c : cases) {
        if (c.finished && !FinishController::Instance()->RealPlayerEnteredFinish()) Arrive();
        Racer().SetLocalScale(Vector3::One() * c.scale);
        ExpectNear(Camera().CurrentOffset(), c.offset);
        ExpectNear(Camera().TargetPosition(), Vector3(2, 0, 30) + c.offset);
    }
}

// In the race a bigger racer is seen from higher and more steeply, the offset still growing with
// its size; at the arrival the finish framing takes over.
TEST_F(FollowCamera, InTheRaceTheOffsetAndPitchGoWithTheRacersSize) {
    using testing_support::SetSceneField;
    SetSceneField(Camera(), "_raceOffset", Vector3(0, 4, -8));
    SetSceneField(Camera(), "_bigOffset", Vector3(0, 8, -4));
    SetSceneField(Camera(), "_racePitch", 20.0f);
    SetSceneField(Camera(), "_bigPitch", 50.0f);
    SetSceneField(Camera(), "_bigScale", 5.0f);
    SetSceneField(Camera(), "_sidewaysFollow", 0.5f);
    const struct {
        float scale;
        Vector3 offset;
        float pitch;
    } cases[] = {
        {1, {0, 4, -8}, 20},   {0.5f, {0, 2, -4}, 20}, {3, {0, 18, -18}, 35},
        {5, {0, 40, -20}, 50}, {8, {0, 64, -32}, 50},
    };
    Racer().SetPosition({4, 0, 30});
    for (const auto& c : cases) {
        Racer().SetLocalScale(Vector3::One() * c.scale);
        ExpectNear(Camera().CurrentOffset(), c.offset);
        // Half the racer's sideways place: the far side of the track stays in view.
        ExpectNear(Camera().TargetPosition(), Vector3(2, 0, 30) + c.offset);
        world.Frames(1);
        EXPECT_NEAR(CameraObject().Rotation().EulerAngles().x, c.pitch, 1e-3f) << c.scale;
    }
    // After the arrival the view turns back to the scene's own pitch (level here), at 30 degrees
    // a second: half a degree in a frame, all of the 50 in 100 frames.
    Arrive();
    Racer().SetLocalScale(Vector3::One() * 2);
    ExpectNear(Camera().CurrentOffset(), FinishOffset * 2 + Vector3(0, FinishRise, FinishZOffset));
    world.Frames(1);
    EXPECT_NEAR(CameraObject().Rotation().EulerAngles().x, 49.5f, 1e-2f);
    world.Frames(99);
    EXPECT_NEAR(Angle(CameraObject().Rotation(), Quaternion::Identity()), 0, 1e-2f);
}

TEST_F(FollowCamera, TheFollowSpeedSwitchesAtTheArrivalAndOutlivesTheRacer) {
    EXPECT_EQ(Camera().CurrentFollowSpeed(), FollowSpeed);
    Arrive();
    EXPECT_EQ(Camera().CurrentFollowSpeed(), FinishFollowSpeed);
    world.Scene().Destroy(Racer());
    world.Frames(1);
    EXPECT_EQ(Camera().CurrentFollowSpeed(), FinishFollowSpeed);
}

TEST_F(FollowCamera, ItGlidesToTheTargetButTakesTheRacersSidewaysMoveAtOnce) {
    Racer().SetPosition({0, 0, 20});
    world.Frames(600);
    const Vector3 settled = CameraObject().Position();
    EXPECT_NEAR(settled.y, Offset.y, 1e-3f);
    EXPECT_NEAR(settled.z, 20 + Offset.z, 1e-3f);
    // Each frame's smoothing starts from the racer's own x, so the sideways part of the offset
    // is only ever approached by one frame's share.
    const float sideways = settled.x;
    EXPECT_GT(sideways, 0);
    EXPECT_LT(sideways, Offset.x / 2);

    Racer().SetPosition({3, 0, 23});
    world.Frames(1);
    const Vector3 camera = CameraObject().Position();
    EXPECT_NEAR(camera.x, 3 + sideways, 1e-3f);
    EXPECT_GT(camera.z, settled.z);
    EXPECT_LT(camera.z, settled.z + 0.5f);  // along the track it lags
}

TEST_F(FollowCamera, TheFinishSpeedCatchesUpFasterThanTheRaceSpeed) {
    // The same jump of the target, once racing and once after the arrival: the finish speed
    // covers more of it in the same time.
    auto coveredAfterJump = [&](float z) {
        Racer().SetPosition({0, 0, z});
        world.Frames(600);
        const float start = CameraObject().Position().z;
        Racer().SetPosition({0, 0, z + 10});
        world.Frames(10);
        return CameraObject().Position().z - start;
    };
    const float racing = coveredAfterJump(0);
    Arrive();
    const float finished = coveredAfterJump(50);
    EXPECT_GT(finished, racing + 1);
    EXPECT_LT(racing, 10);
}

TEST_F(FollowCamera, AfterTheLossTheCameraSettlesOneRacerSizeTowardWhereItWasHeading) {
    Racer().SetPosition({0, 0, 20});
    Racer().SetLocalScale({2, 2, 2});
    const Vector3 camera{0, 10, -4};
    CameraObject().SetPosition(camera);
    const Vector3 heading = Vector3(2, 10, 0) - camera;  // toward the target
    Lose();
    const Vector3 losePosition = camera + heading / heading.Length() * 2;
    ExpectNear(Camera().TargetPosition(), losePosition);

    // The racer runs on and grows; the target no longer follows it.
    Racer().SetPosition({0, 0, 80});
    Racer().SetLocalScale({3, 3, 3});
    ExpectNear(Camera().TargetPosition(), losePosition);
    world.Frames(600);
    EXPECT_NEAR(CameraObject().Position().y, losePosition.y, 1e-3f);
    EXPECT_NEAR(CameraObject().Position().z, losePosition.z, 1e-3f);

    // Once the racer is gone the smoothing starts from the camera's own x and settles there too.
    world.Scene().Destroy(Racer());
    world.Frames(600);
    ExpectNear(CameraObject().Position(), losePosition, 1e-3f);
}

TEST_F(FollowCamera, ACameraAlreadyAtItsTargetLosesInPlace) {
    Racer().SetPosition({0, 0, 20});
    const Vector3 target = Camera().TargetPosition();
    CameraObject().SetPosition(target);
    Lose();
    ExpectNear(Camera().TargetPosition(), target, 0);
}

}  // namespace
