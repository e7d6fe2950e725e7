#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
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
    void Light(const GameObject& object, const Color& color);  // its sprite glows from now on
    // A word shown big on the screen, after the ones asked for before it have had their time:
    // the next one asked for cuts one short, but no shorter than its least time.
    void Callout(const std::string& text, const Color& color);

    // A lit sprite's copies drawn over it at this moment, scaled about its pivot: a halo that
    // breathes, the sprite in its light's colour, and a flash as it lights.
    struct Glow {
        const GameObject* object;
        float scale;
        Color color;
    };
    struct ShownCallout {  // the callout on screen at a moment, if any
        std::string text;
        Color color;
        float scale;  // it pops in a little larger, then settles at 1
    };
    static constexpr double CalloutSeconds = 0.55;       // a callout's time on the screen
    static constexpr double CalloutLeastSeconds = 0.25;  // ... when the next one waits

    void Glows(double time, std::vector<Glow>& out) const;
    bool IsLit(const GameObject& object) const;  // the object, or one of its ancestors, is lit
    bool CalloutAt(double time, ShownCallout& out) const;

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

    struct Lit {
        Ref<const GameObject> object;
        Color color;
        double time;
    };
    struct Queued {
        std::string text;
        Color color;
        double start;  // when it comes on the screen
    };

    static void Puff(const ParticleMoment& moment, std::vector<Particle>& out);

    std::unordered_map<const GameObject*, double> _biteTimes;  // body -> its last squash
    std::vector<Bite> _bites;
    std::vector<Lit> _lit;
    std::vector<Queued> _callouts;  // in the order asked for, each after the last
    double _observedTime = 0;       // the game time of the frame observed last
    double _shakeTime = -1;         // when the view last shook
};

}  // namespace platform
