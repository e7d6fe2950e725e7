// The game's static faces of the current engine's services (declared with each service: Sound in
// audio/Audio.h, Vibration in input/Haptics.h, Physics in physics/Physics.h). They are defined
// here, beside the engine, so that no service reaches up for the engine: the engine hands each
// its part. With no engine running they do nothing.

#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/input/Haptics.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

void Sound::Play(const std::string& cue, int step) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->GetAudio().Play(cue, step);
}

void Sound::PlayLoop(const std::string& cue) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->GetAudio().PlayLoop(cue);
}

void Sound::StopLoop() {
    if (Engine* engine = Engine::CurrentOrNull()) engine->GetAudio().StopLoop();
}

void Sound::SetMuted(bool muted) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->GetAudio().SetMuted(muted);
}

bool Sound::Muted() {
    const Engine* engine = Engine::CurrentOrNull();
    return engine && engine->GetAudio().Muted();
}

void Vibration::Pulse(int milliseconds) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->GetHaptics().Pulse(milliseconds);
}

void Vibration::Pattern(const std::vector<int>& onOff) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->GetHaptics().Pattern(onOff);
}

namespace {
PhysicsWorld* ActiveWorld() {
    Engine* engine = Engine::CurrentOrNull();
    Scene* scene = engine ? engine->ActiveScene() : nullptr;
    return scene ? &PhysicsWorld::Of(*scene) : nullptr;
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, uint32_t layerMask) {
    PhysicsWorld* world = ActiveWorld();
    return world && world->Raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, uint32_t layerMask) {
    PhysicsWorld* world = ActiveWorld();
    if (!world) return {};
    return world->RaycastAll(origin, direction, maxDistance, layerMask);
}

uint64_t Physics::LayerStamp(uint32_t layerMask) {
    PhysicsWorld* world = ActiveWorld();
    return world ? world->LayerStamp(layerMask) : 0;
}

}  // namespace platform
