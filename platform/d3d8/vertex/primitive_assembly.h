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

// Vertices a draw of primitives reads: TriangleVertexCount's, one a point, two a listed line and
// one more than the lines of a strip; 0 for unknown types.
inline uint64_t PrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return 2ull * primitives;
    case D3DPT_LINESTRIP: return static_cast<uint64_t>(primitives) + 1;
    default: return TriangleVertexCount(type, primitives);
  }
}

inline bool IsLineType(D3DPRIMITIVETYPE type) { return type == D3DPT_LINELIST || type == D3DPT_LINESTRIP; }

// Calls line(a, b) for each line of a list (2i, 2i + 1) or strip (i, i + 1), in order; a is the
// vertex whose colours SHADEMODE FLAT gives the whole line.
template <class Line>
void ForEachLine(D3DPRIMITIVETYPE type, UINT primitives, const IndexSource& index, Line&& line) {
  for (UINT i = 0; i < primitives; ++i) {
    if (type == D3DPT_LINELIST) line(index(2ull * i), index(2ull * i + 1));
    else line(index(i), index(i + 1ull));
  }
}

// Calls triangle(a, b, c, flat) for each triangle, in order. Odd triangles of a strip have their
// first two vertices swapped, so that every triangle of a consistently wound strip has its
// winding. flat is the vertex whose colours SHADEMODE FLAT gives the whole triangle: the first
// of its three in the primitive's own order (list 3i, strip i, fan i + 1).
template <class Triangle>
void ForEachTriangle(D3DPRIMITIVETYPE type, UINT primitives, const IndexSource& index,
                     Triangle&& triangle) {
  for (UINT i = 0; i < primitives; ++i) {
    switch (type) {
      case D3DPT_TRIANGLELIST: {
        const uint32_t first = index(3ull * i);
        triangle(first, index(3ull * i + 1), index(3ull * i + 2), first);
        break;
      }
      case D3DPT_TRIANGLEFAN: {
        const uint32_t second = index(i + 1ull);
        triangle(index(0), second, index(i + 2ull), second);
        break;
      }
      default: {
        const uint32_t first = index(i);
        if (i % 2 == 0) triangle(first, index(i + 1ull), index(i + 2ull), first);
        else triangle(index(i + 1ull), first, index(i + 2ull), first);
        break;
      }
    }
  }
}

}  // namespace qm::d3d8::vertex
