#include "app/runner/GameRunner.h"

#include <algorithm>
#include <cstdio>

#include "app/players/AutoplayInput.h"
#include "app/players/CarelessInput.h"
#include "app/players/Recorder.h"
#include "app/runner/JsonLine.h"
#include "common/FrameFacts.h"
#include "level/LevelController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/ManualInput.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/scenefile/SceneOverrides.h"
#include "platform/ui/UiTaps.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

namespace app {

using namespace platform;
using game::GameController;
using game::LevelController;
using game::PlayerController;
using game::PlayerControlType;

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Win:
            return "win";
        case Outcome::Lose:
            return "lose";
        case Outcome::Unfinished:
            break;
    }
    return "unfinished";
}

std::string LevelSummary::ToJson() const {
    JsonLine line;
    line.Add("level", level).Add("outcome", OutcomeName(outcome));
    if (place)
        line.Add("place", *place);
    else
        line.AddNull("place");
    line.Add("seconds", seconds)
        .Add("finalSize", finalSize)
        .Add("arcsFired", arcsFired)
        .Add("rows", rows)
        .Add("playerBites", playerBites)
        .Add("allBursts", allBursts)
        .Add("storedLevel", storedLevel);
    return line.Text();
}

GameRunner::GameRunner(RunOptions options, RunnerServices services)
    : _options(std::move(options)), _services(std::move(services)) {}

GameRunner::~GameRunner() = default;

bool GameRunner::SetUp(std::string& error) {
    if (_options.quiet) SetLogSink({});
    ShowDiagnostics(_options.verbose);
    std::unique_ptr<ScriptedInput> script;
    if (!_options.inputPath.empty()) script = ScriptedInput::FromFile(_options.inputPath);
    // A recorded race brings the seed it was played with; another seed would play another race.
    if (script && script->Seed()) {
        if (_options.seed && *_options.seed != *script->Seed()) {
            error = "--seed " + std::to_string(*_options.seed) + ": " + _options.inputPath +
                    " was recorded with seed " + std::to_string(*script->Seed()) +
                    "; a replay plays the recorded seed (leave out --seed)";
            return false;
        }
        _options.seed = script->Seed();
    }
    const uint64_t seed = _options.seed ? *_options.seed : Random::SeedFromClock();
    Random::Seed(seed);

    _engine = std::make_unique<Engine>();
    // A headless run with no data folder of its own starts from an empty store and keeps nothing:
    // the same seed plays the same level every time, and the player's save is left alone.
    const bool keepsNothing = _options.headless && _options.dataDir.empty();
    const bool ownFiles = (!_services.settings || !_services.analytics) && !keepsNothing;
    const std::string dataDir = !ownFiles                  ? std::string()
                                : _options.dataDir.empty() ? Settings::DefaultDataDir()
                                                           : _options.dataDir;
    // A data folder of the user's choice is made only inside a folder that exists.
    const std::string missing =
        ownFiles && !_options.dataDir.empty() ? MissingFolderFor(dataDir) : std::string();
    if (!missing.empty()) {
        error = "--data-dir " + dataDir + ": the folder " + missing + " does not exist";
        return false;
    }
    if (ownFiles) Settings::EnsureDir(dataDir);
    _engine->SetSettings(_services.settings ? std::move(_services.settings)
                         : keepsNothing     ? std::make_unique<Settings>("")
                                        : std::make_unique<Settings>(dataDir + "/settings.json"));
    if (_services.analytics)
        _engine->SetAnalytics(std::move(_services.analytics));
    else if (!keepsNothing)
        _engine->SetAnalytics(std::make_unique<FileAnalytics>(dataDir + "/analytics.jsonl"));

    std::unique_ptr<InputSource> input;
    if (script) {
        _script = script.get();
        input = std::move(script);
        // A person's recorded taps press the end screens' buttons, as they did in the window.
        if (_script->ByPerson()) _personPlays = true;
    } else if (_options.autoplay) {
        input = std::make_unique<AutoplayInput>();
    } else if (_options.player == PlayerModel::Careless) {
        input = std::make_unique<CarelessInput>(seed);
    } else if (_options.player == PlayerModel::Idle) {
        input = std::make_unique<ManualInput>();
    } else if (_services.personInput) {
        _personPlays = true;
        input = std::move(_services.personInput);
    } else {
        input = std::make_unique<ManualInput>();
    }
    if (!_options.recordPath.empty() || _services.record) {
        if (!_options.recordPath.empty()) {
            _recording = std::make_unique<LineWriter>(_options.recordPath);
            if (!_recording->IsOpen()) return OutputRefused("--record", _recording->Error(), error);
        }
        auto recorder = std::make_unique<Recorder>(std::move(input), *_engine, seed, _personPlays);
        _recorder = recorder.get();
        input = std::move(recorder);
    }
    _engine->SetInputSource(std::move(input));
    _taps = std::make_unique<UiTaps>(*_engine);
    _tapsOnButtons = _services.tapButtons || (_script && _script->ByPerson());

    if (!_options.tracePath.empty()) {
        _trace = std::make_unique<LineWriter>(_options.tracePath);
        if (!_trace->IsOpen()) return OutputRefused("--trace", _trace->Error(), error);
    }
    if (!_options.audioOutPath.empty()) {
        _sound = std::make_unique<WavRecorder>(_options.audioOutPath);
        if (!_sound->IsOpen()) return OutputRefused("--audio-out", _sound->Error(), error);
        _engine->GetAudio().AddOutput(_sound.get());
    }
    for (AudioOutput* speakers : _services.speakers) _engine->GetAudio().AddOutput(speakers);
    _engine->GetHaptics().SetOutput(_services.haptics);
    if (Tracing()) {
        _tracer = std::make_unique<RunTrace>([this](const std::string& line) { Trace(line); });
        _tracer->Run(seed, _options.scenePath);
    }

    _engine->AddScene(_options.scenePath, SceneFileBuilder(_options.scenePath, _options.sceneSets));
    _engine->LoadScene(0);
    return true;
}

bool GameRunner::OutputRefused(const char* option, const std::string& why, std::string& error) {
    error = std::string(option) + " " + why;
    _outputRefused = true;
    return false;
}

int GameRunner::Run() {
    int exitCode = 0;
    if (!Start(exitCode)) return exitCode;
    while (Frame(Engine::DefaultFrameTime)) {
    }
    return Finish();
}

bool GameRunner::Start(int& exitCode) {
    std::string error;
    try {
        if (!SetUp(error)) {
            std::fprintf(stderr, "snacksprint: %s\n", error.c_str());
            exitCode = _outputRefused ? 1 : 2;
            return false;
        }
    } catch (const SceneError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        exitCode = 2;
        return false;
    } catch (const InputScriptError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        exitCode = 2;
        return false;
    }
    BeginLevel();
    return true;
}

bool GameRunner::Frame(float dt) {
    if (_options.frames >= 0 && _framesRun >= _options.frames) return false;
    // A recording with its frame times ends where the recorded run ended; a person's, which
    // always has them, even where it ended before its first frame.
    if (_script && (_script->RecordedFrames() > 0 || _script->ByPerson()) &&
        _framesRun >= _script->RecordedFrames())
        return false;
    // A recorded race runs its frames as long as they were, whatever the host's clock says.
    if (_script) dt = _script->FrameTime(_engine->FrameCount() + 1, dt);
    // A stalled host's frame is not a leap, nor is a hand-written recording's.
    dt = std::clamp(dt, 0.0f, Engine::MaxFrameTime);
    _engine->RunFrame(dt);
    ++_framesRun;
    if (_engine->ScenesLoaded() != _sceneLoadsSeen) BeginLevel();
    ObserveFrame();
    if (_tapsOnButtons) _taps->AnswerPointer();
    if (_services.view) _services.view->FrameEnded(*_engine);
    if (_trace && !_trace->IsOpen()) return false;  // a trace with holes is no trace
    if (_levelOver) {
        if (static_cast<int>(_summaries.size()) >= _options.levels) return false;
        if (!_personPlays && ++_framesSinceOutcome == TapDelayFrames && !TapEndScreenButton())
            return false;
    } else if (!_personPlays && _engine->Time() - _levelStartTime > LevelTimeLimit) {
        _stoppedAtTimeLimit = true;  // no level runs this long: something holds it up
        return false;
    }
    return _options.frames < 0 || _framesRun < _options.frames;
}

int GameRunner::Finish() {
    _tapsOnButtons = false;  // the run is over: its last screen's buttons take no more taps
    if (!_levelOver) EndLevel(Outcome::Unfinished);
    if (_tracer) _tracer->Finish();
    // Every output that cannot be written is said, and is exit code 1; none is left half done.
    int exitCode = 0;
    const auto written = [&exitCode](const char* option, bool ok, const std::string& error) {
        if (ok) return;
        std::fprintf(stderr, "snacksprint: %s %s\n", option, error.c_str());
        exitCode = 1;
    };
    if (_trace) written("--trace", _trace->Commit(), _trace->Error());
    if (_sound) {
        // The sounds of the last frame play out to their ends: the jingle of the last screen.
        Audio& audio = _engine->GetAudio();
        audio.Advance(_engine->Time() + audio.SecondsStillSounding());
        audio.RemoveOutput(_sound.get());
        written("--audio-out", _sound->Close(), _sound->Error());
    }
    if (_recording) {
        _recording->Write(RecordedScript());
        written("--record", _recording->Commit(), _recording->Error());
    }
    for (const LevelSummary& summary : _summaries) std::printf("%s\n", summary.ToJson().c_str());
    std::fflush(stdout);
    if (_stoppedAtTimeLimit) {
        std::fprintf(stderr,
                     "snacksprint: level %d did not end within %g s (level %zu of this run); "
                     "stopped at frame %lld\n",
                     _current.level, LevelTimeLimit, _summaries.size(),
                     static_cast<long long>(_engine->FrameCount()));
        return 1;
    }
    return exitCode;
}

void GameRunner::PlayOn(float dt) {
    _engine->RunFrame(std::clamp(dt, 0.0f, Engine::MaxFrameTime));
    if (_services.view) _services.view->FrameEnded(*_engine);
}

std::string GameRunner::RecordedScript() const {
    return _recorder ? _recorder->ScriptText() : std::string();
}

void GameRunner::BeginLevel() {
    _sceneLoadsSeen = _engine->ScenesLoaded();
    _current = LevelSummary();
    if (GameController::Instance()) _current.level = GameController::Instance()->LevelNum();
    _levelOver = false;
    _framesSinceOutcome = 0;
    _levelStartTime = _engine->Time();
    _player.Reset();
    _eaten = 0;
}

const PlayerController* GameRunner::Player() const {
    return _player.Get();
}

void GameRunner::ObserveFrame() {
    if (!_player && !_levelOver) {
        for (const Ref<PlayerController>& racer : PlayerController::Players())
            if (racer && racer->ControlType() == PlayerControlType::Real) _player = racer;
    }
    if (_player) _lastPlayerSize = _player->TargetScale().z;
    const game::FrameFacts& facts = _engine->Record<game::FrameFacts>();
    if (_tracer) _tracer->Frame(*_engine, facts);
    CountFacts(facts);
}

void GameRunner::CountFacts(const game::FrameFacts& facts) {
    for (const game::FrameFacts::FoodContact& contact : facts.contacts) {
        if (contact.eaten && contact.byPlayer && contact.felt) ++_eaten;
        if (contact.burst) ++_current.allBursts;
    }
    // A racer that loses is gone by the end of its frame: keep the size it lost at.
    for (const game::FrameFacts::RacerLost& lost : facts.racersLost)
        if (lost.player) _lastPlayerSize = lost.size;
    for (const game::FrameFacts::Arrival& arrival : facts.arrivals)
        if (arrival.byPlayer && !_current.place) _current.place = arrival.place;
    _current.arcsFired += static_cast<int>(facts.arcsLit.size());
    for (const game::FrameFacts::LevelReport& report : facts.levelReports)
        if (!_levelOver && report.news != game::FrameFacts::LevelNews::Started)
            EndLevel(report.news == game::FrameFacts::LevelNews::Complete ? Outcome::Win
                                                                          : Outcome::Lose);
}

bool GameRunner::Tracing() const {
    return _trace || _services.traceSink;
}

void GameRunner::Trace(const std::string& line) {
    if (_trace) _trace->Write(line);
    if (_services.traceSink) _services.traceSink(line);
}

void GameRunner::EndLevel(Outcome outcome) {
    _levelOver = true;
    _current.outcome = outcome;
    _current.seconds = _engine->Time() - _levelStartTime;
    _current.finalSize = _player ? _player->TargetScale().z : _lastPlayerSize;
    _current.playerBites = _eaten;
    if (LevelController::Instance()) _current.rows = LevelController::Instance()->RowsMade();
    // What a failed save left on disk.
    _current.storedLevel = Store::StoredInt(GameController::LevelNumKey, 1);
    _summaries.push_back(_current);
}

bool GameRunner::TapEndScreenButton() {
    // The button a player would tap: next after a win, retry after a loss.
    const std::string wanted = _summaries.back().outcome == Outcome::Win
                                   ? GameController::NextLevelAction
                                   : GameController::ReloadSceneAction;
    if (_taps->Press(wanted)) return true;
    Log("snacksprint: no button for " + wanted + " on the end screen");
    return false;
}

bool GameRunner::AnswerAnyTap() {
    return _taps->AnswerAnyTap();
}

}  // namespace app
