#include "app/runner/GameRunner.h"

#include <algorithm>
#include <cstdio>

#include "app/players/AutoplayInput.h"
#include "app/players/CarelessInput.h"
#include "app/players/Recorder.h"
#include "app/runner/JsonLine.h"
#include "finish/FinishController.h"
#include "finish/MultiplierArcController.h"
#include "hud/UIProgressController.h"
#include "level/FoodCollisionsController.h"
#include "level/FoodController.h"
#include "level/LevelController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/ManualInput.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/scenefile/SceneOverrides.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTaps.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

namespace app {

using namespace platform;
using game::FinishController;
using game::FoodCollisionsController;
using game::FoodController;
using game::GameController;
using game::LevelController;
using game::MultiplierArcController;
using game::PlayerController;
using game::PlayerControlType;
using game::UIProgressController;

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

void ObservedAnalytics::LevelStarted(const std::string& levelId) {
    if (_sink) _sink->LevelStarted(levelId);
    _reports.push_back({ReportKind::Started, levelId});
}

void ObservedAnalytics::LevelFinished(bool completed, float score, const std::string& levelId,
                                      const std::optional<AnalyticsProperties>& extra) {
    if (_sink) _sink->LevelFinished(completed, score, levelId, extra);
    _reports.push_back({completed ? ReportKind::Complete : ReportKind::Failed, levelId});
}

std::vector<ObservedAnalytics::Report> ObservedAnalytics::TakeReports() {
    std::vector<Report> reports;
    reports.swap(_reports);
    return reports;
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
    std::unique_ptr<Analytics> sink;
    if (_services.analytics)
        sink = std::move(_services.analytics);
    else if (!keepsNothing)
        sink = std::make_unique<FileAnalytics>(dataDir + "/analytics.jsonl");
    auto analytics = std::make_unique<ObservedAnalytics>(std::move(sink));
    _analytics = analytics.get();
    _engine->SetAnalytics(std::move(analytics));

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
    if (_services.tapButtons || (_script && _script->ByPerson()))
        _taps = std::make_unique<UiTaps>(*_engine);

    std::weak_ptr<std::vector<Contact>> contacts = _contacts;
    FoodCollisionsController::SetContactListener(
        [contacts](const PlayerController& racer, bool eaten, float size) {
            if (auto list = contacts.lock()) list->push_back({racer.Name(), eaten, size});
        });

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
        JsonLine run;
        run.Add("t", "run");
        run.AddRaw("seed", std::to_string(seed));  // all 64 bits; the clock's, when none was given
        run.Add("scene", _options.scenePath);
        Trace(run.Text());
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
    _taps.reset();  // the run is over: its last screen's buttons take no more taps
    if (!_levelOver) EndLevel(Outcome::Unfinished);
    TraceSizedFoods(true);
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
    _arrivalsSeen = 0;
    _newestFoodSeen = 0;
    _arcsFired.clear();
    _player.Reset();
    _eatenConnection.Disconnect();
    _vomitedConnection.Disconnect();
    _eaten = 0;
}

const PlayerController* GameRunner::Player() const {
    return _player.Get();
}

void GameRunner::ObserveFrame() {
    // The racers subscribe nothing before their first frame, so the runner looks for the
    // player's racer once the level is running.
    if (!_player && !_levelOver) {
        for (const Ref<PlayerController>& racer : PlayerController::Players())
            if (racer && racer->ControlType() == PlayerControlType::Real) {
                _player = racer;
                _eatenConnection = racer->EatEvent.Connect([this] { ++_eaten; });
                // A racer that loses is gone by the end of that frame: keep the size it lost at.
                const PlayerController* player = racer.Get();
                _vomitedConnection = racer->EverythingVomitedEvent.Connect(
                    [this, player] { _lastPlayerSize = player->TargetScale().z; });
            }
    }
    if (_player) _lastPlayerSize = _player->TargetScale().z;
    if (Tracing()) TraceFrame();
    TraceContacts();
    TraceNewFoods();
    TraceArrivals();
    TraceArcs();
    HandleReports();
}

bool GameRunner::Tracing() const {
    return _trace || _services.traceSink;
}

void GameRunner::Trace(const std::string& line) {
    if (_trace) _trace->Write(line);
    if (_services.traceSink) _services.traceSink(line);
}

void GameRunner::TraceFrame() {
    std::string racers = "[";
    for (const Ref<PlayerController>& racer : PlayerController::Players()) {
        if (!racer) continue;
        JsonLine r;
        r.Add("name", racer->Name())
            .Add("kind", racer->ControlType() == PlayerControlType::Real ? "Real" : "Fake")
            .Add("pos", racer->Owner().Position())
            .Add("scale", racer->Owner().LocalScale().z)
            .Add("target", racer->TargetScale().z);
        racers += (racers.size() > 1 ? "," : "") + r.Text();
    }
    racers += "]";
    JsonLine frame;
    frame.Add("t", "frame").Add("f", _engine->FrameCount()).Add("time", _engine->Time());
    frame.AddRaw("racers", racers);
    const UIProgressController* progress = UIProgressController::Instance().Get();
    if (progress && progress->Leader())
        frame.Add("leader", progress->Leader()->Name());
    else
        frame.AddNull("leader");
    frame.Add("foods", static_cast<int>(FoodController::GetAllFoods().size()));
    Trace(frame.Text());
}

void GameRunner::TraceNewFoods() {
    // Items are numbered as they are made: those numbered above the newest seen are new.
    const uint64_t seenBefore = _newestFoodSeen;
    // None made since the last look: none is numbered above the newest seen.
    if (FoodController::LatestSerial() <= seenBefore) {
        TraceSizedFoods(false);
        return;
    }
    std::vector<Vector3> burstPlaces;
    for (FoodController* food : FoodController::GetAllFoods()) {
        if (food->Serial() <= seenBefore) continue;
        _newestFoodSeen = std::max(_newestFoodSeen, food->Serial());
        const bool piece = !food->ShowCircle();
        const Vector3 position = food->Owner().Position();
        if (piece) {
            // Pieces of one burst appear together, at the burst item's place.
            const bool known = std::any_of(burstPlaces.begin(), burstPlaces.end(),
                                           [&](const Vector3& p) { return Equal(p, position); });
            if (!known) {
                burstPlaces.push_back(position);
                ++_current.allBursts;
            }
        }
        if (Tracing())
            _unsizedFoods.push_back(
                {Ref<FoodController>(food), _engine->FrameCount(), position, piece});
    }
    TraceSizedFoods(false);
}

// A food record gives the size the eat test will compare: an item's full size, not the start of
// its grow-in, and a piece's size from its throw, which comes a physics step after its burst. So
// a piece's record may follow a later frame's, still naming the frame the piece appeared in.
void GameRunner::TraceSizedFoods(bool all) {
    for (auto it = _unsizedFoods.begin(); it != _unsizedFoods.end();) {
        FoodController* food = it->food.Get();
        if (!all && food && it->piece && food->FullSize() == 0) {
            ++it;
            continue;
        }
        if (food) {
            // Items laid out in the scene itself do not grow in: their size is their scale.
            const float size =
                food->FullSize() > 0 ? food->FullSize() : food->Owner().LocalScale().z;
            JsonLine line;
            line.Add("t", "food")
                .Add("f", it->frame)
                .Add("pos", it->position)
                .Add("size", size)
                .Add("piece", it->piece);
            Trace(line.Text());
        }
        it = _unsizedFoods.erase(it);
    }
}

void GameRunner::TraceContacts() {
    for (const Contact& contact : *_contacts) {
        JsonLine line;
        line.Add("t", contact.eaten ? "eat" : "bump")
            .Add("f", _engine->FrameCount())
            .Add("racer", contact.racer)
            .Add("size", contact.size);
        Trace(line.Text());
    }
    _contacts->clear();
}

void GameRunner::TraceArrivals() {
    const FinishController* finish = FinishController::Instance().Get();
    if (!finish) return;
    const auto& arrivals = finish->FinishEnteredPlayers();
    for (; _arrivalsSeen < arrivals.size(); ++_arrivalsSeen) {
        const Ref<PlayerController>& racer = arrivals[_arrivalsSeen];
        const int place = static_cast<int>(_arrivalsSeen) + 1;
        if (racer && racer == _player && !_current.place) _current.place = place;
        JsonLine line;
        line.Add("t", "finish").Add("f", _engine->FrameCount());
        line.Add("racer", racer ? racer->Name() : std::string()).Add("place", place);
        Trace(line.Text());
    }
}

void GameRunner::TraceArcs() {
    _engine->ActiveScene()->Each<MultiplierArcController>([this](MultiplierArcController& arc) {
        if (!arc.Used()) return;
        const Ref<MultiplierArcController> ref(&arc);
        if (std::find(_arcsFired.begin(), _arcsFired.end(), ref) != _arcsFired.end()) return;
        _arcsFired.push_back(ref);
        ++_current.arcsFired;
        JsonLine line;
        line.Add("t", "arc").Add("f", _engine->FrameCount()).Add("threshold", arc.PlayerScale());
        Trace(line.Text());
    });
}

void GameRunner::HandleReports() {
    for (const ObservedAnalytics::Report& report : _analytics->TakeReports()) {
        if (report.kind != ReportKind::Started) {
            JsonLine screen;
            screen.Add("t", "screen").Add("f", _engine->FrameCount());
            screen.Add("screen", OutcomeName(report.kind == ReportKind::Complete ? Outcome::Win
                                                                                 : Outcome::Lose));
            const GameController* game = GameController::Instance().Get();
            screen.Add("caption", game ? game->EndCaption() : std::string());
            Trace(screen.Text());
        }
        JsonLine line;
        line.Add("t", "report").Add("f", _engine->FrameCount());
        line.Add("kind", ReportKindText(report.kind)).Add("level", report.level);
        Trace(line.Text());
        if (!_levelOver && report.kind != ReportKind::Started)
            EndLevel(report.kind == ReportKind::Complete ? Outcome::Win : Outcome::Lose);
    }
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
    for (Button* button : _engine->ActiveScene()->FindAll<Button>())
        if (button->Action() == wanted) {
            button->Press();
            return true;
        }
    Log("snacksprint: no button for " + wanted + " on the end screen");
    return false;
}

}  // namespace app
