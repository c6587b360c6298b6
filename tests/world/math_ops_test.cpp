// Matrix and vector operations: storage order, multiplication order, the
// rotation convention, the point transform, normalisation and
// re-orthonormalisation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "world/bx_math.h"

namespace {

// Pins down the matrix conventions that the rest of the engine's transforms rely on. Matrices are
// 16 floats stored row by row and points are row vectors, so a translation sits in elements 12 to
// 14. BX_MultiplyMatrix(a, b, out) yields b x a, which makes b act first. Most checks build a
// matrix, send a point through it and compare the result with hand-worked coordinates, while the
// multiplication and repair tests look at the elements themselves.
constexpr float kEps = 1e-5f;

// WorkPoint is both input and output of BX_TransformPoint. Returning a copy keeps the result valid
// after the next call.
Vector3 Transform(const Matrix4& m, float x, float y, float z)
{
    WorkPoint = Vector3{x, y, z};
    BX_TransformPoint(m);
    return WorkPoint;
}

void ExpectPoint(const Vector3& p, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(p.x, x, kEps) << what;
    EXPECT_NEAR(p.y, y, kEps) << what;
    EXPECT_NEAR(p.z, z, kEps) << what;
}

// Takes the column before the row, the reverse of the storage order: column 2, row 1 is element 6.
float Column(const Matrix4& m, int c, int r) { return m.m[4 * r + c]; }

TEST(MathBuilders, ZeroIdentityScaleTranslation)
{
    Matrix4 m;
    // Fills in some ones first, so that BX_ZeroMatrix has something to clear.
    BX_IdentityMatrix(m);
    BX_ZeroMatrix(m);
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.m[i], 0.0f) << "zero element " << i;
    BX_IdentityMatrix(m);
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "identity element " << i;
    BX_ScaleMatrix(m, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(m.m[0], 2.0f);
    EXPECT_EQ(m.m[5], 3.0f);
    EXPECT_EQ(m.m[10], 4.0f);
    EXPECT_EQ(m.m[15], 1.0f);
    BX_TranslationMatrix(m, 5.0f, 6.0f, 7.0f);
    EXPECT_EQ(m.m[12], 5.0f);
    EXPECT_EQ(m.m[13], 6.0f);
    EXPECT_EQ(m.m[14], 7.0f);
    // The scale matrix left a 2 in this element, so a 1 shows that the translation builder writes
    // the whole matrix and not just its last row.
    EXPECT_EQ(m.m[0], 1.0f);
    EXPECT_EQ(m.m[15], 1.0f);
}

TEST(MathRotation, ZeroAnglesGiveIdentity)
{
    Matrix4 r;
    BX_RotationMatrix(r, 0.0f, 0.0f, 0.0f);
    // Exact equality holds because sin 0 and cos 0 are exactly 0 and 1; a negative zero also
    // compares equal to 0.
    for (int i = 0; i < 16; i++) EXPECT_EQ(r.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "element " << i;
}

TEST(MathRotation, EachAxisTurnsItsFirstAxisTowardsTheSecond)
{
    struct Case { float ax, ay, az; Vector3 in, out; const char* what; };
    // The single-axis rows fix the direction of each turn, the two-axis rows the order. With y
    // before x, (0, 1, 0) would stay put and then go to (0, 0, 1), not (1, 0, 0).
    const Case cases[] = {
        {0, 0, 90, {1, 0, 0}, {0, 1, 0}, "z turn: x towards y"},
        {90, 0, 0, {0, 1, 0}, {0, 0, 1}, "x turn: y towards z"},
        {0, 90, 0, {0, 0, 1}, {1, 0, 0}, "y turn: z towards x"},
        // about x first, then y: (0,1,0) -> (0,0,1) -> (1,0,0)
        {90, 90, 0, {0, 1, 0}, {1, 0, 0}, "x then y"},
        // about y first, then z: (0,0,1) -> (1,0,0) -> (0,1,0)
        {0, 90, 90, {0, 0, 1}, {0, 1, 0}, "y then z"},
    };
    for (const Case& c : cases) {
        Matrix4 r;
        BX_RotationMatrix(r, c.ax, c.ay, c.az);
        ExpectPoint(Transform(r, c.in.x, c.in.y, c.in.z), c.out.x, c.out.y, c.out.z, c.what);
        // A rotation leaves column 3 at 0, 0, 0, 1, whichever axes are turned.
        EXPECT_EQ(r.m[3], 0.0f);
        EXPECT_EQ(r.m[7], 0.0f);
        EXPECT_EQ(r.m[11], 0.0f);
        EXPECT_EQ(r.m[15], 1.0f);
    }
}

TEST(MathMultiply, SecondArgumentIsAppliedFirst)
{
    Matrix4 a, b, out;
    BX_TranslationMatrix(a, 5.0f, 0.0f, 0.0f);
    BX_ScaleMatrix(b, 2.0f, 2.0f, 2.0f);
    BX_MultiplyMatrix(a, b, out);
    // With b first, 1 x 2 + 5 = 7. The swapped call below gives (1 + 5) x 2 = 12.
    ExpectPoint(Transform(out, 1, 0, 0), 7, 0, 0, "scaled first, then moved");
    BX_MultiplyMatrix(b, a, out);
    ExpectPoint(Transform(out, 1, 0, 0), 12, 0, 0, "moved first, then scaled");
}

TEST(MathMultiply, EveryElementIsRowOfBTimesColumnOfA)
{
    // A fixed seed repeats the same matrices on each run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    for (int round = 0; round < 20; round++) {
        Matrix4 a, b, out;
        for (int i = 0; i < 16; i++) {
            // All 16 elements are random, so the last row and column take part too, which scale
            // and translation matrices would hardly test.
            a.m[i] = value(rng);
            b.m[i] = value(rng);
        }
        BX_MultiplyMatrix(a, b, out);
        for (int r = 0; r < 4; r++) {
            for (int c = 0; c < 4; c++) {
                double expected = 0.0;
                // Summed in double, so the reference adds next to no rounding of its own. Since b
                // supplies the row and a the column, swapping the arguments would fail.
                for (int k = 0; k < 4; k++) expected += double(b.m[4 * r + k]) * a.m[4 * k + c];
                EXPECT_NEAR(out.m[4 * r + c], expected, 1e-4) << "row " << r << " column " << c;
            }
        }
        // The product may be written over either input.
        Matrix4 inA = a;
        // Writing straight into the output would spoil input elements that are still needed. Exact
        // equality is expected since the same sums are done either way.
        BX_MultiplyMatrix(inA, b, inA);
        Matrix4 inB = b;
        BX_MultiplyMatrix(a, inB, inB);
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(inA.m[i], out.m[i]) << "in place over a, element " << i;
            EXPECT_EQ(inB.m[i], out.m[i]) << "in place over b, element " << i;
        }
    }
}

TEST(MathTransform, IdentityKeepsAndTranslationAddsRowThreeIgnoringColumnThree)
{
    Matrix4 m;
    BX_IdentityMatrix(m);
    ExpectPoint(Transform(m, 1.5f, -2.0f, 3.25f), 1.5f, -2.0f, 3.25f, "identity");
    BX_TranslationMatrix(m, 10.0f, 20.0f, 30.0f);
    m.m[3] = 9.0f;   // column 3 is never read, and there is no division by w
    m.m[7] = 9.0f;
    m.m[11] = 9.0f;
    m.m[15] = 9.0f;
    // Had column 3 been used, w would be 9 + 18 + 27 + 9 = 63 and the point would shrink by that
    // factor.
    ExpectPoint(Transform(m, 1.0f, 2.0f, 3.0f), 11.0f, 22.0f, 33.0f, "translation");
}

TEST(MathNormalize, UnitLengthOrZero)
{
    Vector3 v = {3.0f, 0.0f, 4.0f};
    BX_NormalizeVector(v);
    // The length is 5, so the parts become 3/5 and 4/5.
    ExpectPoint(v, 0.6f, 0.0f, 0.8f, "(3, 0, 4)");
    Vector3 zero = {0.0f, 0.0f, 0.0f};
    BX_NormalizeVector(zero);
    ExpectPoint(zero, 0, 0, 0, "zero vector");
    // One NaN makes the length NaN too. The whole vector has to become zero, including the y that
    // was a valid number, so that no NaN is passed on.
    Vector3 nan = {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f};
    BX_NormalizeVector(nan);
    EXPECT_EQ(nan.x, 0.0f);
    EXPECT_EQ(nan.y, 0.0f);
    EXPECT_EQ(nan.z, 0.0f);
}

TEST(MathOrthonormalize, ExactRotationUnchangedAndTranslationKept)
{
    Matrix4 m;
    BX_RotationMatrix(m, 30.0f, -50.0f, 110.0f);
    // Gives the last row values that a repair of the rotation part must leave alone. They are
    // compared exactly below, while the rotation may move by rounding.
    m.m[12] = 7.0f;
    m.m[13] = -8.0f;
    m.m[14] = 9.0f;
    const Matrix4 before = m;
    BX_OrthonormalizeMatrix(m);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m.m[i], before.m[i], 1e-5f) << "element " << i;
    EXPECT_EQ(m.m[12], 7.0f);
    EXPECT_EQ(m.m[13], -8.0f);
    EXPECT_EQ(m.m[14], 9.0f);
}

TEST(MathOrthonormalize, RepairsScaledColumns)
{
    Matrix4 m;
    BX_RotationMatrix(m, 20.0f, 40.0f, 60.0f);
    // Column 0 keeps its unit length while the other two grow by 1%. Their squared length becomes
    // 1.0201, far outside the tolerance of 1e-5.
    for (int r = 0; r < 3; r++) {
        m.m[4 * r + 1] *= 1.01f;
        m.m[4 * r + 2] *= 1.01f;
    }
    BX_OrthonormalizeMatrix(m);
    for (int c = 0; c < 3; c++) {
        double len = 0.0;
        for (int r = 0; r < 3; r++) len += double(Column(m, c, r)) * Column(m, c, r);
        EXPECT_NEAR(len, 1.0, 1e-5) << "column " << c << " length squared";
        // Starting at c + 1 visits each pair of columns once: 0 and 1, 0 and 2, 1 and 2.
        for (int d = c + 1; d < 3; d++) {
            double dot = 0.0;
            for (int r = 0; r < 3; r++) dot += double(Column(m, c, r)) * Column(m, d, r);
            EXPECT_NEAR(dot, 0.0, 1e-5) << "columns " << c << " and " << d;
        }
    }
    // The matrix stays a rotation (determinant +1), not a reflection.
    const double det = m.m[0] * (m.m[5] * m.m[10] - m.m[6] * m.m[9]) -
                       m.m[1] * (m.m[4] * m.m[10] - m.m[6] * m.m[8]) +
                       m.m[2] * (m.m[4] * m.m[9] - m.m[5] * m.m[8]);
    // Lengths and dot products cannot tell a mirrored matrix apart: with one column negated they
    // would still pass, but the determinant would be -1.
    EXPECT_NEAR(det, 1.0, 1e-5);
}

} // namespace
