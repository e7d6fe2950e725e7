/*
 * Turns the text of sweep options into a setup and numbers the races that setup stands for, so
 * that a race can be found from plain integers. A variant number is read as a mixed-radix number
 * with one digit per varied value, the last digit changing fastest. A race number is built the
 * same way from seed, variant and player model. Shards take every count-th race number, and the
 * listing, the direct lookup and the count have to agree on that order. The parsers return false
 * with the reason in their error text, except ParseShard, which only returns false.
 */
#include "app/sweep/SweepSetup.h"

#include <algorithm>
#include <sstream>

namespace app {

namespace {

// getline yields no final part after a trailing separator, so that empty part is added by hand:
// "a," gives "a" and "". Empty text gives no parts at all.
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

// This is the order ShardRaces produces when the setup's players are sorted, as ParsePlayerList
// leaves them.
bool RaceBefore(const SweepRace& a, const SweepRace& b) {
    if (a.seed != b.seed) return a.seed < b.seed;
    if (a.variant != b.variant) return a.variant < b.variant;
    return PlayerOrder(a.player) < PlayerOrder(b.player);
}

std::string SweepVary::Text() const {
    std::string text = path + "=";
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + values[i];
    return text;
}

// Stopping at the first product over the limit keeps the multiplication from overflowing, however
// many values are varied. The result is then a marker for "too many", not the true count.
long long VariantCount(const SweepSetup& setup) {
    long long count = 1;
    for (const SweepVary& vary : setup.varies) {
        count *= static_cast<long long>(vary.values.size());
        if (count > MaxSweepRaces) return MaxSweepRaces + 1;  // more than any sweep may hold
    }
    return count;
}

long long SweepRaceCount(const SweepSetup& setup) {
    // At most 100000000 seeds, 1000001 variants (VariantCount stops there) and 3 player models.
    return static_cast<long long>(setup.seeds) * VariantCount(setup) *
           static_cast<long long>(setup.players.size());
}

// Peels the digits off from the last --vary to the first. With 2 and 3 values, variant 4 takes
// index 4 % 3 = 1 of the second, then 4 / 3 = 1 gives index 1 of the first. Every --vary must hold
// at least one value, since its size is the divisor.
std::vector<std::string> VariantValues(const SweepSetup& setup, size_t variant) {
    std::vector<std::string> values(setup.varies.size());
    for (size_t i = setup.varies.size(); i-- > 0;) {
        const std::vector<std::string>& own = setup.varies[i].values;
        values[i] = own[variant % own.size()];
        variant /= own.size();
    }
    return values;
}

// The inverse of VariantValues: baselines 1 and 2 among 2 and 3 values give 1 * 3 + 2 = variant 5.
size_t BaselineVariant(const SweepSetup& setup) {
    size_t variant = 0;
    for (const SweepVary& vary : setup.varies)
        variant = variant * vary.values.size() + vary.baseline;
    return variant;
}

std::vector<std::string> VariantSets(const SweepSetup& setup, size_t variant) {
    const std::vector<std::string> values = VariantValues(setup, variant);
    std::vector<std::string> sets;
    for (size_t i = 0; i < values.size(); ++i)
        sets.push_back(setup.varies[i].path + "=" + values[i]);
    return sets;
}

std::string VariantLabel(const SweepSetup& setup, size_t variant) {
    std::string label;
    for (const std::string& value : VariantValues(setup, variant))
        label += (label.empty() ? "" : " / ") + value;
    return label;
}

// On failure, vary may already hold the path and some of the values, so it is only usable after
// true.
bool ParseVary(const std::string& text, SweepVary& vary, std::string& error) {
    vary = SweepVary();
    const std::string where = "--vary '" + text + "'";
    const size_t colon = text.find(':');
    // A missing mark carries npos on to the next search, so one test of equals covers all three.
    // In "Car:Body.mass=1,2" they stand at 3, 8 and 13. The dot is sought after the colon, so an
    // object name may contain dots.
    const size_t dot = colon == std::string::npos ? colon : text.find('.', colon);
    const size_t equals = dot == std::string::npos ? dot : text.find('=', dot);
    if (equals == std::string::npos || colon == 0 || dot == colon + 1 || equals == dot + 1) {
        error = where + ": needs OBJECT:Component.field=V1,V2,...";
        return false;
    }
    vary.path = text.substr(0, equals);
    // The path is a column of races.csv: it may hold no comma or quote.
    if (vary.path.find_first_of(",\"") != std::string::npos) {
        error = where + ": the path may hold no comma or quote";
        return false;
    }
    const std::string list = text.substr(equals + 1);
    int depth = 0;
    bool quoted = false;
    std::string value;
    for (size_t i = 0; i <= list.size(); ++i) {
        // A comma is supplied past the end so that the last value is closed by the same branch as
        // the others.
        const char c = i < list.size() ? list[i] : ',';
        if (quoted) {
            // An escaped character is copied along with its backslash, so \" does not end the
            // quoted part.
            if (c == '\\' && i + 1 < list.size()) {
                value += c;
                value += list[++i];
                continue;
            }
            if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            if (value.empty()) {
                error = where + (list.empty() ? ": no values after '='" : ": an empty value");
                return false;
            }
            // Values are compared as text here, so 40 and 40.0 pass as two values.
            if (std::find(vary.values.begin(), vary.values.end(), value) != vary.values.end()) {
                error = where + ": the value '" + value + "' is given twice";
                return false;
            }
            vary.values.push_back(value);
            value.clear();
            continue;
        }
        // Quotes and brackets stay part of the value; the supplied comma must not. It gets here
        // when a quote or bracket is still open, as in "[1,0", and that value is then never added.
        if (i < list.size()) value += c;
    }
    if (quoted || depth > 0) {
        error = where + ": a quote or bracket is left open";
        return false;
    }
    return true;
}

std::string PlayerList(const std::vector<PlayerModel>& players) {
    std::string list;
    for (PlayerModel p : players)
        list += (list.empty() ? "" : ",") + std::string(PlayerModelName(p));
    return list;
}

// Empty text gives no names and is refused after the loop. On failure, players may hold the names
// read so far.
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
    // With the upper limit on k and i no greater than k, both fit an int. The outputs are written
    // only after every check has passed.
    if (i > k || k > 1000000) return false;
    index = static_cast<int>(i);
    count = static_cast<int>(k);
    return true;
}

std::string ShardText(int index, int count) {
    return std::to_string(index) + "/" + std::to_string(count);
}

// With 2 seeds, 1 variant and 3 player models, shard 2 of 4 takes race numbers 1 and 5. The loop
// nesting sets the numbering, so ShardRace must change along with it.
std::vector<SweepRace> ShardRaces(const SweepSetup& setup, int index, int count) {
    std::vector<SweepRace> races;
    size_t n = 0;
    const size_t variants = static_cast<size_t>(VariantCount(setup));
    for (int seed = 1; seed <= setup.seeds; ++seed)
        for (size_t variant = 0; variant < variants; ++variant)
            for (PlayerModel player : setup.players) {
                // Every K-th race, so each shard gets its share of every player model, variant
                // and seed range.
                if (static_cast<int>(n++ % count) != index - 1) continue;
                SweepRace race;
                race.seed = seed;
                race.variant = variant;
                race.player = player;
                races.push_back(race);
            }
    return races;
}

// The k-th race of shard index of count, as ShardRaces lists it, without listing the others.
SweepRace ShardRace(const SweepSetup& setup, int index, int count, long long k) {
    // Here k counts from 0. Shard 2 of 4 with k = 1 gives n = 5; with 3 player models and 1
    // variant that is seed 5 / 3 + 1 = 2, variant 0 and the player at index 2.
    const long long n = (index - 1) + k * count;
    const long long players = static_cast<long long>(setup.players.size());
    const long long variants = VariantCount(setup);
    SweepRace race;
    race.seed = static_cast<int>(n / (players * variants) + 1);
    race.variant = static_cast<size_t>(n / players % variants);
    race.player = setup.players[static_cast<size_t>(n % players)];
    return race;
}

long long ShardRaceCount(const SweepSetup& setup, int index, int count) {
    const long long total = SweepRaceCount(setup);
    // Shard index first takes race number index - 1, so it is empty when the total is below index.
    // For 6 races in 4 shards, shard 2 gets (6 - 2) / 4 + 1 = 2 and shard 3 gets 1.
    return total >= index ? (total - index) / count + 1 : 0;
}

}  // namespace app
