// The vertex stage and the frames it feeds, at 1024 x 768 on the headless window bridge, one HAL
// worker (the /1):
//
//   Geometry/Transform+Light/HAL/1   a frame of the lit, indexed height field (100,172
//                                    vertices, 199,080 triangles, three lights) seen from above
//   Geometry/Clip/HAL/1              the same field from just over it, crossing the near plane
//   Geometry/VertexStage/1           the vertex stage alone: ProcessVertices of the 100,172 lit
//                                    vertices (transform, three lights, clip codes)
//   .../REF                          the frames on the reference back end
//
// vertices/s counts the vertices the vertex stage processed. bench/gl_geometry.cpp draws the same
// frames through OpenGL (README: how to run both).
#include <benchmark/benchmark.h>

#include <d3d8.h>

#include <cstring>

#include "bench/geometry_scene.h"
#include "platform/d3d8/test_seams.h"
#include "platform/bridge/window_bridge.h"

namespace {

using qm::bench::Mesh;
using qm::bench::MeshVertex;

// Measures how fast lit, indexed geometry passes through the device, either as whole presented
// frames or as vertex processing alone. GeometryDevice loads the mesh, camera, lights and fixed
// states once in its constructor, so the timed loops only clear, draw and present, or call
// ProcessVertices. Both paths read the stream, transforms and lights bound there, and a state
// changed later would alter what they measure. The bridge and the worker count are global
// settings, which the destructor resets after the device is released.
constexpr DWORD MeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

struct GeometryDevice {
  IDirect3D8* D3D = nullptr;
  IDirect3DDevice8* Device = nullptr;
  IDirect3DVertexBuffer8* Vertices = nullptr;
  IDirect3DVertexBuffer8* Processed = nullptr;
  IDirect3DIndexBuffer8* Indices = nullptr;
  HWND Window = reinterpret_cast<HWND>(0x7100);
  // Taken from the mesh in the constructor; they size the buffers and draw calls, and VertexCount
  // also feeds the vertices/s counter.
  UINT VertexCount = 0, TriangleCount = 0;

  GeometryDevice(D3DDEVTYPE type, bool crossingNear) {
    qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
    // Has to precede CreateDevice, because the worker count is read when the device is made.
    qm::seams::SetHalWorkerCount(1);
    D3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = qm::bench::SceneWidth;
    pp.BackBufferHeight = qm::bench::SceneHeight;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = Window;
    pp.Windowed = TRUE;
    D3D->CreateDevice(0, type, Window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &Device);
    const Mesh mesh = qm::bench::HeightField();
    VertexCount = static_cast<UINT>(mesh.Vertices.size());
    TriangleCount = static_cast<UINT>(mesh.Indices.size() / 3);
    const UINT vertexBytes = VertexCount * sizeof(MeshVertex);
    Device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, MeshFvf, D3DPOOL_MANAGED, &Vertices);
    // 24 bytes a vertex: 16 for the transformed position with its rhw, 4 for diffuse and 4 for
    // specular. This is the output of ProcessVertices and is never drawn.
    Device->CreateVertexBuffer(VertexCount * 24, 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR,
                               D3DPOOL_SYSTEMMEM, &Processed);
    // 32-bit indices are needed because 100,172 vertices exceed the 65,536 that 16 bits can
    // address. The 4 here and in the copy below is the size of one index.
    Device->CreateIndexBuffer(static_cast<UINT>(mesh.Indices.size() * 4), D3DUSAGE_WRITEONLY, D3DFMT_INDEX32,
                              D3DPOOL_MANAGED, &Indices);
    BYTE* p = nullptr;
    Vertices->Lock(0, 0, &p, 0);
    std::memcpy(p, mesh.Vertices.data(), vertexBytes);
    Vertices->Unlock();
    Indices->Lock(0, 0, &p, 0);
    std::memcpy(p, mesh.Indices.data(), mesh.Indices.size() * 4);
    Indices->Unlock();

    const qm::bench::Camera camera = qm::bench::MakeCamera(crossingNear);
    D3DMATRIX view, projection;
    // A raw byte copy, so the camera must store its matrices in D3DMATRIX's own layout. No world
    // matrix is set, which leaves the default identity: mesh positions are already world
    // positions.
    std::memcpy(&view, camera.View, sizeof(view));
    std::memcpy(&projection, camera.Projection, sizeof(projection));
    Device->SetTransform(D3DTS_VIEW, &view);
    Device->SetTransform(D3DTS_PROJECTION, &projection);
    for (DWORD i = 0; i < 3; ++i) {
      const qm::bench::SceneLight& s = qm::bench::Lights[i];
      D3DLIGHT8 l{};
      // A plain cast, so the scene's type numbers must equal the D3DLIGHTTYPE values.
      l.Type = static_cast<D3DLIGHTTYPE>(s.Type);
      l.Diffuse = {s.Diffuse[0], s.Diffuse[1], s.Diffuse[2], 1};
      l.Position = {s.Position[0], s.Position[1], s.Position[2]};
      l.Direction = {s.Direction[0], s.Direction[1], s.Direction[2]};
      l.Attenuation0 = s.Attenuation[0];
      l.Attenuation1 = s.Attenuation[1];
      l.Attenuation2 = s.Attenuation[2];
      l.Range = 100;
      // Equal inner and outer angles give a spotlight a hard edge: there is no band between them
      // for Falloff to shape. Other light types ignore these fields.
      l.Theta = l.Phi = s.Cone;
      l.Falloff = 1;
      Device->SetLight(i, &l);
      Device->LightEnable(i, TRUE);
    }
    // Zero-initialised, so specular and emissive add nothing. The white ambient passes the scene's
    // ambient through unscaled, 0x20 per channel.
    D3DMATERIAL8 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    Device->SetMaterial(&material);
    Device->SetRenderState(D3DRS_AMBIENT, 0x00202020);
    // Without culling, triangles are kept whichever way they wind, so the raster load does not
    // depend on the mesh's winding.
    Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The device was created without a depth buffer, so triangles land in index order and Frame
    // clears colour only.
    Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Stage 0 passes the lit vertex colour straight through, with no texture work to blur the
    // geometry cost.
    Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // MeshFvf, the stride on the next line and MeshVertex must describe the same bytes; changing
    // one alone makes the vertex stage misread the mesh.
    Device->SetVertexShader(MeshFvf);
    Device->SetStreamSource(0, Vertices, sizeof(MeshVertex));
    Device->SetIndices(Indices, 0);
  }

  ~GeometryDevice() {
    // Drops the device's references to the bound buffers before they are released.
    Device->SetStreamSource(0, nullptr, 0);
    Device->SetIndices(nullptr, 0);
    Indices->Release();
    Processed->Release();
    Vertices->Release();
    Device->Release();
    D3D->Release();
    // Zero hands the choice of worker count back to the back end, so benchmarks that run later do
    // not inherit the single worker.
    qm::seams::SetHalWorkerCount(0);
    qm::bridge::OverrideWindowBridge(nullptr);
  }

  void Frame() {
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102040, 1.0f, 0);
    Device->BeginScene();
    Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, VertexCount, 0, TriangleCount);
    Device->EndScene();
    // Present waits for the back end: the frame is done when it returns.
    Device->Present(nullptr, nullptr, nullptr, nullptr);
  }
};

void Frames(benchmark::State& state, D3DDEVTYPE type, bool crossingNear) {
  GeometryDevice g(type, crossingNear);
  for (auto _ : state) g.Frame();
  // kIsRate divides the total by the measured time: 100 iterations in 2 seconds would report
  // 100,172 x 100 / 2, about 5 million a second.
  state.counters["vertices/s"] =
      benchmark::Counter(static_cast<double>(g.VertexCount) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_TransformLightHal(benchmark::State& state) { Frames(state, D3DDEVTYPE_HAL, false); }
void BM_TransformLightRef(benchmark::State& state) { Frames(state, D3DDEVTYPE_REF, false); }
void BM_ClipHal(benchmark::State& state) { Frames(state, D3DDEVTYPE_HAL, true); }
void BM_ClipRef(benchmark::State& state) { Frames(state, D3DDEVTYPE_REF, true); }

void BM_VertexStage(benchmark::State& state) {
  GeometryDevice g(D3DDEVTYPE_HAL, false);
  // Reads from the bound stream and writes to Processed, both from vertex 0. No scene, clear or
  // Present is involved, so rasterising stays out of the time.
  for (auto _ : state) g.Device->ProcessVertices(0, 0, g.VertexCount, g.Processed, 0);
  state.counters["vertices/s"] =
      benchmark::Counter(static_cast<double>(g.VertexCount) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TransformLightHal)->Name("Geometry/Transform+Light/HAL/1")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipHal)->Name("Geometry/Clip/HAL/1")->Unit(benchmark::kMillisecond);
// A fixed count of 3 replaces the library's own search for an iteration count, which bounds the
// run time of the REF frames.
BENCHMARK(BM_TransformLightRef)->Name("Geometry/Transform+Light/REF")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClipRef)->Name("Geometry/Clip/REF")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VertexStage)->Name("Geometry/VertexStage/1")->Unit(benchmark::kMillisecond);

}  // namespace
