// CD3DFont: construction, destruction and the device-lifetime pair's release half.
#include "text/d3d_font.h"

#include <cstring>

#include "util/dx_util.h"

CD3DFont::CD3DFont(const char* faceName, DWORD pointSize, DWORD creationFlags)
    : PointSize(pointSize), CreationFlags(creationFlags) {
  // GDI takes the name as given; a longer one is cut rather than refused, so the font still
  // gets a face the system can resolve or substitute.
  if (faceName) {
    std::strncpy(FaceName, faceName, FaceNameSize - 1);
    FaceName[FaceNameSize - 1] = '\0';
  }
}

CD3DFont::~CD3DFont() {
  ReleaseResetResources();
  DestroyDeviceResources();
}

HRESULT CD3DFont::DestroyDeviceResources() {
  ReleaseAndClear(Texture);
  ReleaseAndClear(Device);
  return S_OK;
}
