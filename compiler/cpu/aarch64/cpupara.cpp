// The AArch64 parameter manager's installation.
#include "cpu/aarch64/cpupara.h"

namespace qxc {

void cpupara_initialisation() {
  free_object(paramanager);
  paramanager = create<tcpuparamanager>();
}

}  // namespace qxc
