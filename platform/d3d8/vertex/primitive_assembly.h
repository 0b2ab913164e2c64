// Primitive assembly: which vertices make each triangle of a list, strip or fan, read directly or
// through an index buffer.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <cstring>

namespace qm::d3d8::vertex {

// Where vertex k of a draw comes from: vertex k itself, or the k-th index less MinIndex.
struct IndexSource {
  const uint8_t* Data = nullptr;  // null: no index buffer
  UINT Size = 0;                  // 2 or 4 bytes per index
  UINT MinIndex = 0;

  // The index as stored, before MinIndex is taken off.
  uint32_t Raw(size_t k) const {
    if (Size == 4) {
      uint32_t i;
      std::memcpy(&i, Data + 4 * k, 4);
      return i;
    }
    uint16_t i;
    std::memcpy(&i, Data + 2 * k, 2);
    return i;
  }
  uint32_t operator()(size_t k) const {
    return Data ? Raw(k) - MinIndex : static_cast<uint32_t>(k);
  }
};

// Vertices a number of primitives of a type reads; 0 for types not drawn as triangles.
inline uint64_t TriangleVertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_TRIANGLELIST: return 3ull * primitives;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return static_cast<uint64_t>(primitives) + 2;
    default: return 0;
  }
}

// Calls triangle(a, b, c) for each triangle, in order. Odd triangles of a strip have their first
// two vertices swapped, so that every triangle of a consistently wound strip has its winding.
template <class Triangle>
void ForEachTriangle(D3DPRIMITIVETYPE type, UINT primitives, const IndexSource& index,
                     Triangle&& triangle) {
  for (UINT i = 0; i < primitives; ++i) {
    switch (type) {
      case D3DPT_TRIANGLELIST:
        triangle(index(3ull * i), index(3ull * i + 1), index(3ull * i + 2));
        break;
      case D3DPT_TRIANGLEFAN:
        triangle(index(0), index(i + 1ull), index(i + 2ull));
        break;
      default:
        if (i % 2 == 0) triangle(index(i), index(i + 1ull), index(i + 2ull));
        else triangle(index(i + 1ull), index(i), index(i + 2ull));
        break;
    }
  }
}

}  // namespace qm::d3d8::vertex
