// Transform and lighting, four vertices per step (lanes.h). Every vertex of a draw goes through
// the same instructions whatever its neighbours, so a vertex's result never depends on where in
// the draw it lies, and REF and HAL, which share this stage, see the same vertices.
//
// The rules (the formulas are the published ones; the choices are ours, in
// docs/vertex-pipeline.md):
// - Camera space pc = sum_k w_k (p . World_k . View); clip space h = pc . Projection; normals by
//   the inverse transpose of World_k . View, normalised only with NORMALIZENORMALS.
// - Lit colours are summed over the lights and clamped once; a float colour c becomes the byte
//   floor(255 c + 0.5). Specular needs N . L > 0 and SPECULARENABLE; 0^0 is 1.
// - The lit specular alpha is the vertex's specular alpha, 255 without one; the lit diffuse
//   alpha is the diffuse source's alpha. A vertex without a normal has every N . x equal to 0.
// - Texture coordinates: a set of k floats is extended to (t1 .. tk, 1, 0 ...) before a texture
//   matrix (TEXTURETRANSFORMFLAGS COUNT1 to COUNT4; PROJECTED is not built and is ignored);
//   generated ones are camera-space (x, y, z, 1). Only the first two components reach the back
//   end. They are made finite and bounded (non-numbers become 0, magnitudes above 65536 are
//   clamped), as for pre-transformed vertices.
#include "platform/d3d8/vertex/transform_light.h"

#include "platform/d3d8/guard_band.h"
#include "platform/d3d8/vertex/lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qm::d3d8::vertex {

namespace {

// The helpers below are forced inline: they run inside the one loop over the vertices, and a
// call would spill every lane register at each step.

// The four vertices of a step; past the end of the draw the last vertex is repeated.
struct Step {
  const uint8_t* P[4];
};

[[gnu::always_inline]] inline F4 Gather(const Step& s, int offset) {
  float f[4];
  for (int i = 0; i < 4; ++i) std::memcpy(&f[i], s.P[i] + offset, 4);
  return F4::Of(f[0], f[1], f[2], f[3]);
}

// Three floats at offset of each vertex. Where the vertex has four bytes more after them
// (wide), each vertex is one 16-byte load and the four are transposed.
[[gnu::always_inline]] inline Vec3 GatherVec3(const Step& s, int offset, bool wide) {
  if (!wide) return {Gather(s, offset), Gather(s, offset + 4), Gather(s, offset + 8)};
  __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(s.P[0] + offset));
  __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(s.P[1] + offset));
  __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(s.P[2] + offset));
  __m128 d = _mm_loadu_ps(reinterpret_cast<const float*>(s.P[3] + offset));
  _MM_TRANSPOSE4_PS(a, b, c, d);
  return {a, b, c};
}

struct Color4 {
  F4 R, G, B, A;
};

[[gnu::always_inline]] inline Color4 UnpackColors(const Step& s, int offset) {
  uint32_t c[4];
  for (int i = 0; i < 4; ++i) std::memcpy(&c[i], s.P[i] + offset, 4);
  const __m128i v = _mm_setr_epi32(static_cast<int>(c[0]), static_cast<int>(c[1]),
                                   static_cast<int>(c[2]), static_cast<int>(c[3]));
  const __m128i byte = _mm_set1_epi32(0xFF);
  auto channel = [&](int shift) {
    return F4(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, shift), byte))) / F4(255.0f);
  };
  return {channel(16), channel(8), channel(0), channel(24)};
}

Color4 Constant(const D3DCOLORVALUE& c) { return {F4(c.r), F4(c.g), F4(c.b), F4(c.a)}; }

Color4 White() { return {F4(1.0f), F4(1.0f), F4(1.0f), F4(1.0f)}; }

// Saturated unit colours to packed ARGB, four lanes.
[[gnu::always_inline]] inline void PackColors(const Color4& c, uint32_t out[4]) {
  const __m128i r = ToByte(Saturate(c.R)), g = ToByte(Saturate(c.G));
  const __m128i b = ToByte(Saturate(c.B)), a = ToByte(Saturate(c.A));
  const __m128i argb = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(r, 16)),
                                    _mm_or_si128(_mm_slli_epi32(g, 8), b));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), argb);
}

// A matrix with every element in all four lanes, made once per draw rather than at every step.
struct LaneMatrix {
  F4 M[4][4];
  LaneMatrix() = default;
  explicit LaneMatrix(const Matrix& m) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) M[i][j] = F4(m.M[i][j]);
  }
};

// Component j of a point (w = 1) or a direction (w = 0) through m.
F4 PointRow(const Vec3& p, const LaneMatrix& m, int j) {
  return p.X * m.M[0][j] + p.Y * m.M[1][j] + p.Z * m.M[2][j] + m.M[3][j];
}
F4 DirectionRow(const Vec3& p, const LaneMatrix& m, int j) {
  return p.X * m.M[0][j] + p.Y * m.M[1][j] + p.Z * m.M[2][j];
}
Vec3 Point3(const Vec3& p, const LaneMatrix& m) { return {PointRow(p, m, 0), PointRow(p, m, 1), PointRow(p, m, 2)}; }
Vec3 Direction3(const Vec3& p, const LaneMatrix& m) {
  return {DirectionRow(p, m, 0), DirectionRow(p, m, 1), DirectionRow(p, m, 2)};
}

// base^exponent per lane, base >= 0; the common exponents without a call.
F4 Power(F4 base, float exponent) {
  if (exponent == 1.0f) return base;
  if (exponent == 0.0f) return F4(1.0f);
  alignas(16) float f[4];
  _mm_store_ps(f, base.V);
  for (float& x : f) x = std::pow(x, exponent);
  return _mm_load_ps(f);
}

Vec3 Broadcast(const float v[3]) { return {F4(v[0]), F4(v[1]), F4(v[2])}; }

// A camera-space light with its numbers in all four lanes.
struct LaneLight {
  D3DLIGHTTYPE Type;
  Vec3 Diffuse, Specular, Ambient, Position, ToLight, SpotAxis;
  F4 Range, Attenuation[3], CosHalfTheta, CosHalfPhi;
  float Falloff;
};

LaneLight ToLanes(const CameraLight& l) {
  LaneLight r;
  r.Type = l.Type;
  r.Diffuse = Broadcast(l.Diffuse);
  r.Specular = Broadcast(l.Specular);
  r.Ambient = Broadcast(l.Ambient);
  r.Position = Broadcast(l.Position);
  r.ToLight = Broadcast(l.ToLight);
  r.SpotAxis = Broadcast(l.SpotAxis);
  r.Range = F4(l.Range);
  for (int k = 0; k < 3; ++k) r.Attenuation[k] = F4(l.Attenuation[k]);
  r.CosHalfTheta = F4(l.CosHalfTheta);
  r.CosHalfPhi = F4(l.CosHalfPhi);
  r.Falloff = l.Falloff;
  return r;
}

// Everything the steps read, in lanes.
struct LaneState {
  LaneMatrix WorldView[MaxBlendMatrices], NormalMatrix[MaxBlendMatrices];
  LaneMatrix Projection, WorldViewProjection;
  LaneLight Lights[MaxActiveLights];
  Vec3 GlobalAmbient;

  explicit LaneState(const VertexState& s)
      : Projection(s.Projection), WorldViewProjection(s.WorldViewProjection),
        GlobalAmbient(Broadcast(s.GlobalAmbient)) {
    for (int k = 0; k < s.BlendMatrices; ++k) {
      WorldView[k] = LaneMatrix(s.WorldView[k]);
      NormalMatrix[k] = LaneMatrix(s.NormalMatrix[k]);
    }
    for (int i = 0; i < s.LightCount; ++i) Lights[i] = ToLanes(s.Lights[i]);
  }
};

// The lighting equation for four vertices at camera-space position v with normal n.
[[gnu::always_inline]] inline void Light(const VertexState& s, const LaneState& lanes, const Vec3& v, const Vec3& n, const Color4& cd,
           const Color4& ca, const Color4& cs, const Color4& ce, Color4* diffuse, Color4* specular) {
  Vec3 ambient = lanes.GlobalAmbient;
  Vec3 lit{}, shine{};
  Vec3 eye{F4(0.0f), F4(0.0f), F4(-1.0f)};
  if (s.SpecularEnable && s.LocalViewer) eye = Normalize(Vec3{-v.X, -v.Y, -v.Z});
  const F4 zero, one(1.0f);
  for (int i = 0; i < s.LightCount; ++i) {
    const LaneLight& l = lanes.Lights[i];
    Vec3 toLight;
    F4 scale = one;
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      toLight = l.ToLight;
    } else {
      const Vec3 d = l.Position - v;
      const F4 distance = Sqrt(Dot(d, d));
      toLight = d * And(Greater(distance, zero), one / distance);
      const F4 denominator = l.Attenuation[0] + distance * (l.Attenuation[1] + distance * l.Attenuation[2]);
      const F4 attenuation = Select(Equal(denominator, zero), one, one / denominator);
      scale = And(LessEqual(distance, l.Range), attenuation);
      if (l.Type == D3DLIGHT_SPOT) {
        const F4 rho = Dot(l.SpotAxis, toLight);
        const F4 ct = l.CosHalfTheta, cp = l.CosHalfPhi;
        const F4 inside = Greater(rho, ct), outside = LessEqual(rho, cp);
        // The falloff only where some lane lies between the cones: its power is a call a lane.
        F4 spot = And(inside, one);
        if (MaskBits(inside) != 0xF && MaskBits(Greater(rho, cp)) != 0) {
          const F4 between = Power(Saturate((rho - cp) / (ct - cp)), l.Falloff);
          spot = Select(inside, one, Select(outside, zero, between));
        }
        scale = scale * spot;
      }
    }
    ambient = ambient + l.Ambient * scale;
    const F4 nDotL = Dot(n, toLight);
    const F4 diffuseTerm = Max(nDotL, zero) * scale;
    lit = lit + l.Diffuse * diffuseTerm;
    if (s.SpecularEnable) {
      const Vec3 halfway = Normalize(eye + toLight);
      const F4 nDotH = Max(Dot(n, halfway), zero);
      const F4 term = And(Greater(nDotL, zero), Power(nDotH, s.Material.Power)) * scale;
      shine = shine + l.Specular * term;
    }
  }
  diffuse->R = ce.R + ca.R * ambient.X + cd.R * lit.X;
  diffuse->G = ce.G + ca.G * ambient.Y + cd.G * lit.Y;
  diffuse->B = ce.B + ca.B * ambient.Z + cd.B * lit.Z;
  diffuse->A = cd.A;
  specular->R = cs.R * shine.X;
  specular->G = cs.G * shine.Y;
  specular->B = cs.B * shine.Z;
}

const Color4& Source(DWORD source, const Color4& material, const Color4& vertexDiffuse,
                     const Color4& vertexSpecular) {
  if (source == D3DMCS_COLOR1) return vertexDiffuse;
  if (source == D3DMCS_COLOR2) return vertexSpecular;
  return material;
}

float SafeTexCoord(float t) {
  if (!std::isfinite(t)) return 0.0f;
  return std::clamp(t, -TexCoordLimit, TexCoordLimit);
}

// Indexed blending, a vertex at a time: each lane has matrices of its own.
void IndexedBlend(const VertexState& s, const Step& step, const FvfLayout& layout, Vec3* camera, Vec3* normal) {
  alignas(16) float c[3][4] = {}, n[3][4] = {};
  for (int i = 0; i < 4; ++i) {
    float p[3], v[3] = {0, 0, 0}, weights[MaxBlendMatrices];
    std::memcpy(p, step.P[i], 12);
    if (layout.NormalOffset >= 0) std::memcpy(v, step.P[i] + layout.NormalOffset, 12);
    float rest = 1.0f;
    for (int k = 0; k + 1 < s.BlendMatrices; ++k) {
      std::memcpy(&weights[k], step.P[i] + 12 + 4 * k, 4);
      rest -= weights[k];
    }
    weights[s.BlendMatrices - 1] = rest;
    uint32_t indices;
    std::memcpy(&indices, step.P[i] + s.IndexOffset, 4);
    for (int k = 0; k < s.BlendMatrices; ++k) {
      const Matrix& m = s.IndexedWorldView[(indices >> (8 * k)) & 0xFF];
      const Matrix& nm = s.IndexedNormalMatrix[(indices >> (8 * k)) & 0xFF];
      for (int j = 0; j < 3; ++j) {
        c[j][i] += weights[k] * (p[0] * m.M[0][j] + p[1] * m.M[1][j] + p[2] * m.M[2][j] + m.M[3][j]);
        n[j][i] += weights[k] * (v[0] * nm.M[0][j] + v[1] * nm.M[1][j] + v[2] * nm.M[2][j]);
      }
    }
  }
  *camera = {_mm_load_ps(c[0]), _mm_load_ps(c[1]), _mm_load_ps(c[2])};
  *normal = {_mm_load_ps(n[0]), _mm_load_ps(n[1]), _mm_load_ps(n[2])};
}

// A vertex's coordinate set of k floats as four. For a texture matrix it is extended to
// (t1 .. tk, 1, 0 ...), so that a 2D set is (u, v, 1, 0) and the matrix's third row translates
// it; otherwise what the set lacks reads as 0. No set at all is two floats (0, 0).
void ExtendedTexCoord(const uint8_t* set, int floats, bool forMatrix, float t[4]) {
  t[0] = t[1] = t[2] = t[3] = 0.0f;
  if (set) std::memcpy(t, set, 4 * static_cast<size_t>(floats));
  else floats = 2;
  if (forMatrix && floats < 4) t[floats] = 1.0f;
}

// Camera-space coordinates for TEXCOORDINDEX generation 1 (the normal), 2 (the position) or 3
// (the reflection vector 2 (E . N) N - E, E the unit vector to the eye or (0, 0, -1) for a
// viewer at infinity), as (x, y, z, 1).
void GenerateTexCoord(int generation, bool localViewer, const float v[3], const float n[3], float t[4]) {
  t[3] = 1.0f;
  if (generation == 1) {
    for (int k = 0; k < 3; ++k) t[k] = n[k];
    return;
  }
  if (generation == 2) {
    for (int k = 0; k < 3; ++k) t[k] = v[k];
    return;
  }
  float e[3] = {0.0f, 0.0f, -1.0f};
  if (localViewer) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    for (int k = 0; k < 3; ++k) e[k] = -v[k] * inv;
  }
  const float twice = 2.0f * (e[0] * n[0] + e[1] * n[1] + e[2] * n[2]);
  for (int k = 0; k < 3; ++k) t[k] = twice * n[k] - e[k];
}

// t . m, the four components.
void TransformTexCoord(const Matrix& m, float t[4]) {
  float r[4];
  for (int j = 0; j < 4; ++j) r[j] = t[0] * m.M[0][j] + t[1] * m.M[1][j] + t[2] * m.M[2][j] + t[3] * m.M[3][j];
  for (int j = 0; j < 4; ++j) t[j] = r[j];
}

// Screen position and the guard-band code of four clip-space positions.
[[gnu::always_inline]] inline void ScreenLanes(const VertexState& s, F4 x, F4 y, F4 z, F4 w, F4 out[4], F4* plain) {
  const F4 rhw = F4(1.0f) / w;
  out[0] = x * rhw * F4(s.ScaleX) + F4(s.OffsetX);
  out[1] = y * rhw * F4(s.ScaleY) + F4(s.OffsetY);
  out[2] = z * rhw * F4(s.ScaleZ) + F4(s.OffsetZ);
  out[3] = rhw;
  const __m128 abs = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const F4 band(GuardBand), finite(std::numeric_limits<float>::max());
  const F4 inside = _mm_and_ps(
      _mm_and_ps(_mm_cmple_ps(_mm_and_ps(out[0].V, abs), band.V), _mm_cmple_ps(_mm_and_ps(out[1].V, abs), band.V)),
      _mm_and_ps(_mm_cmple_ps(_mm_and_ps(out[2].V, abs), finite.V), _mm_cmple_ps(_mm_and_ps(rhw.V, abs), finite.V)));
  *plain = _mm_and_ps(inside.V, _mm_cmpgt_ps(rhw.V, _mm_setzero_ps()));
}

}  // namespace

void ToScreen(const VertexState& s, const float clip[4], float screen[4], uint32_t* code) {
  F4 out[4], plain;
  ScreenLanes(s, F4(clip[0]), F4(clip[1]), F4(clip[2]), F4(clip[3]), out, &plain);
  for (int j = 0; j < 4; ++j) screen[j] = out[j].Lane(0);
  *code = (MaskBits(plain) & 1) ? 0 : ClipScreen;
}

void TransformAndLight(const VertexState& s, const FvfLayout& layout, const uint8_t* data,
                       size_t stride, size_t count, ClipVertex* out) {
  const bool hasNormal = layout.NormalOffset >= 0;
  const bool hasDiffuse = layout.DiffuseOffset >= 0;
  const bool hasSpecular = layout.SpecularOffset >= 0;
  const bool blended = s.BlendMatrices > 1 || s.IndexedBlend;
  const bool generates = s.TexGeneration[0] != 0 || s.TexGeneration[1] != 0;
  const bool needCamera = s.Lighting || s.PlaneCount > 0 || blended || generates || s.Distances;
  const Color4 material[4] = {Constant(s.Material.Diffuse), Constant(s.Material.Ambient),
                              Constant(s.Material.Specular), Constant(s.Material.Emissive)};
  const Color4 black{};
  const LaneState lanes(s);
  const int size = static_cast<int>(layout.Size);
  const bool widePosition = 16 <= size;
  const bool wideNormal = hasNormal && layout.NormalOffset + 16 <= size;
  // Neither slot has coordinates to read or make: both are (0, 0) whatever the texture matrices.
  bool noCoordinates = true;
  for (int slot = 0; slot < 2; ++slot)
    if (s.TexCoordSet[slot] >= 0 || s.TexGeneration[slot] != 0 || s.TexTransformed[slot]) noCoordinates = false;
  for (size_t first = 0; first < count; first += 4) {
    Step step;
    for (int i = 0; i < 4; ++i) step.P[i] = data + std::min(first + i, count - 1) * stride;
    const Vec3 p = GatherVec3(step, 0, widePosition);

    // Camera space and clip space.
    Vec3 camera{}, normal{};
    const Vec3 n = hasNormal ? GatherVec3(step, layout.NormalOffset, wideNormal) : Vec3{};
    F4 clip[4];
    if (needCamera) {
      if (s.IndexedBlend) {
        IndexedBlend(s, step, layout, &camera, &normal);
        for (int j = 0; j < 4; ++j) clip[j] = PointRow(camera, lanes.Projection, j);
      } else if (blended) {
        F4 rest(1.0f);
        for (int k = 0; k < s.BlendMatrices; ++k) {
          F4 weight = rest;
          if (k + 1 < s.BlendMatrices) {
            weight = Gather(step, 12 + 4 * k);
            rest = rest - weight;
          }
          camera = camera + Point3(p, lanes.WorldView[k]) * weight;
          if (hasNormal) normal = normal + Direction3(n, lanes.NormalMatrix[k]) * weight;
        }
        for (int j = 0; j < 4; ++j) clip[j] = PointRow(camera, lanes.Projection, j);
      } else {
        camera = Point3(p, lanes.WorldView[0]);
        if (hasNormal) normal = Direction3(n, lanes.NormalMatrix[0]);
      }
    }
    // Without blending the position goes to clip space in one product, whether or not camera
    // space was needed, so that lighting or clip planes never move a vertex by a rounding.
    if (!blended)
      for (int j = 0; j < 4; ++j) clip[j] = PointRow(p, lanes.WorldViewProjection, j);
    if (s.NormalizeNormals) normal = Normalize(normal);

    // Colours.
    const Color4 vertexDiffuse = hasDiffuse ? UnpackColors(step, layout.DiffuseOffset) : White();
    const Color4 vertexSpecular = hasSpecular ? UnpackColors(step, layout.SpecularOffset) : black;
    uint32_t diffuse[4], specular[4];
    if (s.Lighting) {
      Color4 litDiffuse, litSpecular;
      Light(s, lanes, camera, normal, Source(s.DiffuseSource, material[0], vertexDiffuse, vertexSpecular),
            Source(s.AmbientSource, material[1], vertexDiffuse, vertexSpecular),
            Source(s.SpecularSource, material[2], vertexDiffuse, vertexSpecular),
            Source(s.EmissiveSource, material[3], vertexDiffuse, vertexSpecular), &litDiffuse,
            &litSpecular);
      litSpecular.A = hasSpecular ? vertexSpecular.A : F4(1.0f);
      PackColors(litDiffuse, diffuse);
      PackColors(litSpecular, specular);
    } else {
      for (int i = 0; i < 4; ++i) {
        diffuse[i] = 0xFFFFFFFF;
        specular[i] = 0;
        if (hasDiffuse) std::memcpy(&diffuse[i], step.P[i] + layout.DiffuseOffset, 4);
        if (hasSpecular) std::memcpy(&specular[i], step.P[i] + layout.SpecularOffset, 4);
      }
    }

    // Clip codes and the screen.
    F4 screen[4], plain;
    ScreenLanes(s, clip[0], clip[1], clip[2], clip[3], screen, &plain);
    // The clip codes of the four, each boundary's mask and-ed with its bit.
    const F4 negativeW = -clip[3];
    auto bit = [](__m128 mask, uint32_t code) {
      return _mm_and_si128(_mm_castps_si128(mask), _mm_set1_epi32(static_cast<int>(code)));
    };
    __m128i codes = _mm_or_si128(
        _mm_or_si128(bit(_mm_cmpnge_ps(clip[2].V, _mm_setzero_ps()), ClipNear),
                     bit(_mm_cmpnle_ps(clip[2].V, clip[3].V), ClipFar)),
        _mm_or_si128(_mm_or_si128(bit(Less(clip[0], negativeW).V, ClipLeft), bit(Greater(clip[0], clip[3]).V, ClipRight)),
                     _mm_or_si128(bit(Less(clip[1], negativeW).V, ClipBottom), bit(Greater(clip[1], clip[3]).V, ClipTop))));
    codes = _mm_or_si128(codes, _mm_andnot_si128(_mm_castps_si128(plain.V), _mm_set1_epi32(static_cast<int>(ClipScreen))));
    F4 distances[MaxUserClipPlanes];
    for (int k = 0; k < s.PlaneCount; ++k) {
      const float* q = s.Planes[k];
      distances[k] = camera.X * F4(q[0]) + camera.Y * F4(q[1]) + camera.Z * F4(q[2]) + F4(q[3]);
      codes = _mm_or_si128(codes, bit(_mm_cmpnge_ps(distances[k].V, _mm_setzero_ps()), ClipPlane0 << k));
    }
    alignas(16) uint32_t codeLanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(codeLanes), codes);

    // Positions transposed to one register a vertex: clip[i] and screen[i] then hold vertex i.
    _MM_TRANSPOSE4_PS(clip[0].V, clip[1].V, clip[2].V, clip[3].V);
    _MM_TRANSPOSE4_PS(screen[0].V, screen[1].V, screen[2].V, screen[3].V);
    alignas(16) float planeDistances[MaxUserClipPlanes][4];
    for (int k = 0; k < s.PlaneCount; ++k) _mm_store_ps(planeDistances[k], distances[k].V);
    alignas(16) float distanceLanes[4];
    if (s.Distances) _mm_store_ps(distanceLanes, Sqrt(Dot(camera, camera)).V);
    alignas(16) float cameraLanes[6][4];
    if (generates) {
      const F4 parts[6] = {camera.X, camera.Y, camera.Z, normal.X, normal.Y, normal.Z};
      for (int j = 0; j < 6; ++j) _mm_store_ps(cameraLanes[j], parts[j].V);
    }
    const int valid = static_cast<int>(std::min<size_t>(4, count - first));
    for (int i = 0; i < valid; ++i) {
      ClipVertex& o = out[first + i];
      _mm_storeu_ps(o.Clip, clip[i].V);
      _mm_storeu_ps(o.Screen, screen[i].V);
      o.Diffuse = diffuse[i];
      o.Distance = s.Distances ? distanceLanes[i] : 0.0f;
      o.Specular = specular[i];
      for (int k = 0; k < s.PlaneCount; ++k) o.PlaneDistance[k] = planeDistances[k][i];
      o.Code = codeLanes[i];
      if (noCoordinates) {
        o.Tex[0][0] = o.Tex[0][1] = o.Tex[1][0] = o.Tex[1][1] = 0.0f;
        continue;
      }
      for (int slot = 0; slot < 2; ++slot) {
        float t[4];
        if (s.TexGeneration[slot] != 0) {
          const float v[3] = {cameraLanes[0][i], cameraLanes[1][i], cameraLanes[2][i]};
          const float n[3] = {cameraLanes[3][i], cameraLanes[4][i], cameraLanes[5][i]};
          GenerateTexCoord(s.TexGeneration[slot], s.LocalViewer, v, n, t);
        } else {
          const int set = s.TexCoordSet[slot];
          const int floats = set < 0 ? 0 : layout.TexCoordSize[set];
          ExtendedTexCoord(set < 0 ? nullptr : step.P[i] + layout.TexCoordOffset[set], floats,
                           s.TexTransformed[slot], t);
        }
        if (s.TexTransformed[slot]) TransformTexCoord(s.TexMatrix[slot], t);
        o.Tex[slot][0] = SafeTexCoord(t[0]);
        o.Tex[slot][1] = SafeTexCoord(t[1]);
      }
    }
  }
}

}  // namespace qm::d3d8::vertex
