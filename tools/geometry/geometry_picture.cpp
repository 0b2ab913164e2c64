// quillmark-geometry-picture: the benchmarks' lit height field (bench/geometry_scene.h) drawn
// headless through the vertex stage on REF and written as a PNG. The eye is just above the
// field, so it runs from behind the near plane to the horizon; a user clip plane cuts a wedge out
// of it, a texture with camera-space coordinates lies over it and linear fog fades it out.
//
//     build/tools/geometry/quillmark-geometry-picture --output docs/geometry.png
#include <d3d8.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/geometry_scene.h"
#include "platform/bridge/window_bridge.h"
#include "tools/capture/png_writer.h"

namespace {

using qm::bench::MeshVertex;

constexpr D3DCOLOR Background = 0xFF102040;
// View-space depths where the fog begins and where it hides the field.
constexpr float FogStart = 0.8f, FogEnd = 2.6f;

constexpr int Width = 640, Height = 480;

int Fail(const char* what) {
  std::fprintf(stderr, "quillmark-geometry-picture: %s\n", what);
  return 1;
}

// A checkerboard of two greys, 8 x 8 texels, for the camera-space coordinates to show.
IDirect3DTexture8* Checkerboard(IDirect3DDevice8* device) {
  IDirect3DTexture8* texture = nullptr;
  if (FAILED(device->CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture))) return nullptr;
  D3DLOCKED_RECT lr;
  texture->LockRect(0, &lr, nullptr, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      reinterpret_cast<DWORD*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
          ((x / 4 + y / 4) % 2) ? 0xFFFFFFFF : 0xFF8C8C8C;
  texture->UnlockRect(0);
  return texture;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output = "geometry.png";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else {
      std::fprintf(stderr, "usage: quillmark-geometry-picture [--output FILE.png]\n");
      return 2;
    }
  }
  qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!d3d) return Fail("no Direct3D object");
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = Width;
  pp.BackBufferHeight = Height;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = reinterpret_cast<HWND>(0x7200);
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24X8;
  IDirect3DDevice8* device = nullptr;
  if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_REF, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                               &device)))
    return Fail("no device");

  const qm::bench::Mesh mesh = qm::bench::HeightField();
  const qm::bench::Camera camera = qm::bench::MakeCamera(true);
  D3DMATRIX view, projection;
  std::memcpy(&view, camera.View, sizeof(view));
  std::memcpy(&projection, camera.Projection, sizeof(projection));
  projection._11 *= static_cast<float>(qm::bench::SceneWidth) / qm::bench::SceneHeight * Height / Width;
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  for (DWORD i = 0; i < 3; ++i) {
    const qm::bench::SceneLight& s = qm::bench::Lights[i];
    D3DLIGHT8 l{};
    l.Type = static_cast<D3DLIGHTTYPE>(s.Type);
    l.Diffuse = {s.Diffuse[0], s.Diffuse[1], s.Diffuse[2], 1};
    l.Position = {s.Position[0], s.Position[1], s.Position[2]};
    l.Direction = {s.Direction[0], s.Direction[1], s.Direction[2]};
    l.Attenuation0 = s.Attenuation[0];
    l.Attenuation1 = s.Attenuation[1];
    l.Attenuation2 = s.Attenuation[2];
    l.Range = 100;
    // A soft-edged spot here: a hard edge lit per vertex shows the mesh's rows as steps.
    l.Phi = s.Cone;
    l.Theta = s.Cone * 0.5f;
    l.Falloff = 1;
    device->SetLight(i, &l);
    device->LightEnable(i, TRUE);
  }
  D3DMATERIAL8 material{};
  material.Diffuse = material.Ambient = {1, 1, 1, 1};
  device->SetMaterial(&material);
  device->SetRenderState(D3DRS_AMBIENT, 0x00303030);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // A user clip plane cuts the field's left front away: kept where x + 0.6 z + 0.4 >= 0.
  const float plane[4] = {1, 0, 0.6f, 0.4f};
  device->SetClipPlane(0, plane);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  // The checkerboard in camera-space x and z, two squares a unit.
  IDirect3DTexture8* texture = Checkerboard(device);
  if (!texture) return Fail("no texture");
  D3DMATRIX scale{};
  scale._11 = 0.5f;
  scale._32 = 0.5f;
  scale._44 = 1;
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device->SetTransform(D3DTS_TEXTURE0, &scale);
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
  // Linear vertex fog towards the background colour, so the field fades into the distance.
  auto asDword = [](float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
  };
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGCOLOR, Background);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGSTART, asDword(FogStart));
  device->SetRenderState(D3DRS_FOGEND, asDword(FogEnd));

  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
  device->BeginScene();
  const HRESULT drawn = device->DrawIndexedPrimitiveUP(
      D3DPT_TRIANGLELIST, 0, static_cast<UINT>(mesh.Vertices.size()), static_cast<UINT>(mesh.Indices.size() / 3),
      mesh.Indices.data(), D3DFMT_INDEX32, mesh.Vertices.data(), sizeof(MeshVertex));
  device->EndScene();
  if (FAILED(drawn)) return Fail("the draw was refused");

  std::vector<uint32_t> pixels(static_cast<size_t>(Width) * Height);
  IDirect3DSurface8* back = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DLOCKED_RECT lr;
  back->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  for (int y = 0; y < Height; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * Width], static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch,
                Width * 4);
  back->UnlockRect();
  back->Release();
  device->SetTexture(0, nullptr);
  texture->Release();
  device->Release();
  d3d->Release();
  qm::bridge::OverrideWindowBridge(nullptr);
  std::string error;
  if (!qm::capture::WritePng(output, pixels.data(), Width, Height, &error)) return Fail(error.c_str());
  return 0;
}
