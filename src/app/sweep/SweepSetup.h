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

// One scene value that a sweep varies: "OBJECT:Component.field" and the values it takes.
struct SweepVary {
    std::string path;  // OBJECT:Component.field, as --set names it
    std::vector<std::string> values;
    size_t baseline = 0;  // the value the other variants are compared with

    std::string Text() const;  // PATH=V1,V2,... as --vary takes it
    bool operator==(const SweepVary& other) const = default;
};

// What a balance sweep plays: seeds 1..seeds, each once per variant and player model, on one
// scene. The variants are every combination of the varied values, the first --vary's values
// changing slowest.
struct SweepSetup {
    int seeds = 0;
    std::vector<PlayerModel> players;
    std::string scenePath;          // as given on the command line; empty for the game's level
    std::vector<std::string> sets;  // scene values set for every race, in the order given
    std::vector<SweepVary> varies;  // in the order given

    bool operator==(const SweepSetup& other) const = default;
};

// One race of a sweep. A race whose process failed has outcome "crashed" or "failed" and a note.
struct SweepRace {
    int seed = 0;
    size_t variant = 0;  // 0 when nothing is varied
    PlayerModel player = PlayerModel::Autoplay;
    RaceResult result;
    std::string note;
};

bool RaceBefore(const SweepRace& a, const SweepRace& b);  // by seed, variant, player model

long long VariantCount(const SweepSetup& setup);    // 1 when nothing is varied
long long SweepRaceCount(const SweepSetup& setup);  // seeds times variants times player models
// The value of each --vary in a variant, in the order the --vary options came.
std::vector<std::string> VariantValues(const SweepSetup& setup, size_t variant);
size_t BaselineVariant(const SweepSetup& setup);  // every --vary at its baseline value
// A variant's values as --set takes them: "OBJECT:Component.field=VALUE" each.
std::vector<std::string> VariantSets(const SweepSetup& setup, size_t variant);
std::string VariantLabel(const SweepSetup& setup, size_t variant);  // "V1" or "V1 · W2"

// "OBJECT:Component.field=V1,V2,..." into a SweepVary; a value holds commas only inside
// brackets, braces or quotes ([1, 0, 0] is one value). False with a message naming the text
// when it has not that shape, has no values, or names a value twice.
bool ParseVary(const std::string& text, SweepVary& vary, std::string& error);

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
