// The scene's device side: buffers from the procedural meshes, the lights and materials, and a
// frame drawn from a table of objects.
#include "samples/scene/scene_renderer.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "samples/scene/scene_geometry.h"
#include "samples/scene/scene_texture.h"
#include "util/d3d_util.h"
#include "util/dx_util.h"

namespace qm::scene {

namespace {

// The meshes' slots in the renderer.
constexpr int TerrainMesh = 0, SphereMesh = 1, TorusMesh = 2;

constexpr float TerrainSide = 80.0f;
constexpr int TerrainCells = 64;
constexpr float TerrainRepeats = 16.0f;  // the texture across the terrain: far fields need its mips

D3DCOLORVALUE Rgba(float r, float g, float b, float a = 1.0f) { return D3DCOLORVALUE{r, g, b, a}; }

D3DMATERIAL8 MakeMaterial(D3DCOLORVALUE diffuse, D3DCOLORVALUE specular, float power, D3DCOLORVALUE emissive) {
  D3DMATERIAL8 material;
  std::memset(&material, 0, sizeof(material));
  material.Diffuse = diffuse;
  material.Ambient = diffuse;
  material.Specular = specular;
  material.Emissive = emissive;
  material.Power = power;
  return material;
}

enum class Placement { Origin, OnGround, Torus, PointLightMarker };

// One object of the frame: which mesh, where (the origin, resting on the ground, or moving), its
// material, and whether the stone texture covers it.
struct SceneObject {
  int Mesh;
  Placement Place;
  float X, Z, Scale;  // an object on the ground rests on the terrain at (X, Z); Scale is its radius
  D3DMATERIAL8 Material;
  bool Textured;
};

const D3DCOLORVALUE Black = Rgba(0, 0, 0);
const D3DCOLORVALUE White = Rgba(1, 1, 1);

const SceneObject Objects[] = {
    {TerrainMesh, Placement::Origin, 0, 0, 1, MakeMaterial(Rgba(0.9f, 0.9f, 0.85f), Rgba(0.15f, 0.15f, 0.15f), 8, Black), true},
    {SphereMesh, Placement::OnGround, -6, 1, 1.6f, MakeMaterial(Rgba(0.9f, 0.25f, 0.2f), White, 40, Black), true},
    {SphereMesh, Placement::OnGround, 7, 6, 1.2f, MakeMaterial(Rgba(0.25f, 0.4f, 0.95f), White, 60, Black), false},
    {TorusMesh, Placement::Torus, 0, 4, 1, MakeMaterial(Rgba(0.85f, 0.65f, 0.2f), Rgba(1, 0.9f, 0.6f), 25, Black), false},
    {SphereMesh, Placement::PointLightMarker, 0, 0, 0.3f, MakeMaterial(Black, Black, 1, Rgba(1, 0.85f, 0.5f)), false},
};

DWORD FloatState(float value) { return std::bit_cast<DWORD>(value); }

struct RenderStateEntry {
  D3DRENDERSTATETYPE State;
  DWORD Value;
};

// Set after every reset; the four switchable ones follow in ApplyOptions.
const RenderStateEntry ResetRenderStates[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_SPECULARENABLE, TRUE},
    {D3DRS_NORMALIZENORMALS, TRUE},  // the world matrices scale the unit sphere
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_AMBIENT, 0x00404848},
    {D3DRS_DITHERENABLE, TRUE},
    {D3DRS_FOGCOLOR, SkyColor},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
    {D3DRS_FOGSTART, FloatState(FogStart)},
    {D3DRS_FOGEND, FloatState(FogEnd)},
};

D3DLIGHT8 MakeLight(D3DLIGHTTYPE type, D3DCOLORVALUE diffuse, D3DCOLORVALUE specular) {
  D3DLIGHT8 light;
  std::memset(&light, 0, sizeof(light));
  light.Type = type;
  light.Diffuse = diffuse;
  light.Specular = specular;
  light.Range = 60.0f;
  light.Attenuation0 = 1.0f;
  return light;
}

template <typename T>
HRESULT FillBuffer(T* buffer, const void* data, UINT bytes) {
  BYTE* target = nullptr;
  HRESULT hr = buffer->Lock(0, bytes, &target, 0);
  if (FAILED(hr)) return hr;
  std::memcpy(target, data, bytes);
  return buffer->Unlock();
}

}  // namespace

D3DXVECTOR3 PointLightPosition(float t) {
  const float angle = 2.0f * D3DX_PI * t / 9.0f;
  return D3DXVECTOR3(10.0f * std::cos(angle), 3.5f, 3.0f + 10.0f * std::sin(angle));
}

float TorusAngle(float t) { return 0.6f * t; }

SceneRenderer::~SceneRenderer() { DestroyDeviceResources(); }

HRESULT SceneRenderer::CreateDeviceResources(IDirect3DDevice8* device) {
  DestroyDeviceResources();
  if (!device) return D3DERR_INVALIDCALL;
  Device = device;
  Device->AddRef();

  // In the order of the slots.
  const MeshData data[MeshCount] = {
      MakeTerrain(TerrainCells, TerrainSide, TerrainRepeats),
      MakeSphere(32, 20, 1.0f),
      MakeTorus(40, 16, 2.2f, 0.6f),
  };
  HRESULT hr = D3D_OK;
  for (int i = 0; i < MeshCount && SUCCEEDED(hr); ++i) {
    Mesh& mesh = Meshes[i];
    const UINT vertexBytes = static_cast<UINT>(data[i].Vertices.size() * sizeof(SceneVertex));
    const UINT indexBytes = static_cast<UINT>(data[i].Indices.size() * sizeof(uint16_t));
    hr = Device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, SceneVertexFvf, D3DPOOL_MANAGED, &mesh.Vertices);
    if (SUCCEEDED(hr)) hr = FillBuffer(mesh.Vertices, data[i].Vertices.data(), vertexBytes);
    if (SUCCEEDED(hr))
      hr = Device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &mesh.Indices);
    if (SUCCEEDED(hr)) hr = FillBuffer(mesh.Indices, data[i].Indices.data(), indexBytes);
    mesh.VertexCount = static_cast<UINT>(data[i].Vertices.size());
    mesh.TriangleCount = static_cast<UINT>(data[i].Indices.size() / 3);
  }
  if (SUCCEEDED(hr)) hr = CreateSceneTexture(Device, &Texture);
  if (FAILED(hr)) DestroyDeviceResources();
  return hr;
}

void SceneRenderer::DestroyDeviceResources() {
  for (Mesh& mesh : Meshes) {
    ReleaseAndClear(mesh.Vertices);
    ReleaseAndClear(mesh.Indices);
    mesh = Mesh{};
  }
  ReleaseAndClear(Texture);
  ReleaseAndClear(Device);
}

HRESULT SceneRenderer::CreateResetResources(UINT width, UINT height, const SceneOptions& options) {
  if (!Device) return S_OK;
  for (const RenderStateEntry& entry : ResetRenderStates) Device->SetRenderState(entry.State, entry.Value);

  Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  Device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  Device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  Device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  Device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);

  // A warm sun from the upper left behind the viewer, the point light's orange, a cool spot.
  D3DLIGHT8 sun = MakeLight(D3DLIGHT_DIRECTIONAL, Rgba(0.75f, 0.72f, 0.65f), Rgba(0.8f, 0.8f, 0.8f));
  sun.Direction = D3DXVECTOR3(0.45f, -0.8f, 0.4f);
  D3DLIGHT8 point = MakeLight(D3DLIGHT_POINT, Rgba(1.0f, 0.6f, 0.3f), Rgba(1.0f, 0.8f, 0.6f));
  point.Attenuation0 = 0.2f;
  point.Attenuation1 = 0.08f;
  point.Range = 30.0f;
  D3DLIGHT8 spot = MakeLight(D3DLIGHT_SPOT, Rgba(0.35f, 0.5f, 1.0f), Rgba(0.5f, 0.6f, 1.0f));
  spot.Position = D3DXVECTOR3(-14.0f, 16.0f, -6.0f);
  D3DXVECTOR3 toMiddle(14.0f, -16.0f, 10.0f);
  D3DXVec3Normalize(&toMiddle, &toMiddle);
  spot.Direction = toMiddle;
  spot.Theta = 0.25f;
  spot.Phi = 0.6f;
  spot.Falloff = 1.0f;
  const D3DLIGHT8 lights[LightCount] = {sun, point, spot};
  for (DWORD i = 0; i < LightCount; ++i) {
    Device->SetLight(i, &lights[i]);
    Device->LightEnable(i, TRUE);
  }

  // A back buffer of no height has no aspect ratio; a square one keeps the matrix finite.
  const float aspect = height ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4.0f, aspect, NearPlane, FarPlane);
  Device->SetTransform(D3DTS_PROJECTION, &projection);

  ApplyOptions(options);
  return S_OK;
}

void SceneRenderer::ApplyOptions(const SceneOptions& options) {
  if (!Device) return;
  Device->SetRenderState(D3DRS_FILLMODE, options.Wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
  Device->SetRenderState(D3DRS_FOGENABLE, options.Fog ? TRUE : FALSE);
  Device->SetRenderState(D3DRS_LIGHTING, options.Lighting ? TRUE : FALSE);
  Device->SetTextureStageState(0, D3DTSS_MIPFILTER, options.MipFilter ? D3DTEXF_LINEAR : D3DTEXF_NONE);
}

HRESULT SceneRenderer::Draw(const D3DXMATRIX& view, float t) {
  if (!Device || !Texture) return S_OK;
  Device->SetTransform(D3DTS_VIEW, &view);
  // Every mesh has the one vertex format; the text drawn after the scene sets its own.
  Device->SetVertexShader(SceneVertexFvf);

  // The point light moves; the rest of the lights were set at the reset.
  D3DLIGHT8 point;
  if (SUCCEEDED(Device->GetLight(PointLight, &point))) {
    point.Position = PointLightPosition(t);
    Device->SetLight(PointLight, &point);
  }

  HRESULT result = S_OK;
  for (const SceneObject& object : Objects) {
    D3DXMATRIX world, scale, turn, tilt;
    D3DXMatrixScaling(&scale, object.Scale, object.Scale, object.Scale);
    switch (object.Place) {
      case Placement::Origin:
        MatrixIdentity(world);
        break;
      case Placement::OnGround:
        D3DXMatrixTranslation(&world, object.X, TerrainHeight(object.X, object.Z) + object.Scale, object.Z);
        break;
      case Placement::Torus:
        D3DXMatrixTranslation(&world, object.X, 5.0f, object.Z);
        D3DXMatrixRotationX(&tilt, 0.6f);
        D3DXMatrixRotationY(&turn, TorusAngle(t));
        D3DXMatrixMultiply(&world, &tilt, &world);
        D3DXMatrixMultiply(&world, &turn, &world);
        break;
      case Placement::PointLightMarker: {
        const D3DXVECTOR3 at = PointLightPosition(t);
        D3DXMatrixTranslation(&world, at.x, at.y, at.z);
        break;
      }
    }
    D3DXMatrixMultiply(&world, &scale, &world);
    Device->SetTransform(D3DTS_WORLD, &world);
    Device->SetMaterial(&object.Material);
    Device->SetTexture(0, object.Textured ? Texture : nullptr);
    Device->SetTextureStageState(0, D3DTSS_COLOROP, object.Textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);

    const Mesh& mesh = Meshes[object.Mesh];
    Device->SetStreamSource(0, mesh.Vertices, sizeof(SceneVertex));
    Device->SetIndices(mesh.Indices, 0);
    // A refused draw leaves that object out; the rest of the frame is still drawn.
    const HRESULT hr = Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, mesh.VertexCount, 0, mesh.TriangleCount);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  // The buffers and the texture stay referenced by the device only while drawn.
  Device->SetTexture(0, nullptr);
  Device->SetStreamSource(0, nullptr, 0);
  Device->SetIndices(nullptr, 0);
  return result;
}

}  // namespace qm::scene
