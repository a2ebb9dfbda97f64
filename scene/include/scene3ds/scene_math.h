// SPDX-License-Identifier: MIT
// The small linear algebra of the scene evaluation: column-major 4x4 matrices as OpenGL
// takes them (m[4 * column + row]), quaternions (w, x, y, z) and 3-vectors.
#pragma once

#include <cmath>

#include "import3ds/model.h"

// Builds, combines and inverts the transforms that place objects, without any shared state.
// Matrices act on column vectors, so in a product the right-hand factor applies first, and the
// translation sits in m[12] to m[14]. Rotations are held as unit quaternions, which rotation turns
// into matrices, quatSlerp blends, and quatLog and quatExp carry to and from half-angle vectors.
// Degenerate input is handled in two ways: invertAffine returns false, while quatNormalize falls
// back to no turn.
struct Mat4 {
    float m[16];
};

// For a unit quaternion w is the cosine of half the angle, so {1, 0, 0, 0} is no turn.
struct Quat {
    float w, x, y, z;
};

inline Mat4 identityMatrix() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// The result applies b, then a. With a moving by 5 and b scaling by 2, the point 1 goes to 7;
// swapped, it goes to 12.
inline Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[4 * k + row] * b.m[4 * c + k];
            r.m[4 * c + row] = s;
        }
    return r;
}

// a * b for affine matrices (last rows 0 0 0 1): the 3x4 parts only.
inline Mat4 multiplyAffine(const Mat4& a, const Mat4& b) {
    Mat4 r = identityMatrix();
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 3; ++row)
            r.m[4 * c + row] = a.m[row] * b.m[4 * c] + a.m[4 + row] * b.m[4 * c + 1] + a.m[8 + row] * b.m[4 * c + 2] +
                               (c == 3 ? a.m[12 + row] : 0.0f);
    return r;
}

// Takes the point's fourth coordinate as 1, so the translation counts; a direction must not go
// through here.
inline import3ds::Vec3 transformPoint(const Mat4& a, const import3ds::Vec3& p) {
    return {a.m[0] * p.x + a.m[4] * p.y + a.m[8] * p.z + a.m[12], a.m[1] * p.x + a.m[5] * p.y + a.m[9] * p.z + a.m[13],
            a.m[2] * p.x + a.m[6] * p.y + a.m[10] * p.z + a.m[14]};
}

inline Mat4 translation(const import3ds::Vec3& t) {
    Mat4 r = identityMatrix();
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// One negative factor mirrors; a zero factor makes a matrix that invertAffine refuses.
inline Mat4 scaling(const import3ds::Vec3& s) {
    Mat4 r = identityMatrix();
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// Expects a unit quaternion, otherwise the axes are not unit length. With w = z = 0.7071, m[0] is
// 0 and m[1] is 1: a quarter turn taking x to y.
inline Mat4 rotation(const Quat& q) {
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    Mat4 r = identityMatrix();
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * (x * y + w * z);
    r.m[2] = 2 * (x * z - w * y);
    r.m[4] = 2 * (x * y - w * z);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * (y * z + w * x);
    r.m[8] = 2 * (x * z + w * y);
    r.m[9] = 2 * (y * z - w * x);
    r.m[10] = 1 - 2 * (x * x + y * y);
    return r;
}

// Negative when the matrix mirrors; the translation plays no part.
inline float determinant3(const Mat4& a) {
    return a.m[0] * (a.m[5] * a.m[10] - a.m[9] * a.m[6]) - a.m[4] * (a.m[1] * a.m[10] - a.m[9] * a.m[2]) +
           a.m[8] * (a.m[1] * a.m[6] - a.m[5] * a.m[2]);
}

// The inverse of an affine matrix (last row 0 0 0 1); false when its 3x3 part is singular.
inline bool invertAffine(const Mat4& a, Mat4& out) {
    const float det = determinant3(a);
    // The negated comparison catches NaN as well. On failure out is left as it was.
    if (!(std::fabs(det) > 1e-30f) || !std::isfinite(det)) return false;
    const float inv = 1.0f / det;
    // Here out is overwritten before a's cells are read, so the two must be different objects.
    out = identityMatrix();
    out.m[0] = (a.m[5] * a.m[10] - a.m[6] * a.m[9]) * inv;
    out.m[1] = (a.m[2] * a.m[9] - a.m[1] * a.m[10]) * inv;
    out.m[2] = (a.m[1] * a.m[6] - a.m[2] * a.m[5]) * inv;
    out.m[4] = (a.m[6] * a.m[8] - a.m[4] * a.m[10]) * inv;
    out.m[5] = (a.m[0] * a.m[10] - a.m[2] * a.m[8]) * inv;
    out.m[6] = (a.m[2] * a.m[4] - a.m[0] * a.m[6]) * inv;
    out.m[8] = (a.m[4] * a.m[9] - a.m[5] * a.m[8]) * inv;
    out.m[9] = (a.m[1] * a.m[8] - a.m[0] * a.m[9]) * inv;
    out.m[10] = (a.m[0] * a.m[5] - a.m[1] * a.m[4]) * inv;
    // Undoing A * p + t gives inverse(A) * p - inverse(A) * t, so this needs the 3x3 part filled
    // in above. Scale 2 with shift 6 inverts to scale 0.5 with shift -3.
    const import3ds::Vec3 t{a.m[12], a.m[13], a.m[14]};
    for (int row = 0; row < 3; ++row)
        out.m[12 + row] = -(out.m[row] * t.x + out.m[4 + row] * t.y + out.m[8 + row] * t.z);
    return true;
}

// Turns by b first, then by a, the same order as multiply.
inline Quat quatMultiply(const Quat& a, const Quat& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

inline Quat quatNormalize(const Quat& q) {
    const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(n > 1e-30f) || !std::isfinite(n)) return {1, 0, 0, 0};
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

// exp of the pure quaternion v (a half-angle times a unit axis).
inline Quat quatExp(const import3ds::Vec3& v) {
    const float a = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // sin(a) / a tends to 1 here, and dividing would give 0 / 0 at zero.
    if (a < 1e-12f) return {1, v.x, v.y, v.z};
    const float s = std::sin(a) / a;
    return {std::cos(a), v.x * s, v.y * s, v.z * s};
}

// log of a unit quaternion: the half-angle times the unit axis, the angle in [0, pi].
inline import3ds::Vec3 quatLog(const Quat& q) {
    const float vn = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // Without a vector part there is no axis to divide out; w = -1, a full turn, also gives zero.
    if (vn < 1e-12f) return {0, 0, 0};
    const float a = std::atan2(vn, q.w);
    return {q.x / vn * a, q.y / vn * a, q.z / vn * a};
}

inline Quat quatSlerp(Quat a, const Quat& b, float t) {
    float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation; flipping one takes the shorter way round.
    if (d < 0) {
        d = -d;
        a = {-a.w, -a.x, -a.y, -a.z};
    }
    float wa = 1 - t, wb = t;
    // Above this the angle is so small that its sine is a poor divisor, and rounding may push d
    // past 1, where acos gives NaN. Plain linear weights do, as the result is normalised.
    if (d < 0.9995f) {
        const float angle = std::acos(d);
        const float s = std::sin(angle);
        wa = std::sin((1 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    return quatNormalize({wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z});
}
