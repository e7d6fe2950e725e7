#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "level/FoodCollisionsController.h"
#include "level/FoodController.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "racers/PlayerControlBase.h"
#include "racers/PlayerControlType.h"
#include "racers/PlayerController.h"

using namespace platform;
using game::FoodCollisionsController;
using game::FoodController;
using game::PlayerController;
using game::PlayerControlType;
using testing_support::GameSceneOptions;
using testing_support::GameWorld;
using testing_support::SetSceneField;

namespace {

constexpr float Eatable = 0.5f;    // below 0.75 x the racers' size of 1
constexpr float Uneatable = 1.5f;  // at least 0.75 x it
constexpr float Floating = 3;      // high enough to pass under: a target that is never touched
constexpr float OnGround = -1;     // its collider resting on the ground
constexpr float ColliderFraction = 0.8f;

// One bot alone on the track, at x = 0, with its finish marker at (0, 0, 40).
GameSceneOptions LoneBot() {
    GameSceneOptions options;
    options.racers = {PlayerControlType::Fake};
    options.session = false;
    return options;
}

// A food item copied from a template, as the generator makes them: the item's root carries the
// food component and its size, a child on the "Food" layer the collider. The collider is a little
// inside the item's scale box, so that a bot passing just touching the box, as it means to, stays
// clear of it.
Ref<GameObject> AddFood(Scene& scene, float x, float z, float size, float y = OnGround) {
    GameObject* item = scene.CreateTemplate("Food");
    item->AddComponent<FoodController>();
    GameObject* body = scene.CreateTemplate("Body", item);
    body->SetLayer(Layers::IndexOf("Food"));
    SetSceneField(*body->AddComponent<BoxCollider>(), "_size",
                  Vector3(ColliderFraction, ColliderFraction, ColliderFraction));
    body->AddComponent<FoodCollisionsController>();
    GameObject* copy =
        scene.Instantiate(*item, Vector3(x, y == OnGround ? size * ColliderFraction * 0.5f : y, z),
                          Quaternion::Identity());
    copy->SetLocalScale(Vector3(size, size, size));
    return copy;
}

Vector3 Position(PlayerController& racer) {
    return racer.Owner().Position();
}

// Runs 0.02 s frames until the racer has come to the given z; its x there.
float XWhenReaching(GameWorld& game, PlayerController& racer, float z, int maxFrames = 2000) {
    EXPECT_TRUE(game.RunUntil([&] { return Position(racer).z >= z; }, maxFrames))
        << "the racer never reached z " << z;
    return Position(racer).x;
}

TEST(BotControl, WithNothingAheadItGoesStraightToItsFinishPointAndStops) {
    GameWorld game(LoneBot());
    game.pieces.finishTargets[0]->SetLocalPosition(Vector3(3, 0, 40));
    PlayerController& bot = game.Fake(0);
    int finished = 0;
    game.Frames(1, 0.02f);
    const Connection counting =
        bot.Control()->MoveFinishedEvent.Connect([&finished] { ++finished; });

    EXPECT_NEAR(XWhenReaching(game, bot, 10), 3, 0.05f);
    ASSERT_TRUE(game.RunUntil([&] { return bot.MovementFinished(); }, 1000));
    game.Frames(50, 0.02f);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(Position(bot).x, 3, 0.05f);
    EXPECT_GE(Position(bot).z, 40);
    EXPECT_LT(Position(bot).z, 40.3f);
    EXPECT_FLOAT_EQ(bot.Control()->Movement(), 0);
}

TEST(BotControl, AfterAnUneatableTargetItNeverPicksAnotherOne) {
    GameWorld game(LoneBot());
    game.pieces.finishTargets[0]->SetLocalPosition(Vector3(-3, 0, 40));
    // Nothing but items too big to eat, all in the lane at x = +3.
    for (const float z : {8.0f, 9.0f, 10.0f, 22.0f, 26.0f, 30.0f})
        AddFood(game.Scene(), 3, z, Uneatable, Floating);
    PlayerController& bot = game.Fake(0);

    // With nothing eatable, one of the three nearest uneatable items is the first target...
    EXPECT_NEAR(XWhenReaching(game, bot, 7.5f), 3, 0.1f);
    // ...and once past it the bot heads for its finish point, not for the next one.
    EXPECT_NEAR(XWhenReaching(game, bot, 20), -3, 0.1f);
    EXPECT_NEAR(XWhenReaching(game, bot, 29.5f), -3, 0.05f);
}

TEST(BotControl, PicksOnlyAmongTheThreeNearestCandidatesEachAsLikely) {
    struct Case {
        std::vector<float> lanes;  // eatable items, nearest first, 4 units of z apart
        std::set<float> expected;  // lanes the first target can be in
    };
    const Case cases[] = {
        {{3}, {3}},
        {{3, -3}, {3, -3}},
        {{3, 1.5f, 0, -1.5f, -3}, {3, 1.5f, 0}},
    };
    for (const Case& c : cases) {
        std::set<float> seen;
        for (uint64_t seed = 1; seed <= 24; ++seed) {
            Random::Seed(seed);
            GameWorld game(LoneBot());
            for (size_t i = 0; i < c.lanes.size(); ++i)
                AddFood(game.Scene(), c.lanes[i], 10 + 4 * static_cast<float>(i), Eatable,
                        Floating);
            const float x = XWhenReaching(game, game.Fake(0), 9.5f);
            float nearestLane = c.lanes[0];
            for (const float lane : c.lanes)
                if (std::fabs(lane - x) < std::fabs(nearestLane - x)) nearestLane = lane;
            EXPECT_NEAR(x, nearestLane, 0.1f) << "seed " << seed;
            seen.insert(nearestLane);
        }
        EXPECT_EQ(seen, c.expected) << c.lanes.size() << " candidates";
    }
}

TEST(BotControl, OfItemsEquallyNearTheOneMadeFirstIsTheNearer) {
    struct Case {
        float firstMadeOfThePair;  // the lane of the first made of two items equally near
        std::set<float> expected;
    };
    // Two items straight ahead, then a pair mirrored across the bot's lane, tied for third.
    for (const Case& c : {Case{3, {0, 3}}, Case{-3, {0, -3}}}) {
        std::set<float> seen;
        for (uint64_t seed = 1; seed <= 24; ++seed) {
            Random::Seed(seed);
            GameWorld game(LoneBot());
            AddFood(game.Scene(), 0, 10, Eatable, Floating);
            AddFood(game.Scene(), 0, 14, Eatable, Floating);
            AddFood(game.Scene(), c.firstMadeOfThePair, 18, Eatable, Floating);
            AddFood(game.Scene(), -c.firstMadeOfThePair, 18, Eatable, Floating);
            const float x = XWhenReaching(game, game.Fake(0), 9.5f);
            const float lane = std::fabs(x) < 1.5f ? 0 : (x > 0 ? 3.0f : -3.0f);
            EXPECT_NEAR(x, lane, 0.1f) << "seed " << seed;
            seen.insert(lane);
        }
        EXPECT_EQ(seen, c.expected) << "first made at x " << c.firstMadeOfThePair;
    }
}

TEST(BotControl, AFoodLevelWithTheRacerIsNotAhead) {
    struct Case {
        float foodZ;
        float expectedX;  // the food's lane when it is ahead, else the finish point's
    };
    const Case cases[] = {{0, -3}, {0.01f, 3}};
    for (const Case& c : cases) {
        GameSceneOptions options = LoneBot();
        options.moveSpeed = 0;  // the bot stays at z = 0 and only steers
        GameWorld game(options);
        game.pieces.finishTargets[0]->SetLocalPosition(Vector3(-3, 0, 40));
        AddFood(game.Scene(), 3, c.foodZ, Eatable, Floating);
        game.Frames(60, 0.02f);
        EXPECT_EQ(Position(game.Fake(0)).z, 0) << "the bot was to stand still";
        EXPECT_NEAR(Position(game.Fake(0)).x, c.expectedX, 0.05f) << "food at z " << c.foodZ;
    }
}

TEST(BotControl, BlockedSidewaysItHoldsItsLaneUntilPastTheObstacle) {
    GameWorld game(LoneBot());
    // The bot's way across to the food at x = 3 is blocked by an item beside it.
    Ref<GameObject> obstacle = AddFood(game.Scene(), 1.5f, 0.5f, Uneatable);
    Ref<GameObject> food = AddFood(game.Scene(), 3, 10, Eatable);
    PlayerController& bot = game.Fake(0);

    const float zPast = 0.5f + Uneatable * 0.5f + 0.5f;
    float widest = 0;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            widest = std::max(widest, std::fabs(Position(bot).x));
            return Position(bot).z >= zPast;
        },
        200));
    EXPECT_LT(widest, 0.01f);
    EXPECT_TRUE(obstacle) << "the bot ran into the obstacle";
    // Past it, a fresh decision takes it to the food.
    EXPECT_NEAR(XWhenReaching(game, bot, 9), 3, 0.1f);
    game.Frames(30, 0.02f);
    EXPECT_FALSE(food) << "the bot did not eat the food";
    EXPECT_TRUE(obstacle);
}

TEST(BotControl, AnObstacleInTheLanePassedOnTheRightOrOnTheLeftWhenTheRightDoesNotFit) {
    struct Case {
        float lane;          // of the food and of the obstacle in front of it
        float obstacleSize;  // too big to eat
        float passX;         // where the bot passes the obstacle
    };
    const Case cases[] = {
        {-1, 1.5f, 0.25f},    // right side: -1 + 0.5 + 0.75
        {2.5f, 1.5f, 1.25f},  // the right side, 3.75, is outside 3.5: left, 2.5 - 1.25
        {0, 7, -3.5f},        // both sides outside: the left one, clamped
    };
    for (const Case& c : cases) {
        GameWorld game(LoneBot());
        const float obstacleZ = 8;
        AddFood(game.Scene(), c.lane, obstacleZ, c.obstacleSize);
        AddFood(game.Scene(), c.lane, 16, Eatable);
        const float x = XWhenReaching(game, game.Fake(0), obstacleZ);
        EXPECT_NEAR(x, c.passX, 0.1f) << "lane " << c.lane << ", obstacle " << c.obstacleSize;
    }
}

TEST(BotControl, ItPassesTheObstaclesBeforeItsFinishPointOneLegEach) {
    GameWorld game(LoneBot());
    // Three decoys nearer than anything else make the first, uneatable, target; after it the
    // bot has nothing eatable ahead and goes for its finish point at (0, 0, 40).
    for (const float z : {2.0f, 3.0f, 4.0f}) AddFood(game.Scene(), 0, z, Uneatable, Floating);
    Ref<GameObject> first = AddFood(game.Scene(), 0, 10, Uneatable);
    Ref<GameObject> second = AddFood(game.Scene(), 0.5f, 20, Uneatable);
    PlayerController& bot = game.Fake(0);

    EXPECT_NEAR(XWhenReaching(game, bot, 10), 1.25f, 0.1f);  // right of the first
    EXPECT_NEAR(XWhenReaching(game, bot, 20), 1.75f, 0.1f);  // right of the second
    ASSERT_TRUE(game.RunUntil([&] { return bot.MovementFinished(); }, 1000));
    EXPECT_NEAR(Position(bot).x, 0, 0.05f);  // the last leg ends at the point itself
    EXPECT_GE(Position(bot).z, 40);
    EXPECT_LT(Position(bot).z, 40.3f);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

TEST(BotControl, AWayPointAlreadyBehindTheRacerDoesNotHoldUpTheGame) {
    // An item whose collider reaches far ahead of its own scale box: the sideways test finds it
    // beside the bot, and the point just past it, taken from its scale, is already behind the bot.
    for (const bool withFood : {true, false}) {
        GameWorld game(LoneBot());
        game.pieces.finishTargets[0]->SetLocalPosition(Vector3(3, 0, 40));
        GameObject* item = game.Scene().CreateTemplate("Food");
        item->AddComponent<FoodController>();
        GameObject* body = game.Scene().CreateTemplate("Body", item);
        body->SetLayer(Layers::IndexOf("Food"));
        auto* collider = body->AddComponent<BoxCollider>();
        SetSceneField(*collider, "_size", Vector3(1, 1, 4));
        SetSceneField(*collider, "_center", Vector3(0, 0, 2.5f));
        body->AddComponent<FoodCollisionsController>();
        Ref<GameObject> obstacle =
            game.Scene().Instantiate(*item, Vector3(1.5f, 0.5f, -2), Quaternion::Identity());
        if (withFood) AddFood(game.Scene(), 3, 10, Eatable);
        PlayerController& bot = game.Fake(0);

        // It keeps its lane, running on, until the item no longer blocks the way across.
        ASSERT_TRUE(game.RunUntil([&] { return Position(bot).x > 2.5f; }, 300))
            << (withFood ? "food phase" : "finish phase");
        EXPECT_GT(Position(bot).z, 2.5f);
        EXPECT_TRUE(obstacle);
    }
}

TEST(BotControl, TheRubberBandStopsALeaderAtOneOverKAndFreezesWithoutThePlayer) {
    GameSceneOptions options;
    options.racers = {PlayerControlType::Real, PlayerControlType::Fake};
    GameWorld game(options);
    PlayerController& player = game.Real();
    PlayerController& bot = game.Fake(0);
    const float d = options.moveSpeed;
    const float k = 0.5f;
    const auto rubberBand = [&] {
        return std::max(0.0f, d + d * (Position(player).z - Position(bot).z) * k);
    };

    // The player waits at the start while the bot, still without a band, runs 3 units ahead.
    player.RealControlSettings().SetMoveSpeed(0);
    ASSERT_TRUE(game.RunUntil([&] { return Position(bot).z >= 3; }, 200));
    SetSceneField(bot, "_fakeControlSettings._rubberBandMultiplier", k);
    game.Frames(1, 0.02f);
    EXPECT_EQ(bot.FakeControlSettings().MoveSpeed(), 0);
    game.Frames(1, 0.02f);
    const float heldZ = Position(bot).z;
    game.Frames(20, 0.02f);
    EXPECT_FLOAT_EQ(Position(bot).z, heldZ);

    // As the player closes in past 1 / k behind, the bot moves again; behind it, faster than d.
    player.RealControlSettings().SetMoveSpeed(d);
    for (int frame = 0; frame < 150; ++frame) {
        game.Frames(1, 0.02f);
        EXPECT_NEAR(bot.FakeControlSettings().MoveSpeed(), rubberBand(), 1e-3f);
    }
    EXPECT_GT(Position(bot).z, heldZ);

    // Once the player's racer is gone, the bot keeps its last setting.
    player.RealControlSettings().SetMoveSpeed(2 * d);
    game.Frames(60, 0.02f);
    ASSERT_GT(bot.FakeControlSettings().MoveSpeed(), d);
    player.ReceiveDamage();  // size 1 falls to 0.8: the player's racer is removed
    game.Frames(2, 0.02f);
    ASSERT_FALSE(game.pieces.real);
    const float lastSpeed = bot.FakeControlSettings().MoveSpeed();
    EXPECT_GT(lastSpeed, d);  // the band's last value, not its base
    game.Frames(30, 0.02f);
    EXPECT_EQ(bot.FakeControlSettings().MoveSpeed(), lastSpeed);
}

TEST(BotControl, ABumpCancelsTheFoodMoveAndTheNextDecisionCountsIt) {
    GameWorld game(LoneBot());
    game.pieces.finishTargets[0]->SetLocalPosition(Vector3(-3, 0, 40));
    // Only items too big to eat: the first decision goes for one of them.
    AddFood(game.Scene(), 3, 20, Uneatable, Floating);
    AddFood(game.Scene(), 3, 25, Uneatable, Floating);
    PlayerController& bot = game.Fake(0);
    EXPECT_NEAR(XWhenReaching(game, bot, 8), 3, 0.1f);

    // The bump's reset, 0.3 s later, ends the move well before the target; having just gone for
    // an uneatable item, the next decision finds nothing eatable and heads for the finish.
    bot.ReceiveDamage();
    game.Frames(15, 0.02f);
    EXPECT_NEAR(XWhenReaching(game, bot, 17), -3, 0.1f);
}

}  // namespace
