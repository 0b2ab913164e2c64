// The module's entry point.
#include <d3d8.h>

// The Direct3D object arrives with the API layer; until then no object can be made.
IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion) {
  (void)SDKVersion;
  return nullptr;
}
