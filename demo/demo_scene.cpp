// The scene around the text: the device states, light and matrices set after every reset, and
// the two light directions that move the Dot3 lines' lighting from frame to frame.
#include <algorithm>
#include <cmath>

#include "demo/my_d3d_app.h"
#include "util/d3d_util.h"

namespace qm::demo {

// ---- Light directions ---------------------------------------------------------------------------

D3DXVECTOR3 MouseLightFor(LONG px, LONG py, UINT width, UINT height) {
  const float x = static_cast<float>(px) * 2.0f / static_cast<float>(width) - 1.0f;
  const float y = static_cast<float>(py) * 2.0f / static_cast<float>(height) - 1.0f;
  float z = 0.0f;
  // Inside the unit circle the vector is lifted onto the hemisphere facing the viewer; outside it
  // stays flat and long, and the font normalises it when it is set. The length test rounds to
  // single precision, so just inside the circle 1 - x² - y² can come out a hair below zero: that
  // is the circle itself, z 0, not the square root of a negative number.
  if (Vector3Length(MakeVector3(x, y, 0.0f)) <= 1.0f) z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
  return MakeVector3(x, y, z);
}

D3DXVECTOR3 OrbitLightFor(float t, LONG py, UINT height) {
  D3DXVECTOR3 light = MakeVector3(std::cos(4.0f * t), std::sin(4.0f * t),
                                  1.0f - static_cast<float>(py) / static_cast<float>(height));
  D3DXVec3Normalize(&light, &light);
  return light;
}

}  // namespace qm::demo

namespace {

// ---- Reset-time device defaults -----------------------------------------------------------------

// The scene's defaults on stage 0 and the render states. The text itself is drawn with the
// fonts' own state blocks and pre-transformed vertices, so these do not change its look.
struct StageStateEntry {
  D3DTEXTURESTAGESTATETYPE State;
  DWORD Value;
};

constexpr StageStateEntry StageZeroStates[] = {
    {D3DTSS_COLORARG1, D3DTA_TEXTURE},  {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {D3DTSS_COLOROP, D3DTOP_MODULATE},  {D3DTSS_MINFILTER, D3DTEXF_LINEAR},
    {D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
};

struct RenderStateEntry {
  D3DRENDERSTATETYPE State;
  DWORD Value;
};

constexpr RenderStateEntry SceneRenderStates[] = {
    {D3DRS_DITHERENABLE, TRUE},
    {D3DRS_SPECULARENABLE, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_AMBIENT, 0x80808080},
};

// One white directional light shining along (10, -10, 10) normalised, for the scene's lit
// geometry; the text's look does not depend on it.
constexpr float LightPointX = 10.0f, LightPointY = -10.0f, LightPointZ = 10.0f;

// Camera: 5 below and 10 in front of the origin (y up, z into the screen), looking at it.
constexpr float NearPlane = 1.0f, FarPlane = 100.0f;

}  // namespace

HRESULT CMyD3DApplication::CreateResetResources() {
  if (LargeFont) LargeFont->CreateResetResources();
  if (Dot3Font) Dot3Font->CreateResetResources();
  if (SmallFont) SmallFont->CreateResetResources();
  if (!Device) return S_OK;

  for (const StageStateEntry& entry : StageZeroStates) Device->SetTextureStageState(0, entry.State, entry.Value);
  for (const RenderStateEntry& entry : SceneRenderStates) Device->SetRenderState(entry.State, entry.Value);

  D3DLIGHT8 light;
  FillLight(light, D3DLIGHT_DIRECTIONAL, LightPointX, LightPointY, LightPointZ);
  Device->SetLight(0, &light);
  Device->LightEnable(0, TRUE);

  D3DXMATRIX world;
  MatrixIdentity(world);

  D3DXMATRIX view;
  const D3DXVECTOR3 eye = MakeVector3(0.0f, -5.0f, -10.0f);
  const D3DXVECTOR3 at = MakeVector3(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 up = MakeVector3(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);

  // A back buffer of no height has no aspect ratio; a square one keeps the matrix finite.
  const UINT width = BackBufferDesc.Width, height = BackBufferDesc.Height;
  const float aspect = height ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4.0f, aspect, NearPlane, FarPlane);

  Device->SetTransform(D3DTS_WORLD, &world);
  Device->SetTransform(D3DTS_VIEW, &view);
  Device->SetTransform(D3DTS_PROJECTION, &projection);
  return S_OK;
}

// ---- Per-frame light directions -----------------------------------------------------------------

HRESULT CMyD3DApplication::AdvanceScene() {
  const UINT width = BackBufferDesc.Width, height = BackBufferDesc.Height;
  // Without a back-buffer size the cursor cannot be mapped; both lights keep their direction.
  if (width == 0 || height == 0) return S_OK;

  // The mouse light follows the cursor only while this thread has the keyboard focus.
  if (GetFocus()) {
    POINT cursor = {0, 0};
    if (GetCursorPos(&cursor) && ScreenToClient(MainWindow, &cursor)) {
      LastCursor = cursor;
      MouseLight = qm::demo::MouseLightFor(cursor.x, cursor.y, width, height);
    }
  }

  OrbitLight = qm::demo::OrbitLightFor(AppTime, LastCursor.y, height);
  return S_OK;
}
