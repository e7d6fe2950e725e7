#include "platform/presentation/ParticleSystem.h"

#include "platform/core/Random.h"
#include "platform/core/Scene.h"

namespace platform {

namespace {

// Summed frame times carry rounding; an effect whose end is due within this margin has ended.
constexpr double EndEpsilon = 1e-6;

// Game time, from the clock that the engine keeps in the scene.
double Now(const Component& component) {
    return component.GetScene().Routines().Now();
}

}  // namespace

void ParticleSystem::Play() {
    _playing = true;
    _startTime = Now(*this);
    _seed = Random::PresentationBits();
}

void ParticleSystem::Stop() {
    _playing = false;
}

bool ParticleSystem::IsPlaying() const {
    if (!_playing) return false;
    return _loop || Now(*this) - _startTime + EndEpsilon < _duration;
}

float ParticleSystem::Elapsed() const {
    return IsPlaying() ? static_cast<float>(Now(*this) - _startTime) : 0.0f;
}

void ParticleSystem::Fields(FieldVisitor& v) {
    Field(v, "_effect", _effect);
    Field(v, "_duration", _duration);
    Field(v, "_loop", _loop);
    Field(v, "_playOnStart", _playOnStart);
}

void ParticleSystem::FirstFrame() {
    if (_playOnStart) Play();
}

void ParticleSystem::Update() {
    if (_playing && !IsPlaying()) _playing = false;
}

}  // namespace platform
