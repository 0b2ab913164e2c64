/*
 * Turns a seed into a random Direct3D 8 scene, then draws or lights that scene on a device and
 * hands the result back as plain arrays. MakeScene fills a Scene from one random stream.
 * SceneTriangles resolves list, strip, fan and indices into vertex numbers, and the coverage scene
 * and the text dump are built on its order. The drawing and lighting paths both send the vertex
 * states through one helper and then set what is particular to them. They share one device, so a
 * state that one path changes and the other does not set has to be put back.
 */
#include "vertex_scene.h"

#include <d3dx8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace qm::oracle {

namespace {

// One engine feeds every draw, so the sequence of calls is part of what a seed means: adding,
// removing or reordering a call changes all the values drawn after it.
struct Random {
  std::mt19937 Engine;
  explicit Random(uint32_t seed) : Engine(seed) {}
  float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(Engine); }
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(Engine); }
  bool Chance(float p) { return Uniform(0, 1) < p; }
  // Draws points in a cube and keeps those inside the unit ball, which avoids favouring the cube's
  // corners. Lengths up to 0.1 are rejected too, so the division never blows up a tiny vector. The
  // number of draws used therefore varies.
  D3DXVECTOR3 UnitVector() {
    for (;;) {
      D3DXVECTOR3 v(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
      const float l = std::sqrt(D3DXVec3Dot(&v, &v));
      if (l > 0.1f && l <= 1.0f) return v / l;
    }
  }
  D3DCOLORVALUE Colour(float scale) { return {Uniform(0, scale), Uniform(0, scale), Uniform(0, scale), 1.0f}; }
};

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Scale, then a rotation about a random axis, then a translation.
D3DMATRIX RandomWorld(Random& r) {
  const D3DXVECTOR3 a = r.UnitVector();
  const float angle = r.Uniform(0, 6.2832f), c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  // Laid out for row vectors (v * M). With the axis along z and a quarter turn, c = 0, s = 1, t =
  // 1 and the first row is (0, 1, 0), so x turns into y.
  const float rot[3][3] = {
      {t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y},
      {t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x},
      {t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c}};
  const float scale[3] = {r.Uniform(0.6f, 1.4f), r.Uniform(0.6f, 1.4f), r.Uniform(0.6f, 1.4f)};
  D3DMATRIX m = Identity();
  // Row i holds the image of object axis i, so scaling whole rows applies the scale before the
  // rotation. The factors are positive, so the mesh is not mirrored and its winding survives.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = scale[i] * rot[i][j];
  m._41 = r.Uniform(-0.5f, 0.5f);
  m._42 = r.Uniform(-0.5f, 0.5f);
  m._43 = r.Uniform(-0.5f, 0.5f);
  return m;
}

DWORD Pack(float r, float g, float b) {
  // Clamps to 0..1 before scaling, so a channel cannot spill into its neighbour. It rounds to
  // nearest: 0.5 gives 127.5, which becomes 128, so Pack(1, 0.5, 0) is 0xFFFF8000.
  auto byte = [](float x) { return static_cast<DWORD>(std::lround(std::fmin(std::fmax(x, 0.0f), 1.0f) * 255)); };
  return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

}  // namespace

Scene MakeScene(uint32_t seed) {
  Random r(seed);
  Scene s;
  s.Seed = seed;
  s.World = RandomWorld(r);
  // The eye is at least 1.5 from the origin and the target at most about 0.52 (0.3 on each axis),
  // so the two stay nearly 1 apart and the view direction is well defined.
  const D3DXVECTOR3 eye = r.UnitVector() * r.Uniform(1.5f, 6.0f);
  const D3DXVECTOR3 at(r.Uniform(-0.3f, 0.3f), r.Uniform(-0.3f, 0.3f), r.Uniform(-0.3f, 0.3f));
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXMATRIX view, projection;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The far plane lies 1 to 8 beyond the near one, close enough that either can cut through the
  // mesh and exercise clipping. The aspect ratio is the whole target's, not the viewport's.
  const float zn = r.Uniform(0.2f, 2.0f);
  D3DXMatrixPerspectiveFovLH(&projection, r.Uniform(0.6f, 1.5f),
                             static_cast<float>(s.Width) / static_cast<float>(s.Height), zn,
                             zn + r.Uniform(1.0f, 8.0f));
  s.View = view;
  s.Projection = projection;
  // The corner is drawn first so that the size can be limited to what is left: x = 16 allows
  // widths 48 to 80, and 16 + 80 is the full 96. MinZ stays below MaxZ because their ranges do not
  // meet.
  const DWORD x = static_cast<DWORD>(r.Int(0, 16)), y = static_cast<DWORD>(r.Int(0, 12));
  s.Viewport = {x, y, static_cast<DWORD>(r.Int(48, s.Width - static_cast<int>(x))),
                static_cast<DWORD>(r.Int(36, s.Height - static_cast<int>(y))), r.Uniform(0, 0.3f),
                r.Uniform(0.7f, 1.0f)};
  s.Lighting = r.Chance(0.8f);
  s.NormalizeNormals = r.Chance(0.5f);
  s.DiffuseFromVertex = r.Chance(0.5f);
  // Pack sets the top byte to 0xFF; the mask leaves just the colour.
  s.Ambient = Pack(r.Uniform(0, 0.25f), r.Uniform(0, 0.25f), r.Uniform(0, 0.25f)) & 0x00FFFFFF;
  const DWORD culls[3] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
  s.CullMode = culls[r.Int(0, 2)];
  s.Material.Diffuse = r.Colour(1.0f);
  s.Material.Ambient = r.Colour(1.0f);
  s.Material.Emissive = r.Colour(0.3f);
  s.Material.Specular = r.Colour(1.0f);
  // One scene in five gets an exponent below 1, a range that a plain 1 to 100 draw would miss.
  s.Material.Power = r.Chance(0.2f) ? r.Uniform(0, 1) : r.Uniform(1, 100);
  s.LocalViewer = r.Chance(0.5f);
  const int lights = r.Int(0, 3);
  for (int i = 0; i < lights; ++i) {
    D3DLIGHT8 l{};
    const D3DLIGHTTYPE types[3] = {D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT, D3DLIGHT_SPOT};
    l.Type = types[r.Int(0, 2)];
    l.Diffuse = r.Colour(1.0f);
    l.Ambient = r.Colour(0.3f);
    l.Specular = r.Colour(1.0f);
    const D3DXVECTOR3 position = r.UnitVector() * r.Uniform(0.5f, 3.0f);
    const D3DXVECTOR3 direction = r.UnitVector();
    l.Position = position;
    l.Direction = direction;
    // Far larger than any distance in the scene, so the range cutoff, which OpenGL's lights do not
    // have, plays no part.
    l.Range = 1e6f;
    l.Attenuation0 = r.Uniform(0.5f, 1.5f);
    l.Attenuation1 = r.Uniform(0, 0.3f);
    l.Attenuation2 = r.Uniform(0, 0.1f);
    // A hard-edged cone (Theta = Phi), which both pipelines define the same way.
    l.Theta = l.Phi = r.Uniform(0.6f, 2.6f);
    // With both cone angles equal there is no band between them for the falloff to shape.
    l.Falloff = 1.0f;
    s.Lights.push_back(l);
  }
  // The count is drawn only when the chance succeeds, so scenes with and without planes use the
  // random stream differently from here on.
  const int planes = r.Chance(0.3f) ? r.Int(1, 2) : 0;
  for (int i = 0; i < planes; ++i) {
    const D3DXVECTOR3 n = r.UnitVector();
    // The normal has unit length, so the fourth value is a distance: points with dot(n, p) + w >=
    // 0 are kept. The range leans positive, so the origin is kept more often than cut.
    s.Planes.push_back({n.x, n.y, n.z, r.Uniform(-0.3f, 0.6f)});
  }
  const D3DPRIMITIVETYPE types[3] = {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
  s.Type = types[r.Int(0, 2)];
  const int vertices = r.Int(3, 18);
  for (int i = 0; i < vertices; ++i) {
    // Lengths other than 1 are given only when the device is told to normalise; otherwise the
    // length itself would scale the lighting.
    const D3DXVECTOR3 n = r.UnitVector() * (s.NormalizeNormals ? r.Uniform(0.5f, 2.0f) : 1.0f);
    // Texture coordinates run from -1 to 2, outside 0..1 on both sides, so wrapping is exercised.
    s.Vertices.push_back({r.Uniform(-1.5f, 1.5f), r.Uniform(-1.5f, 1.5f), r.Uniform(-1.5f, 1.5f), n.x, n.y,
                          n.z, Pack(r.Uniform(0, 1), r.Uniform(0, 1), r.Uniform(0, 1)), r.Uniform(-1, 2),
                          r.Uniform(-1, 2)});
  }
  if (r.Chance(0.5f)) {
    const int primitives = r.Int(1, 8);
    // Four primitives take 12 indices as a list but 6 as a strip or fan. Indices are drawn
    // independently, so they may repeat and give triangles without area, or leave vertices unused.
    const int count = s.Type == D3DPT_TRIANGLELIST ? 3 * primitives : primitives + 2;
    for (int i = 0; i < count; ++i) s.Indices.push_back(static_cast<uint16_t>(r.Int(0, vertices - 1)));
    s.Primitives = static_cast<UINT>(primitives);
  } else {
    // Ten vertices make 3 list triangles with one vertex left over, or 8 in a strip or fan. The
    // minimum of three vertices guarantees at least one primitive.
    s.Primitives = static_cast<UINT>(s.Type == D3DPT_TRIANGLELIST ? vertices / 3 : vertices - 2);
  }
  s.Flat = r.Chance(0.25f);
  s.Textured = r.Chance(0.4f);
  if (s.Textured) {
    s.TexGeneration = r.Chance(0.5f) ? r.Int(1, 3) : 0;
    // OpenGL's reflection map always takes the eye at the origin.
    if (s.TexGeneration == 3) s.LocalViewer = true;
    s.TexTransformed = r.Chance(0.5f);
    s.TexMatrix = Identity();
    // Coordinates are row vectors, so the first two columns alone produce u and v, which is all
    // that D3DTTFF_COUNT2 passes on. The other columns stay as in the identity.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 2; ++j) s.TexMatrix.m[i][j] = r.Uniform(-1, 1);
  }
  return s;
}

// Valid for x and y from 0 to 15, where each channel fits its byte. Texel (3, 5) has red 56, green
// 88 and blue 255 - 56 = 199, giving 0xFF3858C7.
DWORD TextureTexel(int x, int y) {
  return 0xFF000000u | static_cast<DWORD>(x * 16 + 8) << 16 | static_cast<DWORD>(y * 16 + 8) << 8 |
         static_cast<DWORD>(255 - (x + y) * 7);
}

// Returns null if creation fails; otherwise the caller owns the texture and must release it. There
// is a single mip level, so no smaller level can be sampled.
IDirect3DTexture8* MakeSceneTexture(IDirect3DDevice8* d) {
  IDirect3DTexture8* texture = nullptr;
  if (FAILED(d->CreateTexture(TextureSize, TextureSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
    return nullptr;
  D3DLOCKED_RECT lr;
  texture->LockRect(0, &lr, nullptr, 0);
  // Pitch is in bytes and may exceed the 64 that 16 texels need, so each row is found by byte
  // offset before the cast.
  for (int y = 0; y < TextureSize; ++y)
    for (int x = 0; x < TextureSize; ++x)
      reinterpret_cast<DWORD*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = TextureTexel(x, y);
  texture->UnlockRect(0);
  return texture;
}

// Triangle t of the result is primitive t of the draw, since triangles without area are kept. Odd
// strip triangles swap their first two vertices to keep the winding: strip 0 1 2 3 gives (0, 1, 2)
// and (2, 1, 3).
std::vector<uint32_t> SceneTriangles(const Scene& s) {
  auto vertex = [&](UINT k) { return s.Indices.empty() ? k : s.Indices[k]; };
  std::vector<uint32_t> out;
  for (UINT i = 0; i < s.Primitives; ++i) {
    UINT a, b, c;
    if (s.Type == D3DPT_TRIANGLELIST) {
      a = 3 * i; b = 3 * i + 1; c = 3 * i + 2;
    } else if (s.Type == D3DPT_TRIANGLEFAN) {
      a = 0; b = i + 1; c = i + 2;
    } else if (i % 2 == 0) {
      a = i; b = i + 1; c = i + 2;
    } else {
      a = i + 1; b = i; c = i + 2;
    }
    out.push_back(vertex(a));
    out.push_back(vertex(b));
    out.push_back(vertex(c));
  }
  return out;
}

// Tied to the vertex order SceneTriangles writes. Direct3D takes a fan's colour from the vertex
// after the shared centre, which is slot 1, and strip triangle i's from vertex i, which the swap
// moves to slot 1 when i is odd.
int FlatVertexOf(const Scene& s, size_t triangle) {
  if (s.Type == D3DPT_TRIANGLEFAN) return 1;
  if (s.Type == D3DPT_TRIANGLESTRIP) return triangle % 2 == 1 ? 1 : 0;
  return 0;
}

Scene WithTriangles(const Scene& scene, const std::vector<uint32_t>& triangles) {
  // The copy keeps all the vertices, so the given numbers still index them, and the camera, lights
  // and states stay as they were.
  Scene s = scene;
  s.Type = D3DPT_TRIANGLELIST;
  s.Indices.assign(triangles.begin(), triangles.end());
  // A list's flat vertex is its first: each triangle turned (keeping its winding) to start there.
  for (size_t t = 0; t * 3 < triangles.size(); ++t)
    if (FlatVertexOf(scene, t) == 1)
      std::rotate(s.Indices.begin() + 3 * t, s.Indices.begin() + 3 * t + 1, s.Indices.begin() + 3 * t + 3);
  s.Primitives = static_cast<UINT>(triangles.size() / 3);
  return s;
}

DWORD CoverageColour(size_t triangle) {
  // Steps of 16 per channel, far apart from anything interpolation or rounding could blur.
  const DWORD k = static_cast<DWORD>(triangle + 1);
  // Numbering from 1 keeps black for the cleared background. Each hex digit of k becomes the high
  // digit of a channel: triangle 0 gives 0xFF100000, and triangle 16 (k = 0x11) gives 0xFF101000.
  // Colours are distinct for the first 4095 triangles.
  return 0xFF000000u | (k & 15) << 20 | ((k >> 4) & 15) << 12 | ((k >> 8) & 15) << 4;
}

// Each triangle gets three vertices of its own, because a vertex shared by two triangles could not
// carry both colours. Transforms, culling, clip planes and viewport are kept, so the same pixels
// are covered as in the scene itself.
Scene AsCoverage(const Scene& scene) {
  Scene s = scene;
  s.Lighting = false;
  s.Textured = false;
  s.Type = D3DPT_TRIANGLELIST;
  // The new vertices are written in drawing order, so the old indices would point at the wrong
  // ones; empty means not indexed.
  s.Indices.clear();
  s.Vertices.clear();
  const std::vector<uint32_t> triangles = SceneTriangles(scene);
  for (size_t i = 0; i < triangles.size(); ++i) {
    SceneVertex v = scene.Vertices[triangles[i]];
    v.color = CoverageColour(i / 3);
    s.Vertices.push_back(v);
  }
  s.Primitives = static_cast<UINT>(triangles.size() / 3);
  return s;
}

std::string Describe(const Scene& s) {
  std::string out;
  // One buffer serves every line, the matrix helper included, so each result must be appended to
  // the text before the next is formatted. snprintf cuts an overlong line short instead of
  // overrunning.
  char line[512];
  auto matrix = [&](const char* name, const D3DMATRIX& m) {
    std::snprintf(line, sizeof(line), "%s [%g %g %g %g | %g %g %g %g | %g %g %g %g | %g %g %g %g]\n", name,
                  m._11, m._12, m._13, m._14, m._21, m._22, m._23, m._24, m._31, m._32, m._33, m._34, m._41,
                  m._42, m._43, m._44);
    out += line;
  };
  std::snprintf(line, sizeof(line), "seed %u: type %d, %u primitives, %s, lighting %d, normalize %d, "
                "diffuse from vertex %d, ambient %06x, cull %u, flat %d, fill mode %u\n",
                s.Seed, static_cast<int>(s.Type), s.Primitives, s.Indices.empty() ? "plain" : "indexed",
                s.Lighting, s.NormalizeNormals, s.DiffuseFromVertex, static_cast<unsigned>(s.Ambient),
                static_cast<unsigned>(s.CullMode), s.Flat, static_cast<unsigned>(s.FillMode));
  out += line;
  matrix("world", s.World);
  matrix("view", s.View);
  matrix("projection", s.Projection);
  if (s.Textured) {
    std::snprintf(line, sizeof(line), "textured, generation %d, transformed %d\n", s.TexGeneration, s.TexTransformed);
    out += line;
    if (s.TexTransformed) matrix("texture", s.TexMatrix);
  }
  std::snprintf(line, sizeof(line), "viewport %u %u %u %u %g %g\n", static_cast<unsigned>(s.Viewport.X),
                static_cast<unsigned>(s.Viewport.Y), static_cast<unsigned>(s.Viewport.Width),
                static_cast<unsigned>(s.Viewport.Height), s.Viewport.MinZ, s.Viewport.MaxZ);
  out += line;
  for (const D3DLIGHT8& l : s.Lights) {
    std::snprintf(line, sizeof(line), "light type %d diffuse (%g %g %g) ambient (%g %g %g) at (%g %g %g) dir (%g %g %g) att (%g %g %g) cone %g\n",
                  static_cast<int>(l.Type), l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Ambient.r, l.Ambient.g,
                  l.Ambient.b, l.Position.x, l.Position.y, l.Position.z, l.Direction.x, l.Direction.y,
                  l.Direction.z, l.Attenuation0, l.Attenuation1, l.Attenuation2, l.Phi);
    out += line;
  }
  for (const auto& p : s.Planes) {
    std::snprintf(line, sizeof(line), "plane (%g %g %g %g)\n", p[0], p[1], p[2], p[3]);
    out += line;
  }
  // Triangles are printed with indices and strip order already resolved, so each line stands
  // alone. %g keeps six significant digits; the seed in the first line is what reproduces exact
  // values.
  const std::vector<uint32_t> triangles = SceneTriangles(s);
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    out += "triangle";
    for (size_t k = 0; k < 3; ++k) {
      const SceneVertex& v = s.Vertices[triangles[i + k]];
      std::snprintf(line, sizeof(line), " (%g %g %g n %g %g %g c %06x t %g %g)", v.x, v.y, v.z, v.nx, v.ny,
                    v.nz, static_cast<unsigned>(v.color & 0xFFFFFF), v.u, v.v);
      out += line;
    }
    out += "\n";
  }
  return out;
}

namespace {
// The vertex states of a scene (transforms, lights, material, lighting states).
void SetVertexStates(IDirect3DDevice8* d, const Scene& s) {
  d->SetRenderState(D3DRS_LIGHTING, s.Lighting);
  d->SetRenderState(D3DRS_NORMALIZENORMALS, s.NormalizeNormals);
  d->SetRenderState(D3DRS_AMBIENT, s.Ambient);
  d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, s.DiffuseFromVertex ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
  // The vertex format carries no specular colour, so it has to come from the material.
  d->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
  d->SetRenderState(D3DRS_LOCALVIEWER, s.LocalViewer);
  d->SetTransform(D3DTS_WORLD, &s.World);
  d->SetTransform(D3DTS_VIEW, &s.View);
  d->SetTransform(D3DTS_PROJECTION, &s.Projection);
  d->SetMaterial(&s.Material);
  // All eight slots are set, not just those in use, so that lights left on by an earlier scene go
  // dark.
  for (DWORD i = 0; i < 8; ++i) d->LightEnable(i, i < s.Lights.size());
  for (size_t i = 0; i < s.Lights.size(); ++i) d->SetLight(static_cast<DWORD>(i), &s.Lights[i]);
}
}  // namespace

std::vector<DWORD> LightWithDevice(IDirect3DDevice8* d, const Scene& s) {
  SetVertexStates(d, s);
  // Must follow SetVertexStates, which sets lighting from the scene: an unlit scene is lit here
  // all the same. Clip planes are switched off too, leaving each vertex to be computed on its own.
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  const UINT count = static_cast<UINT>(s.Vertices.size());
  // Has to match, field for field, the vertex format given for the output buffer below, since the
  // results are copied straight into it.
  struct Lit {
    float x, y, z, rhw;
    DWORD diffuse, specular;
  };
  IDirect3DVertexBuffer8* in = nullptr;
  IDirect3DVertexBuffer8* out = nullptr;
  // System memory lets the processor write the input and read the results back.
  d->CreateVertexBuffer(count * sizeof(SceneVertex), 0, SceneFvf, D3DPOOL_SYSTEMMEM, &in);
  d->CreateVertexBuffer(count * sizeof(Lit), 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, D3DPOOL_SYSTEMMEM,
                        &out);
  BYTE* p = nullptr;
  in->Lock(0, 0, &p, 0);
  std::memcpy(p, s.Vertices.data(), count * sizeof(SceneVertex));
  in->Unlock();
  d->SetVertexShader(SceneFvf);
  d->SetStreamSource(0, in, sizeof(SceneVertex));
  d->ProcessVertices(0, 0, count, out, 0);
  // Unbinding drops the device's reference, so that the Release below can free the buffer.
  d->SetStreamSource(0, nullptr, 0);
  // DrawWithDevice does not set this state itself and relies on finding it off.
  d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  std::vector<DWORD> colours;
  out->Lock(0, 0, &p, D3DLOCK_READONLY);
  for (UINT i = 0; i < count; ++i) {
    Lit v;
    std::memcpy(&v, p + i * sizeof(Lit), sizeof(v));
    // Alpha is the diffuse one alone. The colour channels are added one at a time and capped, so
    // no carry reaches the next channel: 0xC0 + 0x60 = 0x120 becomes 0xFF.
    DWORD sum = v.diffuse & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
      sum |= std::min<DWORD>(((v.diffuse >> shift) & 0xFF) + ((v.specular >> shift) & 0xFF), 255) << shift;
    colours.push_back(sum);
  }
  out->Unlock();
  in->Release();
  out->Release();
  return colours;
}

std::vector<uint32_t> DrawWithDevice(IDirect3DDevice8* d, IDirect3DTexture8* texture, const Scene& s) {
  // Clear is confined to the current viewport, so the full one is set first; otherwise the border
  // around the scene's viewport would keep the previous picture.
  const D3DVIEWPORT8 full{0, 0, static_cast<DWORD>(s.Width), static_cast<DWORD>(s.Height), 0, 1};
  d->SetViewport(&full);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  d->SetViewport(&s.Viewport);
  d->SetTexture(0, s.Textured ? texture : nullptr);
  d->SetTextureStageState(0, D3DTSS_COLOROP, s.Textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, s.Textured ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  // The generation mode occupies the upper 16 bits, so 3 becomes 0x30000. The lower bits stay 0
  // and select the first coordinate set.
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, static_cast<DWORD>(s.TexGeneration) << 16);
  d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, s.TexTransformed ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
  d->SetTransform(D3DTS_TEXTURE0, &s.TexMatrix);
  // Without a depth test, triangles simply cover earlier ones in drawing order, so that order
  // affects the picture.
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  SetVertexStates(d, s);
  d->SetRenderState(D3DRS_CULLMODE, s.CullMode);
  d->SetRenderState(D3DRS_SHADEMODE, s.Flat ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
  d->SetRenderState(D3DRS_FILLMODE, s.FillMode);
  // Bit i enables plane i, so two planes give 3. A scene without planes writes 0, which turns off
  // those of the scene before.
  DWORD planes = 0;
  for (size_t i = 0; i < s.Planes.size(); ++i) {
    d->SetClipPlane(static_cast<DWORD>(i), s.Planes[i].data());
    planes |= 1u << i;
  }
  d->SetRenderState(D3DRS_CLIPPLANEENABLE, planes);
  d->SetVertexShader(SceneFvf);
  d->BeginScene();
  if (s.Indices.empty()) {
    d->DrawPrimitiveUP(s.Type, s.Primitives, s.Vertices.data(), sizeof(SceneVertex));
  } else {
    d->DrawIndexedPrimitiveUP(s.Type, 0, static_cast<UINT>(s.Vertices.size()), s.Primitives, s.Indices.data(),
                              D3DFMT_INDEX16, s.Vertices.data(), sizeof(SceneVertex));
  }
  d->EndScene();
  std::vector<uint32_t> pixels(static_cast<size_t>(s.Width) * s.Height);
  IDirect3DSurface8* back = nullptr;
  // Read before any Present, while the buffer still holds this frame. The back buffer must be
  // lockable, 32 bits per pixel and at least Width by Height, and the reference obtained here is
  // released below.
  d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DLOCKED_RECT lr;
  back->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  for (int y = 0; y < s.Height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch);
    // The top byte is dropped, so unused or alpha bits cannot make equal colours compare as
    // different.
    for (int x = 0; x < s.Width; ++x) pixels[static_cast<size_t>(y) * s.Width + x] = row[x] & 0xFFFFFF;
  }
  back->UnlockRect();
  back->Release();
  return pixels;
}

}  // namespace qm::oracle
