/*
 * Builds 4x4 transforms and applies them to points, directions and boxes. The sixteen floats run
 * column by column, so the element at a row and column is m[column * 4 + row] and a translation
 * sits in m[12] to m[14]. The factories start from the identity and overwrite only the cells they
 * need. Inverse expects an affine matrix, while ClipBox is the one method here that divides by w,
 * so it is the one to use with a projection.
 */
#include "platform/render/Matrix4.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Sums into a separate matrix, so an operand may also be the target of the assignment. The order
// matters: Translate * Scale scales first and leaves the translation unscaled.
Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    return r;
}

// Leaves out the bottom row and does no divide by w, so the result is right for affine matrices
// only.
Vector3 Matrix4::TransformPoint(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4::TransformDirection(const Vector3& d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

bool Matrix4::ClipBox(const Vector3* points, int count, float box[4]) const {
    // Starts inside out, so the first point sets both corners. With count 0 the result is true and
    // the box stays inverted.
    box[0] = box[1] = 1e9f;
    box[2] = box[3] = -1e9f;
    for (int i = 0; i < count; ++i) {
        const Vector3& p = points[i];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // Under a matrix from Perspective times a rigid view, w is the distance along the view
        // axis. Dividing by a tiny w would blow up, and by a negative one would mirror the point.
        // A false return leaves the box half gathered.
        if (w <= 0.01f) return false;
        const float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
        const float y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    }
    return true;
}

Matrix4 Matrix4::Inverse() const {
    // The upper 3x3 by its adjugate, then the translation through it.
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    // Cofactors of the first row, with B already carrying its minus sign. For a uniform scale of
    // 2, A is 4 and det 8, so m[0] becomes 4 / 8 = 0.5.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    Matrix4 r;
    // A flattened matrix has no inverse; the identity is returned, translation dropped too. A
    // uniform scale of 1e-7 already lands here, its determinant being 1e-21.
    if (std::fabs(det) < 1e-20f) return r;
    const float s = 1.0f / det;
    r.m[0] = A * s;
    r.m[4] = -(b * i - c * h) * s;
    r.m[8] = (b * f - c * e) * s;
    r.m[1] = B * s;
    r.m[5] = (a * i - c * g) * s;
    r.m[9] = -(a * f - c * d) * s;
    r.m[2] = C * s;
    r.m[6] = -(a * h - b * g) * s;
    r.m[10] = (a * e - b * d) * s;
    // Undoing p -> Mp + t gives M⁻¹p - M⁻¹t, so the old translation goes through the new 3x3 and
    // is negated.
    const Vector3 t = r.TransformDirection(Translation());
    r.m[12] = -t.x;
    r.m[13] = -t.y;
    r.m[14] = -t.z;
    return r;
}

Matrix4 Matrix4::Translate(const Vector3& t) {
    Matrix4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Matrix4 Matrix4::Scale(const Vector3& s) {
    Matrix4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// The columns of a rotation matrix are the images of the three axes.
Matrix4 Matrix4::Rotate(const Quaternion& q) {
    const Vector3 x = q * Vector3::Right();
    const Vector3 y = q * Vector3::Up();
    const Vector3 z = q * Vector3::Forward();
    Matrix4 r;
    r.m[0] = x.x;
    r.m[1] = x.y;
    r.m[2] = x.z;
    r.m[4] = y.x;
    r.m[5] = y.y;
    r.m[6] = y.z;
    r.m[8] = z.x;
    r.m[9] = z.y;
    r.m[10] = z.z;
    return r;
}

// Equals Translate * Rotate * Scale without the two products: scaling a column stretches along the
// object's own axis. With no rotation, t.x = 5 and s.x = 2, a point at x = 1 goes to 7.
Matrix4 Matrix4::TRS(const Vector3& t, const Quaternion& rotation, const Vector3& s) {
    Matrix4 r = Rotate(rotation);
    for (int i = 0; i < 3; ++i) {
        r.m[i] *= s.x;
        r.m[4 + i] *= s.y;
        r.m[8 + i] *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Matrix4 Matrix4::Perspective(float fovY, float aspect, float nearClip, float farClip) {
    // A field of 90 degrees gives tan 45 = 1, so f is 1; a narrower one gives a larger f and
    // magnifies.
    const float f = 1.0f / std::tan(fovY * DegToRad * 0.5f);
    Matrix4 r;
    r.m[0] = f / aspect;
    r.m[5] = f;
    // The view looks down +z, so depth grows with z (no handedness flip needed in the view).
    r.m[10] = (farClip + nearClip) / (farClip - nearClip);
    // Copies view z into w for the perspective divide; m[15] must lose its identity 1 for that.
    // With near 1 and far 3, m[10] is 2 and m[14] is -3: z = 1 gives -1 / 1 = -1, and z = 3 gives
    // 3 / 3 = 1. Near and far must differ.
    r.m[11] = 1;
    r.m[14] = -2 * farClip * nearClip / (farClip - nearClip);
    r.m[15] = 0;
    return r;
}

}  // namespace platform
