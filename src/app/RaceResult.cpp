/*
 * Plays a run frame by frame, samples the player's racer on the way and writes one text record per
 * level. RunAndRecordRaces feeds a TrackSampler for each level, then joins it with the runner's
 * summary of the same index into a RaceResult. ToText and FromText are the two halves of one
 * format, so a field added to one has to be added to the other and to the field count. FixedText
 * does the rounding for both this format and the sweep's tables.
 */
#include "app/RaceResult.h"

#include <cstdio>
#include <sstream>

#include "app/GameRunner.h"
#include "finish/FinishController.h"
#include "platform/core/GameObject.h"
#include "platform/os/OutputFile.h"
#include "racers/PlayerController.h"

namespace app {

using game::PlayerController;
using game::PlayerControlType;

namespace {

// Succeeds only if strtod consumes the whole text: "12.5" passes, "12x" and an empty text do not.
bool ReadNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

const PlayerController* FindPlayer() {
    for (const platform::Ref<PlayerController>& racer : PlayerController::Players())
        if (racer && racer->ControlType() == PlayerControlType::Real) return racer.Get();
    return nullptr;
}

// The size along the track and the last place the player's racer was seen, for one level.
struct TrackSampler {
    std::vector<double> sizes;
    std::optional<double> lastZ;
    std::optional<double> finishZ;

    // Called once per racing frame. The finish is read before the player is looked up, so it is
    // recorded even while there is no player; lastZ then keeps the last value seen.
    void Sample() {
        if (const game::FinishController* finish = game::FinishController::Instance().Get())
            finishZ = finish->Owner().Position().z;
        const PlayerController* player = FindPlayer();
        if (!player) return;
        const double z = player->Owner().Position().z;
        lastZ = z;
        const double size = player->TargetScale().z;
        // One frame can cross several steps, and each gets the current size. With one sample
        // stored and z = 12, the steps at 5 and 10 are filled and 15 waits. Moving backwards adds
        // nothing, so sizes[i] keeps belonging to z = i * SizeStep.
        while (z >= 0 && static_cast<double>(sizes.size()) * RaceResult::SizeStep <= z)
            sizes.push_back(size);
    }
};

}  // namespace

std::string FixedText(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // A small negative value can round to "-0.0000"; the sign is dropped so that zero has a single
    // spelling.
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
    return text;
}

// An absent optional is written as a name with nothing after the equals sign, which FromText reads
// back as absent. Fields are split at whitespace there, so the outcome must be a single word.
std::string RaceResult::ToText() const {
    std::string line = "outcome=" + outcome + " place=" + (place ? std::to_string(*place) : "") +
                       " seconds=" + FixedText(seconds, 4) +
                       " finalSize=" + FixedText(finalSize, 4) +
                       " arcsFired=" + std::to_string(arcsFired) + " rows=" + std::to_string(rows) +
                       " eaten=" + std::to_string(eaten) + " bursts=" + std::to_string(bursts) +
                       " lostZ=" + (lostZ ? FixedText(*lostZ, 2) : "") +
                       " finishZ=" + (finishZ ? FixedText(*finishZ, 2) : "");
    line += "\nsizes=";
    for (size_t i = 0; i < sizes.size(); ++i) line += (i ? " " : "") + FixedText(sizes[i], 3);
    return line + "\n";
}

bool RaceResult::FromText(const std::string& text, RaceResult& result, std::string& error) {
    // Starting from defaults keeps values of an earlier parse out; on failure the result may be
    // partly filled.
    result = RaceResult();
    std::istringstream lines(text);
    std::string summary, sizes;
    if (!std::getline(lines, summary) || !std::getline(lines, sizes) ||
        sizes.rfind("sizes=", 0) != 0) {
        error = "a race result needs a summary line and a sizes line";
        return false;
    }
    std::istringstream fields(summary);
    std::string field;
    int seen = 0;
    while (fields >> field) {
        const size_t eq = field.find('=');
        if (eq == std::string::npos) {
            error = "'" + field + "' is not name=value";
            return false;
        }
        const std::string name = field.substr(0, eq);
        const std::string value = field.substr(eq + 1);
        double number = 0;
        const bool numeric = ReadNumber(value, number);
        const bool empty = value.empty();
        ++seen;
        // Only place, lostZ and finishZ may be empty. An unknown name and a known name with an
        // unfitting value both fall through to the last branch.
        if (name == "outcome" && !empty) {
            result.outcome = value;
        } else if (name == "place" && (empty || numeric)) {
            if (!empty) result.place = static_cast<int>(number);
        } else if (name == "lostZ" && (empty || numeric)) {
            if (!empty) result.lostZ = number;
        } else if (name == "finishZ" && (empty || numeric)) {
            if (!empty) result.finishZ = number;
        } else if (numeric && name == "seconds") {
            result.seconds = number;
        } else if (numeric && name == "finalSize") {
            result.finalSize = number;
        } else if (numeric && name == "arcsFired") {
            result.arcsFired = static_cast<int>(number);
        } else if (numeric && name == "rows") {
            result.rows = static_cast<int>(number);
        } else if (numeric && name == "eaten") {
            result.eaten = static_cast<int>(number);
        } else if (numeric && name == "bursts") {
            result.bursts = static_cast<int>(number);
        } else {
            error = "'" + field + "' is not a known field with a fitting value";
            return false;
        }
    }
    if (seen != 10) {
        error = "a race result has 10 fields, this one " + std::to_string(seen);
        return false;
    }
    // Skips the 6 characters of "sizes=". Nothing after it is valid too and leaves the list empty.
    std::istringstream values(sizes.substr(6));
    std::string value;
    while (values >> value) {
        double number = 0;
        if (!ReadNumber(value, number)) {
            error = "size '" + value + "' is not a number";
            return false;
        }
        result.sizes.push_back(number);
    }
    return true;
}

int RunAndRecordRaces(const RunOptions& options) {
    // Opened first, so that a path that cannot take the results stops the run before it plays.
    platform::OutputFile file(options.raceResultPath);
    if (!file.IsOpen()) {
        std::fprintf(stderr, "snacksprint: --race-result %s\n", file.Error().c_str());
        return 1;
    }
    GameRunner runner(options);
    int exitCode = 0;
    if (!runner.Start(exitCode)) return exitCode;
    std::vector<TrackSampler> tracks(1);
    bool more = true;
    while (more) {
        more = runner.Frame(platform::Engine::DefaultFrameTime);
        // The number of finished summaries is the index of the level in play, so tracks[i] later
        // pairs with Summaries()[i].
        const size_t level = runner.Summaries().size();
        if (tracks.size() <= level) tracks.resize(level + 1);
        // Between a level's end and the next level the racers are no longer racing.
        if (!runner.LevelOver()) tracks[level].Sample();
    }
    exitCode = runner.Finish();
    std::string text;
    for (size_t i = 0; i < runner.Summaries().size(); ++i) {
        const LevelSummary& summary = runner.Summaries()[i];
        // The conditional yields a temporary, either a copy or an empty sampler, which the const
        // reference keeps alive for this pass of the loop.
        const TrackSampler& track = i < tracks.size() ? tracks[i] : TrackSampler();
        RaceResult result;
        result.outcome = OutcomeName(summary.outcome);
        result.place = summary.place;
        result.seconds = summary.seconds;
        result.finalSize = summary.finalSize;
        result.arcsFired = summary.arcsFired;
        result.rows = summary.rows;
        result.eaten = summary.eaten;
        result.bursts = summary.bursts;
        if (summary.outcome == Outcome::Lose) result.lostZ = track.lastZ;
        result.finishZ = track.finishZ;
        result.sizes = track.sizes;
        text += result.ToText();
    }
    // A result that cannot be written turns the exit code into 1, whatever the run itself
    // returned.
    if (!file.Write(text) || !file.Commit()) {
        std::fprintf(stderr, "snacksprint: --race-result %s\n", file.Error().c_str());
        return 1;
    }
    return exitCode;
}

}  // namespace app
