// The PowerPC64 parameter manager's installation.
#include "cpu/powerpc64/cpupara.h"

namespace qxc::powerpc64 {

void cpupara_initialisation() {
  free_object(paramanager);
  paramanager = create<tcpuparamanager>();
}

}  // namespace qxc::powerpc64
