// The PowerPC code generation of div and mod, shl and shr, unary minus and
// not.
#include "cpu/powerpc64/nppcmat.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cgcpu.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "ncg/pass_2.h"
#include "nodes/ncon.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc::powerpc64 {

namespace {

// Lowers arithmetic nodes to PowerPC instructions appended to the current assembler list. The node
// methods generate their operands first, return early once code_generation_failed is set, bring
// the operands into registers and leave the result in the node's location for the parent node to
// read. An operand in a LOC_CREGISTER or LOC_CFPUREGISTER is not overwritten: the result then goes
// to a new register, while a plain register may be reused in place. Constant divisors can take a
// path of their own through emit_mod_by_constant. nppcmat_initialisation puts the node classes
// behind the class variables, so it has to run before nodes are created through them.
TAsmList* nppcmat_list() { return current_asmdata->current_list; }
tcgppc* nppcmat_cg() { return static_cast<tcgppc*>(current_cg); }
void nppcmat_emit(taicpu* instruction) { nppcmat_list()->append_item(instruction); }

bool nppcmat_is_wide(TCgSize size) { return tcgsize_byte_size[size] == 8; }

// A location the value is read from in place: registers, memory, fields.
bool nppcmat_is_value_location(TCGLoc kind) {
  // The Boolean not accepts these kinds as operands it can load and compare with 0. LOC_FLAGS is
  // missing because that method handles it before asking, by inverting the condition.
  switch (kind) {
    case LOC_REGISTER: case LOC_CREGISTER: case LOC_REFERENCE: case LOC_CREFERENCE:
    case LOC_SUBSETREG: case LOC_CSUBSETREG: case LOC_SUBSETREF: case LOC_CSUBSETREF:
      return true;
    default: return false;
  }
}

// Unary minus uses this to load such operands first, since its switch on the location kind has no
// case for them and would end in the internal error.
bool nppcmat_is_bitfield(TCGLoc kind) {
  return kind == LOC_SUBSETREG || kind == LOC_CSUBSETREG || kind == LOC_SUBSETREF || kind == LOC_CSUBSETREF;
}

}  // namespace

// ---------------------------------------------------------------------------
// div and mod

tnode* tppcmoddivnode::first_pass() {
  // A replaced node emits no division of its own, so the call is recorded just when this node
  // stays. The flag is set for constant divisors too, although their code has no zero test.
  tnode* replacement = tmoddivnode::first_pass();
  // The zero test calls a helper.
  if (replacement == nullptr && current_procinfo != nullptr) current_procinfo->flags.include(pi_do_call);
  return replacement;
}

// The result register must differ from the numerator: the general case writes the quotient into it
// and still needs the numerator for the final subtraction. generate_code guarantees this by taking
// a new register for mod. A divisor of 0 is an internal error.
void tppcmoddivnode::emit_mod_by_constant(aint d, TRegister numerator, TRegister result) {
  TAsmList* list = nppcmat_list();
  tcgppc* cg = nppcmat_cg();
  if (d == 0) report_internal_error(2005061702);
  const bool is_signed = is_signed_type(resultdef);
  // An unsigned divisor is read unsigned: 2^64 - 1 and 2^64 - 2^k are neither
  // one nor a power of two, 2^63 is one.
  const auto ud = static_cast<std::uint64_t>(d);
  // The remainder is 0 for every numerator. Taking -1 here also avoids dividing Low(Int64) by -1,
  // whose quotient does not fit 64 bits.
  if (d == 1 || (is_signed && d == -1)) {
    cg->load_constant_to_register(list, OS_64, 0, result);
    return;
  }
  int shift = 0;
  bool negative = false;
  // The unsigned test clears the lowest set bit and looks for 0: 8 AND 7 is 0, while 12 AND 11 is
  // 8. It would also accept 0, which has been refused above.
  const bool power_of_two = is_signed ? is_power_of_two(d, shift, negative) : (ud & (ud - 1)) == 0;
  if (!power_of_two) {
    // Computes n - (n div d) * d. For n = 17 and d = 5 the result register holds 3, then 15, then
    // 17 - 15 = 2.
    cg->operation_constant_register_to_register(list, is_signed ? OP_IDIV : OP_DIV, OS_64, d, numerator, result);
    cg->operation_constant_register_to_register(list, OP_MUL, OS_64, d, result, result);
    cg->operation_register_register_to_register(list, OP_SUB, OS_64, result, numerator, result);
    return;
  }
  if (!is_signed) {
    // The bits below the single set bit are the remainder: 29 mod 8 is 29 AND 7 = 5. The divisor
    // 2^63 gives the mask 2^63 - 1.
    cg->operation_constant_register_to_register(list, OP_AND, OS_64, static_cast<aint>(ud - 1), numerator, result);
    return;
  }
  // The sign of d plays no part from here on, because the remainder takes the sign of the
  // numerator: n mod -8 equals n mod 8.
  const aint magnitude_less_one = static_cast<aint>((std::uint64_t{1} << shift) - 1);
  // n AND (|d| - 1), less |d| when n is negative and that is not 0.
  const TRegister a = cg->new_integer_register(list, OS_64);
  // With d = 8 and n = -13, c is 7, a is 3 and b becomes -1, then -8 after the andc. As a is not 0
  // the mask in c ends as -1, so b stays -8 and the result is 3 OR -8 = -5. For n = -16, a is 0,
  // the mask is 0 and so is the result.
  const TRegister b = cg->new_integer_register(list, OS_64);
  const TRegister c = cg->new_integer_register(list, OS_64);
  cg->load_constant_to_register(list, OS_64, magnitude_less_one, c);
  // The arithmetic shift spreads the sign bit: b is -1 for a negative numerator and 0 otherwise.
  // It has to precede the subfic below, because an arithmetic right shift on PowerPC also writes
  // the carry bit.
  cg->operation_constant_register_to_register(list, OP_SAR, OS_64, 63, numerator, b);
  cg->operation_register_register_to_register(list, OP_AND, OS_64, c, numerator, a);
  nppcmat_emit(taicpu::create_reg_reg_reg(a_andc, b, b, c));
  // Computes 0 - a for its carry, which is 1 just when a is 0. The subfe then yields carry - 1,
  // that is 0 for a = 0 and -1 for anything else. No instruction that changes the carry may come
  // between the two.
  nppcmat_emit(taicpu::create_reg_reg_const(a_subfic, c, a, 0));
  nppcmat_emit(taicpu::create_reg_reg_reg(a_subfe, c, c, c));
  cg->operation_register_register_to_register(list, OP_AND, OS_64, b, c, b);
  // The OR acts as an addition, since a has bits only below the shift position and b only from it
  // upwards.
  cg->operation_register_register_to_register(list, OP_OR, OS_64, a, b, result);
}

void tppcmoddivnode::generate_code() {
  TAsmList* list = nppcmat_list();
  tcgppc* cg = nppcmat_cg();
  generate_node_code(left);
  generate_node_code(right);
  if (code_generation_failed) return;
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, true);
  location = left->location;
  const TRegister numerator = left->location.register_;
  const bool constant_divisor = is_ordinal_constant(right);
  TRegister result;
  // The numerator still belongs to a variable here, so the result gets a register of its own and
  // the variable keeps its value.
  if (location.kind == LOC_CREGISTER) {
    location.kind = LOC_REGISTER;
    location.register_ = cg->new_integer_register(list, left->location.size);
    result = location.register_;
  } else if (nodetype == modn || constant_divisor) {
    // A remainder reads the numerator again after the quotient has been written, so the two cannot
    // share a register. A division by a variable reads it once and can work in place.
    result = cg->new_integer_register(list, OS_64);
  } else {
    result = numerator;
  }
  const bool is_signed = is_signed_type(resultdef);
  // The generator's operations may choose something cheaper than a divide instruction for a known
  // divisor. Without the optimisation switch a constant is loaded into a register and divided by
  // like any other value, but without the run-time zero test.
  if (current_settings.optimizer_switches.contains(cs_opt_level1) && constant_divisor) {
    const aint d = static_cast<aint>(static_cast<tordconstnode*>(right)->value.svalue);
    if (nodetype == divn)
      cg->operation_constant_register_to_register(list, is_signed ? OP_IDIV : OP_DIV, OS_64, d, numerator, result);
    else
      emit_mod_by_constant(d, numerator, result);
    location.register_ = result;
    return;
  }
  current_hlcg->force_location_into_register(list, right->location, right->resultdef, right->resultdef, false);
  const TRegister divisor = right->location.register_;
  // The comparison goes to CR7 because the record forms of the division write CR0. It is emitted
  // ahead of the division, and the branch further down reads it. A constant divisor is checked at
  // compile time instead.
  if (!constant_divisor)
    nppcmat_emit(taicpu::create_reg_reg_const(A_CMPDI, NR_CR7, divisor, 0));
  else if (static_cast<tordconstnode*>(right)->value.svalue == 0)
    report_internal_error(2005100301);
  const bool check = localswitches.contains(cs_check_overflow);
  const bool signed_divisor = is_signed_type(right->resultdef);
  // The signedness comes from the divisor's type, not from the node's result type as in the
  // constant path. The forms ending in an underscore record the overflow that the check at the end
  // looks for.
  const TAsmOp division = signed_divisor ? (check ? A_DIVDO_ : A_DIVD) : (check ? A_DIVDU_ : A_DIVDU);
  nppcmat_emit(taicpu::create_reg_reg_reg(division, result, numerator, divisor));
  if (nodetype == modn) {
    // Multiplies the quotient back and subtracts: 17 mod 5 goes through 3 and 15 to 2. The
    // numerator and the divisor must both be intact here.
    nppcmat_emit(taicpu::create_reg_reg_reg(A_MULLD, result, divisor, result));
    nppcmat_emit(taicpu::create_reg_reg_reg(a_sub, result, numerator, result));
  }
  location.kind = LOC_REGISTER;
  location.register_ = result;
  // The test can follow the division because divd and divdu do not trap on a zero divisor; they
  // just leave an undefined quotient. A nonzero divisor jumps over the helper call, and the hint
  // marks that jump as the likely one.
  if (!constant_divisor) {
    TAsmLabel* fine = nullptr;
    current_asmdata->create_jump_label(fine);
    taicpu* branch = emit_conditional_jump(list, a_bc, C_NE, 7, fine);
    branch->condition.dirhint = DH_Plus;
    cg->call_routine_by_name(list, shortstring("KZR_DIVBYZERO"), false);
    cg->emit_label(list, fine);
  }
  if (signed_divisor) cg->emit_overflow_check(list, location, resultdef);
}

// ---------------------------------------------------------------------------
// shl and shr

void tppcshlshrnode::generate_code() {
  TAsmList* list = nppcmat_list();
  generate_node_code(left);
  generate_node_code(right);
  if (code_generation_failed) return;
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  location = left->location;
  const TCgSize size = tcgsize_of_type(resultdef);
  // Shifting in place would change the variable that owns the register, so the result moves to a
  // new one. A plain register is shifted in place.
  if (location.kind == LOC_CREGISTER) {
    location.kind = LOC_REGISTER;
    location.register_ = nppcmat_cg()->new_integer_register(list, OS_64);
  }
  location.size = size;
  const topcg op = nodetype == shln ? OP_SHL : OP_SHR;
  if (is_ordinal_constant(right)) {
    // The mask keeps the count inside the operand's width: a 32-bit shift by 35 becomes a shift by
    // 35 AND 31 = 3, and a 64-bit one keeps 35.
    const aint count = static_cast<aint>(static_cast<tordconstnode*>(right)->value.uvalue &
                                         static_cast<std::uint64_t>(8 * tcgsize_byte_size[size] - 1));
    nppcmat_cg()->operation_constant_register_to_register(list, op, size, count, left->location.register_,
                                                          location.register_);
    return;
  }
  current_hlcg->force_location_into_register(list, right->location, right->resultdef, right->resultdef, false);
  // The count is passed first and the value to be shifted second, matching the order of the
  // constant form above.
  nppcmat_cg()->operation_register_register_to_register(list, op, size, right->location.register_,
                                                        left->location.register_, location.register_);
}

// ---------------------------------------------------------------------------
// Unary minus

void tppcunaryminusnode::generate_code() {
  TAsmList* list = nppcmat_list();
  tcgppc* cg = nppcmat_cg();
  generate_node_code(left);
  if (code_generation_failed) return;
  // A constant is left here when its negation has to be checked at run
  // time (-Low(Int64) under overflow checking).
  if (nppcmat_is_bitfield(left->location.kind) || left->location.kind == LOC_CONSTANT)
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  const bool is_float = resultdef->def_kind == floatdef;
  location = left->location;
  TRegister source = 0;
  TRegister destination = 0;
  // Chooses where the operand is read and the result written. A plain register serves as both, a
  // variable's register is only read, and a value in memory is loaded into a new register that is
  // then negated in place.
  switch (left->location.kind) {
    case LOC_REGISTER:
    case LOC_FPUREGISTER:
      source = destination = left->location.register_;
      break;
    case LOC_CREGISTER:
    case LOC_CFPUREGISTER:
      source = left->location.register_;
      destination = is_float ? cg->new_fpu_register(list, location.size) : cg->new_integer_register(list, OS_64);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      // Loaded as the value it is, extended to 64 bits.
      if (is_float) {
        destination = cg->new_fpu_register(list, location.size);
        cg->load_reference_to_fpu_register(list, location.size, location.size, left->location.reference, destination);
      } else {
        destination = cg->new_integer_register(list, OS_64);
        // The extension follows the signedness of the operand, so that a narrow negative value is
        // negated as a correct 64-bit number: a byte holding -5 is loaded as -5, not as 251.
        cg->load_reference_to_register(list, location.size, is_signed_size(location.size) ? OS_S64 : OS_64,
                                       left->location.reference, destination);
      }
      source = destination;
      break;
    default: report_internal_error(2013120112);
  }
  clear_location(location, is_float ? LOC_FPUREGISTER : LOC_REGISTER, left->location.size);
  location.register_ = destination;
  // Floating-point negation flips the sign and cannot overflow, so it leaves before the integer
  // checks.
  if (is_float) {
    nppcmat_emit(taicpu::create_reg_reg(a_fneg, destination, source));
    return;
  }
  const bool check = localswitches.contains(cs_check_overflow);
  // Under overflow checking narrow operands use nego. as well, on the whole register; it reports
  // overflow just for -2^63, which has no positive counterpart. An unchecked narrow value goes
  // through the generator, which is told the operand's size.
  if (nppcmat_is_wide(location.size) || check)
    nppcmat_emit(taicpu::create_reg_reg(check ? a_nego_ : a_neg, destination, source));
  else
    cg->operation_register_register(list, OP_NEG, location.size, source, destination);
  if (is_signed_type(resultdef)) cg->emit_overflow_check(list, location, resultdef);
}

// ---------------------------------------------------------------------------
// not

void tppcnotnode::generate_boolean_not() {
  // When this returns true the operand has already been dealt with as jumps, and generating it
  // again would duplicate its code.
  if (negate_jump_operand()) return;
  TAsmList* list = nppcmat_list();
  generate_node_code(left);
  if (code_generation_failed) return;
  // A result held as a condition needs no instruction: the inverted condition reads the same
  // flags.
  if (left->location.kind == LOC_FLAGS) {
    location = left->location;
    invert_result_flags(location.resflags);
    return;
  }
  if (!nppcmat_is_value_location(left->location.kind)) report_internal_error(2003042401);
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, true);
  // EQ after this comparison means the operand was 0, so not gives True; any nonzero operand gives
  // False. The result exists only in CR0 until it is used, so nothing may write CR0 in between.
  nppcmat_emit(taicpu::create_reg_reg_const(A_CMPDI, NR_CR0, left->location.register_, 0));
  clear_location(location, LOC_FLAGS, OS_NO);
  location.resflags = TResFlags{1, F_EQ};
}

void tppcnotnode::generate_integer_not() {
  TAsmList* list = nppcmat_list();
  generate_node_code(left);
  if (code_generation_failed) return;
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  const TCgSize size = tcgsize_of_type(resultdef);
  clear_location(location, LOC_REGISTER, size);
  // The complement gets a new register, so an operand that lives in a variable's register is left
  // unchanged.
  location.register_ = nppcmat_cg()->new_integer_register(list, OS_64);
  nppcmat_cg()->operation_register_register(list, OP_NOT, size, left->location.register_, location.register_);
}

// ---------------------------------------------------------------------------
// Class records

namespace {

// The records have static storage because the class variables keep pointers to them after the
// initialisation has returned.
tmoddivnode_class nppcmat_moddiv_record{};
tshlshrnode_class nppcmat_shlshr_record{};
tunaryminusnode_class nppcmat_unaryminus_record{};
tnotnode_class nppcmat_not_record{};

template <class T>
tnode_class nppcmat_head() {
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

void nppcmat_initialisation() {
  // The cast assigns just the common tnode_class part of the record, so the creator function has
  // to be set separately. The class variable is pointed at the record once both are in place.
  static_cast<tnode_class&>(nppcmat_moddiv_record) = nppcmat_head<tppcmoddivnode>();
  nppcmat_moddiv_record.create_binary_operator = [](tnodetype t, tnode* l, tnode* r) -> tbinopnode* {
    return new tppcmoddivnode(t, l, r);
  };
  moddivnode_class = &nppcmat_moddiv_record;

  static_cast<tnode_class&>(nppcmat_shlshr_record) = nppcmat_head<tppcshlshrnode>();
  nppcmat_shlshr_record.create_binary_operator = [](tnodetype t, tnode* l, tnode* r) -> tbinopnode* {
    return new tppcshlshrnode(t, l, r);
  };
  shlshrnode_class = &nppcmat_shlshr_record;

  static_cast<tnode_class&>(nppcmat_unaryminus_record) = nppcmat_head<tppcunaryminusnode>();
  nppcmat_unaryminus_record.create_negate = [](tnode* operand) -> tunaryminusnode* {
    return new tppcunaryminusnode(operand);
  };
  unaryminusnode_class = &nppcmat_unaryminus_record;

  static_cast<tnode_class&>(nppcmat_not_record) = nppcmat_head<tppcnotnode>();
  nppcmat_not_record.create_not = [](tnode* operand) -> tnotnode* { return new tppcnotnode(operand); };
  notnode_class = &nppcmat_not_record;
}

}  // namespace qxc::powerpc64
