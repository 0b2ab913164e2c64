// What the devices can do. Both device types run the same vertex path (ours, on the CPU) over a
// raster back end, so both report hardware transform and lighting and a pure device; they
// differ only in the back end that draws.
#include "platform/d3d8/direct3d8.h"
#include "platform/d3d8/vertex/points.h"
#include "platform/d3d8/vertex/vertex_state.h"

#include <cstring>

#include "platform/d3d8/guard_band.h"

namespace qm::d3d8 {

// Adapter and type are neither checked nor used to query anything: the adapter is only echoed, and
// the type changes DeviceType and one DevCaps bit. Programs pick their code paths from these bits,
// so a bit should be set only when the device really does what it promises.
void FillCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  // A field not assigned below stays 0, which reads as unsupported. The filter caps of cube and
  // volume textures are left that way.
  std::memset(caps, 0, sizeof(*caps));
  caps->DeviceType = type;
  caps->AdapterOrdinal = adapter;

  caps->Caps = D3DCAPS_READ_SCANLINE;  // GetRasterStatus follows the refresh grid
  caps->Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_DYNAMICTEXTURES;
  caps->Caps3 = 0;
  // Intervals of two, three or four refreshes are not offered.
  caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps->CursorCaps = D3DCURSORCAPS_COLOR;

  // HWTRANSFORMANDLIGHT and PUREDEVICE are what programs look for before they create a device with
  // hardware vertex processing or as a pure device.
  caps->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                  D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                  D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                  D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
                  D3DDEVCAPS_PUREDEVICE;
  // Apart from DeviceType, the one difference between the reports of the two device types.
  if (type == D3DDEVTYPE_HAL) caps->DevCaps |= D3DDEVCAPS_HWRASTERIZATION;

  caps->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                            D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_COLORWRITEENABLE |
                            D3DPMISCCAPS_TSSARGTEMP | D3DPMISCCAPS_BLENDOP;
  // Range-based fog and anisotropy are not reported; the latter agrees with MaxAnisotropy = 1
  // below.
  caps->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                     D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_ZBIAS | D3DPRASTERCAPS_WFOG |
                     D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_MIPMAPLODBIAS;
  // All eight comparison functions, shared by the depth and alpha tests.
  const DWORD allCompares = D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS | D3DPCMPCAPS_EQUAL |
                            D3DPCMPCAPS_LESSEQUAL | D3DPCMPCAPS_GREATER | D3DPCMPCAPS_NOTEQUAL |
                            D3DPCMPCAPS_GREATEREQUAL | D3DPCMPCAPS_ALWAYS;
  caps->ZCmpCaps = allCompares;
  caps->AlphaCmpCaps = allCompares;
  const DWORD blends = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR |
                       D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_SRCALPHA |
                       D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_DESTALPHA |
                       D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR |
                       D3DPBLENDCAPS_INVDESTCOLOR | D3DPBLENDCAPS_SRCALPHASAT;
  // The two BOTH modes belong to the source side only: set as the source blend, they decide the
  // destination blend as well.
  caps->SrcBlendCaps = blends | D3DPBLENDCAPS_BOTHSRCALPHA | D3DPBLENDCAPS_BOTHINVSRCALPHA;
  caps->DestBlendCaps = blends;
  caps->ShadeCaps = D3DPSHADECAPS_COLORFLATRGB | D3DPSHADECAPS_COLORGOURAUDRGB |
                    D3DPSHADECAPS_SPECULARGOURAUDRGB |
                    D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
  // Some bits of this field are restrictions, so leaving out POW2 and SQUAREONLY tells programs
  // that textures need be neither powers of two nor square. Without the CUBEMAP and VOLUMEMAP
  // bits, programs that check will not use such textures.
  caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                            D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
                            D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR;
  // INDEPENDENTUV lets U and V use different modes, for example wrap in one and clamp in the
  // other.
  caps->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR |
                             D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER |
                             D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
  // Lines take the triangles' pixel pipeline; line patterns and antialiased edges are not drawn.
  caps->LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP |
                   D3DLINECAPS_FOG;

  // Width and height share one limit.
  caps->MaxTextureWidth = MaxTextureSize;
  caps->MaxTextureHeight = MaxTextureSize;
  caps->MaxVolumeExtent = 0;
  caps->MaxTextureRepeat = 8192;
  caps->MaxTextureAspectRatio = 4096;
  caps->MaxAnisotropy = 1;
  caps->MaxVertexW = 1e10f;
  // Left and top are negative because the band extends equally far on both sides of the origin.
  caps->GuardBandLeft = -GuardBand;
  caps->GuardBandTop = -GuardBand;
  caps->GuardBandRight = GuardBand;
  caps->GuardBandBottom = GuardBand;
  caps->ExtentsAdjust = 0;
  caps->StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE |
                      D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT |
                      D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR;

  // Two texture-coordinate sets reach the stages; vertices keep every element they have.
  caps->FVFCaps = 2 | D3DFVFCAPS_DONOTSTRIPELEMENTS | D3DFVFCAPS_PSIZE;
  // Every Direct3D 8 texture operation except the two bump environment maps.
  caps->TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 |
                        D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE |
                        D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
                        D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT |
                        D3DTEXOPCAPS_ADDSMOOTH | D3DTEXOPCAPS_BLENDDIFFUSEALPHA |
                        D3DTEXOPCAPS_BLENDTEXTUREALPHA | D3DTEXOPCAPS_BLENDFACTORALPHA |
                        D3DTEXOPCAPS_BLENDTEXTUREALPHAPM | D3DTEXOPCAPS_BLENDCURRENTALPHA |
                        D3DTEXOPCAPS_PREMODULATE | D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR |
                        D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA | D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR |
                        D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA | D3DTEXOPCAPS_DOTPRODUCT3 |
                        D3DTEXOPCAPS_MULTIPLYADD | D3DTEXOPCAPS_LERP;
  // Eight stages can each have a texture, but FVFCaps admits only two coordinate sets, so stages
  // beyond these have to share a set or generate their coordinates.
  caps->MaxTextureBlendStages = 8;
  caps->MaxSimultaneousTextures = 8;

  // The vertex stage (vertex/): transforms, directional, point and spot lights with the
  // material sources and the local viewer, texture coordinate generation, user clip planes and
  // vertex blending, indexed or not.
  caps->VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 |
                               D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS |
                               D3DVTXPCAPS_LOCALVIEWER;
  // This limit and the next two come from the vertex stage's own constants, so a change there also
  // changes what programs are told.
  caps->MaxActiveLights = vertex::MaxActiveLights;
  caps->MaxUserClipPlanes = vertex::MaxUserClipPlanes;
  caps->MaxVertexBlendMatrices = vertex::MaxBlendMatrices;
  // The highest index, not a count: 0 to 255 covers what a one-byte blend index can hold.
  caps->MaxVertexBlendMatrixIndex = 255;
  caps->MaxPointSize = vertex::MaxPointSize;
  caps->MaxPrimitiveCount = 0xFFFFF;
  // A value above 0xFFFF tells programs that 32-bit indices are accepted.
  caps->MaxVertexIndex = 0xFFFFF;
  // One stream means that a vertex's elements all come from a single vertex buffer.
  caps->MaxStreams = 1;
  caps->MaxStreamStride = 256;
  // Version 0 for vertex and pixel shaders reports that there are none, which leaves programs the
  // fixed-function pipeline.
  caps->VertexShaderVersion = 0;
  caps->MaxVertexShaderConst = 0;
  caps->PixelShaderVersion = 0;
  caps->MaxPixelShaderValue = 0;
}

}  // namespace qm::d3d8
