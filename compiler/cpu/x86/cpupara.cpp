// The x86 parameter manager's installation.
#include "cpu/x86/cpupara.h"

namespace qxc {

void cpupara_initialisation() {
  free_object(paramanager);
  paramanager = create<tcpuparamanager>();
}

}  // namespace qxc
