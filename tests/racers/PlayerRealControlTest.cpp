#include <gtest/gtest.h>

#include "GameFixture.h"
#include "platform/storage/Settings.h"
#include "racers/PlayerRealControl.h"

namespace {

using namespace platform;
using game::PlayerController;
using game::PlayerControlType;
using game::PlayerRealControl;
using testing_support::GameSceneOptions;
using testing_support::GameWorld;

constexpr float Step = Engine::PhysicsStepLength;

// The touch control with its shared state readable.
class ProbedRealControl : public PlayerRealControl {
public:
    using PlayerRealControl::PlayerRealControl;
    float TargetX() const { return _targetX; }
    float LastTargetX() const { return _lastTargetX; }
    float TargetMovement() const { return _targetMovement; }
};

GameSceneOptions FinishOptions() {
    GameSceneOptions options;
    options.racers = {PlayerControlType::Real, PlayerControlType::Fake};
    options.stars = false;
    options.session = true;  // the finish line knows the player's racer through the session
    options.moveFinishSpeed = 40;
    options.finishZ = 5;
    options.finishTargetZ = 8;
    options.multiplierPointX = -1;
    options.multiplierPointZ = 12;
    return options;
}

// The player's racer held still (no control of its own) and driven by a probed touch control:
// each Frame samples the queued input and then runs the control's per-frame update.
struct TouchWorld {
    explicit TouchWorld(GameSceneOptions options = FinishOptions()) : game(std::move(options)) {
        for (const auto& racer : game.pieces.racers) racer->SetEnabled(false);
        game.pieces.finishTargets[0]->SetLocalPosition(Vector3(1.5f, 0, 8));
        game.Frames(1, Step);
        control = std::make_unique<ProbedRealControl>(racer().RealControlSettings(), racer());
        countingMultipliers = control->GoToMultiplierEvent.Connect([this] { ++goToMultiplier; });
        countingFinishes = control->MoveFinishedEvent.Connect([this] { ++moveFinished; });
    }
    PlayerController& racer() { return game.Real(); }
    void Frame() {
        game.Frames(1, Step);
        racer().UpdateEvent.Raise();
    }
    void Press(float x) {
        game.input->Press(x, 900);
        Frame();
    }
    void Move(float x) {
        game.input->Move(x, 900);
        Frame();
    }
    void Release() {
        game.input->Release();
        Frame();
    }
    void Arrive(PlayerController& racer) {
        game.pieces.finish->TriggerEntered(*racer.GetComponent<Collider>());
    }
    void PlaceAt(float z) {
        racer().Owner().SetLocalPosition(Vector3(racer().Owner().Position().x, 1, z));
    }

    GameWorld game;
    std::unique_ptr<ProbedRealControl> control;
    int goToMultiplier = 0;
    int moveFinished = 0;
    Connection countingMultipliers;
    Connection countingFinishes;
};

struct DeadZoneCase {
    int screenWidth;
    float dx;
    bool moves;
};

TEST(PlayerRealControlTest, ADragMovesTheTargetOnlyBeyondOnePercentOfTheScreenRoundedUp) {
    const DeadZoneCase cases[] = {
        {1080, 11, false}, {1080, 12, true}, {1080, -11, false},
        {1080, -12, true}, {720, 8, false},  {720, 9, true},
        {1000, 10, false}, {1000, 11, true}, {1080, 0, false},
    };
    for (const DeadZoneCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenWidth << " px, dx " << c.dx);
        TouchWorld world;
        world.game.input->SetScreen(c.screenWidth, 1920);
        world.Press(400);
        world.Move(400 + c.dx);
        // Beyond the dead zone the whole displacement counts, dead zone included.
        const float expected = c.moves ? c.dx / c.screenWidth * 6 : 0;
        EXPECT_FLOAT_EQ(world.control->TargetX(), expected);
    }
}

struct GainCase {
    float size;
    float dx;
    float expected;
};

TEST(PlayerRealControlTest, TheDragGainGrowsWithTheRacersSizeAndStaysInsideTheBorders) {
    const GainCase cases[] = {
        {1, 108, 0.6f},
        {2, 108, 1.2f},
        {1, 1080, 3.5f},   // six sizes would be 6: clamped to 4 - 0.5
        {3, -540, -2.5f},  // -9: clamped to -4 + 1.5
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " dx " << c.dx);
        TouchWorld world;
        world.racer().Owner().SetLocalScale(Vector3(c.size, c.size, c.size));
        world.Press(540);
        world.Move(540 + c.dx);
        EXPECT_FLOAT_EQ(world.control->TargetX(), c.expected);
    }
}

TEST(PlayerRealControlTest, EachDragAddsToWhereThePreviousOneEnded) {
    TouchWorld world;
    world.Press(540);
    world.Move(660);
    const float afterFirst = 120.0f / 1080 * 6;
    EXPECT_FLOAT_EQ(world.control->TargetX(), afterFirst);
    world.Move(545);  // back inside the dead zone: the target stays where it was
    EXPECT_FLOAT_EQ(world.control->TargetX(), afterFirst);
    EXPECT_EQ(world.control->LastTargetX(), 0);
    world.Release();
    EXPECT_FLOAT_EQ(world.control->LastTargetX(), afterFirst);

    world.Press(200);
    world.Move(92);
    EXPECT_FLOAT_EQ(world.control->TargetX(), afterFirst - 0.6f);
    world.Move(205);  // within the dead zone of the press point: unchanged
    EXPECT_FLOAT_EQ(world.control->TargetX(), afterFirst - 0.6f);
    world.Release();

    world.Press(300);
    world.Move(305);
    world.Release();  // a drag that never left the dead zone changes nothing
    EXPECT_FLOAT_EQ(world.control->TargetX(), afterFirst - 0.6f);
    EXPECT_FLOAT_EQ(world.control->LastTargetX(), afterFirst - 0.6f);
}

TEST(PlayerRealControlTest, APressAndAReleaseInOneFrameHandleOnlyThePress) {
    TouchWorld world;
    world.Press(540);
    world.Move(648);
    ASSERT_FLOAT_EQ(world.control->TargetX(), 0.6f);
    world.game.input->Press(100, 900);
    world.game.input->Release();
    world.Frame();
    EXPECT_FLOAT_EQ(world.control->TargetX(), 0.6f);
    EXPECT_EQ(world.control->LastTargetX(), 0);  // the release was not processed
    world.Frame();
    world.Frame();
    EXPECT_EQ(world.control->LastTargetX(), 0);

    world.Press(540);
    world.Move(648);  // continues from the last processed release, not from 0.6
    EXPECT_FLOAT_EQ(world.control->TargetX(), 0.6f);
}

TEST(PlayerRealControlTest, TheFinishTakesTheSteeringAwayAndAbandonsTheDrag) {
    TouchWorld world;
    world.Press(540);
    world.Move(700);
    ASSERT_GT(world.control->TargetX(), 0.5f);
    world.Arrive(world.racer());
    world.Move(900);  // the first update after the arrival takes over instead
    EXPECT_EQ(world.control->TargetX(), 1.5f);
    EXPECT_FLOAT_EQ(world.control->TargetMovement(), 40);
    world.Release();
    world.Press(100);
    world.Move(900);
    EXPECT_EQ(world.control->TargetX(), 1.5f);
    EXPECT_EQ(world.control->LastTargetX(), 0);
}

TEST(PlayerRealControlTest, TheBoostAtTheTakeOverLastsUntilTheStop) {
    TouchWorld world;
    world.racer().Eat(0);
    world.Arrive(world.racer());
    world.Frame();
    EXPECT_FLOAT_EQ(world.control->Movement(), 70);  // 1.75 x 40
    for (int i = 0; i < 100; ++i) world.Frame();     // the boost itself ends after 1 s
    EXPECT_FLOAT_EQ(world.control->Movement(), 70);
}

struct DecisionCase {
    const char* name;
    bool rivalBeforeTheUpdate;
    bool rivalAfterTheUpdate;
    bool toMultiplier;
};

TEST(PlayerRealControlTest, TheMultiplierRunIsDecidedAtTheFirstUpdateAfterTheArrival) {
    const DecisionCase cases[] = {
        {"alone", false, false, true},
        {"a rival between the arrival and the update", true, false, false},
        {"a rival after the update", false, true, true},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TouchWorld world;
        PlayerController& rival = world.game.Fake(0);
        world.Arrive(world.racer());
        if (c.rivalBeforeTheUpdate) world.Arrive(rival);
        world.Frame();
        world.control->Movement();  // what the racer's physics step reads
        if (c.rivalAfterTheUpdate) world.Arrive(rival);
        EXPECT_EQ(world.control->TargetX(), 1.5f);

        world.PlaceAt(7.9f);
        world.Frame();
        EXPECT_EQ(world.goToMultiplier, 0);
        EXPECT_FLOAT_EQ(world.control->TargetMovement(), 40);
        world.PlaceAt(8);  // reached the finish target's z
        world.Frame();
        EXPECT_EQ(world.goToMultiplier, c.toMultiplier ? 1 : 0);
        if (c.toMultiplier) {
            EXPECT_EQ(world.control->TargetX(), -1);
            EXPECT_FLOAT_EQ(world.control->TargetMovement(), 40);
            world.PlaceAt(12);
            world.Frame();
        }
        EXPECT_EQ(world.control->TargetMovement(), 0);
        EXPECT_EQ(world.moveFinished, 0);
        world.control->Movement();
        world.Frame();
        EXPECT_EQ(world.moveFinished, 1);
        EXPECT_EQ(world.goToMultiplier, c.toMultiplier ? 1 : 0);
        for (int i = 0; i < 10; ++i) world.Frame();
        EXPECT_EQ(world.moveFinished, 1);
    }
}

TEST(PlayerRealControlTest, TheStopWaitsForAPhysicsStepToReadTheZeroMovement) {
    TouchWorld world;
    world.Arrive(world.game.Fake(0));
    world.Arrive(world.racer());
    world.Frame();
    world.control->Movement();
    world.PlaceAt(9);
    world.Frame();
    ASSERT_EQ(world.control->TargetMovement(), 0);
    for (int i = 0; i < 5; ++i) world.Frame();
    EXPECT_EQ(world.moveFinished, 0);  // the racer has not been told to stop yet
    world.control->Movement();
    EXPECT_EQ(world.moveFinished, 0);
    world.Frame();
    EXPECT_EQ(world.moveFinished, 1);
}

// The whole finish on a running racer: it rolls through the multiplier arcs when it arrives
// alone, stops at its own point when a rival was first, and the session then shows the win.
struct FinishRunCase {
    const char* name;
    bool rivalFirst;
    float stopZ;
    float stopX;
};

TEST(PlayerRealControlTest, TheWinningRacerRunsOnToTheMultiplierPointAndStops) {
    const FinishRunCase cases[] = {
        {"alone", false, 12, -1},
        {"after a rival", true, 8, 1.5f},
    };
    for (const FinishRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameSceneOptions options = FinishOptions();
        options.moveFinishSpeed = 250;
        options.xFinishSpeed = 2;
        GameWorld game(options);
        game.pieces.finishTargets[0]->SetLocalPosition(Vector3(1.5f, 0, 8));
        PlayerController& real = game.Real();
        PlayerController& rival = game.Fake(0);
        rival.Owner().SetLocalPosition(Vector3(-2, 1, c.rivalFirst ? 4 : -30));
        ASSERT_TRUE(game.RunUntil([&] { return real.MovementFinished(); }, 800));

        const Vector3 stop = real.Owner().Position();
        EXPECT_GE(stop.z, c.stopZ);
        EXPECT_LT(stop.z, c.stopZ + 0.25f);
        EXPECT_NEAR(stop.x, c.stopX, 0.05f);
        Animator& animator = *real.GetComponent<Animator>();
        EXPECT_EQ(animator.TriggerCount("Roll"), c.rivalFirst ? 0 : 1);
        EXPECT_EQ(animator.TriggerCount("Jump"), 1);
        EXPECT_EQ(game.pieces.finish->OtherEntered(), c.rivalFirst);

        game.Frames(30, Step);
        EXPECT_NEAR(real.Owner().Position().z, stop.z, 1e-3f);
        EXPECT_TRUE(Equal(real.Owner().Rotation(), Quaternion::Euler(0, 180, 0)));
        EXPECT_TRUE(game.pieces.winUI->Owner().ActiveSelf());
        EXPECT_FALSE(game.pieces.loseUI->Owner().ActiveSelf());
        EXPECT_EQ(Store::GetInt("LevelNum", 1), 2);
    }
}

// After the take-over no per-frame update computes the movement again, so a push on the way must
// not leave the racer standing short of its point: that froze a won level with no win screen.
struct FinishPushCase {
    const char* name;
    float pushAtZ;
    bool pushedForward;  // by a position behind it, across the finish line
};

TEST(PlayerRealControlTest, APushOnTheFinishDriveDelaysTheArrivalButNeverStopsIt) {
    const FinishPushCase cases[] = {
        {"pushed forward across the line", 4.5f, true},
        {"pushed back on the way to the multiplier point", 9.5f, false},
    };
    for (const FinishPushCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameSceneOptions options = FinishOptions();
        options.moveFinishSpeed = 250;
        options.xFinishSpeed = 2;
        GameWorld game(options);
        PlayerController& real = game.Real();
        game.Fake(0).Owner().SetLocalPosition(Vector3(-2, 1, -30));
        real.Eat(1);  // size 1.5: a damage leaves 1.2, pushed but still racing
        ASSERT_TRUE(game.RunUntil([&] { return real.Owner().Position().z >= c.pushAtZ; }, 400));
        const Vector3 racer = real.Owner().Position();
        if (c.pushedForward)
            real.ReceiveDamage(racer - Vector3(0, 0, 1));
        else
            real.ReceiveDamage();
        ASSERT_GE(real.TargetScale().z, 1);  // survived the damage
        ASSERT_TRUE(
            game.RunUntil([&] { return game.pieces.finish->RealPlayerEnteredFinish(); }, 100));

        ASSERT_TRUE(game.RunUntil([&] { return real.MovementFinished(); }, 800));
        EXPECT_GE(real.Owner().Position().z, 12);
        game.Frames(30, Step);
        EXPECT_TRUE(game.pieces.winUI->Owner().ActiveSelf());
    }
}

TEST(PlayerRealControlTest, APushDuringTheStopLeavesTheMovementAtZero) {
    TouchWorld world;
    world.Arrive(world.game.Fake(0));
    world.Arrive(world.racer());
    world.Frame();
    world.control->ResetMovement();  // on the drive: the drive's movement comes back
    EXPECT_FLOAT_EQ(world.control->TargetMovement(), 40);
    world.control->Movement();
    world.PlaceAt(9);
    world.Frame();
    ASSERT_EQ(world.control->TargetMovement(), 0);
    world.control->ResetMovement();
    EXPECT_EQ(world.control->TargetMovement(), 0);
    world.control->Movement();
    world.Frame();
    EXPECT_EQ(world.moveFinished, 1);
}

TEST(PlayerRealControlTest, ADragSteersTheRunningRacerSmoothlyToItsTarget) {
    GameSceneOptions options;
    options.racers = {PlayerControlType::Real};
    options.session = false;
    GameWorld game(options);
    PlayerController& real = game.Real();
    game.Frames(5, Step);
    game.input->Press(540, 900);
    game.Frames(1, Step);
    game.input->Move(756, 900);  // a fifth of the screen: 1.2 at size 1
    game.Frames(2, Step);
    EXPECT_GT(real.Owner().Position().x, 0.0f);
    EXPECT_LT(real.Owner().Position().x, 0.3f);
    game.Frames(150, Step);
    EXPECT_NEAR(real.Owner().Position().x, 1.2f, 0.01f);
    game.input->Release();
    game.Frames(1, Step);
    game.input->Press(540, 900);
    game.Frames(1, Step);
    game.input->Move(432, 900);  // back by a tenth of the screen: 0.6
    game.Frames(150, Step);
    EXPECT_NEAR(real.Owner().Position().x, 0.6f, 0.01f);
}

}  // namespace
