/*
 * Appends solids to a mesh as vertices with normals and tints, plus index triples. The solids
 * place their vertices through Add and join them through Triangle, which settles the winding from
 * the normals. Since each solid starts at the current end of the vertex list, several can share
 * one mesh or one material slot. Curved solids are grids whose last column repeats the first, and
 * each grid cell becomes two triangles.
 */
#include "platform/render/MeshBuilder.h"

#include <cmath>

namespace platform {

namespace {
constexpr float Pi = 3.14159265358979f;
}

// Equal positions are not merged, which lets neighbouring faces keep different normals. The
// returned index stays valid because vertices are only appended.
uint32_t MeshBuilder::Add(const Vector3& p, const Vector3& n, const Color& tint) {
    _mesh.vertices.push_back({p, n.Normalized(), tint});
    const float r = p.Length();
    // The distance is taken from the mesh's origin, not the solid's centre. The radius only grows,
    // so a mesh smaller than its starting value keeps that value.
    if (r > _mesh.boundingRadius) _mesh.boundingRadius = r;
    return static_cast<uint32_t>(_mesh.vertices.size() - 1);
}

void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
    // Orient every triangle by its vertex normals, so the solids below need not mind winding.
    const MeshVertex& va = _mesh.vertices[a];
    const MeshVertex& vb = _mesh.vertices[b];
    const MeshVertex& vc = _mesh.vertices[c];
    const Vector3 face = Cross(vb.position - va.position, vc.position - va.position);
    // Drops triangles with almost no area, such as those at the poles of an ellipsoid, where
    // neighbouring vertices of a ring coincide.
    if (face.LengthSqr() < 1e-14f) return;
    // Swapping two corners reverses the facing. The normals decide, so an inward normal would turn
    // the triangle inward too.
    if (Dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
    _mesh.indices.insert(_mesh.indices.end(), {a, b, c});
}

void MeshBuilder::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                       const Color& tint) {
    // The corner order alone sets the front, as the normal comes from a, b and c. Triangle cannot
    // correct a reversed order here, and d should lie in the same plane.
    const Vector3 n = Cross(b - a, c - a);
    const uint32_t i = Add(a, n, tint), j = Add(b, n, tint), k = Add(c, n, tint),
                   l = Add(d, n, tint);
    Triangle(i, j, k);
    Triangle(i, k, l);
}

void MeshBuilder::Box(const Vector3& center, const Vector3& size, const Color& tint) {
    const Vector3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // Each face has its own four vertices, 24 for the box, so the edges stay sharp.
            Vector3 n, u, v;
            if (axis == 0) n = {sign, 0, 0}, u = {0, 1, 0}, v = {0, 0, 1};
            if (axis == 1) n = {0, sign, 0}, u = {1, 0, 0}, v = {0, 0, 1};
            if (axis == 2) n = {0, 0, sign}, u = {1, 0, 0}, v = {0, 1, 0};
            // For size (1, 2, 3) and the +x face, c lies 0.5 along x, du is (0, 1, 0) and dv is
            // (0, 0, 1.5).
            const Vector3 c = center + n.Scaled(h);
            const Vector3 du = u.Scaled(h), dv = v.Scaled(h);
            const uint32_t a = Add(c - du - dv, n, tint), b = Add(c + du - dv, n, tint),
                           cc = Add(c + du + dv, n, tint), d = Add(c - du + dv, n, tint);
            Triangle(a, b, cc);
            Triangle(a, cc, d);
        }
}

void MeshBuilder::Ellipsoid(const Vector3& center, const Vector3& radii, const Color& tint,
                            int rings, int sectors) {
    const uint32_t first = static_cast<uint32_t>(_mesh.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        // Runs from the +y pole at 0 down to the -y pole at Pi.
        const float phi = Pi * r / rings;
        for (int s = 0; s <= sectors; ++s) {
            const float theta = 2 * Pi * s / sectors;
            const Vector3 unit(std::sin(phi) * std::cos(theta), std::cos(phi),
                               std::sin(phi) * std::sin(theta));
            // Dividing by the radii, not multiplying, keeps the normal perpendicular to a
            // stretched surface. No radius may be zero.
            const Vector3 n(unit.x / radii.x, unit.y / radii.y, unit.z / radii.z);
            Add(center + unit.Scaled(radii), n, tint);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            // Here b is the vertex below a on the next ring. The default 10 rings and 14 sectors
            // make 11 * 15 = 165 vertices.
            const uint32_t a = first + r * (sectors + 1) + s, b = a + sectors + 1;
            Triangle(a, b, a + 1);
            Triangle(a + 1, b, b + 1);
        }
}

void MeshBuilder::Lathe(const Vector3& center, const std::vector<Vector2>& profile,
                        const Color& tint, int sectors) {
    const uint32_t first = static_cast<uint32_t>(_mesh.vertices.size());
    const int n = static_cast<int>(profile.size());
    for (int i = 0; i < n; ++i) {
        // The normal is the profile's tangent turned outward.
        const Vector2 prev = profile[i > 0 ? i - 1 : i], next = profile[i < n - 1 ? i + 1 : i];
        // For a profile going up, the tangent (tr, ty) turns to (ty, -tr): a straight wall (0, 1)
        // gives (1, 0), away from the axis. A profile listed from top to bottom would give inward
        // normals. The end points use their one neighbour.
        const float tr = next.x - prev.x, ty = next.y - prev.y;
        for (int s = 0; s <= sectors; ++s) {
            const float theta = 2 * Pi * s / sectors;
            const float c = std::cos(theta), sn = std::sin(theta);
            const Vector3 p(profile[i].x * c, profile[i].y, profile[i].x * sn);
            Vector3 normal(ty * c, -tr, ty * sn);
            // On the axis the ring shrinks to a point, so its normal is straight down at the first
            // profile point and straight up elsewhere.
            if (profile[i].x < 1e-4f) normal = {0, i == 0 ? -1.0f : 1.0f, 0};
            Add(center + p, normal, tint);
        }
    }
    for (int i = 0; i + 1 < n; ++i)
        for (int s = 0; s < sectors; ++s) {
            const uint32_t a = first + i * (sectors + 1) + s, b = a + sectors + 1;
            Triangle(a, b, a + 1);
            Triangle(a + 1, b, b + 1);
        }
}

// The height includes both caps and must be at least twice the radius, or the profile folds back
// on itself.
void MeshBuilder::Capsule(const Vector3& bottom, float radius, float height, const Color& tint) {
    std::vector<Vector2> profile;
    const int cap = 8;
    for (int i = 0; i <= cap; ++i) {
        // The lower cap's angle goes from -90 to 0 degrees. Its first cosine is not exactly zero
        // in floats, which Lathe's small threshold allows for.
        const float a = -Pi / 2 + (Pi / 2) * i / cap;
        profile.emplace_back(radius * std::cos(a), radius + radius * std::sin(a));
    }
    for (int i = 0; i <= cap; ++i) {
        const float a = (Pi / 2) * i / cap;
        // The straight wall needs no points of its own: Lathe joins the last point below to the
        // first one here. With radius 0.5 and height 2 it spans y 0.5 to 1.5.
        profile.emplace_back(radius * std::cos(a), height - radius + radius * std::sin(a));
    }
    Lathe(bottom, profile, tint, 24);
}

void MeshBuilder::Prism(const Vector3& center, const std::vector<Vector2>& outline, float depth,
                        const Color& tint) {
    // Fans from the centre: the outlines used here are star-shaped about it.
    const float h = depth * 0.5f;
    const size_t n = outline.size();
    for (float sign : {-1.0f, 1.0f}) {
        // The two ends and the sides share no vertices, so the rims stay sharp.
        const Vector3 normal(0, 0, sign);
        const uint32_t c = Add(center + Vector3(0, 0, sign * h), normal, tint);
        for (size_t i = 0; i < n; ++i) {
            // The modulo closes the outline from its last point to its first.
            const Vector2 p = outline[i], q = outline[(i + 1) % n];
            const uint32_t a = Add(center + Vector3(p.x, p.y, sign * h), normal, tint);
            const uint32_t b = Add(center + Vector3(q.x, q.y, sign * h), normal, tint);
            Triangle(c, a, b);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const Vector2 p = outline[i], q = outline[(i + 1) % n];
        const Vector3 side(q.y - p.y, -(q.x - p.x), 0);
        // The perpendicular is flipped if it points toward the outline's origin, judged at the
        // edge's midpoint. The outline may therefore run either way round, but must surround the
        // origin.
        const Vector3 outward = Dot(side, Vector3(p.x + q.x, p.y + q.y, 0)) >= 0 ? side : -side;
        const uint32_t a = Add(center + Vector3(p.x, p.y, -h), outward, tint);
        const uint32_t b = Add(center + Vector3(q.x, q.y, -h), outward, tint);
        const uint32_t cc = Add(center + Vector3(q.x, q.y, h), outward, tint);
        const uint32_t d = Add(center + Vector3(p.x, p.y, h), outward, tint);
        Triangle(a, b, cc);
        Triangle(a, cc, d);
    }
}

void MeshBuilder::Torus(const Vector3& center, float radius, float tube, float fromDeg, float toDeg,
                        const Color& tint, int segments, int sides) {
    const uint32_t first = static_cast<uint32_t>(_mesh.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        // Angles start at +x and turn toward +y. A partial arc gets no caps on its ends.
        const float a = (fromDeg + (toDeg - fromDeg) * i / segments) * DegToRad;
        const Vector3 ring(std::cos(a), std::sin(a), 0);
        for (int j = 0; j <= sides; ++j) {
            const float b = 2 * Pi * j / sides;
            // Already of unit length, since ring is a unit vector at right angles to z.
            const Vector3 n = ring * std::cos(b) + Vector3(0, 0, std::sin(b));
            Add(center + ring * radius + n * tube, n, tint);
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            const uint32_t a = first + i * (sides + 1) + j, b = a + sides + 1;
            Triangle(a, b, a + 1);
            Triangle(a + 1, b, b + 1);
        }
}

}  // namespace platform
