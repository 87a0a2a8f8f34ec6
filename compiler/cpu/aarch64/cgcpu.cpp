// The AArch64 low-level code generator: register allocators, references made
// encodable, loads, stores, moves, constants, addresses and vector moves.
#include "cpu/aarch64/cgcpu.h"

#include "codegen/cg128.h"
#include "driver/messageout.h"

namespace qxc {

void tcgaarch64::set_up_register_allocators() { tcg::set_up_register_allocators(); }
void tcgaarch64::tear_down_register_allocators() { tcg::tear_down_register_allocators(); }
TRegister tcgaarch64::new_fpu_register(TAsmList*, TCgSize) { report_internal_error(2014122110); }
TRegister tcgaarch64::new_mm_register(TAsmList* list, TCgSize size) { return tcg::new_mm_register(list, size); }

void tcgaarch64::load_constant_to_register(TAsmList* list, TCgSize size, aint value, TRegister r) {
  tcg::load_constant_to_register(list, size, value, r);
}
void tcgaarch64::store_constant_to_reference(TAsmList* list, TCgSize size, aint value, const treference& ref) {
  tcg::store_constant_to_reference(list, size, value, ref);
}
void tcgaarch64::store_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                             const treference& ref) {
  tcg::store_register_to_reference(list, fromsize, tosize, r, ref);
}
void tcgaarch64::store_register_to_unaligned_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                       TRegister r, const treference& ref) {
  tcg::store_register_to_unaligned_reference(list, fromsize, tosize, r, ref);
}
void tcgaarch64::move_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                           TRegister destination) {
  tcg::move_register_to_register(list, fromsize, tosize, source, destination);
}
void tcgaarch64::load_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                            const treference& ref, TRegister r) {
  tcg::load_reference_to_register(list, fromsize, tosize, ref, r);
}
void tcgaarch64::load_unaligned_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                      const treference& ref, TRegister r) {
  tcg::load_unaligned_reference_to_register(list, fromsize, tosize, ref, r);
}
void tcgaarch64::load_address_to_register(TAsmList* list, const treference& ref, TRegister r) {
  tcg::load_address_to_register(list, ref, r);
}
void tcgaarch64::move_fpu_register_to_register(TAsmList*, TCgSize, TCgSize, TRegister, TRegister) {
  report_internal_error(2014122107);
}
void tcgaarch64::load_reference_to_fpu_register(TAsmList*, TCgSize, TCgSize, const treference&, TRegister) {
  report_internal_error(2014122108);
}
void tcgaarch64::store_fpu_register_to_reference(TAsmList*, TCgSize, TCgSize, TRegister, const treference&) {
  report_internal_error(2014122109);
}
void tcgaarch64::move_mm_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                              TRegister destination, pmmshuffle shuffle) {
  tcg::move_mm_register_to_register(list, fromsize, tosize, source, destination, shuffle);
}
void tcgaarch64::load_reference_to_mm_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                               const treference& ref, TRegister r, pmmshuffle shuffle) {
  tcg::load_reference_to_mm_register(list, fromsize, tosize, ref, r, shuffle);
}
void tcgaarch64::store_mm_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                                const treference& ref, pmmshuffle shuffle) {
  tcg::store_mm_register_to_reference(list, fromsize, tosize, r, ref, shuffle);
}
void tcgaarch64::mm_operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                                TRegister destination, pmmshuffle shuffle) {
  tcg::mm_operation_register_register(list, op, size, source, destination, shuffle);
}
void tcgaarch64::move_integer_register_to_mm_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                      TRegister source, TRegister destination,
                                                      pmmshuffle shuffle) {
  tcg::move_integer_register_to_mm_register(list, fromsize, tosize, source, destination, shuffle);
}
void tcgaarch64::move_mm_register_to_integer_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                      TRegister source, TRegister destination,
                                                      pmmshuffle shuffle) {
  tcg::move_mm_register_to_integer_register(list, fromsize, tosize, source, destination, shuffle);
}

void tcgaarch64::make_simple_reference(TAsmList*, TAsmOp&, TCgSize, TOpPostfix, treference&, TRegister) {}
treference tcgaarch64::emit_load_store(TAsmList*, TAsmOp, TCgSize, TOpPostfix, TRegister, const treference& ref) {
  return ref;
}
void tcgaarch64::emit_immediate_operation(TAsmList*, TAsmOp, TCgSize, TRegister, aint, TRegister, TRegister, bool,
                                          bool) {}
TRegister tcgaarch64::resize_register_to_tcgsize(TRegister r, TCgSize) { return r; }

void create_low_level_code_generators() {
  free_object(current_cg);
  current_cg = create<tcgaarch64>();
  free_object(current_cg128);
  current_cg128 = create<tcg128>();
}

}  // namespace qxc
