#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runner/AppError.h"
#include "app/runner/RaceResult.h"
#include "app/runner/RunOptions.h"
#include "app/runner/RunTrace.h"
#include "platform/Engine.h"
#include "platform/audio/WavRecorder.h"
#include "platform/core/Object.h"
#include "platform/os/OutputFile.h"
#include "platform/storage/Analytics.h"
#include "platform/text/TextFile.h"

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

// What a host (the browser page, a window, the command line) supplies in place of the runner's
// own files and idle finger, and what it plays the game on. A person's finger taps the end
// screens itself and has all the time it wants.
struct RunnerServices {
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<platform::Analytics> analytics;  // as it is; else the runner makes the package
    std::unique_ptr<platform::AnalyticsSink> analyticsSink;  // the host's own delivery (the page)
    // Plays when neither a script nor autoplay does; else it reaches only the sound button.
    std::unique_ptr<platform::InputSource> personInput;
    std::function<void(const std::string&)> traceSink;  // trace lines, instead of a file
    bool record = false;      // keep the input as a script (RecordedScript), also without a file
    bool tapButtons = false;  // the host shows the buttons: a press on one presses it
    std::vector<platform::AudioOutput*> speakers;  // each outlives the runner
    platform::HapticOutput* haptics = nullptr;     // the phone's vibration; outlives the runner
    // Builds each level's scene in place of the scene file (a watched scene's last good text).
    std::function<void(platform::Scene&)> sceneBuilder;
};

// Plays a run of levels for any host: the scene, the input (scripted, built-in finger, a
// person's or none), the end screens' buttons, the trace and the results. Each host calls the
// one Frame, as often as its clock or its loop says, and draws the frame itself; what went
// wrong comes back as errors, for the host to say and to choose its exit code by.
class GameRunner {
public:
    static constexpr int TapDelayFrames = 90;      // a player reads the end screen first
    static constexpr double LevelTimeLimit = 600;  // seconds; a level still running is a fault

    explicit GameRunner(RunOptions options, RunnerServices services = {});
    ~GameRunner();
    AppErrors Run();        // Start, frames of 1/60 s with nothing drawn, Finish
    AppErrors Start();      // none when the run has started
    bool Over() const;      // no frame is left to run
    bool Frame(float dt);   // one frame of dt (at most a third of a second); false once over
    AppErrors Finish();     // prints the results; the outputs not written, a level out of time
    void PlayOn(float dt);  // after Finish: the last screen goes on, untraced, untapped
    const std::vector<RaceResult>& Summaries() const { return _summaries; }
    bool LevelOver() const { return _levelOver; }
    platform::Engine& GetEngine() { return *_engine; }
    std::string RecordedScript() const;  // the input so far as a script; empty unless recording
    bool AnswerAnyTap();  // after a frame, for a host that shows no buttons: a tap presses one

private:
    std::optional<AppError> SetUp();
    static AppError OutputRefused(const char* option, const std::string& why);
    std::optional<AppError> SetUpAnalytics(const std::string& dataDir);  // none is an error
    void BeginLevel();
    void ObserveFrame();
    void CountFacts(const game::FrameFacts& facts);
    void SampleTrack();
    void EndLevel(Outcome outcome);
    bool TapEndScreenButton();
    bool Tracing() const;
    void Trace(const std::string& line);

    RunOptions _options;
    RunnerServices _services;
    bool _personPlays = false;
    bool _over = false;  // stopped by the run's end, a trace with holes or a fault
    bool _stoppedAtTimeLimit = false;
    int64_t _framesRun = 0;
    std::unique_ptr<platform::Engine> _engine;
    platform::ScriptedInput* _script = nullptr;  // the script that plays, if one does
    Recorder* _recorder = nullptr;
    std::unique_ptr<platform::UiTaps> _taps;  // every press of a button goes through it
    // A person's finger while the game plays itself: it may press the buttons off the screens,
    // which never change the game (the mute toggle).
    std::unique_ptr<platform::InputSource> _onlooker;
    platform::PointerState _onlookerFinger;
    bool _tapsOnButtons = false;  // a person's taps, live or recorded, press the buttons
    std::unique_ptr<platform::LineWriter> _trace;
    std::unique_ptr<platform::LineWriter> _analyticsOut;  // --analytics-out, committed at the end
    std::unique_ptr<RunTrace> _tracer;  // while tracing, to the file or the host's sink
    std::unique_ptr<platform::LineWriter> _recording;    // written whole at the end of the run
    std::unique_ptr<platform::OutputFile> _raceResults;  // likewise
    std::unique_ptr<platform::WavRecorder> _sound;
    std::vector<RaceResult> _summaries;

    RaceResult _current;
    bool _levelOver = false;
    int _framesSinceOutcome = 0;
    int64_t _sceneLoadsSeen = 0;
    double _levelStartTime = 0;
    float _lastPlayerSize = 1.0f;
    std::optional<double> _lastPlayerZ;  // where the player's racer was last seen, this level
    platform::Ref<game::PlayerController> _player;
    int _eaten = 0;
};

}  // namespace app
