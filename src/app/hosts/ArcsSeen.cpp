#include "app/hosts/ArcsSeen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/render/Matrix4.h"

namespace app {

using namespace platform;

namespace {

constexpr float Pi = 3.14159265358979f;
// The arch as the arc's sprite draws it, in world units at scale 1 about its foot: a half ring
// round a point a little above the ground, between these radii.
constexpr float ArchRise = 0.25f;
constexpr float InnerRadius = 5.9f;
constexpr float OuterRadius = 7.6f;
constexpr int Steps = 48;  // points along the arch
constexpr int Across = 3;  // points across its band

// The least distance between the segments a0-a1 and b0-b1.
float SegmentDistance(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1) {
    const Vector3 d1 = a1 - a0, d2 = b1 - b0, r = a0 - b0;
    const float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s = 0, t = 0;
    if (a <= 1e-9f && e <= 1e-9f) return r.Length();
    if (a <= 1e-9f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Dot(d1, r);
        if (e <= 1e-9f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Dot(d1, d2), denom = a * e - b * b;
            s = denom > 1e-9f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((a0 + d1 * s) - (b0 + d2 * t)).Length();
}

// The racer's body, a capsule one unit wide and two high at scale 1, lies across the line of
// sight from the eye to the point.
bool Hides(const GameObject& racer, const Vector3& eye, const Vector3& point) {
    const float s = racer.LocalScale().z;
    const Vector3 foot = racer.Position();
    const float radius = 0.5f * s;
    return SegmentDistance(eye, point, foot + Vector3(0, radius, 0),
                           foot + Vector3(0, 2 * s - radius, 0)) < radius;
}

bool OnScreen(const Matrix4& viewProjection, const Vector3& p) {
    float box[4];
    if (!viewProjection.ClipBox(&p, 1, box)) return false;
    return std::fabs(box[0]) <= 1 && std::fabs(box[1]) <= 1;
}

}  // namespace

float ArcsSeen::ShownShare(const GameObject& arc, const Matrix4& viewProjection, const Vector3& eye,
                           const std::vector<const GameObject*>& racers) {
    const Matrix4 world = Matrix4::TRS(arc.Position(), arc.Rotation(), arc.LocalScale());
    int shown = 0, total = 0;
    for (int i = 0; i < Steps; ++i) {
        const float angle = Pi * (i + 0.5f) / Steps;
        for (int j = 0; j < Across; ++j) {
            const float r = InnerRadius + (OuterRadius - InnerRadius) * (j + 0.5f) / Across;
            const Vector3 p = world.TransformPoint(
                Vector3(r * std::cos(angle), ArchRise + r * std::sin(angle), 0));
            ++total;
            if (!OnScreen(viewProjection, p)) continue;
            const bool hidden = std::any_of(
                racers.begin(), racers.end(),
                [&](const GameObject* racer) { return racer && Hides(*racer, eye, p); });
            if (!hidden) ++shown;
        }
    }
    return static_cast<float>(shown) / static_cast<float>(total);
}

std::string ArcsSeen::Report() const {
    if (_shares.empty()) return "";
    const auto seen = std::count_if(_shares.begin(), _shares.end(),
                                    [](float share) { return share >= SeenShare; });
    const float least = *std::min_element(_shares.begin(), _shares.end());
    char line[128];
    std::snprintf(line, sizeof line, "arcs seen: %.3f (%d of %d lit; the least shown %.2f)",
                  static_cast<double>(seen) / static_cast<double>(_shares.size()),
                  static_cast<int>(seen), static_cast<int>(_shares.size()),
                  static_cast<double>(least));
    return line;
}

}  // namespace app
