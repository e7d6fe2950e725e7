/*
 * Works out how much of an arc's arch the camera can see. ShownShare spreads a grid of points over
 * the half ring, moves them into the world with the arc's own transform, and returns the fraction
 * that is on screen and not behind a racer's body. Report sums up the stored _shares: how many
 * reach SeenShare, and the lowest of them.
 */
#include "app/hosts/ArcsSeen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/render/Matrix4.h"
#include "view/SightLine.h"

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
        // The half step samples the middle of each slice: angles run from 1.875 to 178.125
        // degrees, never touching the arch's feet.
        const float angle = Pi * (i + 0.5f) / Steps;
        for (int j = 0; j < Across; ++j) {
            // Middles again, so the three radii are about 6.18, 6.75 and 7.32, inside the band's
            // edges.
            const float r = InnerRadius + (OuterRadius - InnerRadius) * (j + 0.5f) / Across;
            const Vector3 p = world.TransformPoint(
                Vector3(r * std::cos(angle), ArchRise + r * std::sin(angle), 0));
            // Counted before the tests, so points off screen lower the share too. The total is 48
            // * 3 = 144; 72 points shown give 0.5.
            ++total;
            if (!OnScreen(viewProjection, p)) continue;
            const bool hidden =
                std::any_of(racers.begin(), racers.end(), [&](const GameObject* racer) {
                    // Null entries in the list are passed over and hide nothing.
                    return racer &&
                           game::SightLine::Blocks(game::SightLine::BodyOf(*racer), eye, p);
                });
            if (!hidden) ++shown;
        }
    }
    return static_cast<float>(shown) / static_cast<float>(total);
}

std::string ArcsSeen::Report() const {
    // Both the minimum and the division below need at least one share.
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
