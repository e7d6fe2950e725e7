/*
 * Builds sweep results by hand, turns them into the report page and searches the HTML for the
 * pieces that matter; no race is played. Race makes one result, and SweepReportPage gets the setup
 * together with the list of races. The last test leaves the page aside and checks the text form of
 * a single race result, written by ToText and read by FromText.
 */
#include <gtest/gtest.h>

#include "app/SweepReport.h"

namespace {

using app::PlayerModel;
using app::SweepRace;

// Fills only what fits the outcome: a place for a win, a lostZ for a loss, neither for the rest.
// The final size is the last of the sizes, or 1 when there are none.
SweepRace Race(int seed, PlayerModel player, const std::string& outcome, double seconds,
               std::vector<double> sizes) {
    SweepRace r;
    r.seed = seed;
    r.player = player;
    r.result.outcome = outcome;
    r.result.seconds = seconds;
    // Has to stay ahead of the next line, which moves sizes away.
    r.result.finalSize = sizes.empty() ? 1 : sizes.back();
    r.result.sizes = std::move(sizes);
    if (outcome == "win") r.result.place = 1;
    if (outcome == "lose") r.result.lostZ = 42.5;
    return r;
}

TEST(SweepReport, ListsTheRacesThatDidNotEndAndTheValuesSetAtTheTop) {
    app::SweepSetup setup;
    setup.seeds = 3;
    setup.players = {PlayerModel::Autoplay, PlayerModel::Idle};
    setup.sets = {"Level:LevelController._startOffset=40", "<b>odd</b>", "X:Y.z=it's"};
    // Three seeds for two players, ordered by seed. Each player has exactly one race that neither
    // won nor lost, which gives the 2 of 6 and the two shares of 1 of 3 below.
    std::vector<SweepRace> races = {
        Race(1, PlayerModel::Autoplay, "win", 30, {1, 1.5, 2}),
        Race(1, PlayerModel::Idle, "lose", 12, {1, 1}),
        Race(2, PlayerModel::Autoplay, "unfinished", 600, {1, 2, 3}),
        Race(2, PlayerModel::Idle, "crashed", 0, {}),
        Race(3, PlayerModel::Autoplay, "win", 35, {1, 2, 2.5}),
        Race(3, PlayerModel::Idle, "win", 50, {1, 1.2, 1.4}),
    };
    // Index 3 is the idle race of seed 2, the crashed one; its note must appear in its row of the
    // list.
    races[3].note = "signal 11";
    const std::string page = app::SweepReportPage(setup, races);

    const size_t sets = page.find("Level:LevelController._startOffset=40");
    ASSERT_NE(sets, std::string::npos);
    EXPECT_LT(sets, page.find("<h2>Outcomes</h2>"));
    EXPECT_NE(page.find("&lt;b&gt;odd&lt;/b&gt;"), std::string::npos);  // shown, never markup
    EXPECT_EQ(page.find("<b>odd</b>"), std::string::npos);
    // The replay command survives a quote in a value when pasted into a shell.
    EXPECT_NE(page.find("--set &#39;X:Y.z=it&#39;\\&#39;&#39;s&#39;"), std::string::npos);

    // Cut from the heading onwards, so that the searches below cannot be met by an earlier
    // section. Without the heading, substr throws and the test fails.
    const std::string list = page.substr(page.find("<h2>Races that did not end</h2>"));
    EXPECT_NE(list.find("2 of 6 races ended neither in a win nor in a loss"), std::string::npos);
    EXPECT_NE(list.find("<td>2</td><td>autoplay</td><td class=\"bad\">unfinished</td>"),
              std::string::npos);
    EXPECT_NE(list.find("<td class=\"bad\">crashed</td><td>0.0</td><td>signal 11</td>"),
              std::string::npos);
    EXPECT_NE(list.find("snacksprint --headless --seed 2 --player idle --levels 1 --set "
                        "&#39;Level:LevelController._startOffset=40&#39;"),
              std::string::npos);
    // The outcome bars give the faults their own share: 1 of 3 for each model.
    EXPECT_NE(page.find("autoplay, did not end: 1 of 3 (33.3%)"), std::string::npos);
    EXPECT_NE(page.find("idle, did not end: 1 of 3 (33.3%)"), std::string::npos);
}

TEST(SweepReport, ALongFaultListShowsTheFirst200AndCountsTheRest) {
    app::SweepSetup setup;
    setup.seeds = 205;
    setup.players = {PlayerModel::Idle};
    std::vector<SweepRace> races;
    // Every race is a fault here, so the row for seed 200 is the last one shown and 205 - 200 = 5
    // are left to the closing line.
    for (int s = 1; s <= 205; ++s)
        races.push_back(Race(s, PlayerModel::Idle, "unfinished", 600, {}));
    const std::string page = app::SweepReportPage(setup, races);
    EXPECT_NE(page.find("205 of 205 races ended neither"), std::string::npos);
    EXPECT_NE(page.find("<td>200</td><td>idle</td>"), std::string::npos);
    EXPECT_EQ(page.find("<td>201</td><td>idle</td>"), std::string::npos);
    EXPECT_NE(page.find("The first 200 are shown; 5 more are in races.csv."), std::string::npos);
}

TEST(SweepReport, TheSizeLineIsTheMedianOfTheRacesStillRunning) {
    app::SweepSetup setup;
    setup.seeds = 5;
    setup.players = {PlayerModel::Careless};
    std::vector<SweepRace> races;
    // At z = 5 the sizes are 1, 2, 3, 4, 5: median 3, 10 % at 1.4, 90 % at 4.6.
    for (int s = 1; s <= 5; ++s)
        races.push_back(Race(s, PlayerModel::Careless, "win", 30, {1, double(s)}));
    const std::string page = app::SweepReportPage(setup, races);
    // Each race has two sizes, the first for the start and the second for z 5, so the line ends
    // there. Of the final sizes 1 to 5 the middle one is 3, printed with two decimals.
    EXPECT_NE(page.find("careless: median size, ends at z 5 (final median 3.00)"),
              std::string::npos)
        << page.substr(page.find("The common size"), 3000);
}

TEST(RaceResult, ReadsBackWhatItWroteAndRefusesBrokenText) {
    app::RaceResult r;
    r.outcome = "lose";
    r.seconds = 13.233333;
    r.finalSize = 0.99904;
    r.rows = 13;
    r.eaten = 1;
    r.bursts = 1;
    r.lostZ = 48.123;
    r.finishZ = 300;
    r.sizes = {1, 1.0424, 0.8};
    const std::string text = r.ToText();
    // Decimals are fixed per field: 13.233333 becomes 13.2333, 48.123 becomes 48.12 and 1.0424
    // becomes 1.042. The loser has no place, yet its key stays with nothing after the equals sign.
    EXPECT_EQ(text,
              "outcome=lose place= seconds=13.2333 finalSize=0.9990 arcsFired=0 rows=13 eaten=1 "
              "bursts=1 lostZ=48.12 finishZ=300.00\nsizes=1.000 1.042 0.800\n");
    app::RaceResult back;
    std::string error;
    ASSERT_TRUE(app::RaceResult::FromText(text, back, error)) << error;
    // Compared as text because writing has already rounded: the size 0.99904 comes back as 0.9990,
    // so the numbers themselves would differ.
    EXPECT_EQ(back.ToText(), text);
    EXPECT_FALSE(back.place);

    // Has no line end and no sizes line, so each text below can add its own ending or its own
    // damage.
    const std::string good =
        "outcome=win place=2 seconds=1 finalSize=1 arcsFired=0 rows=1 "
        "eaten=0 bursts=0 lostZ= finishZ=300";
    ASSERT_TRUE(app::RaceResult::FromText(good + "\nsizes=\n", back, error)) << error;
    EXPECT_EQ(back.place, 2);
    // back still held three sizes from the first reading, so an empty list shows that reading
    // replaces old contents.
    EXPECT_TRUE(back.sizes.empty());
    for (const std::string& broken : {
             good + "\n",                                           // no sizes line
             good + " extra=1\nsizes=\n",                           // a field too many
             good.substr(0, good.find(" finishZ")) + "\nsizes=\n",  // one missing
             "outcome=win place=x" + good.substr(good.find(" seconds")) + "\nsizes=\n",
             good + "\nsizes=1 two\n",
         })
        EXPECT_FALSE(app::RaceResult::FromText(broken, back, error)) << broken;
}

}  // namespace
