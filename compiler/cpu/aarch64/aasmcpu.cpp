// The AArch64 assembler support.  For now it has nothing to set up or free.
#include "cpu/aarch64/aasmcpu.h"

namespace qxc {

void init_processor_assembler() {}

void done_processor_assembler() {}

}  // namespace qxc
