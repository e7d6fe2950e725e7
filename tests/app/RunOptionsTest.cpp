/*
 * Checks how app::ParseRunOptions turns a command line into options, and how it words its
 * refusals. Both tests go through Parse, which hands back the verdict, the filled options and the
 * error text together, so each call starts from fresh options and an expectation can look at
 * whichever part it needs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/RunOptions.h"

namespace {

struct Parsed {
    bool ok;
    app::RunOptions options;
    std::string error;
};

Parsed Parse(std::vector<const char*> args) {
    // The parser gets its arguments as main does, with the program's name in front, so even
    // Parse({}) passes a count of 1.
    args.insert(args.begin(), "snacksprint");
    Parsed p;
    p.ok = app::ParseRunOptions(static_cast<int>(args.size()), args.data(), p.options, p.error);
    return p;
}

TEST(RunOptions, ReadsEveryOption) {
    const Parsed p =
        Parse({"--headless", "--seed",    "42",          "--autoplay", "--levels",   "3",
               "--frames",   "900",       "--trace",     "t.jsonl",    "--data-dir", "d",
               "--quiet",    "--verbose", "--audio-out", "race.wav",   "--set",      "A:B.c=1",
               "--record",   "r.json",    "--set",       "A:B.c=2",    "level.json"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.seed, 42u);
    EXPECT_TRUE(p.options.autoplay);
    EXPECT_EQ(p.options.levels, 3);
    EXPECT_EQ(p.options.frames, 900);
    EXPECT_EQ(p.options.tracePath, "t.jsonl");
    EXPECT_EQ(p.options.dataDir, "d");
    EXPECT_TRUE(p.options.quiet);
    EXPECT_TRUE(p.options.verbose);
    EXPECT_EQ(p.options.audioOutPath, "race.wav");
    EXPECT_EQ(p.options.scenePath, "level.json");
    EXPECT_FALSE(Parse({}).options.verbose) << "quiet unless asked";
    EXPECT_EQ(p.options.recordPath, "r.json");
    // Both --set values are kept, in command-line order, although --record stands between them.
    EXPECT_EQ(p.options.sceneSets, (std::vector<std::string>{"A:B.c=1", "A:B.c=2"}));
}

TEST(RunOptions, BadArgumentsNameTheProblem) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // The smallest number allowed differs: 0 for --seed, but 1 for --levels and --frames. The 12x
    // row shows that a number must fill the whole argument.
    const Case cases[] = {
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-3"}, "--seed needs a whole number of at least 0, not '-3'"},
        {{"--levels", "0"}, "--levels needs a whole number of at least 1, not '0'"},
        {{"--frames", "12x"}, "--frames needs a whole number of at least 1, not '12x'"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"--audio-out"}, "--audio-out needs a value"},
        {{"a.json", "b.json"}, "only one scene file can be played, not also 'b.json'"},
        {{"--autoplay", "--input", "i.json"}, "--autoplay and --input cannot be used together"},
        {{"--set", "Level=40"}, "--set needs OBJECT:Component.field=VALUE, not 'Level=40'"},
        {{"--record"}, "--record needs a value"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        EXPECT_FALSE(p.ok) << c.message;
        EXPECT_EQ(p.error, c.message);
    }
}

}  // namespace
