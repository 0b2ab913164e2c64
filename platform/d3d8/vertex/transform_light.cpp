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
// - Texture coordinates are made finite and bounded (non-numbers become 0, magnitudes above
//   65536 are clamped), as for pre-transformed vertices.
#include "platform/d3d8/vertex/transform_light.h"

#include "platform/d3d8/guard_band.h"
#include "platform/d3d8/vertex/lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qm::d3d8::vertex {

namespace {

// The four vertices of a step; past the end of the draw the last vertex is repeated.
struct Step {
  const uint8_t* P[4];
};

F4 Gather(const Step& s, int offset) {
  float f[4];
  for (int i = 0; i < 4; ++i) std::memcpy(&f[i], s.P[i] + offset, 4);
  return F4::Of(f[0], f[1], f[2], f[3]);
}

Vec3 GatherVec3(const Step& s, int offset) {
  return {Gather(s, offset), Gather(s, offset + 4), Gather(s, offset + 8)};
}

struct Color4 {
  F4 R, G, B, A;
};

Color4 UnpackColors(const Step& s, int offset) {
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
void PackColors(const Color4& c, uint32_t out[4]) {
  const __m128i r = ToByte(Saturate(c.R)), g = ToByte(Saturate(c.G));
  const __m128i b = ToByte(Saturate(c.B)), a = ToByte(Saturate(c.A));
  const __m128i argb = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(r, 16)),
                                    _mm_or_si128(_mm_slli_epi32(g, 8), b));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), argb);
}

// Component j of a point (w = 1) or a direction (w = 0) through m.
F4 PointRow(const Vec3& p, const Matrix& m, int j) {
  return p.X * F4(m.M[0][j]) + p.Y * F4(m.M[1][j]) + p.Z * F4(m.M[2][j]) + F4(m.M[3][j]);
}
F4 DirectionRow(const Vec3& p, const Matrix& m, int j) {
  return p.X * F4(m.M[0][j]) + p.Y * F4(m.M[1][j]) + p.Z * F4(m.M[2][j]);
}
Vec3 Point3(const Vec3& p, const Matrix& m) { return {PointRow(p, m, 0), PointRow(p, m, 1), PointRow(p, m, 2)}; }
Vec3 Direction3(const Vec3& p, const Matrix& m) {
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

F4 Vec(const float v[3], int j) { return F4(v[j]); }

// The lighting equation for four vertices at camera-space position v with normal n.
void Light(const VertexState& s, const Vec3& v, const Vec3& n, const Color4& cd, const Color4& ca,
           const Color4& cs, const Color4& ce, Color4* diffuse, Color4* specular) {
  Vec3 ambient{F4(s.GlobalAmbient[0]), F4(s.GlobalAmbient[1]), F4(s.GlobalAmbient[2])};
  Vec3 lit{}, shine{};
  Vec3 eye{F4(0.0f), F4(0.0f), F4(-1.0f)};
  if (s.SpecularEnable && s.LocalViewer) eye = Normalize(Vec3{-v.X, -v.Y, -v.Z});
  const F4 zero, one(1.0f);
  for (int i = 0; i < s.LightCount; ++i) {
    const CameraLight& l = s.Lights[i];
    Vec3 toLight;
    F4 scale = one;
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      toLight = {F4(l.ToLight[0]), F4(l.ToLight[1]), F4(l.ToLight[2])};
    } else {
      const Vec3 d = Vec3{Vec(l.Position, 0), Vec(l.Position, 1), Vec(l.Position, 2)} - v;
      const F4 distance = Sqrt(Dot(d, d));
      toLight = d * And(Greater(distance, zero), one / distance);
      const F4 denominator =
          F4(l.Attenuation[0]) + distance * (F4(l.Attenuation[1]) + distance * F4(l.Attenuation[2]));
      const F4 attenuation = Select(Equal(denominator, zero), one, one / denominator);
      scale = And(LessEqual(distance, F4(l.Range)), attenuation);
      if (l.Type == D3DLIGHT_SPOT) {
        const F4 rho = Dot(Vec3{Vec(l.SpotAxis, 0), Vec(l.SpotAxis, 1), Vec(l.SpotAxis, 2)}, toLight);
        const F4 ct(l.CosHalfTheta), cp(l.CosHalfPhi);
        const F4 inside = Greater(rho, ct), outside = LessEqual(rho, cp);
        const F4 between = Power(Saturate((rho - cp) / (ct - cp)), l.Falloff);
        const F4 spot = Select(inside, one, Select(outside, zero, between));
        scale = scale * spot;
      }
    }
    ambient = ambient + Vec3{Vec(l.Ambient, 0), Vec(l.Ambient, 1), Vec(l.Ambient, 2)} * scale;
    const F4 nDotL = Dot(n, toLight);
    const F4 diffuseTerm = Max(nDotL, zero) * scale;
    lit = lit + Vec3{Vec(l.Diffuse, 0), Vec(l.Diffuse, 1), Vec(l.Diffuse, 2)} * diffuseTerm;
    if (s.SpecularEnable) {
      const Vec3 halfway = Normalize(eye + toLight);
      const F4 nDotH = Max(Dot(n, halfway), zero);
      const F4 term = And(Greater(nDotL, zero), Power(nDotH, s.Material.Power)) * scale;
      shine = shine + Vec3{Vec(l.Specular, 0), Vec(l.Specular, 1), Vec(l.Specular, 2)} * term;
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

// Screen position and the guard-band code of four clip-space positions.
void ScreenLanes(const VertexState& s, F4 x, F4 y, F4 z, F4 w, F4 out[4], F4* plain) {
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
  const bool blended = s.BlendMatrices > 1;
  const bool needCamera = s.Lighting || s.PlaneCount > 0 || blended;
  const Color4 material[4] = {Constant(s.Material.Diffuse), Constant(s.Material.Ambient),
                              Constant(s.Material.Specular), Constant(s.Material.Emissive)};
  const Color4 black{};
  for (size_t first = 0; first < count; first += 4) {
    Step step;
    for (int i = 0; i < 4; ++i) step.P[i] = data + std::min(first + i, count - 1) * stride;
    const Vec3 p = GatherVec3(step, 0);

    // Camera space and clip space.
    Vec3 camera{}, normal{};
    F4 clip[4];
    if (needCamera) {
      if (blended) {
        F4 rest(1.0f);
        for (int k = 0; k < s.BlendMatrices; ++k) {
          F4 weight = rest;
          if (k + 1 < s.BlendMatrices) {
            weight = Gather(step, 12 + 4 * k);
            rest = rest - weight;
          }
          camera = camera + Point3(p, s.WorldView[k]) * weight;
          if (hasNormal) normal = normal + Direction3(GatherVec3(step, layout.NormalOffset), s.NormalMatrix[k]) * weight;
        }
        for (int j = 0; j < 4; ++j) clip[j] = PointRow(camera, s.Projection, j);
      } else {
        camera = Point3(p, s.WorldView[0]);
        if (hasNormal) normal = Direction3(GatherVec3(step, layout.NormalOffset), s.NormalMatrix[0]);
      }
    }
    // Without blending the position goes to clip space in one product, whether or not camera
    // space was needed, so that lighting or clip planes never move a vertex by a rounding.
    if (!blended)
      for (int j = 0; j < 4; ++j) clip[j] = PointRow(p, s.WorldViewProjection, j);
    if (s.NormalizeNormals) normal = Normalize(normal);

    // Colours.
    const Color4 vertexDiffuse = hasDiffuse ? UnpackColors(step, layout.DiffuseOffset) : White();
    const Color4 vertexSpecular = hasSpecular ? UnpackColors(step, layout.SpecularOffset) : black;
    uint32_t diffuse[4], specular[4];
    if (s.Lighting) {
      Color4 litDiffuse, litSpecular;
      Light(s, camera, normal, Source(s.DiffuseSource, material[0], vertexDiffuse, vertexSpecular),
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
    const int nearBits = _mm_movemask_ps(_mm_cmpnge_ps(clip[2].V, _mm_setzero_ps()));
    const int farBits = _mm_movemask_ps(_mm_cmpnle_ps(clip[2].V, clip[3].V));
    const int plainBits = MaskBits(plain);
    F4 distances[MaxUserClipPlanes];
    int planeBits[MaxUserClipPlanes];
    for (int k = 0; k < s.PlaneCount; ++k) {
      const float* q = s.Planes[k];
      distances[k] = camera.X * F4(q[0]) + camera.Y * F4(q[1]) + camera.Z * F4(q[2]) + F4(q[3]);
      planeBits[k] = _mm_movemask_ps(_mm_cmpnge_ps(distances[k].V, _mm_setzero_ps()));
    }

    alignas(16) float lanes[8][4];
    for (int j = 0; j < 4; ++j) _mm_store_ps(lanes[j], clip[j].V);
    for (int j = 0; j < 4; ++j) _mm_store_ps(lanes[4 + j], screen[j].V);
    const int valid = static_cast<int>(std::min<size_t>(4, count - first));
    for (int i = 0; i < valid; ++i) {
      ClipVertex& o = out[first + i];
      for (int j = 0; j < 4; ++j) {
        o.Clip[j] = lanes[j][i];
        o.Screen[j] = lanes[4 + j][i];
      }
      o.Diffuse = diffuse[i];
      o.Specular = specular[i];
      uint32_t code = 0;
      if (nearBits & (1 << i)) code |= ClipNear;
      if (farBits & (1 << i)) code |= ClipFar;
      if (!(plainBits & (1 << i))) code |= ClipScreen;
      for (int k = 0; k < s.PlaneCount; ++k) {
        o.PlaneDistance[k] = distances[k].Lane(i);
        if (planeBits[k] & (1 << i)) code |= ClipPlane0 << k;
      }
      o.Code = code;
      for (int slot = 0; slot < 2; ++slot) {
        const int set = s.TexCoordSet[slot];
        if (set < 0) {
          o.Tex[slot][0] = o.Tex[slot][1] = 0.0f;
          continue;
        }
        float uv[2] = {0.0f, 0.0f};
        std::memcpy(uv, step.P[i] + layout.TexCoordOffset[set], layout.TexCoordSize[set] >= 2 ? 8 : 4);
        o.Tex[slot][0] = SafeTexCoord(uv[0]);
        o.Tex[slot][1] = SafeTexCoord(uv[1]);
      }
    }
  }
}

}  // namespace qm::d3d8::vertex
