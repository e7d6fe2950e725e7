/*
 * Runs a table of command lines through app::ParseRunOptions and checks either the player and
 * autoplay flag it sets or the exact error text it gives back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/runner/RunOptions.h"

namespace {

using app::PlayerModel;

TEST(PlayerOption, ChoosesWhoPlaysAndRefusesTwoDrivers) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        // Stays empty when --player is absent: --autoplay alone sets the flag but names no player,
        // while --player autoplay sets both.
        std::optional<PlayerModel> player;
        bool autoplay;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--player", "careless"}, true, PlayerModel::Careless, false, ""},
        {{"--player", "idle"}, true, PlayerModel::Idle, false, ""},
        {{"--player", "autoplay"}, true, PlayerModel::Autoplay, true, ""},
        {{"--autoplay", "--player", "autoplay"}, true, PlayerModel::Autoplay, true, ""},
        {{"--autoplay"}, true, std::nullopt, true, ""},
        {{"--autoplay", "--player", "idle"},
         false,
         {},
         false,
         "--autoplay and --player idle cannot be used together"},
        {{"--player", "careless", "--input", "s.json"},
         false,
         {},
         false,
         "--player and --input cannot be used together"},
        {{"--player", "robot"},
         false,
         {},
         false,
         "--player needs autoplay, idle or careless, not 'robot'"},
        {{"--player"}, false, {}, false, "--player needs a value"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args = c.args;
        // The parser takes main-style arguments, so the program's name goes first: {"--player"}
        // becomes two arguments, with no value after the flag.
        args.insert(args.begin(), "snacksprint");
        // Fresh for each case, so a flag set by one command line cannot carry into the next.
        app::RunOptions options;
        std::string error;
        const bool ok =
            app::ParseRunOptions(static_cast<int>(args.size()), args.data(), options, error);
        EXPECT_EQ(ok, c.ok) << c.args[0] << " " << error;
        // A refused case compares only the message; its player and autoplay entries are fillers.
        if (c.ok) {
            EXPECT_EQ(options.player, c.player) << c.args[0];
            EXPECT_EQ(options.autoplay, c.autoplay) << c.args[0];
        } else {
            EXPECT_EQ(error, c.says);
        }
    }
}

}  // namespace
