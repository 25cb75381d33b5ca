// RenderMath: the render pipeline's 4D values (clip-space positions, shader vectors,
// view and projection matrices) in single precision. Matrices transform column vectors: a point
// is M * (x, y, z, 1). Projections follow this engine's device convention:
// clip z in [-1, 1] (near -1), depth written as z * 0.5 + 0.5, no reversed depth, no y flip, so the
// device form of a projection (GetGPUProjectionMatrix) is the projection itself. Matrices are
// column-major (m[column * 4 + row]) and read as m(row, column).
// Plain values without shared state: any thread.
// Not a general linear-algebra library: only what cameras, passes and the rasteriser need.
#pragma once

#include "engine/core/Math.h"

namespace engine {

// ---- value types (to be the engine's shared ones) ----
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr bool operator==(const Vector4&) const = default;
};

// Column-major storage (m[column * 4 + row]); points are columns (M * p); identity by default.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    constexpr bool operator==(const Matrix4x4&) const = default;
    static constexpr Matrix4x4 identity() { return {}; }
    float operator()(int row, int column) const { return m[column * 4 + row]; }
    float& operator()(int row, int column) { return m[column * 4 + row]; }
    Vector4 GetRow(int row) const { return {m[row], m[4 + row], m[8 + row], m[12 + row]}; }
    Vector4 GetColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
    void SetColumn(int c, Vector4 v) {
        m[c * 4] = v.x;
        m[c * 4 + 1] = v.y;
        m[c * 4 + 2] = v.z;
        m[c * 4 + 3] = v.w;
    }
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(Vector4 v) const;
    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 s);
    static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s);
    static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
};
// ---- end of value types ----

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
