// Helpers on plain arrays of 16 floats in the storage of a ZtCoordSystem
// (column by column, the OpenGL layout): determinants and cofactors of
// sub-matrices, and the few operations of a software matrix stack.
//
// The sub-matrix operations take lists of at most four storage indices:
// element (i, j) of the sub-matrix is m[4 rows[i] + cols[j]]. A size above
// 4, or an index outside 0..3, gives NaN.
#pragma once

// dst = src[0..n) without the entry at position skip (at most n - 1
// entries are written).
void ZtRemoveIndex(int* dst, const int* src, int n, int skip);

// Determinant of the n x n sub-matrix (n = 1: the element; n < 1: 0).
float ZtSubDeterminant4x4(const float* m, const int* rows, const int* cols, int n);
// ZtSubDeterminant4x4 without position i of rows and position j of cols.
float ZtMinor4x4(const float* m, const int* rows, const int* cols, int i, int j, int n);
// (-1)^(i+j) x ZtMinor4x4.
float ZtCofactorSub4x4(const float* m, const int* rows, const int* cols, int i, int j, int n);
// The full 4x4 determinant.
float ZtDeterminant4x4(const float* m);
// (-1)^(row+col) x the minor of that element of the full matrix.
float ZtCofactor4x4(const float* m, int row, int col);

// m = rotation about Z by the angle.
void ZtSetRotateZ4x4(float m[16], float angle);
void ZtCopyMatrix4x4(float dst[16], const float src[16]);
// out[4i + j] = sum over k of a[4i + k] b[4k + j]: in the column convention
// of the storage, b x a (a applied first). out may be a or b.
void ZtMultiplyMatrix4x4(float out[16], const float a[16], const float b[16]);
// a = the product of a and b as ZtMultiplyMatrix4x4 forms it.
void ZtMultiplyMatrix4x4InPlace(float a[16], const float b[16]);
// Every element times s.
void ZtScaleMatrix4x4(float m[16], float s);
