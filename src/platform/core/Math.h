#pragma once

#include <cmath>

namespace platform {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }  // exact compare
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }  // exact

    float Length() const { return std::sqrt(LengthSqr()); }
    float LengthSqr() const { return x * x + y * y + z * z; }
    Vector3 Normalized() const;  // zero for a (near) zero vector
    Vector3 Scaled(const Vector3& o) const { return {x * o.x, y * o.y, z * o.z}; }

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }
};

inline Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}

// The small maths every frame runs thousands of times stays in the header, inlined where used.
inline float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(const Vector3& a, const Vector3& b) {
    return (a - b).Length();
}
inline Vector3 Vector3::Normalized() const {
    constexpr float DirectionEpsilon = 1e-5f;  // below this length a vector has no direction
    const float length = Length();
    return length > DirectionEpsilon ? *this / length : Zero();
}
bool Equal(const Vector3& a, const Vector3& b);             // squared distance below 1e-10
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);  // t clamped to [0, 1]
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);
// Critically damped smoothing toward target; velocity is the state carried between calls.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                   float smoothTime, float deltaTime);

float MoveTowards(float current, float target, float maxDelta);
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float LerpScalar(float a, float b, float t);  // t clamped to [0, 1]
bool Approximately(float a, float b);  // differ by less than a millionth of the larger magnitude
// The squared least distance between the segments p0-p1 and q0-q1.
float SegmentDistanceSquared(const Vector3& p0, const Vector3& p1, const Vector3& q0,
                             const Vector3& q1);
constexpr float DegToRad = 0.017453292519943295f;
constexpr float RadToDeg = 57.29577951308232f;

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    Quaternion operator*(const Quaternion& o) const;  // apply o first, then this
    Vector3 operator*(const Vector3& v) const;        // rotate v
    bool operator==(const Quaternion& o) const {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }

    Quaternion Inverse() const;
    Quaternion Normalized() const;
    Vector3 EulerAngles() const;  // degrees, applied in the order of Euler()

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    // Rotation by Euler angles in degrees: about z, then x, then y (yaw outermost).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float deg, const Vector3& axis);
    static Quaternion Yaw(float deg) { return AngleAxis(deg, Vector3::Up()); }  // about vertical
};

inline Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}
inline Vector3 Quaternion::operator*(const Vector3& v) const {
    const Vector3 axis(x, y, z);
    const Vector3 t = Cross(axis, v) * 2.0f;
    return v + t * w + Cross(axis, t);
}
inline float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline Quaternion Quaternion::Normalized() const {
    const float norm = std::sqrt(Dot(*this, *this));
    if (norm == 0) return Identity();
    return {x / norm, y / norm, z / norm, w / norm};
}
float Angle(const Quaternion& a, const Quaternion& b);  // degrees, 0..180
bool Equal(const Quaternion& a, const Quaternion& b);  // dot of the unit quaternions above 0.999999
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// Moves a colour as the 4-vector (r, g, b, a) by at most maxDistance; lands exactly on the target.
Color MoveTowards(const Color& current, const Color& target, float maxDistance);

}  // namespace platform
