// Choices this stage makes where Direct3D 8 leaves one open (docs/vertex-pipeline.md lists them
// all):
// - Betas present while VERTEXBLEND is DISABLE are skipped; weights are used as given.
// - A point exactly on a user clip plane is kept (plane . p >= 0). User planes do not apply to
//   pre-transformed vertices. With CLIPPING FALSE primitives are still clipped.
// - Attenuation with a zero denominator is 1; a spot's Theta above Phi is taken as Phi.
// - The viewer at infinity (LOCALVIEWER FALSE) is in direction (0, 0, -1) of camera space.
// - The default material before any SetMaterial is all zero; at most 8 lights are active, the
//   lowest indices first.
#include "platform/d3d8/vertex/vertex_state.h"

#include "platform/d3d8/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm::d3d8::vertex {

namespace {

Matrix FromD3D(const D3DMATRIX& m) {
  Matrix r;
  std::memcpy(r.M, m.m, sizeof(r.M));
  return r;
}

// A point (w = 1) through m.
void TransformPoint(const Matrix& m, const float p[3], float out[3]) {
  for (int j = 0; j < 3; ++j) out[j] = p[0] * m.M[0][j] + p[1] * m.M[1][j] + p[2] * m.M[2][j] + m.M[3][j];
}

// A direction (w = 0) through m, normalised; the zero vector stays zero.
void TransformDirection(const Matrix& m, const float d[3], float out[3]) {
  for (int j = 0; j < 3; ++j) out[j] = d[0] * m.M[0][j] + d[1] * m.M[1][j] + d[2] * m.M[2][j];
  const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  const float inv = length > 0.0f ? 1.0f / length : 0.0f;
  for (int j = 0; j < 3; ++j) out[j] *= inv;
}

void Rgb(const D3DCOLORVALUE& c, float out[3]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
}

CameraLight ToCamera(const D3DLIGHT8& l, const Matrix& view) {
  CameraLight c{};
  c.Type = l.Type;
  Rgb(l.Diffuse, c.Diffuse);
  Rgb(l.Specular, c.Specular);
  Rgb(l.Ambient, c.Ambient);
  const float position[3] = {l.Position.x, l.Position.y, l.Position.z};
  TransformPoint(view, position, c.Position);
  const float direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
  float axis[3];
  TransformDirection(view, direction, axis);
  for (int j = 0; j < 3; ++j) c.ToLight[j] = c.SpotAxis[j] = -axis[j];
  c.Range = l.Range;
  c.Attenuation[0] = l.Attenuation0;
  c.Attenuation[1] = l.Attenuation1;
  c.Attenuation[2] = l.Attenuation2;
  c.Falloff = l.Falloff;
  const float phi = std::clamp(l.Phi, 0.0f, 3.14159265f);
  const float theta = std::clamp(l.Theta, 0.0f, phi);
  c.CosHalfTheta = std::cos(theta * 0.5f);
  c.CosHalfPhi = std::cos(phi * 0.5f);
  return c;
}

// A colour source that names a colour the vertex does not have falls back to the material.
DWORD SourceFor(DWORD state, bool colorVertex, const FvfLayout& layout) {
  if (!colorVertex) return D3DMCS_MATERIAL;
  if (state == D3DMCS_COLOR1 && layout.DiffuseOffset >= 0) return D3DMCS_COLOR1;
  if (state == D3DMCS_COLOR2 && layout.SpecularOffset >= 0) return D3DMCS_COLOR2;
  return D3DMCS_MATERIAL;
}

}  // namespace

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.M[i][j] = a.M[i][0] * b.M[0][j] + a.M[i][1] * b.M[1][j] + a.M[i][2] * b.M[2][j] +
                  a.M[i][3] * b.M[3][j];
  return r;
}

Matrix Inverse(const Matrix& matrix) {
  // Gauss-Jordan with partial pivoting, in double.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = matrix.M[i][j];
      a[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    if (!(std::fabs(a[pivot][col]) > 1e-30)) return Matrix{};
    if (pivot != col)
      for (int j = 0; j < 8; ++j) std::swap(a[col][j], a[pivot][j]);
    const double inv = 1.0 / a[col][col];
    for (int j = 0; j < 8; ++j) a[col][j] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double f = a[r][col];
      if (f == 0.0) continue;
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
    }
  }
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.M[i][j] = static_cast<float>(a[i][j + 4]);
  return r;
}

void ResolveVertexState(const DeviceState& device, const FvfLayout& layout, VertexState* out) {
  VertexState& s = *out;
  const DWORD* rs = device.RenderStates;
  // Transform slots: 0 view, 1 projection, 2..9 textures, 10.. world matrices.
  s.View = FromD3D(device.Transforms[0]);
  s.Projection = FromD3D(device.Transforms[1]);

  const DWORD blend = rs[D3DRS_VERTEXBLEND];
  int weights = 0;
  if (blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS) weights = static_cast<int>(blend);
  s.BlendMatrices = weights + 1;
  s.IndexedBlend = layout.LastBetaIndices && rs[D3DRS_INDEXEDVERTEXBLENDENABLE] != FALSE;
  s.IndexOffset = 12 + 4 * (layout.Betas - 1);
  auto products = [&](int world, Matrix* worldView, Matrix* normal) {
    *worldView = Multiply(FromD3D(device.Transforms[10 + world]), s.View);
    const Matrix inverse = Inverse(*worldView);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) normal->M[i][j] = inverse.M[j][i];
  };
  for (int k = 0; k < s.BlendMatrices; ++k) products(k, &s.WorldView[k], &s.NormalMatrix[k]);
  // Every palette entry, since any vertex may name any of them: 256 products and inverses a draw.
  if (s.IndexedBlend)
    for (int m = 0; m < 256; ++m) products(m, &s.IndexedWorldView[m], &s.IndexedNormalMatrix[m]);
  s.WorldViewProjection = Multiply(s.WorldView[0], s.Projection);

  const D3DVIEWPORT8& vp = device.Viewport;
  s.ScaleX = static_cast<float>(vp.Width) * 0.5f;
  s.OffsetX = static_cast<float>(vp.X) + s.ScaleX;
  s.ScaleY = -static_cast<float>(vp.Height) * 0.5f;
  s.OffsetY = static_cast<float>(vp.Y) - s.ScaleY;
  s.ScaleZ = vp.MaxZ - vp.MinZ;
  s.OffsetZ = vp.MinZ;

  // World-space planes to camera space: plane . p_world = plane . (p_camera . View^-1).
  s.PlaneCount = 0;
  const DWORD enabled = rs[D3DRS_CLIPPLANEENABLE];
  const Matrix viewInverse = Inverse(s.View);
  for (int i = 0; i < MaxUserClipPlanes; ++i) {
    if (!(enabled & (1u << i))) continue;
    const float* p = device.ClipPlanes[i];
    float* q = s.Planes[s.PlaneCount++];
    for (int r = 0; r < 4; ++r)
      q[r] = viewInverse.M[r][0] * p[0] + viewInverse.M[r][1] * p[1] + viewInverse.M[r][2] * p[2] +
             viewInverse.M[r][3] * p[3];
  }

  s.Distances = false;
  s.Lighting = rs[D3DRS_LIGHTING] != FALSE;
  s.NormalizeNormals = rs[D3DRS_NORMALIZENORMALS] != FALSE;
  s.LocalViewer = rs[D3DRS_LOCALVIEWER] != FALSE;
  s.SpecularEnable = rs[D3DRS_SPECULARENABLE] != FALSE;
  s.LightCount = 0;
  for (const auto& [index, slot] : device.Lights) {
    if (!slot.Enabled) continue;
    if (s.LightCount == MaxActiveLights) break;
    s.Lights[s.LightCount++] = ToCamera(slot.Light, s.View);
  }
  const DWORD ambient = rs[D3DRS_AMBIENT];
  s.GlobalAmbient[0] = static_cast<float>((ambient >> 16) & 0xFF) / 255.0f;
  s.GlobalAmbient[1] = static_cast<float>((ambient >> 8) & 0xFF) / 255.0f;
  s.GlobalAmbient[2] = static_cast<float>(ambient & 0xFF) / 255.0f;
  const bool colorVertex = rs[D3DRS_COLORVERTEX] != FALSE;
  s.DiffuseSource = SourceFor(rs[D3DRS_DIFFUSEMATERIALSOURCE], colorVertex, layout);
  s.AmbientSource = SourceFor(rs[D3DRS_AMBIENTMATERIALSOURCE], colorVertex, layout);
  s.SpecularSource = SourceFor(rs[D3DRS_SPECULARMATERIALSOURCE], colorVertex, layout);
  s.EmissiveSource = SourceFor(rs[D3DRS_EMISSIVEMATERIALSOURCE], colorVertex, layout);
  s.Material = device.Material;

  for (int slot = 0; slot < 2; ++slot) {
    const DWORD index = device.StageStates[slot][D3DTSS_TEXCOORDINDEX];
    const DWORD set = index & 0xFFFF;
    const DWORD generation = index >> 16;
    s.TexCoordSet[slot] = static_cast<int>(set) < layout.TexCoordSets ? static_cast<int>(set) : -1;
    // Values above REFLECTIONVECTOR are not Direct3D 8's: the set passes through.
    s.TexGeneration[slot] = generation <= 3 ? static_cast<int>(generation) : 0;
    const DWORD count = device.StageStates[slot][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
    s.TexTransformed[slot] = count >= D3DTTFF_COUNT1 && count <= D3DTTFF_COUNT4;
    s.TexMatrix[slot] = FromD3D(device.Transforms[2 + slot]);
  }
}

}  // namespace qm::d3d8::vertex
