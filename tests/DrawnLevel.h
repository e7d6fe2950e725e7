/*
 * Plays the level scene on an engine of the test's own and reads the drawn picture back as pixels.
 * SetUp makes the GL context, the renderer and the data folder once per test; StartLevel then
 * makes the engine that the frames, lookups and projection work on, so it has to come first. After
 * that Frame moves the game on and Draw reads the picture without moving it. When StartLevel is
 * called again in the same test, the new level finds the settings file left in the folder, unless
 * freshSave removes it.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "RenderSupport.h"
#include "Support.h"
#include "app/hosts/FrameEffects.h"
#include "app/runner/GameComponents.h"
#include "common/FrameFacts.h"
#include "finish/FinishController.h"
#include "platform/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/presentation/Camera.h"
#include "platform/render/Matrix4.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/Renderer.h"
#include "platform/storage/Analytics.h"
#include "platform/storage/Settings.h"

namespace testing_support {

// The real level on a fresh engine, drawn offscreen at a phone's shape (390x844), with a data
// folder of the test's own. Skipped where there is no offscreen OpenGL ES 3.0.
class DrawnLevel : public ::testing::Test {
protected:
    static constexpr int Width = 390, Height = 844;

    explicit DrawnLevel(std::string folderPrefix) : _prefix(std::move(folderPrefix)) {}

    void SetUp() override {
        context = std::make_unique<platform::OffscreenContext>(Width, Height);
        // GTEST_SKIP returns from SetUp here, so renderer and dir stay empty; TearDown still runs
        // and has to cope with that.
        if (!context->IsReady())
            GTEST_SKIP() << "no offscreen OpenGL ES 3.0 here: " << context->Error();
        renderer = std::make_unique<platform::Renderer>();
        app::RegisterGameComponents();
        platform::SetLogSink({});
        dir = FreshTestFolder(_prefix);
    }
    void TearDown() override {
        // The renderer goes before the context, because GL objects can only be freed while their
        // context lives. The engine owns the settings and analytics kept in dir, so the folder is
        // removed last.
        engine.reset();
        renderer.reset();
        context.reset();
        platform::ResetLogSink();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // A fresh level with the seed and the input; freshSave: the stored level number starts at 1.
    void StartLevel(uint64_t seed, std::unique_ptr<platform::InputSource> input,
                    bool freshSave = false) {
        engine.reset();
        if (freshSave) std::filesystem::remove_all(dir / "settings.json");
        // Seeded before the scene loads, so random draws made during loading repeat for the same
        // seed too.
        platform::Random::Seed(seed);
        engine = std::make_unique<platform::Engine>();
        engine->SetSettings(std::make_unique<platform::Settings>((dir / "settings.json").string()));
        engine->SetAnalytics(
            std::make_unique<platform::FileAnalytics>((dir / "analytics.jsonl").string()));
        engine->SetInputSource(std::move(input));
        engine->AddSceneFile(SNACK_ASSETS_DIR "/scenes/level.json");
        engine->LoadScene(0);
    }
    // One frame played, and shown to the renderer with its facts, as the hosts do.
    void Frame() {
        engine->RunFrame(platform::Engine::DefaultFrameTime);
        renderer->Observe(*engine);
        app::ShowFrameFacts(*renderer, engine->Record<game::FrameFacts>());
    }
    DrawnFrame Draw() {
        renderer->Draw(*engine, Width, Height);
        DrawnFrame frame{Width, Height, {}};
        renderer->ReadPixels(Width, Height, frame.rgba);
        return frame;
    }
    platform::Scene& Level() { return *engine->ActiveScene(); }
    platform::GameObject& Object(const std::string& path) {
        platform::GameObject* object = Level().Find(path);
        if (!object) throw std::logic_error("the level has no " + path);
        return *object;
    }
    bool PlayerArrived() const {
        const game::FinishController* finish = game::FinishController::Instance().Get();
        return finish && finish->RealPlayerEnteredFinish();
    }
    // Where a point of the world is drawn, in pixels from the top left, as the camera frames it.
    platform::Vector2 OnScreen(const platform::Vector3& world) {
        using platform::Matrix4;
        const platform::Camera& camera = *Level().FindFirst<platform::Camera>();
        const platform::GameObject& eye = camera.Owner();
        const float aspect = static_cast<float>(Width) / Height;
        // Depth is measured along the view direction, not straight to the focus; without a focus
        // it is 0.
        const float depth =
            camera.Focus() ? Dot(camera.Focus()->Position() - eye.Position(), eye.Forward()) : 0;
        // The view matrix is the inverse of the eye's placement, taken at scale one so that the
        // camera object's own scale plays no part.
        const Matrix4 viewProjection =
            Matrix4::Perspective(camera.FieldOfViewFor(aspect, depth), aspect, camera.NearClip(),
                                 camera.FarClip()) *
            Matrix4::TRS(eye.Position(), eye.Rotation(), platform::Vector3::One()).Inverse();
        // The matrix is stored by columns, with the translation from m[12] on. The z row is left
        // out, since only the place on the screen is asked for.
        const float* m = viewProjection.m;
        const float x = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
        const float y = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
        const float w = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
        // Dividing by w gives -1 to 1 across the screen, and y is flipped because pixels count
        // downward: x / w = 0.5 lands at 0.75 * 390 = 292.5, and y / w = 0.5 at 0.25 * 844 = 211.
        // The point has to lie in front of the camera.
        return {(x / w * 0.5f + 0.5f) * Width, (0.5f - y / w * 0.5f) * Height};
    }

    std::filesystem::path dir;
    std::unique_ptr<platform::OffscreenContext> context;
    std::unique_ptr<platform::Renderer> renderer;
    std::unique_ptr<platform::Engine> engine;

private:
    std::string _prefix;
};

}  // namespace testing_support
