#pragma once

#include "platform/core/Math.h"

namespace platform {

// A 4x4 matrix in column-major order, as the GPU takes it. Transforms act on column vectors.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Matrix4 operator*(const Matrix4& o) const;  // apply o first, then this
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 Translation() const { return {m[12], m[13], m[14]}; }
    Vector3 Column(int i) const { return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2]}; }
    Matrix4 Inverse() const;  // of an affine transform
    // The box x0, y0, x1, y1 in clip units that points of the world span through this projection;
    // false when one of them lies behind the eye, or too near its plane to be projected.
    bool ClipBox(const Vector3* points, int count, float box[4]) const;

    static Matrix4 Identity() { return {}; }
    static Matrix4 Translate(const Vector3& t);
    static Matrix4 Scale(const Vector3& s);
    static Matrix4 Rotate(const Quaternion& q);
    static Matrix4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    // Left-handed world (z forward) to GL clip space; fovY in degrees.
    static Matrix4 Perspective(float fovY, float aspect, float nearClip, float farClip);
};

}  // namespace platform
