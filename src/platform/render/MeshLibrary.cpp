/*
 * Builds the built-in meshes once, in the constructor, and hands them out by name. Each mesh
 * function opens a slot, adds solids through a MeshBuilder and closes the slot before opening
 * another, so the order of these blocks fixes the slot numbers. Colours given here are tints on
 * the material's colour, and patterns within one slot are made from them. The pointers Find
 * returns lead into the library's own storage, so they must not outlive it.
 */
#include "platform/render/MeshLibrary.h"

#include <cmath>

#include "platform/render/MeshBuilder.h"

namespace platform {

namespace {

constexpr float Pi = 3.14159265358979f;
// As a tint, white leaves the material's colour unchanged.
const Color White{1, 1, 1, 1};

// A unit square on the ground, cut along z into bands of alternating shade, so that running
// over it shows speed.
MeshData Plane(int bands, float shade) {
    MeshData mesh;
    MeshBuilder b(mesh);
    mesh.BeginSlot();
    for (int i = 0; i < bands; ++i) {
        // Both edges come from the band number rather than a running sum, so one band's end equals
        // the next one's start and no gap opens.
        const float z0 = -0.5f + static_cast<float>(i) / bands;
        const float z1 = -0.5f + static_cast<float>(i + 1) / bands;
        const float s = (i % 2 == 0) ? 1.0f : shade;
        // This corner order makes the normal point up: the first edge runs along +z, and the turn
        // toward +x gives +y.
        b.Quad({-0.5f, 0, z0}, {-0.5f, 0, z1}, {0.5f, 0, z1}, {0.5f, 0, z0}, {s, s, s, 1});
    }
    mesh.EndSlot();
    return mesh;
}

MeshData Cube() {
    MeshData mesh;
    MeshBuilder b(mesh);
    mesh.BeginSlot();
    b.Box({0, 0, 0}, {1, 1, 1}, White);
    mesh.EndSlot();
    return mesh;
}

// A rounded capsule body, 2 tall and 1 wide, standing on its origin, and a face looking
// along +z: eyes with pupils and a smile.
MeshData Racer() {
    MeshData mesh;
    MeshBuilder b(mesh);
    mesh.BeginSlot();
    b.Capsule({0, 0, 0}, 0.5f, 2.0f, White);
    mesh.EndSlot();
    // The face is a second slot, so the body can change material without it.
    mesh.BeginSlot();
    const Color pupil{0.08f, 0.08f, 0.12f, 1};
    for (float side : {-1.0f, 1.0f}) {
        b.Ellipsoid({side * 0.19f, 1.48f, 0.42f}, {0.13f, 0.16f, 0.1f}, White, 8, 10);
        // The pupil reaches z 0.54, just ahead of the white's 0.52; set further back it would
        // vanish inside the eye.
        b.Ellipsoid({side * 0.17f, 1.47f, 0.5f}, {0.065f, 0.085f, 0.04f}, pupil, 6, 8);
        b.Ellipsoid({side * 0.3f, 1.22f, 0.41f}, {0.08f, 0.05f, 0.04f}, {1, 0.6f, 0.65f, 1}, 5, 8);
    }
    // The arc from 200 to 340 degrees passes through 270, the lowest point of the ring, so the
    // mouth curves upward at its ends.
    b.Torus({0, 1.28f, 0.47f}, 0.12f, 0.025f, 200, 340, {0.35f, 0.08f, 0.1f, 1}, 10, 6);
    mesh.EndSlot();
    return mesh;
}

// A squat round bun with seeds on top.
MeshData Food1() {
    MeshData mesh;
    MeshBuilder b(mesh);
    mesh.BeginSlot();
    // The profile begins and ends at radius 0, which closes the bun at the bottom and top.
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
    mesh.EndSlot();
    mesh.BeginSlot();
    const float seeds[][2] = {{0, 0},         {0.2f, 0.05f},   {-0.15f, 0.16f}, {-0.12f, -0.18f},
                              {0.12f, -0.2f}, {0.26f, -0.12f}, {-0.27f, -0.02f}};
    for (const auto& s : seeds) {
        const float r = std::sqrt(s[0] * s[0] + s[1] * s[1]);
        // Follows the dome closely enough to seat the seeds: the one at (0.2, 0.05) has r * r =
        // 0.0425 and so y = 0.2945.
        const float y = 0.32f - 0.6f * r * r;
        b.Ellipsoid({s[0], y, s[1]}, {0.05f, 0.03f, 0.08f}, White, 4, 6);
    }
    mesh.EndSlot();
    return mesh;
}

// A drop, wide at the foot, with a leaf at its tip.
MeshData Food2() {
    MeshData mesh;
    MeshBuilder b(mesh);
    mesh.BeginSlot();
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
    mesh.EndSlot();
    mesh.BeginSlot();
    // The leaf is centred at the height of the drop's tip and shifted along x, covering x -0.06 to
    // 0.22.
    b.Ellipsoid({0.08f, 0.5f, 0}, {0.14f, 0.04f, 0.07f}, White, 5, 8);
    mesh.EndSlot();
    return mesh;
}

// A long rounded bar along z with bands across it.
MeshData Food3() {
    MeshData mesh;
    MeshBuilder b(mesh);
    mesh.BeginSlot();
    b.Box({0, 0, 0}, {0.6f, 0.6f, 0.9f}, White);
    // The ends of the box are at z -0.45 and 0.45, so half of each ellipsoid stays hidden inside
    // and the other half rounds the end.
    for (float z : {-0.45f, 0.45f}) b.Ellipsoid({0, 0, z}, {0.3f, 0.3f, 0.08f}, White, 6, 10);
    mesh.EndSlot();
    mesh.BeginSlot();
    // The bands are 0.03 wider than the bar and stand 0.015 proud on each side, which keeps their
    // faces from flickering against it.
    for (float z : {-0.25f, 0.0f, 0.25f}) b.Box({0, 0, z}, {0.63f, 0.63f, 0.07f}, White);
    mesh.EndSlot();
    return mesh;
}

// A band with five points and a ball on each; about 0.8 across and 0.5 tall.
MeshData Crown() {
    MeshData mesh;
    MeshBuilder b(mesh);
    mesh.BeginSlot();
    b.Lathe({0, 0, 0}, {{0.3f, 0}, {0.4f, 0.0f}, {0.4f, 0.18f}, {0.36f, 0.2f}, {0.3f, 0.2f}}, White,
            20);
    for (int i = 0; i < 5; ++i) {
        const float a = 2 * Pi * i / 5;
        const Vector3 dir(std::cos(a), 0, std::sin(a));
        // The points start at y 0.15, below the band's top at 0.2, so no gap shows. Adding the 0.3
        // rise and the ball's 0.05 radius gives the full height of 0.5.
        const Vector3 base = dir * 0.37f + Vector3(0, 0.15f, 0);
        const Vector3 tip = base + Vector3(0, 0.3f, 0);
        b.Lathe(base, {{0, 0}, {0.11f, 0}, {0.05f, 0.15f}, {0, 0.3f}}, White, 8);
        b.Ellipsoid(tip, {0.05f, 0.05f, 0.05f}, White, 5, 6);
    }
    mesh.EndSlot();
    return mesh;
}

// A five-pointed star, flat in the xy plane.
MeshData Star() {
    MeshData mesh;
    MeshBuilder b(mesh);
    std::vector<Vector2> outline;
    for (int i = 0; i < 10; ++i) {
        // Starting at 90 degrees puts the first point straight up. Steps of 36 degrees then
        // alternate between the outer radius 0.5 and the inner 0.22.
        const float a = Pi / 2 + Pi * i / 5;
        const float r = (i % 2 == 0) ? 0.5f : 0.22f;
        outline.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    mesh.BeginSlot();
    b.Prism({0, 0, 0}, outline, 0.18f, White);
    mesh.EndSlot();
    return mesh;
}

// Two posts and a beam across the track, 15 wide and 5 tall.
MeshData Gate() {
    MeshData mesh;
    MeshBuilder b(mesh);
    mesh.BeginSlot();
    for (float side : {-1.0f, 1.0f}) b.Box({side * 7.6f, 2.3f, 0}, {0.5f, 4.6f, 0.5f}, White);
    // The beam's half length of 7.85 matches the posts' outer faces, at 7.6 + 0.25.
    b.Box({0, 4.6f, 0}, {15.7f, 0.6f, 0.6f}, {1, 0.95f, 0.8f, 1});
    mesh.EndSlot();
    return mesh;
}

// A checkered band on the ground with posts and a checkered banner above.
MeshData FinishLine() {
    MeshData mesh;
    MeshBuilder b(mesh);
    mesh.BeginSlot();
    const Color dark{0.12f, 0.12f, 0.15f, 1};
    const int columns = 16, rows = 3;
    // A cell is 15 / 16 = 0.9375 wide; the ground band's three rows are 0.5 deep each.
    const float width = 15, depth = 1.5f, cell = width / columns;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const float x0 = -width / 2 + c * cell, z0 = -depth / 2 + r * (depth / rows);
            const Color tint = ((r + c) % 2 == 0) ? White : dark;
            // Lifted 0.02 so that the band does not fight for depth with a surface at y 0.
            b.Quad({x0, 0.02f, z0}, {x0, 0.02f, z0 + depth / rows},
                   {x0 + cell, 0.02f, z0 + depth / rows}, {x0 + cell, 0.02f, z0}, tint);
        }
    for (float side : {-1.0f, 1.0f}) b.Box({side * 7.7f, 3, 0}, {0.4f, 6, 0.4f}, White);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < columns; ++c) {
            const Color tint = ((r + c) % 2 == 0) ? White : dark;
            // The two rows are centred at y 5.2 and 5.7 and cover 4.95 to 5.95, just under the
            // posts' tops at 6. The banner's ends at 7.5 meet the posts' inner faces.
            b.Box({-width / 2 + (c + 0.5f) * cell, 5.2f + r * 0.5f, 0}, {cell, 0.5f, 0.15f}, tint);
        }
    mesh.EndSlot();
    return mesh;
}

}  // namespace

MeshLibrary::MeshLibrary() {
    // These keys are the names callers must use. Another flat mesh added here also has to be named
    // in LiesOnGround to count as ground.
    _meshes["Ground"] = Plane(70, 0.93f);
    _meshes["Track"] = Plane(100, 0.94f);
    _meshes["Cube"] = Cube();
    _meshes["Racer"] = Racer();
    _meshes["Food1"] = Food1();
    _meshes["Food2"] = Food2();
    _meshes["Food3"] = Food3();
    _meshes["Crown"] = Crown();
    _meshes["Star"] = Star();
    _meshes["Gate"] = Gate();
    _meshes["FinishLine"] = FinishLine();
}

// An unknown name gives null, so the caller must test the result. Case matters.
const MeshData* MeshLibrary::Find(const std::string& name) const {
    const auto it = _meshes.find(name);
    return it == _meshes.end() ? nullptr : &it->second;
}

bool MeshLibrary::LiesOnGround(const std::string& name) {
    // Compares names only, so it answers without a library and does not check that the mesh
    // exists.
    return name == "Ground" || name == "Track";
}

}  // namespace platform
