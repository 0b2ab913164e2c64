// Which back end draws for which device type.
#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/hal/hal_backend.h"

namespace qm::raster {

std::unique_ptr<Backend> CreateBackendFor(uint32_t deviceType) {
  switch (deviceType) {
    case DeviceRef:
      return CreateReferenceBackend();
    case DeviceHal:
      return CreateHalBackend(DefaultHalWorkers());
    default:
      return nullptr;
  }
}

bool BackendSupportsSamples(uint32_t deviceType, int count) {
  // Both back ends draw one, two and four samples per pixel.
  if (deviceType != DeviceRef && deviceType != DeviceHal) return false;
  return count == 1 || count == 2 || count == 4;
}

}  // namespace qm::raster
