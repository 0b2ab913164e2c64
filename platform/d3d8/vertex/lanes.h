// Four vertices at a time: a float per vertex in one SSE register, with the arithmetic the
// vertex stage needs. The transform and lighting loops are written once over these lanes, so
// they read like the scalar formulas and run four vertices per instruction.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace qm::d3d8::vertex {

struct F4 {
  __m128 V;
  F4() : V(_mm_setzero_ps()) {}
  F4(__m128 v) : V(v) {}  // NOLINT: implicit, these are the same thing
  explicit F4(float f) : V(_mm_set1_ps(f)) {}
  static F4 Of(float a, float b, float c, float d) { return _mm_setr_ps(a, b, c, d); }
  float Lane(int i) const {
    alignas(16) float f[4];
    _mm_store_ps(f, V);
    return f[i];
  }
};

inline F4 operator+(F4 a, F4 b) { return _mm_add_ps(a.V, b.V); }
inline F4 operator-(F4 a, F4 b) { return _mm_sub_ps(a.V, b.V); }
inline F4 operator*(F4 a, F4 b) { return _mm_mul_ps(a.V, b.V); }
inline F4 operator/(F4 a, F4 b) { return _mm_div_ps(a.V, b.V); }
inline F4 operator-(F4 a) { return _mm_xor_ps(a.V, _mm_set1_ps(-0.0f)); }
inline F4& operator+=(F4& a, F4 b) { return a = a + b; }
inline F4& operator*=(F4& a, F4 b) { return a = a * b; }
inline F4 Min(F4 a, F4 b) { return _mm_min_ps(a.V, b.V); }
inline F4 Max(F4 a, F4 b) { return _mm_max_ps(a.V, b.V); }
inline F4 Sqrt(F4 a) { return _mm_sqrt_ps(a.V); }
// Clamped to [0, 1]; NaN becomes 0 (max and min return their second operand on NaN).
inline F4 Saturate(F4 a) { return _mm_min_ps(_mm_max_ps(a.V, _mm_setzero_ps()), _mm_set1_ps(1.0f)); }

// Masks: all bits set in a lane where the comparison holds.
inline F4 Less(F4 a, F4 b) { return _mm_cmplt_ps(a.V, b.V); }
inline F4 LessEqual(F4 a, F4 b) { return _mm_cmple_ps(a.V, b.V); }
inline F4 Greater(F4 a, F4 b) { return _mm_cmpgt_ps(a.V, b.V); }
inline F4 Equal(F4 a, F4 b) { return _mm_cmpeq_ps(a.V, b.V); }
inline F4 And(F4 mask, F4 a) { return _mm_and_ps(mask.V, a.V); }
inline F4 Select(F4 mask, F4 ifTrue, F4 ifFalse) {
  return _mm_or_ps(_mm_and_ps(mask.V, ifTrue.V), _mm_andnot_ps(mask.V, ifFalse.V));
}
inline int MaskBits(F4 mask) { return _mm_movemask_ps(mask.V); }

struct Vec3 {
  F4 X, Y, Z;
};
inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
inline Vec3 operator*(const Vec3& a, F4 s) { return {a.X * s, a.Y * s, a.Z * s}; }
inline F4 Dot(const Vec3& a, const Vec3& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
// v / |v|; the zero vector stays zero.
inline Vec3 Normalize(const Vec3& v) {
  const F4 length = Sqrt(Dot(v, v));
  const F4 inv = And(Greater(length, F4()), F4(1.0f) / length);
  return v * inv;
}

// round(255 x) of a value in [0, 1], four lanes, as 32-bit integers.
inline __m128i ToByte(F4 unit) {
  return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(unit.V, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
}

}  // namespace qm::d3d8::vertex
