#include "app/sweep/SweepSetup.h"

#include <algorithm>
#include <sstream>

namespace app {

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

int PlayerOrder(PlayerModel model) {
    return static_cast<int>(model);
}

}  // namespace

bool RaceBefore(const SweepRace& a, const SweepRace& b) {
    if (a.seed != b.seed) return a.seed < b.seed;
    return PlayerOrder(a.player) < PlayerOrder(b.player);
}

std::string PlayerList(const std::vector<PlayerModel>& players) {
    std::string list;
    for (PlayerModel p : players)
        list += (list.empty() ? "" : ",") + std::string(PlayerModelName(p));
    return list;
}

bool ParsePlayerList(const std::string& text, std::vector<PlayerModel>& players,
                     std::string& error) {
    players.clear();
    for (const std::string& name : Split(text, ',')) {
        PlayerModel model;
        if (!ParsePlayerModel(name, model)) {
            error = "--players takes autoplay, idle and careless, separated by commas, not '" +
                    name + "'";
            return false;
        }
        if (std::find(players.begin(), players.end(), model) != players.end()) {
            error = "--players names " + name + " twice";
            return false;
        }
        players.push_back(model);
    }
    if (players.empty()) {
        error = "--players needs at least one player model";
        return false;
    }
    // Races are listed by seed, then in this one order, whatever order the list gave.
    std::sort(players.begin(), players.end(),
              [](PlayerModel a, PlayerModel b) { return PlayerOrder(a) < PlayerOrder(b); });
    return true;
}

bool ParseShard(const std::string& text, int& index, int& count) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    long long i = 0, k = 0;
    if (!ParseWhole(text.substr(0, slash), 1, i) || !ParseWhole(text.substr(slash + 1), 1, k))
        return false;
    if (i > k || k > 1000000) return false;
    index = static_cast<int>(i);
    count = static_cast<int>(k);
    return true;
}

std::string ShardText(int index, int count) {
    return std::to_string(index) + "/" + std::to_string(count);
}

std::vector<SweepRace> ShardRaces(const SweepSetup& setup, int index, int count) {
    std::vector<SweepRace> races;
    size_t n = 0;
    for (int seed = 1; seed <= setup.seeds; ++seed)
        for (PlayerModel player : setup.players) {
            // Every K-th race, so each shard gets its share of every player model and seed range.
            if (static_cast<int>(n++ % count) != index - 1) continue;
            SweepRace race;
            race.seed = seed;
            race.player = player;
            races.push_back(race);
        }
    return races;
}

// The k-th race of shard index of count, as ShardRaces lists it, without listing the others.
SweepRace ShardRace(const SweepSetup& setup, int index, int count, long long k) {
    const long long n = (index - 1) + k * count;
    const long long players = static_cast<long long>(setup.players.size());
    SweepRace race;
    race.seed = static_cast<int>(n / players + 1);
    race.player = setup.players[static_cast<size_t>(n % players)];
    return race;
}

long long ShardRaceCount(const SweepSetup& setup, int index, int count) {
    const long long total = static_cast<long long>(setup.seeds) * setup.players.size();
    return total >= index ? (total - index) / count + 1 : 0;
}

}  // namespace app
