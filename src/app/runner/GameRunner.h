#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runner/RunOptions.h"
#include "app/runner/RunTrace.h"
#include "platform/Engine.h"
#include "platform/audio/WavRecorder.h"
#include "platform/core/Object.h"
#include "platform/scenefile/TextFile.h"
#include "platform/storage/Analytics.h"

namespace platform {
class ScriptedInput;
class UiTaps;
}  // namespace platform

namespace game {
class FrameFacts;
class PlayerController;
}  // namespace game

namespace app {

class Recorder;

// How a level ended for the player: a win, a loss, or not at all (the run stopped first).
enum class Outcome { Win, Lose, Unfinished };
const char* OutcomeName(Outcome outcome);  // "win", "lose", "unfinished"

// One level as the runner saw it, printed as a JSON line at the end of a run.
struct LevelSummary {
    int level = 0;
    Outcome outcome = Outcome::Unfinished;
    std::optional<int> place;
    double seconds = 0;
    float finalSize = 0;
    int arcsFired = 0;
    int rows = 0;
    int playerBites = 0;  // items the player's racer ate
    int allBursts = 0;    // items that burst on a racer, the player's and the rivals'
    int storedLevel = 0;

    std::string ToJson() const;
};

// What shows the game's frames: a window, the page's canvas, pictures drawn offscreen. The
// runner hands it each frame once the frame is traced.
class FrameView {
public:
    virtual ~FrameView() = default;
    virtual void FrameEnded(platform::Engine& engine) = 0;
};

// What a host (the browser page, a window, the command line) supplies in place of the runner's
// own files and idle finger, and what it shows and plays the game on. A person's finger taps
// the end screens itself and has all the time it wants.
struct RunnerServices {
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<platform::Analytics> analytics;
    std::unique_ptr<platform::InputSource>
        personInput;                                    // when neither a script nor autoplay drives
    std::function<void(const std::string&)> traceSink;  // trace lines, instead of a file
    bool record = false;        // keep the input as a script (RecordedScript), also without a file
    bool tapButtons = false;    // the host shows the buttons: a press on one presses it
    FrameView* view = nullptr;  // outlives the runner
    std::vector<platform::AudioOutput*> speakers;  // each outlives the runner
    platform::HapticOutput* haptics = nullptr;     // the phone's vibration; outlives the runner
};

// Plays a run of levels for any host: the scene, the input (scripted, built-in finger, a
// person's or none), the end screens' buttons, the trace and the summary. Each host calls the
// one Frame, as often as its clock or its loop says.
class GameRunner {
public:
    static constexpr int TapDelayFrames = 90;      // a player reads the end screen first
    static constexpr double LevelTimeLimit = 600;  // seconds; a level still running is a fault

    explicit GameRunner(RunOptions options, RunnerServices services = {});
    ~GameRunner();
    int Run();                  // the headless host: Start, frames of 1/60 s, Finish; exit code
    bool Start(int& exitCode);  // false when the run cannot start, with the exit code
    bool Frame(float dt);       // one frame of dt (at most a third of a second); false once over
    int Finish();  // prints the summaries; the exit code (1: a level ran into the time limit,
                   // or an output could not be written)
    void PlayOn(float dt);  // after Finish: the last screen goes on, shown, untraced, untapped
    const std::vector<LevelSummary>& Summaries() const { return _summaries; }
    bool LevelOver() const { return _levelOver; }
    platform::Engine& GetEngine() { return *_engine; }
    std::string RecordedScript() const;  // the input so far as a script; empty unless recording
    bool AnswerAnyTap();  // after a frame, for a host that shows no buttons: a tap presses one

private:
    bool SetUp(std::string& error);
    void BeginLevel();
    void ObserveFrame();
    void CountFacts(const game::FrameFacts& facts);
    void EndLevel(Outcome outcome);
    bool TapEndScreenButton();
    bool Tracing() const;
    void Trace(const std::string& line);
    const game::PlayerController* Player() const;
    bool SetUpInput(std::string& error);
    bool OutputRefused(const char* option, const std::string& why, std::string& error);  // false

    RunOptions _options;
    RunnerServices _services;
    bool _personPlays = false;
    bool _stoppedAtTimeLimit = false;
    int64_t _framesRun = 0;
    std::unique_ptr<platform::Engine> _engine;
    platform::ScriptedInput* _script = nullptr;  // the script that plays, if one does
    Recorder* _recorder = nullptr;
    std::unique_ptr<platform::UiTaps> _taps;  // every press of a button goes through it
    bool _tapsOnButtons = false;  // a person's taps, live or recorded, press the buttons
    std::unique_ptr<platform::LineWriter> _trace;
    std::unique_ptr<RunTrace> _tracer;  // while tracing, to the file or the host's sink
    std::unique_ptr<platform::LineWriter> _recording;  // written whole at the end of the run
    bool _outputRefused = false;  // SetUp stopped at an output it cannot write: exit code 1
    std::unique_ptr<platform::WavRecorder> _sound;
    std::vector<LevelSummary> _summaries;

    LevelSummary _current;
    bool _levelOver = false;
    int _framesSinceOutcome = 0;
    int64_t _sceneLoadsSeen = 0;
    double _levelStartTime = 0;
    float _lastPlayerSize = 1.0f;
    platform::Ref<game::PlayerController> _player;
    int _eaten = 0;
};

}  // namespace app
