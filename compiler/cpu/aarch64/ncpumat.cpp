// The AArch64 code generation of div and mod, Boolean not and
// floating-point negation.
#include "cpu/aarch64/ncpumat.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "cpu/aarch64/aasmcpu.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "ncg/pass_2.h"
#include "nodes/ncon.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Generates division and remainder, Boolean negation and the sign change of reals. Division always
// computes the quotient first; the checks for a zero divisor and for overflow follow it, and a
// remainder is derived from the quotient at the end, so the operand registers must stay unchanged
// throughout. A Boolean negation yields a condition in the processor flags, a real negation a new
// vector register. The three node classes become active when their records are put into the class
// variables.
TAsmList* ncpumat_list() { return current_asmdata->current_list; }

// The lowest value of a signed integer of the size.
aint ncpumat_lowest_signed_value(TCgSize size) {
  // The size is counted in bytes; whatever is not 1, 2 or 4 is treated as 64-bit.
  switch (tcgsize_byte_size[size]) {
    case 1: return INT8_MIN;
    case 2: return INT16_MIN;
    case 4: return INT32_MIN;
    default: return static_cast<aint>(INT64_MIN);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// div and mod

tnode* taarch64moddivnode::first_pass() {
  tnode* replacement = tmoddivnode::first_pass();
  // The division-by-zero check calls a routine.
  if (replacement == nullptr && current_procinfo != nullptr) current_procinfo->flags.include(pi_do_call);
  return replacement;
}

void taarch64moddivnode::generate_code() {
  TAsmList* list = ncpumat_list();
  generate_node_code(left);
  generate_node_code(right);
  if (code_generation_failed) return;
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  location.register_ = current_hlcg->new_integer_register(list, resultdef);
  // The division instructions take registers only, so constants and memory operands are loaded
  // first, each in its own type.
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, true);
  current_hlcg->force_location_into_register(list, right->location, right->resultdef, right->resultdef, true);
  const TRegister dividend = left->location.register_;
  const TRegister divisor = right->location.register_;
  const bool is_signed = is_signed_type(left->resultdef);
  // The result register holds the quotient even for `mod`; the last step turns it into the
  // remainder. The left type alone decides between signed and unsigned division.
  list->append_item(taicpu::create_reg_reg_reg(is_signed ? A_SDIV : A_UDIV, location.register_, dividend, divisor));

  // The processor gives 0 for a division by zero and does not trap, so the
  // check may follow the division.
  const bool constant_divisor = is_ordinal_constant(right);
  // A constant divisor gets no run-time test. Otherwise a non-zero divisor jumps over the call to
  // the error routine.
  if (!constant_divisor) {
    TAsmLabel* fine = nullptr;
    current_asmdata->create_jump_label(fine);
    current_cg->compare_constant_register_and_branch(list, right->location.size, OC_NE, 0, divisor, fine);
    current_cg->call_routine_by_name(list, "KZR_DIVBYZERO", false);
    current_cg->emit_label(list, fine);
  }
  // Only signed division can overflow, and only with the divisor -1, so a constant divisor of any
  // other value needs no check. The node type is not consulted: `mod` is checked as well.
  if (current_settings.local_switches.contains(cs_check_overflow) && is_signed &&
      (!constant_divisor || static_cast<tordconstnode*>(right)->value.svalue == -1))
    emit_overflow_check(dividend, divisor);

  // `msub` computes dividend - quotient * divisor: 17 mod 5 has the quotient 3 and gives 17 - 15 =
  // 2. As the quotient is truncated towards zero, -17 mod 5 gives -17 + 15 = -2, with the sign of
  // the dividend.
  if (nodetype == modn)
    list->append_item(taicpu::create_reg_reg_reg_reg(A_MSUB, location.register_, location.register_, divisor, dividend));
}

// The lowest value divided by -1 has no quotient of its type: the flags
// say "equal" exactly when the dividend is the lowest value and the divisor
// is -1.
void taarch64moddivnode::emit_overflow_check(TRegister dividend, TRegister divisor) {
  TAsmList* list = ncpumat_list();
  // The lowest value is loaded into a register so that the compare needs no immediate form of it.
  const TRegister lowest = current_hlcg->new_integer_register(list, left->resultdef);
  current_hlcg->load_constant_to_register(list, left->resultdef, ncpumat_lowest_signed_value(left->location.size),
                                          lowest);
  list->append_item(taicpu::create_reg_reg(A_CMP, dividend, lowest));
  // Compares the divisor with -1 only when the dividend was equal, else
  // clears the flags ("not equal").
  taicpu* divisor_check = taicpu::create_reg_const(A_CCMN, divisor, 1);
  // Operand 2 is the flag value used when the condition fails; 0 leaves Z clear. Operand 3 is the
  // condition, tested on the preceding `cmp`, so these two instructions must stay in this order.
  divisor_check->set_constant_operand(2, 0);
  divisor_check->set_condition_operand(3, C_EQ);
  list->append_item(divisor_check);
  tlocation overflow;
  clear_location(overflow, LOC_FLAGS, OS_NO);
  overflow.resflags = F_EQ;
  // The condition is still only in the flags here, so nothing that changes them may be emitted
  // before this call.
  current_hlcg->emit_overflow_check_with_location(list, location, resultdef, overflow);
}

// ---------------------------------------------------------------------------
// Boolean not

void taarch64notnode::generate_boolean_not() {
  // A true result means that the negation is already done and this method must add nothing.
  if (negate_jump_operand()) return;
  TAsmList* list = ncpumat_list();
  generate_node_code(left);
  switch (left->location.kind) {
    case LOC_FLAGS:
      // No instruction is needed: the condition is turned into its opposite, such as `F_EQ` into
      // `F_NE`. The inversion works on the copy, leaving the operand's location as it was.
      location = left->location;
      inverse_flags(location.resflags);
      break;
    case LOC_REGISTER:
    case LOC_CREGISTER:
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
    case LOC_SUBSETREF:
    case LOC_CSUBSETREF:
    case LOC_CREFERENCE:
    case LOC_REFERENCE:
      current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, true);
      list->append_item(taicpu::create_reg_const(A_CMP, left->location.register_, 0));
      clear_location(location, LOC_FLAGS, OS_NO);
      // The negation is true exactly when the operand is 0, so any non-zero pattern, 1 or all
      // ones, counts as true.
      location.resflags = F_EQ;
      break;
    default: report_internal_error(2003042401);
  }
}

// ---------------------------------------------------------------------------
// Floating-point negation

void taarch64unaryminusnode::generate_float_negate() {
  TAsmList* list = ncpumat_list();
  generate_node_code(left);
  tdef* operand_def = left->resultdef;
  current_hlcg->force_location_into_mm_register(list, left->location, operand_def, true);
  clear_location(location, LOC_MMREGISTER, tcgsize_of_type(resultdef));
  location.register_ = current_hlcg->new_mm_register(list, resultdef);
  // `fneg` flips the sign bit, so 0.0 becomes -0.0; subtracting from 0.0 would give 0.0 instead.
  list->append_item(taicpu::create_reg_reg(A_FNEG, location.register_, left->location.register_));
  current_cg->after_fpu_operation(list);
}

// ---------------------------------------------------------------------------
// Class records

namespace {

tmoddivnode_class ncpumat_moddiv_record{};
tunaryminusnode_class ncpumat_unaryminus_record{};
tnotnode_class ncpumat_not_record{};

template <class T>
tnode_class ncpumat_head() {
  // The part common to the three records, written once: the class, the maker of empty nodes and
  // the maker of loaded ones.
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

void ncpumat_initialisation() {
  // Each record is filled in the same order: the common part, then the maker of new nodes, and
  // only then the class variable is pointed at it.
  static_cast<tnode_class&>(ncpumat_moddiv_record) = ncpumat_head<taarch64moddivnode>();
  ncpumat_moddiv_record.create_binary_operator = [](tnodetype t, tnode* l, tnode* r) -> tbinopnode* {
    return new taarch64moddivnode(t, l, r);
  };
  moddivnode_class = &ncpumat_moddiv_record;

  static_cast<tnode_class&>(ncpumat_unaryminus_record) = ncpumat_head<taarch64unaryminusnode>();
  ncpumat_unaryminus_record.create_negate = [](tnode* operand) -> tunaryminusnode* {
    return new taarch64unaryminusnode(operand);
  };
  unaryminusnode_class = &ncpumat_unaryminus_record;

  static_cast<tnode_class&>(ncpumat_not_record) = ncpumat_head<taarch64notnode>();
  ncpumat_not_record.create_not = [](tnode* operand) -> tnotnode* { return new taarch64notnode(operand); };
  notnode_class = &ncpumat_not_record;
}

}  // namespace qxc
