/*
 * Turns requests such as a bite, a bump or a word to show into particles, matrices and colours for
 * the moment being drawn. Requests take their time from the last call of Observe; the drawing
 * methods are given a time of their own and work out the look from how far it lies past the stored
 * one, so no effect is advanced from frame to frame. Poses and particle effects come from the
 * functions that Looks returns, with a puff of dust where an effect has none. SceneLoaded drops
 * the stored requests, some of which refer to the old scene's objects.
 */
#include "platform/render/EffectLooks.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/RigidBody.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/ParticleSystem.h"

namespace platform {

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float BiteSeconds = 0.45f, SquashSeconds = 0.3f, ShakeSeconds = 0.4f;

// The salt tells apart the random quantities of one particle. Each method below numbers its own
// from 0, so a new quantity needs a number that its method does not use yet.
float Range(uint64_t seed, int i, int salt, float lo, float hi) {
    return ParticleRange(seed, i, salt, lo, hi);
}

}  // namespace

// Requests made after this call carry this time until the next call. Bites are dropped past the
// same limit at which Crumbs stops drawing them, so the erasing changes nothing on the screen.
void EffectLooks::Observe(double time) {
    _observedTime = time;
    _bites.erase(
        std::remove_if(_bites.begin(), _bites.end(),
                       [&](const Bite& b) { return _observedTime - b.time > BiteSeconds; }),
        _bites.end());
}

void EffectLooks::SceneLoaded() {
    // The keys are bare addresses: if they were kept, a new object placed at an old one's address
    // could take over its squash.
    _biteTimes.clear();
    _bites.clear();
    _shakeTime = -1;
    _lit.clear();
    _callouts.clear();
}

void EffectLooks::Burst(const Vector3& position, const Color& color, float size) {
    // The seed is drawn once and kept with the bite, so that its crumbs hold their courses however
    // often they are drawn.
    _bites.push_back({position, color, size, _observedTime, Random::PresentationBits()});
}

void EffectLooks::Squash(const GameObject& body) {
    // One time is kept for each body, so a second bite during a squash starts it afresh.
    _biteTimes[&body] = _observedTime;
}

void EffectLooks::Shake() {
    _shakeTime = _observedTime;
}

void EffectLooks::Light(const GameObject& object, const Color& color) {
    // An object already lit, itself or through an ancestor, keeps its first colour and time, so
    // asking again does not repeat the flash.
    if (!IsLit(object)) _lit.push_back({Ref<const GameObject>(&object), color, _observedTime});
}

void EffectLooks::Callout(const std::string& text, const Color& color) {
    // Never two at once and never out of order: each waits for the one before it to have had
    // its least time.
    double start = _observedTime;
    // Three callouts asked for at time 10 start at 10, 10.25 and 10.5. If the last one started
    // long ago, the present time is the later of the two and the new one starts at once.
    if (!_callouts.empty()) start = std::max(start, _callouts.back().start + CalloutLeastSeconds);
    _callouts.push_back({text, color, start});
    // Those gone long ago are forgotten; the queue stays as short as the arcs lit together.
    _callouts.erase(
        std::remove_if(_callouts.begin(), _callouts.end(),
                       [&](const Queued& q) { return q.start + CalloutSeconds < _observedTime; }),
        _callouts.end());
}

void EffectLooks::Glows(double time, std::vector<Glow>& out) const {
    for (const Lit& lit : _lit) {
        // An object that has since gone gives null here and is passed over; its entry stays until
        // the scene changes.
        const GameObject* object = lit.object.Get();
        if (!object) continue;
        // A drawing time before the lighting counts as its first moment.
        const float t = std::max(0.0f, static_cast<float>(time - lit.time));
        const float breath = 0.75f + 0.25f * std::sin(t * 5);
        for (const float scale : {1.1f, 0.9f, 1.05f, 0.95f}) {
            // The breath swings between 0.5 and 1. Scales 1.1 and 0.9 lie 0.1 from full size and
            // get the faint 0.18; 1.05 and 0.95 lie 0.05 away and get 0.4.
            const float wide = std::fabs(scale - 1) > 0.07f ? 0.18f : 0.4f;
            out.push_back({object, scale, lit.color.WithAlpha(wide * breath)});
        }
        out.push_back({object, 1, lit.color});
        constexpr float FlashSeconds = 0.35f;
        if (t < FlashSeconds) {
            // Halfway through the flash u is 0.5, which gives a white copy at scale 1.15 with
            // alpha 0.425.
            const float u = t / FlashSeconds;
            out.push_back({object, 1 + 0.3f * u, Color(1, 1, 1, 0.85f * (1 - u))});
        }
    }
}

bool EffectLooks::IsLit(const GameObject& object) const {
    for (const GameObject* o = &object; o; o = o->Parent())
        for (const Lit& lit : _lit)
            if (lit.object.Get() == o) return true;
    return false;
}

bool EffectLooks::CalloutAt(double time, ShownCallout& out) const {
    for (size_t i = 0; i < _callouts.size(); ++i) {
        const Queued& q = _callouts[i];
        double seconds = CalloutSeconds;
        // The next start cuts this one short: with starts at 10 and 10.25 the first lasts 0.25
        // seconds instead of 0.55. The end is exclusive, so at exactly 10.25 the second one is
        // shown.
        if (i + 1 < _callouts.size()) seconds = std::min(seconds, _callouts[i + 1].start - q.start);
        const double t = time - q.start;
        if (t < 0 || t >= seconds) continue;
        // The pop and the fade run on the share of the time actually given, so a callout cut short
        // still does both. At u = 0.1 the scale is 1.175, and at u = 0.9 half the alpha is left.
        const float u = static_cast<float>(t / seconds);
        const float pop = u < 0.2f ? 1.35f - 0.35f * (u / 0.2f) : 1.0f;
        const float fade = u > 0.8f ? 1 - (u - 0.8f) / 0.2f : 1.0f;
        out = {q.text, q.color.WithAlpha(q.color.a * fade), pop};
        return true;
    }
    return false;
}

Vector3 EffectLooks::ShakeOffset(double time, const Vector3& right, const Vector3& up,
                                 float scale) const {
    // A short shudder of the view when the player's racer bumps: drawing only, the camera's
    // own place is the game's.
    if (_shakeTime < 0) return Vector3::Zero();
    const float t = static_cast<float>(time - _shakeTime);
    if (t < 0 || t > ShakeSeconds) return Vector3::Zero();
    // The square makes the shudder die away quickly: halfway, at 0.2 seconds, a quarter of the
    // strength remains, 0.04 times the scale. The two sines run at different rates so that the
    // view does not just swing along one line.
    const float amount = 0.16f * scale * (1 - t / ShakeSeconds) * (1 - t / ShakeSeconds);
    return right * (amount * std::sin(t * 71)) + up * (0.7f * amount * std::sin(t * 53 + 1.3f));
}

Matrix4 EffectLooks::PoseMatrix(const Animator& animator, const GameObject& body,
                                double time) const {
    PoseMoment moment;
    moment.t = static_cast<float>(time - animator.StateTime());
    moment.now = static_cast<float>(time);
    if (const RigidBody* rb = body.GetComponent<RigidBody>())
        moment.speed = rb->Velocity().Length();
    const PoseLook* look = Looks::PoseOf(animator.CurrentState());
    const Pose pose = look ? (*look)(moment) : Pose();
    Matrix4 m;
    for (size_t i = 0; i < pose.steps.size(); ++i) {
        const Pose::Step& step = pose.steps[i];
        Matrix4 s;
        switch (step.kind) {
            case Pose::Kind::Translate:
                s = Matrix4::Translate(step.value);
                break;
            case Pose::Kind::Rotate:
                s = Matrix4::Rotate(Quaternion::Euler(step.value));
                break;
            case Pose::Kind::Scale:
                s = Matrix4::Scale(step.value);
                break;
        }
        // Steps are multiplied on in list order, and matrix products do not commute, so reordering
        // a pose's steps changes the pose.
        m = i == 0 ? s : m * s;
    }
    if (!pose.takesBiteSquash) return m;
    Matrix4 squash;
    const auto bite = _biteTimes.find(&body);
    if (bite != _biteTimes.end() && time - bite->second < SquashSeconds) {
        // Stretched up at once, then a squash that settles back.
        const float u = static_cast<float>((time - bite->second) / SquashSeconds);
        // At u = 0.25 the height is 1.15 and at u = 0.75 it is 0.95. Width and depth take one over
        // its root, so the three factors multiply to 1 and the body keeps its volume.
        const float y = 1 + 0.2f * std::sin(u * Pi * 2) * (1 - u);
        squash = Matrix4::Scale({1 / std::sqrt(y), y, 1 / std::sqrt(y)});
    }
    return m * squash;
}

void EffectLooks::Particles(const ParticleSystem& system, const Matrix4& world,
                            std::vector<Particle>& out) {
    // The floor keeps a system with zero duration from dividing by zero below.
    const float duration = std::max(system.Duration(), 0.05f);
    ParticleMoment moment;
    moment.t = system.Elapsed();
    // With a duration of 2, an elapsed 2.5 becomes t = 0.5 and u = 0.25 when looping. Without
    // looping t stays 2.5 and u is held at 1.
    if (system.Loops()) moment.t = std::fmod(moment.t, duration);
    moment.u = Clamp01(moment.t / duration);
    moment.seed = system.Seed();
    moment.origin = world.Translation();
    for (int axis = 0; axis < 3; ++axis) moment.axes[axis] = world.Column(axis);
    if (const ParticleLook* look = Looks::ParticleLookOf(system.Effect()))
        (*look)(moment, out);
    else
        Puff(moment, out);
}

void EffectLooks::Puff(const ParticleMoment& moment, std::vector<Particle>& out) {
    // A puff of dust: the look of any effect the game has given none.
    const float t = moment.t, u = moment.u;
    const uint64_t seed = moment.seed;
    const float scale = std::max(moment.axes[0].Length(), 0.5f);
    for (int i = 0; i < 16; ++i) {
        const Vector3 dir =
            Vector3(Range(seed, i, 0, -1, 1), Range(seed, i, 1, 0.1f, 1), Range(seed, i, 2, -1, 1))
                .Normalized();
        // The dust shoots out and slows towards 0.9 times the scale: after 0.2 seconds it has gone
        // about 63 percent of that way.
        const float distance = 0.9f * scale * (1 - std::exp(-5 * t));
        const Vector3 p = moment.origin + dir * distance;
        const float s = scale * (0.25f + 0.45f * u) * Range(seed, i, 3, 0.7f, 1.2f);
        // The offsets of minus half the size centre the dot on its point. Alpha reaches 0 at u =
        // 1, so a system past its end shows no dust.
        out.push_back({p, -s / 2, -s / 2, s, s, Color(0.97f, 0.95f, 0.9f, 0.85f * (1 - u)),
                       Particle::Shape::Dot});
    }
}

void EffectLooks::Crumbs(double time, std::vector<Particle>& out) const {
    // Crumbs of the eaten item fly out and up round the bite, and fall.
    for (const Bite& bite : _bites) {
        const float t = static_cast<float>(time - bite.time);
        if (t < 0 || t > BiteSeconds) continue;
        const float u = t / BiteSeconds;
        const float scale = bite.size;
        for (int i = 0; i < 18; ++i) {
            // The crumbs share the circle in slots of 20 degrees, each shifted by at most 6, so
            // they look scattered but leave no wide gap.
            const float a = 2 * Pi * (i + Range(bite.seed, i, 0, -0.3f, 0.3f)) / 18;
            const float speed = Range(bite.seed, i, 1, 5, 9) * scale;
            const Vector3 v(std::cos(a) * speed, Range(bite.seed, i, 2, 3, 6) * scale,
                            std::sin(a) * speed);
            // At scale 1 a crumb thrown up at 5 stands 0.24 above the bite after 0.3 seconds (1.5
            // up, 1.26 fallen). Below, its height is held at 0.05 so that it comes to rest instead
            // of sinking on.
            Vector3 p = bite.position + v * t + Vector3(0, -14 * scale * t * t, 0);
            if (p.y < 0.05f) p.y = 0.05f;
            const float size = scale * (1.0f - 0.6f * u) * Range(bite.seed, i, 3, 0.7f, 1.2f);
            // Crumbs 3, 7, 11 and 15 are white, the others take the bite's colour. The fade is
            // slow at first: alpha is still 0.75 at half time.
            const Color c = (i % 4 == 3 ? Color(1, 1, 1, 1) : bite.color).WithAlpha(1 - u * u);
            out.push_back({p, -size / 2, -size / 2, size, size, c, Particle::Shape::Dot});
        }
    }
}

}  // namespace platform
