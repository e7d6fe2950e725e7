/*
 * Drives racers through whole small game scenes and checks what damage, food, the finish and scene
 * changes do to them. Most tests build a GameWorld, act on a racer directly, advance a chosen
 * number of frames and read the racer, its components or the static registry of racers. The
 * player's racer sets a size that its rivals copy, so several tests read the rivals to see what it
 * did. Frame counts matter throughout: physics steps come before the frame's update, and routines,
 * such as a lost racer's removal, run later in the same frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "GameFixture.h"
#include "platform/core/Random.h"
#include "racers/PlayerControlBase.h"
#include "racers/PlayerRealControl.h"

namespace {

using namespace platform;
using game::PlayerController;
using game::PlayerControlType;
using testing_support::GameSceneOptions;
using testing_support::GameWorld;

// A frame of this length, 0.02 s, holds exactly one physics step, which lets the tests count steps
// by counting frames.
constexpr float Step = Engine::PhysicsStepLength;

// One racer without rivals or a session, for tests where nothing else should touch its size or
// speed.
GameSceneOptions PlayerOnly() {
    GameSceneOptions options;
    options.racers = {PlayerControlType::Real};
    options.session = false;
    return options;
}

// Looks at the scene's roots only, where the copies are placed; a child of another object with
// this name is not counted.
int DamageEffectCopies(const Scene& scene) {
    return static_cast<int>(
        std::count_if(scene.Roots().begin(), scene.Roots().end(),
                      [](GameObject* o) { return o->Name() == "DamageEffect"; }));
}

Animator& AnimatorOf(PlayerController& racer) {
    return *racer.GetComponent<Animator>();
}

Vector3 VelocityOf(PlayerController& racer) {
    return racer.GetComponent<RigidBody>()->Velocity();
}

// Searches the direct children, hidden ones included, since the tests ask whether the star is
// active. A racer without one ends the test with an exception, so the reference returned is always
// to a real object.
GameObject& StarOf(PlayerController& racer) {
    for (GameObject* child : racer.Owner().Children())
        if (child->Name() == "Star") return *child;
    throw std::logic_error("racer without a star");
}

// The target decays a little every frame, so the visible scale trails it by a hair.
bool ReachedTarget(const PlayerController& racer) {
    return std::fabs(racer.Owner().LocalScale().z - racer.TargetScale().z) < 1e-3f;
}

void GrowTo(PlayerController& real, float size) {
    real.Eat((size - real.TargetScale().z) / PlayerController::EatGrowth);
}

TEST(PlayerControllerTest, DamageAtTheMinimumLosesOnceAndRemovesTheRacerAtTheNextResumption) {
    GameWorld game;
    game.Frames(1, Step);
    PlayerController& real = game.Real();
    // The Ref turns false once the racer is destroyed. The plain reference beside it does not, so
    // after the removal only the Ref may be asked.
    const Ref<PlayerController> player(&real);
    int vomited = 0;
    const Connection counting = real.EverythingVomitedEvent.Connect([&] { ++vomited; });

    // 1 / 1.25 = 0.8 falls below the minimum of 1, which is a loss. The rivals take over the 0.8
    // at once.
    real.ReceiveDamage();
    EXPECT_EQ(vomited, 1);
    EXPECT_FLOAT_EQ(real.TargetScale().z, 0.8f);
    EXPECT_FLOAT_EQ(game.Fake(0).TargetScale().z, 0.8f);
    EXPECT_FALSE(AnimatorOf(real).GetBool("Bump"));  // no push after the loss
    EXPECT_TRUE(player);                             // not removed within the call
    EXPECT_EQ(PlayerController::Players().size(), 3u);

    real.ReceiveDamage();  // arrives before the removal: ignored
    EXPECT_EQ(vomited, 1);
    EXPECT_EQ(DamageEffectCopies(game.Scene()), 1);
    EXPECT_FLOAT_EQ(real.TargetScale().z, 0.8f);

    game.Frames(1, Step);
    EXPECT_FALSE(player);
    // The removal closes the gap in the list, so the two rivals move up from slots 1 and 2 to 0
    // and 1.
    const auto& players = PlayerController::Players();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_TRUE(players[0] == game.pieces.fakes[0]);
    EXPECT_TRUE(players[1] == game.pieces.fakes[1]);
    game.Frames(30, Step);  // the race goes on without the player's racer
    EXPECT_EQ(vomited, 1);
}

// Damages a racer from inside the next physics step, the way a food contact does.
class DamageInNextStep : public Component {
public:
    Ref<PlayerController> target;
    void PhysicsStep() override {
        if (!target) return;
        target->ReceiveDamage();
        // Cleared after the hit, so later steps leave the racer alone.
        target = nullptr;
    }
};

TEST(PlayerControllerTest, ARacerLosingEverythingAsItTakesTheFinishIsRemovedSafely) {
    GameWorld game;
    game.Frames(1, Step);
    PlayerController& real = game.Real();
    const Ref<PlayerController> player(&real);
    // The finish is entered by hand, ahead of the frame in which the loss happens, so that both
    // fall together.
    game.pieces.finish->TriggerEntered(*real.GetComponent<Collider>());
    // The loss comes in the physics step of the frame whose update then takes the steering over
    // for the finish run; the removal follows in that frame's routine pass, and the run's
    // routine ends with the racer.
    game.Scene().CreateObject("Food")->AddComponent<DamageInNextStep>()->target = player;
    game.Frames(1, Step);
    EXPECT_FALSE(player);
    EXPECT_EQ(PlayerController::Players().size(), 2u);
    // Further frames would resume any routine that had outlived the racer.
    game.Frames(10, Step);
}

// Damages a racer in its next physics step, then feeds it a food of 0.4 in each later step, and
// in that same step too when asked.
class LossThenFood : public Component {
public:
    Ref<PlayerController> target;
    bool foodWithTheLoss = false;
    // Counts the steps taken while the target exists: 0 marks the step of the loss, anything later
    // a step after it.
    int steps = 0;
    void PhysicsStep() override {
        // The racer may already be gone, as the probe lives on in the scene after it.
        if (!target) return;
        if (steps++ == 0) {
            target->ReceiveDamage();
            if (foodWithTheLoss) target->Eat(0.4f);
        } else {
            target->Eat(0.4f);
        }
    }
};

struct LossFrameCase {
    const char* name;
    float frameTime;  // 0.04 s: two physics steps before the frame's routine pass
    bool foodWithTheLoss;
    int eaten;
    float rivals;  // the rivals' target size afterwards
};

TEST(PlayerControllerTest, ARacerThatLosesInAPhysicsStepIsGoneByTheEndOfThatFrame) {
    const LossFrameCase cases[] = {
        // What it is fed after the step of the loss counts for nothing: the rivals keep the 0.8
        // the loss left them.
        {"one step in the frame", Step, false, 0, 0.8f},
        {"two steps", 2 * Step, false, 0, 0.8f},
        // A food in the step of the loss is eaten, as any other: 0.8 + 0.4 x 0.5.
        {"a food in the step of the loss", Step, true, 1, 1.0f},
        {"a food with the loss, then one more step", 2 * Step, true, 1, 1.0f},
    };
    for (const LossFrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld game;
        game.Frames(1, Step);
        const Ref<PlayerController> player(&game.Real());
        int eaten = 0;
        const Connection counting = player->EatEvent.Connect([&] { ++eaten; });
        // The probe is set up completely before the next frame, because its first physics step
        // already reads both fields.
        LossThenFood* probe = game.Scene().CreateObject("Probe")->AddComponent<LossThenFood>();
        probe->target = player;
        probe->foodWithTheLoss = c.foodWithTheLoss;

        game.Frames(1, c.frameTime);
        EXPECT_FALSE(player);
        EXPECT_EQ(PlayerController::Players().size(), 2u);
        // The probe does call Eat in the second step of the two-step cases; the count shows that
        // such a call raises no EatEvent. So the last case ends with one meal, not two, and with
        // 1.0, not 1.2.
        EXPECT_EQ(eaten, c.eaten);
        // The player's racer can no longer be read, but its rivals still carry the size it last
        // gave them.
        EXPECT_FLOAT_EQ(game.Fake(0).TargetScale().z, c.rivals);
        EXPECT_FLOAT_EQ(game.Fake(1).TargetScale().z, c.rivals);
    }
}

struct OutsideCase {
    const char* name;
    float x;  // the borders' inner faces are at -4 and +4, their outer faces at -5 and +5
    bool pushed;
};

// A push while the racer swerves at full speed once carried it through a border in one step;
// outside, it ran on along the border until it caught on a seam and never finished.
TEST(PlayerControllerTest, ARacerThatEndsUpOutsideABorderIsPutBackInsideIt) {
    const OutsideCase cases[] = {
        {"steered, right of the track", 5.6f, false},
        {"pushed, left of the track", -5.6f, true},
    };
    for (const OutsideCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld game(PlayerOnly());
        PlayerController& real = game.Real();
        // Large enough to survive the push below: 1.5 / 1.25 = 1.2, still above the minimum. At
        // this size the half width is 0.75, so the innermost resting place is about x = 3.25.
        GrowTo(real, 1.5f);
        ASSERT_TRUE(game.RunUntil([&] { return ReachedTarget(real); }, 200));
        real.Owner().SetPosition(Vector3(c.x, 0, 20));
        // Moving outwards at 30, the racer would get another 0.6 away from the track in one step
        // if nothing held it.
        real.GetComponent<RigidBody>()->SetVelocity(Vector3(c.x > 0 ? 30.0f : -30.0f, 0, 0));
        if (c.pushed) real.ReceiveDamage();
        game.Frames(1, Step);
        // Back at the border's inner face, less its half width, with no sideways speed outwards.
        const float x = real.Owner().Position().x;
        EXPECT_LE(std::fabs(x), 4 - real.Owner().LocalScale().x * 0.5f + 1e-4f);
        // Put back beside the border it crossed, not drawn to the middle of the track.
        EXPECT_GT(std::fabs(x), 2.0f);
        // More than a second of running shows that it stays inside after being put back.
        game.Frames(60, Step);
        EXPECT_LT(std::fabs(real.Owner().Position().x), 4.0f);
    }
}

// The push runs away from the source along the ground: its height is dropped and the rest is
// brought to length 1. From (-3, 4, 0) that leaves (1, 0, 0); without a source the racer is thrown
// straight back along -z.
struct PushCase {
    const char* name;
    float size;
    std::optional<Vector3> from;  // relative to the racer
    Vector3 direction;
};

TEST(PlayerControllerTest, DamageThatKeepsTheMinimumPushesTheRacerByItsSize) {
    const float diagonal = std::sqrt(0.5f);
    const PushCase cases[] = {
        {"food contact, size 1.25 lands on exactly 1", 1.25f, std::nullopt, {0, 0, -1}},
        {"from the left and above", 3, Vector3(-3, 4, 0), {1, 0, 0}},
        {"from behind on the right", 3, Vector3(1, 0, -1), {-diagonal, 0, diagonal}},
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld game(PlayerOnly());
        PlayerController& real = game.Real();
        GrowTo(real, c.size);
        ASSERT_FLOAT_EQ(real.TargetScale().z, c.size);
        // Let the visible scale reach the target.
        ASSERT_TRUE(game.RunUntil([&] { return ReachedTarget(real); }, 200));
        // The target decayed a little while the visible scale caught up, so it is topped up to the
        // exact size that the division by 1.25 below starts from.
        GrowTo(real, c.size);
        int vomited = 0;
        const Connection counting = real.EverythingVomitedEvent.Connect([&] { ++vomited; });

        const Vector3 before = VelocityOf(real);
        // Taken before the damage, because the push goes by the visible scale at that moment, not
        // by the target.
        const float scale = real.Owner().LocalScale().z;
        real.ReceiveDamage(c.from ? std::optional<Vector3>(real.Owner().Position() + *c.from)
                                  : std::nullopt);
        // No frame runs between the two readings, so running and steering have no part in the
        // difference.
        const Vector3 change = VelocityOf(real) - before;
        // An impulse of 6 per unit of size divided by the mass: at size 3 it is 18, spread over
        // the racer's mass.
        const Vector3 expected = c.direction * (6 * scale / game.options.racerMass);
        EXPECT_NEAR(change.x, expected.x, 1e-3f);
        EXPECT_NEAR(change.y, expected.y, 1e-3f);
        EXPECT_NEAR(change.z, expected.z, 1e-3f);
        EXPECT_FLOAT_EQ(real.TargetScale().z, c.size / 1.25f);
        EXPECT_EQ(vomited, 0);
        EXPECT_TRUE(AnimatorOf(real).GetBool("Bump"));
        EXPECT_EQ(DamageEffectCopies(game.Scene()), 1);

        game.Frames(5, Step);
        EXPECT_TRUE(Ref<PlayerController>(&real));
    }
    // No frame passes here, hence no decay: 1.25 / 1.25 is exactly 1, and reaching the minimum is
    // not yet a loss.
    GameWorld game(PlayerOnly());
    GrowTo(game.Real(), 1.25f);
    game.Real().ReceiveDamage();
    EXPECT_EQ(game.Real().TargetScale().z, 1.0f);
}

TEST(PlayerControllerTest, TheDamageEffectCopyTakesTheRacersScaleAndPlaysAtItsCentreOfMass) {
    GameWorld game(PlayerOnly());
    game.Frames(10, Step);
    PlayerController& real = game.Real();
    // Visible scale and target are set apart, 1.5 against 3, so that the copy shows which of the
    // two it takes.
    real.Owner().SetLocalScale(Vector3(1.5f, 1.5f, 1.5f));
    GrowTo(real, 3);
    real.ReceiveDamage();
    GameObject* copy = nullptr;
    for (GameObject* o : game.Scene().Roots())
        if (o->Name() == "DamageEffect") copy = o;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->LocalScale(), Vector3(1.5f, 1.5f, 1.5f));
    EXPECT_TRUE(Equal(copy->Position(), real.GetComponent<RigidBody>()->WorldCenterOfMass()));
    EXPECT_TRUE(copy->GetComponent<ParticleSystem>()->IsPlaying());
    // The copy plays, while the template it was made from stays still for the next damage.
    EXPECT_FALSE(game.pieces.damageEffectTemplate->GetComponent<ParticleSystem>()->IsPlaying());
}

struct GrowthCase {
    float start;
    float food;
    float expected;
};

TEST(PlayerControllerTest, EatingGrowsTheCommonSizeByHalfTheFoodUnlessThatPassesTwelve) {
    const GrowthCase cases[] = {
        {1, 1, 1.5f},
        {11, 2, 12},        // exactly the maximum is allowed
        {11.9f, 1, 11.9f},  // 12.4 would pass it: the growth is dropped whole
        {12, 0.5f, 12},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.start);
        GameWorld game;
        game.Frames(1, Step);
        PlayerController& real = game.Real();
        GrowTo(real, c.start);
        // GrowTo may miss the wanted size by a rounding error, so the test compares with the size
        // really reached.
        const float start = real.TargetScale().z;
        ASSERT_NEAR(start, c.start, 1e-5f);
        int eats = 0;
        // Subscribed after GrowTo, whose own meal would otherwise be counted.
        const Connection counting = real.EatEvent.Connect([&] { ++eats; });

        real.Eat(c.food);
        // The event is raised even when the growth is dropped, as with 12 + 0.25 in the last case.
        EXPECT_EQ(eats, 1);
        // A dropped growth must leave the size untouched to the last bit; growth that happened is
        // compared with a tolerance.
        if (c.expected == c.start)
            EXPECT_EQ(real.TargetScale().z, start);
        else
            EXPECT_FLOAT_EQ(real.TargetScale().z, c.expected);
        EXPECT_EQ(real.TargetScale().x, real.TargetScale().z);
        // The rivals hold the same size within the call, with no frame in between.
        for (const auto& racer : game.pieces.racers)
            EXPECT_EQ(racer->TargetScale(), real.TargetScale());
    }
}

TEST(PlayerControllerTest, ABotsEatingAndDamageLeaveItTheCommonSize) {
    GameSceneOptions options;
    options.session = false;
    options.starEffectSeconds = 0.5f;
    GameWorld game(options);
    game.Frames(1, Step);
    PlayerController& real = game.Real();
    PlayerController& bot = game.Fake(0);
    GrowTo(real, 2);
    ASSERT_FLOAT_EQ(bot.TargetScale().z, 2);

    int botEats = 0;
    const Connection countingEats = bot.EatEvent.Connect([&] { ++botEats; });
    // On the player's racer this food would add 2. On a bot it raises the event and changes
    // neither size.
    bot.Eat(4);
    EXPECT_EQ(botEats, 1);
    EXPECT_FLOAT_EQ(bot.TargetScale().z, 2);
    EXPECT_FLOAT_EQ(real.TargetScale().z, 2);

    int botVomited = 0;
    const Connection countingLosses = bot.EverythingVomitedEvent.Connect([&] { ++botVomited; });
    const Vector3 before = VelocityOf(bot);
    // For the player 2 / 1.25 would be 1.6. A bot is pushed, shows the effect and bumps just the
    // same, but the size stays.
    bot.ReceiveDamage();
    EXPECT_FLOAT_EQ(bot.TargetScale().z, 2);
    EXPECT_FLOAT_EQ(real.TargetScale().z, 2);
    EXPECT_EQ(botVomited, 0);
    EXPECT_EQ(DamageEffectCopies(game.Scene()), 1);
    EXPECT_LT((VelocityOf(bot) - before).z, -1.0f);
    EXPECT_TRUE(AnimatorOf(bot).GetBool("Bump"));
    EXPECT_FALSE(StarOf(bot).ActiveSelf());
    // 20 frames are 0.4 s: past the restore 0.3 s after the damage, and before the star's own 0.5
    // s are over. Only the bot that was hit shows its star.
    game.Frames(20, Step);
    EXPECT_TRUE(StarOf(bot).ActiveSelf());
    EXPECT_FALSE(StarOf(real).ActiveSelf());
}

TEST(PlayerControllerTest, ABotAtTheMinimumSurvivesItsDamage) {
    GameWorld game;
    game.Frames(1, Step);
    PlayerController& bot = game.Fake(1);
    // The damage does not shrink the common size, so the bot stays at 1 and does not fall below
    // the minimum.
    bot.ReceiveDamage();
    game.Frames(2, Step);
    EXPECT_TRUE(Ref<PlayerController>(&bot));
    EXPECT_EQ(PlayerController::Players().size(), 3u);
}

TEST(PlayerControllerTest, TwoDamagesApartRestoreTwiceAndClearBumpAfterTheFirst) {
    GameSceneOptions options = PlayerOnly();
    options.starEffectSeconds = 0.1f;
    GameWorld game(options);
    game.Frames(6);
    PlayerController& real = game.Real();
    // Two damages take 3 to 2.4 and then 1.92, so neither is a loss and the racer lasts to the end
    // of the samples.
    GrowTo(real, 3);
    ASSERT_NE(real.Control(), nullptr);

    // Frames of 1/60 s: 12 frames are 0.2 s, 18 are 0.3 s, 108 are 1.8 s.
    struct Sample {
        bool movementReset;
        bool star;
        bool bump;
        float velocityZ;
    };
    // The one empty entry fills index 0, so that an index is also the number of frames since the
    // first damage.
    std::vector<Sample> samples(1);  // samples[k]: after the k-th frame since the first damage
    real.ReceiveDamage();
    for (int k = 1; k <= 130; ++k) {
        game.Frames(1);
        // Movement is zero only in the frame whose routine resets it after the update; the next
        // update sets it again. That makes it a marker for the exact frame of each restore.
        samples.push_back({real.Control()->Movement() == 0, StarOf(real).ActiveSelf(),
                           AnimatorOf(real).GetBool("Bump"), VelocityOf(real).z});
        // Comes after sample 12 is taken, so its restore is due 18 frames later, at 30.
        if (k == 12) real.ReceiveDamage();
    }
    for (int k = 1; k <= 130; ++k) {
        SCOPED_TRACE(k);
        const bool restoreFrame = k == 18 || k == 30;  // 0.3 s after each damage
        EXPECT_EQ(samples[k].movementReset, restoreFrame);
        // Each star lasts 0.1 s, which is 6 frames: 18 to 23 and 30 to 35.
        const bool starShown = (k >= 18 && k < 24) || (k >= 30 && k < 36);
        EXPECT_EQ(samples[k].star, starShown);
        // The second damage would clear the flag at frame 120. It is already off from 108 and
        // stays off, which is why the samples run to 130.
        EXPECT_EQ(samples[k].bump, k < 108);  // cleared 1.8 s after the first damage
    }
    // Both pushes act until the first restore; the velocity rule is back soon after it,
    // although the second push is then only 0.1 s old.
    EXPECT_LT(samples[17].velocityZ, -5.0f);
    EXPECT_GE(samples[20].velocityZ, -1e-3f);
}

struct DecayCase {
    float start;
    int frames;
};

TEST(PlayerControllerTest, TheCommonSizeDecaysTowardTheMinimumOnlyAboveIt) {
    const DecayCase cases[] = {{3, 1}, {3, 50}, {1, 50}, {5, 100}};
    for (const DecayCase& c : cases) {
        SCOPED_TRACE(c.start);
        GameSceneOptions options = PlayerOnly();
        options.finishZ = 120;  // big racers run fast: keep them short of the finish
        GameWorld game(options);
        game.Frames(1, Step);
        PlayerController& real = game.Real();
        GrowTo(real, c.start);
        const float start = real.TargetScale().z;
        game.Frames(c.frames, Step);
        // Each step takes away 0.025 x 0.02 = 0.0005 of what lies above 1. From 3, 50 steps leave
        // 1 + 2 x 0.9753, about 2.951. The step count is the exponent because every step works on
        // what the last one left.
        const double keep = std::pow(1.0 - 0.025f * Step, c.frames);
        const double expected = 1 + (start - 1) * keep;
        EXPECT_NEAR(real.TargetScale().z, expected, 1e-4);
        EXPECT_EQ(real.TargetScale().x, real.TargetScale().z);
    }
    GameWorld game(PlayerOnly());
    game.Frames(50, Step);
    // At the minimum nothing lies above 1, so the size must stay exactly 1 without drifting.
    EXPECT_EQ(game.Real().TargetScale(), Vector3::One());
    GrowTo(game.Real(), 3);
    game.Frames(50, Step);
    EXPECT_NEAR(3 - game.Real().TargetScale().z, 0.05f, 0.001f);  // about 0.05 per second at 3
}

TEST(PlayerControllerTest, TheCommonSizeNoLongerDecaysOnceTheRacerHasEnteredTheFinish) {
    GameSceneOptions options = PlayerOnly();
    // So close that the racer crosses the finish soon after its start.
    options.finishZ = 2;
    GameWorld game(options);
    PlayerController& real = game.Real();
    ASSERT_TRUE(game.RunUntil([&] { return game.pieces.finish->WasPlayerEntered(&real); }, 200));
    // Grown after the entry, so there is a size that could decay. Still decaying, it would lose
    // about 0.05 in these 50 frames; the comparison is exact.
    GrowTo(real, 3);
    const float size = real.TargetScale().z;
    game.Frames(50, Step);
    EXPECT_EQ(real.TargetScale().z, size);
}

// The speed is 3 for each whole unit of distance begun: 0.9 gives 3, 1.5 gives 6, 2.5 gives 9. At
// distance 0 there is nothing to close.
struct ScaleCase {
    float distance;
    float unitsPerSecond;
};

TEST(PlayerControllerTest, TheVisibleScaleClosesFasterInWholeStepsOfDistance) {
    const ScaleCase cases[] = {{0.2f, 3}, {0.9f, 3}, {1.5f, 6}, {2.5f, 9}, {0, 0}};
    const float diagonal = std::sqrt(3.0f);
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.distance);
        GameWorld game(PlayerOnly());
        PlayerController& real = game.Real();
        // The distance is that between two scale vectors, so an equal offset on three axes is
        // divided by the root of 3. At distance 1.5, a step of 6 x 0.02 = 0.12 therefore moves
        // each axis by about 0.069.
        const float start = 1 + c.distance / diagonal;  // uniform, above the target of 1
        real.Owner().SetLocalScale(Vector3(start, start, start));
        game.Frames(1, Step);
        const float moved = c.unitsPerSecond * Step;
        EXPECT_NEAR(real.Owner().LocalScale().z, start - moved / diagonal, 1e-5f);
        EXPECT_EQ(real.Owner().LocalScale().x, real.Owner().LocalScale().z);
    }
    GameWorld game(PlayerOnly());
    // The distance is about 0.017, less than the 0.06 one step covers, so an unchecked step would
    // overshoot.
    game.Real().Owner().SetLocalScale(Vector3(1.01f, 1.01f, 1.01f));
    game.Frames(1, Step);  // within one step of the target it lands exactly on it
    EXPECT_EQ(game.Real().Owner().LocalScale(), Vector3::One());
}

TEST(PlayerControllerTest, ThePlayerIsCalledYouAndEachBotDrawsOneOfTheTenNames) {
    const std::set<std::string> names(PlayerController::Names.begin(),
                                      PlayerController::Names.end());
    ASSERT_EQ(names.size(), 10u);
    std::set<std::string> seen;
    int sameName = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        // A fixed seed for each world makes the draws, and with them the two counts at the end,
        // the same in each run.
        Random::Seed(seed);
        GameSceneOptions options;
        options.session = false;
        options.stars = false;
        GameWorld game(options);
        // Names are given in the first frame, not when the racer is created.
        EXPECT_EQ(game.Real().Name(), "");
        game.Frames(1, Step);
        EXPECT_EQ(game.Real().Name(), "You");
        const std::string first = game.Fake(0).Name();
        const std::string second = game.Fake(1).Name();
        EXPECT_EQ(names.count(first), 1u) << first;
        EXPECT_EQ(names.count(second), 1u) << second;
        seen.insert(first);
        seen.insert(second);
        if (first == second) ++sameName;
    }
    EXPECT_GT(seen.size(), 6u);  // drawn, not fixed
    EXPECT_GT(sameName, 0);      // two bots may match
}

TEST(PlayerControllerTest, ControlledIsRaisedOnceInAPhysicsStepAfterTheFirstSteering) {
    GameWorld game(PlayerOnly());
    PlayerController& real = game.Real();
    int controlled = 0;
    bool inPhysicsStep = false;
    const Connection counting = real.ControlledEvent.Connect([&] {
        ++controlled;
        // Read inside the handler, because only there can one tell from which part of the frame
        // the event came.
        inPhysicsStep = Engine::Current().InPhysicsStep();
    });
    // Running without input does not count as steering.
    game.Frames(30, Step);
    EXPECT_EQ(controlled, 0);
    // The press only starts the gesture; the move in the next frame shifts the target.
    game.input->Press(540, 900);
    game.Frames(1, Step);
    game.input->Move(700, 900);
    game.Frames(1, Step);
    EXPECT_FALSE(real.Control()->Controlled());  // the target moved after this update's test
    game.Frames(1, Step);
    EXPECT_TRUE(real.Control()->Controlled());
    EXPECT_EQ(controlled, 0);  // seen by the next physics step
    game.Frames(1, Step);
    EXPECT_EQ(controlled, 1);
    EXPECT_TRUE(inPhysicsStep);
    // Steering further, to the other side, must not raise the event again.
    game.input->Move(300, 900);
    game.Frames(60, Step);
    EXPECT_EQ(controlled, 1);
}

TEST(PlayerControllerTest, TheRacerRunsAtMovementTimesTheStepAndSteersTowardX) {
    GameWorld game(PlayerOnly());
    PlayerController& real = game.Real();
    // 2 off the centre line gives a sideways speed of -20, ten times the gap. One step of 0.02 s
    // then covers 0.4, leaving 1.6.
    real.Owner().SetLocalPosition(Vector3(2, 1, 0));
    game.Frames(1, Step);
    // X starts at 0, so the racer is pulled toward the centre line. The first physics step
    // comes before the first update has set any movement.
    EXPECT_NEAR(VelocityOf(real).x, -20, 1e-3f);
    EXPECT_EQ(VelocityOf(real).z, 0);
    EXPECT_NEAR(real.Owner().Position().x, 1.6f, 1e-3f);
    game.Frames(1, Step);
    EXPECT_NEAR(VelocityOf(real).z, game.options.moveSpeed * Step, 1e-3f);
    game.Frames(48, Step);
    // Of the 50 frames so far the first had no forward speed, so 49 steps count, each covering
    // moveSpeed x Step x Step.
    EXPECT_NEAR(real.Owner().Position().z, 49 * game.options.moveSpeed * Step * Step, 1e-3f);
    EXPECT_NEAR(real.Owner().Position().x, 0, 0.01f);
    EXPECT_FALSE(real.Control()->Controlled());

    GrowTo(real, 2);
    // 60 frames are 1.2 s, longer than the second for which a meal speeds the racer up.
    game.Frames(60, Step);  // grown, and the eat boost is over
    ASSERT_TRUE(ReachedTarget(real));
    game.Frames(1, Step);
    EXPECT_NEAR(VelocityOf(real).z, real.Owner().LocalScale().z * game.options.moveSpeed * Step,
                0.01f);
}

struct RegistryWorld {
    GameWorld game;
    // Adds a bare racer after the scene has been built, to see whether the registry takes it in.
    Ref<PlayerController> Late() {
        GameObject* late = game.Scene().CreateObject("LateRacer");
        return late->AddComponent<PlayerController>();
    }
};

// The first test keeps an emptied slot from matching a racer that is itself gone, since two empty
// references could compare equal.
bool Holds(const std::vector<Ref<PlayerController>>& players, const Ref<PlayerController>& racer) {
    return std::any_of(players.begin(), players.end(),
                       [&](const Ref<PlayerController>& p) { return p && p == racer; });
}

TEST(PlayerControllerTest, RacersFillTheThreeSlotsInCreationOrderAndRemovalsShortenThem) {
    RegistryWorld world;
    GameWorld& game = world.game;
    game.Frames(1, Step);
    ASSERT_TRUE(PlayerController::HasRegistry());
    ASSERT_EQ(PlayerController::Players().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(PlayerController::Players()[i] == game.pieces.racers[i]);

    game.Real().ReceiveDamage();  // 0.8: the player's racer is removed
    game.Frames(1, Step);
    ASSERT_EQ(PlayerController::Players().size(), 2u);
    game.Fake(0).ReceiveDamage();  // carries the player's 0.8: removed too
    game.Frames(1, Step);
    ASSERT_EQ(PlayerController::Players().size(), 1u);
    EXPECT_TRUE(PlayerController::Players()[0] == game.pieces.fakes[1]);

    // The shortened registry has no free slot left.
    const Ref<PlayerController> late = world.Late();
    EXPECT_EQ(PlayerController::Players().size(), 1u);
    EXPECT_FALSE(Holds(PlayerController::Players(), late));
}

// Unlike a removal, which shortens the list, plain destruction leaves the slot in place with an
// empty reference.
TEST(PlayerControllerTest, ASlotIsReusedOnlyWhenItsRacerWasDestroyedWithoutARemoval) {
    RegistryWorld world;
    GameWorld& game = world.game;
    game.Frames(1, Step);
    game.Scene().Destroy(game.Fake(0).Owner());
    game.Frames(1, Step);
    ASSERT_EQ(PlayerController::Players().size(), 3u);
    EXPECT_FALSE(PlayerController::Players()[1]);
    game.Real().Eat(2);  // the copy skips the empty slot
    // 1 + 2 x 0.5 = 2 reaches the rival behind the empty slot, so the copying does not stop there.
    EXPECT_FLOAT_EQ(game.Fake(1).TargetScale().z, 2);

    const Ref<PlayerController> late = world.Late();
    EXPECT_TRUE(PlayerController::Players()[1] == late);
    // The newcomer starts at its own size of 1; it does not get the common 2 on joining.
    EXPECT_FLOAT_EQ(late->TargetScale().z, 1);
    const Ref<PlayerController> another = world.Late();
    EXPECT_FALSE(Holds(PlayerController::Players(), another));
}

TEST(PlayerControllerTest, TheRegistryIsAbsentAfterTheSceneUnloadsUntilTheNextScenesRacers) {
    GameWorld game;
    game.Frames(1, Step);
    ASSERT_TRUE(PlayerController::HasRegistry());
    std::vector<bool> presentAtUnload;
    for (int reload = 0; reload < 2; ++reload) {
        // Subscribed after the registry's own handler, so it sees the state that one left.
        Connection watching = SceneManager::SceneUnloadedEvent().Connect([&] {
            presentAtUnload.push_back(PlayerController::HasRegistry());
            EXPECT_TRUE(PlayerController::Players().empty());
        });
        // Loads the same scene again: the old racers unload, the builder makes new ones, and those
        // must fill a fresh registry in order.
        game.world.engine.LoadScene(0);
        watching.Disconnect();
        ASSERT_TRUE(PlayerController::HasRegistry());
        ASSERT_EQ(PlayerController::Players().size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(PlayerController::Players()[i] == game.pieces.racers[i]);
        game.Frames(5, Step);
    }
    // One entry for each reload, both false: the registry was gone by the time the later handler
    // ran.
    EXPECT_EQ(presentAtUnload, std::vector<bool>({false, false}));
}

TEST(PlayerControllerTest, ARegistryLeftByAnEngineThatWentAwayCountsAsAbsent) {
    {
        // The inner block destroys this world together with its engine, while the static registry
        // outlives both.
        GameWorld game;
        game.Frames(1, Step);
        ASSERT_TRUE(PlayerController::HasRegistry());
    }
    EXPECT_FALSE(PlayerController::HasRegistry());
    EXPECT_TRUE(PlayerController::Players().empty());
    GameWorld next;
    ASSERT_EQ(PlayerController::Players().size(), 3u);
    EXPECT_TRUE(PlayerController::Players()[0] == next.pieces.real);
    // The registry must hold the reloaded scene's racer, not the one that was unloaded.
    next.world.engine.LoadScene(0);  // and the new engine's unload clears it
    EXPECT_TRUE(PlayerController::Players()[0] == next.pieces.real);
}

TEST(PlayerControllerTest, TheFinishedRacerJumpsAndTurnsToFaceBack) {
    GameWorld game(PlayerOnly());
    game.Frames(1, Step);
    PlayerController& real = game.Real();
    EXPECT_FALSE(real.MovementFinished());
    // Raised by hand on the control, so the racer's answer can be tested without running the race
    // to its end.
    real.Control()->MoveFinishedEvent.Raise();
    EXPECT_TRUE(real.MovementFinished());
    EXPECT_EQ(AnimatorOf(real).TriggerCount("Jump"), 1);
    const Quaternion back = Quaternion::Euler(0, 180, 0);
    const float perFrame = 500 * Step;  // 500 degrees per second: 10 a step
    // The turn takes its first step of 10 degrees within the raise itself, before any frame: 170
    // are left.
    EXPECT_NEAR(Angle(real.Owner().Rotation(), back), 180 - perFrame, 0.01f);
    game.Frames(8, Step);
    EXPECT_NEAR(Angle(real.Owner().Rotation(), back), 180 - 9 * perFrame, 0.01f);
    // 1 + 8 + 9 steps of 10 degrees make exactly 180. The frames after that show that it stops
    // there.
    game.Frames(9, Step);
    EXPECT_TRUE(Equal(real.Owner().Rotation(), back));
    game.Frames(10, Step);
    EXPECT_TRUE(Equal(real.Owner().Rotation(), back));
    EXPECT_NEAR(real.Owner().Rotation().EulerAngles().y, 180, 0.01f);

    // GoToMultiplierEvent belongs to the player's own kind of control, hence the cast; the check
    // comes before its use.
    auto* control = dynamic_cast<game::PlayerRealControl*>(real.Control());
    ASSERT_NE(control, nullptr);
    control->GoToMultiplierEvent.Raise();
    EXPECT_EQ(AnimatorOf(real).TriggerCount("Roll"), 1);
}

TEST(PlayerControllerTest, NameLabelsFaceTheCameraWhicheverWayTheRacerTurns) {
    GameSceneOptions options;
    options.camera = true;
    options.session = true;
    GameWorld game(options);
    game.Frames(1, Step);
    GameObject& camera = game.pieces.camera->Owner();
    // Relies on the name label being the racer's first child.
    auto label = [](PlayerController& racer) -> GameObject& {
        return *racer.Owner().Children()[0];
    };
    auto allFaceTheCamera = [&] {
        for (const auto& racer : game.pieces.racers)
            EXPECT_TRUE(Equal(label(*racer).Rotation(), camera.Rotation()));
    };
    allFaceTheCamera();
    // Each turn on its own: the camera, one racer, one label turned away by something else. In the
    // race the camera's controller sets its pitch every frame: turned by hand, it is switched off.
    game.pieces.camera->SetEnabled(false);
    camera.SetRotation(Quaternion::Euler(10, 30, 0));
    game.Frames(1, Step);
    allFaceTheCamera();
    game.Fake(0).Owner().SetRotation(Quaternion::Yaw(90));
    game.Frames(1, Step);
    allFaceTheCamera();
    // Turns the label itself, so it must be set again each frame and not merely corrected when the
    // racer or the camera turns.
    label(game.Fake(1)).SetLocalRotation(Quaternion::Yaw(45));
    game.Frames(1, Step);
    allFaceTheCamera();
}

TEST(PlayerControllerTest, TheSetUpCheckNamesEachPieceARacerLacks) {
    GameWorld game;
    std::vector<std::string> problems;
    for (const auto& racer : game.pieces.racers) racer->CheckSetup(problems);
    // The message is put together only if the check fails, which means the list has a front
    // element.
    EXPECT_TRUE(problems.empty()) << problems.front();

    auto* bare = game.Scene().CreateObject("Bare")->AddComponent<PlayerController>();
    bare->CheckSetup(problems);
    const char* const lacks[] = {"rigid body", "collider", "animator", "name label", "crown point",
                                 "damage effect", "finish target", "multiplier point",
                                 // a player's racer that cannot run never ends its level
                                 "_moveSpeed must be above 0", "_moveFinishSpeed must be above 0"};
    // Ends the test on a different count, since the loop uses the same index for both lists.
    // Matching by index also fixes the order in which the check reports.
    ASSERT_EQ(problems.size(), std::size(lacks));
    for (size_t i = 0; i < problems.size(); ++i) {
        EXPECT_NE(problems[i].find("\"Bare\""), std::string::npos) << problems[i];
        EXPECT_NE(problems[i].find(lacks[i]), std::string::npos) << problems[i];
    }
}

}  // namespace
