// The real level's framing, headless: at every size the player's name and the crown stay off the
// line from the camera to the food straight ahead, and the racer's body gives way to that food.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "hud/UIProgressController.h"
#include "platform/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/ManualInput.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/TextLabel.h"
#include "platform/storage/Analytics.h"
#include "platform/storage/Settings.h"
#include "racers/PlayerController.h"
#include "view/CameraController.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";

float DistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float t = std::clamp(Dot(p - a, ab) / Dot(ab, ab), 0.0f, 1.0f);
    return (p - (a + ab * t)).Length();
}

class LineOfSight : public ::testing::Test {
protected:
    void SetUp() override {
        app::RegisterGameComponents();
        SetLogSink({});
        dir = testing_support::FreshTestFolder("snack-sight-");
        engine = std::make_unique<Engine>();
        engine->SetSettings(std::make_unique<Settings>((dir / "settings.json").string()));
        engine->SetAnalytics(std::make_unique<FileAnalytics>((dir / "analytics.jsonl").string()));
        engine->SetInputSource(std::make_unique<ManualInput>());
        engine->AddSceneFile(LevelPath);
        engine->LoadScene(0);
        engine->RunFrame(Engine::DefaultFrameTime);
    }
    void TearDown() override {
        engine.reset();
        ResetLogSink();
        fs::remove_all(dir);
    }
    GameObject& Object(const std::string& path) { return *engine->ActiveScene()->Find(path); }

    fs::path dir;
    std::unique_ptr<Engine> engine;
};

TEST_F(LineOfSight, TheNameAndTheCrownStayOffTheLineToTheFoodStraightAhead) {
    ASSERT_EQ(game::UIProgressController::Instance()->Leader(),
              Object("Racers/Player").GetComponent<game::PlayerController>());  // wears the crown
    GameObject& racer = Object("Racers/Player");
    const GameObject& name = Object("Racers/Player/Name");
    const GameObject& crownLook = Object("Crown/Look");  // the crown as drawn
    const game::CameraController& camera = *game::CameraController::Instance();
    for (const float size : {1.0f, 3.0f, 6.0f, 9.0f, 12.0f}) {
        racer.SetLocalScale(Vector3::One() * size);
        engine->RunFrame(Engine::DefaultFrameTime);   // the crown takes its leader's size
        const Vector3 eye = camera.TargetPosition();  // where the camera settles at this size
        // The crown (0.8 across and 0.65 tall at size 1) round the middle of its height, along
        // its own tilt; the name as wide as its text.
        const Vector3 crown =
            crownLook.Position() + crownLook.Rotation() * Vector3::Up() * 0.3f * size;
        const float crownRound = 0.45f * size;
        const TextLabel& label = *name.GetComponent<TextLabel>();
        const float nameRound = label.Size() * std::sqrt(size) * 0.6f *
                                static_cast<float>(std::max<size_t>(label.Text().size(), 1));
        const float front = racer.Position().z + 0.5f * size;
        for (float ahead = 0.5f; ahead <= 30; ahead += 0.5f) {
            const Vector3 item(racer.Position().x, 0.3f, front + ahead);
            EXPECT_GT(DistanceToSegment(crown, eye, item), crownRound)
                << "the crown at size " << size << ", " << ahead << " ahead";
            EXPECT_GT(DistanceToSegment(name.Position(), eye, item), nameRound)
                << "the name at size " << size << ", " << ahead << " ahead";
        }
    }
}

}  // namespace
