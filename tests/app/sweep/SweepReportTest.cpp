/*
 * Builds races by hand, renders them into the sweep's HTML page and searches that page for the
 * text a reader should find. The races use fixed numbers, so shares, medians and list lengths can
 * be worked out on paper. The page is one string, and a check that concerns a single section first
 * cuts the string at that section's heading. The remaining tests cover the text form of a race
 * result, which must read back to the same text and refuse what the writer could not have
 * produced.
 */
#include <gtest/gtest.h>

#include "app/sweep/SweepReport.h"

namespace {

using app::PlayerModel;
using app::SweepRace;

// Fills in what fits the outcome: a place for a win, a lost position of 42.5 for a loss, neither
// for a race that did not end. The outcome goes through ReadField as field 0, so a misspelt one
// fails the test instead of passing unnoticed.
SweepRace Race(int seed, PlayerModel player, const std::string& outcome, double seconds,
               std::vector<double> sizes) {
    SweepRace r;
    r.seed = seed;
    r.player = player;
    std::string why;
    EXPECT_TRUE(r.result.ReadField(0, outcome, why)) << why;
    r.result.seconds = seconds;
    // Must come before the move below, which leaves the sizes unspecified. Without sizes the final
    // size is 1.
    r.result.finalSize = sizes.empty() ? 1 : sizes.back();
    r.result.sizes = std::move(sizes);
    if (outcome == "win") r.result.place = 1;
    if (outcome == "lose") r.result.lostZ = 42.5;
    return r;
}

// Two models over three seeds give six races, and seed 2 goes wrong for both: autoplay is
// unfinished, idle crashes. The fault list must therefore hold two of six, while the bars count
// one of three for each model.
TEST(SweepReport, ListsTheRacesThatDidNotEndAndTheValuesSetAtTheTop) {
    app::SweepSetup setup;
    setup.seeds = 3;
    setup.players = {PlayerModel::Autoplay, PlayerModel::Idle};
    setup.sets = {"Level:LevelController._startOffset=40", "<b>odd</b>", "X:Y.z=it's"};
    std::vector<SweepRace> races = {
        Race(1, PlayerModel::Autoplay, "win", 30, {1, 1.5, 2}),
        Race(1, PlayerModel::Idle, "lose", 12, {1, 1}),
        Race(2, PlayerModel::Autoplay, "unfinished", 600, {1, 2, 3}),
        Race(2, PlayerModel::Idle, "crashed", 0, {}),
        Race(3, PlayerModel::Autoplay, "win", 35, {1, 2, 2.5}),
        Race(3, PlayerModel::Idle, "win", 50, {1, 1.2, 1.4}),
    };
    // Index 3 is idle's race with seed 2, the crashed one; its note must appear in the last cell
    // checked below.
    races[3].note = "signal 11";
    const std::string page = app::SweepReportPage(setup, races);

    // The sets have to stand above the outcomes, since they change what the numbers under them
    // mean.
    const size_t sets = page.find("Level:LevelController._startOffset=40");
    ASSERT_NE(sets, std::string::npos);
    EXPECT_LT(sets, page.find("<h2>Outcomes</h2>"));
    EXPECT_NE(page.find("&lt;b&gt;odd&lt;/b&gt;"), std::string::npos);  // shown, never markup
    EXPECT_EQ(page.find("<b>odd</b>"), std::string::npos);
    // The replay command survives a quote in a value when pasted into a shell.
    EXPECT_NE(page.find("--set &#39;X:Y.z=it&#39;\\&#39;&#39;s&#39;"), std::string::npos);

    // Cut at the heading, so that a match in an earlier section cannot satisfy the checks. If the
    // heading were missing, substr would throw and the test would fail.
    const std::string list = page.substr(page.find("<h2>Races that did not end</h2>"));
    EXPECT_NE(list.find("2 of 6 races ended neither in a win nor in a loss"), std::string::npos);
    EXPECT_NE(list.find("<td>2</td><td>autoplay</td><td class=\"bad\">unfinished</td>"),
              std::string::npos);
    EXPECT_NE(list.find("<td class=\"bad\">crashed</td><td>0.0</td><td>signal 11</td>"),
              std::string::npos);
    // The replay command carries the seed, the player model and the sets, which together name the
    // race to run again. The quotes appear as &#39; because the command is shown inside HTML.
    EXPECT_NE(list.find("snacksprint --headless --seed 2 --player idle --levels 1 --set "
                        "&#39;Level:LevelController._startOffset=40&#39;"),
              std::string::npos);
    // The outcome bars give the faults their own share: 1 of 3 for each model.
    EXPECT_NE(page.find("autoplay, did not end: 1 of 3 (33.3%)"), std::string::npos);
    EXPECT_NE(page.find("idle, did not end: 1 of 3 (33.3%)"), std::string::npos);
}

// 205 faults are five more than the list shows. Row 200 must be there, row 201 must not, and the
// closing sentence has to give the remaining 5, while the count at the top stays 205.
TEST(SweepReport, ALongFaultListShowsTheFirst200AndCountsTheRest) {
    app::SweepSetup setup;
    setup.seeds = 205;
    setup.players = {PlayerModel::Idle};
    std::vector<SweepRace> races;
    for (int s = 1; s <= 205; ++s)
        races.push_back(Race(s, PlayerModel::Idle, "unfinished", 600, {}));
    const std::string page = app::SweepReportPage(setup, races);
    EXPECT_NE(page.find("205 of 205 races ended neither"), std::string::npos);
    EXPECT_NE(page.find("<td>200</td><td>idle</td>"), std::string::npos);
    EXPECT_EQ(page.find("<td>201</td><td>idle</td>"), std::string::npos);
    EXPECT_NE(page.find("The first 200 are shown; 5 more are in races.csv."), std::string::npos);
}

// Each race has two sizes, one at the start and one at z 5, so the samples lie 5 apart and the
// line ends there. The 10 % value comes from rank 0.1 * 4 = 0.4 between the sorted sizes 1 and 2,
// hence 1.4.
TEST(SweepReport, TheSizeLineIsTheMedianOfTheRacesStillRunning) {
    app::SweepSetup setup;
    setup.seeds = 5;
    setup.players = {PlayerModel::Careless};
    std::vector<SweepRace> races;
    // At z = 5 the sizes are 1, 2, 3, 4, 5: median 3, 10 % at 1.4, 90 % at 4.6.
    for (int s = 1; s <= 5; ++s)
        races.push_back(Race(s, PlayerModel::Careless, "win", 30, {1, double(s)}));
    const std::string page = app::SweepReportPage(setup, races);
    EXPECT_NE(page.find("careless: median size, ends at z 5 (final median 3.00)"),
              std::string::npos)
        << page.substr(page.find("The common size"), 3000);
}

// Two models' bands each have an outline of their colour, so an overlap shows both edges; and
// the lost levels are a share of all the model's races, as the other charts are.
TEST(SweepReport, BandsAreOutlinedAndLostLevelsAreSharesOfTheModelsRaces) {
    app::SweepSetup setup;
    setup.seeds = 4;
    setup.players = {PlayerModel::Autoplay, PlayerModel::Idle};
    std::vector<SweepRace> races;
    for (int s = 1; s <= 4; ++s) {
        races.push_back(Race(s, PlayerModel::Autoplay, "win", 30, {1, 1.5, 2}));
        // Idle loses with seed 1 and wins the other three, so its one loss is 1 of 4. Measured
        // against the losses alone it would read 100 %.
        races.push_back(Race(s, PlayerModel::Idle, s == 1 ? "lose" : "win", 30, {1, 1.2, 1.4}));
    }
    const std::string page = app::SweepReportPage(setup, races);
    // The same colour is required as fill and as stroke, because the fill at 0.16 opacity is too
    // faint to mark an edge where bands overlap.
    for (const char* colour : {"#2f6fde", "#8a8f98"})
        EXPECT_NE(page.find(std::string("fill=\"") + colour + "\" fill-opacity=\"0.16\" stroke=\"" +
                            colour + "\""),
                  std::string::npos)
            << colour;
    const std::string lost = page.substr(page.find("<h2>Where levels are lost</h2>"));
    // One loss of idle's four races, lost at z 42.5: a quarter of them in the bar from 40.
    EXPECT_NE(lost.find("<title>idle, 40.00 to 50.00: 25.0%</title>"), std::string::npos)
        << lost.substr(0, 3000);
    EXPECT_NE(lost.find("share of the model&#39;s races (%)"), std::string::npos);
}

// Writing rounds: 13.233333 becomes 13.2333, 0.99904 becomes 0.9990 and the size 1.0424 becomes
// 1.042. The round trip is therefore compared as text and not field by field, since the digits
// dropped in the first writing do not come back.
TEST(RaceResult, ReadsBackWhatItWroteAndRefusesBrokenText) {
    app::RaceResult r;
    r.outcome = app::Outcome::Lose;
    r.seconds = 13.233333;
    r.finalSize = 0.99904;
    r.rows = 13;
    r.playerBites = 1;
    r.allBursts = 3;
    r.lostZ = 48.123;
    r.finishZ = 300;
    r.sizes = {1, 1.0424, 0.8};
    const std::string text = r.ToText();
    EXPECT_EQ(text,
              "outcome=lose place= seconds=13.2333 finalSize=0.9990 arcsFired=0 rows=13 "
              "playerBites=1 allBursts=3 lostZ=48.12 finishZ=300.00\nsizes=1.000 1.042 0.800\n");
    app::RaceResult back;
    std::string error;
    ASSERT_TRUE(app::RaceResult::FromText(text, back, error)) << error;
    EXPECT_EQ(back.ToText(), text);
    // An empty place reads as no value, not as 0.
    EXPECT_FALSE(back.place);

    // The first line alone, without its line break, so that the cases below can damage the fields
    // or the sizes line separately.
    const std::string good =
        "outcome=win place=2 seconds=1.0000 finalSize=1.0000 arcsFired=0 rows=1 "
        "playerBites=0 allBursts=0 lostZ= finishZ=300.00";
    ASSERT_TRUE(app::RaceResult::FromText(good + "\nsizes=\n", back, error)) << error;
    EXPECT_EQ(back.place, 2);
    EXPECT_TRUE(back.sizes.empty());
    // Replaces one field's value. The value starts after the space, the name and the equals sign,
    // hence size + 2, and runs to the next space. The last field has no space after it, so min
    // turns npos into the end of the text, where substr gives an empty string instead of throwing.
    // With place and x the line begins outcome=win place=x seconds=1.0000.
    auto with = [&](const std::string& field, const std::string& value) {
        const size_t at = good.find(" " + field + "=") + field.size() + 2;
        return good.substr(0, at) + value + good.substr(std::min(good.find(' ', at), good.size()));
    };
    for (const std::string& broken : {
             good + "\n",                                           // no sizes line
             good + " extra=1\nsizes=\n",                           // a field too many
             good.substr(0, good.find(" finishZ")) + "\nsizes=\n",  // one missing
             with("place", "x") + "\nsizes=\n",
             with("seconds", "1") + "\nsizes=\n",  // not as the sweep writes it
             good + "\nsizes=1.000 two\n",
             good + "\nsizes=1.000 \n",
             good + "\nsizes=1.000\nmore\n",
         })
        EXPECT_FALSE(app::RaceResult::FromText(broken, back, error)) << broken;
}

// Each field is read as the sweep writes it, and nothing else: a value the sweep could not
// have written is refused, never turned into another number.
TEST(RaceResult, EachFieldTakesOnlyWhatTheSweepWrites) {
    // The number in field is the index that ReadField, FieldText and FieldName share; 0 is the
    // outcome.
    struct Case {
        int field;
        std::string text;
        bool read;
    };
    // Refusals include numbers with the wrong count of decimals, leading zeros or plus signs,
    // exponents, and negative zero. 4294967302 is 2^32 + 6 and would turn into 6 if cut to 32
    // bits. Fields 1 and 8 accept an empty text, and field 8 a negative number.
    const std::vector<Case> cases = {
        {0, "win", true},
        {0, "crashed", true},
        {0, "banana", false},
        {0, "", false},
        {1, "", true},
        {1, "3", true},
        {1, "0", false},
        {1, "1e99", false},
        {1, "3e9", false},
        {1, "2147483648", false},
        {1, "02", false},
        {1, "+2", false},
        {2, "12.5000", true},
        {2, "12.5", false},
        {2, "nan", false},
        {2, "inf", false},
        {2, "-1.0000", false},
        {2, "-0.0000", false},
        {2, "1e3", false},
        {2, " 1.0000", false},
        {3, "0.0000", true},
        {4, "2147483647", true},
        {4, "-1", false},
        {4, "1.0", false},
        {4, "4294967302", false},
        {7, "3e9", false},
        {8, "", true},
        {8, "-0.50", true},
        {8, "-0.00", false},
        {9, "300.0", false},
        {9, "1" + std::string(300, '0') + ".00", false},  // beyond the floats of the game
    };
    for (const Case& c : cases) {
        app::RaceResult r;
        std::string error;
        EXPECT_EQ(r.ReadField(c.field, c.text, error), c.read)
            << app::RaceResult::FieldName(c.field) << " '" << c.text << "': " << error;
        if (c.read) {
            // An accepted text must come back character for character, the empty ones included.
            // This is what makes reading and writing exact opposites.
            EXPECT_EQ(r.FieldText(c.field), c.text);
        } else {
            // The error names the field, so a broken line in a sweep's files can be traced to its
            // cause.
            EXPECT_NE(error.find(app::RaceResult::FieldName(c.field)), std::string::npos);
        }
    }
    double size = 0;
    std::string error;
    EXPECT_TRUE(app::RaceResult::ReadSize("1.250", size, error));
    // Sizes have three decimals, so 1.25 is refused although its value equals the 1.250 accepted
    // above.
    for (const char* broken : {"1.25", "inf", "nan", "-1.000", "1e300", ""})
        EXPECT_FALSE(app::RaceResult::ReadSize(broken, size, error)) << broken;
}

}  // namespace
