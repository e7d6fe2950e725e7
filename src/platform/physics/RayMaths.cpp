/*
 * Solves in closed form where a ray first meets a box, a ball, a capsule or the ground plane. On a
 * hit each test returns true and writes the distance and normal through its reference parameters.
 * The capsule test calls the ball test for its two round ends. HitsBall and HitsGround may write
 * these outputs before returning false, so they mean something only after true.
 */
#include "platform/physics/RayMaths.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::rays {

namespace {

// Farther than any ray reaches, and small enough that its square stays finite.
constexpr float Unbounded = 1e18f;

float Axis(const Vector3& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

// The physics engine's own order of operations, kept so that results stay bit for bit the same.
float DotInOrder(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Scaling by 1 / s can differ in the last bit from dividing each component by s, so the two are
// not interchangeable.
Vector3 DivideByReciprocal(const Vector3& v, float s) {
    return v * (1.0f / s);
}

}  // namespace

bool HitsBox(const Vector3& h, const Vector3& o, const Vector3& d, float& t, Vector3& normal) {
    // The ray is in the box while it is between all three pairs of faces, from the latest entry to
    // the earliest exit. With half extents 1, origin (-3, 0, 0) and direction (1, 0, 0), x gives
    // near 2 and far 4, so t = 2 and the normal is (-1, 0, 0).
    float enter = -Unbounded;
    float leave = Unbounded;
    int axis = -1;
    float side = 0;
    for (int i = 0; i < 3; ++i) {
        const float oi = Axis(o, i), di = Axis(d, i), hi = Axis(h, i);
        // A ray parallel to these faces would divide by zero below; it either misses or is not
        // limited by them.
        if (di == 0) {
            if (oi < -hi || oi > hi) return false;
            continue;
        }
        float near = (-hi - oi) / di;
        float far = (hi - oi) / di;
        float face = -1;
        if (near > far) {
            std::swap(near, far);
            face = 1;
        }
        // On a tie the earlier axis keeps the normal.
        if (near > enter) {
            enter = near;
            axis = i;
            side = face;
        }
        leave = std::min(leave, far);
        if (enter > leave) return false;
    }
    // A negative entry means the ray starts inside the box or has already passed it.
    if (axis < 0 || enter < 0) return false;
    t = enter;
    normal = Vector3::Zero();
    (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = side;
    return true;
}

bool HitsBall(const Vector3& centre, float radius, const Vector3& o, const Vector3& d, float& t,
              Vector3& normal) {
    // With d of unit length the quadratic is t * t + 2 * b * t + c = 0. From (0, 0, -3) along +z
    // to a unit ball at zero, b = -3, c = 8, disc = 1 and t = 2.
    const Vector3 oc = o - centre;
    const float b = DotInOrder(oc, d);
    const float c = DotInOrder(oc, oc) - radius * radius;
    if (c < 0) return false;
    const float disc = b * b - c;
    if (disc < 0 || b > 0) return false;
    t = -b - std::sqrt(disc);
    normal = DivideByReciprocal(oc + d * t, radius);
    return t >= 0;
}

bool HitsCapsule(float r, float half, const Vector3& o, const Vector3& d, float& t,
                 Vector3& normal) {
    // The nearest point on the capsule's middle line; a start closer to it than r is inside.
    const float along = std::max(-half, std::min(half, o.y));
    const Vector3 fromAxis = o - Vector3(0, along, 0);
    if (DotInOrder(fromAxis, fromAxis) < r * r) return false;
    bool found = false;
    const float a = d.x * d.x + d.z * d.z;
    // A vertical ray cannot cross the straight side, and a is a divisor below.
    if (a > 0) {
        const float b = o.x * d.x + o.z * d.z;
        const float c = o.x * o.x + o.z * o.z - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0) {
            const float side = (-b - std::sqrt(disc)) / a;
            const float y = o.y + d.y * side;
            if (side >= 0 && y >= -half && y <= half) {
                t = side;
                const Vector3 p = o + d * side;
                normal = DivideByReciprocal(Vector3(p.x, 0, p.z), r);
                found = true;
            }
        }
    }
    for (const float end : {-half, half}) {
        float cap;
        Vector3 capNormal;
        if (!HitsBall(Vector3(0, end, 0), r, o, d, cap, capNormal)) continue;
        // Only the round end's outer half: the straight part covers the rest.
        if ((o.y + d.y * cap - end) * (end < 0 ? -1 : 1) < 0) continue;
        if (!found || cap < t) {
            t = cap;
            normal = capNormal;
            found = true;
        }
    }
    return found;
}

bool HitsGround(const Vector3& o, const Vector3& d, float& t, Vector3& normal) {
    if (d.y == 0) return false;
    // From y = 5 straight down, t = -5 / -1 = 5; a plane behind the ray gives a negative t.
    t = -o.y / d.y;
    normal = Vector3(0, d.y < 0 ? 1 : -1, 0);
    return t >= 0;
}

}  // namespace platform::rays
