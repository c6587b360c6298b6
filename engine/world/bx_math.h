// Engine math: vectors, 4x4 matrices, the work point and the operations every
// transform of the engine is composed from.
//
// Conventions the whole engine relies on:
//   - Matrix4 is stored row by row: element (row r, column c) is m[4r + c].
//   - Points are row vectors multiplied on the left, p' = p x M, with w = 1:
//       x' = x m00 + y m10 + z m20 + m30   (and likewise for y', z')
//     so the translation lives in row 3 (m[12], m[13], m[14]) and rows 0..2
//     are the images of the x, y and z axes. Column 3 is (0, 0, 0, 1) in every
//     matrix the engine builds; the point transform never reads it.
//   - BX_MultiplyMatrix(a, b, out) computes out = b x a: transforming by out
//     applies b first, then a.
//   - Angles are degrees, converted with BX_DEG2RAD; results are float32.
// None of the operations allocates or fails. Vector3 and Matrix4 are packed
// (byte alignment) so that they can also sit inside the byte-packed file
// records (keys) and still be passed by reference.
#pragma once

#include <cstdint>

#pragma pack(push, 1)

struct Vector3 {
    float x;
    float y;
    float z;
};

struct Matrix4 {
    float m[16];   // row by row: m[4 * row + column]
};

#pragma pack(pop)

static_assert(sizeof(Vector3) == 12);
static_assert(sizeof(Matrix4) == 64);

// pi / 180 in double precision: the engine's degree-to-radian factor.
constexpr double BX_DEG2RAD = 0.017453292519943295;

// The engine-wide point that BX_TransformPoint reads and writes. Callers copy
// a point in, transform, and copy the result out.
extern Vector3 WorkPoint;

// out = all zeros.
void BX_ZeroMatrix(Matrix4& out);
// out = identity (elements 0, 5, 10, 15 are 1).
void BX_IdentityMatrix(Matrix4& out);
// out[r][c] = sum over k of b[r][k] * a[k][c], i.e. out = b x a (b applied
// first). out may be the same matrix as a or b: the product is formed in a
// temporary and stored at the end.
void BX_MultiplyMatrix(const Matrix4& a, const Matrix4& b, Matrix4& out);
// out = Rx(ax) x Ry(ay) x Rz(az), degrees: a point turns about x, then y, then z.
void BX_RotationMatrix(Matrix4& out, float ax, float ay, float az);
// out = identity with the diagonal set to sx, sy, sz (element 15 stays 1).
void BX_ScaleMatrix(Matrix4& out, float sx, float sy, float sz);
// out = identity with row 3 set to tx, ty, tz.
void BX_TranslationMatrix(Matrix4& out, float tx, float ty, float tz);
// WorkPoint = WorkPoint x m (rows 0..3, column 3 ignored, no division by w).
void BX_TransformPoint(const Matrix4& m);
// v scaled to unit length; (0, 0, 0) when its squared length is not > 0.
void BX_NormalizeVector(Vector3& v);
// Makes the upper-left 3x3 block orthonormal again (z column kept in
// direction, y column re-derived); row 3 and column 3 untouched.
void BX_OrthonormalizeMatrix(Matrix4& m);
