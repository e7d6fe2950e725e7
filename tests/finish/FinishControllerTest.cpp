/*
 * Checks how the finish records the racers that reach it, when it tells its subscribers of the
 * player's arrival and when it plays its effects. The fixture builds a small scene from JSON and
 * hands colliders straight to the trigger handler, so arrivals come in a chosen order without
 * physics; a subscriber notes the finish's state while the event runs, and the tests read the rest
 * afterwards. One test instead lets a moving body cross the volume, and the last runs the setup
 * check on three scenes. The finish is reached through its global instance, so an old world must
 * go before the next is built.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "finish/FinishController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/scenefile/SceneFile.h"
#include "racers/PlayerController.h"

using namespace platform;
using game::FinishController;
using game::PlayerController;

namespace {

// The finish with two celebration effects, the session naming the player's racer, a bot, a crate
// and a collider on a child of the player's racer. No frame runs: the racers' controls never
// matter here, only their arrivals.
const char* const FinishScene = R"({"objects": [
  {"name": "Game", "components": [{"type": "GameController", "_realPlayer": "Player"}]},
  {"name": "Finish", "components": [
    {"type": "BoxCollider", "_isTrigger": true},
    {"type": "FinishController", "_particles": ["Confetti/Left", "Confetti/Right"]}]},
  {"name": "Confetti", "children": [
    {"name": "Left", "components": [{"type": "ParticleSystem", "_duration": 2}]},
    {"name": "Right", "components": [{"type": "ParticleSystem", "_duration": 2}]}]},
  {"name": "Player", "components": [
    {"type": "BoxCollider"}, {"type": "PlayerController", "_controlType": "Real"}],
   "children": [{"name": "Wheel", "components": [{"type": "BoxCollider"}]}]},
  {"name": "Bot", "components": [
    {"type": "BoxCollider"}, {"type": "PlayerController", "_controlType": "Fake"}]},
  {"name": "Crate", "components": [{"type": "BoxCollider"}]}
]})";

// What one subscriber of the player's arrival saw while it ran.
struct Seen {
    // Read during the event, so true only if an arrival was recorded ahead of the player's first;
    // a bot that comes later does not change it.
    bool otherEntered;
    bool realPlayerEnteredFinish;
    size_t arrivals;
    bool particlesPlaying;
};

// Owns the world, with a plain pointer to its finish. That pointer, and any racer looked up by
// path, holds only until the next Load.
class Finish : public ::testing::Test {
protected:
    void SetUp() override { Load(); }
    // Run by SetUp and again for each case of a table, it replaces the world, fetches the new
    // finish and subscribes to it anew, since nothing of the old world may be used afterwards.
    void Load() {
        app::RegisterGameComponents();
        seen.clear();
        world.reset();  // one engine at a time
        world = std::make_unique<testing_support::TestWorld>(
            [](Scene& s) { BuildSceneFromText(s, FinishScene, "finish.json"); });
        finish = FinishController::Instance().Get();
        ASSERT_NE(finish, nullptr);
        watching = finish->RealPlayerEnteredFinishEvent.Connect([this] {
            // The values follow the order of Seen's fields; swapping two of the flags would still
            // compile.
            seen.push_back({finish->OtherEntered(), finish->RealPlayerEnteredFinish(),
                            finish->FinishEnteredPlayers().size(), AnyParticlesPlaying()});
        });
    }
    GameObject& Object(const std::string& path) { return *world->Scene().Find(path); }
    PlayerController* Racer(const std::string& path) {
        return Object(path).GetComponent<PlayerController>();
    }
    // Calls the handler by hand with the collider found on that very object, so "Player/Wheel"
    // passes the child's collider and not its parent's. The path must name an object that has a
    // collider, as neither is checked.
    void Arrive(const std::string& path) {
        finish->TriggerEntered(*Object(path).GetComponent<Collider>());
    }
    bool ParticlesPlaying(const std::string& path) {
        return Object(path).GetComponent<ParticleSystem>()->IsPlaying();
    }
    bool AnyParticlesPlaying() {
        return ParticlesPlaying("Confetti/Left") || ParticlesPlaying("Confetti/Right");
    }
    // Keeps order and repeats, so a racer that arrived twice is listed twice.
    std::vector<PlayerController*> Arrivals() const {
        std::vector<PlayerController*> out;
        for (const Ref<PlayerController>& r : finish->FinishEnteredPlayers())
            out.push_back(r.Get());
        return out;
    }

    std::unique_ptr<testing_support::TestWorld> world;
    FinishController* finish = nullptr;
    std::vector<Seen> seen;
    // Declared after the world and so destroyed before it.
    Connection watching;
};

TEST_F(Finish, ArrivalsInEveryStateOfTheRace) {
    struct Case {
        const char* name;
        std::vector<std::string> arrivals;
        std::vector<std::string> recorded;
        bool otherEnteredInside;  // meaningful only when the event was raised
        bool eventRaised;
        bool particles;
        // True after any recorded arrival but the player's first: a bot before or after it, or the
        // player's racer a second time.
        bool otherEnteredAfter;
    };
    // Traced for "player twice": the first arrival raises the event and starts the effects, the
    // second is recorded too but raises nothing, and OtherEntered turns true. With the bot first
    // the event still comes, but no effect plays. In "no racer" the wheel hangs under the player's
    // racer yet has no racer component of its own, so nothing is recorded.
    const Case cases[] = {
        {"player first", {"Player"}, {"Player"}, false, true, true, false},
        {"bot first, then the player",
         {"Bot", "Player"},
         {"Bot", "Player"},
         true,
         true,
         false,
         true},
        {"bot after the player", {"Player", "Bot"}, {"Player", "Bot"}, false, true, true, true},
        {"player twice", {"Player", "Player"}, {"Player", "Player"}, false, true, true, true},
        {"bot alone", {"Bot"}, {"Bot"}, false, false, false, true},
        {"no racer", {"Crate", "Player/Wheel"}, {}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The finish keeps its arrivals, so each case needs a fresh one.
        Load();
        for (const std::string& path : c.arrivals) Arrive(path);

        // Looked up after Load, as each world has racers of its own.
        std::vector<PlayerController*> expected;
        for (const std::string& path : c.recorded) expected.push_back(Racer(path));
        EXPECT_EQ(Arrivals(), expected);
        EXPECT_EQ(finish->Entered(), !expected.empty());
        EXPECT_EQ(finish->RealPlayerEnteredFinish(), c.eventRaised);
        EXPECT_EQ(finish->OtherEntered(), c.otherEnteredAfter);

        // Stops the test here if the event did not come as often as expected, before seen[0] is
        // read.
        ASSERT_EQ(seen.size(), c.eventRaised ? 1u : 0u);
        if (c.eventRaised) {
            EXPECT_EQ(seen[0].otherEntered, c.otherEnteredInside);
            EXPECT_TRUE(seen[0].realPlayerEnteredFinish);
            EXPECT_FALSE(seen[0].particlesPlaying) << "the particles play after the callbacks";
        }
        EXPECT_EQ(ParticlesPlaying("Confetti/Left"), c.particles);
        EXPECT_EQ(ParticlesPlaying("Confetti/Right"), c.particles);
    }
}

TEST_F(Finish, WasPlayerEnteredComparesTheRacerItself) {
    PlayerController* player = Racer("Player");
    PlayerController* bot = Racer("Bot");
    EXPECT_FALSE(finish->WasPlayerEntered(player));

    Arrive("Player");
    // Recorded again, so the bot's arrival makes three entries; the count below stays 3 when the
    // bot is removed.
    Arrive("Player");
    Arrive("Bot");
    EXPECT_TRUE(finish->WasPlayerEntered(player));
    EXPECT_TRUE(finish->WasPlayerEntered(bot));

    // A racer removed after its arrival leaves an empty entry that matches no racer.
    world->Scene().Destroy(bot->Owner());
    // No frame runs here, so the removal is carried out by hand before the checks that need the
    // bot gone.
    world->Scene().FlushDestroys();
    EXPECT_EQ(finish->FinishEnteredPlayers().size(), 3u);
    // The removed bot's entry now yields null, so a bare comparison of pointers would find a match
    // for null; the answer must still be no.
    EXPECT_FALSE(finish->WasPlayerEntered(nullptr));
    EXPECT_TRUE(finish->WasPlayerEntered(player));
}

TEST(FinishRun, ARacerRunningThroughTheVolumeIsRecordedOnceWhenItReachesIt) {
    app::RegisterGameComponents();
    // The racer component is off: only the body carries the racer, at a steady 10 units/s.
    testing_support::TestWorld world([](Scene& s) {
        BuildSceneFromText(s, R"({"objects": [
          {"name": "Game", "components": [{"type": "GameController", "_realPlayer": "Player"}]},
          {"name": "Finish", "position": [0, 1, 10], "components": [
            {"type": "BoxCollider", "_isTrigger": true, "_size": [10, 2, 1]},
            {"type": "FinishController"}]},
          {"name": "Player", "position": [0, 1, 0], "components": [
            {"type": "RigidBody", "_useGravity": false, "_drag": 0},
            {"type": "BoxCollider"},
            {"type": "PlayerController", "_controlType": "Real", "enabled": false}]}
        ]})",
                           "run.json");
    });
    FinishController* finish = FinishController::Instance().Get();
    GameObject* player = world.Scene().Find("Player");
    // Set once: without gravity or drag nothing slows the body before the volume, and a trigger
    // does not stop it.
    player->GetComponent<RigidBody>()->SetVelocity({0, 0, 10});
    int raised = 0;
    const Connection counting =
        finish->RealPlayerEnteredFinishEvent.Connect([&raised] { ++raised; });

    // At 10 units/s, 0.8 s bring the racer's centre to about z 8, while the volume, 1 deep around
    // z 10, begins at 9.5.
    world.Frames(40, 0.02f);  // 0.8 s: the racer's front is still short of the volume
    EXPECT_FALSE(finish->Entered());
    // Another 1.2 s carry it to about z 20. The check on z makes sure it really left the volume,
    // or a single arrival would prove little.
    world.Frames(60, 0.02f);  // through the volume and out beyond it
    ASSERT_GT(player->Position().z, 12.0f);
    // The racer overlaps the volume for several frames, yet only entering it counts. A second
    // record would also have turned OtherEntered true.
    EXPECT_EQ(finish->FinishEnteredPlayers().size(), 1u);
    EXPECT_TRUE(finish->WasPlayerEntered(player->GetComponent<PlayerController>()));
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(finish->OtherEntered());
}

TEST(FinishSetup, TheSceneCheckWantsATriggerVolume) {
    struct Case {
        const char* collider;
        size_t problems;
    };
    // The three finishes have no collider, a solid one and a trigger; only the last passes. Each
    // piece of JSON ends in its own comma because it is pasted before the controller's entry, and
    // the empty one leaves the list valid too.
    for (const Case& c : {Case{"", 1}, Case{R"({"type": "BoxCollider"},)", 1},
                          Case{R"({"type": "BoxCollider", "_isTrigger": true},)", 0}}) {
        SCOPED_TRACE(c.collider);
        app::RegisterGameComponents();
        const std::string text = std::string(R"({"objects": [{"name": "Finish", "components": [)") +
                                 c.collider + R"({"type": "FinishController"}]}]})";
        testing_support::TestWorld world(
            [text](Scene& s) { BuildSceneFromText(s, text, "finish.json"); });
        std::vector<std::string> problems;
        // The scene is built in all three cases; a missing trigger shows only as an entry that the
        // check adds to this list.
        FinishController::Instance()->CheckSetup(problems);
        EXPECT_EQ(problems.size(), c.problems);
    }
}

}  // namespace
