// The armed failures of the test seams, as the API layer consults them.
#pragma once

#include <d3d8.h>

#include <cstddef>

namespace qm::d3d8 {

enum class FaultKind { CreateDevice, CreateTexture, CreateVertexBuffer, Reset, Count };

// S_OK, or the code this call must fail with (the fault is then used up).
HRESULT TakeFault(FaultKind kind, D3DDEVTYPE type = static_cast<D3DDEVTYPE>(0));

// Whether the seams currently hold fullscreen devices lost.
bool FullscreenDevicesForcedLost();

// The texture memory of a device: 512 MiB unless a test set another budget.
size_t TextureMemoryBudget();

// Whether vertex buffer locks wait for the drawing queued so far (a measurement's seam).
bool VertexBufferLocksWait();

}  // namespace qm::d3d8
