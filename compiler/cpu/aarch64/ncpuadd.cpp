// The AArch64 code generator of the binary operator nodes: comparisons into
// the flags, floating-point arithmetic and the widening 32-bit multiplication.
#include "cpu/aarch64/ncpuadd.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/cgcpu.h"
#include "driver/messageout.h"
#include "driver/pasbase.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Generates code for comparisons, floating-point arithmetic and the widening multiplication of
// binary operator nodes. A generate method first has its operands evaluated and placed in
// registers, then appends instructions to the current assembler list and describes the outcome in
// `location`: a condition for a comparison, a register for a value. The `nf_swapped` flag says
// that left and right stand in exchanged order; integer comparisons answer it with the mirrored
// condition, while floating-point code exchanges the operands back first. A condition result lives
// only in the processor flags, so its consumer must read it before another instruction sets them.
TAsmList* ncpuadd_list() { return current_asmdata->current_list; }
tcgaarch64* ncpuadd_cg() { return static_cast<tcgaarch64*>(current_cg); }

// The location only names a condition and emits nothing, so it may be filled in before or after
// the compare instruction is appended. It has no operand size, hence `OS_NO`.
void ncpuadd_set_flags_location(tlocation& loc, TResFlags flags) {
  clear_location(loc, LOC_FLAGS, OS_NO);
  loc.resflags = flags;
}

// Compares `r` with the constant: a negative constant as the addition of
// its magnitude, except the most negative value of the size, whose
// magnitude does not exist there (adding it would set the carry and
// overflow flags of another comparison): that one goes through a register.
void ncpuadd_compare_with_constant(TAsmList* list, TCgSize size, TRegister r, aint value) {
  const bool wide = size == OS_64 || size == OS_S64;
  // The 64-bit minimum is caught for every size, the 32-bit minimum only when the comparison is
  // not 64-bit; at 64 bits -2147483648 has an ordinary magnitude and takes the normal path.
  const bool most_negative = value == INT64_MIN || (!wide && value == INT32_MIN);
  if (most_negative) {
    const TRegister constant = ncpuadd_cg()->new_integer_register(list, size);
    ncpuadd_cg()->load_constant_to_register(list, size, value, constant);
    list->append_item(taicpu::create_reg_reg(A_CMP, r, constant));
    return;
  }
  // The zero register as destination discards the sum or difference, so only the flags remain.
  const TRegister zero = wide ? NR_XZR : NR_WZR;
  // Comparing x with -5 becomes `cmn x, 5`: x + 5 sets the same flags as x - (-5). Zero must stay
  // on the `cmp` side, because subtracting 0 sets the carry and adding 0 leaves it clear, which
  // would turn the unsigned conditions around.
  if (value < 0) ncpuadd_cg()->emit_immediate_operation(list, A_CMN, size, r, wrap_neg(value), zero, 0, false, false);
  else ncpuadd_cg()->emit_immediate_operation(list, A_CMP, size, r, value, zero, 0, false, false);
}

}  // namespace

// False keeps a 64-bit product out of a run-time helper; it goes through the ordinal path like the
// other 64-bit operations.
bool taarch64addnode::int64_multiply_by_helper() { return false; }

TResFlags taarch64addnode::result_flags_for_integer_compare(bool unsigned_compare) const {
  // A swapped node compares the operands in exchanged order, so the condition is mirrored, not
  // negated: "less" becomes "greater", never "greater or equal". For the source 3 < 7 held as 7
  // and 3, `cmp 7, 3` makes `F_GT` true, as wanted. Equality needs no mirroring.
  const bool swapped = flags.contains(nf_swapped);
  switch (nodetype) {
    case equaln: return F_EQ;
    case unequaln: return F_NE;
    // Unsigned order is read from the carry: `F_CC` is lower, `F_CS` higher or same, `F_HI`
    // higher, `F_LS` lower or same. Signed order uses the conditions built on the sign and
    // overflow flags.
    case ltn: return unsigned_compare ? (swapped ? F_HI : F_CC) : (swapped ? F_GT : F_LT);
    case lten: return unsigned_compare ? (swapped ? F_CS : F_LS) : (swapped ? F_GE : F_LE);
    case gtn: return unsigned_compare ? (swapped ? F_CC : F_HI) : (swapped ? F_LT : F_GT);
    case gten: return unsigned_compare ? (swapped ? F_LS : F_CS) : (swapped ? F_LE : F_GE);
    default:
      if (unsigned_compare) report_internal_error(swapped ? 2014082012 : 2014082013);
      report_internal_error(swapped ? 2014082010 : 2014082011);
  }
}

TResFlags taarch64addnode::result_flags_for_float_compare() const {
  // An unordered compare leaves N and Z clear and C and V set. `F_CC`, `F_LS`, `F_GT` and `F_GE`
  // are all false in that state, whereas the integer conditions `F_LT` and `F_LE` would be true
  // for a NaN. That is why "less" is `F_CC` here and must not be aligned with the integer table.
  const bool swapped = flags.contains(nf_swapped);
  switch (nodetype) {
    case equaln: return F_EQ;
    case unequaln: return F_NE;
    case ltn: return swapped ? F_GT : F_CC;
    case lten: return swapped ? F_GE : F_LS;
    case gtn: return swapped ? F_CC : F_GT;
    case gten: return swapped ? F_LS : F_GE;
    default: report_internal_error(swapped ? 2014082014 : 2014082015);
  }
}

// ---------------------------------------------------------------------------
// Floating point

void taarch64addnode::load_float_operands() {
  TAsmList* list = ncpuadd_list();
  generate_operands();
  // Subtraction and division depend on the order: 6 - 2 held as 2 and 6 would give -4. The
  // exchange comes before the types are read, so that each type is paired with its own operand.
  if (flags.contains(nf_swapped)) swap_operands();
  tdef* leftdef = left->resultdef;
  tdef* rightdef = right->resultdef;
  current_hlcg->force_location_into_mm_register(list, left->location, leftdef, true);
  current_hlcg->force_location_into_mm_register(list, right->location, rightdef, true);
}

void taarch64addnode::generate_float_op() {
  TAsmList* list = ncpuadd_list();
  load_float_operands();
  TAsmOp op = A_NONE;
  switch (nodetype) {
    case addn: op = A_FADD; break;
    case muln: op = A_FMUL; break;
    case subn: op = A_FSUB; break;
    case slashn: op = A_FDIV; break;
    default: report_internal_error(200306014);
  }
  clear_location(location, LOC_MMREGISTER, tcgsize_of_type(resultdef));
  // The result gets a register of its own, so both operand registers keep their values.
  location.register_ = current_hlcg->new_mm_register(list, resultdef);
  list->append_item(taicpu::create_reg_reg_reg(op, location.register_, left->location.register_,
                                               right->location.register_));
  current_cg->after_fpu_operation(list);
}

void taarch64addnode::generate_float_compare() {
  TAsmList* list = ncpuadd_list();
  load_float_operands();
  // The condition is chosen after the operands are loaded, since loading may exchange them.
  ncpuadd_set_flags_location(location, result_flags_for_float_compare());
  // `fcmpe` signals an invalid operation for quiet NaNs too, unlike `fcmp`.
  list->append_item(taicpu::create_reg_reg(A_FCMPE, left->location.register_, right->location.register_));
  current_cg->after_fpu_operation(list);
}

// ---------------------------------------------------------------------------
// Integers

void taarch64addnode::generate_int64_op() { generate_ordinal_op(); }
void taarch64addnode::generate_int64_compare() { generate_ordinal_compare(); }
// Booleans share the ordinal path, which compares them as unsigned values.
void taarch64addnode::generate_boolean_compare() { generate_ordinal_compare(); }

void taarch64addnode::generate_ordinal_compare() {
  TAsmList* list = ncpuadd_list();
  generate_operands();
  load_operands_into_registers(true, true);
  // The comparison is signed only if both types are signed. Booleans are forced to unsigned
  // because a true value may be all ones, which read as a signed number would be -1 and sort below
  // false.
  const bool unsigned_compare = is_boolean_type(left->resultdef) || is_boolean_type(right->resultdef) ||
                                !(is_signed_type(left->resultdef) && is_signed_type(right->resultdef));
  // The right operand may still be a constant after loading; the left one is used as a register in
  // both branches.
  if (right->location.kind == LOC_CONSTANT)
    ncpuadd_compare_with_constant(list, left->location.size, left->location.register_, right->location.value);
  else
    list->append_item(taicpu::create_reg_reg(A_CMP, left->location.register_, right->location.register_));
  ncpuadd_set_flags_location(location, result_flags_for_integer_compare(unsigned_compare));
}

void taarch64addnode::generate_ordinal_op() {
  // Two 32-bit factors with a 64-bit result need the full product: 100000 * 100000 is 10000000000,
  // which a 32-bit multiplication would cut off. One long multiplication reads the 32-bit
  // registers and writes the 64-bit one. Everything else falls through to the inherited method.
  if (nodetype == muln && is_32bit_ordinal_type(left->resultdef) && is_32bit_ordinal_type(right->resultdef) &&
      is_64bit_ordinal_type(resultdef)) {
    TAsmList* list = ncpuadd_list();
    generate_operands();
    load_operands_into_registers(true, true);
    // The long multiplications have no immediate form, so a constant factor is moved into a
    // register.
    if (right->location.kind == LOC_CONSTANT)
      current_hlcg->force_location_into_register(list, right->location, right->resultdef, right->resultdef, false);
    const bool both_signed = is_signed_type(left->resultdef) && is_signed_type(right->resultdef);
    set_register_result_location();
    list->append_item(taicpu::create_reg_reg_reg(both_signed ? A_SMULL : A_UMULL, location.register_,
                                                 left->location.register_, right->location.register_));
    return;
  }
  tcgaddnode::generate_ordinal_op();
}

// ---------------------------------------------------------------------------
// Small sets

void taarch64addnode::generate_set_compare() {
  TAsmList* list = ncpuadd_list();
  generate_operands();
  load_operands_into_registers(true, true);
  ncpuadd_set_flags_location(location, F_EQ);
  aint constant = 0;
  if (right->location.kind == LOC_CONSTANT) {
    constant = right->location.value;
    // A set of 32 bits or fewer is reinterpreted as a signed 32-bit number, the form the constant
    // comparison expects: the pattern 0xFFFFFFFF becomes -1 and is compared through `cmn` with 1.
    if (right->location.size != OS_64 && right->location.size != OS_S64)
      constant = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(constant)));
  }
  switch (nodetype) {
    case equaln:
    case unequaln:
      if (right->location.kind == LOC_CONSTANT)
        ncpuadd_compare_with_constant(list, tcgsize_of_type(left->resultdef), left->location.register_, constant);
      else
        list->append_item(taicpu::create_reg_reg(A_CMP, left->location.register_, right->location.register_));
      // Only equality and inequality reach this call, so the signedness argument has no influence.
      location.resflags = result_flags_for_integer_compare(true);
      break;
    case lten:
    case gten: {
      const bool swapped = flags.contains(nf_swapped);
      // The test below asks whether right is contained in left. For a `<=` in source order the
      // candidate subset is on the left, so the operands are exchanged; a swapped `<=` already has
      // it on the right. For `>=` the two cases are reversed.
      if ((nodetype == lten && !swapped) || (nodetype == gten && swapped)) swap_operands();
      // The `and` needs its first operand in a register, and the exchange may have brought a
      // constant to this side.
      if (left->location.kind == LOC_CONSTANT)
        current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
      // The intersection goes into a new register, leaving the left operand intact.
      const TRegister t = current_hlcg->new_integer_register(list, left->resultdef);
      if (right->location.kind == LOC_CONSTANT) {
        current_hlcg->operation_constant_register_to_register(list, OP_AND, left->resultdef, right->location.value,
                                                              left->location.register_, t);
        ncpuadd_compare_with_constant(list, tcgsize_of_type(left->resultdef), t, constant);
      } else {
        list->append_item(taicpu::create_reg_reg_reg(A_AND, t, left->location.register_, right->location.register_));
        // Right is a subset exactly when the intersection equals right. With left 1011 and right
        // 1010 the `and` gives 1010, equal; with right 0100 it gives 0000, not equal.
        list->append_item(taicpu::create_reg_reg(A_CMP, t, right->location.register_));
      }
      location.resflags = F_EQ;
      break;
    }
    default:
      report_internal_error(2012042701);
  }
}

// ---------------------------------------------------------------------------
// Class record

namespace {

tbinopnode* ncpuadd_new_operator(tnodetype nodetype, tnode* left, tnode* right) {
  return new taarch64addnode(nodetype, left, right);
}

// The record holds the class, a maker of empty nodes, a maker that fills a node from a unit file,
// and the maker used for new operators.
taddnode_class ncpuadd_record{
    {{taarch64addnode::static_class(), []() -> tnode* { return new taarch64addnode(tnode_empty); },
      [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new taarch64addnode(tnode_empty), t, f); }},
     ncpuadd_new_operator}};

}  // namespace

// The record is complete at its definition, so installing it is one assignment. Operator nodes
// created through the variable before this call do not have this class.
void ncpuadd_initialisation() { addnode_class = &ncpuadd_record; }

}  // namespace qxc
