// The 64-bit PowerPC type-aware code generator.
#include "cpu/powerpc64/hlcgcpu.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cgcpu.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc::powerpc64 {

namespace {

// Emits the instructions that read and write bit fields held in a register, and creates the code
// generators of this back end. Field positions count from the least significant bit, while the
// rotate and insert instructions number bits from the most significant, so both directions
// convert. Fields that need no extraction or insertion become plain register moves.
TCgSize hlcgcpu_unsigned(TCgSize size) { return tcgsize_unsigned[size]; }

}  // namespace

void thlcgcpu::load_register_bitfield_to_register(TAsmList* list, tdef* fielddef, tdef* todef,
                                                  const tsubsetregister& sreg, TRegister r) {
  const TCgSize fieldsize = tcgsize_of_type(fielddef);
  const TCgSize tosize = tcgsize_of_type(todef);
  const std::int32_t field_bits = 8 * tcgsize_byte_size[fieldsize];
  // A field that starts at bit 0 and fills its type needs no rotation; the two moves extend it to
  // its own type first and then convert it to the destination's.
  if (sreg.start_bit == 0 && sreg.bit_length == field_bits) {
    current_cg->move_register_to_register(list, hlcgcpu_unsigned(sreg.subset_size), fieldsize, sreg.subset_register,
                                          r);
    current_cg->move_register_to_register(list, fieldsize, tosize, r, r);
    return;
  }
  // Rotating left by 64 - start_bit brings the field down to bit 0, and the mask clears the rest:
  // start 8 and length 5 give a rotation of 56 and a mask from bit 59. The modulo keeps start 0
  // within the 0 to 63 the instruction can encode.
  list->append_item(taicpu::create_reg_reg_const_const(A_RLDICL, r, sreg.subset_register, (64 - sreg.start_bit) % 64,
                                                       64 - sreg.bit_length));
  if (is_signed_size(fieldsize)) {
    // A field that fills its type's bytes is sign-extended from them; any
    // other one by a shift pair.
    if (sreg.bit_length == field_bits) {
      current_cg->move_register_to_register(list, hlcgcpu_unsigned(fieldsize), fieldsize, r, r);
      current_cg->move_register_to_register(list, fieldsize, tosize, r, r);
    } else {
      // The field's top bit goes to bit 63 and is copied back down: the 5-bit value 10011 is
      // shifted by 59 both ways and becomes -13.
      current_cg->operation_constant_register(list, OP_SHL, OS_64, 64 - sreg.bit_length, r);
      current_cg->operation_constant_register(list, OP_SAR, OS_64, 64 - sreg.bit_length, r);
    }
  }
  // A narrower destination keeps only its own bits.
  if (tcgsize_byte_size[tosize] < tcgsize_byte_size[fieldsize])
    current_cg->move_register_to_register(list, fieldsize, tosize, r, r);
}

void thlcgcpu::load_constant_to_register_bitfield(TAsmList* list, tdef* fielddef, aint value,
                                                  const tsubsetregister& sreg) {
  const TRegister r = new_integer_register(list, fielddef);
  load_constant_to_register(list, fielddef, value, r);
  store_register_to_register_bitfield(list, fielddef, fielddef, r, sreg);
}

void thlcgcpu::store_to_register_bitfield_with_option(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                      TRegister source, const tsubsetregister& sreg,
                                                      tsubsetloadopt option) {
  if (option == SL_SETZERO || option == SL_SETMAX) {
    thlcgppcgen::store_to_register_bitfield_with_option(list, fromdef, fielddef, source, sreg, option);
    return;
  }
  // A 64-bit field covers the whole register, so nothing around it has to be preserved.
  if (sreg.bit_length == 64) {
    move_register_to_register(list, fromdef, fielddef, source, sreg.subset_register);
    return;
  }
  // Only the field's bits change in the target register. The position is that of the field's top
  // bit counted from the left: start 8 and length 5 give 51.
  list->append_item(taicpu::create_reg_reg_const_const(A_INSRDI, sreg.subset_register, source, sreg.bit_length,
                                                       (64 - (sreg.start_bit + sreg.bit_length)) % 64));
}

void make_code_generators() {
  free_object(current_hlcg);
  current_hlcg = create<thlcgcpu>();
  create_low_level_code_generators();
}

}  // namespace qxc::powerpc64
