// The AArch64 instruction items and the processor's assembler support.
#pragma once

namespace qxc {

// Start-up and shutdown of the processor's assembler support, called by the
// compile entry after the linker object exists and at shutdown.
void init_processor_assembler();
void done_processor_assembler();

}  // namespace qxc
