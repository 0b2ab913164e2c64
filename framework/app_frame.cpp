// Frame stepping: one frame per empty message queue (device check, scene clock, the scene hooks,
// the frame-rate text about once a second, Present), and the nesting pause switch.
#include "framework/d3d_app.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include "framework/append_text.h"
#include "util/dx_util.h"

INT CD3DApplication::PauseCount = 0;
FLOAT CD3DApplication::StatsLastTime = 0.0f;
UINT CD3DApplication::StatsFrameCount = 0;

namespace {

struct FormatSuffix {
  D3DFORMAT Format;
  const char* Text;
};
// D3DFMT_D16_LOCKABLE and every other format get no suffix.
constexpr FormatSuffix DepthSuffixes[] = {
    {D3DFMT_D16, " (D16)"},     {D3DFMT_D15S1, " (D15S1)"},     {D3DFMT_D24X8, " (D24X8)"},
    {D3DFMT_D24S8, " (D24S8)"}, {D3DFMT_D24X4S4, " (D24X4S4)"}, {D3DFMT_D32, " (D32)"},
};

const char* DepthSuffix(D3DFORMAT format) {
  for (const FormatSuffix& entry : DepthSuffixes) {
    if (entry.Format == format) return entry.Text;
  }
  return "";
}

// Types 2 to 16 are named; 0, 1 and anything above 16 get no suffix.
constexpr const char* MultisampleSuffixes[] = {
    "",
    "",
    " (2x Multisample)",
    " (3x Multisample)",
    " (4x Multisample)",
    " (5x Multisample)",
    " (6x Multisample)",
    " (7x Multisample)",
    " (8x Multisample)",
    " (9x Multisample)",
    " (10x Multisample)",
    " (11x Multisample)",
    " (12x Multisample)",
    " (13x Multisample)",
    " (14x Multisample)",
    " (15x Multisample)",
    " (16x Multisample)",
};

const char* MultisampleSuffix(D3DMULTISAMPLE_TYPE type) {
  const UINT index = static_cast<UINT>(type);
  return index < sizeof MultisampleSuffixes / sizeof MultisampleSuffixes[0] ? MultisampleSuffixes[index]
                                                                            : "";
}

// The rate as "%.02f" writes it in the user's locale: the integer part, the locale's decimal
// separator (LOCALE_SDECIMAL; "." when it cannot be read) and two decimals.
void FormatRate(float rate, char* text, size_t size) {
  char digits[40];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits - 1, static_cast<double>(rate),
                                    std::chars_format::fixed, 2);
  if (error != std::errc()) end = digits;
  *end = '\0';
  char separator[8] = ".";
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) == 0) std::strcpy(separator, ".");
  const char* decimals = "";
  if (char* point = std::strchr(digits, '.')) {
    *point = '\0';
    decimals = point + 1;
  } else {
    separator[0] = '\0';  // not a number: no fraction to separate
  }
  std::snprintf(text, size, "%s%s%s", digits, separator, decimals);
}

}  // namespace

// ---- One frame ------------------------------------------------------------------------------

HRESULT CD3DApplication::StepFrame() {
  if (!Device) return S_OK;  // nothing to draw with; the loop only gets here in a broken state

  HRESULT hr = Device->TestCooperativeLevel();
  if (FAILED(hr)) {
    if (hr == D3DERR_DEVICELOST) return S_OK;  // not resettable yet: try again next time
    if (hr == D3DERR_DEVICENOTRESET) {
      if (IsWindowed) {
        // The desktop format may have changed while the device was lost.
        AdapterRecord& adapter = CurrentAdapterRecord();
        D3DObject->GetAdapterDisplayMode(CurrentDeviceRecord().Caps.AdapterOrdinal, &adapter.DesktopMode);
        PresentParams.BackBufferFormat = adapter.DesktopMode.Format;
      }
      return ResetEnvironment();
    }
    return hr;
  }

  const FLOAT runTime = FrameTimer(TimerReadRunTime);
  const FLOAT delta = FrameTimer(TimerReadDelta);

  // No time has passed since the last frame: nothing would change.
  if (delta == 0.0f && IsFrameMoving) return S_OK;

  if (IsFrameMoving || SingleStepPending) {
    AppTime = runTime;
    ElapsedTime = delta;
    hr = AdvanceScene();
    if (FAILED(hr)) return hr;
    SingleStepPending = FALSE;
  }

  hr = DrawScene();
  if (FAILED(hr)) return hr;

  UpdateFrameStats(FrameTimer(TimerReadAbsolute));

  Device->Present(nullptr, nullptr, nullptr, nullptr);
  return S_OK;
}

void CD3DApplication::UpdateFrameStats(float now) {
  ++StatsFrameCount;
  if (now - StatsLastTime <= 1.0f) return;

  FramesPerSecond = static_cast<FLOAT>(static_cast<double>(StatsFrameCount) /
                                       static_cast<double>(now - StatsLastTime));
  StatsLastTime = now;
  StatsFrameCount = 0;

  D3DDISPLAYMODE mode = {};
  D3DObject->GetAdapterDisplayMode(CurrentDeviceRecord().Caps.AdapterOrdinal, &mode);
  const int bits = mode.Format == D3DFMT_X8R8G8B8 ? 32 : 16;

  // Fixed point with two decimals and the decimal separator of the user's regional settings;
  // the process locale (whatever the window system set) does not enter into it.
  char rate[48];
  FormatRate(FramesPerSecond, rate, sizeof rate);

  std::snprintf(FrameStatsText, sizeof FrameStatsText, "%s fps (%dx%dx%d)", rate,
                static_cast<int>(BackBufferDesc.Width), static_cast<int>(BackBufferDesc.Height), bits);
  if (UseDepthBuffer) {
    AppendText(FrameStatsText, sizeof FrameStatsText, DepthSuffix(CurrentModeRecord().DepthStencilFormat));
  }
  const DeviceRecord& device = CurrentDeviceRecord();
  AppendText(FrameStatsText, sizeof FrameStatsText,
             MultisampleSuffix(IsWindowed ? device.WindowedMultiSample : device.FullscreenMultiSample));
}

// ---- Pausing --------------------------------------------------------------------------------

void CD3DApplication::SetPaused(BOOL pause) {
  PauseCount += pause ? 1 : -1;
  // A pause that ends after the device has gone (the window closed from inside a modal phase)
  // leaves the application not ready: there is nothing to draw with.
  IsReady = PauseCount == 0 && Device ? StoredTrue : FALSE;
  // Only the first level freezes and only the return to 0 resumes; stopped time stays frozen.
  if (pause && PauseCount == 1 && IsFrameMoving) FrameTimer(TimerFreeze);
  if (PauseCount == 0 && IsFrameMoving) FrameTimer(TimerResume);
}
