// The AArch64 low-level code generator: routine entry and exit with the
// callee-saved registers, and block copies.  For now the inherited operations.
#include "cpu/aarch64/cgcpu.h"

#include "driver/messageout.h"

namespace qxc {

void tcgaarch64::emit_routine_entry(TAsmList* list, aint local_size, bool no_stack_frame) {
  tcg::emit_routine_entry(list, local_size, no_stack_frame);
}
void tcgaarch64::emit_routine_exit(TAsmList* list, aint parameter_size, bool no_stack_frame) {
  tcg::emit_routine_exit(list, parameter_size, no_stack_frame);
}
void tcgaarch64::save_callee_saved_registers(TAsmList*) {}
void tcgaarch64::restore_callee_saved_registers(TAsmList*) {}
void tcgaarch64::copy_block(TAsmList* list, const treference& source, const treference& destination, aint length) {
  tcg::copy_block(list, source, destination, length);
}

aint tcgaarch64::save_register_range(TAsmList*, TRegisterType, std::uint16_t, std::uint16_t, TSubRegister) {
  report_internal_error(2026123157);
}
void tcgaarch64::restore_register_range(TAsmList*, TRegisterType, std::uint16_t, std::uint16_t, TSubRegister) {
  report_internal_error(2026123156);
}
void tcgaarch64::copy_block_by_move_call(TAsmList*, const treference&, const treference&, aint) {
  report_internal_error(2026123155);
}

}  // namespace qxc
