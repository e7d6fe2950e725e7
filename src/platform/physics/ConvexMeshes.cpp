/*
 * Builds a fixed set of named point clouds, centred on the origin and reaching at most 0.5 along
 * each axis, for use as convex hulls. Only points are stored, with no faces or edges, so their
 * order carries no shape. The whole table is built on the first Find or Names call and never
 * changes afterwards.
 */
#include "platform/physics/ConvexMeshes.h"

#include <cmath>
#include <map>

namespace platform {

namespace {

// Only square roots below, no sine tables: every platform builds the same points.
constexpr float Half = 0.5f;

// The eight corners, each coordinate -0.5 or 0.5.
std::vector<Vector3> Cube() {
    std::vector<Vector3> points;
    for (float x : {-Half, Half})
        for (float y : {-Half, Half})
            for (float z : {-Half, Half}) points.emplace_back(x, y, z);
    return points;
}

// An icosahedron with its edge midpoints pushed out to the sphere: 42 points.
std::vector<Vector3> Sphere() {
    // The golden ratio, about 1.618, which makes all the edges between the corners below equally
    // long.
    const float g = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const std::vector<Vector3> corners = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0},
                                          {0, -1, g}, {0, 1, g}, {0, -1, -g}, {0, 1, -g},
                                          {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    // For example, (-1, g, 0) to (1, g, 0) is 2 long. The next shortest distance between corners
    // is 2g, about 3.24, so the tolerance below cannot take in a pair that is not an edge.
    const float edge = 2.0f;
    std::vector<Vector3> points;
    for (const Vector3& c : corners) points.push_back(c.Normalized() * Half);
    // Starting j after i visits each pair once, so no midpoint is doubled: 12 corners and 30 edges
    // give the 42 points.
    for (size_t i = 0; i < corners.size(); ++i)
        for (size_t j = i + 1; j < corners.size(); ++j)
            if (std::fabs(Distance(corners[i], corners[j]) - edge) < 1e-3f)
                points.push_back(((corners[i] + corners[j]) * 0.5f).Normalized() * Half);
    return points;
}

// Eight points around the y axis at the given height.
void Ring(std::vector<Vector3>& points, float y, float radius) {
    // The diagonal points need d * d + d * d = radius * radius; a radius of 0.5 gives d of about
    // 0.354.
    const float d = radius * std::sqrt(0.5f);
    const Vector3 ring[] = {{radius, 0, 0},  {d, 0, d},   {0, 0, radius},  {-d, 0, d},
                            {-radius, 0, 0}, {-d, 0, -d}, {0, 0, -radius}, {d, 0, -d}};
    for (const Vector3& p : ring) points.emplace_back(p.x, y, p.z);
}

// A squat round bun.
std::vector<Vector3> Food1() {
    std::vector<Vector3> points;
    Ring(points, -0.3f, 0.45f);
    // The widest ring sits below the middle, and the flat top is narrower than the base.
    Ring(points, -0.1f, Half);
    Ring(points, 0.15f, 0.47f);
    Ring(points, 0.3f, 0.3f);
    return points;
}

// A drop: a wide round foot narrowing to a point.
std::vector<Vector3> Food2() {
    std::vector<Vector3> points;
    Ring(points, -Half, 0.35f);
    Ring(points, -0.25f, Half);
    Ring(points, 0.1f, 0.3f);
    // A single point closes the top, making 25 points in all.
    points.emplace_back(0, Half, 0);
    return points;
}

// A long rounded bar lying along z.
std::vector<Vector3> Food3() {
    std::vector<Vector3> points;
    // The core box reaches 0.25 in x and y and 0.4 in z.
    for (const Vector3& p : Cube()) points.emplace_back(p.x * 0.5f, p.y * 0.5f, p.z * 0.8f);
    // Smaller square ends, 0.15 either way, carry the bar out to z of -0.5 and 0.5, which tapers
    // its tips.
    for (float z : {-Half, Half})
        for (float x : {-0.15f, 0.15f})
            for (float y : {-0.15f, 0.15f}) points.emplace_back(x, y, z);
    // Points 0.3 from the axis lie outside the core's 0.25 sides and round them off.
    for (float z : {-0.35f, 0.35f}) {
        points.emplace_back(0.3f, 0, z);
        points.emplace_back(-0.3f, 0, z);
        points.emplace_back(0, 0.3f, z);
        points.emplace_back(0, -0.3f, z);
    }
    return points;
}

// A function's static is built once, even with several threads calling, and lasts until the
// program ends.
const std::map<std::string, std::vector<Vector3>>& Table() {
    static const std::map<std::string, std::vector<Vector3>> table = {{"Cube", Cube()},
                                                                      {"Sphere", Sphere()},
                                                                      {"Food1", Food1()},
                                                                      {"Food2", Food2()},
                                                                      {"Food3", Food3()}};
    return table;
}

}  // namespace

// The match is exact, case included. The pointer leads into the table itself, so callers may keep
// it and must not free it.
const std::vector<Vector3>* ConvexMeshes::Find(const std::string& name) {
    const auto& table = Table();
    const auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

// The map's order makes the list alphabetical: Cube, Food1, Food2, Food3, Sphere.
std::vector<std::string> ConvexMeshes::Names() {
    std::vector<std::string> names;
    for (const auto& [name, points] : Table()) names.push_back(name);
    return names;
}

}  // namespace platform
