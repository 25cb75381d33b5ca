// RenderMath: what the render pipeline needs of 4D values beyond the shared Vector4 and Matrix4x4
// (engine/core/Math.h): Vector4 arithmetic, inverse, transpose, vector transform, zero matrix. Matrices transform column vectors: a point
// is M * (x, y, z, 1). Projections follow this engine's device convention:
// clip z in [-1, 1] (near -1), depth written as z * 0.5 + 0.5, no reversed depth, no y flip, so the
// device form of a projection (GetGPUProjectionMatrix) is the projection itself. Matrices are
// column-major (m[column * 4 + row]) and read as m(row, column).
// Plain values without shared state: any thread.
// Not a general linear-algebra library: only what cameras, passes and the rasteriser need.
#pragma once

#include "engine/core/Math.h"

namespace engine {


// What the pipeline needs beyond the shared value types.
constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vector4 ToVector4(Vector3 v, float w) { return {v.x, v.y, v.z, w}; }
Matrix4x4 ZeroMatrix();
Matrix4x4 Inverse(const Matrix4x4& m);  // zero when singular
Matrix4x4 Transpose(const Matrix4x4& m);
Vector3 MultiplyVector(const Matrix4x4& m, Vector3 v);

// The device form of a projection (see the top of this file: the same matrix on this device).
inline Matrix4x4 GetGPUProjectionMatrix(const Matrix4x4& projection, bool /*renderIntoTexture*/) {
    return projection;
}

}  // namespace engine
