/*
 * Builds, combines and inverts 4x4 matrices and applies them to vectors and planes, using row
 * vectors, so translation sits in the fourth row. The operators forward to D3DXMatrixMultiply, and
 * the translation, scaling and rotation builders start from the identity and overwrite only the
 * cells that differ. Functions that read a vector or matrix finish computing before they store
 * through the output pointer, which is what lets an output alias an input. There is no shared
 * state, so calls can be made in any order.
 */
#include "graphics/d3dx_math.h"

#include <cmath>

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& rhs) {
    D3DXMatrixMultiply(this, this, &rhs);
    return *this;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& rhs) const {
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, this, &rhs);
    return r;
}

bool D3DXMATRIX::operator==(const D3DXMATRIX& rhs) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != rhs.m[r][c]) return false;
    return true;
}

float D3DXVec3Length(const D3DXVECTOR3* v) {
    return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const float len = D3DXVec3Length(v);
    // Only a length of exactly zero takes this branch, which includes tiny vectors whose squares
    // underflow. Otherwise (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    if (len == 0.0f) {
        *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    } else {
        *out = D3DXVECTOR3(v->x / len, v->y / len, v->z / len);
    }
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    // Points from the target back to the eye, because a right-handed view looks down its negative
    // z axis. If eye equals at, this is zero and so are the other two axes; if up is parallel to
    // it, x and y collapse to zero.
    D3DXVECTOR3 zaxis = *eye - *at;
    D3DXVec3Normalize(&zaxis, &zaxis);
    D3DXVECTOR3 xaxis;
    D3DXVec3Cross(&xaxis, up, &zaxis);
    D3DXVec3Normalize(&xaxis, &xaxis);
    D3DXVECTOR3 yaxis;
    // Needs no normalising: z and x are already unit length and perpendicular, so their cross
    // product is a unit vector.
    D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
    // These offsets move the eye to the origin. With eye (0, 0, 5), at (0, 0, 0) and up (0, 1, 0)
    // the axes are the world axes and tz is -5, so the target lands at z = -5, in front of the
    // viewer.
    const float tx = -D3DXVec3Dot(&xaxis, eye);
    const float ty = -D3DXVec3Dot(&yaxis, eye);
    const float tz = -D3DXVec3Dot(&zaxis, eye);
    *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0.0f,
                      xaxis.y, yaxis.y, zaxis.y, 0.0f,
                      xaxis.z, yaxis.z, zaxis.z, 0.0f,
                      tx, ty, tz, 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                       float zf) {
    const float yScale = 1.0f / std::tan(fovy * 0.5f);
    const float xScale = yScale / aspect;
    // Negative when zn < zf, and it must not be zero. With zn = 1 and zf = 101 both _33 and _43
    // are -1.01: a point at z = -1 gives 0 / 1 = 0 and one at z = -101 gives 101 / 101 = 1, so
    // depth runs from 0 to 1.
    const float depth = zn - zf;
    *out = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f,
                      0.0f, yScale, 0.0f, 0.0f,
                      0.0f, 0.0f, zf / depth, -1.0f,
                      0.0f, 0.0f, zn * zf / depth, 0.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
    // Into a temporary first: out may be either input.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m1->m[i][0] * m2->m[0][j] + m1->m[i][1] * m2->m[1][j] +
                        m1->m[i][2] * m2->m[2][j] + m1->m[i][3] * m2->m[3][j];
        }
    }
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    D3DXMatrixIdentity(out);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
    D3DXMatrixIdentity(out);
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    return out;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    // Cofactor expansion in double: the view-projection products the sea inverts are
    // badly conditioned enough that float cofactors lose visible precision.
    double a[16];
    // The copy widens to double and also lets out be the same matrix as m.
    for (int i = 0; i < 16; ++i) a[i] = m->m[i / 4][i % 4];

    double inv[16];
    // Each entry is a signed cofactor stored at its transposed place, so dividing by the
    // determinant is all that remains. This first group (0, 4, 8, 12) holds the cofactors of the
    // first row of a, which the determinant below reuses.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
             a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
             a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
              a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
              a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Stored before the singular test, so the caller gets it even when the result is null. A tiny
    // determinant can round to 0 as a float although the inverse succeeded, so judge success by
    // the returned pointer.
    if (determinant) *determinant = static_cast<float>(det);
    // Infinite or NaN determinants are refused as well as zero, before anything is written to out.
    if (det == 0.0 || !std::isfinite(det)) return nullptr;

    const double invDet = 1.0 / det;
    for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = static_cast<float>(inv[i] * invDet);
    return out;
}

// Uses the cofactors of the upper-left 3x3 block, which equal its inverse transpose times the
// determinant. Nothing is divided, so a singular matrix still gives a result, but lengths are not
// kept and transformed normals need normalising. Scaling by (2, 1, 1) gives the diagonal (1, 2,
// 2), which is twice (0.5, 1, 1).
void NormalMatrixOf(const D3DXMATRIX* m, float out[3][3]) {
    float cofactor[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Taking the other rows and columns cyclically builds in the alternating cofactor
            // sign. For r = 0, c = 1 it yields m12*m20 - m10*m22, already negated.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cofactor[r][c] = m->m[r1][c1] * m->m[r2][c2] - m->m[r1][c2] * m->m[r2][c1];
        }
    }
    const float determinant =
        m->m[0][0] * cofactor[0][0] + m->m[0][1] * cofactor[0][1] + m->m[0][2] * cofactor[0][2];
    // A mirroring matrix has a negative determinant, which would turn the normals round. Scaling
    // by (-1, 1, 1) gives cofactors (1, -1, -1), flipped here to (-1, 1, 1).
    const float sign = determinant < 0.0f ? -1.0f : 1.0f;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out[r][c] = sign * cofactor[r][c];
    }
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    D3DXMatrixIdentity(out);
    // Each row is the image of an axis: a quarter turn takes +y to +z.
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->_11 = c;
    // The minus sign sits above the diagonal here, unlike in the X and Z rotations, because a
    // positive quarter turn takes +z to +x.
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->_11 = c;
    // A quarter turn takes +x to +y.
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
    const float len = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w);
    if (len == 0.0f) {
        *out = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        *out = D3DXVECTOR4(v->x / len, v->y / len, v->z / len, v->w / len);
    }
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
    const float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
    const float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
    // Stays 1 when the fourth column is (0, 0, 0, 1), so the divide matters only for projective
    // matrices, where w must not be zero.
    const float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
    *out = D3DXVECTOR3(x / w, y / w, z / w);
    return out;
}

// The input w scales the translation row: 1 moves a point, 0 leaves a direction unmoved.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    const float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + v->w * m->_41;
    const float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + v->w * m->_42;
    const float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + v->w * m->_43;
    const float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + v->w * m->_44;
    *out = D3DXVECTOR4(x, y, z, w);
    return out;
}

// The last term makes point satisfy the plane equation: normal (0, 1, 0) through (0, 3, 0) gives d
// = -3. The normal is used unscaled, so D3DXPlaneDotCoord yields true distances only if it has
// unit length.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point,
                                    const D3DXVECTOR3* normal) {
    *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
    return out;
}

D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* plane,
                                    const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    const D3DXVECTOR3 dir = *v2 - *v1;
    const float along = D3DXPlaneDotNormal(plane, &dir);
    if (along == 0.0f) return nullptr;
    // Solves plane(v1 - dir * t) = 0. For the plane y = 0 with v1 = (0, 2, 0) and v2 = (0, 1, 0),
    // along is -1 and t is -2, which gives the origin. t is not clamped, so the point may lie
    // outside the segment.
    const float t = D3DXPlaneDotCoord(plane, v1) / along;
    *out = *v1 - dir * t;
    return out;
}
