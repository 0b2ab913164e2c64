// The demo's frame on REF and on HAL, two ways.
//
// Through IDirect3DDevice8 with the real fonts (DemoFrame/...): the demo's three fonts (48-point
// Arial atlas font, 48-point Arial Dot3 font, 12-point bold Arial), its eight texts at their
// places and colours, Clear to EndScene, then a read lock of the back buffer so that every pixel
// has been written when an iteration ends (no Present).
//
//   DemoFrame/REF               the reference device
//   DemoFrame/HAL/1             the HAL device drawing on one thread
//   DemoFrame/HAL/0             the HAL device with one worker per hardware thread
//   DemoFrame/HAL/Auto          the HAL device with the worker count left to it, as the program
//                               runs it (the calling thread alone for a frame of this size)
//   DemoFrame/HAL/0/Paced       the same with an untimed millisecond between frames, in which
//                               idle workers go to sleep (as between the program's frames)
//   DemoFrame/HAL/1/Paced       one thread, paced likewise
//   DemoFrame/HAL/1/1920x1080   the same texts on a full-HD back buffer, one thread
//   DemoFrame/HAL/0/LocksWait   HAL/0 with every vertex buffer lock waiting for the drawing
//                               queued before it (what copying the vertices at DrawPrimitive
//                               saves over waiting at a D3DLOCK_DISCARD lock)
//
// At the raster back-end level (SyntheticFrame/...), without the API layer, from a synthetic
// layout: 760 x 265 X8R8G8B8, a full clear to 0x00008800, one line of the atlas font (1024 x 1024 A4R4G4B4 atlas, alpha test,
// blending), two Dot3 lines (1024 x 1024 A8R8G8B8 normal map, DOTPRODUCT3 then MODULATE), five
// lines of the 12-point font (256 x 256 A4R4G4B4 atlas); about 220 glyph quads sent in batches of
// at most 50 characters as the fonts send them. The atlases are synthetic (a deterministic
// coverage pattern with about half of each cell inked). Finish() is inside the timed loop, so
// every pixel of the frame is written when an iteration ends.
//
//   SyntheticFrame/REF, SyntheticFrame/HAL/1, SyntheticFrame/HAL/0, SyntheticFrame/HAL/1/1920x1080
//   SyntheticFrame/HAL/1/Deferred    one thread, queueing until Finish() and drawing the frame as
//                                    one strip instead of drawing at submission
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <d3d8.h>
#include <d3dx8.h>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/hal/hal_backend.h"
#include "platform/d3d8/test_seams.h"
#include "platform/bridge/window_bridge.h"
#include "text/d3d_font.h"
#include "text/d3d_font_dot3.h"

namespace {

using namespace qm::raster;

// A worker count for the device frames: one per hardware thread, asked for explicitly (0 leaves
// the choice to the back end).
constexpr int kAllThreads = -1;

constexpr int kWidth = 760, kHeight = 265, kAtlas = 1024, kSmallAtlas = 256;

// Glyph cells in the atlas: a grid of cells of the given size.
struct Font {
  float CellW, CellH;   // pixels on screen = texels in the atlas
  int Row;              // atlas row band the cells come from
  int AtlasSize;        // texels per side of the font's atlas
  bool Small;           // drawn from the small font's atlas
};

struct Line {
  const Font* FontUsed;
  float X, Y;
  uint32_t Color;
  const char* Text;
  bool Dot3;
};

struct Scene {
  std::vector<uint8_t> Pixels;
  std::vector<uint16_t> Atlas;       // A4R4G4B4
  std::vector<uint16_t> SmallAtlas;  // A4R4G4B4, the 12-point font's
  std::vector<uint32_t> NormalMap;   // A8R8G8B8
  qm::raster::Target Frame;
  TextureView AtlasView, NormalView, SmallView;
  DrawState AtlasState, Dot3State, SmallState;

  Scene(int width, int height) {
    Pixels.assign(size_t(width) * height * 4, 0);
    Frame.Color = {Pixels.data(), width, height, width * 4, FormatX8R8G8B8, 1, 0};
    // Coverage: rings and strokes so that about half of each cell is ink, with soft edges.
    Atlas.resize(size_t(kAtlas) * kAtlas);
    NormalMap.resize(size_t(kAtlas) * kAtlas);
    for (int y = 0; y < kAtlas; ++y) {
      for (int x = 0; x < kAtlas; ++x) {
        const int v = ((x * 7 + y * 3) ^ (x * y)) & 31;
        const uint32_t a = v < 12 ? 15u : (v < 16 ? uint32_t(v - 12) * 4 : 0u);
        Atlas[size_t(y) * kAtlas + x] = uint16_t(a << 12 | 0x0FFF);
        const uint32_t nx = uint32_t(128 + ((x * 13) & 63) - 32), ny = uint32_t(128 + ((y * 11) & 63) - 32);
        NormalMap[size_t(y) * kAtlas + x] = (a ? 0xFF000000u : 0u) | nx << 16 | ny << 8 | 0xE0;
      }
    }
    SmallAtlas.resize(size_t(kSmallAtlas) * kSmallAtlas);
    for (size_t i = 0; i < SmallAtlas.size(); ++i) SmallAtlas[i] = Atlas[(i / kSmallAtlas) * kAtlas + i % kSmallAtlas];
    SmallView = {reinterpret_cast<const uint8_t*>(SmallAtlas.data()), kSmallAtlas, kSmallAtlas, kSmallAtlas * 2,
                 FormatA4R4G4B4};
    AtlasView = {reinterpret_cast<const uint8_t*>(Atlas.data()), kAtlas, kAtlas, kAtlas * 2, FormatA4R4G4B4};
    NormalView = {reinterpret_cast<const uint8_t*>(NormalMap.data()), kAtlas, kAtlas, kAtlas * 4, FormatA8R8G8B8};

    // The atlas font's block.
    AtlasState.AlphaBlendEnable = true;
    AtlasState.SrcBlend = BlendSrcAlpha;
    AtlasState.DestBlend = BlendInvSrcAlpha;
    AtlasState.AlphaTestEnable = true;
    AtlasState.AlphaRef = 8;
    AtlasState.AlphaFunc = CmpGreaterEqual;
    AtlasState.DitherEnable = true;
    StageState& s0 = AtlasState.Stages[0];
    s0.ColorOp = TopModulate;
    s0.ColorArg1 = TaTexture;
    s0.ColorArg2 = TaDiffuse;
    s0.AlphaOp = TopModulate;
    s0.AlphaArg1 = TaTexture;
    s0.AlphaArg2 = TaDiffuse;
    s0.Texture = AtlasView;
    AtlasState.Stages[1].ColorOp = AtlasState.Stages[1].AlphaOp = TopDisable;

    SmallState = AtlasState;
    SmallState.Stages[0].Texture = SmallView;

    // The Dot3 font's block.
    Dot3State.AlphaBlendEnable = true;
    Dot3State.SrcBlend = BlendSrcAlpha;
    Dot3State.DestBlend = BlendInvSrcAlpha;
    Dot3State.DitherEnable = true;
    Dot3State.TextureFactor = 0xFFB0A0E0;
    StageState& d0 = Dot3State.Stages[0];
    d0.ColorOp = TopDotProduct3;
    d0.ColorArg1 = TaTexture;
    d0.ColorArg2 = TaTFactor;
    d0.AlphaOp = TopSelectArg1;
    d0.AlphaArg1 = TaTexture;
    d0.Texture = NormalView;
    StageState& d1 = Dot3State.Stages[1];
    d1.ColorOp = TopModulate;
    d1.ColorArg1 = TaDiffuse;
    d1.ColorArg2 = TaCurrent;
    d1.AlphaOp = TopModulate;
    d1.AlphaArg1 = TaTexture;
    d1.AlphaArg2 = TaCurrent;
    d1.TexCoordIndex = 0;
    d1.Texture = NormalView;
    Dot3State.Stages[2].ColorOp = Dot3State.Stages[2].AlphaOp = TopDisable;
  }
};

const Font kLarge{30, 56, 0, kAtlas, false};
const Font kSmall{9, 19, 0, kSmallAtlas, true};

const Line kLines[] = {
    {&kLarge, 20, 75, 0xFFFF0000, "CD3DFont.DrawText", false},
    {&kLarge, 20, 135, 0xFF0000FF, "TD3DFontDot3.DrawText", true},
    {&kLarge, 20, 190, 0xFFA0D500, "www.quillmark.example", true},
    {&kSmall, 2, 0, 0xFFFFFF00, "D3DDEVTYPE_REF 760x265 X8R8G8B8 60.00 fps", false},
    {&kSmall, 5, 20, 0xFFFFFFFF, "F\nX\nA / Z", false},
    {&kSmall, 45, 20, 0xFFFFFF00, "- Choose different font\n- Modulate 2X\n- Modify color hue of lowest text", false},
    {&kSmall, 305, 20, 0xFFFFFFFF, "D\nC", false},
    {&kSmall, 320, 20, 0xFFFFFF00, "- Switch Bumped / \"normal texture\" view\n- Blend to Black / Back buffer", false},
};

// The fonts' quad: two triangles, corners half a pixel outside the cell.
void AppendQuad(std::vector<Vertex>& out, float x, float y, float w, float h, uint32_t color, float l,
                float t, float r, float b) {
  auto v = [&](float vx, float vy, float u, float vv) {
    Vertex vert;
    vert.X = vx;
    vert.Y = vy;
    vert.Z = 0.9f;
    vert.Rhw = 1.0f;
    vert.Diffuse = color;
    vert.Tex[0][0] = u;
    vert.Tex[0][1] = vv;
    out.push_back(vert);
  };
  v(x - 0.5f, y + h - 0.5f, l, b);
  v(x - 0.5f, y - 0.5f, l, t);
  v(x + w - 0.5f, y + h - 0.5f, r, b);
  v(x + w - 0.5f, y - 0.5f, r, t);
  v(x + w - 0.5f, y + h - 0.5f, r, b);
  v(x - 0.5f, y - 0.5f, l, t);
}

int DrawLine(Backend& backend, const Scene& scene, const Line& line, std::vector<Vertex>& batch) {
  const Font& f = *line.FontUsed;
  const DrawState& state = line.Dot3 ? scene.Dot3State : (f.Small ? scene.SmallState : scene.AtlasState);
  float x = line.X, y = line.Y;
  int quads = 0;
  batch.clear();
  for (const char* p = line.Text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      x = line.X;
      y += f.CellH;
      continue;
    }
    if (c < 32) continue;
    if (c != ' ') {
      const float atlas = float(f.AtlasSize);
      const int cellsPerRow = int(atlas / f.CellW);
      const int index = c - 32;
      const float cx = float(index % cellsPerRow) * f.CellW, cy = float(f.Row) + float(index / cellsPerRow) * f.CellH;
      AppendQuad(batch, x, y, f.CellW, f.CellH, line.Color, cx / atlas, cy / atlas, (cx + f.CellW) / atlas,
                 (cy + f.CellH) / atlas);
      ++quads;
      if (batch.size() >= 300) {
        backend.DrawTriangleList(scene.Frame, state, batch.data(), int(batch.size()));
        batch.clear();
      }
    }
    x += f.CellW;
  }
  if (!batch.empty()) backend.DrawTriangleList(scene.Frame, state, batch.data(), int(batch.size()));
  return quads;
}

void SyntheticFrame(benchmark::State& st, std::unique_ptr<Backend> (*make)(), int width, int height) {
  Scene scene(width, height);
  std::unique_ptr<Backend> backend = make();
  std::vector<Vertex> batch;
  batch.reserve(300);
  int quads = 0;
  for (auto _ : st) {
    backend->Clear(scene.Frame, ClearTarget, 0x00008800, 1.0f, 0, nullptr, 0);
    quads = 0;
    for (const Line& line : kLines) quads += DrawLine(*backend, scene, line, batch);
    backend->Finish();
    benchmark::DoNotOptimize(scene.Pixels.data());
  }
  st.counters["quads"] = quads;
}

std::unique_ptr<Backend> MakeRef() { return CreateReferenceBackend(); }
std::unique_ptr<Backend> MakeHal1() { return CreateHalBackend(1); }
std::unique_ptr<Backend> MakeHalAll() { return CreateHalBackend(0); }
std::unique_ptr<Backend> MakeHalDeferred() {
  hal::HalOptions options;
  options.Workers = 1;
  options.Immediate = false;
  return std::make_unique<hal::HalBackend>(options);
}

// Names with slashes, so registered by hand.
const bool kRegistered = [] {
  struct Entry {
    const char* Name;
    std::unique_ptr<Backend> (*Make)();
    int Width, Height;
  };
  static const Entry kEntries[] = {
      {"SyntheticFrame/REF", &MakeRef, kWidth, kHeight},
      {"SyntheticFrame/HAL/1", &MakeHal1, kWidth, kHeight},
      {"SyntheticFrame/HAL/0", &MakeHalAll, kWidth, kHeight},
      {"SyntheticFrame/HAL/1/1920x1080", &MakeHal1, 1920, 1080},
      {"SyntheticFrame/HAL/1/Deferred", &MakeHalDeferred, kWidth, kHeight},
  };
  for (const Entry& e : kEntries) {
    benchmark::RegisterBenchmark(e.Name, [e](benchmark::State& st) { SyntheticFrame(st, e.Make, e.Width, e.Height); })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// ---------------------------------------------------------------------------------------------
// The frame through the device, with the real fonts
// ---------------------------------------------------------------------------------------------

// The demo's eight texts (rows of its frame table); the statistics line as the framework writes it.
struct DeviceRow {
  int Font;  // 0 large, 1 Dot3 lit from the mouse, 2 Dot3 lit from the orbit, 3 small
  float X, Y;
  D3DCOLOR Color;
  const char* Text;
};
const DeviceRow kDeviceRows[] = {
    {0, 20, 75, 0xFFFF0000, "CD3DFont.DrawText"},
    {1, 20, 135, 0xFF0000FF, "TD3DFontDot3.DrawText"},
    {2, 20, 190, 0xFFA0D500, "www.quillmark.example"},
    {3, 2, 0, 0xFFFFFF00, "60.00 fps (760x265x32)"},
    {3, 5, 20, 0xFFFFFFFF, "F\nX\nA / Z"},
    {3, 45, 20, 0xFFFFFF00, "- Choose different font\n- Modulate 2X\n- Modify color hue of lowest text"},
    {3, 305, 20, 0xFFFFFFFF, "D\nC"},
    {3, 320, 20, 0xFFFFFF00, "- Switch Bumped / \"normal texture\" view\n- Blend to Black / Back buffer"},
};

class DeviceFrame {
 public:
  // workers: the HAL device's worker count (read when the device is made).
  DeviceFrame(D3DDEVTYPE type, int workers, UINT width, UINT height) {
    qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
    qm::seams::SetHalWorkerCount(workers == kAllThreads ? hal::HardwareThreads() : workers);
    D3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = reinterpret_cast<HWND>(0x1230);
    pp.Windowed = TRUE;
    if (D3D) {
      D3D->CreateDevice(D3DADAPTER_DEFAULT, type, pp.hDeviceWindow,
                        D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &pp, &Device);
    }
    qm::seams::SetHalWorkerCount(0);
    if (!Device) return;
    Large = std::make_unique<CD3DFont>("Arial", 48, 0);
    Dot3 = std::make_unique<TD3DFontDot3>("Arial", 48, 0);
    Small = std::make_unique<CD3DFont>("Arial", 12, FontFlagBold);
    // The font operations are not virtual: each is called on its own class.
    Ready = SUCCEEDED(Large->CreateDeviceResources(Device)) && SUCCEEDED(Large->CreateResetResources()) &&
            SUCCEEDED(Dot3->CreateDeviceResources(Device)) && SUCCEEDED(Dot3->CreateResetResources()) &&
            SUCCEEDED(Small->CreateDeviceResources(Device)) && SUCCEEDED(Small->CreateResetResources());
    // The demo's scene defaults (its reset resources): dithering on, among others.
    Device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  }

  ~DeviceFrame() {
    Large.reset();
    Dot3.reset();
    Small.reset();
    if (Device) Device->Release();
    if (D3D) D3D->Release();
    qm::bridge::OverrideWindowBridge(nullptr);
  }

  bool Usable() const { return Device && Ready; }

  void Draw() {
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00008800, 1.0f, 0);
    Device->BeginScene();
    for (const DeviceRow& row : kDeviceRows) {
      switch (row.Font) {
        case 0: Large->DrawText(row.X, row.Y, row.Color, row.Text, 0); break;
        case 3: Small->DrawText(row.X, row.Y, row.Color, row.Text, 0); break;
        default:
          // The mouse near the window's centre; the orbit a quarter turn on.
          Dot3->SetLightDirection(row.Font == 1 ? D3DXVECTOR3{0.3f, -0.2f, 0.93f} : D3DXVECTOR3{0.0f, 1.0f, 0.6f});
          Dot3->DrawText(row.X, row.Y, row.Color, row.Text, 0);
          break;
      }
    }
    Device->EndScene();
    // A read lock of the back buffer waits for every queued draw.
    IDirect3DSurface8* back = nullptr;
    if (SUCCEEDED(Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) {
      D3DLOCKED_RECT locked;
      if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        benchmark::DoNotOptimize(locked.pBits);
        back->UnlockRect();
      }
      back->Release();
    }
  }

 private:
  IDirect3D8* D3D = nullptr;
  IDirect3DDevice8* Device = nullptr;
  std::unique_ptr<CD3DFont> Large, Small;
  std::unique_ptr<TD3DFontDot3> Dot3;
  bool Ready = true;
};

void DemoFrame(benchmark::State& st, D3DDEVTYPE type, int workers, UINT width, UINT height, bool paced,
               bool locksWait) {
  DeviceFrame frame(type, workers, width, height);
  if (!frame.Usable()) {
    st.SkipWithError("no device or no font resources");
    return;
  }
  qm::seams::SetVertexBufferLocksWait(locksWait);
  for (auto _ : st) {
    if (paced) {
      // Untimed: long enough for idle workers to go to sleep, as between the program's frames.
      st.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      st.ResumeTiming();
    }
    frame.Draw();
  }
  qm::seams::SetVertexBufferLocksWait(false);
}

const bool kDeviceRegistered = [] {
  struct Entry {
    const char* Name;
    D3DDEVTYPE Type;
    int Workers;
    UINT Width, Height;
    bool Paced;
    bool LocksWait = false;
  };
  static const Entry kEntries[] = {
      {"DemoFrame/REF", D3DDEVTYPE_REF, 1, 760, 265, false},
      {"DemoFrame/HAL/1", D3DDEVTYPE_HAL, 1, 760, 265, false},
      {"DemoFrame/HAL/1/Paced", D3DDEVTYPE_HAL, 1, 760, 265, true},
      {"DemoFrame/HAL/0", D3DDEVTYPE_HAL, kAllThreads, 760, 265, false},
      {"DemoFrame/HAL/0/Paced", D3DDEVTYPE_HAL, kAllThreads, 760, 265, true},
      {"DemoFrame/HAL/Auto", D3DDEVTYPE_HAL, 0, 760, 265, false},
      {"DemoFrame/HAL/1/1920x1080", D3DDEVTYPE_HAL, 1, 1920, 1080, false},
      {"DemoFrame/HAL/0/LocksWait", D3DDEVTYPE_HAL, kAllThreads, 760, 265, false, true},
  };
  for (const Entry& e : kEntries) {
    benchmark::RegisterBenchmark(e.Name, [e](benchmark::State& st) {
      DemoFrame(st, e.Type, e.Workers, e.Width, e.Height, e.Paced, e.LocksWait);
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
