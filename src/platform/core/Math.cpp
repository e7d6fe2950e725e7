/*
 * Moves, blends and compares vectors, rotations and colours, and measures the gap between
 * segments. The functions keep no state; SmoothDamp leaves its velocity with the caller, who
 * passes it back on the next call. Rotations are built from AngleAxis, and Angle, Equal and Slerp
 * normalise their inputs first, so scaled quaternions are accepted there. RotateTowards measures
 * with Angle and then turns with Slerp.
 */
#include "platform/core/Math.h"

#include <algorithm>

namespace platform {

namespace {

// Keeps omega finite when smoothTime is zero or negative: at most 2 / 0.0001 = 20000.
constexpr float MinSmoothTime = 1e-4f;

// Brings an angle into [0, 360). fmod keeps the sign of its input, so -30 stays -30 until the
// added turn makes it 330.
float WrapDegrees(double deg) {
    double wrapped = std::fmod(deg, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    const float result = static_cast<float>(wrapped);
    // Rounding to float can turn 359.9999999 into 360.
    return result >= 360.0f ? 0.0f : result;
}

}  // namespace

bool Equal(const Vector3& a, const Vector3& b) {
    return (a - b).LengthSqr() < 1e-10f;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    const Vector3 toTarget = target - current;
    const float distanceSqr = toTarget.LengthSqr();
    // A negative maxDistance moves away from the target, so its square must not count as reach.
    // The zero test also guards the division below. With the target 10 away and maxDistance 3, the
    // step is 3/10 of the way.
    if (distanceSqr == 0 || (maxDistance >= 0 && distanceSqr <= maxDistance * maxDistance)) {
        return target;
    }
    return current + toTarget * (maxDistance / std::sqrt(distanceSqr));
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                   float smoothTime, float deltaTime) {
    const float omega = 2.0f / std::max(MinSmoothTime, smoothTime);
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715 = 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 change = current - target;
    const Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    const Vector3 output = target + (change + temp) * decay;
    // A positive dot means the output lies beyond the target as seen from current. Stopping there
    // with zero velocity prevents overshoot and a swing back on the next call.
    if (Dot(target - current, output - target) > 0) {
        velocity = Vector3::Zero();
        return target;
    }
    return output;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

float LerpScalar(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

bool Approximately(float a, float b) {
    // Needed for two zeros, where the strict relative test below is 0 < 0. That test also means a
    // nonzero value never matches 0, however small.
    if (a == b) return true;
    return std::fabs(a - b) < 1e-6f * std::max(std::fabs(a), std::fabs(b));
}

Quaternion Quaternion::Inverse() const {
    const float normSqr = Dot(*this, *this);
    if (normSqr == 0) return Identity();
    // Dividing by the squared norm makes this a true inverse for quaternions that are not unit
    // length too.
    return {-x / normSqr, -y / normSqr, -z / normSqr, w / normSqr};
}

Vector3 Quaternion::EulerAngles() const {
    // Worked in double so that rotations close to straight up or down still come back whole.
    double qx = x, qy = y, qz = z, qw = w;
    const double norm = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (norm == 0) return Vector3::Zero();
    qx /= norm, qy /= norm, qz /= norm, qw /= norm;

    const double m00 = 1 - 2 * (qy * qy + qz * qz);
    const double m02 = 2 * (qx * qz + qw * qy);
    const double m10 = 2 * (qx * qy + qw * qz);
    const double m11 = 1 - 2 * (qx * qx + qz * qz);
    const double m12 = 2 * (qy * qz - qw * qx);
    const double m20 = 2 * (qx * qz - qw * qy);
    const double m22 = 1 - 2 * (qx * qx + qy * qy);

    // m10 and m11 are the sine and cosine of roll, both scaled by the cosine of pitch, so their
    // hypotenuse is that cosine. It is never negative, which holds pitch to -90..90 before
    // wrapping; a pitch of -30 is returned as 330.
    const double cosPitch = std::hypot(m10, m11);
    const double pitch = std::atan2(-m12, cosPitch);
    double yaw = 0, roll = 0;
    if (cosPitch > 1e-9) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Looking straight up or down, yaw and roll turn about the same axis: put it all in yaw.
        yaw = std::atan2(-m20, m00);
    }
    constexpr double Degrees = 57.29577951308232;
    return {WrapDegrees(pitch * Degrees), WrapDegrees(yaw * Degrees), WrapDegrees(roll * Degrees)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // The rightmost factor acts first. EulerAngles relies on this order, so the two must change
    // together.
    return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) *
           AngleAxis(zDeg, Vector3::Forward());
}

Quaternion Quaternion::AngleAxis(float deg, const Vector3& axis) {
    const Vector3 unit = axis.Normalized();
    if (unit.LengthSqr() == 0) return Identity();
    const float half = deg * DegToRad * 0.5f;
    const float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // atan2 of the relative rotation keeps small angles accurate, where acos of the dot does not.
    const Quaternion relative = a.Normalized().Inverse() * b.Normalized();
    const float sinHalf = Vector3(relative.x, relative.y, relative.z).Length();
    // q and -q are the same rotation; taking |w| picks the shorter way round and keeps the result
    // within 180.
    return 2.0f * std::atan2(sinHalf, std::fabs(relative.w)) * RadToDeg;
}

bool Equal(const Quaternion& a, const Quaternion& b) {
    // The dot is the cosine of half the angle between them, so the limit allows about 0.16
    // degrees.
    return Dot(a.Normalized(), b.Normalized()) > 0.999999f;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Clamp01(t);
    const Quaternion from = a.Normalized();
    Quaternion to = b.Normalized();
    float cosTheta = Dot(from, to);
    // Negating a quaternion leaves its rotation unchanged, so this makes the blend take the
    // shorter arc.
    if (cosTheta < 0) {
        to = {-to.x, -to.y, -to.z, -to.w};
        cosTheta = -cosTheta;
    }
    float wFrom = 1 - t, wTo = t;
    // Nearly equal rotations: a straight blend is exact enough and avoids dividing by sin(0).
    if (cosTheta < 0.9995f) {
        const float theta = std::acos(cosTheta);
        const float sinTheta = std::sin(theta);
        wFrom = std::sin((1 - t) * theta) / sinTheta;
        wTo = std::sin(t * theta) / sinTheta;
    }
    return Quaternion(wFrom * from.x + wTo * to.x, wFrom * from.y + wTo * to.y,
                      wFrom * from.z + wTo * to.z, wFrom * from.w + wTo * to.w)
        .Normalized();
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= maxDegrees) return to;
    // At 90 degrees apart with maxDegrees 30, t is 1/3. Slerp clamps t, so a negative maxDegrees
    // stays at from and does not turn away.
    return Slerp(from, to, maxDegrees / angle);
}

Color MoveTowards(const Color& current, const Color& target, float maxDistance) {
    const float dr = target.r - current.r, dg = target.g - current.g;
    const float db = target.b - current.b, da = target.a - current.a;
    const float distanceSqr = dr * dr + dg * dg + db * db + da * da;
    if (distanceSqr == 0 || (maxDistance >= 0 && distanceSqr <= maxDistance * maxDistance)) {
        return target;
    }
    const float step = maxDistance / std::sqrt(distanceSqr);
    return {current.r + dr * step, current.g + dg * step, current.b + db * step,
            current.a + da * step};
}

// The squared distance between the segments p0-p1 and q0-q1.
float SegmentDistanceSquared(const Vector3& p0, const Vector3& p1, const Vector3& q0,
                             const Vector3& q1) {
    const Vector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s = 0, t = 0;
    // a and e are squared lengths; a segment this short is treated as a point, which also keeps
    // the divisions below away from zero.
    if (a <= 1e-9f && e <= 1e-9f) return Dot(r, r);
    if (a <= 1e-9f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Dot(d1, r);
        if (e <= 1e-9f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Dot(d1, d2), denominator = a * e - b * b;
            // s is the nearest place on the first segment to the second's infinite line. Parallel
            // segments have no single answer, so s starts at 0 and t is found from it.
            s = denominator > 1e-9f ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0;
            t = (b * s + f) / e;
            // Once t is pulled back to an end of the second segment, the earlier s no longer fits
            // and is solved again for that end. For (0,0,0)-(1,0,0) and (2,1,0)-(2,3,0), s is
            // clamped from 2 to 1, t comes out at -0.5 and becomes 0, and s stays 1, giving a
            // squared distance of 2.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vector3 gap = (p0 + d1 * s) - (q0 + d2 * t);
    return Dot(gap, gap);
}

}  // namespace platform
