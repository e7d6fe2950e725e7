#include "app/runner/GameRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/runner/AnalyticsSetUp.h"

#include "app/players/AutoplayInput.h"
#include "app/players/CarelessInput.h"
#include "app/players/Recorder.h"
#include "common/FrameFacts.h"
#include "finish/FinishController.h"
#include "level/LevelController.h"
#include "platform/core/GameObject.h"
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

GameRunner::GameRunner(RunOptions options, RunnerServices services)
    : _options(std::move(options)), _services(std::move(services)) {}

GameRunner::~GameRunner() = default;

std::optional<AppError> GameRunner::SetUp() {
    // Opened first, so that a path that cannot take the results stops the run before it plays.
    if (!_options.raceResultPath.empty()) {
        _raceResults = std::make_unique<OutputFile>(_options.raceResultPath);
        if (!_raceResults->IsOpen()) return OutputRefused("--race-result", _raceResults->Error());
    }
    if (_options.quiet) SetLogSink({});
    ShowDiagnostics(_options.verbose);
    std::unique_ptr<ScriptedInput> script;
    if (!_options.inputPath.empty()) script = ScriptedInput::FromFile(_options.inputPath);
    // A recorded race brings the seed it was played with; another seed would play another race.
    if (script && script->Seed()) {
        if (_options.seed && *_options.seed != *script->Seed()) {
            return AppError::Said(ErrorKind::Refused,
                                  "--seed " + std::to_string(*_options.seed) + ": " +
                                      _options.inputPath + " was recorded with seed " +
                                      std::to_string(*script->Seed()) +
                                      "; a replay plays the recorded seed (leave out --seed)");
        }
        _options.seed = script->Seed();
    }
    const uint64_t seed = _options.seed ? *_options.seed : Random::SeedFromClock();
    Random::Seed(seed);

    _engine = std::make_unique<Engine>();
    // A headless run with no data folder of its own starts from an empty store and keeps nothing:
    // the same seed plays the same level every time, and the player's save is left alone.
    const bool keepsNothing = _options.headless && _options.dataDir.empty();
    const bool ownFiles =
        (!_services.settings || (!_services.analytics && !_services.analyticsSink)) &&
        !keepsNothing;
    const std::string dataDir = !ownFiles                  ? std::string()
                                : _options.dataDir.empty() ? Settings::DefaultDataDir()
                                                           : _options.dataDir;
    // A data folder of the user's choice is made only inside a folder that exists.
    const std::string missing =
        ownFiles && !_options.dataDir.empty() ? MissingFolderFor(dataDir) : std::string();
    if (!missing.empty())
        return AppError::Said(ErrorKind::Refused, "--data-dir " + dataDir + ": the folder " +
                                                      missing + " does not exist");
    if (ownFiles) Settings::EnsureDir(dataDir);
    _engine->SetSettings(_services.settings ? std::move(_services.settings)
                         : keepsNothing     ? std::make_unique<Settings>("")
                                        : std::make_unique<Settings>(dataDir + "/settings.json"));
    if (_services.analytics) {
        _engine->SetAnalytics(std::move(_services.analytics));
    } else if (std::optional<AppError> error = SetUpAnalytics(dataDir)) {
        return error;
    }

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
            if (!_recording->IsOpen()) return OutputRefused("--record", _recording->Error());
        }
        auto recorder = std::make_unique<Recorder>(std::move(input), *_engine, seed, _personPlays);
        _recorder = recorder.get();
        input = std::move(recorder);
    }
    _engine->SetInputSource(std::move(input));
    _taps = std::make_unique<UiTaps>(*_engine);
    if (_services.personInput) _onlooker = std::move(_services.personInput);
    _tapsOnButtons = _services.tapButtons || (_script && _script->ByPerson());

    if (!_options.tracePath.empty()) {
        _trace = std::make_unique<LineWriter>(_options.tracePath);
        if (!_trace->IsOpen()) return OutputRefused("--trace", _trace->Error());
    }
    if (!_options.audioOutPath.empty()) {
        _sound = std::make_unique<WavRecorder>(_options.audioOutPath);
        if (!_sound->IsOpen()) return OutputRefused("--audio-out", _sound->Error());
        _engine->GetAudio().AddOutput(_sound.get());
    }
    for (AudioOutput* speakers : _services.speakers) _engine->GetAudio().AddOutput(speakers);
    _engine->GetHaptics().SetOutput(_services.haptics);
    if (Tracing()) {
        _tracer = std::make_unique<RunTrace>([this](const std::string& line) { Trace(line); });
        _tracer->Run(seed, _options.scenePath);
    }

    _engine->AddScene(_options.scenePath,
                      _services.sceneBuilder
                          ? _services.sceneBuilder
                          : SceneFileBuilder(_options.scenePath, _options.sceneSets));
    _engine->LoadScene(0);
    return std::nullopt;
}

std::optional<AppError> GameRunner::SetUpAnalytics(const std::string& dataDir) {
    if (!_options.analyticsOutPath.empty()) {
        _analyticsOut = std::make_unique<LineWriter>(_options.analyticsOutPath);
        if (!_analyticsOut->IsOpen())
            return OutputRefused("--analytics-out", _analyticsOut->Error());
    }
    AnalyticsSetUp setUp;
    setUp.url = _options.analyticsUrl;
    setUp.on = _options.analyticsOn;
    setUp.dataDir = dataDir;
    setUp.seed = _options.seed;
    setUp.repeatable = _options.headless && _options.seed.has_value();
    setUp.pageSink = std::move(_services.analyticsSink);
    // A repeatable run's time is game time, counted from a fixed day.
    Engine* engine = _engine.get();
    AnalyticsEnvelope::Clock clock = AnalyticsEnvelope::WallClockMs;
    if (setUp.repeatable)
        clock = [engine] {
            return AnalyticsEnvelope::RepeatableEpochMs + std::llround(engine->Time() * 1000.0);
        };
    std::unique_ptr<AnalyticsPackage> package = setUp.Make(_engine->GetSettings(), clock);
    if (package && _analyticsOut)
        package->AddLineSink(
            [out = _analyticsOut.get()](const std::string& line) { out->Write(line); });
    _engine->SetAnalytics(std::move(package));
    return std::nullopt;
}

// An output that cannot be written fails the run before it plays.
AppError GameRunner::OutputRefused(const char* option, const std::string& why) {
    return AppError::Said(ErrorKind::Failed, std::string(option) + " " + why);
}

AppErrors GameRunner::Run() {
    if (AppErrors errors = Start(); !errors.empty()) return errors;
    while (Frame(Engine::DefaultFrameTime)) {
    }
    return Finish();
}

AppErrors GameRunner::Start() {
    try {
        if (std::optional<AppError> error = SetUp()) return {*error};
    } catch (const SceneError& e) {
        return {{ErrorKind::Refused, std::string(e.what()) + "\n"}};
    } catch (const InputScriptError& e) {
        return {{ErrorKind::Refused, std::string(e.what()) + "\n"}};
    }
    BeginLevel();
    return {};
}

bool GameRunner::Over() const {
    if (_over) return true;
    if (_options.frames >= 0 && _framesRun >= _options.frames) return true;
    // A recording with its frame times ends where the recorded run ended; a person's, which
    // always has them, even where it ended before its first frame.
    return _script && (_script->RecordedFrames() > 0 || _script->ByPerson()) &&
           _framesRun >= _script->RecordedFrames();
}

bool GameRunner::Frame(float dt) {
    if (Over()) return false;
    // A recorded race runs its frames as long as they were, whatever the host's clock says.
    if (_script) dt = _script->FrameTime(_engine->FrameCount() + 1, dt);
    // A stalled host's frame is not a leap, nor is a hand-written recording's.
    dt = std::clamp(dt, 0.0f, Engine::MaxFrameTime);
    _engine->RunFrame(dt);
    ++_framesRun;
    if (_engine->ScenesLoaded() != _sceneLoadsSeen) BeginLevel();
    ObserveFrame();
    if (!_levelOver) SampleTrack();
    if (_tapsOnButtons) _taps->AnswerPointer();
    if (_onlooker) {
        _onlooker->Sample(_engine->FrameCount(), _engine->Time(), _onlookerFinger);
        _taps->AnswerOnlooker(_onlookerFinger, _onlooker->ScreenWidth(), _onlooker->ScreenHeight());
    }
    if (_trace && !_trace->IsOpen()) {
        _over = true;  // a trace with holes is no trace
    } else if (_levelOver) {
        if (static_cast<int>(_summaries.size()) >= _options.levels)
            _over = true;
        else if (!_personPlays && ++_framesSinceOutcome == TapDelayFrames && !TapEndScreenButton())
            _over = true;
    } else if (!_personPlays && _engine->Time() - _levelStartTime > LevelTimeLimit) {
        _stoppedAtTimeLimit = true;  // no level runs this long: something holds it up
        _over = true;
    }
    return !Over();
}

AppErrors GameRunner::Finish() {
    _tapsOnButtons = false;  // the run is over: its last screen's buttons take no more taps
    if (!_levelOver) EndLevel(Outcome::Unfinished);
    if (_tracer) _tracer->Finish();
    // Every output that cannot be written is an error; none is left half done.
    AppErrors errors;
    const auto written = [&errors](const char* option, bool ok, const std::string& error) {
        if (!ok) errors.push_back(AppError::Said(ErrorKind::Failed, option + (" " + error)));
    };
    if (_trace) written("--trace", _trace->Commit(), _trace->Error());
    if (_analyticsOut) written("--analytics-out", _analyticsOut->Commit(), _analyticsOut->Error());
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
    for (const RaceResult& summary : _summaries) std::printf("%s\n", summary.ToJson().c_str());
    std::fflush(stdout);
    if (_stoppedAtTimeLimit) {
        char said[160];
        std::snprintf(said, sizeof said,
                      "level %d did not end within %g s (level %zu of this run); stopped at "
                      "frame %lld",
                      _current.level, LevelTimeLimit, _summaries.size(),
                      static_cast<long long>(_engine->FrameCount()));
        errors.push_back(AppError::Said(ErrorKind::Failed, said));
    }
    if (_raceResults) {
        std::string text;
        for (const RaceResult& result : _summaries) text += result.ToText();
        written("--race-result", _raceResults->Write(text) && _raceResults->Commit(),
                _raceResults->Error());
    }
    return errors;
}

void GameRunner::PlayOn(float dt) {
    _engine->RunFrame(std::clamp(dt, 0.0f, Engine::MaxFrameTime));
}

std::string GameRunner::RecordedScript() const {
    return _recorder ? _recorder->ScriptText() : std::string();
}

void GameRunner::BeginLevel() {
    _sceneLoadsSeen = _engine->ScenesLoaded();
    _current = RaceResult();
    if (GameController::Instance()) _current.level = GameController::Instance()->LevelNum();
    _levelOver = false;
    _framesSinceOutcome = 0;
    _levelStartTime = _engine->Time();
    _lastPlayerZ.reset();
    _player.Reset();
    _eaten = 0;
}

void GameRunner::ObserveFrame() {
    if (!_player && !_levelOver) _player = PlayerController::RealPlayer();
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

// The size along the track and the last place the player's racer was seen, while a level runs.
void GameRunner::SampleTrack() {
    if (const game::FinishController* finish = game::FinishController::Instance().Get())
        _current.finishZ = finish->Owner().Position().z;
    const PlayerController* player = PlayerController::RealPlayer();
    if (!player) return;
    const double z = player->Owner().Position().z;
    _lastPlayerZ = z;
    const double size = player->TargetScale().z;
    std::vector<double>& sizes = _current.sizes;
    while (z >= 0 && static_cast<double>(sizes.size()) * RaceResult::SizeStep <= z)
        sizes.push_back(size);
}

void GameRunner::EndLevel(Outcome outcome) {
    _levelOver = true;
    _current.outcome = outcome;
    if (outcome == Outcome::Lose) _current.lostZ = _lastPlayerZ;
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
