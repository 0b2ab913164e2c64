// InstallDeviceCursor: hands a window-system cursor (or icon) to a Direct3D device as its cursor
// image, so that a fullscreen device can draw the mouse cursor itself.
#pragma once

#include <windows.h>
#include <d3d8.h>

// A 12 x 5 mark (the letters D3D) stamped into the cursor's top-left corner; bit 15 of a row is
// column 0. Rows 0 to 4.
inline constexpr WORD CursorWatermark[5] = {0xCCC0, 0xA2A0, 0xA4A0, 0xA2A0, 0xCCC0};

// Converts the cursor into an A8R8G8B8 image surface (opaque where the cursor draws, 0 where it is
// transparent), optionally stamps CursorWatermark, and calls SetCursorProperties with the cursor's
// hot spot. S_OK; E_FAIL when the cursor's information or bitmaps cannot be read or no memory
// device context can be made; otherwise the error of CreateImageSurface, LockRect or
// SetCursorProperties. On failure the device's cursor is left as it was.
HRESULT InstallDeviceCursor(IDirect3DDevice8* device, HCURSOR cursor, BOOL addWatermark);
