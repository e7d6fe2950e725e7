#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// The looks of a game, as the game gives them to the renderer at start, by the names its scene
// files use: the meshes, the shapes of its sprites, the looks of its particle effects and the
// poses of its animators' states. Only descriptions live here, so that game code gives them
// without linking the renderer; a renderer made before a look was given picks it up at its next
// frame.

// A sprite's size in world units at scale 1, and the point of it that sits on its object.
struct SpriteShape {
    float width = 1, height = 1;
    float pivotX = 0.5f, pivotY = 0.5f;
};

// A mesh told as the solids it is made of, slot by slot: the renderer builds each solid as
// MeshBuilder's function of the same name does. Triangles added between BeginSlot and EndSlot
// take one material slot's colour.
class MeshRecipe {
public:
    enum class Step { BeginSlot, EndSlot, Box, Ellipsoid, Lathe, Capsule, Prism, Quad, Torus };
    struct Solid {
        Step step = Step::BeginSlot;
        Vector3 a, b, c, d;  // centres, sizes, radii, corners or angles, in the order given
        float x = 0, y = 0;  // radii, heights and depths, in the order given
        int n = 0, m = 0;    // rings, sectors, segments, sides
        std::vector<Vector2> points;  // a lathe's profile, a prism's outline
        Color tint;
    };

    bool liesOnGround = false;  // flat, facing up: drawn under everything

    void BeginSlot();
    void EndSlot();
    void Box(const Vector3& center, const Vector3& size, const Color& tint);
    void Ellipsoid(const Vector3& center, const Vector3& radii, const Color& tint, int rings = 10,
                   int sectors = 14);
    // A solid of revolution about the y axis: profile points are (radius, height) from bottom
    // to top.
    void Lathe(const Vector3& center, std::vector<Vector2> profile, const Color& tint,
               int sectors = 20);
    void Capsule(const Vector3& bottom, float radius, float height, const Color& tint);
    void Prism(const Vector3& center, std::vector<Vector2> outline, float depth,
               const Color& tint);  // an outline in the xy plane, extruded along z
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
              const Color& tint);  // counter-clockwise seen from its front
    void Torus(const Vector3& center, float radius, float tube, float fromDeg, float toDeg,
               const Color& tint, int segments = 16, int sides = 8);  // about the z axis
    const std::vector<Solid>& Solids() const { return _solids; }

private:
    void Add(Solid solid) { _solids.push_back(std::move(solid)); }
    void AddMark(Step step);

    std::vector<Solid> _solids;
};

inline void MeshRecipe::BeginSlot() {
    AddMark(Step::BeginSlot);
}

inline void MeshRecipe::EndSlot() {
    AddMark(Step::EndSlot);
}

inline void MeshRecipe::Box(const Vector3& center, const Vector3& size, const Color& tint) {
    Add({Step::Box, center, size, {}, {}, 0, 0, 0, 0, {}, tint});
}

inline void MeshRecipe::Ellipsoid(const Vector3& center, const Vector3& radii, const Color& tint,
                                  int rings, int sectors) {
    Add({Step::Ellipsoid, center, radii, {}, {}, 0, 0, rings, sectors, {}, tint});
}

inline void MeshRecipe::Lathe(const Vector3& center, std::vector<Vector2> profile,
                              const Color& tint, int sectors) {
    Add({Step::Lathe, center, {}, {}, {}, 0, 0, sectors, 0, std::move(profile), tint});
}

inline void MeshRecipe::Capsule(const Vector3& bottom, float radius, float height,
                                const Color& tint) {
    Add({Step::Capsule, bottom, {}, {}, {}, radius, height, 0, 0, {}, tint});
}

inline void MeshRecipe::Prism(const Vector3& center, std::vector<Vector2> outline, float depth,
                              const Color& tint) {
    Add({Step::Prism, center, {}, {}, {}, depth, 0, 0, 0, std::move(outline), tint});
}

inline void MeshRecipe::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                             const Color& tint) {
    Add({Step::Quad, a, b, c, d, 0, 0, 0, 0, {}, tint});
}

inline void MeshRecipe::Torus(const Vector3& center, float radius, float tube, float fromDeg,
                              float toDeg, const Color& tint, int segments, int sides) {
    Add({Step::Torus,
         center,
         {fromDeg, toDeg, 0},
         {},
         {},
         radius,
         tube,
         segments,
         sides,
         {},
         tint});
}

inline void MeshRecipe::AddMark(Step step) {
    Solid mark;
    mark.step = step;
    _solids.push_back(std::move(mark));
}

// A repeatable number in [0, 1) for particle i of an effect, from the effect's seed; salt tells
// apart the numbers one particle draws.
inline float ParticleHash(uint64_t seed, int i, int salt) {
    uint64_t x = seed ^ (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^
                 (static_cast<uint64_t>(salt) * 0xC2B2AE3D27D4EB4Full);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

inline float ParticleRange(uint64_t seed, int i, int salt, float lo, float hi) {
    return lo + (hi - lo) * ParticleHash(seed, i, salt);
}

// One moment of a playing particle effect, what its look is drawn from.
struct ParticleMoment {
    float t = 0;  // seconds into the effect (into the present round, for one that loops)
    float u = 0;  // how far through its duration, 0 to 1
    uint64_t seed = 0;
    Vector3 origin;   // the effect object's place in the world
    Vector3 axes[3];  // and its axes there, scale included
};

// One camera-facing particle: a rectangle x, y, w, h in world units round its centre.
struct Particle {
    enum class Shape { Dot, Square };
    Vector3 center;
    float x, y, w, h;
    Color color;
    Shape shape = Shape::Dot;
};

using ParticleLook = std::function<void(const ParticleMoment& moment, std::vector<Particle>& out)>;

// How a body stands in one of its animator's states at one moment: moves, turns and stretches,
// applied in the order given (the first outermost), about the body's own origin on the ground.
struct Pose {
    enum class Kind { Translate, Rotate, Scale };
    struct Step {
        Kind kind;
        Vector3 value;  // a move, Euler angles in degrees, or scale factors
    };
    std::vector<Step> steps;
    bool takesBiteSquash = true;  // a bite's quick stretch is added after the steps

    Pose& Translate(const Vector3& v) { return Add(Kind::Translate, v); }
    Pose& Rotate(const Vector3& degrees) { return Add(Kind::Rotate, degrees); }
    Pose& Scale(const Vector3& v) { return Add(Kind::Scale, v); }

private:
    Pose& Add(Kind kind, const Vector3& v) {
        steps.push_back({kind, v});
        return *this;
    }
};

// The moment a pose is drawn at.
struct PoseMoment {
    float t = 0;      // seconds since the state began
    float now = 0;    // game time, for what repeats whatever the state
    float speed = 0;  // of the body's rigid body, units per second
};

using PoseLook = std::function<Pose(const PoseMoment& moment)>;

// The table of looks the game has given, one per process; kept in this header alone, so that a
// game without the renderer (a headless build) gives its looks all the same.
class Looks {
public:
    // A mesh given again under a name keeps the first in renderers that have built it already.
    static void AddMesh(const std::string& name, MeshRecipe recipe);
    static void AddSpriteShape(const std::string& name, const SpriteShape& shape);
    static void AddParticleLook(const std::string& effect, ParticleLook look);
    static void AddPose(const std::string& state, PoseLook look);  // none: still, but for a squash

    static const std::map<std::string, MeshRecipe>& Meshes();
    static int MeshesAdded();                               // grows with every mesh given
    static SpriteShape ShapeOf(const std::string& sprite);  // the unit square for one not given
    static const ParticleLook* ParticleLookOf(const std::string& effect);  // null if not given
    static const PoseLook* PoseOf(const std::string& state);               // null if not given

private:
    struct Table {
        std::map<std::string, MeshRecipe> meshes;
        std::map<std::string, SpriteShape> spriteShapes;
        std::map<std::string, ParticleLook> particleLooks;
        std::map<std::string, PoseLook> poses;
        int meshesAdded = 0;
    };
    static Table& Get();
};

inline Looks::Table& Looks::Get() {
    static Table table;
    return table;
}

inline void Looks::AddMesh(const std::string& name, MeshRecipe recipe) {
    Get().meshes[name] = std::move(recipe);
    ++Get().meshesAdded;
}

inline void Looks::AddSpriteShape(const std::string& name, const SpriteShape& shape) {
    Get().spriteShapes[name] = shape;
}

inline void Looks::AddParticleLook(const std::string& effect, ParticleLook look) {
    Get().particleLooks[effect] = std::move(look);
}

inline void Looks::AddPose(const std::string& state, PoseLook look) {
    Get().poses[state] = std::move(look);
}

inline const std::map<std::string, MeshRecipe>& Looks::Meshes() {
    return Get().meshes;
}

inline int Looks::MeshesAdded() {
    return Get().meshesAdded;
}

inline SpriteShape Looks::ShapeOf(const std::string& sprite) {
    const auto it = Get().spriteShapes.find(sprite);
    return it == Get().spriteShapes.end() ? SpriteShape() : it->second;
}

inline const ParticleLook* Looks::ParticleLookOf(const std::string& effect) {
    const auto it = Get().particleLooks.find(effect);
    return it == Get().particleLooks.end() ? nullptr : &it->second;
}

inline const PoseLook* Looks::PoseOf(const std::string& state) {
    const auto it = Get().poses.find(state);
    return it == Get().poses.end() ? nullptr : &it->second;
}

}  // namespace platform
