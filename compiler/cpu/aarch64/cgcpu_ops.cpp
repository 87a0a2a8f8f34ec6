// The AArch64 low-level code generator: arithmetic, comparisons, jumps, calls
// and checks.  For now the inherited operations.
#include "cpu/aarch64/cgcpu.h"

#include "driver/messageout.h"

namespace qxc {

void tcgaarch64::call_routine_by_name(TAsmList* list, const shortstring& name, bool weak) {
  tcg::call_routine_by_name(list, name, weak);
}
void tcgaarch64::call_routine_by_register(TAsmList* list, TRegister r) { tcg::call_routine_by_register(list, r); }
void tcgaarch64::bit_scan_register(TAsmList* list, bool reverse, TCgSize sourcesize, TCgSize destinationsize,
                                   TRegister source, TRegister destination) {
  tcg::bit_scan_register(list, reverse, sourcesize, destinationsize, source, destination);
}
void tcgaarch64::operation_constant_register(TAsmList* list, topcg op, TCgSize size, aint value, TRegister r) {
  tcg::operation_constant_register(list, op, size, value, r);
}
void tcgaarch64::operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                             TRegister destination) {
  tcg::operation_register_register(list, op, size, source, destination);
}
void tcgaarch64::operation_constant_register_to_register(TAsmList* list, topcg op, TCgSize size, aint value,
                                                         TRegister source, TRegister destination) {
  tcg::operation_constant_register_to_register(list, op, size, value, source, destination);
}
void tcgaarch64::operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size, TRegister source1,
                                                         TRegister source2, TRegister destination) {
  tcg::operation_register_register_to_register(list, op, size, source1, source2, destination);
}
void tcgaarch64::operation_constant_register_to_register_checked(TAsmList* list, topcg op, TCgSize size,
                                                                 aint value, TRegister source,
                                                                 TRegister destination, bool set_flags,
                                                                 tlocation& overflow) {
  tcg::operation_constant_register_to_register_checked(list, op, size, value, source, destination, set_flags,
                                                       overflow);
}
void tcgaarch64::operation_register_register_to_register_checked(TAsmList* list, topcg op, TCgSize size,
                                                                 TRegister source1, TRegister source2,
                                                                 TRegister destination, bool set_flags,
                                                                 tlocation& overflow) {
  tcg::operation_register_register_to_register_checked(list, op, size, source1, source2, destination, set_flags,
                                                       overflow);
}
void tcgaarch64::compare_constant_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value,
                                                      TRegister r, TAsmLabel* label) {
  tcg::compare_constant_register_and_branch(list, size, cmp, value, r, label);
}
void tcgaarch64::compare_register_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r1,
                                                      TRegister r2, TAsmLabel* label) {
  tcg::compare_register_register_and_branch(list, size, cmp, r1, r2, label);
}
void tcgaarch64::jump_to_symbol(TAsmList* list, const shortstring& name) { tcg::jump_to_symbol(list, name); }
void tcgaarch64::jump_always(TAsmList* list, TAsmLabel* label) { tcg::jump_always(list, label); }
void tcgaarch64::jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label) {
  tcg::jump_on_flags(list, flags, label);
}
void tcgaarch64::flags_to_register(TAsmList* list, TCgSize size, const TResFlags& flags, TRegister r) {
  tcg::flags_to_register(list, size, flags, r);
}
void tcgaarch64::emit_overflow_check(TAsmList* list, const tlocation& loc, tdef* def) {
  tcg::emit_overflow_check(list, loc, def);
}
void tcgaarch64::emit_overflow_check_with_location(TAsmList* list, const tlocation& loc, tdef* def,
                                                   const tlocation& overflow) {
  tcg::emit_overflow_check_with_location(list, loc, def, overflow);
}
void tcgaarch64::adjust_self_parameter(TAsmList* list, tabstractprocdef* def, aint offset) {
  tcg::adjust_self_parameter(list, def, offset);
}
void tcgaarch64::check_fpu_exceptions(TAsmList* list, bool force, bool clear) {
  tcg::check_fpu_exceptions(list, force, clear);
}

void tcgaarch64::jump_on_comparison(TAsmList*, TOpCmp, TAsmLabel*) { report_internal_error(2026123158); }
void tcgaarch64::normalise_small_result(TAsmList*, topcg, TCgSize, TRegister) {}

}  // namespace qxc
