// The PowerPC conversion nodes and their installation.
#include "cpu/powerpc64/nppccnv.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cgcpu.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "ncg/pass_2.h"
#include "nodes/ncon.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc::powerpc64 {

namespace {

// Generates the conversions of integers to Booleans and to reals. For reals, first_pass_int_2_real
// brings the operand to a 64-bit type, and generate_code_int_2_real relies on this when it picks
// the signed or the unsigned path from the operand's location size. Booleans take one pass here,
// which either reinterprets the operand or computes a fresh 0 or true value in a register.
// Instructions go to the current assembler list in call order, which matters where one passes its
// carry to the next.
TAsmList* nppccnv_list() { return current_asmdata->current_list; }
tcgppc* nppccnv_cg() { return static_cast<tcgppc*>(current_cg); }
void nppccnv_emit(taicpu* instruction) { nppccnv_list()->append_item(instruction); }

bool nppccnv_is_jump_or_flags(TCGLoc kind) { return kind == LOC_JUMP || kind == LOC_FLAGS; }
bool nppccnv_is_memory(TCGLoc kind) { return kind == LOC_REFERENCE || kind == LOC_CREFERENCE; }

// An 8-byte temporary.
treference nppccnv_temporary() {
  // The caller owns the temporary and must release it.
  treference ref;
  current_tg->allocate_temp(nppccnv_list(), 8, 8, tt_normal, ref);
  return ref;
}

// f := the 64-bit integer in r, through the temporary.
void nppccnv_integer_to_fpu(TRegister r, const treference& temporary, TRegister f) {
  TAsmList* list = nppccnv_list();
  // The store and load move the bits unchanged, so f briefly holds an integer pattern that is no
  // meaningful double; fcfid then converts it in place. For r = 5 the pattern 5 becomes 5.0. fcfid
  // reads its operand as signed, so an unsigned value must be below 2^63.
  nppccnv_cg()->store_register_to_reference(list, OS_S64, OS_S64, r, temporary);
  nppccnv_cg()->load_reference_to_fpu_register(list, OS_F64, OS_F64, temporary, f);
  nppccnv_emit(taicpu::create_reg_reg(A_FCFID, f, f));
}

}  // namespace

// ---------------------------------------------------------------------------
// Integer to Boolean

void tgenppctypeconvnode::generate_code_int_2_bool() {
  TAsmList* list = nppccnv_list();
  tcgppc* cg = nppccnv_cg();
  generate_node_code(left);
  if (code_generation_failed) return;
  const TCgSize size = tcgsize_of_type(resultdef);
  // Jumps and flags hold no stored value to reinterpret, so even an explicit cast of them takes
  // the computed path below.
  if (flags.contains(nf_explicit) && !nppccnv_is_jump_or_flags(left->location.kind)) {
    // The value reinterpreted.
    location = left->location;
    const std::int32_t from_bytes = tcgsize_byte_size[left->location.size];
    const std::int32_t to_bytes = tcgsize_byte_size[size];
    // Memory can be narrowed in place, but widening needs a register, and so does any change of
    // size for a value already in one. Equal sizes just take the new size below.
    if (from_bytes < to_bytes || (from_bytes != to_bytes && is_integer_register_kind(location.kind))) {
      current_hlcg->force_location_into_register(list, location, left->resultdef, resultdef, false);
      return;
    }
    location.size = size;
    if (target_system.endian == endian_big && nppccnv_is_memory(location.kind)) {
      // On a big-endian target the low-order bytes lie at the end. A 4-byte integer cast to a
      // 1-byte Boolean is read at offset + 3, so the value 256 reads as 0. The alignment must drop
      // along with the shifted address.
      location.reference.offset += from_bytes - to_bytes;
      location.reference.alignment = static_cast<std::uint8_t>(
          largest_dividing_alignment(location.reference.alignment, from_bytes - to_bytes));
    }
    return;
  }
  // Bit-packed operands are extracted first, because the switch below has no case for them.
  if (left->location.kind == LOC_SUBSETREG || left->location.kind == LOC_CSUBSETREG ||
      left->location.kind == LOC_SUBSETREF || left->location.kind == LOC_CSUBSETREF)
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  // True is -1 (all bits set) for C-style Booleans and 1 for the others; each case below must
  // honour this.
  const bool c_like = is_c_style_boolean_type(resultdef);
  clear_location(location, LOC_REGISTER, size);
  const TRegister result = cg->new_integer_register(list, OS_64);
  switch (left->location.kind) {
    // The operand has only branched so far, so both of its labels must be placed here. The true
    // path jumps over the false one, and both leave their value in the same register.
    case LOC_JUMP: {
      TAsmLabel* done = nullptr;
      current_asmdata->create_jump_label(done);
      cg->emit_label(list, left->location.true_label);
      cg->load_constant_to_register(list, OS_64, c_like ? -1 : 1, result);
      cg->jump_always(list, done);
      cg->emit_label(list, left->location.false_label);
      cg->load_constant_to_register(list, OS_64, 0, result);
      cg->emit_label(list, done);
      break;
    }
    case LOC_FLAGS:
      cg->flags_to_register(list, OS_64, left->location.resflags, result);
      // The flag arrives as 0 or 1; negating it gives 0 or -1.
      if (c_like) cg->operation_register_register(list, OP_NEG, OS_64, result, result);
      break;
    case LOC_REGISTER:
    case LOC_CREGISTER:
    case LOC_REFERENCE:
    case LOC_CREFERENCE: {
      current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, true);
      const TRegister value = left->location.register_;
      // t is needed only as an input of subfe. The carry covers all 64 bits, so stray bits above a
      // narrow value would count as true.
      const TRegister t = cg->new_integer_register(list, OS_64);
      // The carry of value - 1 (or of 0 - value) tells whether it is 0.
      if (c_like) {
        // subfic computes 0 - value and sets the carry only for value 0. subfe then gives not t +
        // t + carry, which is -1 + carry: 0 for value 0, and -1 for value 5. Nothing that changes
        // the carry may come between the two.
        nppccnv_emit(taicpu::create_reg_reg_const(a_subfic, t, value, 0));
        nppccnv_emit(taicpu::create_reg_reg_reg(a_subfe, result, t, t));
      } else {
        // subic sets the carry unless value is 0, and subfe gives not t + value + carry, which
        // reduces to the carry. For value 5, t is 4 and the result 1; for value 0, t is -1 and the
        // result 0.
        nppccnv_emit(taicpu::create_reg_reg_const(a_subic, t, value, 1));
        nppccnv_emit(taicpu::create_reg_reg_reg(a_subfe, result, t, value));
      }
      break;
    }
    default: report_internal_error(10062);
  }
  location.register_ = result;
}

// ---------------------------------------------------------------------------
// Integer to real

tnode* tppctypeconvnode::first_pass_int_2_real() {
  tdef* source = left->resultdef;
  if (is_currency_type(source)) {
    // The currency operand is retyped without a conversion node, so its 64-bit integer is used as
    // it stands; no scaling happens here.
    left->resultdef = int64_type;
  } else {
    const bool wide = source->def_kind == orddef && (static_cast<torddef*>(source)->ord_kind == u64bit ||
                                                     static_cast<torddef*>(source)->ord_kind == s64bit ||
                                                     static_cast<torddef*>(source)->ord_kind == scurrency);
    // Every 32-bit value, 4294967295 included, fits a signed 64-bit integer, so narrower sources
    // need only the signed path. A u64bit source is left alone to keep its unsignedness for code
    // generation.
    if (!wide) wrap_in_internal_type_conversion(left, int64_type);
  }
  first_pass_in_place(left);
  expectloc = LOC_FPUREGISTER;
  return nullptr;
}

void tppctypeconvnode::generate_code_int_2_real() {
  TAsmList* list = nppccnv_list();
  tcgppc* cg = nppccnv_cg();
  clear_location(location, LOC_FPUREGISTER, tcgsize_of_type(resultdef));
  const treference first = nppccnv_temporary();
  // Unlike the Boolean conversion, this method does not generate the operand, so left->location
  // must already be filled in.
  const bool unsigned_source = left->location.size == OS_64;
  tnode* two_to_32 = nullptr;
  treference second;
  if (unsigned_source) {
    // The constant node is local to this method: it is generated only to place 2^32 in memory,
    // from where it is loaded below, and is deleted at the end.
    two_to_32 = realconstnode_class->create_real_constant(s64real_type, 4294967296.0);
    first_pass_in_place(two_to_32);
    generate_node_code(two_to_32);
    if (two_to_32->location.kind != LOC_CREFERENCE) report_internal_error(200110011);
    second = nppccnv_temporary();
  }
  if (!is_integer_register_kind(left->location.kind) && !nppccnv_is_memory(left->location.kind))
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  TRegister value;
  if (is_integer_register_kind(left->location.kind)) {
    value = left->location.register_;
  } else if (nppccnv_is_memory(left->location.kind)) {
    value = cg->new_integer_register(list, OS_64);
    // The load extends the value to 64 bits, as fcfid converts a whole doubleword.
    cg->load_reference_to_register(list, left->location.size, unsigned_source ? OS_64 : OS_S64,
                                   left->location.reference, value);
  } else {
    report_internal_error(200110012);
  }
  location.register_ = cg->new_fpu_register(list, OS_F64);
  if (!unsigned_source) {
    nppccnv_integer_to_fpu(value, first, location.register_);
  } else {
    // high * 2^32 + low, each half exact in a double.
    const TRegister scale = cg->new_fpu_register(list, OS_F64);
    cg->load_reference_to_fpu_register(list, OS_F64, OS_F64, two_to_32->location.reference, scale);
    const TRegister high = cg->new_integer_register(list, OS_64);
    const TRegister low = cg->new_integer_register(list, OS_64);
    // Rotating by 32 and clearing the upper 32 bits leaves the high half; the next instruction
    // clears them without rotating and leaves the low half. 0x0000000100000005 gives 1 and 5,
    // which join to 1 * 4294967296 + 5 = 4294967301. Both halves are below 2^32, so the signed
    // fcfid sees them as non-negative.
    nppccnv_emit(taicpu::create_reg_reg_const_const(A_RLDICL, high, value, 32, 32));
    nppccnv_emit(taicpu::create_reg_reg_const_const(A_RLDICL, low, value, 0, 32));
    const TRegister high_f = cg->new_fpu_register(list, OS_F64);
    const TRegister low_f = cg->new_fpu_register(list, OS_F64);
    nppccnv_integer_to_fpu(high, first, high_f);
    nppccnv_integer_to_fpu(low, second, low_f);
    // fmadd rounds only once, after the addition, so the sum is the double nearest to the integer
    // under the default rounding mode.
    nppccnv_emit(taicpu::create_reg_reg_reg_reg(a_fmadd, location.register_, high_f, scale, low_f));
    current_tg->release_temp(list, second);
    delete two_to_32;
  }
  current_tg->release_temp(list, first);
  // Both paths leave a double, so a single result still has to be rounded to its precision. The
  // cast requires resultdef to be a float type.
  if (static_cast<tfloatdef*>(resultdef)->float_kind == s32real)
    nppccnv_emit(taicpu::create_reg_reg(a_frsp, location.register_, location.register_));
}

namespace {
ttypeconvnode_class nppccnv_record{};
}  // namespace

void nppccnv_initialisation() {
  nppccnv_record = *typeconvnode_class;
  // Only the base part of the record is assigned; the conversion-specific fields keep the values
  // copied above.
  static_cast<tnode_class&>(nppccnv_record) = {tppctypeconvnode::static_class(), &bare_node<tppctypeconvnode>,
                                               &load_node<tppctypeconvnode>};
  nppccnv_record.create_conversion = [](tnode* node, tdef* def) -> ttypeconvnode* {
    return new tppctypeconvnode(node, def);
  };
  typeconvnode_class = &nppccnv_record;
}

}  // namespace qxc::powerpc64
