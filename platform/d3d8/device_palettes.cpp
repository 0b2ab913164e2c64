// Texture palettes: numbered tables of 256 entries, one of them current for every P8 texture.
#include "platform/d3d8/device.h"

#include <new>

namespace qm::d3d8 {

namespace {
// Palette numbers run 0..0xFFFF; 0xFFFF is the "none" the device starts with.
constexpr UINT PaletteNumbers = 0xFFFF;
constexpr size_t PaletteEntries = 256;
}  // namespace

HRESULT Device::SetPaletteEntries(UINT number, CONST PALETTEENTRY* entries) {
  if (!entries || number >= PaletteNumbers) return D3DERR_INVALIDCALL;
  try {
    Palettes[number].assign(entries, entries + PaletteEntries);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (number == CurrentPaletteNumber) ++PaletteChanges;
  return D3D_OK;
}

HRESULT Device::GetPaletteEntries(UINT number, PALETTEENTRY* entries) {
  if (!entries) return D3DERR_INVALIDCALL;
  const auto it = Palettes.find(number);
  if (it == Palettes.end()) return D3DERR_INVALIDCALL;
  for (size_t i = 0; i < PaletteEntries; ++i) entries[i] = it->second[i];
  return D3D_OK;
}

HRESULT Device::SetCurrentTexturePalette(UINT number) {
  // Only a palette that has entries can be made current.
  if (Palettes.find(number) == Palettes.end()) return D3DERR_INVALIDCALL;
  if (number != CurrentPaletteNumber) ++PaletteChanges;
  CurrentPaletteNumber = number;
  return D3D_OK;
}

HRESULT Device::GetCurrentTexturePalette(UINT* number) {
  if (!number) return D3DERR_INVALIDCALL;
  *number = CurrentPaletteNumber;
  return D3D_OK;
}

const PALETTEENTRY* Device::CurrentPalette() const {
  const auto it = Palettes.find(CurrentPaletteNumber);
  return it == Palettes.end() ? nullptr : it->second.data();
}

}  // namespace qm::d3d8
