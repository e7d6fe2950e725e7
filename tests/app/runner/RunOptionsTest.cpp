/*
 * Feeds command lines to the option parser in memory and checks the filled options or the exact
 * error text. A small helper puts the program name in front, as a real argument array has it, and
 * hands back success, options and error together, so a test can look at whichever side it expects.
 * Number options get a table of their own that walks the edges of their types, and the
 * whole-number reader beneath such checks is also called directly with negative bounds.
 */
#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

#include "app/runner/RunOptions.h"

namespace {

// The outcome of one parse. The error is worth reading when ok is false, the options when it is
// true.
struct Parsed {
    bool ok;
    app::RunOptions options;
    std::string error;
};

// Takes the list by value because it inserts the program name at index 0; the parser's count
// includes that entry. Parse({}) therefore passes one argument, not none, and shows the defaults.
Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "snacksprint");
    Parsed p;
    p.ok = app::ParseRunOptions(static_cast<int>(args.size()), args.data(), p.options, p.error);
    return p;
}

// Options and the scene path share one command line, with the path last, so a value taken by the
// wrong option would shift what follows and show up in the checks.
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
    // A repeated --set adds to the list instead of replacing the earlier one. Both texts name the
    // same field, and they must stay in command-line order, duplicates included.
    EXPECT_EQ(p.options.sceneSets, (std::vector<std::string>{"A:B.c=1", "A:B.c=2"}));

    const Parsed analytics = Parse({"--analytics-url", "https://collector.example/in",
                                    "--analytics-out", "events.jsonl", "--analytics", "off"});
    ASSERT_TRUE(analytics.ok) << analytics.error;
    EXPECT_EQ(analytics.options.analyticsUrl, "https://collector.example/in");
    EXPECT_EQ(analytics.options.analyticsOutPath, "events.jsonl");
    EXPECT_EQ(analytics.options.analyticsOn, false);
    EXPECT_EQ(Parse({"--analytics", "on"}).options.analyticsOn, true);
    // Three states are told apart: on, off and not given. A plain bool would lose the last one.
    EXPECT_FALSE(Parse({}).options.analyticsOn.has_value()) << "the kept choice stands";
}

// Messages are compared whole, so a change of wording in the parser has to be made here too. The
// cases cover missing values, bad values, unknown options and pairs that exclude each other.
TEST(RunOptions, BadArgumentsNameTheProblem) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-3"}, "--seed needs a whole number from 0 to 18446744073709551615, not '-3'"},
        {{"--levels", "0"}, "--levels needs a whole number from 1 to 2147483647, not '0'"},
        {{"--frames", "12x"},
         "--frames needs a whole number from 1 to 9223372036854775807, not '12x'"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"--audio-out"}, "--audio-out needs a value"},
        {{"a.json", "b.json"}, "only one scene file can be played, not also 'b.json'"},
        {{"--autoplay", "--input", "i.json"}, "--autoplay and --input cannot be used together"},
        {{"--set", "Level=40"}, "--set needs OBJECT:Component.field=VALUE, not 'Level=40'"},
        {{"--record"}, "--record needs a value"},
        {{"--analytics-url", "ftp://collector.example/in"},
         "--analytics-url needs an http:// or https:// address, not 'ftp://collector.example/in'"},
        {{"--analytics-url", "http://"},
         "--analytics-url needs an http:// or https:// address, not 'http://'"},
        {{"--analytics-url", "https://a b/in"},
         "--analytics-url 'https://a b/in' holds a space or a control character"},
        {{"--analytics", "maybe"}, "--analytics needs on or off, not 'maybe'"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        EXPECT_FALSE(p.ok) << c.message;
        EXPECT_EQ(p.error, c.message);
    }
}

// Only digits count, and only what the option can hold: nothing is cut to fit or read past.
TEST(RunOptions, NumbersAreWholeDigitsWithinWhatTheOptionHolds) {
    struct Case {
        const char* option;
        const char* text;
        bool ok;
    };
    // The accepted and refused neighbours sit one apart at each upper limit. 4294967298 is 2^32 +
    // 2 and would pass as 2 if cut to 32 bits; the seed 9223372036854775808 is 2^63, which fits an
    // unsigned 64-bit number but not a signed one.
    const Case cases[] = {
        {"--levels", "2147483647", true},
        {"--levels", "2147483648", false},  // was cut to 32 bits: one level
        {"--levels", "4294967298", false},
        {"--levels", " 2", false},
        {"--levels", "2 ", false},
        {"--levels", "+2", false},
        {"--levels", "", false},
        {"--levels", "2.0", false},
        {"--levels", "1e3", false},
        {"--levels", "0x10", false},
        {"--seed", "0", true},
        {"--seed", "9223372036854775808", true},
        {"--seed", "18446744073709551615", true},
        {"--seed", "18446744073709551616", false},
        {"--seed", "-0", false},
        {"--seed", " 7", false},
        {"--frames", "9223372036854775807", true},
        {"--frames", "9223372036854775808", false},
        {"--frames", "-9223372036854775808", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " '" + c.text + "'");
        const Parsed p = Parse({c.option, c.text});
        EXPECT_EQ(p.ok, c.ok) << p.error;
        if (!c.ok) {
            // With 0 as the start position rfind can match at the beginning alone, so the message
            // must open with the option's name.
            EXPECT_EQ(p.error.rfind(std::string(c.option) + " needs a whole number from ", 0), 0u)
                << p.error;
            // A refused text has no number to compare, and the seed is an optional that must hold
            // a value before it is dereferenced below.
            continue;
        }
        const std::string option = c.option;
        // The number goes back to text because the three options have different types. Equal text
        // shows that no digit was lost on the way, even for 18446744073709551615.
        const std::string read = option == "--levels" ? std::to_string(p.options.levels)
                                 : option == "--seed" ? std::to_string(*p.options.seed)
                                                      : std::to_string(p.options.frames);
        EXPECT_EQ(read, c.text);
    }
}

TEST(RunOptions, WholeNumbersKeepTheirSignAndBounds) {
    long long out = 0;
    // LLONG_MIN has no positive counterpart in a long long, so a reader that collected the digits
    // first and negated them afterwards would overflow here.
    EXPECT_TRUE(app::ParseWhole("-9223372036854775808", LLONG_MIN, LLONG_MAX, out));
    EXPECT_EQ(out, LLONG_MIN);
    EXPECT_TRUE(app::ParseWhole("-5", -10, 10, out));
    EXPECT_EQ(out, -5);
    EXPECT_FALSE(app::ParseWhole("-11", -10, 10, out));
    EXPECT_FALSE(app::ParseWhole("11", -10, 10, out));
    // A sign needs digits behind it, and there may be just one sign.
    EXPECT_FALSE(app::ParseWhole("-", -10, 10, out));
    EXPECT_FALSE(app::ParseWhole("--5", -10, 10, out));
    EXPECT_EQ(out, -5) << "a refused text leaves the value as it was";
}

}  // namespace
