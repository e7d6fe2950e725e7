#include "view/GameLooks.h"

#include <cmath>
#include <vector>

#include "platform/render/Looks.h"

namespace game {

using namespace platform;

namespace {

constexpr float Pi = 3.14159265358979f;
const Color White{1, 1, 1, 1};

// A unit square on the ground, cut along z into bands of alternating shade, so that running
// over it shows speed.
MeshRecipe Plane(int bands, float shade) {
    MeshRecipe b;
    b.liesOnGround = true;
    b.BeginSlot();
    for (int i = 0; i < bands; ++i) {
        const float z0 = -0.5f + static_cast<float>(i) / bands;
        const float z1 = -0.5f + static_cast<float>(i + 1) / bands;
        const float s = (i % 2 == 0) ? 1.0f : shade;
        b.Quad({-0.5f, 0, z0}, {-0.5f, 0, z1}, {0.5f, 0, z1}, {0.5f, 0, z0}, {s, s, s, 1});
    }
    b.EndSlot();
    return b;
}

// A rounded capsule body, 2 tall and 1 wide, standing on its origin, and a face looking
// along +z: eyes with pupils and a smile.
MeshRecipe Racer() {
    MeshRecipe b;
    b.BeginSlot();
    b.Capsule({0, 0, 0}, 0.5f, 2.0f, White);
    b.EndSlot();
    b.BeginSlot();
    const Color pupil{0.08f, 0.08f, 0.12f, 1};
    for (float side : {-1.0f, 1.0f}) {
        b.Ellipsoid({side * 0.19f, 1.48f, 0.42f}, {0.13f, 0.16f, 0.1f}, White, 8, 10);
        b.Ellipsoid({side * 0.17f, 1.47f, 0.5f}, {0.065f, 0.085f, 0.04f}, pupil, 6, 8);
        b.Ellipsoid({side * 0.3f, 1.22f, 0.41f}, {0.08f, 0.05f, 0.04f}, {1, 0.6f, 0.65f, 1}, 5, 8);
    }
    b.Torus({0, 1.28f, 0.47f}, 0.12f, 0.025f, 200, 340, {0.35f, 0.08f, 0.1f, 1}, 10, 6);
    b.EndSlot();
    return b;
}

// A squat round bun with seeds on top.
MeshRecipe Food1() {
    MeshRecipe b;
    b.BeginSlot();
    b.Lathe({0, 0, 0},
            {{0, -0.3f},
             {0.38f, -0.3f},
             {0.47f, -0.22f},
             {0.5f, -0.1f},
             {0.49f, 0.05f},
             {0.44f, 0.18f},
             {0.32f, 0.27f},
             {0.15f, 0.31f},
             {0, 0.32f}},
            White);
    b.EndSlot();
    b.BeginSlot();
    const float seeds[][2] = {{0, 0},         {0.2f, 0.05f},   {-0.15f, 0.16f}, {-0.12f, -0.18f},
                              {0.12f, -0.2f}, {0.26f, -0.12f}, {-0.27f, -0.02f}};
    for (const auto& s : seeds) {
        const float r = std::sqrt(s[0] * s[0] + s[1] * s[1]);
        const float y = 0.32f - 0.6f * r * r;
        b.Ellipsoid({s[0], y, s[1]}, {0.05f, 0.03f, 0.08f}, White, 4, 6);
    }
    b.EndSlot();
    return b;
}

// A drop, wide at the foot, with a leaf at its tip.
MeshRecipe Food2() {
    MeshRecipe b;
    b.BeginSlot();
    b.Lathe({0, 0, 0},
            {{0, -0.5f},
             {0.3f, -0.48f},
             {0.45f, -0.35f},
             {0.5f, -0.2f},
             {0.45f, -0.02f},
             {0.32f, 0.18f},
             {0.15f, 0.38f},
             {0, 0.5f}},
            White);
    b.EndSlot();
    b.BeginSlot();
    b.Ellipsoid({0.08f, 0.5f, 0}, {0.14f, 0.04f, 0.07f}, White, 5, 8);
    b.EndSlot();
    return b;
}

// A long rounded bar along z with bands across it.
MeshRecipe Food3() {
    MeshRecipe b;
    b.BeginSlot();
    b.Box({0, 0, 0}, {0.6f, 0.6f, 0.9f}, White);
    for (float z : {-0.45f, 0.45f}) b.Ellipsoid({0, 0, z}, {0.3f, 0.3f, 0.08f}, White, 6, 10);
    b.EndSlot();
    b.BeginSlot();
    for (float z : {-0.25f, 0.0f, 0.25f}) b.Box({0, 0, z}, {0.63f, 0.63f, 0.07f}, White);
    b.EndSlot();
    return b;
}

// A band with five points and a ball on each; about 0.8 across and 0.5 tall.
MeshRecipe Crown() {
    MeshRecipe b;
    b.BeginSlot();
    b.Lathe({0, 0, 0}, {{0.3f, 0}, {0.4f, 0.0f}, {0.4f, 0.18f}, {0.36f, 0.2f}, {0.3f, 0.2f}}, White,
            20);
    for (int i = 0; i < 5; ++i) {
        const float a = 2 * Pi * i / 5;
        const Vector3 dir(std::cos(a), 0, std::sin(a));
        const Vector3 base = dir * 0.37f + Vector3(0, 0.15f, 0);
        const Vector3 tip = base + Vector3(0, 0.3f, 0);
        b.Lathe(base, {{0, 0}, {0.11f, 0}, {0.05f, 0.15f}, {0, 0.3f}}, White, 8);
        b.Ellipsoid(tip, {0.05f, 0.05f, 0.05f}, White, 5, 6);
    }
    b.EndSlot();
    return b;
}

// A five-pointed star, flat in the xy plane.
MeshRecipe Star() {
    MeshRecipe b;
    std::vector<Vector2> outline;
    for (int i = 0; i < 10; ++i) {
        const float a = Pi / 2 + Pi * i / 5;
        const float r = (i % 2 == 0) ? 0.5f : 0.22f;
        outline.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    b.BeginSlot();
    b.Prism({0, 0, 0}, outline, 0.18f, White);
    b.EndSlot();
    return b;
}

// Two posts and a beam across the track, 15 wide and 5 tall.
MeshRecipe Gate() {
    MeshRecipe b;
    b.BeginSlot();
    for (float side : {-1.0f, 1.0f}) b.Box({side * 7.6f, 2.3f, 0}, {0.5f, 4.6f, 0.5f}, White);
    b.Box({0, 4.6f, 0}, {15.7f, 0.6f, 0.6f}, {1, 0.95f, 0.8f, 1});
    b.EndSlot();
    return b;
}

// A checkered band on the ground with posts and a checkered banner above.
MeshRecipe FinishLine() {
    MeshRecipe b;
    b.BeginSlot();
    const Color dark{0.12f, 0.12f, 0.15f, 1};
    const int columns = 16, rows = 3;
    const float width = 15, depth = 1.5f, cell = width / columns;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const float x0 = -width / 2 + c * cell, z0 = -depth / 2 + r * (depth / rows);
            const Color tint = ((r + c) % 2 == 0) ? White : dark;
            b.Quad({x0, 0.02f, z0}, {x0, 0.02f, z0 + depth / rows},
                   {x0 + cell, 0.02f, z0 + depth / rows}, {x0 + cell, 0.02f, z0}, tint);
        }
    for (float side : {-1.0f, 1.0f}) b.Box({side * 7.7f, 3, 0}, {0.4f, 6, 0.4f}, White);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < columns; ++c) {
            const Color tint = ((r + c) % 2 == 0) ? White : dark;
            b.Box({-width / 2 + (c + 0.5f) * cell, 5.2f + r * 0.5f, 0}, {cell, 0.5f, 0.15f}, tint);
        }
    b.EndSlot();
    return b;
}

float Range(uint64_t seed, int i, int salt, float lo, float hi) {
    return ParticleRange(seed, i, salt, lo, hi);
}

void Confetti(const ParticleMoment& e, std::vector<Particle>& out) {
    const Color confetti[] = {{1, 0.3f, 0.35f, 1},
                              {1, 0.85f, 0.2f, 1},
                              {0.3f, 0.7f, 1, 1},
                              {0.45f, 0.9f, 0.4f, 1},
                              {0.85f, 0.45f, 1, 1}};
    const float t = e.t, u = e.u;
    const uint64_t seed = e.seed;
    for (int i = 0; i < 90; ++i) {
        const Vector3 v(Range(seed, i, 0, -3, 3), Range(seed, i, 1, 7, 12),
                        Range(seed, i, 2, -2, 4));
        Vector3 p = e.origin + v * t + Vector3(0, -4.5f * t * t, 0);
        p.x += 0.3f * std::sin(t * 7 + i);
        if (p.y < 0.05f) p.y = 0.05f;
        const float s = 0.38f;
        const Color c = confetti[i % 5].WithAlpha(1 - Clamp01((u - 0.8f) / 0.2f));
        out.push_back({p, -s / 2, -s / 2, s, s * 0.6f, c, Particle::Shape::Square});
    }
}

// A ring of sparks spreading in the arch's plane.
void ArcBurst(const ParticleMoment& e, std::vector<Particle>& out) {
    const float u = e.u;
    const uint64_t seed = e.seed;
    const Vector3 right = e.axes[0].Normalized(), up = e.axes[1].Normalized();
    for (int i = 0; i < 28; ++i) {
        const float a = 2 * Pi * i / 28 + Range(seed, i, 0, -0.1f, 0.1f);
        const float r = 1 + Range(seed, i, 1, 5, 7) * std::sqrt(u);
        const Vector3 p = e.origin + right * (std::cos(a) * r) + up * (std::sin(a) * r);
        const float s = 0.55f * (1 - u) + 0.1f;
        const Color c = (i % 2 ? Color(1, 0.9f, 0.3f, 1) : Color(1, 1, 1, 1)).WithAlpha(1 - u);
        out.push_back({p, -s / 2, -s / 2, s, s, c, Particle::Shape::Dot});
    }
}

// Sparkles falling off a star as it flies.
void StarTrail(const ParticleMoment& e, std::vector<Particle>& out) {
    const uint64_t seed = e.seed;
    for (int i = 0; i < 8; ++i) {
        const float period = 0.5f;
        const float age = std::fmod(e.t + i * period / 8, period) / period;
        const Vector3 p = e.origin + Vector3(Range(seed, i, 0, -0.2f, 0.2f), -age * 0.8f,
                                             Range(seed, i, 1, -0.2f, 0.2f));
        const float s = 0.2f * (1 - age) + 0.04f;
        out.push_back(
            {p, -s / 2, -s / 2, s, s, Color(1, 0.95f, 0.45f, 1 - age), Particle::Shape::Dot});
    }
}

// A hop with a squash on take-off and landing.
Pose Jump(const PoseMoment& m) {
    const float u = Clamp01(m.t / 0.7f);
    const float height = 1.8f * 4 * u * (1 - u);
    const float squash = 1 - 0.18f * std::sin(u * Pi * 2) * (1 - u);
    Pose pose;
    pose.Translate({0, height, 0}).Scale({1 / std::sqrt(squash), squash, 1 / std::sqrt(squash)});
    pose.takesBiteSquash = false;
    return pose;
}

// Tumbling forward about the middle of the body.
Pose Roll(const PoseMoment& m) {
    const float angle = m.t * 540;
    Pose pose;
    pose.Translate({0, 1, 0}).Rotate({angle, 0, 0}).Translate({0, -1, 0});
    pose.takesBiteSquash = false;
    return pose;
}

// Knocked back: a backward tilt that wobbles out.
Pose Bump(const PoseMoment& m) {
    const float t = m.t;
    const float wobble = std::exp(-3 * t) * std::cos(t * 22);
    Pose pose;
    pose.Rotate({-22 * wobble, 0, 6 * std::sin(t * 31)})
        .Scale({1 + 0.08f * wobble, 1 - 0.1f * wobble, 1 + 0.08f * wobble});
    return pose;
}

// Running: a bob and a waddle that grow with speed.
Pose Run(const PoseMoment& m) {
    const float amount = Clamp01(m.speed / 4);
    const float bob = 0.1f * amount * std::fabs(std::sin(m.now * 11));
    Pose pose;
    pose.Translate({0, bob, 0}).Rotate({0, 0, 5 * amount * std::sin(m.now * 11)});
    return pose;
}

}  // namespace

void GameLooks::Register() {
    Looks::AddMesh("Ground", Plane(70, 0.93f));
    Looks::AddMesh("Track", Plane(100, 0.94f));
    Looks::AddMesh("Racer", Racer());
    Looks::AddMesh("Food1", Food1());
    Looks::AddMesh("Food2", Food2());
    Looks::AddMesh("Food3", Food3());
    Looks::AddMesh("Crown", Crown());
    Looks::AddMesh("Star", Star());
    Looks::AddMesh("Gate", Gate());
    Looks::AddMesh("FinishLine", FinishLine());
    Looks::AddSpriteShape("Arc", {16, 8.5f, 0.5f, 0});          // an arch over the whole track
    Looks::AddSpriteShape("Circle", {1.7f, 1.7f, 0.5f, 0.5f});  // a ring round its food item
    Looks::AddSpriteShape("WarningCircle", {1.7f, 1.7f, 0.5f, 0.5f});
    Looks::AddParticleLook("Confetti", Confetti);
    Looks::AddParticleLook("ArcBurst", ArcBurst);
    Looks::AddParticleLook("StarTrail", StarTrail);
    Looks::AddPose("Run", Run);
    Looks::AddPose("Bump", Bump);
    Looks::AddPose("Jump", Jump);
    Looks::AddPose("Roll", Roll);
}

}  // namespace game
