// The PowerPC intrinsic node and its installation.
#include "cpu/powerpc64/nppcinl.h"

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cgcpu.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "ncg/pass_2.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc::powerpc64 {

namespace {

// Generates inline code for Abs, Sqr, Sqrt, Round, Trunc and Prefetch. The first passes announce
// where a result will be, and the generators must deliver it there: a floating-point register for
// the real functions, a memory temporary for Round and Trunc. Sqrt, Round and Trunc depend on the
// processor, and both passes apply the same test, so that a node left to the generic first pass is
// not expected in the inline generator. Abs, Sqr and Sqrt share load_float_operand, which
// generates the argument and sets up the result register.
TAsmList* nppcinl_list() { return current_asmdata->current_list; }
void nppcinl_emit(taicpu* instruction) { nppcinl_list()->append_item(instruction); }

}  // namespace

// The comparison relies on the order of the processor enumeration: a type listed after cpu_ppc970
// counts as having the instructions.
bool is_ppc970_or_later() { return current_settings.cpu_type >= cpu_ppc970; }

// ---------------------------------------------------------------------------
// First passes

tnode* tgppcinlinenode::first_pass_abs_real() {
  // Returning null keeps this node, so generate_abs_real will be its code generator.
  expectloc = LOC_FPUREGISTER;
  return nullptr;
}

tnode* tgppcinlinenode::first_pass_sqr_real() {
  expectloc = LOC_FPUREGISTER;
  return nullptr;
}

tnode* tgppcinlinenode::first_pass_sqrt_real() {
  // The generic pass may replace the node on older processors; generate_sqrt_real treats reaching
  // it there as an internal error.
  if (!is_ppc970_or_later()) return tcginlinenode::first_pass_sqrt_real();
  expectloc = LOC_FPUREGISTER;
  return nullptr;
}

// The integer comes back through memory.
tnode* tgppcinlinenode::first_pass_round_real() {
  if (!is_ppc970_or_later()) return tcginlinenode::first_pass_round_real();
  // fctid leaves its integer in a floating-point register, and convert_float_to_integer stores it
  // to a temporary, which becomes the result.
  expectloc = LOC_REFERENCE;
  return nullptr;
}

tnode* tgppcinlinenode::first_pass_trunc_real() {
  if (!is_ppc970_or_later()) return tcginlinenode::first_pass_trunc_real();
  expectloc = LOC_REFERENCE;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Reals

bool tgppcinlinenode::load_float_operand() {
  // Returns false when generating the argument failed; the caller must then emit nothing, as
  // location has no register yet.
  TAsmList* list = nppcinl_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2027010693);
  clear_location(location, LOC_FPUREGISTER, tcgsize_of_type(resultdef));
  generate_node_code(operand);
  if (code_generation_failed) return false;
  current_hlcg->force_location_into_fpu_register(list, operand->location, operand->resultdef, true);
  // The result gets a register of its own, since the argument's may belong to a variable that must
  // keep its value.
  location.register_ = current_cg->new_fpu_register(list, location.size);
  return true;
}

void tgppcinlinenode::generate_abs_real() {
  if (!load_float_operand()) return;
  nppcinl_emit(taicpu::create_reg_reg(a_fabs, location.register_, argument_value(0)->location.register_));
}

void tgppcinlinenode::generate_sqr_real() {
  if (!load_float_operand()) return;
  const TRegister operand = argument_value(0)->location.register_;
  // The single form rounds the product to single precision; fmul would leave it rounded as a
  // double.
  nppcinl_emit(
      taicpu::create_reg_reg_reg(location.size == OS_F32 ? a_fmuls : a_fmul, location.register_, operand, operand));
}

void tgppcinlinenode::generate_sqrt_real() {
  if (!is_ppc970_or_later()) report_internal_error(2007020910);
  const TCgSize size = tcgsize_of_type(resultdef);
  // Other float sizes go to the generic code, and this is decided before load_float_operand so
  // that the argument has not been generated yet.
  if (size != OS_F32 && size != OS_F64) {
    tcginlinenode::generate_sqrt_real();
    return;
  }
  if (!load_float_operand()) return;
  nppcinl_emit(
      taicpu::create_reg_reg(size == OS_F32 ? a_fsqrts : a_fsqrt, location.register_, argument_value(0)->location.register_));
}

// The opcode alone decides the rounding: fctid uses the current rounding mode and fctidz cuts
// towards zero. 2.7 becomes 3 under round-to-nearest with the first and 2 with the second.
void tgppcinlinenode::convert_float_to_integer(TAsmOp op) {
  if (!is_ppc970_or_later()) report_internal_error(2007020910);
  TAsmList* list = nppcinl_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2027010694);
  generate_node_code(operand);
  if (code_generation_failed) return;
  current_hlcg->force_location_into_fpu_register(list, operand->location, operand->resultdef, true);
  // This register holds the 64-bit integer pattern, not a real value, so it must not be used in
  // float arithmetic.
  const TRegister converted = current_cg->new_fpu_register(list, OS_F64);
  nppcinl_emit(taicpu::create_reg_reg(op, converted, operand->location.register_));
  clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(resultdef), 8, tvolatilityset());
  current_tg->allocate_temp_for_def(list, resultdef->byte_size(), resultdef, location.reference);
  // Storing as OS_F64 on both sides copies the 8 bytes without conversion, so the temporary then
  // reads as the integer. It is not released here because it is the node's result.
  current_cg->store_fpu_register_to_reference(list, OS_F64, OS_F64, converted, location.reference);
}

void tgppcinlinenode::generate_round_real() { convert_float_to_integer(A_FCTID); }
void tgppcinlinenode::generate_trunc_real() { convert_float_to_integer(A_FCTIDZ); }

// ---------------------------------------------------------------------------
// Prefetch

void tgppcinlinenode::generate_prefetch() {
  TAsmList* list = nppcinl_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2027010695);
  const bool checked = localswitches.contains(cs_checkpointer);
  // The operand is dereferenced only to find its address, and dcbt is a hint that does not fault
  // on a bad one, so the pointer check is left out. The switch is restored before the failure test
  // below, so an early return cannot leave it off.
  if (checked) current_settings.local_switches.exclude(cs_checkpointer);
  generate_node_code(operand);
  if (checked) current_settings.local_switches.include(cs_checkpointer);
  if (code_generation_failed) return;
  // A value that is not in memory has no address to prefetch, so no dcbt is emitted; code
  // generated for the operand remains.
  if (operand->location.kind != LOC_REFERENCE && operand->location.kind != LOC_CREFERENCE) return;
  const treference& ref = operand->location.reference;
  // dcbt adds two registers and has no displacement, so only a plain base or a base plus index can
  // be used directly.
  if (ref.offset == 0 && ref.symbol == nullptr) {
    // r0 as the first operand of dcbt stands for the number zero, not the register's contents, so
    // the address is the base alone.
    if (ref.index == 0)
      nppcinl_emit(taicpu::create_reg_reg(a_dcbt, NR_R0, ref.base));
    else
      nppcinl_emit(taicpu::create_reg_reg(a_dcbt, ref.base, ref.index));
    return;
  }
  // An offset or a symbol has to be folded into one register first.
  const TRegister address = current_cg->new_address_register(list, OS_64);
  current_cg->load_address_to_register(list, ref, address);
  nppcinl_emit(taicpu::create_reg_reg(a_dcbt, NR_R0, address));
}

// ---------------------------------------------------------------------------
// Class record

namespace {
tinlinenode_class nppcinl_record{};
}  // namespace

void nppcinl_initialisation() {
  static_cast<tnode_class&>(nppcinl_record) = {tgppcinlinenode::static_class(), &bare_node<tgppcinlinenode>,
                                               &load_node<tgppcinlinenode>};
  nppcinl_record.create_intrinsic = [](tinlinenumber number, bool is_constant, tnode* argument) -> tinlinenode* {
    return new tgppcinlinenode(number, is_constant, argument);
  };
  nppcinl_record.create_internal_intrinsic = [](tinlinenumber number, bool is_constant,
                                                tnode* argument) -> tinlinenode* {
    // Creation goes through the class variable rather than new, so a record installed later also
    // supplies the internal nodes.
    tinlinenode* node = inlinenode_class->create_intrinsic(number, is_constant, argument);
    node->flags.include(nf_internal);
    return node;
  };
  inlinenode_class = &nppcinl_record;
}

}  // namespace qxc::powerpc64
