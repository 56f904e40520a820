/*
 * Checks the D3DX math functions against matrices worked by hand, published formulas and
 * identities such as a matrix times its inverse. Vectors are rows multiplied from the left, so in
 * a product the left matrix acts first, and translation sits in the fourth row. Results are
 * compared exactly where small numbers keep the arithmetic exact or where the same product is
 * computed twice, and with a tolerance where angles, square roots or divisions round.
 */
#include "graphics/d3dx_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << "[" << r << "][" << c << "]";
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    // The function returns its argument, so this copies m out before it goes out of scope.
    return *D3DXMatrixIdentity(&m);
}

// A non-symmetric matrix with no special structure.
const D3DXMATRIX kGeneral(2, -1, 0.5f, 0, 3, 4, -2, 1, 0.25f, 7, 1, -3, 5, -6, 2, 1);

D3DXMATRIX ViewProjection() {
    D3DXVECTOR3 eye(3, 2, -4), at(0, 1, 0), up(0, 1, 0);
    D3DXMATRIX view, proj, vp;
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&proj, D3DX_PI / 4, 4.0f / 3.0f, 1.0f, 100.0f);
    // The view is the left factor, so it acts on a point before the projection does.
    return *D3DXMatrixMultiply(&vp, &view, &proj);
}

TEST(MatrixMultiply, RowVectorsApplyTheLeftFactorFirst) {
    D3DXMATRIX scale, move, both;
    D3DXMatrixScaling(&scale, 2, 3, 4);
    D3DXMatrixTranslation(&move, 10, 20, 30);
    D3DXMatrixMultiply(&both, &scale, &move);
    D3DXVECTOR3 p(1, 1, 1), q;
    D3DXVec3TransformCoord(&q, &p, &both);
    // Scaling first gives (2, 3, 4), and the move then gives (12, 23, 34). The other order would
    // give (22, 63, 124).
    ExpectNear(q, D3DXVECTOR3(12, 23, 34), 0);
}

TEST(MatrixMultiply, HandWorkedProduct) {
    const D3DXMATRIX a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1);
    const D3DXMATRIX b(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    D3DXMATRIX c;
    D3DXMatrixMultiply(&c, &a, &b);
    // Row 0 of a is (1, 2, 0, 0), so row 0 of c is row 0 of b plus twice its row 1: (0, 1, 0, 0) +
    // 2 * (-1, 0, 0, 0) = (-2, 1, 0, 0).
    ExpectNear(c, D3DXMATRIX(-2, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 0, 3, 0, 1), 0);
}

TEST(MatrixMultiply, OutputMayAliasEitherInput) {
    const D3DXMATRIX b = ViewProjection();
    D3DXMATRIX expected;
    D3DXMatrixMultiply(&expected, &kGeneral, &b);

    // A product written straight into one of its inputs would overwrite elements that later sums
    // still read. The left input, the right one and both together are aliased in turn, on copies
    // because kGeneral is const.
    D3DXMATRIX left = kGeneral;
    D3DXMatrixMultiply(&left, &left, &b);
    EXPECT_EQ(left, expected);

    D3DXMATRIX right = b;
    D3DXMatrixMultiply(&right, &kGeneral, &right);
    EXPECT_EQ(right, expected);

    D3DXMATRIX square = kGeneral, squared;
    D3DXMatrixMultiply(&squared, &kGeneral, &kGeneral);
    D3DXMatrixMultiply(&square, &square, &square);
    EXPECT_EQ(square, squared);

    D3DXMATRIX op = kGeneral;
    op *= b;
    EXPECT_EQ(op, expected);
}

TEST(MatrixInverse, InverseTimesMatrixIsIdentity) {
    D3DXMATRIX rot, move, rigid;
    D3DXMatrixRotationX(&rot, 0.7f);
    D3DXMatrixTranslation(&move, 5, -3, 12);
    D3DXMatrixMultiply(&rigid, &rot, &move);
    // A general, a projective and a rigid matrix, so a shortcut that holds only for rotation plus
    // translation would fail.
    const D3DXMATRIX cases[] = {kGeneral, ViewProjection(), rigid};
    for (const D3DXMATRIX& m : cases) {
        // m has to be a reference into cases: its distance from the start is the index shown on
        // failure.
        SCOPED_TRACE(&m - cases);
        D3DXMATRIX inv, product;
        ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &m), nullptr);
        ExpectNear(*D3DXMatrixMultiply(&product, &inv, &m), Identity(), 1e-5f);
        ExpectNear(*D3DXMatrixMultiply(&product, &m, &inv), Identity(), 1e-5f);
    }
}

TEST(MatrixInverse, ReportsTheDeterminant) {
    D3DXMATRIX m, inv;
    D3DXMatrixScaling(&m, 2, 3, 4);
    m._41 = 9;  // translation does not change the determinant
    float det = 0;
    ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
    EXPECT_FLOAT_EQ(det, 24.0f);
    EXPECT_FLOAT_EQ(inv._11, 0.5f);
    // Undoing the scale by 2 also shrinks the reversed translation: -9 / 2 = -4.5.
    EXPECT_FLOAT_EQ(inv._41, -4.5f);
}

TEST(MatrixInverse, SingularGivesNullAndLeavesOutputAlone) {
    D3DXMATRIX m = kGeneral;
    m._31 = m._11 * 2;  // third row = 2 x first row
    m._32 = m._12 * 2;
    m._33 = m._13 * 2;
    m._34 = m._14 * 2;
    D3DXMATRIX out = Identity();
    // Doubling is exact in float, so the two rows are exactly dependent. The 7 and the identity
    // show what the call touches: the determinant is written as 0, the output matrix is left as it
    // was.
    float det = 7;
    EXPECT_EQ(D3DXMatrixInverse(&out, &det, &m), nullptr);
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(out, Identity());
}

// Normals turn by the cofactors of the upper 3x3 times the determinant's sign: worked
// by hand for a stretch, a mirror, a quarter turn about z (a rotation is its own
// cofactor matrix) and a flattening, whose normals all point along the flattened axis.
TEST(NormalMatrix, CofactorsWithTheDeterminantsSign) {
    struct Case {
        const char* what;
        D3DXMATRIX m;
        float expected[3][3];
    };
    const Case cases[] = {
        {"stretch x by 2", D3DXMATRIX(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1), {{1, 0, 0}, {0, 2, 0}, {0, 0, 2}}},
        {"mirror x", D3DXMATRIX(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"quarter turn about z", D3DXMATRIX(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
         {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {"flatten z", D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}},
        // Row 0 (1, 2, 0), row 1 (0, 1, 0), row 2 (0, 0, 3): det 3; cofactor (1, 0) is
        // -(2 * 3 - 0 * 0) = -6.
        {"shear", D3DXMATRIX(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1), {{3, 0, 0}, {-6, 3, 0}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        float out[3][3];
        // The results are not normalised, and translation plays no part. For the mirror the
        // diagonal cofactors are 1, -1, -1 and the determinant is -1, which gives -1, 1, 1. The
        // flattened case has determinant 0 and so no inverse, yet its cofactors still give a
        // direction; the expected 1 needs a zero determinant to count as positive.
        NormalMatrixOf(&c.m, out);
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(out[r][k], c.expected[r][k]) << c.what << " [" << r << "][" << k << "]";
        }
    }
}

TEST(MatrixLookAtRH, PublishedAxesAndTranslation) {
    D3DXVECTOR3 eye(0, 0, 5), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    // The z axis runs from the target to the eye, here +z, and the translation is the eye's
    // negated distance along each axis, so -5 in z.
    ExpectNear(view, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1), 1e-6f);

    // A general view: eye goes to the origin, the target straight ahead on -z.
    D3DXVECTOR3 eye2(30, 12, -40), at2(0, 20, 0), p;
    D3DXMatrixLookAtRH(&view, &eye2, &at2, &up);
    D3DXVec3TransformCoord(&p, &eye2, &view);
    ExpectNear(p, D3DXVECTOR3(0, 0, 0), 1e-4f);
    D3DXVec3TransformCoord(&p, &at2, &view);
    const D3DXVECTOR3 d = eye2 - at2;
    ExpectNear(p, D3DXVECTOR3(0, 0, -D3DXVec3Length(&d)), 1e-4f);
    // x axis is horizontal: up x z has no y component.
    EXPECT_NEAR(view._21, 0.0f, 1e-6f);
}

TEST(MatrixPerspectiveFovRH, PublishedFormula) {
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovRH(&proj, D3DX_PI / 2, 2.0f, 1.0f, 101.0f);
    // With a field of view of 90 degrees the y scale is cot(45) = 1 and the x scale is 1 / 2. Both
    // depth entries are 101 / (1 - 101) = -1.01, because the near distance is 1.
    ExpectNear(proj, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.01f, -1, 0, 0, -1.01f, 0), 1e-6f);
    // Near plane maps to depth 0, far plane to 1.
    D3DXVECTOR3 nearPoint(0, 0, -1), farPoint(0, 0, -101), p;
    EXPECT_NEAR(D3DXVec3TransformCoord(&p, &nearPoint, &proj)->z, 0.0f, 1e-6f);
    // -101 * -1.01 - 1.01 = 101, and dividing by w = 101 gives 1.
    EXPECT_NEAR(D3DXVec3TransformCoord(&p, &farPoint, &proj)->z, 1.0f, 1e-6f);
}

TEST(MatrixRotation, TurnsCounterClockwiseAboutTheAxis) {
    struct Case {
        D3DXMATRIX* (*rotate)(D3DXMATRIX*, float);
        D3DXVECTOR3 from, to;
    };
    const Case cases[] = {
        {D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
        {D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
        {D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        D3DXMATRIX r;
        D3DXVECTOR3 p;
        c.rotate(&r, D3DX_PI / 2);
        D3DXVec3TransformCoord(&p, &c.from, &r);
        ExpectNear(p, c.to, 1e-6f);
    }
    D3DXMATRIX rx;
    D3DXMatrixRotationX(&rx, 0.3f);
    // With row vectors the positive sine stands above the diagonal here; a matrix for column
    // vectors would have the two signs swapped.
    EXPECT_FLOAT_EQ(rx._23, std::sin(0.3f));
    EXPECT_FLOAT_EQ(rx._32, -std::sin(0.3f));
}

TEST(MatrixTranspose, SwapsRowsAndColumnsInPlaceToo) {
    D3DXMATRIX t = kGeneral;
    D3DXMatrixTranspose(&t, &t);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[r][c], kGeneral.m[c][r]);
}

TEST(VectorTransform, CoordDividesByWAndVec4DoesNot) {
    D3DXMATRIX m = Identity();
    m._14 = 1;  // w = x + 1
    m._44 = 1;
    D3DXVECTOR3 p(3, 8, 12), q;
    D3DXVec3TransformCoord(&q, &p, &m);
    // w is 3 + 1 = 4, so the point becomes (3/4, 8/4, 12/4).
    ExpectNear(q, D3DXVECTOR3(0.75f, 2, 3), 0);

    D3DXVECTOR4 v(3, 8, 12, 2), w;
    D3DXVec4Transform(&w, &v, &m);
    // w is 3 * 1 + 2 * 1 = 5, while x, y and z stay undivided.
    EXPECT_EQ(w, D3DXVECTOR4(3, 8, 12, 5));
    D3DXVec4Transform(&v, &v, &m);  // aliasing
    EXPECT_EQ(v, w);
}

TEST(Vec4Normalize, UnitLengthAndZeroStaysZero) {
    D3DXVECTOR4 v(3, 0, -4, 0), n;
    D3DXVec4Normalize(&n, &v);
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, -0.8f);
    D3DXVECTOR4 zero(0, 0, 0, 0);
    D3DXVec4Normalize(&n, &zero);
    // Dividing by a length of zero would give NaN, which compares unequal even to itself.
    EXPECT_EQ(n, zero);
}

TEST(Plane, FromPointNormalAndSignedDistance) {
    D3DXVECTOR3 point(0, 3, 0), normal(0, 1, 0), q(5, 10, -2);
    D3DXPLANE plane;
    D3DXPlaneFromPointNormal(&plane, &point, &normal);
    EXPECT_EQ(plane.d, -3.0f);
    // d is minus normal times point, so -3, and q at height 10 lies 10 - 3 = 7 above the plane.
    EXPECT_EQ(D3DXPlaneDotCoord(&plane, &q), 7.0f);
}

TEST(Plane, IntersectLine) {
    D3DXVECTOR3 point(0, 3, 0), normal(0, 1, 0);
    D3DXPLANE plane;
    D3DXPlaneFromPointNormal(&plane, &point, &normal);
    struct Case {
        D3DXVECTOR3 a, b;
        bool hits;
        D3DXVECTOR3 at;
    };
    const Case cases[] = {
        {{0, 0, 0}, {4, 6, 2}, true, {2, 3, 1}},     // crosses inside the segment
        {{1, 5, 1}, {1, 4, 1}, true, {1, 3, 1}},     // the line, beyond the segment's end
        {{0, 1, 0}, {9, 1, 7}, false, {}},           // parallel
        {{2, 2, 2}, {2, 2, 2}, false, {}},           // no direction at all
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 out(-99, -99, -99);
        // The second case needs t = (5 - 3) / (5 - 4) = 2, so a hit outside the segment still
        // counts. The -99 values show that a miss leaves the output untouched.
        D3DXVECTOR3* r = D3DXPlaneIntersectLine(&out, &plane, &c.a, &c.b);
        if (c.hits) {
            ASSERT_EQ(r, &out);
            ExpectNear(out, c.at, 1e-6f);
        } else {
            EXPECT_EQ(r, nullptr);
            EXPECT_EQ(out, D3DXVECTOR3(-99, -99, -99));
        }
    }
}

}  // namespace
