// The vertex stage's state, resolved once per draw from the device's transforms, lights,
// material and render states: every matrix product, inverse and camera-space light the per-vertex
// loops need, so that those loops read only plain numbers.
#pragma once

#include "platform/d3d8/fvf.h"

#include <d3d8.h>

#include <cstdint>

namespace qm::d3d8 {
struct DeviceState;
}

namespace qm::d3d8::vertex {

inline constexpr int MaxActiveLights = 8;
inline constexpr int MaxUserClipPlanes = 6;
// World matrices a vertex blends (VERTEXBLEND 3WEIGHTS: three betas drive four matrices).
inline constexpr int MaxBlendMatrices = 4;

struct Matrix {
  float M[4][4];
};

// A light in camera space, with the derived numbers of its formulas.
struct CameraLight {
  D3DLIGHTTYPE Type;
  float Diffuse[3], Specular[3], Ambient[3];
  float Position[3];   // point and spot
  float ToLight[3];    // directional: the unit vector towards the light
  float SpotAxis[3];   // spot: unit vector from the light along its axis, negated (Ldcs)
  float Range;
  float Attenuation[3];
  float Falloff;
  float CosHalfTheta, CosHalfPhi;
};

struct VertexState {
  // Transforms. Blending uses WorldView[0 .. BlendMatrices); Projection takes camera space to
  // clip space; WorldViewProjection is the single-matrix shortcut.
  int BlendMatrices = 1;
  // Indexed blending: matrix k of a vertex is world matrix (byte k of its last beta), whose
  // products with the view are in IndexedWorldView and IndexedNormalMatrix.
  bool IndexedBlend = false;
  int IndexOffset = 0;  // bytes from the vertex's start to its matrix indices
  Matrix IndexedWorldView[256]{};
  Matrix IndexedNormalMatrix[256]{};
  Matrix View{};
  Matrix WorldView[MaxBlendMatrices]{};
  Matrix NormalMatrix[MaxBlendMatrices]{};  // inverse transpose of WorldView, upper 3 x 3
  Matrix Projection{};
  Matrix WorldViewProjection{};
  // Viewport: xs = OffsetX + x/w * ScaleX, and so on.
  float ScaleX = 1, OffsetX = 0, ScaleY = 1, OffsetY = 0, ScaleZ = 1, OffsetZ = 0;
  // User clip planes, in camera space; a point is kept where plane . (x, y, z, 1) >= 0.
  int PlaneCount = 0;
  float Planes[MaxUserClipPlanes][4]{};
  // Camera-space distances for point scaling (ClipVertex::Distance).
  bool Distances = false;
  // Lighting.
  bool Lighting = false;
  bool NormalizeNormals = false;
  bool LocalViewer = true;
  bool SpecularEnable = false;
  int LightCount = 0;
  CameraLight Lights[MaxActiveLights]{};
  float GlobalAmbient[3]{};
  // Material colour sources (D3DMCS values), already reduced to MATERIAL where the vertex has
  // no such colour or COLORVERTEX is off.
  DWORD DiffuseSource = D3DMCS_MATERIAL, AmbientSource = D3DMCS_MATERIAL;
  DWORD SpecularSource = D3DMCS_MATERIAL, EmissiveSource = D3DMCS_MATERIAL;
  D3DMATERIAL8 Material{};
  // The back end's two coordinate slots carry the coordinates of stages 0 and 1: the vertex set
  // their TEXCOORDINDEX names (-1: the vertex has no such set), or a generated camera-space
  // vector (TexGeneration: D3DTSS_TCI_* >> 16, 0 for none), then, with TEXTURETRANSFORMFLAGS
  // COUNT1 to COUNT4, through the stage's texture matrix.
  int TexCoordSet[2] = {-1, -1};
  int TexGeneration[2] = {0, 0};
  bool TexTransformed[2] = {false, false};
  Matrix TexMatrix[2]{};
};

// Resolves the state for vertices of the given layout (untransformed). viewportWidth and
// Height from the device's viewport.
void ResolveVertexState(const DeviceState& device, const FvfLayout& layout, VertexState* out);

// The inverse of a 4 x 4 matrix; a singular matrix gives all zeros.
Matrix Inverse(const Matrix& m);
Matrix Multiply(const Matrix& a, const Matrix& b);

}  // namespace qm::d3d8::vertex
