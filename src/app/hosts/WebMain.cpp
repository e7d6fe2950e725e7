#ifdef __EMSCRIPTEN__

// The game in a browser page: the same runner as the native program, driven one frame per
// animation frame, with the page's storage, console, touch and canvas.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/hosts/ExitCode.h"
#include "app/hosts/FrameClock.h"
#include "app/runner/GameComponents.h"
#include "app/runner/GameRunner.h"
#include "app/runner/RunOptions.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/web/WebAnalytics.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebHaptics.h"
#include "platform/web/WebInput.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebStorage.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

#ifdef SNACK_HAVE_RENDERER
#include "app/hosts/SceneDrawing.h"
#include "platform/render/Renderer.h"
#endif

namespace {

using app::GameRunner;
using platform::Engine;
using platform::WebPage;

const char* const Canvas = "#canvas";

const char* const NoGraphicsMessage =
    "This browser cannot show the game's 3D graphics (it gives the page no WebGL 2). Try "
    "another browser, or turn on hardware acceleration in this one's settings.";

// While the player's progress is not being saved, the page says so, in a line or two below the
// race.
void TellSaveProblem(platform::WebStorage::Problem problem) {
    using Problem = platform::WebStorage::Problem;
    const char* text = "";
    if (problem == Problem::Full)
        text = "Your progress is not being saved: this browser's storage is full.";
    if (problem == Problem::Blocked)
        text = "Your progress is not being saved: this browser lets the game keep nothing.";
    if (problem == Problem::UnreadableKept)
        text =
            "Your saved game could not be read and is kept as it was; new progress is not saved "
            "while storage is full.";
    WebPage::ShowNotice(text);
}

// The options' messages name them as the command line does ("--seed needs ..."); the page's
// link names them as its query does.
std::string LinkProblem(std::string error) {
    for (const char* prefix : {"--page-", "--"})
        if (error.rfind(prefix, 0) == 0) {
            error = error.substr(std::string(prefix).size());
            break;
        }
    return "This link cannot start the game: its " + error + ".";
}

// What the page asks for beyond the native options: a trace into the page, and several game
// frames per animation frame so that tests need not wait for a whole level in real time.
struct PageOptions {
    static constexpr int MaxSpeed = 100;  // game frames per animation frame: more freezes the page
    bool trace = false;
    bool record = false;  // window.snackSprintReplay() gives the race so far as an input script
    int speed = 1;
};

// Draws the runner's scene on the page's canvas through WebGL2; the shown buttons take taps
// where it draws them. Without the renderer the page still plays: the end screen's button
// takes any tap.
class PageDrawing {
public:
    bool Start();
    void FrameEnded(Engine& engine);  // after each frame the runner ran
    void Draw(const Engine& engine);
    void SamplePixels() { _samplePixels = true; }
    bool Draws() const;

private:
#ifdef SNACK_HAVE_RENDERER
    std::unique_ptr<app::SceneDrawing> _drawing;
#endif
    bool _samplePixels = false;
};

// Everything the page's frames use: main is left when the main loop starts.
struct PageGame {
    PageDrawing drawing;
    platform::WebAudio speakers;
    platform::WebHaptics haptics;
    std::unique_ptr<GameRunner> runner;
    const platform::Settings* settings = nullptr;  // the store handed to the runner, kept by it
    bool repeatable = false;                       // fixed frame time, as the native runner has
    int speed = 1;
    app::FrameClock clock;  // paused while the page is hidden or the phone is on its side
    bool hidden = false;
    bool sideways = false;  // the page asks for the phone upright
    bool over = false;
    bool finished = false;  // the run is over and reported; the last screen is still drawn
};

PageGame page;

bool ParsePageOptions(int argc, char** argv, std::vector<const char*>& native,
                      PageOptions& pageOptions, bool& levelsGiven, std::string& error) {
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--page-trace") {
            pageOptions.trace = true;
        } else if (arg == "--page-record") {
            pageOptions.record = true;
        } else if (arg == "--page-speed") {
            // The same rule as the native whole-number options: digits only, within bounds.
            const std::string text = i + 1 < argc ? argv[++i] : "";
            long long speed = 0;
            if (!app::ParseWhole(text, 1, PageOptions::MaxSpeed, speed)) {
                error = "speed (--page-speed) needs a whole number from 1 to " +
                        std::to_string(PageOptions::MaxSpeed) + ", not '" + text + "'";
                return false;
            }
            pageOptions.speed = static_cast<int>(speed);
        } else {
            if (arg == "--levels") levelsGiven = true;
            native.push_back(argv[i]);
        }
    }
    return true;
}

#ifdef SNACK_HAVE_RENDERER

bool PageDrawing::Start() {
    if (!WebPage::MakeGlContext(Canvas)) {
        std::fprintf(stderr, "snacksprint: this browser gives the page no WebGL2\n");
        WebPage::ShowMessage(NoGraphicsMessage);
        return false;
    }
    try {
        _drawing = std::make_unique<app::SceneDrawing>(std::make_unique<platform::Renderer>(),
                                                       app::DrawOptions());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snacksprint: cannot draw: %s\n", e.what());
        WebPage::ShowMessage(NoGraphicsMessage);
        return false;
    }
    return true;
}

void PageDrawing::FrameEnded(Engine& engine) {
    if (_drawing) _drawing->Observe(engine);
}

void PageDrawing::Draw(const Engine& engine) {
    if (!_drawing) return;
    int width = 0;
    int height = 0;
    WebPage::CanvasSize(Canvas, width, height);
    _drawing->Draw(engine, width, height);
    if (!_samplePixels) return;
    _samplePixels = false;
    std::vector<uint8_t> rgba;
    _drawing->GetRenderer().ReadPixels(width, height, rgba);
    // Lit: any pixel brighter than black; colours: distinct values of a coarse palette.
    int lit = 0;
    std::vector<bool> seen(4096);
    int colours = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 24) ++lit;
        const int key = (rgba[i] >> 4) << 8 | (rgba[i + 1] >> 4) << 4 | rgba[i + 2] >> 4;
        if (!seen[key]) {
            seen[key] = true;
            ++colours;
        }
    }
    WebPage::PublishPixels(width, height, lit, colours);
}

bool PageDrawing::Draws() const {
    return _drawing != nullptr;
}

#else

bool PageDrawing::Start() {
    return false;
}

void PageDrawing::FrameEnded(Engine&) {}

void PageDrawing::Draw(const Engine&) {}

bool PageDrawing::Draws() const {
    return false;
}

#endif

float FrameTime() {
    return std::min(page.clock.Next(WebPage::Seconds()), Engine::MaxFrameTime);
}

// While the page is hidden, or asks for the phone upright, the game stands still and is silent;
// shown again, it goes on from a fresh frame, not with the time it was away (browsers may still
// run a hidden page's frames now and then, or none at all).
void PauseWhileAway() {
    const bool away = page.hidden || page.sideways;
    if (away == page.clock.Paused()) return;
    if (away) {
        page.clock.Pause();
    } else {
        page.clock.Resume();
    }
    page.speakers.Suspend(away);
}

void PageVisibilityChanged(bool hidden) {
    page.hidden = hidden;
    PauseWhileAway();
}

// One animation frame: the game's frames (several at a higher test speed), then the drawing.
// Once the run is over and reported, the last end screen still fades in and is drawn.
void RunPageFrame() {
    if (page.clock.Paused()) return;
    const float dt = page.repeatable ? Engine::DefaultFrameTime : FrameTime();
    try {
        if (page.finished) {
            page.runner->PlayOn(dt);
            page.drawing.FrameEnded(page.runner->GetEngine());
        }
        for (int i = 0; i < page.speed && !page.over && !page.finished; ++i) {
            if (page.runner->Over()) {
                page.over = true;
                break;
            }
            page.runner->Frame(dt);
            page.drawing.FrameEnded(page.runner->GetEngine());
            page.over = page.runner->Over();
            if (!page.over && page.runner->LevelOver() && !page.drawing.Draws())
                page.runner->AnswerAnyTap();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snacksprint: internal error: %s\n", e.what());
        if (page.finished) {
            WebPage::StopMainLoop();
            return;
        }
        page.over = true;
    }
    page.drawing.Draw(page.runner->GetEngine());
    WebPage::MarkFrameDrawn(page.runner->GetEngine().FrameCount(), page.drawing.Draws());
    if (page.over && !page.finished) {
        app::Say(page.runner->Finish());
        WebPage::MarkRunOver();
        page.finished = true;
    }
}

}  // namespace

// Small read-outs for the page's scripts and tests.
extern "C" {

WEB_PAGE_EXPORT float SnackPlayerX() {
    const game::PlayerController* player = game::PlayerController::RealPlayer();
    return player ? player->Owner().Position().x : NAN;
}

// The page turned on its side (1) asks for the phone upright and the game waits; upright (0)
// it goes on.
WEB_PAGE_EXPORT void SnackPageTurned(int sideways) {
    page.sideways = sideways != 0;
    PauseWhileAway();
}

// The next drawn frame publishes a summary of its pixels as window.snackSprintPixels.
WEB_PAGE_EXPORT void SnackSamplePixels() {
    page.drawing.SamplePixels();
}

// NaN when no game has read the storage (the link was refused).
WEB_PAGE_EXPORT double SnackStoredLevel() {
    return page.settings ? page.settings->StoredInt(game::GameController::LevelNumKey, 1) : NAN;
}

WEB_PAGE_EXPORT int SnackLevelsFinished() {
    return page.runner ? static_cast<int>(page.runner->Summaries().size()) : 0;
}

// The shown end screen's caption and opacity; an empty caption while none shows.
WEB_PAGE_EXPORT const char* SnackEndCaption() {
    static std::string caption;
    const game::GameController* game = game::GameController::Instance().Get();
    caption = game ? game->EndCaption() : std::string();
    return caption.c_str();
}

WEB_PAGE_EXPORT float SnackEndScreenAlpha() {
    const game::GameController* game = game::GameController::Instance().Get();
    const platform::Scene* scene = page.runner ? page.runner->GetEngine().ActiveScene() : nullptr;
    if (!game || !scene || game->ShownScreen() == game::EndScreen::None) return 0;
    const char* path =
        game->ShownScreen() == game::EndScreen::Win ? "HUD/WinScreen" : "HUD/LoseScreen";
    const platform::GameObject* screen = scene->Find(path);
    const platform::CanvasGroup* group =
        screen ? screen->GetComponent<platform::CanvasGroup>() : nullptr;
    return group ? group->Alpha() : 0;
}

// The race so far as an input script (with ?record=1), for the native program's --input.
WEB_PAGE_EXPORT const char* SnackReplayScript() {
    static std::string script;
    script = page.runner ? page.runner->RecordedScript() : std::string();
    return script.c_str();
}

WEB_PAGE_EXPORT const char* SnackLastOutcome() {
    static std::string outcome;
    outcome = page.runner && !page.runner->Summaries().empty()
                  ? app::OutcomeName(page.runner->Summaries().back().outcome)
                  : std::string();
    return outcome.c_str();
}
}

int main(int argc, char** argv) {
    std::vector<const char*> native;
    PageOptions pageOptions;
    bool levelsGiven = false;
    app::RunOptions options;
    std::string error;
    if (!ParsePageOptions(argc, argv, native, pageOptions, levelsGiven, error) ||
        !app::ParseRunOptions(static_cast<int>(native.size()), native.data(), options, error)) {
        std::fprintf(stderr, "snacksprint: %s\n", error.c_str());
        WebPage::ShowMessage(LinkProblem(error));
        WebPage::MarkRunOver();
        return app::ExitRefused;
    }
    // A page plays on from level to level unless it is asked for a number of levels.
    if (!levelsGiven) options.levels = INT_MAX;
    if (options.scenePath.empty()) options.scenePath = "assets/scenes/level.json";
    // A recorded race keeps the clock's frame times, so its replay runs the same frames.
    page.repeatable = options.seed.has_value() || (pageOptions.trace && !pageOptions.record);
    page.speed = page.repeatable ? pageOptions.speed : 1;

    // The engine log is the level generator's diagnostics: the console's plain lines, not errors.
    platform::SetLogSink([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    app::RegisterGameComponents();
    app::RunnerServices services;
    services.settings = std::make_unique<platform::Settings>(
        std::make_unique<platform::WebStorage>(platform::WebStorage::DefaultKey, TellSaveProblem));
    page.settings = services.settings.get();
    services.analyticsSink = std::make_unique<platform::WebAnalytics>(options.analyticsUrl);
    services.personInput = std::make_unique<platform::WebInput>();
    services.record = pageOptions.record;
    if (pageOptions.trace) services.traceSink = WebPage::AppendTraceLine;
    services.tapButtons = page.drawing.Start();  // where the buttons are drawn, taps press them
    services.speakers.push_back(&page.speakers);
    services.haptics = &page.haptics;
    page.runner = std::make_unique<GameRunner>(options, std::move(services));
    if (const app::AppErrors errors = page.runner->Start(); !errors.empty()) {
        app::Say(errors);
        WebPage::MarkRunOver();
        return app::ExitCodeOf(errors);
    }
    WebPage::WatchVisibility(PageVisibilityChanged);
    WebPage::RunMainLoop(RunPageFrame);
    return 0;
}

#endif
