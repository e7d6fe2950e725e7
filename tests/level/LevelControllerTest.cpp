/*
 * Builds a small level as scene text, runs it in a test world and checks which rows of food the
 * level generator lays out ahead of the leading racer. LevelScene turns a Level's settings into
 * that text, and Generator loads it, seeds the random draws and moves the leader so that rows come
 * within reach in a controlled way. What happened is read back from two sides: the diagnostic
 * lines captured from the log, parsed into ChainLine, and the FoodController objects found in the
 * scene. The chain tests compare the two row by row, so a Generator has to step its rows in order
 * from row 0. The last tests follow the grow-in animation of a single item through its scale and
 * the number of running routines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "level/FoodController.h"
#include "level/LevelController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scenefile/SceneFile.h"

using namespace platform;
using game::FoodController;
using game::LevelController;
using testing_support::TestWorld;

namespace {

// The rows lie between z = 10 and z = 90, 1.6 apart; the leader reaches 10 sizes ahead.
constexpr float FirstRowZ = 10;
constexpr float LastRowZ = 90;
// Fifty gaps make 51 rows, numbered 0 to 50: (90 - 10) / 50 = 1.6. Both ends are rows themselves,
// so row 25 lies exactly halfway, at z = 50.
constexpr float RowSpacing = (LastRowZ - FirstRowZ) / 50;
constexpr float GenerationField = 10;

struct Level {
    float borderHalfWidth = 4;
    // The tests use the extremes of this setting: with 1 the first draw for a new chain passes
    // each time, with 1000000 it practically never does.
    int newChainPassPosiibility = 3;
    // Both length bounds are inclusive; the defaults give lengths 2, 3 and 4.
    int chainMinLenght = 2;
    int chainMaxLenght = 4;
    float racerSize = 1;
    float secondRacerSize = 1;
    bool progressBar = true;  // false: only a template of it, so no leader is known
};

// Five pieces a side, each 40 long and centred 40 apart from z = -20 to 140, join into a wall from
// -40 to 160 that covers the whole run of rows. A piece is 1 wide, so its centre sits half a unit
// outside the track: a half width of 4 puts it at x = 4.5 and its inner face at 4. Each entry ends
// in a comma because LevelScene appends more objects after it.
std::string Borders(float halfWidth) {
    std::string json;
    for (int i = 0; i < 5; ++i) {
        const float z = -20 + 40 * i;
        for (const float side : {-1.0f, 1.0f}) {
            const float x = side * (halfWidth + 0.5f);
            json += R"({"name": "Border)" + std::to_string(i) + (side < 0 ? "L" : "R") +
                    R"(", "layer": "Border", "position": [)" + std::to_string(x) + ", 0.5, " +
                    std::to_string(z) + R"(], "scale": [1, 2, 40],
                      "components": [{"type": "BoxCollider"}]},)";
        }
    }
    return json;
}

// The progress object goes into exactly one of the two lists, and its comma goes before or after
// it to match, which keeps the text valid either way. The finish at 100 less its offset of 10
// gives the last row's z of 90, and the start at 0 plus 10 gives the first, so the row constants
// above must change together with these numbers. Rival starts at z = -50 so that Racer leads;
// PlaceLeaderForRow(0) keeps Racer ahead of it for sizes up to 6.
std::string LevelScene(const Level& l) {
    const std::string progress = R"({"name": "Progress", "components": [
        {"type": "UIProgressController", "_startPoint": "Start"}]})";
    return R"({
      "templates": [
        {"name": "Food", "components": [{"type": "FoodController"}]})" +
           (l.progressBar ? std::string() : "," + progress) + R"(
      ],
      "objects": [)" +
           Borders(l.borderHalfWidth) + R"(
        {"name": "Start", "position": [0, 0, 0]},
        {"name": "Finish", "position": [0, 0, 100], "components": [{"type": "FinishController"}]},
        {"name": "Racer", "active": false, "scale": )" +
           std::to_string(l.racerSize) + R"(,
         "components": [{"type": "PlayerController", "_controlType": "Real"}]},
        {"name": "Rival", "active": false, "position": [0, 0, -50], "scale": )" +
           std::to_string(l.secondRacerSize) + R"(,
         "components": [{"type": "PlayerController", "_controlType": "Fake"}]},)" +
           (l.progressBar ? progress + "," : std::string()) + R"(
        {"name": "Level", "components": [{"type": "LevelController",
          "_start": "Start", "_finish": "Finish", "_startOffset": 10, "_finishOffset": 10,
          "_foodTemplate": "Food", "_startScale": 0.1, "_scaleSpeed": 5,
          "_generationField": )" +
           std::to_string(GenerationField) + R"(,
          "_newChainPassPosiibility": )" +
           std::to_string(l.newChainPassPosiibility) + R"(,
          "_chainMinLenght": )" +
           std::to_string(l.chainMinLenght) + R"(, "_chainMaxLenght": )" +
           std::to_string(l.chainMaxLenght) + R"(}]}
      ]})";
}

// One parsed diagnostic line, "j::count::length". The count is taken before the row's own item is
// placed, so a chain shows 0 in the row that opens it, although that row may already hold its
// first item.
struct ChainLine {
    int j, count, length;
};

struct Item {
    Vector3 position;
    float size;
};

// A level whose racers stand still (inactive): the test moves the leader row by row.
class Generator {
public:
    // The world is built in the initializer list, before the body runs, so seeding afterwards
    // makes the draws of the first frame start from the given seed whatever building the scene
    // consumed.
    explicit Generator(const Level& level, uint64_t seed = 1, bool diagnostics = true)
        : _world([level](Scene& scene) {
              app::RegisterGameComponents();
              BuildSceneFromText(scene, LevelScene(level), "level.json");
          }) {
        Random::Seed(seed);
        // The sink captures this, so the Generator must stay where it was constructed while the
        // sink is set.
        SetLogSink([this](const std::string& line) { _log.push_back(line); });
        ShowDiagnostics(diagnostics);
        _racer = _world.Scene().Find("Racer");
        _rival = _world.Scene().Find("Rival");
        _level = _world.Scene().FindFirst<LevelController>();
    }
    // _log is destroyed before _world, because members go in reverse order of declaration.
    // Resetting the sink first keeps anything logged while the world is torn down from being
    // written into a dead vector.
    ~Generator() { ResetLogSink(); }

    TestWorld& World() { return _world; }
    LevelController& Controller() { return *_level; }
    GameObject& Racer() { return *_racer; }
    GameObject& Rival() { return *_rival; }

    // Puts the leader where exactly the rows up to `row` are within its reach.
    void PlaceLeaderForRow(int row) {
        const float size = _racer->LocalScale().z;
        _racer->SetPosition({0, 0, RowZ(row) - GenerationField * size + 0.5f});
    }
    static float RowZ(int row) { return FirstRowZ + RowSpacing * static_cast<float>(row); }

    // One frame with the leader moved on by one row: the diagnostic lines of that row.
    std::vector<ChainLine> NextRow() {
        PlaceLeaderForRow(_nextRow++);
        _log.clear();
        _world.Frames(1);
        return Lines();
    }
    std::vector<std::vector<ChainLine>> Rows(int count) {
        std::vector<std::vector<ChainLine>> rows;
        for (int i = 0; i < count; ++i) rows.push_back(NextRow());
        return rows;
    }

    std::vector<ChainLine> Lines() const {
        std::vector<ChainLine> lines;
        for (const std::string& s : _log) {
            ChainLine l{};
            char tail = 0;
            // The trailing %c accepts only lines that end right after the third number: "1::0::1"
            // converts three fields, while "1::0::1x" converts four and is skipped, as is any
            // other log text.
            if (std::sscanf(s.c_str(), "%d::%d::%d%c", &l.j, &l.count, &l.length, &tail) == 3)
                lines.push_back(l);
        }
        return lines;
    }
    const std::vector<std::string>& Log() const { return _log; }

    // Every item, with its size once its grow-in animation has settled.
    std::vector<Item> SettledItems() {
        _world.Frames(120);
        std::vector<Item> items;
        for (const FoodController* food : _world.Scene().FindAll<FoodController>())
            items.push_back({food->Owner().Position(), food->Owner().LocalScale().z});
        return items;
    }
    // Sizes are taken as they are at this moment, so they are final only if enough frames have
    // passed since the row was made. The tolerance of 0.001 is tiny next to the row spacing and
    // cannot mix two rows.
    std::vector<Item> ItemsAt(float z) {
        std::vector<Item> out;
        for (const FoodController* food : _world.Scene().FindAll<FoodController>())
            if (std::fabs(food->Owner().Position().z - z) < 1e-3f)
                out.push_back({food->Owner().Position(), food->Owner().LocalScale().z});
        return out;
    }

private:
    TestWorld _world;
    // These pointers refer to objects owned by the scene; they dangle once a test has the object
    // destroyed and the frame has ended.
    GameObject* _racer = nullptr;
    GameObject* _rival = nullptr;
    LevelController* _level = nullptr;
    std::vector<std::string> _log;
    int _nextRow = 0;
};

// A chain of length n gets n ordinary items and then a closing one in the following row. With
// length 1 it logs count 0 in its first row and count 1 in the next, where 1 >= 1 closes it.
bool Closes(const ChainLine& line) {
    return line.count >= line.length;
}

struct RowOpening {
    int carried;  // chains still open from the row before
    int opened;
};

// What each row opened, worked out from the lines: a row shows the chains of the row before
// that did not close there, plus the new one.
std::vector<RowOpening> OpenedPerRow(const std::vector<std::vector<ChainLine>>& rows) {
    std::vector<RowOpening> out;
    int carried = 0;
    for (const std::vector<ChainLine>& row : rows) {
        out.push_back({carried, static_cast<int>(row.size()) - carried});
        carried = static_cast<int>(
            std::count_if(row.begin(), row.end(), [](const ChainLine& l) { return !Closes(l); }));
    }
    return out;
}

TEST(LevelGenerator, FirstRowAlwaysOpensOneChainWithOneItemWithoutADraw) {
    Level level;
    level.newChainPassPosiibility = 1000000;  // a draw here would almost never open the chain
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Generator g(level, seed);
        const std::vector<ChainLine> lines = g.NextRow();
        ASSERT_EQ(lines.size(), 1u) << "seed " << seed;
        EXPECT_EQ(lines[0].j, 0);
        EXPECT_EQ(lines[0].count, 0);
        EXPECT_EQ(g.ItemsAt(Generator::RowZ(0)).size(), 1u) << "seed " << seed;
        EXPECT_EQ(g.Controller().RowsMade(), 1);
    }
}

TEST(LevelGenerator, LogsOneLinePerOpenChainPerRowClosingOnesIncluded) {
    Level level;
    level.newChainPassPosiibility = 1;
    level.chainMinLenght = 1;
    level.chainMaxLenght = 1;
    Generator g(level);
    EXPECT_EQ(g.NextRow().size(), 1u);
    g.NextRow();
    // Chain 0 opened in the first row with length 1, so in the second it has count 1 and closes,
    // while chain 1 has just opened with count 0.
    EXPECT_EQ(g.Log(), (std::vector<std::string>{"1::0::1", "0::1::1"}))
        << "the chains are visited last first, and the one closing here writes its line too";

    Generator quiet(level, 1, false);
    quiet.NextRow();
    quiet.NextRow();
    EXPECT_EQ(quiet.Log(), std::vector<std::string>()) << "the lines are shown on request only";
}

TEST(LevelGenerator, ThreeOpenChainsBlockAFourthWhateverTheDraws) {
    Level level;
    level.newChainPassPosiibility = 1;  // the first draw always passes
    // Longer than the 20 rows made, so no chain can close and free a place during the test.
    level.chainMinLenght = 30;
    level.chainMaxLenght = 30;
    Generator g(level);
    const std::vector<std::vector<ChainLine>> rows = g.Rows(20);
    EXPECT_EQ(rows[0].size(), 1u);
    EXPECT_EQ(rows[1].size(), 2u);
    for (size_t r = 2; r < rows.size(); ++r) EXPECT_EQ(rows[r].size(), 3u) << "row " << r;
}

TEST(LevelGenerator, PastTheMiddleANewChainNeedsBothDraws) {
    Level always;
    always.newChainPassPosiibility = 1;
    always.chainMinLenght = 1;
    always.chainMaxLenght = 1;
    Level rarely = always;
    rarely.newChainPassPosiibility = 1000000;

    int lateRows = 0, lateOpenedAlways = 0;
    int lateRowsWithChains = 0, lateOpenedRarely = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        {
            // Length 1 closes chains quickly, which keeps room for new ones and leaves many late
            // rows to measure.
            Generator g(always, seed);
            const std::vector<RowOpening> rows = OpenedPerRow(g.Rows(51));
            for (int r = 0; r < 51; ++r) {
                if (rows[r].carried >= 3) continue;  // three chains open: no room for a new one
                if (r < 25) {
                    EXPECT_EQ(rows[r].opened, 1) << "seed " << seed << ", row " << r;
                }
                if (r <= 25) continue;  // row 25 sits on the middle; leave it to rounding
                ++lateRows;
                lateOpenedAlways += rows[r].opened;
            }
        }
        {
            Generator g(rarely, seed);
            const std::vector<RowOpening> rows = OpenedPerRow(g.Rows(51));
            for (int r = 26; r < 51; ++r) {
                // Only rows that carry a chain over count here, because the claim is about
                // openings next to a chain that is already open.
                if (rows[r].carried == 0) continue;
                ++lateRowsWithChains;
                lateOpenedRarely += rows[r].opened;
            }
        }
    }
    // With the first draw always passing, the 1-in-6 draw alone decides.
    const double rate = static_cast<double>(lateOpenedAlways) / lateRows;
    // One in six is about 0.167. Ten seeds with rows 26 to 50 give at most 250 rows, or around 42
    // openings, so the band is wide enough for chance but excludes both an opening in each row and
    // none at all.
    EXPECT_GT(rate, 0.08);
    EXPECT_LT(rate, 0.30);
    // With chains open and the first draw failing, the 1-in-6 draw never gets a say.
    EXPECT_GT(lateRowsWithChains, 0);
    EXPECT_EQ(lateOpenedRarely, 0);
}

TEST(LevelGenerator, ChainsCloseStraightAheadOfTheirLastItemWithSizesFromTheFirstRacer) {
    Level level;
    level.newChainPassPosiibility = 1000000;  // one chain at a time in the first half
    level.racerSize = 2;
    // The sizes are picked so that a mix-up shows: closing items measured from 2 settle between 3
    // and 4, while from 3 they would lie between 4.5 and 6.
    level.secondRacerSize = 3;  // never the measure: it is not the first racer
    std::map<int, int> lengths;
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        Generator g(level, seed);
        const std::vector<std::vector<ChainLine>> rows = g.Rows(25);
        for (int r = 0; r < 25; ++r) {
            const std::vector<Item> items = g.ItemsAt(Generator::RowZ(r));
            ASSERT_LE(items.size(), 1u);
            // A chain that found no place for its start leaves its row without an item.
            if (items.empty()) continue;
            ASSERT_EQ(rows[r].size(), 1u);
            const ChainLine chain = rows[r][0];
            // Adds one per row with an item, not one per chain; only the keys, the distinct
            // lengths seen, matter below.
            lengths[chain.length]++;
        }
        for (int r = 0; r < 25; ++r) {
            if (rows[r].size() != 1 || !Closes(rows[r][0])) continue;
            // The shortest length is 2, so row 0, where the count is still 0, can never be a
            // closing row.
            ASSERT_GT(r, 0);
            const std::vector<Item> closing = g.ItemsAt(Generator::RowZ(r));
            const std::vector<Item> last = g.ItemsAt(Generator::RowZ(r - 1));
            ASSERT_EQ(closing.size(), 1u);
            ASSERT_EQ(last.size(), 1u);
            EXPECT_FLOAT_EQ(closing[0].position.x, last[0].position.x) << "row " << r;
            EXPECT_EQ(closing[0].position.y, 0.0f);
        }
        const std::vector<Item> settled = g.SettledItems();
        ASSERT_FALSE(settled.empty());
        for (const Item& item : settled) {
            // Turns a depth back into its row number: z = 14.8 gives 4.8 / 1.6 = 3. Rounding
            // rather than truncating absorbs the float error in the position.
            const int row =
                static_cast<int>(std::lround((item.position.z - FirstRowZ) / RowSpacing));
            const bool closing = rows[row].size() == 1 && Closes(rows[row][0]);
            if (closing) {
                EXPECT_GE(item.size, 1.5f * 2 - 1e-4f) << "row " << row;
                EXPECT_LE(item.size, 2.0f * 2 + 1e-4f) << "row " << row;
            } else {
                EXPECT_GE(item.size, 0.35f * 2 - 1e-4f) << "row " << row;
                EXPECT_LE(item.size, 0.65f * 2 + 1e-4f) << "row " << row;
            }
        }
    }
    for (const auto& [length, count] : lengths) {
        EXPECT_GE(length, 2);
        EXPECT_LE(length, 4);
    }
    EXPECT_EQ(lengths.size(), 3u) << "lengths 2, 3 and 4 all occur";
}

TEST(LevelGenerator, ChainLengthsAreDrawnUpToTheLongestAWholeNumberHolds) {
    Level level;
    level.chainMinLenght = 1;
    level.chainMaxLenght = INT_MAX;  // one more than this is no int
    int longest = 0;
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        Generator g(level, seed);
        const std::vector<ChainLine> lines = g.NextRow();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_GE(lines[0].length, 1) << "seed " << seed;
        longest = std::max(longest, lines[0].length);
    }
    EXPECT_GT(longest, 1000000) << "five draws from 1 to 2147483647";

    // The upper bound is still INT_MAX from above, so the range now holds a single value and the
    // draw must return exactly that.
    level.chainMinLenght = INT_MAX;
    Generator g(level);
    EXPECT_EQ(g.NextRow()[0].length, INT_MAX);
}

TEST(LevelGenerator, MakesFiftyOneRowsEvenlyUpToTheFinishOffset) {
    Level level;
    level.newChainPassPosiibility = 1;
    level.chainMinLenght = 60;  // three chains are open from the third row on: no row is empty
    level.chainMaxLenght = 60;
    Generator g(level);
    // Far beyond the finish, so all the rows are within reach at once; the extra frames show that
    // generation stops at 51 rather than running on.
    g.Racer().SetPosition({0, 0, 500});
    g.World().Frames(3);
    EXPECT_EQ(g.Controller().RowsMade(), 51);

    std::vector<float> depths;
    for (const FoodController* food : g.World().Scene().FindAll<FoodController>()) {
        const float z = food->Owner().Position().z;
        // A row can hold up to three items, so each depth is kept once, using the same tolerance
        // as ItemsAt.
        if (std::none_of(depths.begin(), depths.end(),
                         [z](float d) { return std::fabs(d - z) < 1e-3f; }))
            depths.push_back(z);
    }
    std::sort(depths.begin(), depths.end());
    ASSERT_EQ(depths.size(), 51u);
    for (size_t i = 0; i < depths.size(); ++i)
        EXPECT_NEAR(depths[i], FirstRowZ + RowSpacing * static_cast<float>(i), 1e-3f) << i;
    EXPECT_NEAR(depths.back(), 100 - 10, 1e-3f);
}

TEST(LevelGenerator, WithoutALeaderMakesNothingThenEveryRowInReachInOneFrame) {
    Level level;
    level.progressBar = false;
    Generator g(level);
    // Row 18 is at 10 + 18 * 1.6 = 38.8 and row 19 at 40.4, just beyond the reach of 30 + 10.
    g.Racer().SetPosition({0, 0, 30});  // rows up to z < 40 are within reach: rows 0 to 18
    g.World().Frames(30);
    EXPECT_EQ(g.Controller().RowsMade(), 0);
    EXPECT_TRUE(g.Lines().empty());
    EXPECT_TRUE(g.World().Scene().FindAll<FoodController>().empty());

    // With progressBar off, Find can only come up with the template; instantiating it puts a
    // working copy into the scene, and from then on a leader is known.
    g.World().Scene().Instantiate(*g.World().Scene().Find("Progress"));
    g.World().Frames(1);
    EXPECT_EQ(g.Controller().RowsMade(), 19);
    // The log is not cleared in this test, so it holds the lines of all 19 rows made in the single
    // frame.
    EXPECT_GE(g.Lines().size(), 19u) << "every row of the first half has a chain open";
    g.World().Frames(10);
    EXPECT_EQ(g.Controller().RowsMade(), 19) << "the next row is out of reach";
}

TEST(LevelGenerator, AChainWhoseStartFailsFiveTimesGetsNoItemInThatRow) {
    Level level;
    level.borderHalfWidth = 2;  // a narrow track: starts crowd each other out
    level.newChainPassPosiibility = 1;
    level.chainMinLenght = 40;  // no chain closes in the rows looked at: indices stay put
    level.chainMaxLenght = 40;
    int failures = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        Generator g(level, seed);
        // A row's count excludes its own item, so whether row r got one shows only in the lines of
        // row r + 1. The 21 rows therefore give 20 comparisons.
        const std::vector<std::vector<ChainLine>> rows = g.Rows(21);
        for (int r = 0; r + 1 < static_cast<int>(rows.size()); ++r) {
            std::map<int, int> countNow, countNext;
            for (const ChainLine& l : rows[r]) countNow[l.j] = l.count;
            for (const ChainLine& l : rows[r + 1]) countNext[l.j] = l.count;
            int placed = 0;
            for (const auto& [j, count] : countNow) {
                ASSERT_TRUE(countNext.count(j)) << "an open chain stays open";
                // A growth of 1 means the chain placed an item in row r, 0 that it did not; the
                // sum over the chains must match the items really found at that depth.
                const int grown = countNext[j] - count;
                ASSERT_TRUE(grown == 0 || grown == 1);
                if (grown == 0) {
                    EXPECT_EQ(count, 0) << "only a chain still looking for its start misses a row";
                    ++failures;
                }
                placed += grown;
            }
            EXPECT_EQ(static_cast<int>(g.ItemsAt(Generator::RowZ(r)).size()), placed)
                << "seed " << seed << ", row " << r;
        }
    }
    EXPECT_GT(failures, 0) << "the narrow track never crowded a start out";
}

TEST(LevelGenerator, SizesComeFromTheFirstCapturedRacerThatStillExists) {
    Level level;
    level.racerSize = 2;
    level.secondRacerSize = 4;
    level.newChainPassPosiibility = 1000000;
    level.chainMinLenght = 10;  // only eatable items in the rows looked at
    level.chainMaxLenght = 10;
    Generator g(level);
    // The rival is moved further back so that once it becomes the leader its reach, -100 + 10 * 4
    // = -60, brings in no row before the test wants one.
    g.Rival().SetPosition({0, 0, -100});
    g.NextRow();
    // The first racer leaves the race; the rival, far behind, becomes the leader and the measure.
    g.World().Scene().Destroy(g.Racer());
    // The destroy takes effect within this frame, so the rival's move below comes when it already
    // leads.
    g.World().Frames(1);
    // Written out instead of calling PlaceLeaderForRow, which would read the destroyed racer. The
    // reach becomes 14.8 + 0.5 = 15.3, so rows 1 to 3 are made in one frame.
    g.Rival().SetPosition({0, 0, Generator::RowZ(3) - GenerationField * 4 + 0.5f});
    g.World().Frames(1);
    EXPECT_EQ(g.Controller().RowsMade(), 4);
    g.World().Frames(120);
    int measured = 0;
    // Row 0 is left out because it was sized from the first racer. Size 4 gives 1.4 to 2.6 here,
    // which does not overlap the 0.7 to 1.3 that size 2 would give.
    for (int r = 1; r < 4; ++r)
        for (const Item& item : g.ItemsAt(Generator::RowZ(r))) {
            ++measured;
            EXPECT_GE(item.size, 0.35f * 4 - 1e-4f) << "row " << r;
            EXPECT_LE(item.size, 0.65f * 4 + 1e-4f) << "row " << r;
        }
    EXPECT_EQ(measured, 3) << "the chain goes on, one item a row";
}

TEST(LevelGenerator, ItemsPopUpOvershootAndSettleOnTheirSize) {
    Generator g(Level{});
    g.NextRow();
    const std::vector<FoodController*> foods = g.World().Scene().FindAll<FoodController>();
    ASSERT_EQ(foods.size(), 1u);
    GameObject& item = foods[0]->Owner();
    float largest = item.LocalScale().z;
    for (int i = 0; i < 120; ++i) {
        g.World().Frames(1);
        largest = std::max(largest, item.LocalScale().z);
    }
    const float size = item.LocalScale().z;
    // The peak is sampled once per frame, so this close match also needs one frame to end right on
    // the overshoot of 1.2 times the final size.
    EXPECT_NEAR(largest, 1.2f * size, 1e-4f);
    EXPECT_EQ(item.LocalScale(), Vector3(size, size, size));
    EXPECT_EQ(g.World().Scene().Routines().Count(), 1u) << "only the generation routine is left";
}

struct EatenCase {
    const char* name;
    // The count includes the generation routine, which goes on running after the item's own
    // routines have ended.
    size_t routinesWhenEaten;  // 3: overshooting, 2: settling back
};

class ItemEatenWhileGrowing : public ::testing::TestWithParam<EatenCase> {};

TEST_P(ItemEatenWhileGrowing, EndsItsAnimationCleanly) {
    Generator g(Level{});
    g.NextRow();
    const std::vector<FoodController*> foods = g.World().Scene().FindAll<FoodController>();
    ASSERT_EQ(foods.size(), 1u);
    RoutineScheduler& routines = g.World().Scene().Routines();
    // Steps frame by frame until the count has dropped to the wanted stage; the limit of 100 turns
    // an animation that never gets there into a failed assertion below instead of an endless loop.
    for (int i = 0; i < 100 && routines.Count() > GetParam().routinesWhenEaten; ++i)
        g.World().Frames(1);
    ASSERT_EQ(routines.Count(), GetParam().routinesWhenEaten);
    const float scaleWhenEaten = foods[0]->Owner().LocalScale().z;
    EXPECT_GT(scaleWhenEaten, 0.1f);
    g.World().Scene().Destroy(foods[0]->Owner());
    // The destroy is carried out at the end of a frame, so the routines get time to notice that
    // their item is gone before they are counted.
    g.World().Frames(2);
    EXPECT_EQ(routines.Count(), 1u) << "only the generation routine is left";
}

// The case names become part of the test names, where GoogleTest allows only letters, digits and
// underscores, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Stages, ItemEatenWhileGrowing,
                         ::testing::Values(EatenCase{"WhileOvershooting", 3},
                                           EatenCase{"WhileSettling", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
