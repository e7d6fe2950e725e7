#include <gtest/gtest.h>

#include "GameFixture.h"
#include "racers/PlayerControlBase.h"

namespace {

using namespace platform;
using game::PlayerControlBase;
using game::PlayerController;
using game::PlayerControlType;
using testing_support::GameSceneOptions;
using testing_support::GameWorld;

constexpr float Step = Engine::PhysicsStepLength;

// A control that steers nowhere by itself, so that the shared movement model can be driven and
// read directly.
class TestControl : public PlayerControlBase {
public:
    TestControl(game::PlayerControlSettingsBase& settings, PlayerController& player)
        : PlayerControlBase(settings, player) {}

    void SetTargetX(float x) { _targetX = x; }
    float TargetX() const { return _targetX; }
    float CurrentX() const { return _currentX; }
    float TargetMovement() const { return _targetMovement; }
    float EatEffectSize() const { return _eatEffectSize; }
    float Clamp(float x) const { return ClampXInsideBorders(x); }
    int starts = 0;

protected:
    void OnStart() override { ++starts; }
};

// A scene whose one racer is held still (its component disabled, so it creates no control of
// its own) and driven by a TestControl through its events.
struct ControlWorld {
    explicit ControlWorld(GameSceneOptions options = Options()) : game(std::move(options)) {
        racer().SetEnabled(false);
        game.Frames(1, Step);  // the frame time, and so Time::DeltaTime(), is now one step
        control = std::make_unique<TestControl>(racer().RealControlSettings(), racer());
    }
    static GameSceneOptions Options() {
        GameSceneOptions options;
        options.racers = {PlayerControlType::Real};
        options.session = false;
        options.stars = false;
        options.moveSpeed = 100;
        options.xSpeed = 0.5f;
        options.moveFinishSpeed = 40;
        options.xFinishSpeed = 2;
        return options;
    }
    PlayerController& racer() { return game.Real(); }
    void Update() { racer().UpdateEvent.Raise(); }
    void SetSize(float size) { racer().Owner().SetLocalScale(Vector3(size, size, size)); }
    void EnterFinish() {
        game.pieces.finish->TriggerEntered(*racer().GetComponent<Collider>());
        ASSERT_TRUE(game.pieces.finish->WasPlayerEntered(&racer()));
    }

    GameWorld game;
    std::unique_ptr<TestControl> control;
};

TEST(PlayerControlBaseTest, TheStartEventRunsOnStartOnce) {
    ControlWorld world;
    world.racer().StartEvent.Raise();
    EXPECT_EQ(world.control->starts, 1);
}

TEST(PlayerControlBaseTest, ReadingMovementTwiceGivesTheSameValue) {
    ControlWorld world;
    world.SetSize(2);
    world.Update();
    const float first = world.control->Movement();
    EXPECT_FLOAT_EQ(first, 2 * 100);
    EXPECT_EQ(world.control->Movement(), first);
}

struct SpeedCase {
    float size;
    bool entered;
    bool boosted;
    float movement;
};

TEST(PlayerControlBaseTest, ForwardMovementGrowsWithSizeUntilTheFinishAndThenNot) {
    const SpeedCase cases[] = {
        {1, false, false, 100}, {2.5f, false, false, 250}, {2.5f, false, true, 437.5f},
        {1, true, false, 40},   {2.5f, true, false, 40},   {7, true, false, 40},
        {7, true, true, 70},    {0.5f, true, false, 40},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "size " << c.size << " entered " << c.entered << " boosted " << c.boosted);
        ControlWorld world;
        world.SetSize(c.size);
        if (c.entered) world.EnterFinish();
        if (c.boosted) world.racer().EatEvent.Raise();
        world.Update();
        EXPECT_FLOAT_EQ(world.control->Movement(), c.movement);
    }
}

struct SmoothingCase {
    const char* name;
    bool entered;
    float target;
    float expected;  // after one read from 0
};

TEST(PlayerControlBaseTest, XClosesAFractionOfTheGapThatGrowsWithRateAndTrackWidth) {
    // Track 8 wide, step 0.02: the race rate 0.5 closes 8 % per read, the finish rate 2 closes 32
    // %.
    const SmoothingCase cases[] = {
        {"racing", false, 2, 0.16f},
        {"finished", true, 2, 0.64f},
        {"racing, to the left", false, -1, -0.08f},
    };
    for (const SmoothingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControlWorld world;
        if (c.entered) world.EnterFinish();
        world.control->SetTargetX(c.target);
        EXPECT_NEAR(world.control->X(), c.expected, 1e-6f);
        const float fraction = c.expected / c.target;
        EXPECT_NEAR(world.control->X(), c.expected + (c.target - c.expected) * fraction, 1e-6f);
    }
}

TEST(PlayerControlBaseTest, XLandsOnTheTargetWhenTheRateCoversTheWholeGap) {
    GameSceneOptions options = ControlWorld::Options();
    options.xSpeed = 10;  // 10 x 8 x 0.02 = 1.6, taken as 1
    ControlWorld world(options);
    world.control->SetTargetX(1.75f);
    EXPECT_EQ(world.control->X(), 1.75f);
}

TEST(PlayerControlBaseTest, AWiderTrackMakesTheLateralResponseFaster) {
    GameSceneOptions options = ControlWorld::Options();
    options.borderX = 2;  // 4 wide: half the rate of the usual 8
    ControlWorld world(options);
    world.control->SetTargetX(1);
    EXPECT_NEAR(world.control->X(), 0.04f, 1e-6f);
}

TEST(PlayerControlBaseTest, ControlledTurnsOnOnceTheTargetDiffersFromTheCurrentX) {
    ControlWorld world;
    for (int i = 0; i < 5; ++i) {
        world.Update();
        world.control->X();
    }
    EXPECT_FALSE(world.control->Controlled());  // both still 0
    world.control->SetTargetX(0.5f);
    EXPECT_FALSE(world.control->Controlled());  // seen by the next update
    world.Update();
    EXPECT_TRUE(world.control->Controlled());
    world.control->SetTargetX(world.control->CurrentX());
    world.Update();
    EXPECT_TRUE(world.control->Controlled());
}

struct ClampCase {
    float racerWidth;
    float x;
    float expected;
};

TEST(PlayerControlBaseTest, ClampKeepsTheRacerInsideTheBordersForItsWidth) {
    const ClampCase cases[] = {
        {1, 0, 0},
        {1, 3.5f, 3.5f},
        {1, 3.6f, 3.5f},
        {1, -9, -3.5f},
        {3, 3, 2.5f},
        {3, -3, -2.5f},
        // Wider than the track: low = 1 and high = -1; low below it, high for every other x.
        {10, 0.5f, 1},
        {10, 0, 1},
        {10, 1, -1},
        {10, 5, -1},
        {10, -5, 1},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.racerWidth << " x " << c.x);
        ControlWorld world;
        world.racer().Owner().SetLocalScale(Vector3(c.racerWidth, 1, 1));
        EXPECT_FLOAT_EQ(world.control->Clamp(c.x), c.expected);
    }
}

TEST(PlayerControlBaseTest, TwoEatsHalfASecondApartBoostUntilOneSecondAfterTheSecond) {
    ControlWorld world;
    // Frames of 1/60 s: 30 frames are 0.5 s, 60 are 1 s.
    world.racer().Eat(0);
    EXPECT_FLOAT_EQ(world.control->EatEffectSize(), 1.75f);
    world.game.Frames(30);
    world.racer().Eat(0);
    world.game.Frames(59);
    EXPECT_FLOAT_EQ(world.control->EatEffectSize(), 1.75f);  // 1.48 s after the first eat
    world.game.Frames(1);
    EXPECT_EQ(world.control->EatEffectSize(), 1);
    world.Update();
    EXPECT_FLOAT_EQ(world.control->Movement(), 100);
}

TEST(PlayerControlBaseTest, ResetMovementHoldsOnlyUntilTheNextUpdate) {
    ControlWorld world;
    world.Update();
    ASSERT_FLOAT_EQ(world.control->Movement(), 100);
    world.control->ResetMovement();
    EXPECT_EQ(world.control->Movement(), 0);
    world.Update();
    EXPECT_FLOAT_EQ(world.control->Movement(), 100);
}

TEST(PlayerControlBaseTest, DisposeStopsTheUpdatesAndMarksTheControlDisposed) {
    ControlWorld world;
    world.control->SetTargetX(2);
    world.Update();
    EXPECT_FALSE(world.control->Disposed());
    world.control->Dispose();
    EXPECT_TRUE(world.control->Disposed());
    EXPECT_EQ(world.control->TargetX(), 0);
    EXPECT_EQ(world.control->Movement(), 0);
    world.Update();
    EXPECT_EQ(world.control->Movement(), 0);
}

// The racer lets its control go as soon as it is disposed, while the racer itself stays for the
// rest of the frame: nothing the control started may run on after that.
TEST(PlayerControlBaseTest, DisposeEndsTheRoutinesTheControlStartedOnItsRacer) {
    ControlWorld world;
    RoutineScheduler& routines = world.game.Scene().Routines();
    const size_t before = routines.Count();
    world.racer().Eat(0);
    world.racer().Eat(0);  // the second eat's boost replaces the first's
    ASSERT_EQ(routines.Count(), before + 1);
    world.control->Dispose();
    EXPECT_EQ(routines.Count(), before);
    world.control.reset();
    world.game.Frames(60, Step);  // past the boost's end, which must find no control
    EXPECT_EQ(routines.Count(), before);
}

// Which of the racer's events still reach the control: Dispose ends only the per-frame update,
// and letting the control go ends the rest.
TEST(PlayerControlBaseTest, TheControlsSubscriptionsToItsRacerEndWithIt) {
    struct Case {
        const char* event;
        Event<> PlayerController::*member;
        bool afterDispose;
    };
    const Case cases[] = {
        {"start", &PlayerController::StartEvent, true},
        {"update", &PlayerController::UpdateEvent, false},
        {"eat", &PlayerController::EatEvent, true},
    };
    ControlWorld world;
    PlayerController& racer = world.racer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_TRUE((racer.*c.member).HasSubscribers());
    }
    world.control->Dispose();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ((racer.*c.member).HasSubscribers(), c.afterDispose);
    }
    world.control.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_FALSE((racer.*c.member).HasSubscribers());
        (racer.*c.member).Raise();  // reaches no control that has gone
    }
}

}  // namespace
