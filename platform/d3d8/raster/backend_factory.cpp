// Which back end draws for which device type.
#include "platform/d3d8/raster/backend.h"

namespace qm::raster {

std::unique_ptr<Backend> CreateBackendFor(uint32_t deviceType) {
  switch (deviceType) {
    case DeviceRef:
      return CreateReferenceBackend();
    case DeviceHal:
      // The fast back end takes this place once it exists; until then HAL draws with REF.
      return CreateReferenceBackend();
    default:
      return nullptr;
  }
}

}  // namespace qm::raster
