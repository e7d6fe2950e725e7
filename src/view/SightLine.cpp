#include "view/SightLine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace game {

using namespace platform;

namespace {

constexpr float BodyRadius = 0.5f;  // a racer at size 1: half a unit round, two units tall
constexpr float BodyHeight = 2.0f;
constexpr float ItemHalfSize = 0.5f;  // a food item at size 1 fits in a sphere this round

// Whether the look from the eye to the point passes nearer than the reach to the body's axis.
bool LookPassesWithin(const SightBlocker& body, const Vector3& eye, const Vector3& point,
                      float reach) {
    const Vector3 axisBottom = body.bottom + Vector3::Up() * body.radius;
    const Vector3 axisTop =
        body.bottom + Vector3::Up() * std::max(body.height - body.radius, body.radius);
    return SegmentDistanceSquared(eye, point, axisBottom, axisTop) < reach * reach;
}

}  // namespace

SightBlocker SightLine::BodyOf(const GameObject& racer) {
    const float size = racer.LocalScale().z;
    return {racer.Position(), BodyRadius * size, BodyHeight * size};
}

bool SightLine::Blocks(const SightBlocker& body, const Vector3& eye, const Vector3& point) {
    return LookPassesWithin(body, eye, point, body.radius);
}

bool SightLine::Hidden(const std::vector<SightBlocker>& blockers, const Vector3& eye,
                       const Vector3& point) {
    return std::any_of(blockers.begin(), blockers.end(),
                       [&](const SightBlocker& body) { return Blocks(body, eye, point); });
}

std::vector<Vector3> SightLine::FacingPoints(const Vector3& eye, const Vector3& center,
                                             float radius) {
    // The centre, then rings at half and nine tenths of the radius: 19 points in all.
    Vector3 toEye = eye - center;
    if (toEye.Length() < 1e-6f) return {center};
    toEye = toEye.Normalized();
    const Vector3 helper = std::fabs(toEye.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    const Vector3 across = Cross(helper, toEye).Normalized();
    const Vector3 upward = Cross(toEye, across);
    std::vector<Vector3> points{center};
    const struct {
        float reach;
        int count;
    } rings[] = {{0.5f, 6}, {0.9f, 12}};
    for (const auto& ring : rings)
        for (int i = 0; i < ring.count; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(ring.count);
            points.push_back(center + (across * std::cos(angle) + upward * std::sin(angle)) *
                                          (radius * ring.reach));
        }
    return points;
}

float SightLine::ItemRadius(const GameObject& food) {
    return ItemHalfSize * food.LocalScale().z;
}

namespace {

// Every facing point lies within the item's radius of its centre, so every look at one passes
// within that radius of the look at the centre: a body that the look at the centre misses by more
// than both radii hides none of them. The margin keeps rounding on the side of looking closer.
bool MayHideItem(const SightBlocker& body, const Vector3& eye, const Vector3& center,
                 float radius) {
    constexpr float Margin = 0.01f;
    return LookPassesWithin(body, eye, center, body.radius + radius + Margin);
}

}  // namespace

// Most items ahead are far from every body's line: they are known unhidden without their points.
float SightLine::UnhiddenShare(const Vector3& eye, const Vector3& center, float radius,
                               const std::vector<SightBlocker>& blockers) {
    if (std::none_of(blockers.begin(), blockers.end(), [&](const SightBlocker& body) {
            return MayHideItem(body, eye, center, radius);
        }))
        return 1;
    const std::vector<Vector3> points = FacingPoints(eye, center, radius);
    int seen = 0;
    for (const Vector3& point : points) seen += !Hidden(blockers, eye, point);
    return static_cast<float>(seen) / static_cast<float>(points.size());
}

}  // namespace game
