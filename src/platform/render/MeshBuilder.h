#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshData.h"

namespace platform {

// Adds simple solids to a mesh (MeshRecipe tells them as data). Triangles face outward; smooth
// normals except on boxes.
class MeshBuilder {
public:
    explicit MeshBuilder(MeshData& mesh) : _mesh(mesh) {}

    void Box(const Vector3& center, const Vector3& size, const Color& tint);
    void Ellipsoid(const Vector3& center, const Vector3& radii, const Color& tint, int rings,
                   int sectors);
    // A solid of revolution about the y axis: profile points are (radius, height) from bottom
    // to top.
    void Lathe(const Vector3& center, const std::vector<Vector2>& profile, const Color& tint,
               int sectors);
    void Capsule(const Vector3& bottom, float radius, float height, const Color& tint);
    void Prism(const Vector3& center, const std::vector<Vector2>& outline, float depth,
               const Color& tint);  // an outline in the xy plane, extruded along z
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
              const Color& tint);  // counter-clockwise seen from its front
    void Torus(const Vector3& center, float radius, float tube, float fromDeg, float toDeg,
               const Color& tint, int segments, int sides);  // about the z axis

private:
    uint32_t Add(const Vector3& p, const Vector3& n, const Color& tint);
    void Triangle(uint32_t a, uint32_t b, uint32_t c);

    MeshData& _mesh;
};

}  // namespace platform
