// The AArch64 code generation of the real intrinsics kept inline, of Abs of
// an ordinal and of the frame pointer.
#include "cpu/aarch64/ncpuinl.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "cpu/aarch64/aasmcpu.h"
#include "driver/messageout.h"
#include "ncg/pass_2.h"
#include "nodes/ncal.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Generates real and ordinal intrinsics as a few inline instructions. The first passes keep the
// node in the tree and announce the register kind of the result, which the matching generate
// method must then deliver. The real intrinsics share two loaders that evaluate the argument,
// bring it into a vector register and reserve a separate result register, a vector one or an
// integer one. After a loader the source is still found in the argument's own location, and a
// false result means that nothing more may be emitted.
TAsmList* ncpuinl_list() { return current_asmdata->current_list; }

}  // namespace

// ---------------------------------------------------------------------------
// First passes

tnode* taarch64inlinenode::first_pass_abs_real() {
  // Returning null keeps this node, so the result kind set here must agree with
  // `generate_abs_real`.
  expectloc = LOC_MMREGISTER;
  return nullptr;
}
tnode* taarch64inlinenode::first_pass_sqr_real() {
  expectloc = LOC_MMREGISTER;
  return nullptr;
}
tnode* taarch64inlinenode::first_pass_sqrt_real() {
  expectloc = LOC_MMREGISTER;
  return nullptr;
}
// Round and Trunc give an integer: their value is in an integer register.
tnode* taarch64inlinenode::first_pass_round_real() {
  expectloc = LOC_REGISTER;
  return nullptr;
}
tnode* taarch64inlinenode::first_pass_trunc_real() {
  expectloc = LOC_REGISTER;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Real intrinsics

bool taarch64inlinenode::load_real_operand_into_result() {
  TAsmList* list = ncpuinl_list();
  tnode* operand = argument_value(0);
  // A missing argument is an internal error, not a failed operand, so callers may use
  // `argument_value(0)` unchecked after a true result.
  if (operand == nullptr) report_internal_error(2027010690);
  generate_node_code(operand);
  if (code_generation_failed) return false;
  tdef* operand_def = operand->resultdef;
  current_hlcg->force_location_into_mm_register(list, operand->location, operand_def, true);
  // Copying the operand's location carries its size over, so a Single result stays single. Only
  // the kind and the register are then replaced; the operand's own location still names the source
  // register.
  location = operand->location;
  location.kind = LOC_MMREGISTER;
  location.register_ = current_hlcg->new_mm_register(list, operand_def);
  return true;
}

bool taarch64inlinenode::load_real_operand_for_integer_result() {
  TAsmList* list = ncpuinl_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2027010691);
  generate_node_code(operand);
  if (code_generation_failed) return false;
  tdef* operand_def = operand->resultdef;
  current_hlcg->force_location_into_mm_register(list, operand->location, operand_def, true);
  // Here the size comes from the result type, as an integer result has nothing in common with the
  // real operand's size.
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  location.register_ = current_hlcg->new_integer_register(list, resultdef);
  return true;
}

void taarch64inlinenode::generate_abs_real() {
  if (!load_real_operand_into_result()) return;
  TAsmList* list = ncpuinl_list();
  // `fabs` clears the sign bit without comparing, so -0.0 becomes 0.0.
  list->append_item(taicpu::create_reg_reg(A_FABS, location.register_, argument_value(0)->location.register_));
  current_cg->after_fpu_operation(list);
}

void taarch64inlinenode::generate_sqr_real() {
  if (!load_real_operand_into_result()) return;
  TAsmList* list = ncpuinl_list();
  const TRegister operand = argument_value(0)->location.register_;
  // The argument is evaluated once and its register read twice, so side effects in the argument
  // happen once.
  list->append_item(taicpu::create_reg_reg_reg(A_FMUL, location.register_, operand, operand));
  current_cg->after_fpu_operation(list);
}

void taarch64inlinenode::generate_sqrt_real() {
  if (!load_real_operand_into_result()) return;
  TAsmList* list = ncpuinl_list();
  // A negative operand other than -0.0 gives a NaN, not a branch to an error routine.
  list->append_item(taicpu::create_reg_reg(A_FSQRT, location.register_, argument_value(0)->location.register_));
  current_cg->after_fpu_operation(list);
}

// Rounded to an integral value in the current rounding mode first, so that
// the truncating conversion keeps it.
void taarch64inlinenode::generate_round_real() {
  if (!load_real_operand_for_integer_result()) return;
  TAsmList* list = ncpuinl_list();
  tnode* operand = argument_value(0);
  // The rounded value gets its own vector register, so the operand stays unchanged.
  const TRegister integral = current_hlcg->new_mm_register(list, operand->resultdef);
  // In the default mode, nearest with ties to even, 2.5 becomes 2.0 and 3.5 becomes 4.0.
  // Converting directly would turn 3.5 into 3. `frintx` also raises the inexact exception when the
  // value changes.
  list->append_item(taicpu::create_reg_reg(A_FRINTX, integral, operand->location.register_));
  list->append_item(taicpu::create_reg_reg(A_FCVTZS, location.register_, integral));
  current_cg->after_fpu_operation(list);
}

void taarch64inlinenode::generate_trunc_real() {
  if (!load_real_operand_for_integer_result()) return;
  // `fcvtzs` drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2. Values outside the
  // integer range saturate at its nearest end, and a NaN gives 0.
  ncpuinl_list()->append_item(
      taicpu::create_reg_reg(A_FCVTZS, location.register_, argument_value(0)->location.register_));
}

// ---------------------------------------------------------------------------
// Abs of an ordinal and the frame pointer

// The negation sets the flags of 0 - x: "greater or equal" selects it for
// a negative x, and for the lowest value too, whose negation overflows to
// itself.
void taarch64inlinenode::generate_abs_long() {
  TAsmList* list = ncpuinl_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2027010692);
  generate_node_code(operand);
  if (code_generation_failed) return;
  tdef* def = operand->resultdef;
  current_hlcg->force_location_into_register(list, operand->location, def, def, true);
  location = operand->location;
  location.kind = LOC_REGISTER;
  // The negation must not overwrite the operand, because the selection afterwards may still need
  // the original value.
  location.register_ = current_hlcg->new_integer_register(list, def);
  const TRegister value = operand->location.register_;
  // For x = -5 the result is 5 with N and V clear, so `ge` holds and 5 is taken. For x = 7 it is
  // -7 with N set and V clear, so `ge` fails and the original 7 is taken. The lowest value sets
  // both N and V, so `ge` holds.
  list->append_item(taicpu::create_reg_reg(A_NEG, location.register_, value)->set_postfix(PF_S));
  // Reads the flags of the negation, so no instruction that changes them may come between the two.
  list->append_item(taicpu::create_reg_reg_reg_cond(A_CSEL, location.register_, location.register_, value, C_GE));
}

void taarch64inlinenode::generate_get_frame() {
  // No instruction is emitted: the location names the fixed frame register itself. It is marked as
  // a constant register, one that users of the value must not modify.
  clear_location(location, LOC_CREGISTER, OS_64);
  location.register_ = NR_FRAME_POINTER_REG;
}

// ---------------------------------------------------------------------------
// Class record

namespace {

tinlinenode_class ncpuinl_record{};

}  // namespace

void ncpuinl_initialisation() {
  // Fills the part common to all node classes: the class itself, the maker of empty nodes and the
  // maker of loaded ones.
  static_cast<tnode_class&>(ncpuinl_record) = {taarch64inlinenode::static_class(), &bare_node<taarch64inlinenode>,
                                               &load_node<taarch64inlinenode>};
  ncpuinl_record.create_intrinsic = [](tinlinenumber number, bool is_constant, tnode* argument) -> tinlinenode* {
    return new taarch64inlinenode(number, is_constant, argument);
  };
  ncpuinl_record.create_internal_intrinsic = [](tinlinenumber number, bool is_constant,
                                                tnode* argument) -> tinlinenode* {
    // Creation goes through the class variable at the time of the call, not directly to this
    // class, so a record installed later would also supply the internal nodes. The flag is added
    // afterwards.
    tinlinenode* node = inlinenode_class->create_intrinsic(number, is_constant, argument);
    node->flags.include(nf_internal);
    return node;
  };
  // Installed last, when both makers are in place.
  inlinenode_class = &ncpuinl_record;
}

}  // namespace qxc
