#pragma once

#include <string>
#include <vector>

#include "app/runner/RaceResult.h"
#include "app/runner/RunOptions.h"

namespace app {

// Every race of a sweep is held in memory until its report is written, and a merge holds all
// its shards' races with their files' text: a merge of this many races with 61 sizes each (the
// whole track) peaked at 2.4 GB. A sweep, whole or in shards, has at most this many races
// (seeds times player models).
constexpr long long MaxSweepRaces = 1000000;

// What a balance sweep plays: seeds 1..seeds, each once per player model, on one scene.
struct SweepSetup {
    int seeds = 0;
    std::vector<PlayerModel> players;
    std::string scenePath;          // as given on the command line; empty for the game's level
    std::vector<std::string> sets;  // scene values set for every race, in the order given

    bool operator==(const SweepSetup& other) const = default;
};

// One race of a sweep. A race whose process failed has outcome "crashed" or "failed" and a note.
struct SweepRace {
    int seed = 0;
    PlayerModel player = PlayerModel::Autoplay;
    RaceResult result;
    std::string note;
};

bool RaceBefore(const SweepRace& a, const SweepRace& b);  // by seed, then by player model

std::string PlayerList(const std::vector<PlayerModel>& players);  // "autoplay,idle"
// Comma-separated player models, each once, sorted into the one order races are listed in.
bool ParsePlayerList(const std::string& text, std::vector<PlayerModel>& players,
                     std::string& error);

std::string ShardText(int index, int count);                       // "I/K"
bool ParseShard(const std::string& text, int& index, int& count);  // I/K with 1 <= I <= K

// The races of shard index of count, in the order races.csv lists them.
std::vector<SweepRace> ShardRaces(const SweepSetup& setup, int index, int count);
// The k-th race of shard index of count, as ShardRaces lists it, without listing the others.
SweepRace ShardRace(const SweepSetup& setup, int index, int count, long long k);
long long ShardRaceCount(const SweepSetup& setup, int index, int count);

}  // namespace app
