#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "level/FoodController.h"
#include "platform/core/Random.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/scenefile/SceneFile.h"
#include "racers/PlayerController.h"

using namespace platform;
using game::FoodController;
using game::PlayerController;
using testing_support::GameScene;
using testing_support::GameSceneOptions;
using testing_support::TestWorld;

namespace {

constexpr float Step = Engine::PhysicsStepLength;  // frames of one physics step each

// Settled colours are compared exactly, so these values have to match the colour arrays written by
// FoodJson.
const Color White(1, 1, 1, 1);
const Color Green(0, 1, 0, 1);
const Color Blue(0, 0, 1, 1);
const Color Red(1, 0, 0, 1);
const Color Yellow(1, 1, 0, 1);

// Straight-line distance over all four channels. Alpha counts because the circle fades in: white
// to green is the root of 2, about 1.41, and from transparent white it is the root of 3, about
// 1.73.
float Distance(const Color& a, const Color& b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return std::sqrt(dr * dr + dg * dg + db * db + da * da);
}

// One food item of a test scene: its name, where it lies and its size.
struct PlacedFood {
    std::string name;
    Vector3 position;
    float size;
};

// An item as the level's template has it: two materials (green and blue while eatable, red and
// yellow while too large), a circle (green or red, a plain or a toothed ring), and a cube
// collider on its child.
std::string FoodJson(const PlacedFood& f) {
    const std::string position = "[" + std::to_string(f.position.x) + ", " +
                                 std::to_string(f.position.y) + ", " +
                                 std::to_string(f.position.z) + "]";
    return R"({"name": ")" + f.name + R"(", "layer": "Food", "position": )" + position +
           R"(, "scale": )" + std::to_string(f.size) + R"(,
      "components": [{"type": "FoodController", "_circle": ")" +
           f.name + R"(/Circle",
        "_circleDefaultColor": [0, 1, 0, 1], "_circleWarrningColor": [1, 0, 0, 1],
        "_warningCircleSprite": "WarningCircle",
        "_defaultColors": [[0, 1, 0, 1], [0, 0, 1, 1]],
        "_warningColors": [[1, 0, 0, 1], [1, 1, 0, 1]]}],
      "children": [
        {"name": "Mesh", "layer": "Food", "components": [
          {"type": "MeshRenderer", "_mesh": "Cube",
           "_materials": [{"_name": "Skin", "_color": [1, 1, 1, 1]},
                          {"_name": "Core", "_color": [1, 1, 1, 1]}]},
          {"type": "MeshCollider", "_mesh": "Cube"},
          {"type": "FoodCollisionsController"}]},
        {"name": "Circle", "components": [
          {"type": "SpriteRenderer", "_sprite": "Circle", "_color": [1, 1, 1, 1]}]}]})";
}

std::string FoodsJson(const std::vector<PlacedFood>& foods) {
    std::string objects;
    for (const PlacedFood& f : foods) objects += (objects.empty() ? "" : ",") + FoodJson(f);
    return R"({"objects": [)" + objects + "]}";
}

GameSceneOptions StandingRacers() {
    GameSceneOptions options;
    options.moveSpeed = 0;  // the racers stay where they start unless a test moves food to them
    options.moveFinishSpeed = 0;
    return options;
}

// A racing scene with standing racers and the given food items.
class FoodScene {
public:
    // The callback builds the racers first and then adds the food to the same scene. It reads
    // _options and fills _pieces through this.
    FoodScene(std::vector<PlacedFood> foods, GameSceneOptions options = StandingRacers())
        : _options(std::move(options)), _world([this, foods](Scene& scene) {
              testing_support::BuildGameScene(scene, _options, _pieces);
              BuildSceneFromText(scene, FoodsJson(foods), "foods.json");
          }) {}

    Scene& Level() { return _world.Scene(); }
    void Frames(int n, float dt = Step) { _world.Frames(n, dt); }
    // The condition is tested before each frame, so no frame runs if it already holds, and once
    // more after the last one. The result tells whether it was met or the frames ran out.
    template <class Condition>
    bool RunUntil(Condition condition, int maxFrames) {
        for (int i = 0; i < maxFrames && !condition(); ++i) _world.Frames(1, Step);
        return condition();
    }

    // Valid while the player's racer is in the scene. A test that removes the racer has to hold a
    // Ref instead and test it.
    PlayerController& Real() { return *_pieces.real; }
    PlayerController& Fake(size_t i) { return *_pieces.fakes.at(i); }
    GameObject& Food(const std::string& name) { return *Level().Find(name); }
    FoodController& Item(const std::string& name) {
        return *Food(name).GetComponent<FoodController>();
    }
    // The renderer sits on the child named Mesh, so this reads items made by FoodJson; PaintOf
    // reads any item without relying on child names.
    Color MaterialColor(const std::string& name, size_t i) {
        return Level().Find(name + "/Mesh")->GetComponent<MeshRenderer>()->MaterialAt(i).color;
    }
    Color CircleColor(const std::string& name) {
        return Level().Find(name + "/Circle")->GetComponent<SpriteRenderer>()->GetColor();
    }
    std::vector<FoodController*> Foods() { return FoodController::GetAllFoods(); }

    // Grows the common size through the player's eating and waits until the racers show it
    // (the target decays a little every frame, so the visible size trails it by a hair).
    void GrowTo(float size) {
        // Eating adds half the food's size to the target, so the missing part is doubled: from 1
        // to 2 the racer eats 2 and gains 1.
        Real().Eat(2 * (size - Real().TargetScale().z));
        // A failed assertion leaves GrowTo but not the calling test.
        ASSERT_TRUE(RunUntil(
            [&] {
                return std::fabs(Real().Owner().LocalScale().z - Real().TargetScale().z) < 2e-3f;
            },
            200));
    }
    // Just moves the item. The touch happens in a later physics step, so callers run frames
    // afterwards.
    void PutOnPlayer(GameObject& food) { food.SetPosition(Real().Owner().Position()); }

private:
    // Members are built in the order of declaration, so _options and _pieces have to stand before
    // _world, whose setup callback uses both.
    GameSceneOptions _options;
    GameScene _pieces;
    TestWorld _world;
};

struct EatCase {
    const char* name;
    // The visible size, which the eat test for the present moment goes by.
    float racerSize;
    // The size the racer is heading for, which decides the answer after scaling.
    float targetSize;
    float foodSize;
    bool eatableNow;
    bool eatableAfterScale;
};

class EatTest : public ::testing::TestWithParam<EatCase> {};

TEST_P(EatTest, JudgesByThreeQuartersOfTheFirstRacerStrictly) {
    const EatCase c = GetParam();
    FoodScene scene({});
    // A new racer has size 1 and gains half of what it eats, so a target of 1.5 takes a meal of 1.
    scene.Real().Eat(2 * (c.targetSize - 1));
    // The visible size is set apart from the target. No frame runs after this, so the racer cannot
    // start closing the gap before the checks.
    scene.Real().Owner().SetLocalScale({c.racerSize, c.racerSize, c.racerSize});
    // A bare object is enough: the eat test takes a GameObject and goes by its scale, with no
    // FoodController on it.
    GameObject* food = scene.Level().CreateObject("Food");
    food->SetLocalScale({c.foodSize, c.foodSize, c.foodSize});
    EXPECT_EQ(FoodController::CanPlayerEatIt(*food), c.eatableNow);
    EXPECT_EQ(FoodController::CanPlayerEatItAfterScale(*food), c.eatableAfterScale);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EatTest,
    ::testing::Values(EatCase{"JustBelowTheLimit", 2, 2, 1.49f, true, true},
                      EatCase{"ExactlyThreeQuartersIsTooLarge", 2, 2, 1.5f, false, false},
                      EatCase{"AboveTheLimit", 2, 2, 1.51f, false, false},
                      EatCase{"GrowingTowardsALargerSize", 1, 2, 1, false, true},
                      EatCase{"ShrinkingTowardsASmallerSize", 2, 1.5f, 1.3f, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Even a crumb of 0.01 is refused, so a missing racer has to mean no rather than a limit taken
// from some default size.
TEST(FoodRules, WithNoRacerAtAllNothingIsEatable) {
    GameSceneOptions options = StandingRacers();
    options.racers.clear();
    options.session = false;
    FoodScene scene({}, options);
    GameObject* crumb = scene.Level().CreateObject("Crumb");
    crumb->SetLocalScale({0.01f, 0.01f, 0.01f});
    EXPECT_FALSE(FoodController::CanPlayerEatIt(*crumb));
    EXPECT_FALSE(FoodController::CanPlayerEatItAfterScale(*crumb));
}

struct RemovalCase {
    const char* name;
    bool throughLosing;  // removed by the racer itself, or its object destroyed in its slot
};

class FirstRacerRemoved : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(FirstRacerRemoved, TheEatTestFollowsTheNextRacer) {
    FoodScene scene({});
    scene.Frames(1);
    if (GetParam().throughLosing)
        scene.Real().ReceiveDamage();  // a fresh racer falls below the minimum and leaves
    else
        scene.Level().Destroy(scene.Real().Owner());
    scene.Frames(2);
    ASSERT_FALSE(PlayerController::Players().empty());
    // Losing takes the racer's entry out of the list, from three to two. Destroying the object
    // leaves its slot in the list, now empty, so the eat test has to step over it to reach the
    // first bot.
    ASSERT_EQ(PlayerController::Players().size(), GetParam().throughLosing ? 2u : 3u);

    // The two bots get sizes that give different answers: the limit is 2.25 for the first and 0.75
    // for the second, with food of 2 between them.
    scene.Fake(0).Owner().SetLocalScale({3, 3, 3});
    scene.Fake(1).Owner().SetLocalScale({1, 1, 1});
    GameObject* food = scene.Level().CreateObject("Food");
    food->SetLocalScale({2, 2, 2});
    EXPECT_TRUE(FoodController::CanPlayerEatIt(*food)) << "2 < 0.75 x 3, the first bot's size";
}

INSTANTIATE_TEST_SUITE_P(Removals, FirstRacerRemoved,
                         ::testing::Values(RemovalCase{"AfterLosing", true},
                                           RemovalCase{"DestroyedInItsSlot", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FoodColours, MoveAtSevenUnitsPerSecondTowardsTheEatTestsAnswer) {
    FoodScene scene({{"Small", {-3, 0, -20}, 0.5f}, {"Large", {3, 0, -20}, 0.75f}});
    const float dt = 1.0f / 60;
    scene.Frames(1, dt);
    // One frame covers 7/60, about 0.117 units, well short of the whole way, so no colour has
    // reached its goal yet.
    const float step = 7 * dt;
    EXPECT_NEAR(Distance(scene.MaterialColor("Small", 0), White), step, 1e-5f);
    // Being one step away from white and one step nearer to green together show a straight path
    // between the two.
    EXPECT_NEAR(Distance(scene.MaterialColor("Small", 0), Green), Distance(White, Green) - step,
                1e-5f);
    EXPECT_NEAR(Distance(scene.MaterialColor("Large", 1), Yellow), Distance(White, Yellow) - step,
                1e-5f);
    // The circle starts invisible and fades in from there.
    EXPECT_NEAR(Distance(scene.CircleColor("Small"), White.WithAlpha(0)), step, 1e-5f);

    // Thirty more frames allow 3.5 units, more than the longest way of about 1.73, so the colours
    // have arrived and can be compared exactly.
    scene.Frames(30, dt);
    EXPECT_EQ(scene.MaterialColor("Small", 0), Green);
    EXPECT_EQ(scene.MaterialColor("Small", 1), Blue);
    EXPECT_EQ(scene.CircleColor("Small"), Green);
    EXPECT_EQ(scene.MaterialColor("Large", 0), Red);
    EXPECT_EQ(scene.MaterialColor("Large", 1), Yellow);
    EXPECT_EQ(scene.CircleColor("Large"), Red);
}

TEST(FoodColours, SwitchGraduallyAsTheRacerGrows) {
    FoodScene scene({{"Food", {0, 0, -20}, 1}});
    scene.Frames(30);
    // At size 1 the limit is 0.75, so the item of size 1 starts out too large. It turns eatable
    // once the visible size passes 1 / 0.75, about 1.33.
    ASSERT_EQ(scene.MaterialColor("Food", 0), Red);

    scene.Real().Eat(2);  // the common size heads for 2: the item becomes eatable on the way
    bool switched = false;
    for (int i = 0; i < 100; ++i) {
        const Color before = scene.MaterialColor("Food", 0);
        scene.Frames(1);
        const Color after = scene.MaterialColor("Food", 0);
        // No frame may move the colour further than its speed allows, the frame of the switch
        // included.
        EXPECT_LE(Distance(before, after), 7 * Step + 1e-5f);
        // Catches the first frame after which the item is eatable. Red to green is about 1.41
        // units, so full green at this point would mean a jump.
        if (!switched && FoodController::CanPlayerEatIt(scene.Food("Food"))) {
            switched = true;
            EXPECT_NE(after, Green) << "the switch is a gradual change, not a jump";
        }
    }
    EXPECT_TRUE(switched);
    EXPECT_EQ(scene.MaterialColor("Food", 0), Green);
    EXPECT_EQ(scene.MaterialColor("Food", 1), Blue);
    EXPECT_EQ(scene.CircleColor("Food"), Green);
}

// What an item shows: its two materials, its circle's colour and the circle's look.
struct Paint {
    Color skin, core, circle;
    std::string look;
};

Paint PaintOf(const GameObject& food) {
    const MeshRenderer* mesh = food.GetComponentInChildren<MeshRenderer>();
    const SpriteRenderer* circle = food.GetComponentInChildren<SpriteRenderer>();
    return {mesh->MaterialAt(0).color, mesh->MaterialAt(1).color, circle->GetColor(),
            circle->Sprite()};
}

// The colour rule, one frame of it, from what the item showed before: every colour moves 7 units
// per second towards the answer's colours, the circle only while it shows, and the circle's look
// is the answer's at once.
Paint OneFrameOfPaint(const Paint& before, bool eatable, bool showCircle, float dt = Step) {
    const float step = 7 * dt;
    if (!showCircle)
        return {MoveTowards(before.skin, eatable ? Green : Red, step),
                MoveTowards(before.core, eatable ? Blue : Yellow, step), before.circle,
                before.look};
    return {MoveTowards(before.skin, eatable ? Green : Red, step),
            MoveTowards(before.core, eatable ? Blue : Yellow, step),
            MoveTowards(before.circle, eatable ? Green : Red, step),
            eatable ? "Circle" : "WarningCircle"};
}

// Runs frames one at a time, from an item's second frame on, and checks each against the colour
// rule, the answer taken from the eat test after the frame, while the player's racer is there.
void ExpectPaintFollowsTheRule(FoodScene& scene, const Ref<PlayerController>& player,
                               const GameObject& food, int frames) {
    const FoodController& item = *food.GetComponent<FoodController>();
    for (int i = 0; i < frames; ++i) {
        const Paint before = PaintOf(food);
        scene.Frames(1);
        const bool eatable = player && FoodController::CanPlayerEatIt(food);
        const Paint expected = OneFrameOfPaint(before, eatable, item.ShowCircle());
        const Paint after = PaintOf(food);
        ASSERT_EQ(after.skin, expected.skin) << "frame " << i;
        ASSERT_EQ(after.core, expected.core) << "frame " << i;
        ASSERT_EQ(after.circle, expected.circle) << "frame " << i;
        ASSERT_EQ(after.look, expected.look) << "frame " << i;
    }
}

// Runs frames one at a time and checks every named item against the colour rule in each, its
// circle showing, the answer taken from the eat test after the frame.
void ExpectPaintOfAllFollowsTheRule(FoodScene& scene, const Ref<PlayerController>& player,
                                    const std::vector<std::string>& names, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        std::vector<Paint> before;
        for (const std::string& name : names) before.push_back(PaintOf(scene.Food(name)));
        scene.Frames(1);
        for (size_t i = 0; i < names.size(); ++i) {
            const GameObject& food = scene.Food(names[i]);
            const bool eatable = player && FoodController::CanPlayerEatIt(food);
            const Paint expected = OneFrameOfPaint(before[i], eatable, true);
            const Paint after = PaintOf(food);
            ASSERT_EQ(after.skin, expected.skin) << names[i] << ", frame " << frame;
            ASSERT_EQ(after.core, expected.core) << names[i] << ", frame " << frame;
            ASSERT_EQ(after.circle, expected.circle) << names[i] << ", frame " << frame;
            ASSERT_EQ(after.look, expected.look) << names[i] << ", frame " << frame;
        }
    }
}

// One way to turn an item's answer around after its colours have settled. The change is a plain
// function pointer, so the lambdas that fill it cannot capture anything.
struct RestCase {
    const char* name;
    float foodSize;
    bool growFirst;  // the common size is 2 before the item settles, else 1
    void (*change)(FoodScene& scene);
    // What the colours have to say after the change. With the player gone this is false, even
    // though the eat test may still say yes for another racer.
    bool eatableAfter;
};

class FoodColoursAtRest : public ::testing::TestWithParam<RestCase> {};

// An item whose colours have settled takes up the rule again on any change of the answer.
TEST_P(FoodColoursAtRest, FollowTheAnswerAgainWhenItChanges) {
    const RestCase c = GetParam();
    FoodScene scene({{"Food", {0, 0, -20}, c.foodSize}});
    if (c.growFirst) scene.GrowTo(2);
    scene.Frames(1);  // the item's first frame hides its circle
    // Becomes empty when the racer is destroyed, which is how the helper notices that the player
    // has left.
    const Ref<PlayerController> player(&scene.Real());
    GameObject& food = scene.Food("Food");
    ExpectPaintFollowsTheRule(scene, player, food, 40);
    const bool eatableBefore = FoodController::CanPlayerEatIt(food);
    // Guards the table: a case whose change leaves the answer as it was would prove nothing.
    ASSERT_NE(eatableBefore, c.eatableAfter);
    EXPECT_EQ(PaintOf(food).skin, eatableBefore ? Green : Red) << "settled before the change";
    // The item has to be at rest here, or the test would pass without ever showing that a change
    // wakes it.
    EXPECT_TRUE(food.GetComponent<FoodController>()->UpdatesResting()) << "out of the walk";

    c.change(scene);
    // Checked from the very first frame after the change, so an item that wakes even one frame
    // late fails.
    ExpectPaintFollowsTheRule(scene, player, food, 40);
    const Paint settled = PaintOf(food);
    EXPECT_EQ(settled.skin, c.eatableAfter ? Green : Red);
    EXPECT_EQ(settled.core, c.eatableAfter ? Blue : Yellow);
    EXPECT_EQ(settled.circle, c.eatableAfter ? Green : Red);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FoodColoursAtRest,
    ::testing::Values(
        // 1.2 is below 0.75 x 2; a damage brings the size to 1.6, and 1.2 is no longer below 1.2.
        RestCase{"ThePlayerShrinks", 1.2f, true,
                 [](FoodScene& scene) { scene.Real().ReceiveDamage(); }, false},
        RestCase{"ThePlayerGrows", 1, false, [](FoodScene& scene) { scene.Real().Eat(2); }, true},
        RestCase{"TheItemGrows", 0.5f, false,
                 [](FoodScene& scene) {
                     // The racer stays at size 1, so the item goes from below the limit of 0.75 to
                     // above it.
                     scene.Food("Food").SetLocalScale({1, 1, 1});
                 },
                 false},
        RestCase{"TheItemShrinks", 1, false,
                 [](FoodScene& scene) {
                     // The reverse: 1 is above the limit of 0.75 and 0.5 is below it.
                     scene.Food("Food").SetLocalScale({0.5f, 0.5f, 0.5f});
                 },
                 true},
        RestCase{"ThePlayerIsGone", 0.5f, false,
                 [](FoodScene& scene) { scene.Level().Destroy(scene.Real().Owner()); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Items of graded sizes rest on their answers while the racers grow past them and shrink back:
// each one follows the rule in every frame, woken exactly when the size crosses its own.
TEST(FoodColoursAtRest, ItemsOfManySizesFollowTheRacersGrowthFrameByFrame) {
    const std::vector<float> sizes{0.3f, 0.78f, 0.9f, 1.0f, 1.1f, 1.2f, 1.4f, 2.5f};
    std::vector<PlacedFood> foods;
    for (size_t i = 0; i < sizes.size(); ++i)
        foods.push_back({"Food" + std::to_string(i), {-3.0f + i, 0, -20}, sizes[i]});
    std::vector<std::string> names;
    for (const PlacedFood& f : foods) names.push_back(f.name);
    FoodScene scene(foods);
    scene.Frames(1);  // the items' first frame hides their circles
    const Ref<PlayerController> player(&scene.Real());
    auto expectTheRule = [&](int frames) {
        ExpectPaintOfAllFollowsTheRule(scene, player, names, frames);
    };
    ASSERT_NO_FATAL_FAILURE(expectTheRule(40));
    for (const PlacedFood& f : foods) ASSERT_TRUE(scene.Item(f.name).UpdatesResting()) << f.name;
    scene.Real().Eat(2);  // the common size heads for 2, past most of the items
    ASSERT_NO_FATAL_FAILURE(expectTheRule(120));
    EXPECT_EQ(PaintOf(scene.Food("Food6")).skin, Green) << "1.4 < 0.75 x 2";
    scene.Real().ReceiveDamage();
    ASSERT_NO_FATAL_FAILURE(expectTheRule(120));
    EXPECT_EQ(PaintOf(scene.Food("Food7")).skin, Red);
}

// An item on its way to its colours rests and owes the steps of the frames since: read seldom, at
// frames of three lengths in turn, through growth and shrinking and a long stretch unread (more
// frame lengths than the scene keeps), every item shows what a step in every frame would have
// painted.
TEST(FoodColoursAtRest, ReadSeldomTheyShowWhatAStepEveryFrameWouldHavePainted) {
    const std::vector<float> sizes{0.3f, 0.78f, 0.9f, 1.0f, 1.1f, 1.2f, 1.4f, 2.5f};
    std::vector<PlacedFood> foods;
    for (size_t i = 0; i < sizes.size(); ++i)
        foods.push_back({"Food" + std::to_string(i), {-3.0f + i, 0, -20}, sizes[i]});
    FoodScene scene(foods);
    scene.Frames(1);  // the items' first frame hides their circles
    const Ref<PlayerController> player(&scene.Real());
    std::vector<Paint> expected;
    for (const PlacedFood& f : foods) expected.push_back(PaintOf(scene.Food(f.name)));
    const float frameTimes[] = {1.0f / 60, 1.0f / 45, 1.0f / 90};
    const std::vector<int> readAt{3, 10, 17, 30, 200, 207, 260, 300, 301, 302, 420};
    int frame = 0;
    for (const int until : readAt) {
        for (; frame < until; ++frame) {
            if (frame == 12) scene.Real().Eat(2);  // the common size heads for 2
            if (frame == 205) scene.Real().ReceiveDamage();
            const float dt = frameTimes[frame % 3];
            scene.Frames(1, dt);
            for (size_t i = 0; i < foods.size(); ++i) {
                const GameObject& food = scene.Food(foods[i].name);
                const bool eatable = player && FoodController::CanPlayerEatIt(food);
                expected[i] = OneFrameOfPaint(expected[i], eatable, true, dt);
            }
        }
        for (size_t i = 0; i < foods.size(); ++i) {
            const Paint after = PaintOf(scene.Food(foods[i].name));
            ASSERT_EQ(after.skin, expected[i].skin) << foods[i].name << ", frame " << frame;
            ASSERT_EQ(after.core, expected[i].core) << foods[i].name << ", frame " << frame;
            ASSERT_EQ(after.circle, expected[i].circle) << foods[i].name << ", frame " << frame;
            ASSERT_EQ(after.look, expected[i].look) << foods[i].name << ", frame " << frame;
        }
    }
    EXPECT_EQ(PaintOf(scene.Food("Food7")).skin, Red);
    for (const PlacedFood& f : foods) EXPECT_TRUE(scene.Item(f.name).UpdatesResting()) << f.name;
}

// Items lie on the eat test's limit and a hair to either side of it, for a first racer of size 1,
// 2 and 3, while the racers' sizes are set from one of these to another and nothing else moves.
// Every item rests between the changes, so only the resting items' own check can wake those whose
// answer flips; were it to judge by another comparison than the eat test's (at or below the limit,
// or another share of the racer's size), an item here would keep its old colours.
TEST(FoodColoursAtRest, FollowTheEatTestRightAtItsLimit) {
    const std::vector<float> sizes{0.7499f, 0.75f,   0.7501f, 1.4999f, 1.5f,
                                   1.5001f, 2.2499f, 2.25f,   2.2501f};
    std::vector<PlacedFood> foods;
    std::vector<std::string> names;
    for (size_t i = 0; i < sizes.size(); ++i) {
        foods.push_back({"Food" + std::to_string(i), {-4.0f + i, 0, -20}, sizes[i]});
        names.push_back(foods.back().name);
    }
    FoodScene scene(foods);
    scene.Frames(1);  // the items' first frame hides their circles
    // The racers' own updates would move their sizes towards the target: the test sets them.
    for (const Ref<PlayerController>& racer : PlayerController::Players()) racer->SetEnabled(false);
    const Ref<PlayerController> player(&scene.Real());
    const std::vector<float> racerSizes{1, 2, 3, 1, 3, 2, 1};
    for (const float racerSize : racerSizes) {
        for (const Ref<PlayerController>& racer : PlayerController::Players())
            racer->Owner().SetLocalScale({racerSize, racerSize, racerSize});
        ASSERT_NO_FATAL_FAILURE(ExpectPaintOfAllFollowsTheRule(scene, player, names, 40))
            << "racers of size " << racerSize;
        for (size_t i = 0; i < sizes.size(); ++i) {
            ASSERT_TRUE(scene.Item(names[i]).UpdatesResting()) << names[i];
            const bool eatable = sizes[i] < 0.75f * racerSize;
            EXPECT_EQ(PaintOf(scene.Food(names[i])).skin, eatable ? Green : Red)
                << sizes[i] << " against racers of size " << racerSize;
        }
    }
}

// A piece flies with its circle left as the burst found it, and paints it again once landed: the
// eatable colour and the plain ring, though the burst item's circle wore the toothed one.
TEST(FoodColoursAtRest, ALandedPiecePaintsItsCircleAgain) {
    FoodScene scene({{"Food", {0, 0, -30}, 3}});
    scene.GrowTo(2);
    scene.Frames(40);
    ASSERT_EQ(PaintOf(scene.Food("Food")).circle, Red);
    ASSERT_EQ(PaintOf(scene.Food("Food")).look, "WarningCircle");
    scene.Item("Food").Slice();
    scene.Level().Destroy(scene.Food("Food"));
    scene.Level().FlushDestroys();
    const GameObject& piece = scene.Foods().at(0)->Owner();
    scene.Frames(1);  // its first frame hides the circle again
    const Ref<PlayerController> player(&scene.Real());
    ASSERT_NO_FATAL_FAILURE(ExpectPaintFollowsTheRule(scene, player, piece, 120));
    ASSERT_FALSE(piece.GetComponent<RigidBody>()) << "landed";
    EXPECT_EQ(PaintOf(piece).skin, Green);
    EXPECT_EQ(PaintOf(piece).circle, Green);
    EXPECT_EQ(PaintOf(piece).look, "Circle");
}

// Two ways of having no player: a scene without a session, and a session whose player's racer has
// been removed.
struct AbsentPlayerCase {
    const char* name;
    bool session;
    bool removePlayer;
};

class WithoutThePlayer : public ::testing::TestWithParam<AbsentPlayerCase> {};

TEST_P(WithoutThePlayer, EveryItemShowsWarningColours) {
    GameSceneOptions options = StandingRacers();
    options.session = GetParam().session;
    FoodScene scene({{"Crumb", {0, 0, -20}, 0.1f}}, options);
    scene.Frames(1);
    // One damage is enough to remove a fresh racer, since it falls below the minimum size.
    if (GetParam().removePlayer) scene.Real().ReceiveDamage();
    scene.Frames(40);
    // The bots keep the eat test at yes, as 0.1 is below 0.75, so the warning colours checked next
    // can come only from the missing player.
    ASSERT_TRUE(FoodController::CanPlayerEatIt(scene.Food("Crumb"))) << "small for any racer";
    EXPECT_EQ(scene.MaterialColor("Crumb", 0), Red);
    EXPECT_EQ(scene.MaterialColor("Crumb", 1), Yellow);
    EXPECT_EQ(scene.CircleColor("Crumb"), Red);
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutThePlayer,
                         ::testing::Values(AbsentPlayerCase{"NoSession", false, false},
                                           AbsentPlayerCase{"PlayerRemoved", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ContactCase {
    const char* name;
    float foodSize;  // against a racer of size 2
    bool eaten;
};

class FoodContact : public ::testing::TestWithParam<ContactCase> {};

TEST_P(FoodContact, EatsOrDamagesAndBurstsThenRemovesTheItem) {
    const ContactCase c = GetParam();
    FoodScene scene({{"Food", {0, 0, -30}, c.foodSize}});
    scene.GrowTo(2);
    // Read after growing and just before the touch, because the target decays slowly and is not
    // exactly 2.
    const float target = scene.Real().TargetScale().z;
    scene.PutOnPlayer(scene.Food("Food"));
    // The Ref goes empty once the item is destroyed, which serves as the sign that the touch took
    // place.
    Ref<GameObject> food(&scene.Food("Food"));
    ASSERT_TRUE(scene.RunUntil([&] { return !food; }, 10)) << "the racer touched the item";

    const size_t others = scene.Foods().size();
    if (c.eaten) {
        // An item of 1.4 adds 0.7. The tolerance leaves room for the decay during the few frames
        // until the touch.
        EXPECT_NEAR(scene.Real().TargetScale().z, target + 0.5f * c.foodSize, 2e-3f);
        EXPECT_EQ(others, 0u);
    } else {
        // A damage divides the target by 1.25, so 2 becomes 1.6. The item itself is gone by now,
        // so the foods counted below are its pieces alone.
        EXPECT_NEAR(scene.Real().TargetScale().z, target / 1.25f, 2e-3f);
        EXPECT_GE(others, 3u);
        EXPECT_LE(others, 5u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FoodContact,
                         ::testing::Values(ContactCase{"SmallEnough", 1.4f, true},
                                           ContactCase{"ExactlyThreeQuarters", 1.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both racers report the touch before the item is removed. Two bursts would leave at least 3 + 3 =
// 6 pieces, so the upper bound of 5 proves a single one.
TEST(FoodContact, TwoRacersTouchingOneItemInOneStepBurstItOnce) {
    GameSceneOptions options = StandingRacers();
    options.laneSpacing = 3;
    options.borderX = 7;
    FoodScene scene({{"Food", {0, 0, -30}, 1.5f}}, options);
    scene.GrowTo(2);
    const Vector3 player = scene.Real().Owner().Position();
    const Vector3 bot = scene.Fake(0).Owner().Position();
    // Apart enough not to push each other, close enough for the item between them to touch both.
    ASSERT_GT(std::fabs(player.x - bot.x), 2.1f);
    ASSERT_LT(std::fabs(player.x - bot.x), 3.2f);
    // Halfway between the racers and at their z, so that the item reaches both in the same step.
    scene.Food("Food").SetPosition({(player.x + bot.x) / 2, 0, player.z});
    Ref<GameObject> food(&scene.Food("Food"));
    ASSERT_TRUE(scene.RunUntil([&] { return !food; }, 10));
    const size_t pieces = scene.Foods().size();
    EXPECT_GE(pieces, 3u);
    EXPECT_LE(pieces, 5u);
}

TEST(FoodBurst, GivesThreeToFivePiecesNeverSix) {
    std::set<size_t> counts;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        FoodScene scene({{"Food", {0, 0, -30}, 3}});
        // Seeded after the scene is built, so random numbers drawn during setup cannot shift the
        // burst's own draws.
        Random::Seed(seed);
        const size_t before = scene.Foods().size();
        scene.Item("Food").Slice();
        // The burst item is not destroyed here and counts both before and after, so the difference
        // is the number of pieces.
        counts.insert(scene.Foods().size() - before);
    }
    // Comparing the whole set shows that 3, 4 and 5 each occur within the forty seeds and that no
    // other count does.
    EXPECT_EQ(counts, (std::set<size_t>{3, 4, 5}));
}

TEST(FoodBurst, PiecesCannotBeTouchedWhileFlying) {
    FoodScene scene({{"Food", {0, 0, -30}, 3}});
    scene.GrowTo(2);
    scene.PutOnPlayer(scene.Food("Food"));
    scene.Item("Food").Slice();  // right inside the player's racer
    // Removed before any frame runs, or the racer would touch the original item and the result
    // would say nothing about the pieces.
    scene.Level().Destroy(scene.Food("Food"));
    scene.Level().FlushDestroys();
    const std::vector<FoodController*> pieces = scene.Foods();
    ASSERT_GE(pieces.size(), 3u);
    const float target = scene.Real().TargetScale().z;

    for (int step = 0; step < 10; ++step) {
        scene.Frames(1);
        // Asserted before the pointers are used, since a touched piece would be destroyed and its
        // pointer would dangle.
        ASSERT_EQ(scene.Foods().size(), pieces.size()) << "a flying piece was touched";
        for (const FoodController* piece : pieces) {
            // The disabled collider on the child is what keeps racers from touching the piece, and
            // the circle stays hidden for the same time.
            EXPECT_FALSE(piece->Owner().GetComponentInChildren<MeshCollider>()->Enabled());
            EXPECT_FALSE(piece->ShowCircle());
        }
    }
    // Only the slow decay moves the size: eating a piece would add 0.35, a damage take 0.38.
    EXPECT_NEAR(scene.Real().TargetScale().z, target, 0.02f) << "neither eaten nor a damage";
}

TEST(FoodBurst, PiecesLandAsEatableItemsOfPoint35TimesTheTargetSize) {
    FoodScene scene({{"Food", {0, 0, -30}, 3}});
    scene.GrowTo(2);
    // Taken at the burst, because the target goes on decaying during the flight and the pieces are
    // measured against this earlier value.
    const Vector3 target = scene.Real().TargetScale();
    const Vector3 burstAt = scene.Food("Food").Position();
    scene.Item("Food").Slice();
    scene.Level().Destroy(scene.Food("Food"));
    scene.Level().FlushDestroys();
    const std::vector<FoodController*> pieces = scene.Foods();
    ASSERT_GE(pieces.size(), 3u);

    float highest = 0;
    const bool landed = scene.RunUntil(
        [&] {
            // The flight lasts until no piece has a RigidBody. The height is noted before that
            // test, so a piece still in the air counts towards the highest point.
            for (const FoodController* piece : pieces) {
                highest = std::max(highest, piece->Owner().Position().y);
                if (piece->Owner().GetComponent<RigidBody>()) return false;
            }
            return true;
        },
        200);
    ASSERT_TRUE(landed);
    EXPECT_GT(highest, 1.0f) << "the pieces flew up";
    for (const FoodController* piece : pieces) {
        const GameObject& owner = piece->Owner();
        // Landing sets the height to exactly zero, so no tolerance is needed.
        EXPECT_EQ(owner.Position().y, 0.0f);
        EXPECT_GT(Distance(owner.Position(), burstAt), 0.0f);
        EXPECT_EQ(owner.LocalScale(), target * 0.35f);
        EXPECT_TRUE(owner.GetComponentInChildren<MeshCollider>()->Enabled());
        EXPECT_TRUE(piece->ShowCircle());
        // With a size of 2 the pieces measure about 0.7 against a limit of about 1.5.
        EXPECT_TRUE(FoodController::CanPlayerEatIt(owner));
    }
}

TEST(FoodBurst, ALandedPieceJudgedTooLargeBurstsAgain) {
    FoodScene scene({{"Food", {0, 0, -30}, 6}});
    // A racer of 4 gives pieces of 0.35 x 4 = 1.4, large enough to become too large once the racer
    // shrinks.
    scene.GrowTo(4);
    scene.Item("Food").Slice();
    scene.Level().Destroy(scene.Food("Food"));
    scene.Level().FlushDestroys();
    const std::vector<FoodController*> pieces = scene.Foods();
    // Pieces cannot be touched in flight, so the test waits until all have landed before it moves
    // one.
    ASSERT_TRUE(scene.RunUntil(
        [&] {
            return std::none_of(pieces.begin(), pieces.end(), [](const FoodController* p) {
                return p->Owner().GetComponent<RigidBody>() != nullptr;
            });
        },
        200));

    // Four damages bring the size from 4 to about 1.64: a piece of 1.4 is now too large.
    for (int i = 0; i < 4; ++i) scene.Real().ReceiveDamage();
    // The damages change the target at once but the eat test uses the visible size, which needs
    // these frames to come down. The limit is then about 0.75 x 1.64 = 1.23, below the piece's
    // 1.4.
    scene.Frames(100);
    GameObject& piece = pieces[0]->Owner();
    ASSERT_FALSE(FoodController::CanPlayerEatIt(piece));
    const float target = scene.Real().TargetScale().z;
    // Includes the piece about to be touched, which is why one is taken off before the new pieces
    // are counted.
    const size_t before = scene.Foods().size();

    scene.PutOnPlayer(piece);
    Ref<GameObject> touched(&piece);
    ASSERT_TRUE(scene.RunUntil([&] { return !touched; }, 10));
    // One more division by 1.25 shows that the landed piece was taken as a damage, just like a
    // whole item, and not eaten.
    EXPECT_NEAR(scene.Real().TargetScale().z, target / 1.25f, 2e-3f);
    const size_t newPieces = scene.Foods().size() - (before - 1);
    EXPECT_GE(newPieces, 3u);
    EXPECT_LE(newPieces, 5u);
}

}  // namespace
