// The processor-independent code generation of the intrinsic routines:
// lengths, Pred and Succ, Inc and Dec, the in-place operations, Include and
// Exclude, frame access, integer Abs, rotations, bit scans and alignment.
#include "ncg/ncginl.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cg64.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "ncg/pass_2.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Read anew on each call, since the current list belongs to current_asmdata. The methods below
// fetch it once at their start and append everything they generate to that one list.
TAsmList* ncginl_list() { return current_asmdata->current_list; }

// The standard integer type of that many bytes.
tdef* ncginl_integer_of_size(asizeint bytes, bool is_signed) {
  // Any size other than 1, 2 or 4 gets the 64-bit type, so the result is never null, but a caller
  // has to pass the size of a real ordinal or pointer for the type to match it.
  switch (bytes) {
    case 1: return integer_type_for_ordtype(is_signed ? s8bit : u8bit);
    case 2: return integer_type_for_ordtype(is_signed ? s16bit : u16bit);
    case 4: return integer_type_for_ordtype(is_signed ? s32bit : u32bit);
    default: return integer_type_for_ordtype(is_signed ? s64bit : u64bit);
  }
}

bool ncginl_is_64bit(TCgSize size) { return size == OS_64 || size == OS_S64; }

#if defined(QXC_CPU_I386)
// A 64-bit ordinal variable lives in a register pair or in memory here: its
// in-place updates go through the 64-bit pair generator, which carries
// between the halves.  (A packed field is read and written whole by the
// generic code.)
bool ncginl_on_pair(const tnode* variable) {
  // All three conditions matter: a pointer is sent to the generic path whatever its size, and a
  // packed field has no pair of whole words that could be updated separately. A true result
  // therefore means that the location is a register pair or eight addressable bytes.
  return !is_pointer_type(variable->resultdef) && ncginl_is_64bit(tcgsize_of_type(variable->resultdef)) &&
         !is_bitpacked_kind(variable->location.kind);
}

// variable := variable op operand, the operand generated already (nullptr:
// the constant `value`).
void ncginl_pair_operation(TAsmList* list, topcg op, tnode* operand, std::int64_t value, const tlocation& variable,
                           tdef* variable_def) {
  const TCgSize size = tcgsize_of_type(variable_def);
  // A constant operand has no register to read, so it is turned into the constant form here. This
  // overrides whatever the caller passed as `value`, which counts only when `operand` is null or
  // becomes null on this path.
  if (operand != nullptr && operand->location.kind == LOC_CONSTANT) {
    value = operand->location.value;
    operand = nullptr;
  }
  if (operand == nullptr) {
    current_cg64->operation_constant_location(list, op, size, value, variable);
    return;
  }
  // The operand is widened by its own signedness, not by the variable's. A signed 32-bit -1 fills
  // the high half with ones, while an unsigned $FFFFFFFF gets a high half of 0; taking the sign
  // from the variable would change the value of one of them.
  tdef* operand_def = ncginl_integer_of_size(8, is_signed_type(operand->resultdef));
  current_hlcg->force_location_into_register(list, operand->location, operand->resultdef, operand_def, false);
  // After the widening above both halves of the operand's location are valid registers, so the
  // operation can work on the complete pair.
  current_cg64->operation_register_pair_location(
      list, op, size, make_register_pair(operand->location.register_, operand->location.register_high), variable);
}

// A new register pair, or one as the node's location.
tregister64 ncginl_new_pair(TAsmList* list) {
  // Two separate 32-bit registers, low half first. They hold no defined value until the caller
  // writes both.
  return make_register_pair(current_cg->new_integer_register(list, OS_32), current_cg->new_integer_register(list, OS_32));
}
// The returned pair names the same registers as the node's location, so code that writes to the
// pair is writing the node's result. The location has to be cleared first, because clearing it
// afterwards would discard the registers just assigned.
tregister64 ncginl_new_pair(TAsmList* list, tlocation& location, tdef* def) {
  clear_location(location, LOC_REGISTER, tcgsize_of_type(def));
  location.register_ = current_cg->new_integer_register(list, OS_32);
  location.register_high = current_cg->new_integer_register(list, OS_32);
  return make_register_pair(location.register_, location.register_high);
}

// A 64-bit rotation or arithmetic shift of `source` into a new pair: the
// rotations as a shift each way joined by or (a count of 0 gives the value
// or-ed with itself).  `count` is nullptr for the constant `n`.
void ncginl_rotate_pair(TAsmList* list, topcg op, tregister64 source, const tnode* count, std::int64_t n,
                        tdef* def, tlocation& location) {
  const TCgSize size = tcgsize_of_type(def);
  // The result pair is always new, so `source`, which may be the register pair of a variable,
  // keeps its value.
  const tregister64 result = ncginl_new_pair(list, location, def);
  if (count == nullptr) {
    // Reducing the count first keeps each shift below within 0 to 63: a count of 72 acts as 8, and
    // -8 acts as 56, which for a rotation is the same as 8 the other way.
    n &= 63;
    if (op == OP_SAR) {
      current_cg64->operation_constant_register_pair_to_register_pair(list, OP_SAR, size, n, source, result);
      return;
    }
    // A count of 0 needs its own path, because the general one would pair a shift by 0 with a
    // shift by 64, which is outside the range of a 64-bit shift.
    if (n == 0) {
      current_cg64->move_register_pair_to_register_pair(list, source, result);
      return;
    }
    // A rotation right by n is a rotation left by 64 - n, so one pair of shifts serves both.
    // Rotating left by 8 gives shl 8 and shr 56; rotating right by 8 gives `up` = 56, so shl 56
    // and shr 8. The two parts have no bit in common, and or joins them.
    const std::int64_t up = op == OP_ROL ? n : 64 - n;
    const tregister64 low_part = ncginl_new_pair(list);
    current_cg64->operation_constant_register_pair_to_register_pair(list, OP_SHL, size, up, source, result);
    current_cg64->operation_constant_register_pair_to_register_pair(list, OP_SHR, size, 64 - up, source, low_part);
    current_cg64->operation_register_pair_register_pair(list, OP_OR, size, low_part, result);
    return;
  }
  // The pair shifts take their count from the low register of the source
  // pair, modulo 64.
  const TRegister c = count->location.register_;
  // The variable-count shifts work in place, so the source is copied first and only the copy is
  // shifted.
  current_cg64->move_register_pair_to_register_pair(list, source, result);
  if (op == OP_SAR) {
    // The count register is passed for both halves merely to form a pair; no second register has
    // to be loaded, since the high one is not looked at.
    current_cg64->operation_register_pair_register_pair(list, OP_SAR, size, make_register_pair(c, c), result);
    return;
  }
  const TRegister other = current_cg->new_integer_register(list, OS_32);
  // The negated count stands for 64 - c because the shifts take it modulo 64. For c = 10 the
  // negation is $FFFFFFF6, whose low six bits are $36, which is 54. For c = 0 it is 0 again, so
  // neither shift moves anything and no test or branch is needed.
  current_cg->operation_register_register(list, OP_NEG, OS_32, c, other);
  const tregister64 rest = ncginl_new_pair(list);
  // The second shift needs the unshifted value too, so it gets a copy of its own, taken from
  // `source` and not from `result`.
  current_cg64->move_register_pair_to_register_pair(list, source, rest);
  // The left shift takes the count itself for a rotation left and its complement for a rotation
  // right; the right shift takes the other one.
  const TRegister up = op == OP_ROL ? c : other;
  const TRegister down = op == OP_ROL ? other : c;
  current_cg64->operation_register_pair_register_pair(list, OP_SHL, size, make_register_pair(up, up), result);
  current_cg64->operation_register_pair_register_pair(list, OP_SHR, size, make_register_pair(down, down), rest);
  current_cg64->operation_register_pair_register_pair(list, OP_OR, size, rest, result);
}

// The bit scans of a pair: the low half's bit unless it is 0 (forward), the
// high half's plus 32 unless it is 0 (reverse); 255 for 0.
TRegister ncginl_bit_scan_pair(TAsmList* list, bool reverse, tregister64 source) {
  // Both paths to `done` leave the answer in this one register, so the code after the label need
  // not know which half supplied it. The 255 for a zero source comes from the single-register
  // scan, which has to yield it for a zero half.
  const TRegister work = current_cg->new_integer_register(list, OS_32);
  TAsmLabel* done = nullptr;
  current_asmdata->create_jump_label(done);
  current_cg->bit_scan_register(list, reverse, OS_32, OS_32, source.reglo, work);
  if (reverse) {
    // The low half was scanned already, so when the high half is 0 its result stands, including
    // 255 when both are 0. Otherwise the second scan replaces it: for $0000000100000005 the low
    // half gives 2, the high half gives 0, and adding 32 makes 32.
    current_cg->compare_constant_register_and_branch(list, OS_32, OC_EQ, 0, source.reghi, done);
    current_cg->bit_scan_register(list, true, OS_32, OS_32, source.reghi, work);
    current_cg->operation_constant_register(list, OP_ADD, OS_32, 32, work);
  } else {
    // Any bit in the low half is below every bit of the high half, so a nonzero low half settles
    // the forward scan at once.
    current_cg->compare_constant_register_and_branch(list, OS_32, OC_NE, 0, source.reglo, done);
    current_cg->bit_scan_register(list, false, OS_32, OS_32, source.reghi, work);
    // Here both halves may be 0, and then the 255 just produced must stay as it is. Without this
    // branch the addition would turn it into 287. For a source of $0000000400000000 the scan gives
    // 2 and the result is 34.
    current_cg->compare_constant_register_and_branch(list, OS_32, OC_EQ, 0, source.reghi, done);
    current_cg->operation_constant_register(list, OP_ADD, OS_32, 32, work);
  }
  current_cg->emit_label(list, done);
  return work;
}
#endif

// The operation of Inc and Dec and of the in-place intrinsics.
topcg ncginl_operation_of(tinlinenumber number) {
  // The mapping ignores the type of the variable. The dispatch sends only numbers listed here to
  // the three methods that ask for an operation, so a new in-place intrinsic needs a case both
  // here and in the dispatch; otherwise it ends up as OP_NONE.
  switch (number) {
    case in_inc_x: return OP_ADD;
    case in_dec_x: return OP_SUB;
    case in_and_assign_x_y: return OP_AND;
    case in_or_assign_x_y: return OP_OR;
    case in_xor_assign_x_y: return OP_XOR;
    case in_sar_assign_x_y: return OP_SAR;
    case in_shl_assign_x_y: return OP_SHL;
    case in_shr_assign_x_y: return OP_SHR;
    case in_rol_assign_x_y: return OP_ROL;
    case in_ror_assign_x_y: return OP_ROR;
    case in_neg_assign_x: return OP_NEG;
    case in_not_assign_x: return OP_NOT;
    default: return OP_NONE;
  }
}

// The frame-pointer register of the routine being compiled.
TRegister ncginl_routine_frame_pointer() {
  // The result may be the stack pointer, when the routine has no separate frame. The methods that
  // read saved values from a frame have to test for that, because the offsets from the two
  // registers differ.
  return current_procinfo != nullptr ? current_procinfo->frame_pointer : TRegister{NR_FRAME_POINTER_REG};
}

}  // namespace

// Gives the expression of the n-th argument, counted from 0. An intrinsic with one argument may
// hold it directly in `left` or wrapped in a callparan; with more, the callparan nodes are linked
// through `right`. An index past the end gives nullptr, which the callers use both to detect an
// optional argument left out and to report a missing one.
tnode* tcginlinenode::argument_value(int n) const {
  if (left == nullptr) return nullptr;
  if (left->nodetype != callparan) return n == 0 ? left : nullptr;
  const tnode* element = left;
  for (int i = 0; i < n && element != nullptr; ++i) element = static_cast<const tcallparanode*>(element)->right;
  return element != nullptr ? static_cast<const tcallparanode*>(element)->left : nullptr;
}

// ---------------------------------------------------------------------------
// Dispatch

void tcginlinenode::generate_code() {
  // The location starts as void, so the intrinsics that act as statements, such as Inc or Include,
  // need not set it. A method that produces a value has to fill it in itself.
  clear_location(location, LOC_VOID, OS_NO);
  switch (inlinenumber) {
    case in_length_x: generate_length(); break;
    case in_assigned_x: generate_assigned(); break;
    case in_sizeof_x:
    case in_typeof_x: generate_sizeof_typeof(); break;
    case in_seg_x: generate_seg(); break;
    case in_pred_x:
    case in_succ_x: generate_pred_succ(); break;
    case in_inc_x:
    case in_dec_x: generate_inc_dec(); break;
    case in_include_x_y:
    case in_exclude_x_y: generate_include_exclude(); break;
    case in_typeinfo_x: generate_typeinfo(); break;
    case in_setlength_x: generate_setlength(); break;
    case in_new_x: generate_new(); break;
    case in_unaligned_x:
    case in_aligned_x: generate_alignment_marker(); break;
    case in_get_frame: generate_get_frame(); break;
    case in_get_caller_addr: generate_get_caller_addr(); break;
    case in_get_caller_frame: generate_get_caller_frame(); break;
    case in_abs_long: generate_abs_long(); break;
    case in_ror_x:
    case in_ror_x_y:
    case in_rol_x:
    case in_rol_x_y:
    case in_sar_x_y:
    case in_sar_x: generate_rotate_sar(); break;
    case in_bsf_x:
    case in_bsr_x: generate_bit_scan(); break;
    case in_box_x: generate_box(); break;
    case in_popcnt_x: generate_popcnt(); break;
    case in_and_assign_x_y:
    case in_or_assign_x_y:
    case in_xor_assign_x_y:
    case in_sar_assign_x_y:
    case in_shl_assign_x_y:
    case in_shr_assign_x_y:
    case in_rol_assign_x_y:
    case in_ror_assign_x_y: generate_op_assign(); break;
    case in_neg_assign_x:
    case in_not_assign_x: generate_neg_not_assign(); break;
    case in_prefetch_var: generate_prefetch(); break;
    case in_trunc_real: generate_trunc_real(); break;
    case in_round_real: generate_round_real(); break;
    case in_frac_real: generate_frac_real(); break;
    case in_int_real: generate_int_real(); break;
    case in_cos_real: generate_cos_real(); break;
    case in_pi_real: generate_pi(); break;
    case in_abs_real: generate_abs_real(); break;
    case in_sqr_real: generate_sqr_real(); break;
    case in_sqrt_real: generate_sqrt_real(); break;
    case in_arctan_real: generate_arctan_real(); break;
    case in_ln_real: generate_ln_real(); break;
    case in_sin_real: generate_sin_real(); break;
    case in_fma_single:
    case in_fma_double:
    case in_fma_extended:
    case in_fma_float128: generate_fma(); break;
#if defined(QXC_CPU_I386)
    // The packed-compare intrinsics of the multimedia registers generate
    // nothing here.
    case in_mmx_pcmpeqb:
    case in_mmx_pcmpeqw:
    case in_mmx_pcmpeqd:
    case in_mmx_pcmpgtb:
    case in_mmx_pcmpgtw: clear_location(location, LOC_MMXREGISTER, OS_NO); break;
#endif
    // A number without a case above is taken for a processor's own intrinsic. The method of this
    // class only reports an internal error, so such a number is valid only where a descendant
    // overrides that method.
    default: generate_cpu_intrinsic(); break;
  }
}

// Emits no code of its own: the node stands for the same operand, with only the alignment that
// later loads and stores may assume changed.
void tcginlinenode::generate_alignment_marker() {
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2027010680);
  generate_node_code(operand);
  location = operand->location;
  // A value in a register or a constant has no address, so there is no alignment to change and it
  // passes through as it is.
  if (!is_memory_kind(location.kind)) return;
  // An unaligned marker lowers the alignment to 1, so accesses may assume nothing about the
  // address. An aligned marker sets the natural alignment of the result type, for example 4 for a
  // type aligned to four bytes.
  location.reference.alignment =
      inlinenumber == in_unaligned_x ? std::uint8_t{1} : static_cast<std::uint8_t>(resultdef->natural_alignment());
}

// ---------------------------------------------------------------------------
// What only a processor or the first pass handles

void tcginlinenode::generate_cpu_intrinsic() { report_internal_error(2017110103); }
void tcginlinenode::generate_sizeof_typeof() { report_internal_error(2015122701); }
void tcginlinenode::generate_typeinfo() { report_internal_error(2013060301); }
void tcginlinenode::generate_pi() { report_internal_error(20020718); }
void tcginlinenode::generate_arctan_real() { report_internal_error(20020718); }
void tcginlinenode::generate_abs_real() { report_internal_error(20020718); }
void tcginlinenode::generate_sqr_real() { report_internal_error(20020718); }
void tcginlinenode::generate_sqrt_real() { report_internal_error(20020718); }
void tcginlinenode::generate_ln_real() { report_internal_error(20020718); }
void tcginlinenode::generate_cos_real() { report_internal_error(20020718); }
void tcginlinenode::generate_sin_real() { report_internal_error(20020718); }
void tcginlinenode::generate_assigned() { report_internal_error(2013091602); }
// The one body here that does nothing at all. A prefetch is a hint that changes no value, so
// leaving it out is valid. The argument is not generated either, and the location stays void from
// the dispatch.
void tcginlinenode::generate_prefetch() {}
void tcginlinenode::generate_round_real() { report_internal_error(20020718); }
void tcginlinenode::generate_trunc_real() { report_internal_error(20020718); }
void tcginlinenode::generate_int_real() { report_internal_error(2016112702); }
void tcginlinenode::generate_new() { report_internal_error(2011012202); }
// This and the other two bodies that raise the abstract-method error stop the compiler with a
// run-time error instead of an internal error number; either way there is no generic
// implementation to fall back on.
void tcginlinenode::generate_setlength() { run_time_error(rte_abstract_method); }
void tcginlinenode::generate_box() { run_time_error(rte_abstract_method); }
void tcginlinenode::generate_popcnt() { report_internal_error(2012082601); }
void tcginlinenode::generate_seg() { run_time_error(rte_abstract_method); }
void tcginlinenode::generate_fma() { report_internal_error(2014032701); }
void tcginlinenode::generate_frac_real() { report_internal_error(2017052104); }

// ---------------------------------------------------------------------------
// Length

// A short string's length is its first byte.  The managed kinds keep the
// length just below the data their pointer points at, and nil is empty: a
// dynamic array stores its highest index, a WideString of the
// Windows-compatible layout a 32-bit byte count, every other kind (the
// WideString of the other targets among them, which shares the unicode
// string's header) a count of characters of the native integer's size.
void tcginlinenode::generate_length() {
  TAsmList* list = ncginl_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2027010681);
  generate_node_code(operand);
  if (code_generation_failed) return;
  tdef* operand_def = operand->resultdef;
  if (is_shortstring_type(operand_def)) {
    // No instruction is emitted. The node takes over the string's own location, narrowed to one
    // byte, so whoever reads it loads just the first byte, zero-extended as an unsigned size.
    location = operand->location;
    location.size = OS_8;
    return;
  }
  const bool byte_count = is_widestring_type(operand_def) && target_system.flags.contains(tf_winlikewidestring);
  tdef* length_def = byte_count ? static_cast<tdef*>(ulong_type) : static_cast<tdef*>(native_sint_type);
  // The pointer itself is needed in a register: it is tested for nil, serves as the base of the
  // length field, and is then overwritten with the length.
  current_hlcg->force_location_into_register(list, operand->location, operand_def, void_pointer_type, false);
  const TRegister r = operand->location.register_;
  TAsmLabel* done = nullptr;
  current_asmdata->create_jump_label(done);
  // A nil pointer must skip the load, since there is no header below it. The length register below
  // is the pointer's own register in the size of the result, so on this path it already holds the
  // 0 that is the length of an empty value.
  current_hlcg->compare_constant_register_and_branch(list, void_pointer_type, OC_EQ, 0, r, done);
  treference field;
  // The field ends where the data begins, so its offset is minus its own size: -8 for a native
  // integer of eight bytes, -4 for the 32-bit byte count.
  make_base_reference(field, r, -static_cast<std::int32_t>(length_def->byte_size()), no_temp_position,
                      static_cast<std::uint8_t>(length_def->natural_alignment()), tvolatilityset());
  const TRegister length = current_cg->resize_register(list, r, tcgsize_of_type(resultdef));
  current_hlcg->load_reference_to_register(list, length_def, resultdef, field, length);
  // Each character takes two bytes, so a stored count of 10 bytes becomes a length of 5.
  if (byte_count) current_hlcg->operation_constant_register(list, OP_SHR, resultdef, 1, length);
  // A stored highest index of 4 means five elements. This addition, like the shift, has to stay
  // before the label: done after it, a nil array would get the length 1.
  if (is_dynamic_array_type(operand_def)) current_hlcg->operation_constant_register(list, OP_ADD, resultdef, 1, length);
  current_hlcg->emit_label(list, done);
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  location.register_ = length;
}

// ---------------------------------------------------------------------------
// Pred, Succ, Inc and Dec

void tcginlinenode::generate_pred_succ() {
  TAsmList* list = ncginl_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2027010682);
  generate_node_code(operand);
  if (code_generation_failed) return;
  // Converts the operand to the result type first, so that the addition or subtraction takes place
  // in the width and signedness of the result.
  current_hlcg->force_location_into_register(list, operand->location, operand->resultdef, resultdef, true);
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  const topcg op = inlinenumber == in_pred_x ? OP_SUB : OP_ADD;
#if defined(QXC_CPU_I386)
  // A 64-bit ordinal lives in a register pair here.
  if (location.size == OS_64 || location.size == OS_S64) {
    // The result goes into new registers because Pred and Succ must leave their argument alone,
    // and the operand's registers may be those of a variable. The pair operation carries or
    // borrows between the halves: Succ($00000000FFFFFFFF) is $0000000100000000.
    location.register_ = current_cg->new_integer_register(list, OS_32);
    location.register_high = current_cg->new_integer_register(list, OS_32);
    current_cg64->operation_constant_register_pair_to_register_pair(
        list, op, location.size, 1, make_register_pair(operand->location.register_, operand->location.register_high),
        make_register_pair(location.register_, location.register_high));
    return;
  }
#endif
  // A new register again, for the same reason as above: writing into the operand's would turn
  // Succ(x) into Inc(x) when x lives in a register.
  location.register_ = current_hlcg->new_register_matching_def(list, resultdef);
  current_hlcg->operation_constant_register_to_register(list, op, resultdef, 1, operand->location.register_,
                                                        location.register_);
}

#if defined(QXC_CPU_I386)
namespace {

// Inc and Dec of a 64-bit variable.  Only ordinals are 64-bit here
// (pointers are 32-bit), so the step is 1.
void ncginl_inc_dec_64bit(tnode* variable, tnode* amount, topcg op) {
  TAsmList* list = ncginl_list();
  // A reference, not a copy, so the operations below update the location that the variable's node
  // holds.
  tlocation& destination = variable->location;
  const TCgSize size = destination.size;
  if (amount == nullptr) {
    current_cg64->operation_constant_location(list, op, size, 1, destination);
  } else if (is_ordinal_constant(amount)) {
    // A constant amount is read from its node, whose code the caller did not generate; its
    // location must not be used here.
    current_cg64->operation_constant_location(list, op, size, static_cast<tordconstnode*>(amount)->value.svalue,
                                              destination);
  } else {
    // An amount that is not a constant node can still turn out constant once generated, and then
    // its value sits in the location and not in registers.
    if (amount->location.kind == LOC_CONSTANT) {
      current_cg64->operation_constant_location(list, op, size, amount->location.value, destination);
    } else {
      // Extended by the amount's own sign, so Inc(x, b) with b a signed byte of -1 adds -1 to all
      // 64 bits instead of 255.
      tdef* amount_def = ncginl_integer_of_size(8, is_signed_type(amount->resultdef));
      current_hlcg->force_location_into_register(list, amount->location, amount->resultdef, amount_def, true);
      current_cg64->operation_register_pair_location(
          list, op, size, make_register_pair(amount->location.register_, amount->location.register_high),
          destination);
    }
  }
  // The arithmetic above carries no overflow or range test, so a node that reaches this point with
  // either switch on is an internal error: checked forms have to be expanded before code
  // generation.
  if (current_settings.local_switches.contains(cs_check_overflow) ||
      current_settings.local_switches.contains(cs_check_range))
    report_internal_error(2006111010);
}

}  // namespace
#endif

// Updates the variable in place and yields no value. The amount is scaled for typed pointers, and
// takes one of three forms: absent, constant, or held in a register. All of them end in one
// operation on the variable's location, so memory and register variables share the same path.
void tcginlinenode::generate_inc_dec() {
  TAsmList* list = ncginl_list();
  tnode* variable = argument_value(0);
  if (variable == nullptr) report_internal_error(2027010683);
  tnode* amount = argument_value(1);
  tdef* variable_def = variable->resultdef;

  // Pointers move by whole elements: with a pointed type of four bytes, Inc(p, 3) adds 12 to the
  // address. An untyped pointer, or one to void, moves by bytes, and ordinals by 1.
  aint step = 1;
  if (is_pointer_type(variable_def)) {
    tdef* pointed = static_cast<tpointerdef*>(variable_def)->pointed_def;
    if (pointed != nullptr && !is_void_type(pointed)) step = static_cast<aint>(pointed->byte_size());
  } else if (!is_ordinal_type(variable_def) && !is_enumeration_type(variable_def)) {
    report_internal_error(10081);
  }

  // The amount first: passing a register variable to a call in it gives
  // the variable a new register, and the variable must be changed in the
  // register the code after the statement reads.
  if (amount != nullptr && !is_ordinal_constant(amount)) {
    // A constant amount is skipped because its value is taken straight from the node later on.
    generate_node_code(amount);
    if (code_generation_failed) return;
  }
  generate_node_code(variable);
  if (code_generation_failed) return;
  const topcg op = ncginl_operation_of(inlinenumber);
  // As wide as the variable, so the operation touches exactly its bytes. The signed type serves
  // the constant forms; an amount in a register picks its own signedness further down.
  tdef* amount_def = ncginl_integer_of_size(variable_def->byte_size(), true);
#if defined(QXC_CPU_I386)
  // A 64-bit variable is a register pair or two words of memory, and its
  // amount a 64-bit value: the low half carries into the high one.  (A
  // packed field is read and written whole by the generic code.)
  if (ncginl_is_64bit(tcgsize_of_type(variable_def)) && !is_bitpacked_kind(variable->location.kind)) {
    ncginl_inc_dec_64bit(variable, amount, op);
    return;
  }
#endif
  if (amount == nullptr) {
    current_hlcg->operation_constant_location(list, op, amount_def, step, variable->location);
  } else if (is_ordinal_constant(amount)) {
    const aint n = static_cast<aint>(static_cast<tordconstnode*>(amount)->value.svalue);
    // The product is wrapped to the width of aint, as the generated arithmetic would do, so a huge
    // constant amount does not overflow inside the compiler.
    current_hlcg->operation_constant_location(list, op, amount_def, wrap_mul(step, n), variable->location);
  } else {
    if (amount->location.kind == LOC_CONSTANT) {
      current_hlcg->operation_constant_location(list, op, amount_def,
                                                wrap_mul(step, static_cast<aint>(amount->location.value)),
                                                variable->location);
    } else {
      // The amount is brought to the variable's width by its own sign. For a 32-bit variable a
      // signed byte of -2 becomes $FFFFFFFE and steps backwards, while an unsigned byte of 254
      // stays 254.
      amount_def = ncginl_integer_of_size(variable_def->byte_size(), is_signed_type(amount->resultdef));
      current_hlcg->force_location_into_register(list, amount->location, amount->resultdef, amount_def, step <= 1);
      TRegister r = amount->location.register_;
      if (step > 1) {
        // The amount's own register may be a variable's: the product goes
        // into a new one.
        const TRegister product = current_hlcg->new_integer_register(list, amount_def);
        // Scales the amount to bytes: with elements of eight bytes an amount of 3 gives 24, which
        // the operation below adds or subtracts.
        current_hlcg->operation_constant_register_to_register(list, OP_IMUL, amount_def, step, r, product);
        r = product;
      }
      current_hlcg->operation_register_location(list, op, amount_def, r, variable->location);
    }
  }
  // Only pointers may come here with the check switches on, since their steps are not checked. An
  // ordinal must already have been turned into checked arithmetic, because nothing above tests for
  // overflow or range.
  if (!is_pointer_type(variable_def) && (current_settings.local_switches.contains(cs_check_overflow) ||
                                         current_settings.local_switches.contains(cs_check_range)))
    report_internal_error(2006111010);
}

// ---------------------------------------------------------------------------
// The in-place operations

void tcginlinenode::generate_op_assign() {
  TAsmList* list = ncginl_list();
  // The order of the chain is the reverse of Inc: the operand comes first and the variable to
  // change second.
  tnode* operand = argument_value(0);
  tnode* variable = argument_value(1);
  if (operand == nullptr || variable == nullptr) report_internal_error(2027010684);
  generate_node_code(operand);
  generate_node_code(variable);
  if (code_generation_failed) return;
  const topcg op = ncginl_operation_of(inlinenumber);
  tdef* variable_def = variable->resultdef;
  // The test relies on the numbering of the intrinsics: everything from in_sar_assign_x_y to
  // in_ror_assign_x_y has to be a shift or a rotation. Another operation numbered between them
  // would have its operand masked as if it were a count.
  const bool shift_or_rotate = inlinenumber >= in_sar_assign_x_y && inlinenumber <= in_ror_assign_x_y;
#if defined(QXC_CPU_I386)
  // The shifts and rotations of a 64-bit variable are helper calls by now.
  if (ncginl_on_pair(variable) && !shift_or_rotate) {
    ncginl_pair_operation(list, op, operand, 0, variable->location, variable_def);
    return;
  }
#endif
  if (operand->location.kind == LOC_CONSTANT) {
    aint value = static_cast<aint>(operand->location.value);
    // Counts are taken modulo 64 for 64-bit variables and modulo 32 for all narrower ones, so a
    // count of 33 on a 32-bit variable acts as 1. A byte keeps counts up to 31, unlike in
    // generate_rotate_sar, whose mask follows the width of the value.
    if (shift_or_rotate) value &= ncginl_is_64bit(tcgsize_of_type(variable_def)) ? 63 : 31;
    current_hlcg->operation_constant_location(list, op, variable_def, value, variable->location);
    return;
  }
  // A shift count keeps its own type, since it need not be as wide as the variable. The operand of
  // and, or and xor is converted to the variable's type, because every bit of it takes part.
  tdef* operand_def = shift_or_rotate ? operand->resultdef : variable_def;
  current_hlcg->force_location_into_register(list, operand->location, operand->resultdef, operand_def, true);
  current_hlcg->operation_register_location(list, op, variable_def, operand->location.register_,
                                            variable->location);
}

// Neg and Not have no operand beside the variable, so the value is both read from and written to
// the same place. A register is changed directly, while memory goes through a load, the operation
// and a store.
void tcginlinenode::generate_neg_not_assign() {
  TAsmList* list = ncginl_list();
  tnode* variable = argument_value(0);
  if (variable == nullptr) report_internal_error(2027010685);
  generate_node_code(variable);
  if (code_generation_failed) return;
  const TCGLoc kind = variable->location.kind;
  // Only a register or plain memory can be updated here; any other kind of location is an internal
  // error and not quietly ignored.
  if (!is_integer_register_kind(kind) && !is_memory_kind(kind)) report_internal_error(2017040701);
  const topcg op = ncginl_operation_of(inlinenumber);
#if defined(QXC_CPU_I386)
  if (ncginl_on_pair(variable)) {
    // In memory both halves change in place; the pair is read only when
    // the variable is in one.
    const tregister64 pair = is_integer_register_kind(kind)
                                 ? make_register_pair(variable->location.register_, variable->location.register_high)
                                 : make_register_pair(TRegister{0}, TRegister{0});
    current_cg64->operation_register_pair_location(list, op, tcgsize_of_type(variable->resultdef), pair,
                                                   variable->location);
    return;
  }
#endif
  // The register form reads the value from the operand it writes.
  const TRegister self = is_integer_register_kind(kind) ? variable->location.register_ : TRegister{0};
  // The register is passed as source and destination at once, which makes the unary operation act
  // in place.
  if (is_integer_register_kind(kind)) {
    current_hlcg->operation_register_location(list, op, variable->resultdef, self, variable->location);
    return;
  }
  // Memory is changed through a scratch register, which takes the variable's type so that the load
  // and the store cover the same bytes.
  const TRegister value = current_hlcg->new_integer_register(list, variable->resultdef);
  current_hlcg->load_reference_to_register(list, variable->resultdef, variable->resultdef, variable->location.reference,
                                           value);
  current_hlcg->operation_register_register(list, op, variable->resultdef, value, value);
  current_hlcg->store_register_to_reference(list, variable->resultdef, variable->resultdef, value,
                                            variable->location.reference);
}

// ---------------------------------------------------------------------------
// Include and Exclude

void tcginlinenode::generate_include_exclude() {
  TAsmList* list = ncginl_list();
  // The set is the first argument and the element the second, although the element's code is
  // generated first.
  tnode* set = argument_value(0);
  tnode* element = argument_value(1);
  if (set == nullptr || element == nullptr) report_internal_error(2027010686);
  // The element first, as for Inc: a call in it may move a set held in a
  // register to a new one.
  if (!is_ordinal_constant(element)) {
    generate_node_code(element);
    if (code_generation_failed) return;
  }
  generate_node_code(set);
  if (code_generation_failed) return;
  tdef* set_def = set->resultdef;
  // A set type may start above 0, and its bits are numbered from its base: with a base of 8,
  // element 10 is bit 2. Both paths below subtract the base before any bit is addressed.
  const aint base = set_def->def_kind == setdef ? static_cast<aint>(static_cast<tsetdef*>(set_def)->set_base) : 0;
  const bool include = inlinenumber == in_include_x_y;
  if (is_ordinal_constant(element)) {
    // With a constant element the bit number is known now, so no register is needed for it and
    // only the set's location is touched.
    const aint bit = wrap_sub(static_cast<aint>(static_cast<tordconstnode*>(element)->value.svalue), base);
    current_hlcg->set_bit_constant_index_in_location(list, include, set_def, bit, set->location);
    return;
  }
  // The element is widened to a 32-bit unsigned index. The subtraction below changes this register
  // in place.
  current_hlcg->force_location_into_register(list, element->location, element->resultdef, ulong_type, false);
  if (base != 0) current_hlcg->operation_constant_register(list, OP_SUB, ulong_type, base, element->location.register_);
  current_hlcg->set_bit_register_index_in_location(list, include, ulong_type, set_def, element->location.register_,
                                                   set->location);
}

// ---------------------------------------------------------------------------
// Frame access

void tcginlinenode::generate_get_frame() {
  // No code is emitted: the result is the frame register itself, marked as a constant register and
  // not as a scratch register that may be overwritten.
  clear_location(location, LOC_CREGISTER, build_pointer_size == 8 ? OS_64 : OS_32);
  location.register_ = ncginl_routine_frame_pointer();
}

// The frame pointer saved at offset 0 of a frame: of the given frame, else
// of the routine's own.  A constant frame, or a routine whose frame is the
// stack pointer's, gives the frame-pointer register itself.
void tcginlinenode::generate_get_caller_frame() {
  TAsmList* list = ncginl_list();
  const TCgSize address_size = build_pointer_size == 8 ? OS_64 : OS_32;
  tnode* frame = argument_value(0);
  TRegister base = ncginl_routine_frame_pointer();
  // Only a frame known at run time is evaluated and followed. Ordinal, nil and pointer constants
  // are left out here and fall to the next branch together with the frameless routine.
  if (frame != nullptr && !is_ordinal_constant(frame) && frame->nodetype != niln && frame->nodetype != pointerconstn) {
    generate_node_code(frame);
    if (code_generation_failed) return;
    current_hlcg->force_location_into_register(list, frame->location, frame->resultdef, void_pointer_type, true);
    base = frame->location.register_;
  } else if (frame != nullptr || base == TRegister{NR_STACK_POINTER_REG}) {
    clear_location(location, LOC_CREGISTER, address_size);
    location.register_ = NR_FRAME_POINTER_REG;
    return;
  }
  // The result is left as a memory reference with the frame as its base, so the saved pointer is
  // loaded only when the node's value is used.
  clear_reference_location(location, LOC_REFERENCE, address_size, static_cast<std::uint8_t>(build_pointer_size),
                           tvolatilityset());
  location.reference.base = base;
}

// The return address saved one word above the frame pointer; in a routine
// whose frame is the stack pointer's, at the end of the temporaries.
void tcginlinenode::generate_get_caller_addr() {
  TAsmList* list = ncginl_list();
  const TCgSize address_size = build_pointer_size == 8 ? OS_64 : OS_32;
  treference saved;
  const TRegister frame = ncginl_routine_frame_pointer();
  // With an ordinary frame the word at the frame pointer holds the caller's frame pointer and the
  // next one the return address, at offset 8 with 64-bit pointers. Without one, the address lies
  // above the temporaries, so the offset depends on last_temp, or is 0 when there is no temporary
  // generator.
  if (frame == TRegister{NR_STACK_POINTER_REG})
    make_base_reference(saved, frame, current_tg != nullptr ? current_tg->last_temp : 0, no_temp_position,
                        static_cast<std::uint8_t>(build_pointer_size), tvolatilityset());
  else
    make_base_reference(saved, frame, build_pointer_size, no_temp_position,
                        static_cast<std::uint8_t>(build_pointer_size), tvolatilityset());
  clear_location(location, LOC_REGISTER, address_size);
  // Unlike the caller's frame, the address is loaded into a new register at once.
  location.register_ = current_hlcg->new_address_register(list, void_pointer_type);
  current_hlcg->load_reference_to_register(list, void_pointer_type, void_pointer_type, saved, location.register_);
}

// ---------------------------------------------------------------------------
// Integer Abs, rotations and shifts, bit scans

// |x| = (x xor m) - m, with m the sign spread over the whole value.
void tcginlinenode::generate_abs_long() {
  TAsmList* list = ncginl_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2027010687);
  generate_node_code(operand);
  if (code_generation_failed) return;
  tdef* def = operand->resultdef;
  current_hlcg->force_location_into_register(list, operand->location, def, def, true);
  const TRegister value = operand->location.register_;
  // The shift that leaves only copies of the sign bit: 31 for a four-byte type. The mask is then 0
  // for a value of 0 or more, and -1 for a negative one.
  const aint sign_shift = static_cast<aint>(8 * def->byte_size() - 1);
  const TRegister mask = current_hlcg->new_integer_register(list, def);
  current_hlcg->operation_constant_register_to_register(list, OP_SAR, def, sign_shift, value, mask);
  // Separate registers are used throughout, since the operand's may belong to a variable that Abs
  // must not change.
  const TRegister flipped = current_hlcg->new_integer_register(list, def);
  current_hlcg->operation_register_register_to_register(list, OP_XOR, def, mask, value, flipped);
  clear_location(location, LOC_REGISTER, tcgsize_of_type(def));
  location.register_ = current_hlcg->new_integer_register(list, def);
  // The first source is the one subtracted, so this computes flipped - mask. For -5 the mask is
  // -1, flipped is 4 and the result 5; for 5 the mask is 0 and nothing changes. The lowest value
  // has no positive counterpart and comes out as itself: $80000000 flips to $7FFFFFFF and adding 1
  // restores it.
  current_hlcg->operation_register_register_to_register(list, OP_SUB, def, mask, flipped, location.register_);
}

// Serves Ror, Rol and Sar, each with or without a count; without one the count is 1. The result
// always goes to a new location, so the value's own registers are left as they were.
void tcginlinenode::generate_rotate_sar() {
  TAsmList* list = ncginl_list();
  topcg op = OP_NONE;
  switch (inlinenumber) {
    case in_ror_x:
    case in_ror_x_y: op = OP_ROR; break;
    case in_rol_x:
    case in_rol_x_y: op = OP_ROL; break;
    case in_sar_x_y:
    case in_sar_x: op = OP_SAR; break;
    default: report_internal_error(2013120110);
  }
  // With two arguments the chain holds the count first, then the value.
  const bool counted = left != nullptr && left->nodetype == callparan && static_cast<tcallparanode*>(left)->right != nullptr;
  // The number of arguments decides what index 0 means: the count when there are two, the value
  // when there is one.
  tnode* count = counted ? argument_value(0) : nullptr;
  tnode* value = counted ? argument_value(1) : argument_value(0);
  if (value == nullptr) report_internal_error(2027010688);
  if (count != nullptr && !is_ordinal_constant(count)) generate_node_code(count);
  generate_node_code(value);
  if (code_generation_failed) return;
  current_hlcg->force_location_into_register(list, value->location, value->resultdef, resultdef, true);
#if defined(QXC_CPU_I386)
  if (ncginl_is_64bit(tcgsize_of_type(resultdef))) {
    const tregister64 source = make_register_pair(value->location.register_, value->location.register_high);
    // From here on a null `count` means that `n` holds the amount. Constant nodes and constant
    // locations are both folded into `n`, because neither has a register for the pair routine to
    // read.
    std::int64_t n = 1;
    if (count != nullptr && is_ordinal_constant(count)) {
      n = static_cast<tordconstnode*>(count)->value.svalue;
      count = nullptr;
    } else if (count != nullptr && count->location.kind == LOC_CONSTANT) {
      n = count->location.value;
      count = nullptr;
    }
    // Only the low 32 bits of a variable count are needed, because the pair shifts use it modulo
    // 64.
    if (count != nullptr)
      current_hlcg->force_location_into_register(list, count->location, count->resultdef, ulong_type, false);
    ncginl_rotate_pair(list, op, source, count, n, resultdef, location);
    return;
  }
#endif
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  location.register_ = current_hlcg->new_integer_register(list, resultdef);
  // One less than the width in bits, so 7 for a byte and 31 for a 32-bit value. It serves as a bit
  // mask, which is the same as a modulo because the widths are powers of two: rotating a byte by 9
  // is rotating it by 1.
  const aint width_mask = static_cast<aint>(8 * resultdef->byte_size() - 1);
  if (count == nullptr || is_ordinal_constant(count) || count->location.kind == LOC_CONSTANT) {
    aint n = 1;
    if (count != nullptr)
      n = is_ordinal_constant(count) ? static_cast<aint>(static_cast<tordconstnode*>(count)->value.svalue)
                                     : static_cast<aint>(count->location.value);
    current_hlcg->operation_constant_register_to_register(list, op, resultdef, n & width_mask,
                                                          value->location.register_, location.register_);
    return;
  }
  // The operation takes one type for all its registers, so the count is converted to the type of
  // the result. In the call below the count comes first and the value to shift second.
  current_hlcg->force_location_into_register(list, count->location, count->resultdef, resultdef, true);
  current_hlcg->operation_register_register_to_register(list, op, resultdef, count->location.register_,
                                                        value->location.register_, location.register_);
}

// Finds the index of the lowest set bit (Bsf) or of the highest (Bsr). For $50 these are 4 and 6.
void tcginlinenode::generate_bit_scan() {
  TAsmList* list = ncginl_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2027010689);
  generate_node_code(operand);
  if (code_generation_failed) return;
  tdef* operand_def = operand->resultdef;
#if defined(QXC_CPU_I386)
  if (ncginl_is_64bit(tcgsize_of_type(operand_def))) {
    current_hlcg->force_location_into_register(list, operand->location, operand_def, operand_def, true);
    const TRegister found = ncginl_bit_scan_pair(
        list, inlinenumber == in_bsr_x, make_register_pair(operand->location.register_, operand->location.register_high));
    // The index always fits in one register, so a 64-bit result takes it as its low half and 0 as
    // its high half. The high register has to be written, since a new register holds no defined
    // value.
    if (ncginl_is_64bit(tcgsize_of_type(resultdef))) {
      ncginl_new_pair(list, location, resultdef);
      current_cg->move_register_to_register(list, OS_32, OS_32, found, location.register_);
      current_cg->load_constant_to_register(list, OS_32, 0, location.register_high);
    } else {
      clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
      location.register_ = current_hlcg->new_integer_register(list, resultdef);
      current_cg->move_register_to_register(list, OS_32, tcgsize_of_type(resultdef), found, location.register_);
    }
    return;
  }
#endif
  // An operand that is not yet in an integer register is loaded as an unsigned integer of the same
  // size, because the scan looks at the bits and not at a signed value. One that is in a register
  // already is scanned there under its own type.
  if (!is_integer_register_kind(operand->location.kind)) {
    operand_def = unsigned_integer_type_of_same_size(operand->resultdef);
    current_hlcg->force_location_into_register(list, operand->location, operand->resultdef, operand_def, true);
  }
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  location.register_ = current_hlcg->new_integer_register(list, resultdef);
  current_hlcg->bit_scan_register(list, inlinenumber == in_bsr_x, operand_def, resultdef, operand->location.register_,
                                  location.register_);
}

// ---------------------------------------------------------------------------
// Class record

namespace {

// Lives as long as the program, which it must, because inlinenode_class keeps pointing at it after
// the initialisation has returned.
tinlinenode_class ncginl_record{};

}  // namespace

// Fills the record and makes it the current class for intrinsic nodes. It has to run before an
// intrinsic node is created through inlinenode_class, and a record installed later replaces this
// one.
void ncginl_initialisation() {
  // The cast makes the assignment cover just the part shared by all node classes; the two creation
  // functions belong to the larger record and are set separately below.
  static_cast<tnode_class&>(ncginl_record) = {tcginlinenode::static_class(), &bare_node<tcginlinenode>,
                                              &load_node<tcginlinenode>};
  ncginl_record.create_intrinsic = [](tinlinenumber number, bool is_constant, tnode* argument) -> tinlinenode* {
    return new tcginlinenode(number, is_constant, argument);
  };
  ncginl_record.create_internal_intrinsic = [](tinlinenumber number, bool is_constant,
                                               tnode* argument) -> tinlinenode* {
    // Goes through inlinenode_class and not through this record, so if another record is current
    // at the time of the call, its class of node is created. The flag is then added to whatever
    // node comes back.
    tinlinenode* node = inlinenode_class->create_intrinsic(number, is_constant, argument);
    node->flags.include(nf_internal);
    return node;
  };
  // Done last, so the record is complete before others can reach it.
  inlinenode_class = &ncginl_record;
}

}  // namespace qxc
