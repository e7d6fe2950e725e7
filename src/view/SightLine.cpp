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

}  // namespace

SightBlocker SightLine::BodyOf(const GameObject& racer) {
    const float size = racer.LocalScale().z;
    return {racer.Position(), BodyRadius * size, BodyHeight * size};
}

bool SightLine::Blocks(const SightBlocker& body, const Vector3& eye, const Vector3& point) {
    const Vector3 axisBottom = body.bottom + Vector3::Up() * body.radius;
    const Vector3 axisTop =
        body.bottom + Vector3::Up() * std::max(body.height - body.radius, body.radius);
    return SegmentDistanceSquared(eye, point, axisBottom, axisTop) < body.radius * body.radius;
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

bool SightLine::MayHide(const SightBlocker& body, const Vector3& eye, const Vector3& center,
                        float radius) {
    // The body lies in a ball round the middle of its axis, and a look at a facing point runs
    // within the sphere's radius of the look at its centre all the way. In double, with a
    // hundredth of a unit to spare: the facing points' own sums are off by far less.
    constexpr double Spare = 0.01;
    const double top = std::max(body.height - body.radius, body.radius);
    const double middle[3] = {body.bottom.x, body.bottom.y + (body.radius + top) / 2,
                              body.bottom.z};
    const double ball = std::fabs(top - body.radius) / 2 + std::fabs(body.radius);
    const double from[3] = {eye.x, eye.y, eye.z};
    const double look[3] = {center.x - from[0], center.y - from[1], center.z - from[2]};
    double along = 0, length = 0;
    for (int i = 0; i < 3; ++i) {
        along += (middle[i] - from[i]) * look[i];
        length += look[i] * look[i];
    }
    const double t = length > 0 ? std::clamp(along / length, 0.0, 1.0) : 0;
    double gap = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = from[i] + look[i] * t - middle[i];
        gap += d * d;
    }
    const double reach = ball + std::fabs(static_cast<double>(radius)) + Spare;
    return gap < reach * reach;
}

float SightLine::UnhiddenShare(const Vector3& eye, const Vector3& center, float radius,
                               const std::vector<SightBlocker>& blockers) {
    const std::vector<Vector3> points = FacingPoints(eye, center, radius);
    int seen = 0;
    for (const Vector3& point : points) seen += !Hidden(blockers, eye, point);
    return static_cast<float>(seen) / static_cast<float>(points.size());
}

}  // namespace game
