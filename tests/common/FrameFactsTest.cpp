// The frame's facts: written once where they happen, read after the frame, started anew with
// the next one; and the runner's level ends where the log says.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/players/AutoplayInput.h"
#include "app/runner/GameComponents.h"
#include "app/runner/GameRunner.h"
#include "common/FrameFacts.h"
#include "finish/FinishController.h"
#include "finish/MultiplierArcController.h"
#include "level/FoodController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

using namespace platform;
using game::FrameFacts;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Arrivals(const FrameFacts& facts) {
    std::vector<std::string> names;
    for (const FrameFacts::Arrival& arrival : facts.arrivals) names.push_back(arrival.racer);
    return names;
}

// What is written during a frame is there once it has run, and until the next one starts;
// what is written between frames belongs to the next frame.
TEST(FrameFacts, AFramesFactsLastUntilTheNextFrameAndThoseBetweenFramesAreTheNexts) {
    Engine engine;
    engine.AddScene("empty", [](Scene& s) { s.CreateObject("nothing"); });
    engine.LoadScene(0);
    // The reference is taken before any frame has run and is used to the end, so every check on it
    // needs the engine to keep one record and refill it in place, not hand out a new one per
    // frame.
    const FrameFacts& facts = engine.Record<FrameFacts>();

    // No frame has run yet, so this write counts as one made between frames: the first frame must
    // keep it, not wipe it on starting.
    FrameFacts::Current().arrivals.push_back({"before the first frame", 1, false});
    engine.RunFrame(Engine::DefaultFrameTime);
    EXPECT_EQ(Arrivals(facts), std::vector<std::string>{"before the first frame"});
    EXPECT_EQ(Arrivals(FrameFacts::Latest()), Arrivals(facts)) << "reading empties nothing";

    engine.RunFrame(Engine::DefaultFrameTime);
    EXPECT_TRUE(facts.Empty()) << "the next frame starts anew";

    FrameFacts::Current().arrivals.push_back({"between frames", 1, false});
    EXPECT_EQ(Arrivals(facts), std::vector<std::string>{"between frames"})
        << "the last frame's facts are gone once a new one is written";
    // The second write must join the first, since only the first write after a frame may start the
    // record anew. The next frame then keeps both, in the order they were written.
    FrameFacts::Current().arrivals.push_back({"and another", 2, false});
    engine.RunFrame(Engine::DefaultFrameTime);
    EXPECT_EQ(Arrivals(facts), (std::vector<std::string>{"between frames", "and another"}));
    engine.RunFrame(Engine::DefaultFrameTime);
    EXPECT_TRUE(facts.Empty());
}

// Over whole races, every fact stands for one thing that the game did in that very frame, as its
// own events and state tell it: each bite and bump of the player's racer, each arrival at the
// finish, each arc lit, each end screen, each item put in play.
class WholeRace : public ::testing::TestWithParam<uint64_t> {};

// The game's events and state are the yardstick, and the facts are held against them after every
// frame. Bites, bumps and screens are counted per frame; arrivals and arcs are only known as
// running totals, so their growth since the frame before is compared.
TEST_P(WholeRace, EachFactIsWrittenOnceInTheFrameItHappened) {
    app::RegisterGameComponents();
    SetLogSink({});
    const fs::path dir = fs::temp_directory_path() / ("snack-facts-" + std::to_string(GetParam()));
    fs::remove_all(dir);
    // Seeded before the level is loaded, so that what loading and racing draw from Random follows
    // the test's parameter.
    Random::Seed(GetParam());
    {
        // The engine lives in a block of its own, so it is gone before the log sink is put back.
        Engine engine;
        engine.SetSettings(std::make_unique<Settings>(""));
        engine.SetInputSource(std::make_unique<app::AutoplayInput>());
        engine.AddSceneFile(SNACK_ASSETS_DIR "/scenes/level.json");
        engine.LoadScene(0);
        Scene& level = *engine.ActiveScene();
        game::GameController& session = *game::GameController::Instance();
        game::PlayerController& player =
            *level.Find("Racers/Player")->GetComponent<game::PlayerController>();
        int bites = 0, bumps = 0, screens = 0;
        const Connection bite = player.EatEvent.Connect([&] { ++bites; });
        const Connection bump = player.DamageEvent.Connect([&] { ++bumps; });
        const Connection screen = session.EndScreenShownEvent.Connect([&] { ++screens; });
        // Counts all arcs used so far, not those of one frame; the caller subtracts the count of
        // the frame before.
        const auto arcsUsed = [&] {
            int used = 0;
            for (const auto* arc : level.FindAll<game::MultiplierArcController>())
                used += arc->Used();
            return used;
        };
        // Counts arrivals since the start of the race, or 0 while no finish exists.
        const auto arrived = [] {
            const game::FinishController* finish = game::FinishController::Instance().Get();
            return finish ? static_cast<int>(finish->FinishEnteredPlayers().size()) : 0;
        };

        std::vector<Ref<game::FoodController>> inPlay;  // weak: a gone item tests absent
        int totalBites = 0, totalBumps = 0, totalArrivals = 0, totalArcs = 0, totalScreens = 0;
        int arcsBefore = 0, arrivedBefore = 0, levelsLoaded = 0;
        // The loop ends after the frame that shows the end screen, with that frame still checked
        // in full. The bound of 7200 frames keeps a race that never ends from hanging the test;
        // totalScreens then stays 0 and fails below.
        for (int frame = 1; frame <= 60 * 120 && totalScreens == 0; ++frame) {
            // Zeroed right before the frame, so that afterwards they hold only what the events
            // raised during it.
            bites = bumps = screens = 0;
            engine.RunFrame(Engine::DefaultFrameTime);
            const FrameFacts& facts = FrameFacts::Latest();
            int factBites = 0, factBumps = 0;
            for (const FrameFacts::FoodContact& contact : facts.contacts) {
                // The counters listen to the player's racer alone, so contacts of other racers,
                // and those not felt, have no event to match. Each one left is a bite if eaten,
                // else a bump.
                if (!contact.byPlayer || !contact.felt) continue;
                EXPECT_EQ(contact.racer, player.Name());
                (contact.eaten ? factBites : factBumps) += 1;
            }
            ASSERT_EQ(factBites, bites) << "frame " << frame;
            ASSERT_EQ(factBumps, bumps) << "frame " << frame;
            // Must come before the loop below, which moves arrivedBefore up to the new total.
            ASSERT_EQ(static_cast<int>(facts.arrivals.size()), arrived() - arrivedBefore)
                << "frame " << frame;
            // Places run on across frames: after two earlier arrivals the next must have place 3.
            // The increment also leaves arrivedBefore ready for the next frame.
            for (const FrameFacts::Arrival& arrival : facts.arrivals)
                EXPECT_EQ(arrival.place, ++arrivedBefore);
            // With two arcs used before the frame and three after it, exactly one lit arc must be
            // reported.
            ASSERT_EQ(static_cast<int>(facts.arcsLit.size()), arcsUsed() - arcsBefore)
                << "frame " << frame;
            arcsBefore = arcsUsed();
            ASSERT_EQ(static_cast<int>(facts.screensShown.size()), screens) << "frame " << frame;
            // The level was loaded before the loop, so its fact belongs to the first frame; a
            // later frame repeating it would push the sum past 1.
            levelsLoaded += facts.levelLoaded;

            // The items in play now are those before, less the ones gone, plus the new ones.
            std::set<const game::FoodController*> before;
            // Items that have gone are left out, so that a new item which happens to reuse an old
            // one's address is not taken for it.
            for (const Ref<game::FoodController>& food : inPlay)
                if (food) before.insert(food.Get());
            std::set<const game::FoodController*> fresh;
            for (const FrameFacts::NewItem& made : facts.newItems) {
                const GameObject* item = made.item.Get();
                // An item made in this frame may already be gone, inactive or about to be
                // destroyed by its end, and is then not expected among those in play.
                if (item && item->ActiveInHierarchy() && !item->IsDestroying()) {
                    EXPECT_TRUE(fresh.insert(item->GetComponent<game::FoodController>()).second)
                        << "an item is new once";
                }
            }
            inPlay.clear();
            for (game::FoodController* food : game::FoodController::GetAllFoods()) {
                // The sum tells both errors apart: 0 is an item in play that no fact announced, 2
                // is one already in play that was announced as new again.
                ASSERT_EQ(before.count(food) + fresh.count(food), 1u)
                    << "frame " << frame << ": an item in play was made before or in this frame";
                inPlay.emplace_back(food);
            }

            totalBites += bites;
            totalBumps += bumps;
            totalArrivals += static_cast<int>(facts.arrivals.size());
            totalArcs += static_cast<int>(facts.arcsLit.size());
            totalScreens += screens;
        }
        EXPECT_EQ(levelsLoaded, 1) << "the level was built once, before its first frame";
        // Without these totals a race in which nothing happened would pass, each frame comparing 0
        // with 0.
        EXPECT_GT(totalBites, 10);
        EXPECT_GT(totalBumps, 0);
        EXPECT_GT(totalArrivals, 0);
        EXPECT_GT(totalArcs, 0);
        EXPECT_EQ(totalScreens, 1);
    }
    ResetLogSink();
    fs::remove_all(dir);
}

// Each seed plays a race of its own, and each must meet the totals above, so a new seed has to
// give a race with more than ten bites, a bump, an arrival and a lit arc.
INSTANTIATE_TEST_SUITE_P(Seeds, WholeRace, ::testing::Values(1u, 4u));

// The runner's level ends in the frame whose facts report its end, as won or lost, and not before.
TEST(FrameFacts, TheRunnersLevelEndsInTheFrameTheLogReportsIt) {
    app::RegisterGameComponents();
    SetLogSink({});
    for (const app::PlayerModel model : {app::PlayerModel::Autoplay, app::PlayerModel::Careless}) {
        app::RunOptions options;
        options.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
        options.headless = options.quiet = true;
        options.player = model;
        options.autoplay = model == app::PlayerModel::Autoplay;
        options.seed = 3;
        // Two levels, so that LevelOver is also seen going back to false when the second one
        // loads.
        options.levels = 2;
        app::GameRunner runner(options);
        ASSERT_TRUE(runner.Start().empty());
        std::vector<app::Outcome> reported;
        // The test's own idea of whether the level is over: set by a report of its end, cleared
        // when the count of loaded scenes changes.
        bool over = false;
        // Read after Start, so that scenes loaded by then are not taken for the next level.
        int64_t loads = runner.GetEngine().ScenesLoaded();
        bool more = true;
        while (more) {
            // The result is kept and tested only at the top of the loop, so the frame that returns
            // false has its reports read and checked as well.
            more = runner.Frame(Engine::DefaultFrameTime);
            if (runner.GetEngine().ScenesLoaded() != loads) over = false;  // the next level
            loads = runner.GetEngine().ScenesLoaded();
            // Read after the reset above, so an end reported in the same frame as a load would
            // still count.
            for (const FrameFacts::LevelReport& report :
                 runner.GetEngine().Record<FrameFacts>().levelReports)
                if (report.news != FrameFacts::LevelNews::Started) {
                    reported.push_back(report.news == FrameFacts::LevelNews::Complete
                                           ? app::Outcome::Win
                                           : app::Outcome::Lose);
                    over = true;
                }
            // Compared in every frame, so an end one frame early fails just as one frame late
            // does.
            ASSERT_EQ(runner.LevelOver(), over) << "frame " << runner.GetEngine().FrameCount();
        }
        ASSERT_TRUE(runner.Finish().empty());
        std::vector<app::Outcome> ended;
        for (const app::RaceResult& summary : runner.Summaries()) ended.push_back(summary.outcome);
        EXPECT_EQ(ended, reported);
        // Two empty lists would also be equal; this makes sure that both levels really ended.
        EXPECT_EQ(ended.size(), 2u);
    }
    ResetLogSink();
}

}  // namespace
