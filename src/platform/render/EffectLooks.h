#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Looks.h"
#include "platform/render/Matrix4.h"

namespace platform {

class Animator;
class GameObject;
class ParticleSystem;

// The looks drawn over the scene's own state: the effects that whoever knows what happened in a
// frame asks for (crumbs, a squash, a shake), and the looks the game gave (poses, particle
// effects) turned into matrices and particles at the time being drawn.
class EffectLooks {
public:
    void Observe(
        double time);    // the game time of the frame just ended: effects asked for start then
    void SceneLoaded();  // the last scene's effects end
    void Burst(const Vector3& position, const Color& color, float size);
    void Squash(const GameObject& body);
    void Shake();

    // The view's shudder after a shake, along the camera's right and up, for a focus of this scale.
    Vector3 ShakeOffset(double time, const Vector3& right, const Vector3& up, float scale) const;
    // The body's pose in its animator's state, with a squash after a bite, about its origin.
    Matrix4 PoseMatrix(const Animator& animator, const GameObject& body, double time) const;
    void Crumbs(double time, std::vector<Particle>& out) const;  // of every burst still flying
    // A playing system's particles: the look given for its effect, else a puff of dust.
    static void Particles(const ParticleSystem& system, const Matrix4& world,
                          std::vector<Particle>& out);

private:
    struct Bite {  // a burst of crumbs
        Vector3 position;
        Color color;
        float size;
        double time;
        uint64_t seed;
    };

    static void Puff(const ParticleMoment& moment, std::vector<Particle>& out);

    std::unordered_map<const GameObject*, double> _biteTimes;  // body -> its last squash
    std::vector<Bite> _bites;
    double _observedTime = 0;  // the game time of the frame observed last
    double _shakeTime = -1;    // when the view last shook
};

}  // namespace platform
