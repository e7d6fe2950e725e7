/*
 * Follows a headless run frame by frame, drawing offscreen only the frames that a screenshot or
 * the statistics ask for. The context and the drawing are made at the first frame that ends, and a
 * failure there turns the later calls into no-ops. Each frame is observed first, then drawn if
 * wanted, then measured, since the measurements read what the renderer has just drawn. The totals
 * gather in the drawing's statistics and are printed on destruction.
 */
#include "app/hosts/FrameDrawing.h"

#include <cstdio>
#include <exception>

#include "common/FrameFacts.h"
#include "finish/FinishController.h"
#include "finish/MultiplierArcController.h"
#include "platform/Engine.h"
#include "platform/core/Scene.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/Renderer.h"
#include "racers/PlayerController.h"

namespace app {

using namespace platform;

FrameDrawing::FrameDrawing(DrawOptions options) : _options(std::move(options)) {}

// Prints the statistics only if at least one frame was counted, and skips each extra line whose
// report is empty. The drawing is released before the context it draws in.
FrameDrawing::~FrameDrawing() {
    if (_drawing && _options.stats && _drawing->Stats().Frames() > 0) {
        std::fprintf(stderr, "%s\n", _drawing->Stats().Report().c_str());
        const std::string visible = _drawing->Stats().PlayerVisibleReport();
        if (!visible.empty()) std::fprintf(stderr, "stats: %s\n", visible.c_str());
        const std::string arcs = _drawing->Stats().Arcs().Report();
        if (!arcs.empty()) std::fprintf(stderr, "stats: %s\n", arcs.c_str());
        const std::string ahead = _drawing->Stats().Ahead().Report();
        if (!ahead.empty()) std::fprintf(stderr, "stats: %s\n", ahead.c_str());
    }
    _drawing.reset();
    _context.reset();
}

// Makes the context and the drawing once. A failure is remembered, so that its message is printed
// a single time and not once a frame; the run itself goes on.
bool FrameDrawing::EnsureDrawing() {
    if (_drawing) return true;
    if (_failed) return false;
    _context = std::make_unique<OffscreenContext>(_options.width, _options.height);
    if (!_context->IsReady()) {
        std::fprintf(stderr, "snacksprint: cannot draw offscreen: %s\n", _context->Error().c_str());
        _failed = true;
        return false;
    }
    try {
        _drawing = std::make_unique<SceneDrawing>(std::make_unique<Renderer>(), _options);
        if (_options.stats)
            std::fprintf(stderr, "stats: drawing %dx%d offscreen with %s\n", _options.width,
                         _options.height, _drawing->GetRenderer().GpuName().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snacksprint: cannot draw offscreen: %s\n", e.what());
        _failed = true;
        return false;
    }
    return true;
}

void FrameDrawing::FrameEnded(Engine& engine) {
    if (!EnsureDrawing()) return;
    _context->MakeCurrent();
    // Observed even when the frame will not be drawn, so that the renderer misses nothing that
    // happened between two screenshots.
    _drawing->Observe(engine);
    if (!_drawing->Wanted(engine.FrameCount())) return;
    _drawing->Draw(engine, _options.width, _options.height);
    if (!_options.stats) return;
    // The player's racer in view, from the first frame up to its arrival at the finish.
    const game::FinishController* finish = game::FinishController::Instance().Get();
    if (finish && !finish->RealPlayerEnteredFinish()) {
        const float share =
            _drawing->GetRenderer().FocusVisibleShare(_options.width, _options.height);
        // A negative share is no measurement and stays out of the figures; zero counts, as a racer
        // wholly out of view.
        if (share >= 0) _drawing->Stats().AddPlayerVisible(share);
        const Scene* scene = engine.ActiveScene();
        if (const Camera* camera = scene ? scene->FindFirst<Camera>() : nullptr)
            _drawing->Stats().Ahead().AddFrame(*scene, *camera, _options.width, _options.height);
    }
    MeasureArcsLit(engine);
}

// Needs the frame already drawn: the shares are worked out with the renderer's current view and
// eye position.
void FrameDrawing::MeasureArcsLit(Engine& engine) {
    const game::FrameFacts& facts = engine.Record<game::FrameFacts>();
    if (facts.arcsLit.empty()) return;
    // The racers that hide what is behind them: those drawn opaque enough, as the player's
    // racer's own measure counts them.
    const Renderer& renderer = _drawing->GetRenderer();
    std::vector<const GameObject*> racers;
    for (const Ref<game::PlayerController>& player : game::PlayerController::Players()) {
        const game::PlayerController* racer = player.Get();
        if (!racer) continue;
        // Two alphas multiply: a racer drawn at 0.8 with a first material of 0.6 comes to 0.48,
        // under the 0.5 of OpaqueBody, and hides nothing.
        float alpha = renderer.RacerSeeThrough(racer->Owner());
        if (const MeshRenderer* body = racer->Owner().GetComponentInChildren<MeshRenderer>())
            if (body->MaterialCount()) alpha *= body->MaterialAt(0).color.a;
        if (alpha >= ArcsSeen::OpaqueBody) racers.push_back(&racer->Owner());
    }
    for (const game::FrameFacts::ArcLit& lit : facts.arcsLit)
        if (const game::MultiplierArcController* arc = lit.arc.Get())
            _drawing->Stats().Arcs().Add(ArcsSeen::ShownShare(
                arc->Owner(), renderer.ViewProjection(), renderer.EyePosition(), racers));
}

// Also holds when no frame ever ended: a fresh Screenshots that has taken nothing reports the
// requests.
AppErrors FrameDrawing::Errors() const {
    // Without a frame to draw in, no screenshot was reached.
    return _drawing ? _drawing->Errors() : Screenshots(_options.screenshots).Errors();
}

}  // namespace app
