// The x86 conversion node and its installation.
#include "cpu/x86/nx86cnv.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/cpubase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/pasbase.h"
#include "ncg/pass_2.h"
#include "nodes/ncnv.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Generates x86 code for conversions from integers to reals, between reals and from integers to
// Booleans. The first-pass methods announce the kind of location the result will have, and the
// generators read the operand's location, emit the instructions and fill in the node's own
// location. Values that end on the x87 stack must also be counted in the modelled stack depth, and
// the CPU flags are reserved from the instruction that sets them to the one that reads them.
// Installation puts a changed copy of the current class record in place, so that new conversion
// nodes are of this class.
tcgx86* x86cnv_cg() { return static_cast<tcgx86*>(current_cg); }

// Works on a copy, so the caller's reference keeps its form and can still be used to release the
// temporary behind it.
treference x86cnv_simple_reference(TAsmList* list, const treference& ref) {
  treference simplified = ref;
  x86cnv_cg()->simplify_reference(list, simplified);
  return simplified;
}

// With an offset of 4 this addresses the upper half of a 64-bit value, since x86 stores the low
// half first.
treference x86cnv_offset_reference(const treference& ref, std::int32_t offset) {
  treference moved = ref;
  moved.offset = wrap_add(moved.offset, static_cast<aint>(offset));
  return moved;
}

bool x86cnv_in_register(TCGLoc kind) { return kind == LOC_REGISTER || kind == LOC_CREGISTER; }
bool x86cnv_in_memory(TCGLoc kind) { return kind == LOC_REFERENCE || kind == LOC_CREFERENCE; }
bool x86cnv_is_64bit(TCgSize size) { return size == OS_64 || size == OS_S64; }

// A type that is not an ordinal gives uvoid, which matches none of the kinds tested below and so
// takes the default paths.
tordtype x86cnv_ordinal_kind(tdef* def) {
  return def->def_kind == orddef ? static_cast<torddef*>(def)->ord_kind : uvoid;
}

bool x86cnv_float_in_vector_register(tdef* def) {
  return def->def_kind == floatdef && floats_in_vector_registers(static_cast<tfloatdef*>(def));
}

}  // namespace

// The first pass and the generator both ask this, so the announced location and the emitted code
// agree. An unsigned 32-bit operand does not qualify: the convert instruction reads its source as
// signed and would turn 4294967295 into -1.
bool tx86typeconvnode::converts_in_vector_register() const {
  return x86cnv_float_in_vector_register(resultdef) && x86cnv_ordinal_kind(left->resultdef) == s32bit;
}

// ---------------------------------------------------------------------------
// Integers to reals

tnode* tx86typeconvnode::first_pass_int_2_real() {
  // The widening comes before the location is chosen, because a widened operand then counts as a
  // 32-bit signed integer and can use the vector convert. Signed 32 bits hold every 8-bit and
  // 16-bit value, signed or not: 65535 stays 65535. The inserted conversion is a new node and
  // needs a first pass of its own.
  if (left->resultdef->byte_size() < 4) {
    wrap_in_type_conversion(left, integer_type_for_ordtype(s32bit));
    first_pass_in_place(left);
  }
  expectloc = converts_in_vector_register() ? LOC_MMREGISTER : LOC_FPUREGISTER;
  return nullptr;
}

void tx86typeconvnode::generate_code_int_2_real() {
  TAsmList* list = current_asmdata->current_list;
  // Operands that are neither in a register nor in memory, such as constants or flags, are brought
  // into a register, so the code below has two cases to handle.
  if (!x86cnv_in_register(left->location.kind) && !x86cnv_in_memory(left->location.kind))
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  const TCgSize result_size = tcgsize_of_type(resultdef);

  if (converts_in_vector_register()) {
    clear_location(location, LOC_MMREGISTER, result_size);
    location.register_ = current_hlcg->new_mm_register(list, resultdef);
    const bool avx = x86_avx_available();
    TAsmOp op = A_NONE;
    if (result_size == OS_F32)
      op = avx ? A_VCVTSI2SS : A_CVTSI2SS;
    else if (result_size == OS_F64)
      op = avx ? A_VCVTSI2SD : A_CVTSI2SD;
    else
      report_internal_error(2007120902);
    const TRegister r = location.register_;
    if (x86cnv_in_memory(left->location.kind)) {
      const treference source = x86cnv_simple_reference(list, left->location.reference);
      // The AVX form has an extra source operand that supplies the upper bits of the destination.
      // Passing the destination itself avoids tying up another register, and the converted scalar
      // does not depend on it.
      list->append_item(avx ? taicpu::create_with_reference_then_two_registers(op, S_L, source, r, r)
                            : taicpu::create_with_reference_then_register(op, S_L, source, r));
    } else {
      const TRegister source = left->location.register_;
      list->append_item(avx ? taicpu::create_with_three_registers(op, S_L, source, r, r)
                            : taicpu::create_with_two_registers(op, S_L, source, r));
    }
    release_location_temp(list, left->location);
    return;
  }

  clear_location(location, LOC_FPUREGISTER, result_size);
  const tordtype kind = x86cnv_ordinal_kind(left->resultdef);
  bool sign_tested = false;
  if (kind == u64bit && x86cnv_in_register(left->location.kind)) {
    // The top bit is read before the pair is stored, which keeps the flags.
    current_cg->mark_register_allocated(list, NR_EFLAGS);
    // Bit 31 of the high half is bit 63 of the value, and the instruction copies it to the carry
    // flag. The flags stay reserved until the conditional jump after the load.
    list->append_item(taicpu::create_with_constant_then_register(A_BT, S_L, 31, left->location.register_high));
    sign_tested = true;
  }
  // The x87 integer load takes its operand from memory only, so a value in registers is stored
  // first.
  current_hlcg->force_location_into_memory(list, left->location, left->resultdef);
  if (kind == u32bit) {
    // Zero-extended into a 64-bit temporary, so that the signed load sees
    // the value.
    treference wide;
    current_tg->allocate_temp(list, 8, 8, tt_normal, wide);
    const TRegister value = current_cg->new_integer_register(list, OS_32);
    // Loaded as a signed 32-bit value, 4294967295 would become -1; with a zero upper half the
    // 64-bit load sees 4294967295. The operand's old temporary is released once its value is in
    // the register, and the wide one takes its place in the operand's location, so the release at
    // the end of the method frees the wide one.
    current_cg->load_reference_to_register(list, OS_32, OS_32, left->location.reference, value);
    release_location_temp(list, left->location);
    current_cg->store_register_to_reference(list, OS_32, OS_32, value, wide);
    current_cg->store_constant_to_reference(list, OS_32, 0, x86cnv_offset_reference(wide, 4));
    left->location.reference = wide;
  }
  const treference source = x86cnv_simple_reference(list, left->location.reference);
  switch (kind) {
    case u32bit:
    case s64bit:
    case scurrency:
      // A currency operand is loaded as its plain 64-bit integer; nothing is scaled here.
      list->append_item(taicpu::create_with_reference(A_FILD, S_IQ, source));
      break;
    case u64bit: {
      // Loaded as signed; a value with the top bit set is 2^64 too small.
      TAsmLabel* correction = nullptr;
      TAsmLabel* done = nullptr;
      current_asmdata->create_data_label(correction);
      current_asmdata->create_jump_label(done);
      // An operand that was in memory from the start has not been tested yet, so bit 63 is read
      // from its upper half at offset 4. The integer load that follows leaves the CPU flags alone.
      if (!sign_tested) {
        current_cg->mark_register_allocated(list, NR_EFLAGS);
        list->append_item(taicpu::create_with_constant_then_reference(A_BT, S_L, 31, x86cnv_offset_reference(source, 4)));
      }
      list->append_item(taicpu::create_with_reference(A_FILD, S_IQ, source));
      // With the carry clear the loaded value is already right and the addition is skipped. With
      // it set, 2^63 for example was loaded as -2^63, and adding 2^64 gives 2^63 again.
      current_hlcg->jump_on_flags(list, F_NC, done);
      current_cg->mark_register_released(list, NR_EFLAGS);
      TAsmList* constants = current_asmdata->lists[al_typedconsts];
      append_cut_marker_if_smartlinking(constants);
      append_section_with_alignment(constants, sec_rodata_norel, correction->name_text(), bound_constant_alignment(4),
                                    secorder_default);
      constants->append_item(tai_label::create_for_label(correction));
      // Single precision is enough, because a power of two is exact in it.
      constants->append_item(tai_const::new_int32(0x5F800000));  // 2^64 as a single
      treference two_to_64;
      make_symbol_reference(two_to_64, correction, 0, 4, {});
      list->append_item(taicpu::create_with_reference(A_FADD, S_FS, x86cnv_simple_reference(list, two_to_64)));
      current_hlcg->emit_label(list, done);
      break;
    }
    default:
      // The first pass widens smaller operands, so one arriving here is an internal error.
      if (left->resultdef->byte_size() < 4) report_internal_error(2007120901);
      list->append_item(taicpu::create_with_reference(A_FILD, S_IL, source));
  }
  // One count covers all cases: each path loads one value, and the correcting addition changes the
  // top of the stack without pushing.
  x86cnv_cg()->increment_fpu_stack_depth();
  location.register_ = NR_ST;
  release_location_temp(list, left->location);
}

// ---------------------------------------------------------------------------
// Reals to reals

tnode* tx86typeconvnode::first_pass_real_2_real() {
  // A type that is not a float is treated as extended, so it never passes for comp in the test
  // below.
  const auto float_kind = [](tdef* def) {
    return def->def_kind == floatdef ? static_cast<tfloatdef*>(def)->float_kind : s80real;
  };
  if (resultdef->def_kind == floatdef && float_kind(resultdef) == s64comp &&
      !(left->resultdef->def_kind == floatdef && float_kind(left->resultdef) == s64comp) &&
      !flags.contains(nf_explicit))
    emit_message_guarded(type_w_automatic_type_conversion_floating);
  expectloc = x86cnv_float_in_vector_register(resultdef) ? LOC_MMREGISTER : LOC_FPUREGISTER;
  return nullptr;
}

void tx86typeconvnode::generate_code_real_2_real() {
  // The x87 computes in extended precision: a single or double result of
  // arithmetic still on the stack holds more than its type does, and a wider
  // type would keep that excess (a single 0.1 * 3 would widen to 0.3000000045
  // instead of the single 0.3000000119).  Stored at its own size and loaded
  // again, it is its type's value, as it is in vector registers.
  const TCgSize source_size = tcgsize_of_type(left->resultdef);
  const TCgSize result_size = tcgsize_of_type(resultdef);
  // Only a true widening is rounded here: single to double, single to extended, or double to
  // extended. An extended source has no excess to lose, and equal or narrower results go straight
  // to the parent's code.
  if (left->location.kind == LOC_FPUREGISTER && left->location.register_ == NR_ST &&
      (source_size == OS_F32 || source_size == OS_F64) &&
      (result_size == OS_F64 || result_size == OS_F80) && source_size != result_size) {
    TAsmList* list = current_asmdata->current_list;
    const std::int32_t bytes = tcgsize_byte_size[source_size];
    treference temp;
    current_tg->allocate_temp(list, bytes, bytes, tt_normal, temp);
    current_cg->store_fpu_register_to_reference(list, source_size, source_size, NR_ST, temp);
    // The operand's location is left as it is, since the reloaded value is again on top of the
    // stack, where that location says it is.
    current_cg->load_reference_to_fpu_register(list, source_size, source_size, temp, NR_ST);
    current_tg->release_temp(list, temp);
  }
  tcgtypeconvnode::generate_code_real_2_real();
}

// ---------------------------------------------------------------------------
// Integers to Booleans

void tx86typeconvnode::generate_code_int_2_bool() {
  TAsmList* list = current_asmdata->current_list;
  // The operand's code is generated here, unlike in the two methods above, which start from a
  // location already filled in. After a failure that location must not be relied on, hence the
  // early return.
  generate_node_code(left);
  if (code_generation_failed) return;
  const TCgSize result_size = tcgsize_of_type(resultdef);
  // A truth value held as a jump or in the flags has no stored value to keep, so even an explicit
  // cast goes on to the code that produces one.
  const bool jump_or_flags = left->location.kind == LOC_JUMP || left->location.kind == LOC_FLAGS;
  if (flags.contains(nf_explicit) && !jump_or_flags) {
    // A cast keeps the value.
    duplicate_location(location, left->location);
    // A cast of 2 to a Boolean of the same size stays 2, usually without any instruction. A
    // register is needed when the sizes differ, or when the value is already in a register but
    // under a different size kind; otherwise only the recorded size changes.
    if (tcgsize_byte_size[result_size] != tcgsize_byte_size[location.size] ||
        (result_size != location.size && x86cnv_in_register(location.kind)))
      current_hlcg->force_location_into_register(list, location, left->resultdef, resultdef, true);
    else
      location.size = result_size;
    return;
  }
  const bool c_style = is_c_style_boolean_type(resultdef);
  if (left->location.kind == LOC_JUMP) {
    // 1 (or all ones) on the true side, 0 on the false side; a 64-bit
    // result repeats its low half or takes 0 above it.
    const bool wide = x86cnv_is_64bit(result_size);
    const TCgSize low_size = wide ? OS_32 : result_size;
    clear_location(location, LOC_REGISTER, result_size);
    location.register_ = wide ? current_cg->new_integer_register(list, OS_32)
                              : current_hlcg->new_integer_register(list, resultdef);
    TAsmLabel* done = nullptr;
    current_asmdata->create_jump_label(done);
    current_hlcg->emit_label(list, left->location.true_label);
    // Both sides write the same register and meet at the done label, so the result is in one place
    // whichever way the operand jumped.
    current_cg->load_constant_to_register(list, low_size, c_style ? -1 : 1, location.register_);
    current_hlcg->jump_always(list, done);
    current_hlcg->emit_label(list, left->location.false_label);
    current_cg->load_constant_to_register(list, low_size, 0, location.register_);
    current_hlcg->emit_label(list, done);
    // The high half is set after the two sides have met, so it is written once for both: a copy of
    // -1 or 0 for the C-style types, otherwise 0.
    if (wide) {
      location.register_high = current_cg->new_integer_register(list, OS_32);
      if (c_style)
        current_cg->move_register_to_register(list, OS_32, OS_32, location.register_, location.register_high);
      else
        current_cg->load_constant_to_register(list, OS_32, 0, location.register_high);
    }
    return;
  }

  // The OR instructions below clear the zero flag for a non-zero operand, which is what this
  // condition tests. An operand already in the flags replaces it with its own condition.
  TResFlags condition = F_NE;
  // This first switch moves bit-field and constant operands into a register and thereby changes
  // the location kind, so the second switch finds them under its register cases.
  switch (left->location.kind) {
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
    case LOC_SUBSETREF:
    case LOC_CSUBSETREF:
    case LOC_CONSTANT:
      current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
      break;
    default: break;
  }
  switch (left->location.kind) {
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      if (x86cnv_is_64bit(left->location.size)) {
        // The halves are combined in a scratch register, leaving the operand unchanged. Testing
        // the low half alone would fail for 4294967296, whose low half is 0 and high half 1; the
        // OR gives 1, hence true.
        const TRegister any = current_cg->new_integer_register(list, OS_32);
        current_cg->load_reference_to_register(list, OS_32, OS_32, left->location.reference, any);
        current_cg->mark_register_allocated(list, NR_EFLAGS);
        current_cg->operation_reference_register(list, OP_OR, OS_32,
                                                 x86cnv_offset_reference(left->location.reference, 4), any);
      } else {
        current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
        current_cg->mark_register_allocated(list, NR_EFLAGS);
        // A value or-ed with itself does not change, but the zero flag now tells whether it is
        // zero.
        current_cg->operation_register_register(list, OP_OR, left->location.size, left->location.register_,
                                                left->location.register_);
      }
      break;
    case LOC_FLAGS:
      condition = left->location.resflags;
      break;
    case LOC_REGISTER:
    case LOC_CREGISTER:
      if (x86cnv_is_64bit(left->location.size)) {
        const TRegister any = current_cg->new_integer_register(list, OS_32);
        // The low half is copied first because the OR overwrites its destination, and the
        // operand's own register may still hold a live variable.
        current_cg->move_register_to_register(list, OS_32, OS_32, left->location.register_, any);
        current_cg->mark_register_allocated(list, NR_EFLAGS);
        current_cg->operation_register_register(list, OP_OR, OS_32, left->location.register_high, any);
      } else {
        current_cg->mark_register_allocated(list, NR_EFLAGS);
        current_cg->operation_register_register(list, OP_OR, left->location.size, left->location.register_,
                                                left->location.register_);
      }
      break;
    default:
      report_internal_error(10062);
  }

  clear_location(location, LOC_REGISTER, result_size);
  if (x86cnv_is_64bit(result_size)) {
    const TRegister low = current_cg->new_integer_register(list, OS_32);
    current_cg->flags_to_register(list, OS_32, condition, low);
    // The flags have been read into the register by now, so they are released before the negation,
    // which overwrites them.
    current_cg->mark_register_released(list, NR_EFLAGS);
    // Negating turns 1 into -1, all ones, and leaves 0 as it is.
    if (c_style) current_cg->operation_register_register(list, OP_NEG, OS_32, low, low);
    const TRegister high = current_cg->new_integer_register(list, OS_32);
    if (c_style)
      current_cg->move_register_to_register(list, OS_32, OS_32, low, high);
    else
      current_cg->load_constant_to_register(list, OS_32, 0, high);
    location.register_ = low;
    location.register_high = high;
  } else {
    location.register_ = current_hlcg->new_integer_register(list, resultdef);
    current_cg->flags_to_register(list, result_size, condition, location.register_);
    current_cg->mark_register_released(list, NR_EFLAGS);
    // As in the 64-bit case, 1 becomes all ones at the result's size, for instance 255 when read
    // as an unsigned byte.
    if (c_style) current_cg->operation_register_register(list, OP_NEG, result_size, location.register_,
                                                         location.register_);
  }
  release_location_temp(list, left->location);
}

// ---------------------------------------------------------------------------
// Installation

namespace {
// The class variable points to this record after installation, so it has static storage and
// outlives the function that fills it.
ttypeconvnode_class nx86cnv_typeconv_record{};
}  // namespace

void nx86cnv_initialisation() {
  // The class variable must already point to a record when this runs. Copying it first keeps the
  // entries that are not replaced below; copied later, it would undo the replacements.
  nx86cnv_typeconv_record = *typeconvnode_class;
  // The cast limits the assignment to the base part of the record, so the entries added by the
  // conversion record survive.
  static_cast<tnode_class&>(nx86cnv_typeconv_record) = {
      tx86typeconvnode::static_class(), &bare_node<tx86typeconvnode>, &load_node<tx86typeconvnode>};
  nx86cnv_typeconv_record.create_conversion = [](tnode* node, tdef* def) -> ttypeconvnode* {
    return new tx86typeconvnode(node, def);
  };
  typeconvnode_class = &nx86cnv_typeconv_record;
}

}  // namespace qxc
