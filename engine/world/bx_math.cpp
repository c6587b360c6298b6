// Engine math: the work point and the matrix and vector operations of
// world/bx_math.h. Straight-line code on 16 or 3 floats: no loops over
// elements, no allocation, no failure. Owns only WorkPoint.
#include "world/bx_math.h"

#include <cmath>

// Builds and combines the 4x4 matrices that move points, and keeps the one global point they are
// applied to. The scale, translation and rotation builders start from BX_IdentityMatrix and
// overwrite only the elements that differ, and the rotation then joins its three axis matrices
// through BX_MultiplyMatrix. A finished matrix acts on a point through WorkPoint, which each
// BX_TransformPoint call overwrites, so a result must be copied out before the next point goes in.
Vector3 WorkPoint = {0.0f, 0.0f, 0.0f};

void BX_ZeroMatrix(Matrix4& out)
{
    out = Matrix4{{0.0f, 0.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 0.0f, 0.0f}};
}

void BX_IdentityMatrix(Matrix4& out)
{
    out = Matrix4{{1.0f, 0.0f, 0.0f, 0.0f,
                   0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f}};
}

// Argument order matters: with a = translation by 5 along x and b = scale by 2, x = 1 becomes 1 x
// 2 + 5 = 7; swapping a and b gives (1 + 5) x 2 = 12.
void BX_MultiplyMatrix(const Matrix4& a, const Matrix4& b, Matrix4& out)
{
    // out[r][c] = b[r][0] a[0][c] + b[r][1] a[1][c] + b[r][2] a[2][c] + b[r][3] a[3][c]
    const Matrix4 t = {{
        b.m[0] * a.m[0] + b.m[1] * a.m[4] + b.m[2] * a.m[8] + b.m[3] * a.m[12],
        b.m[0] * a.m[1] + b.m[1] * a.m[5] + b.m[2] * a.m[9] + b.m[3] * a.m[13],
        b.m[0] * a.m[2] + b.m[1] * a.m[6] + b.m[2] * a.m[10] + b.m[3] * a.m[14],
        b.m[0] * a.m[3] + b.m[1] * a.m[7] + b.m[2] * a.m[11] + b.m[3] * a.m[15],

        b.m[4] * a.m[0] + b.m[5] * a.m[4] + b.m[6] * a.m[8] + b.m[7] * a.m[12],
        b.m[4] * a.m[1] + b.m[5] * a.m[5] + b.m[6] * a.m[9] + b.m[7] * a.m[13],
        b.m[4] * a.m[2] + b.m[5] * a.m[6] + b.m[6] * a.m[10] + b.m[7] * a.m[14],
        b.m[4] * a.m[3] + b.m[5] * a.m[7] + b.m[6] * a.m[11] + b.m[7] * a.m[15],

        b.m[8] * a.m[0] + b.m[9] * a.m[4] + b.m[10] * a.m[8] + b.m[11] * a.m[12],
        b.m[8] * a.m[1] + b.m[9] * a.m[5] + b.m[10] * a.m[9] + b.m[11] * a.m[13],
        b.m[8] * a.m[2] + b.m[9] * a.m[6] + b.m[10] * a.m[10] + b.m[11] * a.m[14],
        b.m[8] * a.m[3] + b.m[9] * a.m[7] + b.m[10] * a.m[11] + b.m[11] * a.m[15],

        b.m[12] * a.m[0] + b.m[13] * a.m[4] + b.m[14] * a.m[8] + b.m[15] * a.m[12],
        b.m[12] * a.m[1] + b.m[13] * a.m[5] + b.m[14] * a.m[9] + b.m[15] * a.m[13],
        b.m[12] * a.m[2] + b.m[13] * a.m[6] + b.m[14] * a.m[10] + b.m[15] * a.m[14],
        b.m[12] * a.m[3] + b.m[13] * a.m[7] + b.m[14] * a.m[11] + b.m[15] * a.m[15],
    }};
    out = t;
}

void BX_RotationMatrix(Matrix4& out, float ax, float ay, float az)
{
    // BX_DEG2RAD is a double, so the angle and its sine or cosine are computed in double and
    // rounded to float once.
    const float sx = static_cast<float>(std::sin(ax * BX_DEG2RAD));
    const float cx = static_cast<float>(std::cos(ax * BX_DEG2RAD));
    const float sy = static_cast<float>(std::sin(ay * BX_DEG2RAD));
    const float cy = static_cast<float>(std::cos(ay * BX_DEG2RAD));
    const float sz = static_cast<float>(std::sin(az * BX_DEG2RAD));
    const float cz = static_cast<float>(std::cos(az * BX_DEG2RAD));

    Matrix4 rx;
    BX_IdentityMatrix(rx);
    rx.m[5] = cx;
    rx.m[6] = sx;
    rx.m[9] = -sx;
    rx.m[10] = cx;

    Matrix4 ry;
    BX_IdentityMatrix(ry);
    // The minus sign sits above the diagonal here, unlike in rx and rz, which keeps the turns
    // cyclic: at 90 degrees rx takes y to z, ry takes z to x and rz takes x to y.
    ry.m[0] = cy;
    ry.m[2] = -sy;
    ry.m[8] = sy;
    ry.m[10] = cy;

    Matrix4 rz;
    BX_IdentityMatrix(rz);
    rz.m[0] = cz;
    rz.m[1] = sz;
    rz.m[4] = -sz;
    rz.m[5] = cz;

    Matrix4 t;
    BX_MultiplyMatrix(ry, rx, t);   // T = Rx x Ry
    BX_MultiplyMatrix(rz, t, out);  // out = T x Rz
}

void BX_ScaleMatrix(Matrix4& out, float sx, float sy, float sz)
{
    BX_IdentityMatrix(out);
    out.m[0] = sx;
    out.m[5] = sy;
    out.m[10] = sz;
}

void BX_TranslationMatrix(Matrix4& out, float tx, float ty, float tz)
{
    BX_IdentityMatrix(out);
    out.m[12] = tx;
    out.m[13] = ty;
    out.m[14] = tz;
}

void BX_TransformPoint(const Matrix4& m)
{
    // Copied first because WorkPoint.x is overwritten while the y and z sums still need the old x.
    const float x = WorkPoint.x;
    const float y = WorkPoint.y;
    const float z = WorkPoint.z;
    WorkPoint.x = x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12];
    WorkPoint.y = x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13];
    WorkPoint.z = x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14];
}

void BX_NormalizeVector(Vector3& v)
{
    const float len2 = v.x * v.x + v.y * v.y + v.z * v.z;
    // A NaN length also fails this test and gives the zero vector. For (3, 0, 4), len2 is 25, inv
    // is 0.2 and the result is (0.6, 0, 0.8).
    if (len2 > 0.0f) {
        const float inv = 1.0f / std::sqrt(len2);
        v.x *= inv;
        v.y *= inv;
        v.z *= inv;
    } else {
        v.x = 0.0f;
        v.y = 0.0f;
        v.z = 0.0f;
    }
}

void BX_OrthonormalizeMatrix(Matrix4& m)
{
    // The axes are taken from columns, not rows. The old x column is never read: it is replaced by
    // y cross z, so a mirrored matrix does not stay mirrored, and any scale in the block is lost.
    Vector3 z = {m.m[2], m.m[6], m.m[10]};
    BX_NormalizeVector(z);
    Vector3 y = {m.m[1], m.m[5], m.m[9]};
    BX_NormalizeVector(y);
    const Vector3 x = {y.y * z.z - y.z * z.y,
                       y.z * z.x - y.x * z.z,
                       y.x * z.y - y.y * z.x};
    m.m[0] = x.x;
    m.m[4] = x.y;
    m.m[8] = x.z;
    // The new y column is z cross x, which makes it perpendicular to both even if the old y had
    // drifted towards z.
    m.m[1] = z.y * x.z - z.z * x.y;
    m.m[5] = z.z * x.x - z.x * x.z;
    m.m[9] = z.x * x.y - z.y * x.x;
    m.m[2] = z.x;
    m.m[6] = z.y;
    m.m[10] = z.z;
}
