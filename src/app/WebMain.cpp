#ifdef __EMSCRIPTEN__

// The game in a browser page: the same runner as the native program, driven one frame per
// animation frame, with the page's storage, console, touch and canvas.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/GameRunner.h"
#include "app/RunOptions.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/web/WebAnalytics.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebInput.h"
#include "platform/web/WebStorage.h"
#include "racers/PlayerController.h"
#include "session/GameComponents.h"
#include "session/GameController.h"

#ifdef SNACK_HAVE_RENDERER
#include "platform/render/Renderer.h"
#include "platform/ui/UiTaps.h"
#endif

namespace {

using app::GameRunner;
using platform::Engine;

// clang-format off
EM_JS(void, AppendTraceLine, (const char* line), {
    (window.snackSprintTrace = window.snackSprintTrace || []).push(UTF8ToString(line));
});

EM_JS(void, MarkFrameDrawn, (int frame, bool drawn), {
    if (window.snackSprintFirstFrameTime === undefined)
        window.snackSprintFirstFrameTime = performance.now();
    window.snackSprintFrames = frame;
    window.snackSprintDraws = !!drawn;
});

EM_JS(void, MarkRunOver, (), { window.snackSprintOver = true; });

// A message over the canvas, for a player who never opens the console.
EM_JS(void, ShowPageMessage, (const char* text), {
    if (window.snackSprintShowMessage) window.snackSprintShowMessage(UTF8ToString(text));
});
// clang-format on

const char* const NoGraphicsMessage =
    "This browser cannot show the game's 3D graphics (it gives the page no WebGL 2). Try "
    "another browser, or turn on hardware acceleration in this one's settings.";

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

// clang-format off
EM_JS(void, PublishPixels, (int width, int height, int lit, int colours), {
    window.snackSprintPixels = {width: width, height: height, lit: lit, colours: colours};
});
// clang-format on

// Draws the runner's scene on the page's canvas through WebGL2, and lets the shown buttons
// take taps. Without the renderer the page still plays: the end screen's button takes any tap.
class PageDrawing {
public:
    bool Start(Engine& engine);
    void Draw(const Engine& engine);
    void SamplePixels() { _samplePixels = true; }
    void StopTaps();
    bool Draws() const;

private:
#ifdef SNACK_HAVE_RENDERER
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context = 0;
    std::unique_ptr<platform::Renderer> _renderer;
    std::unique_ptr<platform::UiTaps> _taps;
#endif
    bool _samplePixels = false;
};

struct PageGame {
    PageDrawing drawing;
    std::unique_ptr<GameRunner> runner;
    bool repeatable = false;  // fixed frame time, as the native runner has
    int speed = 1;
    double lastTime = 0;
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

// The shown end screen's button takes a tap: its screen is the one faded in. Buttons outside
// a screen (the mute toggle) take none this way.
bool Shown(const platform::GameObject& object) {
    if (!object.ActiveInHierarchy()) return false;
    bool onScreen = false;
    for (const platform::GameObject* o = &object; o != nullptr; o = o->Parent()) {
        const platform::CanvasGroup* group = o->GetComponent<platform::CanvasGroup>();
        if (group && group->Alpha() < 0.5f) return false;
        onScreen = onScreen || group;
    }
    return onScreen;
}

void AnswerTap(Engine& engine) {
    if (!engine.Pointer().up || !engine.ActiveScene()) return;
    for (platform::Button* button : engine.ActiveScene()->FindAll<platform::Button>())
        if (Shown(button->Owner())) {
            button->Press();
            return;
        }
}

#ifdef SNACK_HAVE_RENDERER

bool PageDrawing::Start(Engine& engine) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_TRUE;
    _context = emscripten_webgl_create_context("#canvas", &attributes);
    if (_context <= 0 ||
        emscripten_webgl_make_context_current(_context) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::fprintf(stderr, "snacksprint: this browser gives the page no WebGL2\n");
        ShowPageMessage(NoGraphicsMessage);
        return false;
    }
    try {
        _renderer = std::make_unique<platform::Renderer>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snacksprint: cannot draw: %s\n", e.what());
        ShowPageMessage(NoGraphicsMessage);
        return false;
    }
    platform::Renderer* renderer = _renderer.get();
    engine.FrameEndedEvent().Subscribe([renderer, &engine] { renderer->Observe(engine); });
    _taps = std::make_unique<platform::UiTaps>(engine);
    return true;
}

void PageDrawing::Draw(const Engine& engine) {
    if (!_renderer) return;
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    _renderer->Draw(engine, width, height);
    if (!_samplePixels) return;
    _samplePixels = false;
    std::vector<uint8_t> rgba;
    _renderer->ReadPixels(width, height, rgba);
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
    PublishPixels(width, height, lit, colours);
}

bool PageDrawing::Draws() const {
    return _renderer != nullptr;
}

void PageDrawing::StopTaps() {
    _taps.reset();
}

#else

bool PageDrawing::Start(Engine&) {
    return false;
}

void PageDrawing::Draw(const Engine&) {}

bool PageDrawing::Draws() const {
    return false;
}

void PageDrawing::StopTaps() {}

#endif

float FrameTime() {
    const double now = emscripten_get_now() / 1000.0;
    const double measured = page.lastTime > 0 ? now - page.lastTime : Engine::DefaultFrameTime;
    page.lastTime = now;
    return static_cast<float>(std::min<double>(measured, Engine::MaxFrameTime));
}

void RunPageFrame() {
    const float dt = page.repeatable ? Engine::DefaultFrameTime : FrameTime();
    if (page.finished) {
        // The run's levels are played, but the last end screen still fades in and is drawn;
        // the game runs on untraced, and its buttons take no more taps.
        page.drawing.StopTaps();
        try {
            page.runner->GetEngine().RunFrame(dt);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "snacksprint: internal error: %s\n", e.what());
            emscripten_cancel_main_loop();
            return;
        }
        page.drawing.Draw(page.runner->GetEngine());
        MarkFrameDrawn(static_cast<int>(page.runner->GetEngine().FrameCount()),
                       page.drawing.Draws());
        return;
    }
    for (int i = 0; i < page.speed && !page.over; ++i) {
        try {
            page.over = !page.runner->Frame(dt);
            if (!page.over && page.runner->LevelOver() && !page.drawing.Draws())
                AnswerTap(page.runner->GetEngine());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "snacksprint: internal error: %s\n", e.what());
            page.over = true;
        }
    }
    page.drawing.Draw(page.runner->GetEngine());
    MarkFrameDrawn(static_cast<int>(page.runner->GetEngine().FrameCount()), page.drawing.Draws());
    if (page.over) {
        page.runner->Finish();
        MarkRunOver();
        page.finished = true;
    }
}

}  // namespace

// Small read-outs for the page's scripts and tests.
extern "C" {

EMSCRIPTEN_KEEPALIVE float SnackPlayerX() {
    for (const platform::Ref<game::PlayerController>& racer : game::PlayerController::Players())
        if (racer && racer->ControlType() == game::PlayerControlType::Real)
            return racer->Owner().Position().x;
    return NAN;
}

// The next drawn frame publishes a summary of its pixels as window.snackSprintPixels.
EMSCRIPTEN_KEEPALIVE void SnackSamplePixels() {
    page.drawing.SamplePixels();
}

EMSCRIPTEN_KEEPALIVE int SnackStoredLevel() {
    return platform::Store::StoredInt("LevelNum", 1);
}

EMSCRIPTEN_KEEPALIVE int SnackLevelsFinished() {
    return page.runner ? static_cast<int>(page.runner->Summaries().size()) : 0;
}

// The shown end screen's caption and opacity; an empty caption while none shows.
EMSCRIPTEN_KEEPALIVE const char* SnackEndCaption() {
    static std::string caption;
    const game::GameController* game = game::GameController::Instance().Get();
    caption = game ? game->EndCaption() : std::string();
    return caption.c_str();
}

EMSCRIPTEN_KEEPALIVE float SnackEndScreenAlpha() {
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
EMSCRIPTEN_KEEPALIVE const char* SnackReplayScript() {
    static std::string script;
    script = page.runner ? page.runner->RecordedScript() : std::string();
    return script.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* SnackLastOutcome() {
    static std::string outcome;
    outcome = page.runner && !page.runner->Summaries().empty()
                  ? page.runner->Summaries().back().outcome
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
        ShowPageMessage(LinkProblem(error).c_str());
        MarkRunOver();
        return 2;
    }
    // A page plays on from level to level unless it is asked for a number of levels.
    if (!levelsGiven) options.levels = INT_MAX;
    if (options.scenePath.empty()) options.scenePath = "assets/scenes/level.json";
    // A recorded race keeps the clock's frame times, so its replay runs the same frames.
    page.repeatable = options.seed.has_value() || (pageOptions.trace && !pageOptions.record);
    page.speed = page.repeatable ? pageOptions.speed : 1;

    // The engine log is the level generator's diagnostics: the console's plain lines, not errors.
    platform::SetLogSink([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    game::RegisterGameComponents();
    app::RunnerServices services;
    services.settings =
        std::make_unique<platform::Settings>(std::make_unique<platform::WebStorage>());
    services.analytics = std::make_unique<platform::WebAnalytics>();
    services.personInput = std::make_unique<platform::WebInput>();
    services.record = pageOptions.record;
    if (pageOptions.trace)
        services.traceSink = [](const std::string& line) { AppendTraceLine(line.c_str()); };
    page.runner = std::make_unique<GameRunner>(options, std::move(services));
    int exitCode = 0;
    if (!page.runner->Start(exitCode)) {
        MarkRunOver();
        return exitCode;
    }
    page.drawing.Start(page.runner->GetEngine());
    static platform::WebAudio speakers;
    page.runner->GetEngine().GetAudio().AddOutput(&speakers);
    emscripten_set_main_loop(RunPageFrame, 0, 1);
    return 0;
}

#endif
